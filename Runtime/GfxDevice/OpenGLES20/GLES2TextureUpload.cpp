/*
 * Turns engine texture data into glTexImage2D, glCompressedTexImage2D and glTexSubImage2D calls.
 * The upload entry points check the sizes against the data and pick an upload format from a
 * constant table combined with the device's capability flags. A LevelUploader then carries that
 * choice through the mip loop: Prepare yields the bytes for one level and Send passes them to GL.
 * The full uploads drop the texture's allocation record before touching GL and write a new one
 * only once the last level went through; sub-rectangle updates leave the record alone.
 */
#include "Runtime/GfxDevice/OpenGLES20/GLES2TextureUpload.h"

#include "Runtime/GfxDevice/GLES/TextureUploadChecksGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// Built at compile time and indexed by texture format code, so a row's position is its key. The
// constructor first marks each row as having no GL format and converting to RGBA32, then
// overwrites the rows that differ, so a code without a line of its own still has a usable
// fallback.
struct UploadTable
{
    GLES2UploadFormatInfo rows[kTexFormatCount] = {};
    constexpr UploadTable()
    {
        for (GLES2UploadFormatInfo& row : rows)
            row = {0, 0, 0, kTexFormatRGBA32};
        rows[1] = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
        rows[2] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
        rows[3] = {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0};
        rows[4] = {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0};
        // This row has both a GL format and a conversion: the pixels go up as half floats when the
        // capability flag allows it and are converted through convertTo otherwise.
        rows[6] = {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, kTexFormatRGBA32};
        rows[7] = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
        // With a zero format these two codes are converted on every device, to a smaller layout
        // than the default RGBA32.
        rows[8] = {0, 0, 0, kTexFormatRGB24};
        rows[9] = {0, 0, 0, kTexFormatAlpha8};
        rows[10] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0};
        rows[11] = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0};
        rows[12] = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0};
        rows[13] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
        rows[14] = {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
        // From here on the rows have no sRGB form, so an sRGB upload of such blocks ends in Send
        // with the unsupported format error.
        rows[30] = {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0};
        rows[31] = {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0};
        rows[32] = {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0};
        rows[33] = {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0};
        rows[34] = {GL_ETC1_RGB8_OES, 0, 0, 0};
        rows[35] = {GL_ATC_RGB_AMD, 0, 0, 0};
        rows[36] = {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0};
    }
};
constexpr UploadTable kUploadTable;

