/*
 * Maps engine texture IDs to Metal textures, fills those textures from pixel data and binds them
 * with matching samplers. An ID leads through TextureIdMap to a pooled record that holds the
 * texture, its shape and its sampling settings. An upload picks a pixel format, checks the byte
 * count, gets a texture of the right shape and then writes level by level, converting layouts the
 * table stores differently. Binding reads the same record, so sampler settings changed between
 * draws take effect at the next bind through the sampler cache. The record pool, the placeholder
 * texture and the ID map are shared state used here without any locking.
 */
#include "Runtime/GfxDevice/Metal/MetalTextures.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// At 255 records a chunk, both an index (0 to 254) and the free count (up to 255) fit in a
// uint8_t.
const int kRecordsPerChunk = 255;

// A block of records with its own free list threaded through the unused ones. Chunks are linked
// and do not move, so the record pointers kept in TextureIdMap stay valid while the pool lives.
struct RecordChunk
{
    MetalTextureRecord records[kRecordsPerChunk];
    RecordChunk* next = nullptr;
    // Head of the free list. It means something only while freeCount is above zero; after the last
    // record is taken it holds whatever byte that record had.
    uint8_t firstFree = 0;
    uint8_t freeCount = kRecordsPerChunk;
};

// A free record's first byte holds the index of the next free record of its chunk.
uint8_t& NextFreeIndex(MetalTextureRecord& record)
{
    // Overlaps the record's first field, so it may be written only while the record is free.
    return *reinterpret_cast<uint8_t*>(&record);
}

// The list of chunks plus two hints: the chunk that last served an allocation and the one that
// last took a record back. Runs of allocations or frees then mostly skip the walk over the list.
struct RecordPool
{
    RecordChunk* first = nullptr;
    RecordChunk* allocating = nullptr;
    RecordChunk* freeing = nullptr;
    int live = 0;

    RecordChunk* AddChunk()
    {
        RecordChunk* chunk = new RecordChunk();
        // Links record 0 to 1, 1 to 2 and so on up to 254. The last record needs no link, because
        // freeCount ends the list rather than a marker value.
        for (int i = 0; i < kRecordsPerChunk - 1; ++i)
            NextFreeIndex(chunk->records[i]) = static_cast<uint8_t>(i + 1);
        // Walks pointers to links rather than chunks, so an empty list and a list with a tail are
        // extended by the same assignment.
        RecordChunk** tail = &first;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = chunk;
        allocating = chunk;
        freeing = chunk;
        return chunk;
    }
    static bool Holds(const RecordChunk* chunk, const MetalTextureRecord* record)
    {
        return chunk != nullptr && record >= chunk->records && record < chunk->records + kRecordsPerChunk;
    }
    // Frees the chunks' memory but does not release textures still held by live records.
    ~RecordPool()
    {
        while (first != nullptr)
        {
            RecordChunk* next = first->next;
            delete first;
            first = next;
        }
    }
};

RecordPool s_Pool;
metal::Id s_Placeholder = nullptr;

// Engine format, then the Metal pixel format and the engine format whose byte layout the texture
// really stores. Where the stored format differs from the first column, the upload converts:
// RGB24, BGR24 and ARGB32 become four-byte RGBA, and ARGB4444 becomes RGBA4444. A new row with
// such a difference also needs a branch in ConvertImage.
const std::pair<int, MetalPixelFormat> kPixelFormats[] = {
    {kTexFormatAlpha8, {1, 1}},    {kTexFormatARGB4444, {42, 13}}, {kTexFormatRGB24, {70, 4}},
    {kTexFormatRGBA32, {70, 4}},   {kTexFormatARGB32, {70, 4}},    {6, {125, 6}},
    {kTexFormatRGB565, {40, 7}},   {kTexFormatBGR24, {70, 4}},     {9, {20, 9}},
    {kTexFormatRGBA4444, {42, 13}}, {kTexFormatBGRA32, {80, 14}},  {17, {115, 17}},
    {30, {160, 30}}, {31, {164, 31}}, {32, {162, 32}}, {33, {166, 33}}, {41, {170, 41}}, {42, {172, 42}},
    {43, {174, 43}}, {44, {176, 44}}, {45, {180, 45}}, {46, {182, 46}}, {47, {178, 47}},
};

