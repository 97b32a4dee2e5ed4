#pragma once
// The OpenGL ES 2.0 capability step: the entry-point table with its suffix fallbacks, the choice of
// multisampling extension, the shared step, then the device's limits, formats and workarounds.
// The driver's answers and entry points come through functions so that tests can feed other
// drivers' answers.

#include "Runtime/GfxDevice/OpenGLES30/GLES3Caps.h"

#include <functional>

struct GraphicsCaps;
struct GLESExtensionFunctions;

// An entry point by name; null when it does not resolve.
using GLESEntryPointLookup = std::function<void*(const char* name)>;
// The current process's lookup (Mesa answers every name: features are gated by extensions).
GLESEntryPointLookup GLESProcessEntryPoints();

// Fills the table (each name tried bare, then with "KHR", "OES", "EXT", "NV"), makes it the active
// one and leaves the multisampling entries empty for SelectMultisampleExtension.
void LoadGLESExtensionEntryPoints(GLESExtensionFunctions& table, const GLESEntryPointLookup& lookup);

struct GLESMultisampleSelection
{
    bool resolve = false;         // the APPLE resolve extension
    bool renderToTexture = false; // the IMG or EXT multisampled render-to-texture extension
    unsigned maxSamplesQuery = 0; // the enum the maximum sample count is queried with
};
// Fills the multisampling entries of the table from the extension present; the render-to-texture
// extension wins the render-buffer entry and the query enum when both are there.
GLESMultisampleSelection SelectMultisampleExtension(GLESExtensionFunctions& table,
                                                    const std::function<bool(const char*)>& extension,
                                                    const GLESEntryPointLookup& lookup);

// The shared first stage on the current context: entry points, multisampling, the shared step,
// half floats and program binaries.
void InitGLES2MultisampleAndBinaryCaps(GraphicsCaps& caps);

struct GLES2CapabilityQueries : GLES3CapabilityQueries
{
    // Whether an 8x8 colour texture of the format and type with a 16-bit depth render buffer makes
    // a complete framebuffer.
    std::function<bool(unsigned format, unsigned type)> renderTargetFormat;
};
// The current context's answers, probing render-target formats for real.
GLES2CapabilityQueries GLES2DriverQueries();

// Everything after the first stage, from the queries, the table's entry points and the driver
// strings and GPU family the caps hold.
void FillGLES20Capabilities(GraphicsCaps& caps, const GLES2CapabilityQueries& queries,
                            const GLESExtensionFunctions& functions);
// Both stages on the current context.
void InitGLES20Caps(GraphicsCaps& caps);