// Codes 38 to 59 count as blocks although the table has no GL format for them, so
// GLES2ChooseUploadFormat sends them down the decompression path on every device.
bool IsBlockCompressed(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

bool UsesSRGB(int colorSpace)
{
    return colorSpace == 1 || colorSpace == 2;
}

// The ID's own value, cast to a pointer, serves as the tracker's key and owner; it is not the
// address of anything.
const void* TrackerKey(TextureID texture)
{
    return reinterpret_cast<const void*>(static_cast<intptr_t>(texture));
}

// Each side halves per level and stops at 1, so level 7 of a 256 x 64 texture is 2 x 1, not 2 x 0.
int LevelSize(int size, int level)
{
    return std::max(1, size >> level);
}

// needed is the number of bytes the caller is about to walk through, dataSize the number it was
// given. On false the caller must return before it touches GL or the texture's allocation record.
bool CheckSize(int width, int height, int format, int limit, size_t needed, size_t dataSize, const uint8_t* data)
{
    if (format < 0 || format >= kTexFormatCount)
    {
        ErrorStringFormat("Texture upload of %d x %d in format %d refused: not a texture", width, height,
                          format);
        return false;
    }
    return CheckTextureUploadSize(width, height, limit, needed, dataSize, data);
}

// The GL name of the ID, made when missing, bound on unit 0 through the device's binding cache.
void BindForWriting(GfxDeviceGLES20& device, TextureID texture, int dimension)
{
    // A name is made on first use only. Later uploads find it in the map, so the ID keeps standing
    // for the same GL object.
    if (TextureIdMap::Query(texture) == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        TextureIdMap::Update(texture, static_cast<intptr_t>(name));
    }
    device.SetTexture(2, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

// One upload's levels: what each level is turned into before it reaches GL.
struct LevelUploader
{
    int source;     // the source format
    int upload;     // the format GL is given
    // At most one of compressed and decompress is set. With both false the level goes up as plain
    // pixels, converted first when upload differs from source.
    bool compressed;
    bool decompress;
    bool srgb;
    std::vector<uint8_t> scratch; // made once, for the first (largest) level that needs it

    // The bytes to hand to GL for a w x h level, or null when the level is the source itself.
    const uint8_t* Prepare(const uint8_t* level, int w, int h, int levelIndex)
    {
        if (decompress)
        {
            // Room for at least one whole 4 x 4 block: a 2 x 1 level gets 64 bytes, not 8. Levels
            // arrive largest first, so this one allocation also covers the later ones, and each
            // further cube face starts again at the same size.
            if (scratch.empty())
                scratch.resize(CalculateImageSize(std::max(w, 4), std::max(h, 4), kTexFormatRGBA32));
            // Cleared, so that a level that cannot be decoded is transparent black, never heap
            // contents or the previous level. Decoded into tight rows of the level's width: a 2 or
            // 3 pixel wide level would otherwise be read with the rows of a whole block.
            std::fill(scratch.begin(), scratch.end(), 0);
            if (!DecodeCompressedTextureToRGBA32(source, w, h, level, w, h, scratch.data()))
                ErrorStringFormat("Decompressing level %d failed!", levelIndex);
            return scratch.data();
        }
        // The caller's bytes are passed on without a copy, so they must stay valid until Send has
        // returned.
        if (upload == source)
            return level;
        if (scratch.empty())
            scratch.resize(CalculateImageSize(w, h, upload));
        ImageReference destination(w, h, static_cast<int>(GetRowBytesFromWidthAndFormat(w, upload)), upload,
                                   scratch.data());
        // Widened as GL would sample the format it stands in for (ARGB4444 going up as RGBA32).
        destination.BlitImageAsGLSamples(ImageReference(
            w, h, static_cast<int>(GetRowBytesFromWidthAndFormat(w, source)), source, const_cast<uint8_t*>(level)));
        return scratch.data();
    }

    // Sends one prepared level; false (logged) when the format has no GL format.
    bool Send(GLenum target, int glLevel, int w, int h, const uint8_t* pixels) const
    {
        if (compressed)
        {
            uint32_t internal = 0;
            size_t size = 0;
            // GL rejects a compressed level whose byte count does not match its dimensions, so the
            // size is computed from w and h and not taken from the caller's data size.
            GLES2GetCompressedUploadInfo(upload, srgb, w, h, internal, size);
            if (internal < 1)
            {
                ErrorStringFormat("Format not supported: %u!", static_cast<unsigned>(upload));
                return false;
            }
            glCompressedTexImage2D(target, glLevel, internal, w, h, 0, static_cast<GLsizei>(size), pixels);
            return true;
        }
        const int format = decompress ? kTexFormatRGBA32 : upload;
        const GLES2UploadFormatInfo& entry = GLES2UploadFormatEntry(format);
        const GLenum glFormat = srgb ? entry.srgbFormat : entry.format;
        if (glFormat < 1)
        {
            ErrorStringFormat("Format not supported: %u!", static_cast<unsigned>(format));
            return false;
        }
        // ES 2.0 expects the internal format to equal the pixel format, so both come from the same
        // table entry, the sRGB one included. BGRA32 is the exception and is stored as GL_RGBA.
        const GLint internal = static_cast<GLint>(format == kTexFormatBGRA32 ? GL_RGBA : glFormat);
        glTexImage2D(target, glLevel, internal, w, h, 0, glFormat, entry.type, pixels);
        return true;
    }
};

LevelUploader MakeUploader(int format, int colorSpace)
{
    LevelUploader uploader{format, 0, false, false, UsesSRGB(colorSpace), {}};
    uploader.upload = GLES2ChooseUploadFormat(format, uploader.compressed, uploader.decompress);
    return uploader;
}
}

// Codes outside the table, negative ones included, get a static row without a GL format, so the
// returned reference stays valid and no caller indexes out of range.
const GLES2UploadFormatInfo& GLES2UploadFormatEntry(int format)
{
    static constexpr GLES2UploadFormatInfo kNone = {0, 0, 0, kTexFormatRGBA32};
    return format >= 0 && format < kTexFormatCount ? kUploadTable.rows[format] : kNone;
}

int GLES2ChooseUploadFormat(int format, bool& compressed, bool& decompress)
{
    compressed = IsBlockCompressed(format);
    decompress = false;
    const GLES2UploadFormatInfo& entry = GLES2UploadFormatEntry(format);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The zero-format test also shields the capability array: a code such as -1 gets the empty
    // row, fails here and is never used as an index.
    if (entry.format != 0 && format < kGraphicsCapsTextureFormatCount && caps.supportsTextureFormat[format])
        return format;
    // The two flags swap, because decoded blocks are ordinary pixels as far as GL is concerned.
    if (compressed)
    {
        compressed = false;
        decompress = true;
        if (format >= 30 && format <= 33)
            LogPrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= 10 && format <= 12)
            LogPrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == kTexFormatETC_RGB4)
            LogPrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format == 35 || format == 36)
            LogPrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    // Formats that have a GL row but no device support end up here too; when their convertTo is 0
    // they become RGBA32.
    return entry.convertTo != 0 ? entry.convertTo : kTexFormatRGBA32;
}

