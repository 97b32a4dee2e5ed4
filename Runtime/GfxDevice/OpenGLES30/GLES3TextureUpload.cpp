/*
 * Sends texture data to GL for 2D textures, cube maps, rectangles of a level and volumes. An
 * upload first looks up how its format travels, then checks the caller's byte count, and binds the
 * texture only after that. 2D and cube uploads share UploadLevels, which walks the mip chain;
 * rectangles and volumes make their own GL calls. Whole-texture uploads end by capping the
 * texture's highest level and recording the bytes under the texture ID, while a rectangle leaves
 * that record alone.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"

#include "Runtime/GfxDevice/GLES/GLTextureName.h"
#include "Runtime/GfxDevice/GLES/TextureUploadChecksGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Halves once per level and stops at 1: a side of 5 gives 5, 2, 1, 1.
int LevelSize(int size, int level)
{
    return std::max(1, size >> level);
}

// Rounds up to whole 4-pixel blocks: 5 becomes 8, while 8 stays 8.
int PadTo4(int value)
{
    return (value + 3) & ~3;
}

}

// The 32-bit branch tests both formats, the 4444 branch looks at the source format alone, and any
// other pair falls through to the 3-byte swap. Callers must therefore pass just the pairs the
// format table names. Words go through memcpy, so neither pointer needs alignment.
void ConvertGLES3Pixels(int from, int to, const uint8_t* source, uint8_t* out, size_t pixels)
{
    // Whole pixels as little-endian words, so that the loops vectorise.
    if (to == kTexFormatRGBA32 && (from == kTexFormatARGB32 || from == kTexFormatBGRA32))
    {
        const bool argb = from == kTexFormatARGB32;
        for (size_t i = 0; i < pixels; ++i)
        {
            uint32_t v;
            std::memcpy(&v, source + 4 * i, 4);
            // ARGB bytes 11 22 33 44 load as 0x44332211; the rotation gives 0x11443322, stored as
            // 22 33 44 11. For BGRA, green and alpha stay in place while the lowest and third
            // bytes trade places.
            v = argb ? (v >> 8) | (v << 24) : (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
            std::memcpy(out + 4 * i, &v, 4);
        }
        return;
    }
    if (from == kTexFormatARGB4444)
    {
        // The alpha nibble moves from the top of the word to the bottom.
        for (size_t i = 0; i < pixels; ++i)
        {
            uint16_t v;
            std::memcpy(&v, source + 2 * i, 2);
            // 0xA123 becomes 0x123A. The shift is done in int, and the cast drops the nibble
            // pushed above bit 15.
            v = static_cast<uint16_t>((v << 4) | (v >> 12));
            std::memcpy(out + 2 * i, &v, 2);
        }
        return;
    }
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint8_t* p = source + 3 * i;
        // The three bytes are read before any is written, so a pixel converts correctly even when
        // out is the source.
        const uint8_t rgb[3] = {p[2], p[1], p[0]};
        std::memcpy(out + 3 * i, rgb, 3);
    }
}

namespace
{
bool UsesSRGB(int colorSpace)
{
    return colorSpace == 1 || colorSpace == 2;
}

uint32_t InternalFormat(const GLES3TextureFormatInfo& entry, bool srgb)
{
    // A format whose row has no sRGB variant (0) uploads with its plain format even when sRGB is
    // asked for.
    return srgb && entry.srgbInternalFormat != 0 ? entry.srgbInternalFormat : entry.internalFormat;
}

// One run of the chosen path over the levels of one target; answers the bytes given to GL.
size_t UploadLevels(GLenum target, const GLES3UploadChoice& choice, int format, bool srgb, int width, int height,
                    int levels, const uint8_t* source)
{
    // The caller has checked that source holds all these levels and has set the unpack alignment.
    // source advances by the engine format's size while count adds what GL receives; the two
    // differ on the converted and decompressed paths.
    size_t count = 0;
    switch (choice.path)
    {
    case kGLES3UploadNative:
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            glTexImage2D(target, level, static_cast<GLint>(InternalFormat(*choice.upload, srgb)), w, h, 0,
                         choice.upload->format, choice.upload->type, source);
            const size_t size = CalculateImageSize(w, h, format);
            source += size;
            count += size;
        }
        break;
    case kGLES3UploadCompressed:
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            // GL rejects a compressed image whose byte count does not match its dimensions and
            // format, so the size is worked out per level.
            const size_t size = CalculateImageSize(w, h, format);
            glCompressedTexImage2D(target, level, InternalFormat(*choice.upload, srgb), w, h, 0,
                                   static_cast<GLsizei>(size), source);
            source += size;
            count += size;
        }
        break;
    case kGLES3UploadConverted:
    {
        const int to = choice.entry->convertTo;
        // Sized for the first level, the largest, and reused for the smaller ones.
        std::vector<uint8_t> scratch(CalculateImageSize(width, height, to));
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            // Rows are tightly packed on both sides, so a whole level converts as one run of w * h
            // pixels.
            ConvertGLES3Pixels(format, to, source, scratch.data(), static_cast<size_t>(w) * static_cast<size_t>(h));
            glTexImage2D(target, level, static_cast<GLint>(InternalFormat(*choice.upload, srgb)), w, h, 0,
                         choice.upload->format, choice.upload->type, scratch.data());
            source += CalculateImageSize(w, h, format);
            count += CalculateImageSize(w, h, to);
        }
        break;
    }
    case kGLES3UploadDecompressed:
    {
        // Decoded pixels are RGBA32 whatever the source format was, so the internal format depends
        // on the colour space alone.
        const GLint internal = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
        // Decoding fills whole blocks, so the room is for padded sides: a 5 by 3 level takes 8 by
        // 4 pixels, 128 bytes.
        std::vector<uint8_t> scratch(CalculateImageSize(PadTo4(width), PadTo4(height), kTexFormatRGBA32));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            const int pitch = PadTo4(w);
            // A level that cannot be decoded uploads transparent black, never the previous level
            // or uninitialised memory.
            std::fill(scratch.begin(), scratch.end(), 0);
            if (!DecodeCompressedTextureToRGBA32(format, w, h, source, pitch, PadTo4(h), scratch.data()))
                ErrorStringFormat("Decompressing level %d failed!", level);
            // The row length is in pixels. It makes GL step over the padding: a 5-wide level is
            // read from rows 8 pixels apart.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
            glTexImage2D(target, level, internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
            source += CalculateImageSize(w, h, format);
            count += CalculateImageSize(pitch, PadTo4(h), kTexFormatRGBA32);
        }
        // The row length is context state; left set, it would make the next upload read its
        // tightly packed rows at this pitch.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        break;
    }
    default: break;
    }
    return count;
}

void RecordMemory(TextureID texture, size_t bytes)
{
    // The old record goes first, so uploading a texture again replaces its byte count instead of
    // adding a second entry.
    AllocationTracker::Unregister(TextureMemoryTrackerKey(texture));
    AllocationTracker::Register(TextureMemoryTrackerKey(texture), bytes, nullptr, __FILE__, __LINE__);
}
}

unsigned BindGLES3TextureForWriting(TextureID texture, int dimension)
{
    // A map entry of 0 means the ID has no GL texture yet. The new name must be in the map before
    // the lines below look the texture up by its ID.
    if (TextureIdMap::Query(texture) == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        TextureIdMap::Update(texture, static_cast<intptr_t>(name));
    }
    const GLuint name = GLTextureName(texture);
    // With no device there is no binding cache to keep right, so the texture is bound directly on
    // the active unit. Dimension 4 is a cube map, 3 a volume, and any other value 2D.
    if (GfxDevice* device = RealGfxDevice())
        device->SetTexture(2, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    else
        glBindTexture(dimension == 4 ? GL_TEXTURE_CUBE_MAP : dimension == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D, name);
    return name;
}

const void* TextureMemoryTrackerKey(TextureID texture)
{
    // ID 5 gives 0xC0000005. The pointer is just a key for the tracker and must not be
    // dereferenced.
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(texture) | 0xC0000000u));
}

size_t GLES3UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                            int height, int format, int mipCount, int skipLevels, int colorSpace)
{
    const GLES3UploadChoice choice = ChooseGLES3UploadPath(format, GetGraphicsCaps());
    if (choice.path == kGLES3UploadRefused)
        return 0;
    // A count of 0 or less still uploads the top level.
    mipCount = std::clamp(mipCount, 1, 15);
    // At least one level remains: with 3 levels, a skip of 5 becomes 2. This needs the clamped
    // mipCount, since an upper bound below 0 would be invalid for the clamp.
    skipLevels = std::clamp(skipLevels, 0, mipCount - 1);
    // The skipped levels never reach GL: the first level sent must fit the device.
    if (!CheckTextureUploadSize(width, height, LargestTopLevelFitting(GetGraphicsCaps().maxTextureSize, skipLevels),
                                CalculateMipChainSize(width, height, format, mipCount), dataSize, data))
        return 0;
    BindGLES3TextureForWriting(texture, dimension);
    // Rows follow each other without gaps. Under GL's default alignment of 4, a 3-pixel RGB24 row
    // of 9 bytes would be read as 12 and shear the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The data still holds the skipped levels, which is why the size check counts the full chain.
    // A 256-pixel texture with 2 skipped levels starts at its 64-pixel level, which becomes GL
    // level 0.
    const uint8_t* source = data + CalculateMipChainSize(width, height, format, skipLevels);
    const int levels = mipCount - skipLevels;
    const size_t count = UploadLevels(GL_TEXTURE_2D, choice, format, UsesSRGB(colorSpace), LevelSize(width, skipLevels),
                                      LevelSize(height, skipLevels), levels, source);
    // GL's default maximum level is far above a short chain, and a mipmapped texture lacking
    // levels up to it is incomplete. Three levels sent give a maximum of 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    RecordMemory(texture, count);
    return count;
}

size_t GLES3UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                              int format, int mipCount, int colorSpace)
{
    const GLES3UploadChoice choice = ChooseGLES3UploadPath(format, GetGraphicsCaps());
    if (choice.path == kGLES3UploadRefused)
        return 0;
    mipCount = std::clamp(mipCount, 1, 15);
    const size_t chain = CalculateMipChainSize(size, size, format, mipCount);
    // faceDataSize is the distance between faces. It may exceed the chain, leaving a gap after
    // each face, but a smaller one would make the last face read past the data.
    if (faceDataSize < chain)
    {
        ErrorString("Cube texture upload refused: a face holds fewer bytes than its levels");
        return 0;
    }
    if (!CheckTextureUploadSize(size, size, GetGraphicsCaps().maxTextureSize, faceDataSize * 6, dataSize, data))
        return 0;
    BindGLES3TextureForWriting(texture, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    size_t count = 0;
    // GL numbers the six face targets consecutively from positive X, so the data must hold +X, -X,
    // +Y, -Y, +Z, -Z in that order.
    for (int face = 0; face < 6; ++face)
        count += UploadLevels(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), choice, format,
                              UsesSRGB(colorSpace), size, size, mipCount, data + faceDataSize * static_cast<size_t>(face));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    RecordMemory(texture, count);
    return count;
}

size_t GLES3UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int level, int x, int y,
                                   int width, int height, int format)
{
    const GLES3UploadChoice choice = ChooseGLES3UploadPath(format, GetGraphicsCaps());
    if (choice.path == kGLES3UploadRefused || level < 0 || x < 0 || y < 0)
        return 0;
    const size_t size = CalculateImageSize(width, height, format);
    if (!CheckTextureUploadSize(width, height, GetGraphicsCaps().maxTextureSize, size, dataSize, data))
        return 0;
    BindGLES3TextureForWriting(texture, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    switch (choice.path)
    {
    case kGLES3UploadNative:
        // The level's storage already exists, so just the layout of the incoming pixels is named
        // here, with no internal format.
        glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, choice.upload->format, choice.upload->type, data);
        return size;
    case kGLES3UploadConverted:
    {
        std::vector<uint8_t> scratch(CalculateImageSize(width, height, choice.entry->convertTo));
        ConvertGLES3Pixels(format, choice.entry->convertTo, data, scratch.data(),
                      static_cast<size_t>(width) * static_cast<size_t>(height));
        glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, choice.upload->format, choice.upload->type,
                        scratch.data());
        return scratch.size();
    }
    case kGLES3UploadCompressed:
        glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, choice.upload->internalFormat,
                                  static_cast<GLsizei>(size), data);
        return size;
    default:
    {
        // The refused path returned above, so this is the decompressed one. The scratch starts
        // zeroed, so where a failed decode writes nothing, transparent black is uploaded.
        const int pitch = PadTo4(width);
        std::vector<uint8_t> scratch(CalculateImageSize(pitch, PadTo4(height), kTexFormatRGBA32), 0);
        if (!DecodeCompressedTextureToRGBA32(format, width, height, data, pitch, PadTo4(height), scratch.data()))
            ErrorString("Decompressing texture data failed!");
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
        glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return scratch.size();
    }
    }
}

size_t GLES3UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                            int format, int mipCount)
{
    // Volumes read the format table directly rather than choosing a path, so conversion follows
    // from the row alone.
    const GLES3TextureFormatInfo& entry = GLES3TextureFormatEntry(format);
    const bool convert = entry.kind == kGLES3FormatConverted;
    if (convert)
        LogPrintf("WARNING: no native support for texture format %d, converting to %d!\n", format, entry.convertTo);
    if (entry.kind == kGLES3FormatNoEntry)
    {
        ErrorStringFormat("Texture format %d cannot be uploaded to OpenGL ES 3.0", format);
        return 0;
    }
    mipCount = std::clamp(mipCount, 1, 15);
    size_t needed = 0;
    // Depth shrinks along with the other sides: 8 by 8 by 4 is followed by 4 by 4 by 2, then 2 by
    // 2 by 1.
    for (int level = 0; level < mipCount; ++level)
        needed += CalculateImageSize(LevelSize(width, level), LevelSize(height, level), format) *
                  static_cast<size_t>(LevelSize(depth, level));
    // Volumes keep every side within what a 3D texture takes, so their byte counts cannot wrap.
    constexpr int kMaxVolumeSize = 2048;
    // The shared size check knows width and height alone, so depth is tested here.
    if (depth <= 0 || depth > kMaxVolumeSize ||
        !CheckTextureUploadSize(width, height, std::min(GetGraphicsCaps().maxTextureSize, kMaxVolumeSize), needed,
                                dataSize, data))
        return 0;
    BindGLES3TextureForWriting(texture, 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (entry.kind == kGLES3FormatCompressed)
    {
        ErrorString("Compressed 3D textures are not supported!");
        return 0;
    }
    // A converted volume takes its GL formats from the target's row, since that is the layout GL
    // receives.
    const GLES3TextureFormatInfo& upload = convert ? GLES3TextureFormatEntry(entry.convertTo) : entry;
    const int to = convert ? entry.convertTo : format;
    std::vector<uint8_t> scratch;
    size_t count = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = LevelSize(width, level), h = LevelSize(height, level), d = LevelSize(depth, level);
        const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(d);
        const uint8_t* pixelsToUpload = data;
        if (convert)
        {
            scratch.resize(CalculateImageSize(w, h, to) * static_cast<size_t>(d));
            // All slices of the level convert as one run.
            ConvertGLES3Pixels(format, to, data, scratch.data(), pixels);
            pixelsToUpload = scratch.data();
        }
        glTexImage3D(GL_TEXTURE_3D, level, static_cast<GLint>(upload.internalFormat), w, h, d, 0, upload.format,
                     upload.type, pixelsToUpload);
        // data moves on by the source format's size, count by the size of what was uploaded.
        data += CalculateImageSize(w, h, format) * static_cast<size_t>(d);
        count += CalculateImageSize(w, h, to) * static_cast<size_t>(d);
    }
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    RecordMemory(texture, count);
    return count;
}