// The sRGB pixel format of those that have one.
int SRGBPixelFormat(int pixelFormat)
{
    switch (pixelFormat)
    {
    // For these formats the sRGB variant is the next value, for example 70 becomes 71. Others pass
    // through unchanged, so asking for sRGB on them gives the linear format without an error.
    case 70: case 80: case 160: case 162: case 164: case 166: case 180: case 182: case 178:
        return pixelFormat + 1;
    default:
        return pixelFormat;
    }
}

bool IsPVRTC(int format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// Converts one image of the source format into the stored format; both are known layouts.
void ConvertImage(const uint8_t* source, int format, uint8_t* destination, int storedFormat, int64_t pixels)
{
    if (storedFormat == kTexFormatRGBA4444 && format == kTexFormatARGB4444)
    {
        for (int64_t i = 0; i < pixels; ++i)
        {
            uint16_t value;
            std::memcpy(&value, source + i * 2, 2);
            // Rotates the 16-bit pixel left by four bits, which moves alpha from the top to the
            // bottom: 0xF123 becomes 0x123F.
            value = static_cast<uint16_t>(((value << 4) & 0xFFF0) | (value >> 12));
            std::memcpy(destination + i * 2, &value, 2);
        }
        return;
    }
    // What remains is expanded to four bytes in the order R, G, B, A, with alpha set to 0xFF where
    // the source has none. The last branch takes whatever is not RGB24 or BGR24 as ARGB32, which
    // holds for the pairs in kPixelFormats.
    for (int64_t i = 0; i < pixels; ++i)
    {
        uint8_t* out = destination + i * 4;
        if (format == kTexFormatRGB24)
        {
            std::memcpy(out, source + i * 3, 3);
            out[3] = 0xFF;
        }
        else if (format == kTexFormatBGR24)
        {
            const uint8_t* in = source + i * 3;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0xFF;
        }
        else // ARGB32
        {
            const uint8_t* in = source + i * 4;
            out[0] = in[1];
            out[1] = in[2];
            out[2] = in[3];
            out[3] = in[0];
        }
    }
}

// Writes one image into a region of the texture, converted when the stored format differs.
void UploadRegion(metal::Id texture, const uint8_t* data, int format, int storedFormat, int x, int y, int z,
                  int width, int height, int level, int slice)
{
    // Declared outside the branch so the converted pixels outlive it; data points into this buffer
    // until replaceRegion has copied them.
    std::vector<uint8_t> converted;
    if (storedFormat != format)
    {
        converted.resize(static_cast<size_t>(MetalImageSize(width, height, storedFormat)));
        ConvertImage(data, format, converted.data(), storedFormat, int64_t(width) * height);
        data = converted.data();
    }
    const bool pvrtc = IsPVRTC(storedFormat);
    // Metal expects zero strides for PVRTC, whose blocks are not laid out in rows. For the other
    // block formats the size of a one-pixel-high image is the length of one row of blocks: 64 wide
    // in ETC2_RGB gives 16 blocks of 8 bytes, 128.
    const int64_t rowBytes = pvrtc ? 0 : MetalImageSize(width, 1, storedFormat);
    const int64_t imageBytes = pvrtc ? 0 : MetalImageSize(width, height, storedFormat);
    metal::Send(texture, "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:",
                {x, y, z, width, height, 1, level, slice, static_cast<const void*>(data), long(rowBytes), long(imageBytes)});
}

// Returns a texture the caller owns, or nil when the device refuses. The descriptor is needed only
// for the creation call and is released here.
metal::Id NewTexture(int type, int width, int height, int depth, int pixelFormat, int levels)
{
    metal::Id descriptor = MetalNewDescriptor(kMetalTextureDescriptor);
    metal::Send(descriptor, "setTextureType:", {type});
    metal::Send(descriptor, "setWidth:", {width});
    metal::Send(descriptor, "setHeight:", {height});
    metal::Send(descriptor, "setDepth:", {depth});
    metal::Send(descriptor, "setPixelFormat:", {pixelFormat});
    metal::Send(descriptor, "setArrayLength:", {1});
    metal::Send(descriptor, "setMipmapLevelCount:", {levels});
    metal::Id texture = metal::Send(GetMetalContext().device, "newTextureWithDescriptor:", {descriptor});
    metal::Release(descriptor);
    return texture;
}

// The ID's record holding a texture of exactly this shape: the one it has, or a new one in place
// of a texture of another type, size, format or level count (writing into that would pass its
// bounds: a 2D texture has no cube faces).
MetalTextureRecord* TextureOfShape(TextureID id, int type, int width, int height, int depth, int pixelFormat,
                                   int levels, int64_t trackedBytes)
{
    MetalTextureRecord* record = MetalLookupTextureRecord(id);
    if (record != nullptr && record->texture != nullptr && record->type == type && record->width == width &&
        record->height == height && record->depth == depth && record->pixelFormat == pixelFormat &&
        record->levels == levels)
        return record;
    // The new texture is made before the old one is touched, so on failure the ID keeps its
    // present texture and shape.
    metal::Id texture = NewTexture(type, width, height, depth, pixelFormat, levels);
    if (texture == nullptr)
    {
        ErrorStringFormat("metal: could not create a texture of %dx%d, pixel format %d", width, height, pixelFormat);
        return nullptr;
    }
    if (record == nullptr)
    {
        record = MetalTextureRecordPool::Allocate();
        TextureIdMap::Update(id, reinterpret_cast<intptr_t>(record));
    }
    else
    {
        // The tracker knows a texture by its address, so the entry goes before the release;
        // afterwards a new texture could get the same address. The sampler settings in the record
        // survive the exchange.
        AllocationTracker::Unregister(record->texture);
        metal::Release(record->texture);
    }
    record->texture = texture;
    record->type = type;
    record->width = width;
    record->height = height;
    record->depth = depth;
    record->pixelFormat = pixelFormat;
    record->levels = levels;
    AllocationTracker::Register(texture, static_cast<size_t>(trackedBytes), nullptr, __FILE__, __LINE__);
    return record;
}

// An estimate for the allocation tracker, not a size Metal reports. A mip chain is taken as a
// third more: 256x256 RGB24 counts as 262144 bytes in its four-byte form, and 348651 with mips.
int64_t TrackedSize(int width, int height, int format, int count, bool mips)
{
    const bool threeBytes = format == kTexFormatRGB24 || format == kTexFormatBGR24; // stored as four
    const int64_t bytes = threeBytes ? int64_t(width) * height * 4 : MetalImageSize(width, height, format);
    return static_cast<int64_t>(static_cast<double>(bytes * count) * (mips ? 1.33 : 1.0));
}

// The pixel format for an upload, or 0 with an error.
MetalPixelFormat UploadFormat(int format, int colorSpace)
{
    // A colorSpace of 1 asks for the sRGB variant; any other value gives the linear one.
    MetalPixelFormat chosen = MetalPixelFormatForTextureFormat(format, colorSpace == 1);
    // Converting needs the source layout; a format whose layout this device lacks is refused too.
    if (chosen.storedFormat != format && MetalBytesPerPixel(format) < 0)
        chosen.pixelFormat = 0;
    if (chosen.pixelFormat == 0)
        ErrorStringFormat("metal: texture format %d has no Metal pixel format", format);
    return chosen;
}

// Logs the shortfall and returns false, so an upload can refuse and leave in one statement.
bool Refuse(const char* what, int64_t have, int64_t need)
{
    ErrorStringFormat("metal: %s: %lld bytes of data, %lld needed", what, static_cast<long long>(have),
                      static_cast<long long>(need));
    return false;
}
}

