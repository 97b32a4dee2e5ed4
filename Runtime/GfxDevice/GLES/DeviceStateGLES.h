#pragma once
// The part of the active OpenGL ES device's state block that the shared layer reads: the current
// program, on OpenGL ES 3.0 the device's uniform buffers, and the fixed-function state. The device
// publishes its block in gGLESDeviceState when it builds it.

#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"

class ConstantBufferSetGLES;

struct DeviceStateGLES
{
    unsigned activeProgram = 0;
    // Null on OpenGL ES 2.0, which has no uniform blocks.
    ConstantBufferSetGLES* constantBuffers = nullptr;
    // What the key of a generated program is built from.
    FixedFunctionDeviceState fixedFunction;
};

extern DeviceStateGLES* gGLESDeviceState;

// Switches the current program; nothing when it already is. Without a state block every call
// reaches GL.
void GLESUseProgram(DeviceStateGLES* state, unsigned program);
// The topology of the coming draws (5 points), which the generated programs depend on.
void GLESSetDrawTopology(int topology);
