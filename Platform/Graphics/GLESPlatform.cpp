/*
 * Brings up EGL either headless or on an SDL window, and manages the OpenGL ES contexts and the
 * presenting of frames on top of it. InitializeGLESPlatform must succeed before
 * GLESContext::Create yields a context, and ShutdownGLESPlatform destroys the listed contexts and
 * resets the state. The display, surfaces, contexts and share groups live in one global,
 * s_Platform, which has no lock; the current context is tracked per thread, and the loss flag is
 * atomic. GLESDrawable::Present reads a framebuffer back into memory, copies it to the window if
 * there is one, and swaps.
 */
#include "Platform/Graphics/GLESPlatform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <wayland-egl.h>

#include "Platform/System/SanitizerBuild.h"
#if OVRIN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What contexts that share objects have in common. New members share through firstContext, so that
// native context must outlive the GLESContext that created it while other members remain. Programs
// are shared objects too, so one quadProgram serves the whole group.
class GLESShareGroup
{
public:
    EGLContext firstContext = EGL_NO_CONTEXT;
    int members = 0;
    unsigned quadProgram = 0;
};

namespace
{
// Everything the platform holds between initialization and shutdown. Shutdown assigns a fresh
// PlatformState, so the initializers below are also the values after a shutdown; hiddenExtensions
// alone is carried over.
struct PlatformState
{
    bool initialized = false;
    // Set by the first attempt, successful or not. Later calls return that attempt's result until
    // a shutdown clears it.
    bool tried = false;
    bool headless = true;
    bool displayUnreachable = false; // the error is about the display, not about OpenGL ES
    std::string error;
    EGLDisplay display = EGL_NO_DISPLAY;
    // Contexts are created with this configuration, so it has to be the one the surface was made
    // with.
    EGLConfig config = nullptr;
    EGLSurface windowSurface = EGL_NO_SURFACE;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    SDL_Window* window = nullptr;
    wl_egl_window* waylandWindow = nullptr;
    std::vector<GLESContext*> contexts;
    std::vector<GLESShareGroup*> shareGroups;
    std::vector<std::string> hiddenExtensions;
};

PlatformState s_Platform;
// EGL keeps a current context for each thread, and this pointer mirrors it. It changes only after
// eglMakeCurrent succeeds, or at shutdown.
thread_local GLESContext* t_CurrentContext = nullptr;
// Set by whichever thread sees the loss, taken by the device's thread.
std::atomic<bool> s_ContextLost{false};

// Records the reason and returns false, so that a failing step can end with "return Fail(...)". A
// later failure replaces the earlier text.
bool Fail(const std::string& why)
{
    s_Platform.error = why;
    return false;
}

// A variable that is set but empty counts as unset.
bool HasDisplayServer()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool ChooseConfig(EGLint surfaceType)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(s_Platform.display, attributes, &s_Platform.config, 1, &count) || count < 1)
        return Fail("no EGL configuration for OpenGL ES");
    return true;
}

// Mesa's driver keeps its one-time set-up from eglInitialize until the process ends and unloads
// itself at eglTerminate, so a leak report could not even name the library: not ours to report.
EGLBoolean InitializeEGL(EGLDisplay display, EGLint* major, EGLint* minor)
{
#if OVRIN_ADDRESS_SANITIZER
    __lsan::ScopedDisabler driverSetUp;
#endif
    return eglInitialize(display, major, minor);
}

// Opens and initializes the EGL display for one platform. If eglInitialize fails, the handle goes
// back to EGL_NO_DISPLAY, because shutdown and SetCurrentGLESContext take any other value for a
// usable display.
bool InitializeDisplay(EGLenum platform, void* nativeDisplay)
{
    s_Platform.display = eglGetPlatformDisplay(platform, nativeDisplay, nullptr);
    if (s_Platform.display == EGL_NO_DISPLAY)
        return Fail("no EGL display");
    EGLint major = 0, minor = 0;
    if (!InitializeEGL(s_Platform.display, &major, &minor))
    {
        s_Platform.display = EGL_NO_DISPLAY;
        return Fail("EGL does not initialize");
    }
    return eglBindAPI(EGL_OPENGL_ES_API) ? true : Fail("EGL has no OpenGL ES");
}