// Packs the sampling fields side by side, so records with different settings get different keys.
// Filter 1, wrap 1 and anisotropy 1 with the other fields zero give 0x01010100. A new field that
// affects the sampler must be added here too, or records that differ in it would share one state.
uint64_t MetalSamplerKey(const MetalTextureRecord& record)
{
    return (uint64_t(uint32_t(record.reserved)) << 32) | (uint64_t(record.filter) << 24) |
           (uint64_t(record.wrap) << 16) | (uint64_t(record.anisotropy) << 8) | record.flags;
}

namespace MetalTextureRecordPool
{
MetalTextureRecord* Allocate()
{
    RecordChunk* chunk = s_Pool.allocating;
    if (chunk == nullptr || chunk->freeCount == 0)
    {
        // The hinted chunk is full, so take the first chunk with room, and add one only when there
        // is none.
        for (chunk = s_Pool.first; chunk != nullptr && chunk->freeCount == 0; chunk = chunk->next)
        {
        }
        chunk = chunk != nullptr ? chunk : s_Pool.AddChunk();
        s_Pool.allocating = chunk;
    }
    MetalTextureRecord& record = chunk->records[chunk->firstFree];
    // Pops the head of the free list. The link must be read before the record is reset below,
    // since the reset overwrites that byte.
    chunk->firstFree = NextFreeIndex(record);
    --chunk->freeCount;
    ++s_Pool.live;
    record = MetalTextureRecord{};
    return &record;
}

// Resets the record and puts it at the head of its chunk's free list, so it is the next one that
// chunk hands out. The texture is not released here; callers do that first. Null, or a pointer
// from outside the pool, is ignored.
void Free(MetalTextureRecord* record)
{
    if (record == nullptr)
        return;
    RecordChunk* chunk = s_Pool.freeing;
    if (!RecordPool::Holds(chunk, record))
    {
        for (chunk = s_Pool.first; chunk != nullptr && !RecordPool::Holds(chunk, record); chunk = chunk->next)
        {
        }
        if (chunk == nullptr)
            return;
        s_Pool.freeing = chunk;
    }
    *record = MetalTextureRecord{};
    // Written after the reset, which would otherwise wipe the link.
    NextFreeIndex(*record) = chunk->firstFree;
    chunk->firstFree = static_cast<uint8_t>(record - chunk->records);
    ++chunk->freeCount;
    --s_Pool.live;
}

int LiveCount()
{
    return s_Pool.live;
}
}

