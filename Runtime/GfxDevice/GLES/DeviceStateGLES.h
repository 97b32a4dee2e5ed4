#pragma once
// The part of the active OpenGL ES device's state block that the shared layer reads: the current
// program, on OpenGL ES 3.0 the device's uniform buffers, and the fixed-function state. The device publishes its block in
// gGLESDeviceState when it builds it.

#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"

class ConstantBufferSetGLES;

// No GL program has this name: the next switch always reaches GL.
inline constexpr unsigned kUnknownGLESProgram = 0xFFFFFFFFu;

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
// Deletes a program (nothing for 0). The state forgets it when current, so that a later program
// given the same name, or program 0, is switched to.
void GLESDeleteProgram(unsigned program);
// The topology of the coming draws (5 points), which the generated programs depend on.
void GLESSetDrawTopology(int topology);