bool InitializeHeadless(bool withPbuffer, const GLESWindowConfig& size)
{
    // llvmpipe gives the same pixels on every machine; the caller's environment may still choose.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!InitializeDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY))
        return false;
    if (!ChooseConfig(EGL_PBUFFER_BIT))
        return false;
    s_Platform.headless = true;
    if (!withPbuffer)
        return true;
    // A window config may carry a zero or negative size; the pbuffer is then at least 1 x 1.
    const EGLint attributes[] = {EGL_WIDTH, std::max(size.width, 1), EGL_HEIGHT, std::max(size.height, 1),
                                 EGL_NONE};
    s_Platform.pbuffer = eglCreatePbufferSurface(s_Platform.display, s_Platform.config, attributes);
    if (s_Platform.pbuffer != EGL_NO_SURFACE)
        return true;
    // Read before eglTerminate, since eglGetError reports only on the most recent EGL call.
    const EGLint error = eglGetError();
    eglTerminate(s_Platform.display);
    s_Platform.display = EGL_NO_DISPLAY;
    return Fail("no EGL pbuffer (EGL error " + std::to_string(error) + ")");
}

// Releases the native window, and does nothing where there is none. The Wayland EGL window goes
// first because it wraps the surface that SDL's window owns. The video subsystem is quit only
// along with a window, which balances the one SDL_InitSubSystem call; failures before a window
// exists quit it themselves.
void CloseWindow()
{
    if (s_Platform.waylandWindow != nullptr)
        wl_egl_window_destroy(s_Platform.waylandWindow);
    s_Platform.waylandWindow = nullptr;
    if (s_Platform.window != nullptr)
    {
        SDL_DestroyWindow(s_Platform.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    s_Platform.window = nullptr;
}

// Fails and also marks the cause as the display, so that callers can tell a missing display from a
// lack of OpenGL ES.
bool FailToReachDisplay(const std::string& why)
{
    s_Platform.displayUnreachable = true;
    return Fail(why);
}

// Names the display for an error message, DISPLAY before WAYLAND_DISPLAY. Call it only after
// HasDisplayServer returned true: otherwise wayland may be null, which cannot be appended to a
// string.
std::string DisplayName()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return x11 != nullptr && *x11 != '\0' ? std::string("DISPLAY=") + x11 : std::string("WAYLAND_DISPLAY=") + wayland;
}

// Opens the SDL window, initializes EGL on the window system SDL picked, and creates the window
// surface. Each failure path closes the window and quits SDL's video, so that a headless start can
// follow in the same process.
bool InitializeWindow(const GLESWindowConfig& config)
{
    if (!HasDisplayServer())
        return FailToReachDisplay("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return FailToReachDisplay("cannot reach the display " + DisplayName() + ": " + SDL_GetError());
    // SDL falls back to a video driver without a display server when it reaches none.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland")
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return FailToReachDisplay("cannot reach the display " + DisplayName() + " (SDL's video driver is \"" + driver + "\")");
    }
    s_Platform.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         config.width, config.height, SDL_WINDOW_SHOWN);
    if (s_Platform.window == nullptr)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail(std::string("no window: ") + SDL_GetError());
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(s_Platform.window, &info))
    {
        CloseWindow();
        return Fail(std::string("no native window: ") + SDL_GetError());
    }
    void* nativeWindow = nullptr;
    // EGL's X11 platform takes a pointer to the window's ID, while its Wayland platform takes the
    // wl_egl_window itself. The ID is declared out here because nativeWindow still points at it in
    // the loop below.
    unsigned long x11Window = 0;
    if (info.subsystem == SDL_SYSWM_X11)
    {
        if (!InitializeDisplay(EGL_PLATFORM_X11_KHR, info.info.x11.display))
            return CloseWindow(), false;
        x11Window = info.info.x11.window;
        nativeWindow = &x11Window;
    }
    else if (info.subsystem == SDL_SYSWM_WAYLAND)
    {
        if (!InitializeDisplay(EGL_PLATFORM_WAYLAND_KHR, info.info.wl.display))
            return CloseWindow(), false;
        s_Platform.waylandWindow = wl_egl_window_create(info.info.wl.surface, config.width, config.height);
        nativeWindow = s_Platform.waylandWindow;
    }
    else
    {
        CloseWindow();
        return Fail("the window system is neither X11 nor Wayland");
    }
    // The window's visual decides which configurations can draw into it: try each.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    eglChooseConfig(s_Platform.display, attributes, configs, 64, &count);
    // The loop ends at the first configuration that yields a surface, so config and windowSurface
    // belong together afterwards.
    for (EGLint i = 0; i < count && s_Platform.windowSurface == EGL_NO_SURFACE; ++i)
    {
        s_Platform.windowSurface = eglCreatePlatformWindowSurface(s_Platform.display, configs[i], nativeWindow, nullptr);
        s_Platform.config = configs[i];
    }
    if (s_Platform.windowSurface == EGL_NO_SURFACE)
    {
        eglTerminate(s_Platform.display);
        s_Platform.display = EGL_NO_DISPLAY;
        CloseWindow();
        return Fail("no EGL surface for the window (EGL error " + std::to_string(eglGetError()) + ")");
    }
    s_Platform.headless = false;
    return true;
}