// Returns the sampler state for the record's settings, creating it on first use. The cache owns
// the state until Clear, so callers must not release it.
metal::Id MetalSamplerCache::Get(const MetalTextureRecord& record)
{
    const uint64_t key = MetalSamplerKey(record);
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;
    metal::Id descriptor = metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalSamplerDescriptor], "alloc"), "init");
    // Filter 0 differs from 1 and 2 within a level, and filter 2 differs from the others between
    // levels. The three settings thus give the pairs 0 and 1, 1 and 1, 1 and 2.
    const int minMag = record.filter == 0 ? 0 : 1;
    const int mip = record.filter == 2 ? 2 : 1;
    metal::Send(descriptor, "setMinFilter:", {minMag});
    metal::Send(descriptor, "setMagFilter:", {minMag});
    metal::Send(descriptor, "setMipFilter:", {mip});
    // Metal accepts an anisotropy of 1 to 16. Zero leaves the descriptor's default, and larger
    // values, which a record can hold up to 255, are capped.
    if (record.anisotropy != 0)
        metal::Send(descriptor, "setMaxAnisotropy:", {std::min<int>(record.anisotropy, 16)});
    const int address = record.wrap == 0 ? 2 : 0;
    metal::Send(descriptor, "setSAddressMode:", {address});
    metal::Send(descriptor, "setTAddressMode:", {address});
    metal::Send(descriptor, "setRAddressMode:", {address});
    char label[48];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", record.filter, record.wrap);
    metal::Send(descriptor, "setLabel:", {static_cast<const char*>(label)});
    metal::Id state = metal::Send(GetMetalContext().device, "newSamplerStateWithDescriptor:", {descriptor});
    metal::Release(descriptor);
    // A failed creation is not stored, so the next request with this key tries again.
    if (state != nullptr)
        m_States[key] = state;
    return state;
}

void MetalSamplerCache::Clear()
{
    for (auto& entry : m_States)
        metal::Release(entry.second);
    m_States.clear();
}

MetalPixelFormat MetalPixelFormatForTextureFormat(int format, bool sRGB)
{
    for (const auto& entry : kPixelFormats)
        if (entry.first == format)
            return {sRGB ? SRGBPixelFormat(entry.second.pixelFormat) : entry.second.pixelFormat, entry.second.storedFormat};
    // Pixel format 0 marks an unknown format. The format itself is returned as the stored one, so
    // no conversion is implied.
    return {0, format};
}

// A coarse way back from a pixel format, not the inverse of kPixelFormats: 70 and its sRGB form 71
// give RGBA32, 115 gives 17, and every other value gives BGRA32.
int MetalTextureFormatForPixelFormat(int pixelFormat)
{
    if (pixelFormat == 115)
        return 17;
    return pixelFormat == 70 || pixelFormat == 71 ? kTexFormatRGBA32 : kTexFormatBGRA32;
}

// Size of a pixel in the source data, so RGB24 counts three bytes although its texture stores
// four. Callers also use the negative result to recognise formats that cannot be addressed pixel
// by pixel.
int MetalBytesPerPixel(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatARGB4444: case kTexFormatRGB565: case 9: case kTexFormatRGBA4444: return 2;
    case kTexFormatRGB24: case kTexFormatBGR24: return 3;
    case kTexFormatRGBA32: case kTexFormatARGB32: case kTexFormatBGRA32: return 4;
    case 6: return 16;
    case 17: return 8;
    default: return -1; // compressed, or a layout this device does not know
    }
}

