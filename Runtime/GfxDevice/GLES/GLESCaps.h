#pragma once
// The capability step both OpenGL ES devices share: driver strings, limits, GPU family and the
// optional features, and the extension entry points every device loads first.

#include <functional>
#include <string>

struct GraphicsCaps;

// Entry points a device may or may not have; null when absent. A slot counts only when its
// extension is listed (Mesa answers every name with a function).
struct GLESExtensionFunctions
{
    void* pushGroupMarker = nullptr;
    void* popGroupMarker = nullptr;
    void* alphaFuncQCOM = nullptr;
    void* debugMessageControl = nullptr;
    void* debugMessageCallback = nullptr;
    void* queryCounter = nullptr;
    void* getQueryObjectui64v = nullptr;

    // Core on OpenGL ES 3.0; the OpenGL ES 2.0 device fills what its extensions give.
    void* genQueries = nullptr;
    void* deleteQueries = nullptr;
    void* beginQuery = nullptr;
    void* endQuery = nullptr;
    void* getQueryObjectuiv = nullptr;
    void* getProgramBinary = nullptr;
    void* programBinary = nullptr;
    void* getActiveUniformBlockiv = nullptr;
    void* getActiveUniformBlockName = nullptr;
    void* uniformBlockBinding = nullptr;
    void* getActiveUniformsiv = nullptr;
    void* flushMappedBufferRange = nullptr;
    void* bindBufferBase = nullptr;
    void* mapBufferRange = nullptr;
    void* unmapBuffer = nullptr;
    void* renderbufferStorageMultisample = nullptr;

    // Extensions of the OpenGL ES 2.0 device.
    void* resolveMultisampleFramebuffer = nullptr;
    void* framebufferTexture2DMultisample = nullptr;
    void* discardFramebuffer = nullptr;
    void* mapBuffer = nullptr;
    void* drawBuffers = nullptr;
};

// The active device's table; null before a device loaded one.
extern const GLESExtensionFunctions* gGLESExtensionFunctions;

// Whether the extension string of the current context names the extension and the test hide-list
// does not.
bool QueryGLExtension(const char* extension);
void LoadGLESCommonExtensionFunctions(GLESExtensionFunctions& functions);

// The driver's own version: the version text after "OpenGL ES <number> ", else "n/a".
std::string ParseGLESDriverVersion(const std::string& versionString);
// Physical memory rounded up to a power of two, a quarter of it.
float VideoMemoryMBFromPhysical(int physicalMB);
// The GPU family flags from the renderer text.
void DetectGLESFamily(const std::string& rendererString, GraphicsCaps& caps);

// The video memory the devices assume, as the API reports none.
inline constexpr float kGLESAssumedVideoMemoryMB = 256.0f;
// Fills the OpenGL ES section from the current context; prints the driver strings and extensions.
void InitGLESCapsCommon(GraphicsCaps& caps, const GLESExtensionFunctions& functions);

// The texture formats both devices take from the same extensions: DXT1, DXT3, DXT5, BGRA32, the
// four PVRTC and the two ATC formats.
void FillGLESExtensionTextureFormats(GraphicsCaps& caps, const std::function<bool(const char*)>& has);