// Returns the number after the prefix, as atoi stops at the dot: 3 for version 3.2. A null or
// foreign string gives 0, which Present treats like OpenGL ES 2.
int ParseMajorVersion(const char* version)
{
    // "OpenGL ES 3.2 Mesa ..."
    const char* prefix = "OpenGL ES ";
    if (version == nullptr || std::strncmp(version, prefix, std::strlen(prefix)) != 0)
        return 0;
    return std::atoi(version + std::strlen(prefix));
}

// Headless without a pbuffer, this is EGL_NO_SURFACE: any thread's context can be current.
EGLSurface DrawSurface()
{
    return s_Platform.headless ? s_Platform.pbuffer : s_Platform.windowSurface;
}

unsigned CompileShader(GLenum type, const char* source)
{
    unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Returns the program that draws a textured quad, built on first use and then kept in the current
// context's share group. A program from one group means nothing in another, so it cannot be cached
// globally.
unsigned QuadProgram()
{
    GLESShareGroup* group = t_CurrentContext != nullptr ? t_CurrentContext->GetShareGroup() : nullptr;
    if (group != nullptr && group->quadProgram != 0)
        return group->quadProgram;
    // Corners run from 0 to 1 and serve as both position and texture coordinate. The corner (0, 1)
    // lands at (-1, 1), the top left, and samples v = 1, or v = 0 with u_Flip at 1. The old
    // attribute/varying syntax compiles on OpenGL ES 2 and 3 alike.
    const char* vertex = "attribute vec2 a_Position;\n"
                         "uniform float u_Flip;\n"
                         "varying vec2 v_UV;\n"
                         "void main() {\n"
                         "  v_UV = vec2(a_Position.x, mix(a_Position.y, 1.0 - a_Position.y, u_Flip));\n"
                         "  gl_Position = vec4(a_Position * 2.0 - 1.0, 0.0, 1.0);\n"
                         "}\n";
    const char* fragment = "precision mediump float;\n"
                           "uniform sampler2D u_Texture;\n"
                           "varying vec2 v_UV;\n"
                           "void main() { gl_FragColor = texture2D(u_Texture, v_UV); }\n";
    unsigned program = glCreateProgram();
    unsigned vs = CompileShader(GL_VERTEX_SHADER, vertex);
    unsigned fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // DrawGLESTextureQuad feeds attribute 0. A binding takes effect only at linking, so this has
    // to come before glLinkProgram.
    glBindAttribLocation(program, 0, "a_Position");
    glLinkProgram(program);
    // The shaders are attached, so they are only marked here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (group != nullptr)
        group->quadProgram = program;
    return program;
}
}