// Bytes of one image in the given format, with partial blocks rounded up: 5x5 in ETC2_RGB takes 2
// by 2 blocks of 8 bytes, 32. PVRTC has a smallest stored size, so 4x4 in PVRTC_RGB4 is counted as
// 8x8 and also takes 32. Negative sides count as zero, and a format without a known layout gives
// 0. The arithmetic is 64-bit so that large images do not overflow.
int64_t MetalImageSize(int width, int height, int format)
{
    const int64_t w = std::max(width, 0);
    const int64_t h = std::max(height, 0);
    switch (format)
    {
    case kTexFormatPVRTC_RGB2: case kTexFormatPVRTC_RGBA2: return (std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) * 2 + 7) / 8;
    case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4: return (std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) * 4 + 7) / 8;
    case kTexFormatEAC_R: case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case kTexFormatEAC_RG: case kTexFormatEAC_RG_SIGNED: case kTexFormatETC2_RGBA8: return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    default:
    {
        const int pixel = MetalBytesPerPixel(format);
        return pixel > 0 ? w * h * pixel : 0;
    }
    }
}

int MetalTextureFormatMinSize(int format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    if ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= kTexFormatETC_RGB4 && format <= kTexFormatETC2_RGBA8))
        return 4;
    return 1;
}

// Levels in a full chain down to 1x1, set by the largest side: 256x64 gives 9, and 100 gives 7
// (100, 50, 25, 12, 6, 3, 1). Sizes below one count as one.
int MetalMipMapCount(int width, int height, int depth)
{
    int largest = std::max({width, height, depth, 1});
    int count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

MetalTextureRecord* MetalLookupTextureRecord(TextureID texture)
{
    return reinterpret_cast<MetalTextureRecord*>(TextureIdMap::Query(texture));
}

metal::Id MetalLookupNativeTexture(TextureID texture)
{
    MetalTextureRecord* record = MetalLookupTextureRecord(texture);
    return record != nullptr ? record->texture : nullptr;
}

// Puts an outside texture behind the ID, making a record if it has none. The mode is applied only
// to a new record; an existing one keeps its flags and sampler settings.
void MetalSetNativeTexture(TextureID texture, metal::Id native, int mode)
{
    if (MetalTextureRecord* record = MetalLookupTextureRecord(texture))
    {
        metal::Replace(record->texture, native);
        record->type = record->width = record->height = record->levels = 0; // shape unknown: the next upload makes its own
        return;
    }
    MetalTextureRecord* record = MetalTextureRecordPool::Allocate();
    metal::Replace(record->texture, native);
    record->flags = mode == 1 ? kMetalTextureNativeMode1 : 0;
    TextureIdMap::Update(texture, reinterpret_cast<intptr_t>(record));
}

// The record is not entered in TextureIdMap, so calls that take an ID cannot reach it; the caller
// has to keep the pointer.
MetalTextureRecord* MetalWrapNativeTexture(metal::Id native)
{
    MetalTextureRecord* record = MetalTextureRecordPool::Allocate();
    metal::Replace(record->texture, native);
    return record;
}

// Counterpart of MetalSetNativeTexture. It leaves AllocationTracker alone, because native textures
// are not registered there, and it clears the ID's entry even when there is no record.
void MetalRemoveNativeTexture(TextureID texture)
{
    if (MetalTextureRecord* record = MetalLookupTextureRecord(texture))
    {
        metal::Release(record->texture);
        MetalTextureRecordPool::Free(record);
    }
    TextureIdMap::Remove(texture);
}

// For textures made by the uploads, which are registered with AllocationTracker. The ID is removed
// as well, so later lookups do not reach a record that has gone back to the pool.
void MetalDeleteTexture(TextureID texture)
{
    MetalTextureRecord* record = MetalLookupTextureRecord(texture);
    if (record == nullptr)
        return;
    if (record->texture != nullptr)
    {
        AllocationTracker::Unregister(record->texture);
        metal::Release(record->texture);
    }
    MetalTextureRecordPool::Free(record);
    TextureIdMap::Remove(texture);
}

// Stores the settings only; the sampler is chosen at the next bind. An ID without a record is
// ignored, so the texture has to be set or uploaded first.
void MetalSetTextureSamplerParams(TextureID texture, int filter, int wrap, int anisotropy, bool hasMips)
{
    MetalTextureRecord* record = MetalLookupTextureRecord(texture);
    if (record == nullptr)
        return;
    record->filter = static_cast<uint8_t>(std::clamp(filter, 0, 2));
    record->wrap = static_cast<uint8_t>(std::clamp(wrap, 0, 1));
    record->anisotropy = static_cast<uint8_t>(std::clamp(anisotropy, 0, 255));
    // Rebuilds the flags from the mip setting but keeps the native mode bit, which belongs to the
    // texture and not to its sampling.
    record->flags = static_cast<uint8_t>((record->flags & kMetalTextureNativeMode1) | (hasMips ? kMetalTextureHasMips : 0));
}

// Points the ID at one small texture shared by all IDs that use it, made on first request.
void MetalUsePlaceholderTexture(TextureID texture)
{
    if (s_Placeholder == nullptr)
    {
        // This descriptor comes from a convenience constructor, which by Cocoa's naming rules
        // gives no ownership, so it is not released here as the one in NewTexture is.
        metal::Id descriptor = metal::Send(GetMetalContext().descriptorClasses[kMetalTextureDescriptor],
                                           "texture2DDescriptorWithPixelFormat:width:height:mipmapped:", {80, 4, 4, false});
        s_Placeholder = metal::Send(GetMetalContext().device, "newTextureWithDescriptor:", {descriptor});
    }
    // Comes before the sampler settings, since it makes the record they are stored in. It also
    // zeroes the shape, so a later whole upload gets a texture of its own instead of writing into
    // the shared one.
    MetalSetNativeTexture(texture, s_Placeholder, 0);
    MetalSetTextureSamplerParams(texture, 1, 1, 1, false);
}

void MetalReleasePlaceholderTexture()
{
    metal::Release(s_Placeholder);
}

// Uploads a mip chain without its largest levels, as many as the caller asks to skip and then as
// many as the device's size limit demands. The data starts at the full-size level, so skipped
// levels are stepped over by their byte size.
void MetalUploadTexture2DLevels(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int format,
                                int mipCount, int skipMipLevels, int colorSpace)
{
    const int last = mipCount - 1;
    // The inner max keeps the upper bound at zero or above when mipCount is 0, as clamp needs. A
    // request beyond the chain stops at its last level. The loop below then takes back skips:
    // 64x16 with 2 skipped would be 16x4, so only 1 is skipped and the base is 32x8.
    int skip = std::clamp(skipMipLevels, 0, std::max(last, 0));
    // Skipping never makes the base level smaller than 8 x 8.
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    int64_t offset = 0;
    // Moves offset, width and height on by one level. It does not count the level, so a loop that
    // goes beyond the requested skip has to raise skip itself.
    auto skipLevel = [&] {
        offset += MetalImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    };
    for (int i = 0; i < skip; ++i)
        skipLevel();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // With a limit of 2048, a 4096x1024 chain loses one more level and starts at 2048x512. The
    // last level is not skipped, so at least one remains to upload.
    while (skip < last && (width > maxSize || height > maxSize))
    {
        skipLevel();
        ++skip;
    }
    // Checked before the offset is added to the data pointer; it also keeps the remaining size
    // passed on from going negative.
    if (offset > dataSize)
    {
        Refuse("texture upload", dataSize, offset);
        return;
    }
    if (width <= maxSize && height <= maxSize)
    {
        MetalUploadTexture2D(texture, data + offset, dataSize - offset, width, height, format, mipCount - skip, colorSpace);
        return;
    }
    // Used when even the last level is too large for the device, such as a single 4096-wide level
    // under a limit of 2048. The ID then still gets a valid 1x1 texture, opaque with half red,
    // half green and full blue.
    static const uint8_t kOnePixel[4] = {0xFF, 0x80, 0x80, 0xFF};
    MetalUploadTexture2D(texture, kOnePixel, sizeof(kOnePixel), 1, 1, kTexFormatARGB32, 1, colorSpace);
}

// Expects the levels back to back, largest first, in the source format. The checks all come before
// the record is touched, so a refused upload leaves the ID's present texture as it was.
bool MetalUploadTexture2D(TextureID texture, const uint8_t* data, int64_t dataSize, int width, int height, int format,
                          int levels, int colorSpace)
{
    if (width <= 0 || height <= 0)
        return false;
    if (levels < 1 || levels > MetalMipMapCount(width, height, 1))
    {
        ErrorStringFormat("metal: %d mip levels for a texture of %dx%d", levels, width, height);
        return false;
    }
    const MetalPixelFormat chosen = UploadFormat(format, colorSpace);
    if (chosen.pixelFormat == 0)
        return false;
    // Counted in the source format, since that is what data holds: three levels of 4x4 RGBA32 need
    // 64 + 16 + 4 = 84 bytes.
    int64_t needed = 0;
    for (int level = 0, w = width, h = height; level < levels; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2))
        needed += MetalImageSize(w, h, format);
    if (data == nullptr || needed > dataSize)
        return Refuse("texture upload", data != nullptr ? dataSize : 0, needed);
    MetalTextureRecord* record = TextureOfShape(texture, kMetalTextureType2D, width, height, 1, chosen.pixelFormat, levels,
                                                TrackedSize(width, height, format, 1, levels > 1));
    if (record == nullptr)
        return false;
    for (int level = 0; level < levels; ++level)
    {
        UploadRegion(record->texture, data, format, chosen.storedFormat, 0, 0, 0, width, height, level, 0);
        // Steps by the source size even when the level was converted; the converted copy has its
        // own buffer.
        data += MetalImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return true;
}

// Overwrites part of level 0 of a texture the ID already has; it does not create one, and other
// levels keep their contents.
bool MetalUploadTextureSubRect(TextureID texture, const uint8_t* data, int dataSize, int x, int y, int width,
                               int height, int format, int colorSpace)
{
    MetalTextureRecord* record = MetalLookupTextureRecord(texture);
    if (record == nullptr || width <= 0 || height <= 0)
        return false;
    const MetalPixelFormat chosen = UploadFormat(format, colorSpace);
    if (chosen.pixelFormat == 0)
        return false;
    // Compressed formats are refused here, since their data comes in blocks and not in single
    // pixels.
    if (MetalBytesPerPixel(format) < 0)
    {
        ErrorStringFormat("metal: sub-rectangles of texture format %d are not supported", format);
        return false;
    }
    // The sums are made in 64 bits, so a large x or y cannot wrap around and pass the comparison.
    if (record->width > 0 && (x < 0 || y < 0 || int64_t(x) + width > record->width || int64_t(y) + height > record->height))
    {
        ErrorString("metal: sub-rectangle outside the texture");
        return false;
    }
    // Rows are written in the texture's own layout: data of another pixel format (in either colour
    // space) has rows of another length, and the texture would read past it.
    if (record->pixelFormat != 0 && chosen.pixelFormat != record->pixelFormat &&
        MetalPixelFormatForTextureFormat(format, colorSpace != 1).pixelFormat != record->pixelFormat)
    {
        ErrorStringFormat("metal: a sub-rectangle of texture format %d does not match the texture's pixel format %d",
                          format, record->pixelFormat);
        return false;
    }
    const int64_t needed = MetalImageSize(width, height, format);
    if (data == nullptr || needed > dataSize)
        return Refuse("sub-rectangle upload", data != nullptr ? dataSize : 0, needed);
    // Converted the way whole uploads are, so the texture's layout holds.
    std::vector<uint8_t> converted;
    if (chosen.storedFormat != format)
    {
        converted.resize(static_cast<size_t>(MetalImageSize(width, height, chosen.storedFormat)));
        ConvertImage(data, format, converted.data(), chosen.storedFormat, int64_t(width) * height);
        data = converted.data();
    }
    // The region is origin x, y, 0 and size width, height, 1, written to level 0. The stride
    // follows the stored format: ten RGB24 pixels are 30 bytes in the source but 40 here.
    metal::Send(record->texture, "replaceRegion:mipmapLevel:withBytes:bytesPerRow:",
                {x, y, 0, width, height, 1, 0, static_cast<const void*>(data), long(MetalImageSize(width, 1, chosen.storedFormat))});
    return true;
}

// Uploads six faces that lie faceDataSize bytes apart, each with its own mip chain. The smallest
// levels of a block format may be left out, so a face can hold more data than is read.
bool MetalUploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                            int format, int mipCount, int colorSpace)
{
    if (size <= 0)
        return false;
    // 4-bit PVRTC cube faces stop at 16, not at the format's own 8.
    const bool pvrtc4 = format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4;
    const int minSize = pvrtc4 ? 16 : MetalTextureFormatMinSize(format);
    const int small = MetalMipMapCount(minSize, minSize, 1);
    // Drops the levels below minSize. A 64-pixel ETC2 cube with 7 levels has a minimum of 4, hence
    // small is 3 and 5 levels remain, 64 down to 4; with PVRTC at 4 bits small is 5 and 3 remain,
    // 64 down to 16. A chain shorter than small keeps just its base level.
    const int levels = mipCount < small ? 1 : std::min(mipCount - small + 1, MetalMipMapCount(size, size, 1));
    const MetalPixelFormat chosen = UploadFormat(format, colorSpace);
    if (chosen.pixelFormat == 0)
        return false;
    int64_t faceBytes = 0;
    for (int level = 0, s = size; level < levels; ++level, s = std::max(1, s / 2))
        faceBytes += MetalImageSize(s, s, format);
    // The last face needs only the bytes that are read, not a full stride. A 4x4 RGBA32 cube with
    // one level and a stride of 84 needs 5 * 84 + 64 = 484 bytes.
    if (data == nullptr || faceDataSize < faceBytes || int64_t(faceDataSize) * 5 + faceBytes > dataSize)
        return Refuse("cube map upload", data != nullptr ? dataSize : 0, int64_t(std::max<int64_t>(faceDataSize, faceBytes)) * 5 + faceBytes);
    MetalTextureRecord* record = TextureOfShape(texture, kMetalTextureTypeCube, size, size, 1, chosen.pixelFormat, levels,
                                                TrackedSize(size, size, format, 6, mipCount > 1));
    if (record == nullptr)
        return false;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* faceData = data + int64_t(faceDataSize) * face;
        for (int level = 0, s = size; level < levels; ++level, s = std::max(1, s / 2))
        {
            UploadRegion(record->texture, faceData, format, chosen.storedFormat, 0, 0, 0, s, s, level, face);
            faceData += MetalImageSize(s, s, format);
        }
    }
    return true;
}

