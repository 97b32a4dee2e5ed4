#pragma once
// OpenGL ES 3.0 formats: render-texture and depth formats to internal formats, internal formats to
// the (format, type) pair texture-image calls take, the texture format table that picks each
// engine format's upload path, the back buffer's colour format, and the feature-level flag.

#include <cstdint>
#include <string>

struct GraphicsCaps;

// Render-texture format number to internal format (0 for depth and shadow map); above 19 GL_RGBA8.
uint32_t GLES3RenderTextureInternalFormat(int format);
// 0 none, 1 16-bit, 2 24-bit; 0 above 2.
uint32_t GLES3DepthInternalFormat(int depthFormat);
// GL_STENCIL_INDEX8 without depth, else GL_DEPTH24_STENCIL8; 0 above 2.
uint32_t GLES3DepthStencilInternalFormat(int depthFormat);

struct GLES3FormatType
{
    uint32_t format;
    uint32_t type;
};
// (0, 0) for an internal format that has no pair here.
GLES3FormatType GLES3FormatAndType(uint32_t internalFormat);

// The current framebuffer's colour format from its bit counts; 0 for a layout not listed.
uint32_t GLES3BackBufferColorFormat();
uint32_t GLES3ColorFormatFromBits(int red, int green, int blue, int alpha);

enum GLES3TextureFormatKind : int32_t
{
    kGLES3FormatNoEntry = 0,
    kGLES3FormatNative = 1,
    kGLES3FormatConverted = 2,
    kGLES3FormatCompressed = 3,
};

struct GLES3TextureFormatInfo
{
    int32_t kind;
    uint32_t internalFormat;     // the compressed format for compressed rows
    uint32_t srgbInternalFormat; // 0: none
    uint32_t format;             // 0 for compressed rows
    uint32_t type;
    int32_t convertTo; // the format code converted rows become
};

// The row of a texture format code; codes outside 0..59 give the empty row.
const GLES3TextureFormatInfo& GLES3TextureFormatEntry(int format);

enum GLES3UploadPath : int32_t
{
    kGLES3UploadRefused = 0,
    kGLES3UploadNative,
    kGLES3UploadConverted,
    kGLES3UploadCompressed,
    kGLES3UploadDecompressed,
};

struct GLES3UploadChoice
{
    GLES3UploadPath path;
    const GLES3TextureFormatInfo* entry;  // the format's own row
    const GLES3TextureFormatInfo* upload; // the row whose GL enums the upload passes: the target row when converted
};

// The path a texture of this format takes on this device, printing the console warning of the
// converted and decompressed paths. BGRA32 goes through the BGRA8888 extension when the device has
// it and is converted to RGBA32 otherwise. A code without a row is refused with an error: GL would
// refuse its zero enums and leave the texture without storage.
GLES3UploadChoice ChooseGLES3UploadPath(int format, const GraphicsCaps& caps);
// The family name of a compressed format for the warning; "UNKNOWN" for the rest (ASTC included).
const char* GetCompressedFormatFamilyName(int format);

// Sets the feature-level flag: level 30 or more, the four depth and shadow capabilities, and
// physical memory unknown (0) or at least 450 MB. Returns the memory value.
int UpdateFeatureLevelFlag(GraphicsCaps& caps, int physicalMemoryMB);

// The graphics description for the engine's start-up log: empty on this device.
std::string MakeGraphicsInfoString();