// Starts the platform once, in the given mode. Headless modes never open a window. Auto goes
// headless when no display is named or the window fails; the plain window mode reports the failure
// instead. After such a fallback the window's error text and the unreachable flag remain readable,
// although the result is true.
bool InitializeGLESPlatform(GLESPlatformMode mode, const GLESWindowConfig& window)
{
    if (s_Platform.tried)
        return s_Platform.initialized;
    s_Platform.tried = true;
    bool ok = false;
    if (mode == kGLESPlatformHeadlessPbuffer)
        ok = InitializeHeadless(true, window);
    else if (mode == kGLESPlatformHeadless || (mode == kGLESPlatformAuto && !HasDisplayServer()))
        ok = InitializeHeadless(false, window);
    else
    {
        ok = InitializeWindow(window);
        if (!ok && mode == kGLESPlatformAuto)
        {
            std::printf("No window (%s): running headless\n", s_Platform.error.c_str());
            ok = InitializeHeadless(false, window);
        }
    }
    s_Platform.initialized = ok;
    return ok;
}

// Tears down in order of dependence: contexts, surfaces, the display, then the native window that
// the surface drew into. GLESContext pointers still held by callers are dangling afterwards. The
// platform can be initialized again.
void ShutdownGLESPlatform()
{
    if (s_Platform.display != EGL_NO_DISPLAY)
    {
        // A context that is current is only marked by eglDestroyContext, so this thread lets go of
        // its own first.
        eglMakeCurrent(s_Platform.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        for (GLESContext* context : s_Platform.contexts)
        {
            eglDestroyContext(s_Platform.display, context->GetNativeContext());
            delete context;
        }
        for (EGLSurface surface : {s_Platform.windowSurface, s_Platform.pbuffer})
            if (surface != EGL_NO_SURFACE)
                eglDestroySurface(s_Platform.display, surface);
        eglTerminate(s_Platform.display);
        eglReleaseThread();
    }
    for (GLESShareGroup* group : s_Platform.shareGroups)
        delete group;
    CloseWindow();
    // Hidden extensions are a caller's setting and not part of the running platform, so they
    // survive the reset.
    std::vector<std::string> hidden = std::move(s_Platform.hiddenExtensions);
    s_Platform = PlatformState();
    s_Platform.hiddenExtensions = std::move(hidden);
    t_CurrentContext = nullptr;
}

bool IsGLESPlatformInitialized()
{
    return s_Platform.initialized;
}

bool IsGLESPlatformHeadless()
{
    return s_Platform.headless;
}

bool IsGLESPlatformDisplayUnreachable()
{
    return s_Platform.displayUnreachable;
}

const std::string& GetGLESPlatformError()
{
    return s_Platform.error;
}

// Gives the size in pixels, which can differ from the size the window was created with on a scaled
// display. Without a window both values are 0.
void GetGLESWindowSize(int& width, int& height)
{
    width = height = 0;
    if (s_Platform.window != nullptr)
        SDL_GetWindowSizeInPixels(s_Platform.window, &width, &height);
}

namespace
{
void (*s_WindowEventListener)(const void*) = nullptr;
}

void SetGLESWindowEventListener(void (*listener)(const void* sdlEvent))
{
    s_WindowEventListener = listener;
}

// Empties SDL's event queue and tells whether the user asked to close. It keeps going after a
// close event, so the listener still gets the events behind it. The event passed on is a local,
// valid only during the listener's call. Headless, no events are read and the listener stays
// silent.
bool PollGLESWindowCloseRequest()
{
    if (s_Platform.window == nullptr)
        return false;
    bool close = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (s_WindowEventListener != nullptr)
            s_WindowEventListener(&event);
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            close = true;
    }
    return close;
}