// Expects all depth slices of a level together, then the next level. There is no colour space
// parameter: the format is chosen as linear.
bool MetalUploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                          int format, int mipCount)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return false;
    if (mipCount < 1 || mipCount > MetalMipMapCount(width, height, depth))
    {
        ErrorString("metal: mip level count does not fit the 3D texture");
        return false;
    }
    const MetalPixelFormat chosen = UploadFormat(format, 0);
    if (chosen.pixelFormat == 0)
        return false;
    // Depth halves along with width and height, so a full 4x4x4 RGBA32 chain needs 4 * 64 + 2 * 16
    // + 4 = 292 bytes.
    int64_t needed = 0;
    for (int level = 0, w = width, h = height, d = depth; level < mipCount;
         ++level, w = std::max(1, w / 2), h = std::max(1, h / 2), d = std::max(1, d / 2))
        needed += MetalImageSize(w, h, format) * d;
    if (data == nullptr || needed > dataSize)
        return Refuse("3D texture upload", data != nullptr ? dataSize : 0, needed);
    MetalTextureRecord* record = TextureOfShape(texture, kMetalTextureType3D, width, height, depth, chosen.pixelFormat,
                                                mipCount, TrackedSize(width, height, format, depth, mipCount > 1));
    if (record == nullptr)
        return false;
    for (int level = 0; level < mipCount; ++level)
    {
        for (int z = 0; z < depth; ++z)
        {
            // A slice of a 3D texture is chosen by the region's z origin; the slice argument,
            // which picks cube faces, stays 0.
            UploadRegion(record->texture, data, format, chosen.storedFormat, 0, 0, z, width, height, level, 0);
            data += MetalImageSize(width, height, format);
        }
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        depth = std::max(1, depth / 2);
    }
    return true;
}

// Binds the ID's texture and its sampler to the fragment stage for programType 2 and to the vertex
// stage for 1. Texture and sampler have separate indices, as Metal numbers them apart. False means
// that the ID has no record and nothing was bound.
bool MetalBindTexture(MetalSamplerCache& cache, metal::Id encoder, int programType, int unit, int samplerUnit,
                      TextureID texture)
{
    MetalTextureRecord* record = MetalLookupTextureRecord(texture);
    if (record == nullptr)
        return false;
    metal::Id sampler = cache.Get(*record);
    if (programType == 2)
    {
        metal::Send(encoder, "setFragmentTexture:atIndex:", {record->texture, unit});
        metal::Send(encoder, "setFragmentSamplerState:atIndex:", {sampler, samplerUnit});
    }
    else if (programType == 1)
    {
        metal::Send(encoder, "setVertexTexture:atIndex:", {record->texture, unit});
        metal::Send(encoder, "setVertexSamplerState:atIndex:", {sampler, samplerUnit});
    }
    return true;
}
