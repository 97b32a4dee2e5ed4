#pragma once
// Metal textures: each texture ID maps (through the process-wide TextureIdMap) to a record that
// holds the Metal texture and the sampling parameters last set for it. Uploads convert the
// formats Metal has no layout for; samplers are cached per parameter key.

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>

// The texture types the device makes textures of.
constexpr int kMetalTextureType2D = 2;
constexpr int kMetalTextureType2DMultisample = 4;
constexpr int kMetalTextureTypeCube = 5;
constexpr int kMetalTextureType3D = 7;

struct MetalTextureRecord
{
    metal::Id texture = nullptr; // retained
    int32_t reserved = 0;
    uint8_t filter = 0;     // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrap = 0;       // 0 repeat, 1 clamp
    uint8_t anisotropy = 0; // 0: not set
    uint8_t flags = 0;      // bit 0 has mips; bit 1 registered as a native texture with mode 1
    // What the texture was made with: an upload of another shape makes a new texture.
    int32_t type = 0; // 0 while the shape is unknown
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t pixelFormat = 0;
    int32_t levels = 0;
};

inline constexpr uint8_t kMetalTextureHasMips = 1;
inline constexpr uint8_t kMetalTextureNativeMode1 = 2;

// The sampler parameters of a record, as one comparable value (reserved, filter, wrap,
// anisotropy, flags in field order).
uint64_t MetalSamplerKey(const MetalTextureRecord& record);

// Records in chunks of 255, reused through a free list per chunk; chunks live for the process.
namespace MetalTextureRecordPool
{
MetalTextureRecord* Allocate();
void Free(MetalTextureRecord* record);
// Records given out and not returned.
int LiveCount();
}

// Sampler key to retained sampler state.
class MetalSamplerCache
{
public:
    ~MetalSamplerCache() { Clear(); }
    metal::Id Get(const MetalTextureRecord& record);
    void Clear();
    size_t Size() const { return m_States.size(); }

private:
    std::map<uint64_t, metal::Id> m_States;
};

struct MetalPixelFormat
{
    int32_t pixelFormat; // 0: Metal has none for this texture format
    int32_t storedFormat; // the texture format the data is converted to before upload
};
MetalPixelFormat MetalPixelFormatForTextureFormat(int format, bool sRGB);
// For readback: 115 -> 17, 70 and 71 -> 4, any other -> 14.
int MetalTextureFormatForPixelFormat(int pixelFormat);

// Image sizes of the texture formats this device uploads; 0 for a format it has no layout for.
int64_t MetalImageSize(int width, int height, int format);
int MetalBytesPerPixel(int format);
int MetalTextureFormatMinSize(int format);
int MetalMipMapCount(int width, int height, int depth);

MetalTextureRecord* MetalLookupTextureRecord(TextureID texture);
metal::Id MetalLookupNativeTexture(TextureID texture);
void MetalSetNativeTexture(TextureID texture, metal::Id native, int mode);
MetalTextureRecord* MetalWrapNativeTexture(metal::Id native);
void MetalRemoveNativeTexture(TextureID texture);
void MetalDeleteTexture(TextureID texture);
void MetalSetTextureSamplerParams(TextureID texture, int filter, int wrap, int anisotropy, bool hasMips);
void MetalUsePlaceholderTexture(TextureID texture);
// With the device: the placeholder lives as long as the Metal device it came from.
void MetalReleasePlaceholderTexture();

// Level selection (skipped levels, the size limit) then the upload.
void MetalUploadTexture2DLevels(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int format,
                                int mipCount, int skipMipLevels, int colorSpace);
// False (with an error) when the upload was refused.
bool MetalUploadTexture2D(TextureID texture, const uint8_t* data, int64_t dataSize, int width, int height, int format,
                          int levels, int colorSpace);
bool MetalUploadTextureSubRect(TextureID texture, const uint8_t* data, int dataSize, int x, int y, int width,
                               int height, int format, int colorSpace);
bool MetalUploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                            int format, int mipCount, int colorSpace);
bool MetalUploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                          int format, int mipCount);
// Binds the texture and its sampler on the encoder for a vertex (1) or fragment (2) program; false
// without a record.
bool MetalBindTexture(MetalSamplerCache& cache, metal::Id encoder, int programType, int unit, int samplerUnit,
                      TextureID texture);