// Creates a context, alone or sharing with shareGroup, and leaves the thread's current context as
// it was. Null means the platform is not initialized, the API is neither 2 nor 3, or EGL refused;
// nothing is registered then.
GLESContext* GLESContext::Create(GLESAPI api, GLESShareGroup* shareGroup)
{
    if (!s_Platform.initialized || (api != kGLESAPI2 && api != kGLESAPI3))
        return nullptr;
    // The api value itself is passed as the major version.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext share = shareGroup != nullptr ? shareGroup->firstContext : EGL_NO_CONTEXT;
    EGLContext native = eglCreateContext(s_Platform.display, s_Platform.config, share, attributes);
    if (native == EGL_NO_CONTEXT)
        return nullptr;
    GLESContext* context = new GLESContext();
    context->m_API = api;
    context->m_NativeContext = native;
    if (shareGroup == nullptr)
    {
        shareGroup = new GLESShareGroup();
        shareGroup->firstContext = native;
        s_Platform.shareGroups.push_back(shareGroup);
    }
    shareGroup->members++;
    context->m_ShareGroup = shareGroup;
    s_Platform.contexts.push_back(context);

    // GL_VERSION can be read only from a current context, so the new one is made current for a
    // moment. A driver may answer a request for version 2 with a compatible 3.x context, so
    // m_MajorVersion can be higher than m_API.
    GLESContext* previous = t_CurrentContext;
    SetCurrentGLESContext(context);
    context->m_MajorVersion = ParseMajorVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    SetCurrentGLESContext(previous);
    return context;
}

// Destroys a context and, with its last member, the share group. A pointer that is no longer
// listed, such as one that shutdown deleted, is compared but not read. If A created the group and
// B shares it, destroying A keeps A's native context; destroying B then frees both.
void GLESContext::Destroy(GLESContext* context)
{
    if (context == nullptr)
        return;
    if (t_CurrentContext == context)
        SetCurrentGLESContext(nullptr);
    auto found = std::find(s_Platform.contexts.begin(), s_Platform.contexts.end(), context);
    if (found == s_Platform.contexts.end())
        return;
    s_Platform.contexts.erase(found);
    // The group's first native context stays alive while others share through it.
    GLESShareGroup* group = context->m_ShareGroup;
    if (context->m_NativeContext != group->firstContext)
        eglDestroyContext(s_Platform.display, context->m_NativeContext);
    if (--group->members == 0)
    {
        eglDestroyContext(s_Platform.display, group->firstContext);
        s_Platform.shareGroups.erase(std::find(s_Platform.shareGroups.begin(), s_Platform.shareGroups.end(), group));
        delete group;
    }
    delete context;
}

void MarkGLESContextLost()
{
    s_ContextLost.store(true);
}

// Reads and clears in one atomic step, so a loss is reported to one caller only, and one flagged
// meanwhile is not wiped out unseen.
bool TakeGLESContextLostFlag()
{
    return s_ContextLost.exchange(false);
}

// Makes a context current on this thread, or none for null. Without a display only null succeeds.
// On failure the tracked context stays unchanged, and a lost context raises the flag.
bool SetCurrentGLESContext(GLESContext* context)
{
    if (s_Platform.display == EGL_NO_DISPLAY)
        return context == nullptr;
    EGLSurface surface = context != nullptr ? DrawSurface() : EGL_NO_SURFACE;
    EGLContext native = context != nullptr ? context->GetNativeContext() : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(s_Platform.display, surface, surface, native))
    {
        if (eglGetError() == EGL_CONTEXT_LOST)
            MarkGLESContextLost();
        return false;
    }
    t_CurrentContext = context;
    return true;
}

GLESContext* GetCurrentGLESContext()
{
    return t_CurrentContext;
}

// Looks for the extension as a whole word in the current context's list. An empty name is refused
// early because the search below would not advance by its length.
bool GLESExtensionSupported(const char* extension)
{
    if (t_CurrentContext == nullptr || extension == nullptr || *extension == '\0')
        return false;
    for (const std::string& hidden : s_Platform.hiddenExtensions)
        if (hidden == extension)
            return false;
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr)
        return false;
    const size_t length = std::strlen(extension);
    // A hit inside a longer name does not count. Looking for "GL_EXT_texture" in
    // "GL_EXT_texture_storage GL_EXT_texture", the first hit is followed by '_' and skipped, and
    // the second ends the string and matches.
    for (const char* at = std::strstr(all, extension); at != nullptr; at = std::strstr(at + length, extension))
    {
        const bool starts = at == all || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

void SetHiddenGLESExtensions(std::vector<std::string> extensions)
{
    s_Platform.hiddenExtensions = std::move(extensions);
}

// Checks the extension first because eglGetProcAddress may return a non-null address for a
// function that the context does not support.
void* GetGLESProcAddress(const char* extension, const char* function)
{
    if (!GLESExtensionSupported(extension))
        return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(function));
}

