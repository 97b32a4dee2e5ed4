#pragma once
// The OpenGL ES 3.0 capability step: the entry-point table, the shared step, and the device's
// limits, formats and flags. The driver's answers come through GLES3CapabilityQueries so that
// other drivers' answers can be fed in.

#include <functional>

struct GraphicsCaps;
struct GLESExtensionFunctions;

// Fills the OpenGL ES 3.0 entry-point table and makes it the active one.
const GLESExtensionFunctions& LoadGLES3EntryPoints();

struct GLES3CapabilityQueries
{
    // glGetIntegerv's answer; the preset when the query writes nothing.
    std::function<int(unsigned pname, int preset)> integer;
    std::function<bool(const char* extension)> extension;
};
// The current context's answers.
GLES3CapabilityQueries GLES3DriverQueries();

// Entry points, the shared step, the attribute clamp, half floats and program binaries.
void InitGLES3CommonCapabilities(GraphicsCaps& caps);
// What both OpenGL ES devices take alike: shader level, lights, anisotropy, texture units
// (clamped to 1..32) and the texture, cube-map and render-buffer sizes.
void FillGLESDeviceLimits(GraphicsCaps& caps, const GLES3CapabilityQueries& queries);
// Everything after the common step, from the queries and the renderer string the caps hold.
void FillGLES3Capabilities(GraphicsCaps& caps, const GLES3CapabilityQueries& queries);
// Both, on the current context.
void InitGLES3Capabilities(GraphicsCaps& caps);
