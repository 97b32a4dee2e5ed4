// The native halves of OvrinEngine.Display: a display is the shell's screen, reached through the
// shell's hooks (a shell without them, or a screen it does not know, reads as 0 by 0 without
// buffers). Rendering extents are the system extents on this platform.

#include "Managed/Engine/Application/Screen.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace DisplayBindings
{
void* Screen(intptr_t display)
{
    return reinterpret_cast<void*>(display);
}

void GetSystemExtImpl(intptr_t display, int32_t* width, int32_t* height)
{
    int w = 0, h = 0;
    if (GetShellHooks().displaySystemExtents != nullptr)
        GetShellHooks().displaySystemExtents(Screen(display), &w, &h);
    *width = w;
    *height = h;
}

void GetRenderingExtImpl(intptr_t display, int32_t* width, int32_t* height)
{
    GetSystemExtImpl(display, width, height);
}

// Only the buffer addresses are written; the instance IDs stay as the caller gave them.
void GetRenderingBuffersImpl(intptr_t display, ovrinengine::RenderBuffer* color, ovrinengine::RenderBuffer* depth)
{
    RenderSurfaceGLES* colorSurface = nullptr;
    RenderSurfaceGLES* depthSurface = nullptr;
    if (GetShellHooks().displayRenderingBuffers != nullptr)
        GetShellHooks().displayRenderingBuffers(Screen(display), &colorSurface, &depthSurface);
    color->m_BufferPtr = colorSurface;
    depth->m_BufferPtr = depthSurface;
}

void SetRenderingResolutionImpl(intptr_t display, int32_t width, int32_t height)
{
    if (GetShellHooks().displaySetRenderingResolution != nullptr)
        GetShellHooks().displaySetRenderingResolution(Screen(display), width, height);
}

// Every display of this platform renders once it is connected.
void ActivateDisplayImpl(intptr_t) {}

using Calls = ovrinengine::Display::Calls;
const ScriptBindingList s_Bindings{
    Bind<Calls::GetSystemExtImpl>(&GetSystemExtImpl),
    Bind<Calls::GetRenderingExtImpl>(&GetRenderingExtImpl),
    Bind<Calls::GetRenderingBuffersImpl>(&GetRenderingBuffersImpl),
    Bind<Calls::SetRenderingResolutionImpl>(&SetRenderingResolutionImpl),
    Bind<Calls::ActivateDisplayImpl>(&ActivateDisplayImpl),
};
}