void* GLESGetProcAddress(const char* function)
{
    return reinterpret_cast<void*>(eglGetProcAddress(function));
}

// Allocates storage for the renderbuffer currently bound to GL_RENDERBUFFER. The caller must have
// bound the one it passes, since the argument is only recorded. The old record is dropped first,
// so after a failure Present returns false.
bool GLESDrawable::AllocateStorage(unsigned renderbuffer, int width, int height, bool rgba8)
{
    ReleaseStorage();
    if (renderbuffer == 0 || width <= 0 || height <= 0)
        return false;
    glRenderbufferStorage(GL_RENDERBUFFER, rgba8 ? GL_RGBA8 : GL_RGB565, width, height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    m_Renderbuffer = renderbuffer;
    m_Width = width;
    m_Height = height;
    return true;
}

// Only forgets the renderbuffer; deleting the GL object is left to its owner.
void GLESDrawable::ReleaseStorage()
{
    m_Renderbuffer = 0;
    m_Width = m_Height = 0;
}

// Shows the framebuffer's picture and keeps a copy of it in m_Pixels, headless or not. It returns
// false without storage or a current context. On return the given framebuffer is bound.
bool GLESDrawable::Present(unsigned framebuffer)
{
    if (m_Renderbuffer == 0 || t_CurrentContext == nullptr)
        return false;
    ReadGLESFramebufferPixels(framebuffer, m_Width, m_Height, m_Pixels);
    if (!s_Platform.headless)
    {
        int windowWidth = 0, windowHeight = 0;
        GetGLESWindowSize(windowWidth, windowHeight);
        if (t_CurrentContext->GetMajorVersion() >= 3)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // The scissor test clips blits as well, so it stays off until this object leaves the
            // scope.
            const GLESScissorOffForBlit wholeBuffer;
            glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                              m_Width == windowWidth && m_Height == windowHeight ? GL_NEAREST : GL_LINEAR);
        }
        else
        {
            // OpenGL ES 2 cannot blit between framebuffers: draw the read-back rows as a texture.
            // The context is the engine device's: its viewport and the active unit's texture are
            // put back, as the quad puts back what it changes.
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            // Deleting a bound texture resets the binding to 0. This object rebinds the caller's
            // texture at the end of the block, after the delete.
            const GLESSavedTextureBinding savedTexture;
            unsigned texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_Width, m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, windowWidth, windowHeight);
            // The read-back pixels start with the top row, but the first uploaded row sits at v =
            // 0, the bottom. Flipping puts the picture upright.
            DrawGLESTextureQuad(texture, true);
            glDeleteTextures(1, &texture);
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    // A pbuffer's swap shows nothing and leaves the kept renderbuffer alone; it marks the frame.
    const EGLSurface surface = DrawSurface();
    if (surface != EGL_NO_SURFACE && !eglSwapBuffers(s_Platform.display, surface) &&
        eglGetError() == EGL_CONTEXT_LOST)
        MarkGLESContextLost();
    // Both window paths above leave the window's framebuffer bound for drawing.
    if (!s_Platform.headless)
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_PresentCount++;
    return true;
}