void GLES2GetCompressedUploadInfo(int format, bool srgb, int width, int height, uint32_t& internalFormat,
                                  size_t& size)
{
    const GLES2UploadFormatInfo& entry = GLES2UploadFormatEntry(format);
    internalFormat = srgb ? entry.srgbFormat : entry.format;
    size = CalculateImageSize(width, height, format);
}

void GLES2UploadTexture2D(GfxDeviceGLES20& device, TextureID texture, int dimension, const uint8_t* data,
                          size_t dataSize, int width, int height, int format, int mipCount, int skipLevels,
                          int colorSpace)
{
    if (dimension != 2)
    {
        ErrorStringFormat("Incorrect texture dimension! (dimension = %d)", dimension);
        return;
    }
    mipCount = std::min(mipCount, 15);
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // Levels above the device's limit are left out, so the top level may exceed it as long as the
    // smallest level fits.
    if (mipCount >= 1 && !CheckSize(width, height, format, LargestTopLevelFitting(maxSize, mipCount - 1),
                                    CalculateMipChainSize(width, height, format, mipCount), dataSize, data))
        return;
    LevelUploader uploader = MakeUploader(format, colorSpace);
    AllocationTracker::Unregister(TrackerKey(texture));
    BindForWriting(device, texture, 2);
    // GL assumes rows padded to 4 bytes by default. A 3 pixel wide RGB24 row has 9 bytes, and GL
    // would step 12 and shear the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // At least the smallest level is kept: with 5 levels and skipLevels 7 the base is 4. A
    // negative skipLevels counts as 0.
    const int base = std::max(0, std::min(mipCount - 1, skipLevels));
    // Without levels the texture still gets its GL name and a record of zero bytes, but no image.
    if (mipCount < 1)
    {
        AllocationTracker::Register(TrackerKey(texture), 0, TrackerKey(texture), __FILE__, __LINE__);
        return;
    }
    size_t total = 0;
    int dropped = 0;
    const uint8_t* level = data;
    for (int index = 0; index < mipCount; ++index)
    {
        const int w = LevelSize(width, index), h = LevelSize(height, index);
        const size_t levelBytes = CalculateImageSize(w, h, format);
        // Oversized levels are counted so that the rest move up. With a limit of 2048, a 4096 x
        // 4096 texture has level 0 dropped and level 1 sent as GL level 0.
        if (index >= base && (w > maxSize || h > maxSize))
            ++dropped;
        else if (index >= base)
        {
            const uint8_t* pixels = uploader.Prepare(level, w, h, index);
            if (!uploader.Send(GL_TEXTURE_2D, index - base - dropped, w, h, pixels))
                return;
        }
        // The data holds the full chain, so the pointer also moves past levels that were skipped
        // or dropped.
        level += levelBytes;
        total += levelBytes;
    }
    // The last level GL was given: with skipped or dropped levels a higher maximum would leave
    // the mip chain incomplete.
    if (GetGraphicsCaps().hasMipMaxLevel)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, std::max(0, mipCount - base - dropped - 1));
    AllocationTracker::Register(TrackerKey(texture), total, TrackerKey(texture), __FILE__, __LINE__);
}

