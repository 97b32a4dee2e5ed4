#pragma once
// The OpenGL ES 3.0 device. Created for renderer kind 11 after the capability step has filled
// GraphicsCaps. Operations not written yet keep the behaviour of NullGfxDevice; the frame is the
// one GfxDeviceGLES shares.

#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

// The device's state block. The shared layer reads its first part through gGLESDeviceState.
struct GLESDeviceState
{
    DeviceStateGLES shared;
    ConstantBufferSetGLES constantBuffers;
};

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    // Publishes the state block; the capability record must be filled.
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;

    GLESDeviceState& GetState() { return m_State; }

private:
    GLESDeviceState m_State;
};

// The platform's surface and context, the capability step, then the device; null only when the
// platform cannot set up its surface.
GfxDevice* CreateGfxDeviceGLES30(bool option);
