#pragma once
// The engine's texture format codes and the per-format constants every texture class and the
// devices use. 15, 16, 18-29 and 37 are not formats.

#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatATF_RGB_DXT1 = 38,
    kTexFormatATF_RGBA_JPG = 39,
    kTexFormatATF_RGB_JPG = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatCount = 60,
};

constexpr bool IsValidTextureFormat(int format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGRA32) || format == kTexFormatRGBAHalf ||
           (format >= kTexFormatPVRTC_RGB2 && format < kTexFormatCount && format != 37);
}

// Every valid format from DXT1 on but the 16-bit and 32-bit layouts and RGBAHalf.
constexpr bool IsCompressedTextureFormat(int format)
{
    return IsValidTextureFormat(format) && ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
                                            format >= kTexFormatPVRTC_RGB2);
}

// The edge to which device sizes are rounded: 4 for the 4x4 block formats, else 1.
constexpr int GetTextureFormatBlockEdge(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
                   (format >= kTexFormatETC_RGB4 && format <= kTexFormatATC_RGBA8) ||
                   (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8)
               ? 4
               : 1;
}

// The smallest side a level of the format is stored at.
constexpr int GetTextureFormatMinSize(int format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return GetTextureFormatBlockEdge(format);
}
