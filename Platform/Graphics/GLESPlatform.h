#pragma once
// OpenGL ES on this machine, through Mesa's EGL. One process-wide EGL display: either an SDL2
// window (X11 or Wayland) when a display is there, or the surfaceless platform with llvmpipe
// when there is none. Contexts of one share group see each other's objects. A drawable is what a
// view's layer is on the device: it gives a renderbuffer its storage and presents it, by a swap in
// the window or by reading the pixels back when headless (and swapping a pbuffer, when asked for).
//
// Everything here runs on the thread that owns the context; EGL keeps one current context per
// thread.

#include <cstdint>
#include <string>
#include <vector>

enum GLESAPI
{
    kGLESAPINone = 0,
    kGLESAPI2 = 2,
    kGLESAPI3 = 3,
};

enum GLESPlatformMode
{
    kGLESPlatformAuto,     // a window when DISPLAY or WAYLAND_DISPLAY is set, else headless
    kGLESPlatformHeadless, // surfaceless EGL
    kGLESPlatformWindow,   // an SDL2 window; fails without a display
    // Surfaceless EGL with contexts drawing to one pbuffer of the window config's size, which a
    // present swaps (no visible effect) so that tracing tools see frames. A surface is current on
    // one thread at a time: for single-threaded benchmarks, not for the player.
    kGLESPlatformHeadlessPbuffer,
};

struct GLESWindowConfig
{
    std::string title;
    int width;
    int height;
};

// Opens the EGL display once (later calls return the first answer). False, with the reason in
// GetGLESPlatformError(), when EGL cannot start. A window request that finds no display fails;
// kGLESPlatformAuto then falls back to headless.
bool InitializeGLESPlatform(GLESPlatformMode mode, const GLESWindowConfig& window);
// Destroys every context, drawable and the window. Contexts still held become invalid.
void ShutdownGLESPlatform();
bool IsGLESPlatformInitialized();
bool IsGLESPlatformHeadless();
const std::string& GetGLESPlatformError();
// The last failure was a window request that reached no display server (OpenGL ES itself may
// well be there).
bool IsGLESPlatformDisplayUnreachable();

// The window's size in pixels; 0 x 0 when headless.
void GetGLESWindowSize(int& width, int& height);
// Drains the window's events; true once the user asked to close the window.
bool PollGLESWindowCloseRequest();
// Told of every window event the poll takes (an SDL_Event), before the close check; null: none.
void SetGLESWindowEventListener(void (*listener)(const void* sdlEvent));

class GLESShareGroup;

class GLESContext
{
public:
    // A context of the API in the given share group (null: a new group). Null when the driver
    // refuses the API or the platform is not initialized.
    static GLESContext* Create(GLESAPI api, GLESShareGroup* shareGroup);
    static void Destroy(GLESContext* context);

    GLESAPI GetAPI() const { return m_API; }
    // The version the driver gave: Mesa may give 3.2 when 2.0 was asked for.
    int GetMajorVersion() const { return m_MajorVersion; }
    GLESShareGroup* GetShareGroup() const { return m_ShareGroup; }
    void* GetNativeContext() const { return m_NativeContext; }

private:
    GLESContext() = default;
    GLESAPI m_API = kGLESAPINone;
    int m_MajorVersion = 0;
    GLESShareGroup* m_ShareGroup = nullptr;
    void* m_NativeContext = nullptr;
};

// Makes the context current on the calling thread (null: none). In a window the context draws
// to the window's surface.
bool SetCurrentGLESContext(GLESContext* context);
GLESContext* GetCurrentGLESContext();
// A context of the platform was lost (EGL reported it, or the shell replaced a lost context);
// the flag stays set until taken.
void MarkGLESContextLost();
// Whether a context was lost since the last call; clears the flag.
bool TakeGLESContextLostFlag();

// Whether the current context's extension string names the extension, and the test hide-list
// does not. Mesa's eglGetProcAddress answers every name, so presence comes from this string only.
bool GLESExtensionSupported(const char* extension);
// Extensions reported absent whatever the driver says; tests use it to reach fallback paths.
void SetHiddenGLESExtensions(std::vector<std::string> extensions);
// An extension's entry point, null when the extension is absent.
void* GetGLESProcAddress(const char* extension, const char* function);
// An entry point by name alone; Mesa answers every name, so callers gate it by an extension.
void* GLESGetProcAddress(const char* function);

// One layer's backing store. Headless, the pixels of the last present stay readable.
class GLESDrawable
{
public:
    GLESDrawable() = default;
    GLESDrawable(const GLESDrawable&) = delete;
    GLESDrawable& operator=(const GLESDrawable&) = delete;

    // Gives the bound GL_RENDERBUFFER storage of the drawable's size (RGBA8 or RGB565) and keeps
    // the renderbuffer as the one presented. A size of 0 in either direction gives no storage:
    // false, and nothing is kept.
    bool AllocateStorage(unsigned renderbuffer, int width, int height, bool rgba8);
    // Forgets the renderbuffer; the caller deletes it.
    void ReleaseStorage();
    // Presents the kept renderbuffer, read through the given framebuffer: in a window a copy to
    // the window and a swap, headless a read-back into LastFramePixels() (then a swap of the
    // pbuffer, if any). False without storage.
    bool Present(unsigned framebuffer);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool HasStorage() const { return m_Renderbuffer != 0; }
    int GetPresentCount() const { return m_PresentCount; }
    // RGBA rows, top row first, of the last present.
    const std::vector<uint8_t>& LastFramePixels() const { return m_Pixels; }

private:
    unsigned m_Renderbuffer = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_PresentCount = 0;
    std::vector<uint8_t> m_Pixels;
};

// Draws the texture over the viewport of the bound framebuffer with bilinear filtering, the
// first texture row at the bottom (GL order) unless flipped. The current context's program,
// active unit and unit 0's texture, array buffer, attribute 0, blending, depth and scissor tests
// are as they were afterwards; the texture's filtering and wrapping are set.
void DrawGLESTextureQuad(unsigned texture, bool flipVertically);

// An engine device drawing on the context records what each texture unit has bound and skips a
// bind it thinks done: raw GL that binds a texture of its own on the active unit (an upload, a
// surface's target) puts back the unit's binding it found, for its scope.
class GLESSavedTextureBinding
{
public:
    GLESSavedTextureBinding();
    ~GLESSavedTextureBinding();
    GLESSavedTextureBinding(const GLESSavedTextureBinding&) = delete;
    GLESSavedTextureBinding& operator=(const GLESSavedTextureBinding&) = delete;

private:
    int m_Bound = 0;
};

// A framebuffer blit honours the scissor test, which an engine device's last draw of a frame may
// have left on: a whole-buffer blit outside the device turns it off for its scope and puts it back.
class GLESScissorOffForBlit
{
public:
    GLESScissorOffForBlit();
    ~GLESScissorOffForBlit();
    GLESScissorOffForBlit(const GLESScissorOffForBlit&) = delete;
    GLESScissorOffForBlit& operator=(const GLESScissorOffForBlit&) = delete;

private:
    bool m_WasOn;
};

// Reads the framebuffer's colour into RGBA rows, top row first (GL's rows run bottom up).
void ReadGLESFramebufferPixels(unsigned framebuffer, int width, int height, std::vector<uint8_t>& pixels);