void GLES2UploadTextureSubData2D(GfxDeviceGLES20& device, TextureID texture, const uint8_t* data, size_t dataSize,
                                 int mipLevel, int x, int y, int width, int height, int format, int colorSpace)
{
    bool compressed = false, decompress = false;
    const int upload = GLES2ChooseUploadFormat(format, compressed, decompress);
    // Unlike a full upload, this never creates the texture: an ID without a GL name is ignored
    // silently.
    if (TextureIdMap::Query(texture) == 0 || mipLevel < 0 || x < 0 || y < 0 ||
        !CheckSize(width, height, format, GetGraphicsCaps().maxTextureSize, CalculateImageSize(width, height, format),
                   dataSize, data))
        return;
    // The rectangle always goes to GL as uncompressed pixels of the table's format.
    if (compressed || decompress)
    {
        ErrorStringFormat("Sub-rectangle updates of compressed format %d are not supported", format);
        return;
    }
    BindForWriting(device, texture, 2);
    // glTexSubImage2D writes to the texture of the active unit, so the unit that BindForWriting
    // bound it on is made active.
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    LevelUploader uploader{format, upload, false, false, UsesSRGB(colorSpace), {}};
    const uint8_t* pixels = uploader.Prepare(data, width, height, mipLevel);
    // The row of the converted format, not of the source format, describes the pixels Prepare
    // returned.
    const GLES2UploadFormatInfo& entry = GLES2UploadFormatEntry(upload);
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, uploader.srgb ? entry.srgbFormat : entry.format,
                    entry.type, pixels);
}

void GLES2UploadTextureCube(GfxDeviceGLES20& device, TextureID texture, const uint8_t* data, size_t dataSize,
                            size_t faceDataSize, int size, int format, int mipCount, int colorSpace)
{
    mipCount = std::clamp(mipCount, 1, 15);
    // faceDataSize is the distance between faces and may exceed what the levels need, but never
    // fall below it, or one face's levels would run into the next.
    if (faceDataSize < CalculateMipChainSize(size, size, format, mipCount))
    {
        ErrorString("Cube texture upload refused: a face holds fewer bytes than its levels");
        return;
    }
    // No levels are dropped for cubes, so the top level itself must fit the device's limit.
    if (!CheckSize(size, size, format, GetGraphicsCaps().maxTextureSize, faceDataSize * 6, dataSize, data))
        return;
    LevelUploader uploader = MakeUploader(format, colorSpace);
    AllocationTracker::Unregister(TrackerKey(texture));
    BindForWriting(device, texture, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    size_t total = 0;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* level = data + faceDataSize * static_cast<size_t>(face);
        for (int index = 0; index < mipCount; ++index)
        {
            const int s = LevelSize(size, index);
            const uint8_t* pixels = uploader.Prepare(level, s, s, index);
            // The six cube face targets are consecutive GL values, which is why adding the face
            // index to the positive X one works. The data must hold the faces in that order.
            if (!uploader.Send(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), index, s, s, pixels))
                return;
            level += CalculateImageSize(s, s, format);
            total += CalculateImageSize(s, s, format);
        }
    }
    AllocationTracker::Register(TrackerKey(texture), total, TrackerKey(texture), __FILE__, __LINE__);
}