namespace
{
// What the quad changes of the current context. An engine device drawing on the context records
// what it last set and skips the calls that would set it again, so the quad puts all of it back.
class SavedQuadState
{
public:
    SavedQuadState()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_Program);
        // Saved before the switch to unit 0, because the texture query below answers for the
        // active unit.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_ActiveTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_Attribute.enabled);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &m_Attribute.buffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &m_Attribute.size);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &m_Attribute.type);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &m_Attribute.normalized);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &m_Attribute.stride);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &m_Attribute.pointer);
        m_Blend = glIsEnabled(GL_BLEND);
        m_DepthTest = glIsEnabled(GL_DEPTH_TEST);
        m_ScissorTest = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedQuadState()
    {
        // glVertexAttribPointer takes its buffer from the GL_ARRAY_BUFFER binding of that moment.
        // The attribute's own buffer is therefore bound first, and the caller's array buffer only
        // afterwards.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_Attribute.buffer));
        glVertexAttribPointer(0, m_Attribute.size, static_cast<GLenum>(m_Attribute.type),
                              m_Attribute.normalized != 0 ? GL_TRUE : GL_FALSE, m_Attribute.stride, m_Attribute.pointer);
        // The quad leaves attribute 0 disabled, so only the enabled case needs a call.
        if (m_Attribute.enabled != 0)
            glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_ArrayBuffer));
        // Unit 0 is still active here; switching units first would bind the texture to the wrong
        // one.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_Texture));
        glActiveTexture(static_cast<GLenum>(m_ActiveTexture));
        glUseProgram(static_cast<GLuint>(m_Program));
        Restore(GL_BLEND, m_Blend);
        Restore(GL_DEPTH_TEST, m_DepthTest);
        Restore(GL_SCISSOR_TEST, m_ScissorTest);
    }
    // A copy would put the state back a second time when it is destroyed.
    SavedQuadState(const SavedQuadState&) = delete;
    SavedQuadState& operator=(const SavedQuadState&) = delete;

private:
    static void Restore(GLenum capability, GLboolean enabled)
    {
        if (enabled)
            glEnable(capability);
        else
            glDisable(capability);
    }

    struct Attribute
    {
        GLint enabled = 0, buffer = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
        void* pointer = nullptr;
    };
    GLint m_Program = 0;
    GLint m_ActiveTexture = GL_TEXTURE0;
    GLint m_Texture = 0;
    GLint m_ArrayBuffer = 0;
    Attribute m_Attribute;
    GLboolean m_Blend = GL_FALSE;
    GLboolean m_DepthTest = GL_FALSE;
    GLboolean m_ScissorTest = GL_FALSE;
};
}

// Draws the texture over the whole current viewport of the bound framebuffer; the caller sets both
// beforehand.
void DrawGLESTextureQuad(unsigned texture, bool flipVertically)
{
    static const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Has to exist before the first state change below, since its constructor records what its
    // destructor restores.
    const SavedQuadState saved;
    unsigned program = QuadProgram();
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "u_Flip"), flipVertically ? 1.0f : 0.0f);
    glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, and a texture with a single level, like
    // Present's, would be incomplete and sample as black. OpenGL ES 2 also requires clamping for
    // sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // With no buffer bound, the pointer below is read as an address in memory and not as an offset
    // into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
}

// Remembers the 2D texture of the active unit and rebinds it on destruction. The same unit must be
// active again by then.
GLESSavedTextureBinding::GLESSavedTextureBinding()
{
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Bound);
}

GLESSavedTextureBinding::~GLESSavedTextureBinding()
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_Bound));
}

GLESScissorOffForBlit::GLESScissorOffForBlit() : m_WasOn(glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE)
{
    if (m_WasOn)
        glDisable(GL_SCISSOR_TEST);
}

GLESScissorOffForBlit::~GLESScissorOffForBlit()
{
    if (m_WasOn)
        glEnable(GL_SCISSOR_TEST);
}

// Reads a framebuffer as tightly packed RGBA, top row first, and leaves it bound. The vector is
// resized to fit, so one that is passed again at the same size is reused without allocating.
void ReadGLESFramebufferPixels(unsigned framebuffer, int width, int height, std::vector<uint8_t>& pixels)
{
    const size_t row = static_cast<size_t>(width) * 4;
    pixels.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rows come bottom first: flip them a whole row at a time. Every frame a run presents passes
    // here, and a byte-wise swap of 1280 x 720 pixels is most of an unoptimised player's frame.
    std::vector<uint8_t> spare(row);
    // Swaps rows from the outside inwards. With height 5, rows 0 and 4 and rows 1 and 3 trade
    // places, and the middle row stays.
    for (int y = 0; y < height / 2; ++y)
    {
        uint8_t* top = pixels.data() + row * static_cast<size_t>(y);
        uint8_t* bottom = pixels.data() + row * static_cast<size_t>(height - 1 - y);
        std::memcpy(spare.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, spare.data(), row);
    }
}
