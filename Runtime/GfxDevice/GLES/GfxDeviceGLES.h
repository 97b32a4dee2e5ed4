#pragma once
// The OpenGL ES devices' link to the platform: the engine's records of the surfaces the platform
// renders into, the back buffer, and the frame both devices share for now: it clears the back
// buffer (no renderer draws into it yet) and presents through the platform at its end. Renderer
// kind 11 is the OpenGL ES 3.0 device (OpenGLES30/GfxDeviceGLES30.h), kind 8 the OpenGL ES 2.0
// device (OpenGLES20/GfxDeviceGLES20.h). The platform reaches the devices through these
// functions; the devices reach the platform only through GfxDevicePlatformHooks.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <cstdint>

// One colour or depth target the engine renders into: a texture or a renderbuffer, the
// framebuffer it is attached to, its size and sample count.
struct RenderSurfaceGLES
{
    int api;
    bool isColor;
    unsigned textureName;
    unsigned renderbufferName;
    unsigned framebuffer;
    int width;
    int height;
    int samples;
    bool highPrecision; // 32-bit colour or 24-bit depth
    bool backBuffer;
};

// Fill (or, with old null, allocate) a record; storage is the platform's.
RenderSurfaceGLES* CreateColorSurfaceRecordGLES(int api, RenderSurfaceGLES* old, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool rgba8, int samples, int backBuffer);
RenderSurfaceGLES* CreateDepthSurfaceRecordGLES(int api, RenderSurfaceGLES* old, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool depth24, int samples, int backBuffer);
void DestroyColorSurfaceRecordGLES(RenderSurfaceGLES* surface);
void DestroyDepthSurfaceRecordGLES(RenderSurfaceGLES* surface);
// Both records render through the framebuffer.
void RegisterFramebufferGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, unsigned framebuffer);
// The device renders the next frames into these (null: nothing is bound).
void ActivateBackBufferGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
RenderSurfaceGLES* GetActiveColorSurfaceGLES();

void MakeGfxDeviceContextCurrent();
void ClearGfxDeviceContext();

// Draws nothing yet: clears the back buffer at frame start and presents through the platform.
class GfxDeviceGLES : public NullGfxDevice
{
public:
    explicit GfxDeviceGLES(int rendererKind);

    void BeginFrame() override;
    void PresentFrameImpl(const void*) override;
    void FinishRendering() override;
    // Straight to GL: this device keeps no GL state.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    // False (skip the frame) while the platform's context cannot render; after a lost context the
    // device restores itself first. Every state shadow becomes unknown.
    bool HandleInvalidState() override;
    // The platform's context made current on the calling thread, and given up by it: the render
    // thread and a caller that borrows the device take it in turn.
    void AcquireThreadOwnership() override { MakeGfxDeviceContextCurrent(); }
    void ReleaseThreadOwnership() override { ClearGfxDeviceContext(); }
    // Frees the variant record with its GPU program and parameter tables; a device drawing with
    // its program goes back to fixed function first.
    void DestroySubProgram(Fragmora::SubProgram* program) override;
    // Builds a GLSL program's fog variant and fills its parameter table; a variant that cannot be
    // built draws unfogged with the table of the program without fog.
    int CreateProgramForVariant(void* variantBlock, int fogMode) override;
    // GL's framebuffer binding was changed behind the device (the platform binding its back buffer
    // at the start of a frame, while a render texture may still be the device's target): the next
    // switch to any target binds it again.
    virtual void ForgetBoundFramebuffer() = 0;

protected:
    // The GLSL program the next draw uses, or null for fixed function.
    virtual const GpuProgram* ActiveProgram() const = 0;
    // Invalidation's first step: the fog state is unknown (mode -1, every value -1).
    void ForgetFogState();
    // Invalidation's defaults of the material, alpha-test, fog, colour and texture-environment
    // built-ins the generated programs read.
    void ResetFixedFunctionBuiltins();
};

struct GfxDevicePlatformHooks
{
    // The device's creation: the platform sets up the main surface; false fails creation.
    bool (*initRenderingSurface)(int api);
    // The device's present step.
    void (*present)();
    // Take the main context onto, and give it up from, the calling thread.
    void (*makeContextCurrent)();
    void (*clearCurrentContext)();
    // Whether the context can render; sets lost and clears the platform's flag when it was lost
    // since the last call. Null: always usable, never lost.
    bool (*clearContextLostFlag)(bool* lost);
};
// Also installs the device makers for renderer kinds 8 and 11; CreateGfxDeviceForPlayer then
// makes the device, and fails when the platform cannot set up the surface.
void SetGfxDevicePlatformHooks(const GfxDevicePlatformHooks& hooks);
// The same with the maker for kind 8 alone: a program that never makes the OpenGL ES 3.0 device
// does not link it.
void SetGLES20DevicePlatformHooks(const GfxDevicePlatformHooks& hooks);
// The main context made current on the calling thread, or no context current on it; nothing
// without hooks.
void MakeGfxDeviceContextCurrent();
void ClearGfxDeviceContext();
// The platform's surface set-up for a device of the API; false without hooks or when it fails.
// Restarts the frame count.
bool InitRenderingSurfaceForGfxDevice(int api);

// Destroys the current device; nothing when there is none.
void DestroyGfxDevice();
// The rendering API of the current device (2 or 3), 0 without one.
int GetGfxDeviceAPI();
// Waits until the GPU has finished every command.
void GfxDeviceFinishRendering();
uint32_t GetGfxDeviceFrameCount();
