#pragma once
// The OpenGL ES side of the drawing surfaces: the rendering API's capabilities, contexts, and the
// operations that build, release, prepare, resolve and present one display's surface. Every
// operation makes the surface's context current for its duration, and every GL call is followed
// by an error check that prints and carries on.

#include "Classes/Ovrin/DisplaySurface.h"

class GLESContext;
class GLESShareGroup;

struct GLESCapabilities
{
    bool discardAvailable;
    bool multisampleAvailable;
    bool packedDepthStencilAvailable;
};

// Fills the capability flags from the current context's API and extensions (once per start).
void InitRenderingGLES(int api);
const GLESCapabilities& GetGLESCapabilities();
void ResetGLESCapabilitiesForTests();

// With a context: the same API in its share group. Without: ES 3 when allowed, else ES 2.
GLESContext* CreateSharedGLContext(GLESContext* context);
void SetCurrentGLContext(GLESContext* context);
// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL reports an error.
void CheckGLError(const char* file, int line);

class ScopedGLContext
{
public:
    explicit ScopedGLContext(GLESContext* wanted);
    ~ScopedGLContext();
    ScopedGLContext(const ScopedGLContext&) = delete;
    ScopedGLContext& operator=(const ScopedGLContext&) = delete;

private:
    GLESContext* m_Previous;
    GLESContext* m_Wanted;
};

void RecreateSystemSurfaceGLES(OvrinDisplaySurfaceBase* surface);
void RecreateTargetSurfaceGLES(OvrinDisplaySurfaceBase* surface);
void RecreateDepthBufferGLES(OvrinDisplaySurfaceBase* surface);
void RecreateEngineBuffersGLES(OvrinDisplaySurfaceBase* surface);
void ReleaseSystemSurfaceGLES(OvrinDisplaySurfaceBase* surface);
void ReleaseTargetSurfaceGLES(OvrinDisplaySurfaceBase* surface);
void ReleaseDepthBufferGLES(OvrinDisplaySurfaceBase* surface);
void ReleaseEngineBuffersGLES(OvrinDisplaySurfaceBase* surface);
// The main display's engine buffers become the frame's back buffer.
void PrepareFrameRenderingGLES(OvrinDisplaySurfaceBase* mainSurface);
// Resolve, screenshot, the render delegate's hook and the final blit of a lower resolution.
void PreparePresentGLES(OvrinDisplaySurfaceBase* surface);
void PresentGLES(OvrinDisplaySurfaceBase* surface);
void StartFrameRenderingGLES(OvrinDisplaySurfaceBase* surface);
void EndDisplayFrameGLES(OvrinDisplaySurfaceBase* surface);
void TeardownFrameRenderingGLES(OvrinDisplaySurfaceBase* surface);
// Draws the target texture over the whole system framebuffer, stretched and filtered.
void BlitLowerResolutionGLES(unsigned texture, unsigned targetW, unsigned targetH, unsigned systemW, unsigned systemH);
