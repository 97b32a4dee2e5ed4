#pragma once
// The OpenGL ES 3.0 device on the process's one headless context, drawing into a framebuffer of the given size that
// the platform registers as the back buffer, as the shell registers its surface's. With the
// pbuffer mode its presents swap a pbuffer (what apitrace and eglretrace count as frames).

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/RenderManager.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

struct ES3Target
{
    int width = 0, height = 0;
    GLESContext* context = nullptr;
    GfxDevice* device = nullptr; // null when any step failed
    GLuint framebuffer = 0, renderbuffers[2] = {};
    GLESDrawable drawable;
    RenderSurfaceGLES* backColor = nullptr;
    RenderSurfaceGLES* backDepth = nullptr;

    ES3Target(GLESPlatformMode mode, int targetWidth, int targetHeight) : width(targetWidth), height(targetHeight)
    {
        if (!InitializeGLESPlatform(mode, GLESWindowConfig{"", width, height}))
            return;
        context = SharedContext();
        if (context == nullptr || !SetCurrentGLESContext(context))
            return;
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        if (!drawable.AllocateStorage(renderbuffers[0], width, height, true))
            return;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return;
        backColor = CreateColorSurfaceRecordGLES(3, nullptr, 0, renderbuffers[0], width, height, true, 1, 1);
        backDepth = CreateDepthSurfaceRecordGLES(3, nullptr, 0, renderbuffers[1], width, height, true, 1, 1);
        RegisterFramebufferGLES(backColor, backDepth, framebuffer);
        ActivateBackBufferGLES(backColor, backDepth);
        SetGfxDevicePlatformHooks({&AcceptSurface, nullptr, nullptr, nullptr, nullptr});
        if (CreateGfxDeviceForPlayer(3))
            device = CurrentGfxDevice();
    }

    // This target's context and device current again, its state forgotten: an executable's other
    // benchmarks draw on devices of their own.
    void MakeCurrent() const
    {
        SetCurrentGLESContext(context);
        SetCurrentGfxDevice(device);
        device->InvalidateState();
    }

    std::vector<uint8_t> ReadFrame() const
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Our side of a frame benchmark: the engine's cameras rendered and the frame finished.
    void RenderCameras() const
    {
        RenderManagerInstance().RenderCameras();
        device->FinishRendering();
        glFinish();
    }

    // A frame drawn once and read back, the device's state forgotten before and after it (a raw GL
    // side may have made its objects or may draw next, binding behind the device's back): each
    // side's pixels, compared before timing.
    template <class Draw>
    std::vector<uint8_t> DrawAndRead(Draw&& draw) const
    {
        device->InvalidateState();
        draw();
        std::vector<uint8_t> pixels = ReadFrame();
        device->InvalidateState();
        return pixels;
    }

    static bool AcceptSurface(int) { return true; }

    // One context for every target of the process. The device layer keeps its pooled buffers and
    // its programs' and textures' names process-wide, as for the one context a player has: under a
    // second context a pooled buffer's name would be another object's there, and aging it out
    // would delete that object (a raw peer's vertices, which then drew nothing).
    static GLESContext* SharedContext()
    {
        static GLESContext* const s_Context = GLESContext::Create(kGLESAPI3, nullptr);
        return s_Context;
    }
};
