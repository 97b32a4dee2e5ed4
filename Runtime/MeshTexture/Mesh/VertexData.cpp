/*
 * Lays out vertex channels in one aligned buffer of up to several interleaved streams, and
 * resizes, converts, stores, loads and batch-transforms that data. BuildLayout is the single place
 * where offsets, strides and the total size are worked out; Resize and TransferRead both go
 * through it and then supply a buffer to match. CopyVertexChannels carries channels from one
 * layout to another, widening half and byte components to floats. The object owns its buffer, and
 * Deallocate can drop that buffer while the layout stays, so a layout does not imply that data is
 * present.
 */
#include "Runtime/MeshTexture/Mesh/VertexData.h"

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/ObjectModel/Math/BatchTransforms.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Used for the first allocation and for the reallocation in Resize alike, so a buffer keeps its
// alignment when it grows.
constexpr size_t kVertexBufferAlignment = 32;
// Behind the data, never counted in m_DataSize: vector code may load whole 16-byte lines.
constexpr uint32_t kVertexBufferSlack = 16;
// Each stream starts at a multiple of this from the start of the buffer, which is itself aligned
// more strictly.
constexpr uint32_t kStreamAlignment = 16;
// A stored dimension above this would overflow the 8-bit stride.
constexpr uint8_t kMaxChannelDimension = 4;

constexpr uint8_t FormatCode(ChannelFormat format) { return static_cast<uint8_t>(format); }

// The file's forms of the two records: the stream's fields travel in another order than they lie.
struct ChannelInfoRecord
{
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    static constexpr bool kTransfersItsBytes = true;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

struct StreamInfoRecord
{
    uint32_t channelMask = 0, offset = 0;
    uint8_t stride = 0, dividerOp = 0;
    uint16_t frequency = 0;
    static constexpr bool kTransfersItsBytes = true;
    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(dividerOp, "dividerOp");
        transfer.Transfer(frequency, "frequency");
    }
};
// Four single bytes, and 4 + 4 + 1 + 1 + 2 = 12: neither record has padding, so its bytes in
// memory are exactly its fields in transfer order. A new or reordered field has to keep that true.
static_assert(sizeof(ChannelInfoRecord) == 4 && sizeof(StreamInfoRecord) == 12);

// The cases differ only in speed: a copy of constant length can become plain loads and stores,
// while the default gives the same result for any other size, such as 6 or 16.
void CopyComponents(uint8_t* target, const uint8_t* source, size_t bytes)
{
    // Whole words for the common element sizes.
    switch (bytes)
    {
    case 4: std::memcpy(target, source, 4); break;
    case 8: std::memcpy(target, source, 8); break;
    case 12: std::memcpy(target, source, 12); break;
    default: std::memcpy(target, source, bytes); break;
    }
}

// Converts one channel from Component to float, vertex by vertex, each side stepping by its own
// stride. Source components beyond the target's dimension are dropped, and target components the
// source lacks are written as zero. Four Int8 components going to three floats convert three and
// write 12 bytes; two halves going to four floats write two values and two zeros.
template <class Component, class Widen>
void WidenChannel(uint32_t vertexCount, const uint8_t* source, uint32_t sourceStride, int sourceDimension,
                  uint8_t* target, uint32_t targetStride, int targetDimension, Widen widen)
{
    const int converted = std::min(sourceDimension, targetDimension);
    for (uint32_t v = 0; v < vertexCount; ++v, source += sourceStride, target += targetStride)
    {
        float components[kMaxChannelDimension] = {};
        for (int i = 0; i < converted; ++i)
        {
            Component component;
            // Copied out bytewise because a channel's offset need not suit the alignment of
            // Component.
            std::memcpy(&component, source + i * sizeof(Component), sizeof(Component));
            components[i] = widen(component);
        }
        std::memcpy(target, components, sizeof(float) * size_t(std::min<int>(targetDimension, kMaxChannelDimension)));
    }
}
}

// One entry per channel, in the order of the channel mask's bits. With all six present a vertex
// takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const VertexChannelFormats FullPrecisionChannelFormats = {{{FormatCode(ChannelFormat::Float32), 3},
                                                            {FormatCode(ChannelFormat::Float32), 3},
                                                            {FormatCode(ChannelFormat::Color32), 1},
                                                            {FormatCode(ChannelFormat::Float32), 2},
                                                            {FormatCode(ChannelFormat::Float32), 2},
                                                            {FormatCode(ChannelFormat::Float32), 4}}};
// Four halves rather than three take 8 bytes instead of 6, so the channels that follow stay on
// 4-byte boundaries. The first channel keeps full floats; a whole vertex takes 40 bytes.
const VertexChannelFormats HalfChannelFormats = {{{FormatCode(ChannelFormat::Float32), 3},
                                                  {FormatCode(ChannelFormat::Float16), 4},
                                                  {FormatCode(ChannelFormat::Color32), 1},
                                                  {FormatCode(ChannelFormat::Float16), 2},
                                                  {FormatCode(ChannelFormat::Float16), 2},
                                                  {FormatCode(ChannelFormat::Float16), 4}}};
// Here too four components fill a whole word where three would leave the next channel misaligned.
// A whole vertex takes 32 bytes.
const VertexChannelFormats ByteChannelFormats = {{{FormatCode(ChannelFormat::Float32), 3},
                                                  {FormatCode(ChannelFormat::Int8), 4},
                                                  {FormatCode(ChannelFormat::Color32), 1},
                                                  {FormatCode(ChannelFormat::Float16), 2},
                                                  {FormatCode(ChannelFormat::Float16), 2},
                                                  {FormatCode(ChannelFormat::Int8), 4}}};
const VertexStreamMasks SingleStreamLayout = {{kAllVertexChannelsMask, 0, 0, 0}};
// 0x23 puts channels 0, 1 and 5 in the first stream and 0x1c puts 2, 3 and 4 in the second. In
// full precision the first stream is then 12 + 12 + 16 = 40 bytes a vertex, the packed size with
// normal and tangent that the skinning routines take.
const VertexStreamMasks SkinnedStreamLayout = {{0x23, 0x1c, 0, 0}};

int GetVertexChannelFormatSize(uint8_t format)
{
    // Bytes per component, indexed by format code. A code outside the table gives 0, so a bad
    // format never reads past the array.
    static const int kSizes[kChannelFormatCount] = {4, 2, 4, 1};
    return format < kChannelFormatCount ? kSizes[format] : 0;
}

float Int8ComponentToFloat(int8_t component)
{
    // The signed range is lopsided: 127 gives 1, but -128 would give about -1.008 without the
    // lower bound.
    return std::max(float(component) / 127.0f, -1.0f);
}

VertexData::~VertexData()
{
    FreeBuffer(m_Data);
}

// Returns null when the allocation fails. The size is widened before the slack is added, so the
// sum cannot wrap in 32 bits where size_t is wider.
uint8_t* VertexData::AllocateBuffer(uint32_t dataSize)
{
    // Zeroed: the gaps between streams and any channel nobody fills are written to files as they are.
    auto* buffer = static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(kMemVertexData, size_t(dataSize) + kVertexBufferSlack,
                                                              kVertexBufferAlignment));
    if (buffer != nullptr)
        std::memset(buffer, 0, size_t(dataSize) + kVertexBufferSlack);
    return buffer;
}

void VertexData::FreeBuffer(uint8_t* buffer)
{
    if (buffer != nullptr)
        OVRIN_FREE(kMemVertexData, buffer);
}

// Frees only the buffer. The channels, streams, counts and m_DataSize stay as they were, so the
// layout can still be read afterwards; Clear resets those as well.
void VertexData::Deallocate()
{
    FreeBuffer(m_Data);
    m_Data = nullptr;
}

void VertexData::Clear()
{
    // The old contents move into the local object, whose destructor frees the buffer on return.
    VertexData empty;
    Swap(empty);
}

// Works out channel offsets, stream offsets and the total size for the masked channels, without
// touching the buffer. Channels lie in bit order within a stream, and streams follow each other at
// 16-byte boundaries. For 3 vertices in the skinned layout at full precision, stream 0 has stride
// 40 and ends at 120, stream 1 starts at 128 with stride 20 and ends at 188; m_VertexSize becomes
// 60 and m_DataSize 188.
bool VertexData::BuildLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamMasks& streams,
                             const VertexChannelFormats& formats)
{
    // Built in locals that start at zero: absent channels end up with dimension 0, which the
    // conformance checks rely on, and a failed build leaves the object as it was.
    ChannelInfo channels[kVertexChannelCount] = {};
    StreamInfo streamInfos[kVertexStreamCount] = {};
    uint32_t present = 0, vertexSize = 0;
    uint64_t running = 0;
    channelMask &= kAllVertexChannelsMask;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        StreamInfo& stream = streamInfos[s];
        stream.channelMask = streams.masks[s] & channelMask;
        if (stream.channelMask == 0)
            continue;
        present |= stream.channelMask;
        uint32_t stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            const ChannelFormatAndDimension& format = formats.channels[c];
            channels[c] = {uint8_t(s), uint8_t(stride), format.format, format.dimension};
            stride += uint32_t(GetVertexChannelFormatSize(format.format)) * format.dimension;
        }
        // The stride is stored in 8 bits. This test also covers the channel offsets cast above,
        // since none is larger than the final stride.
        if (stride > 0xFF)
            return false;
        stream.stride = uint8_t(stride);
        // Rounds up to the next multiple of 16: 120 becomes (120 + 15) / 16 * 16 = 128, while 128
        // stays 128.
        stream.offset = uint32_t((running + kStreamAlignment - 1) / kStreamAlignment * kStreamAlignment);
        running = uint64_t(stream.offset) + uint64_t(stride) * vertexCount;
        // The sum is kept in 64 bits so that a huge vertex count shows up here instead of
        // wrapping. The margin leaves room in 32 bits for rounding up the next stream and for the
        // slack.
        if (running > UINT32_MAX - kStreamAlignment - kVertexBufferSlack)
            return false;
        vertexSize += stride;
    }
    // Nothing below can fail, so the members change together or not at all.
    std::memcpy(m_Channels, channels, sizeof channels);
    std::memcpy(m_Streams, streamInfos, sizeof streamInfos);
    m_CurrentChannels = present;
    m_VertexCount = vertexCount;
    m_VertexSize = vertexSize;
    m_DataSize = uint32_t(running);
    return true;
}

// Changes the vertex count, the channels or their formats and keeps what both layouts share. On
// false the old layout and buffer are untouched. New vertices and new channels read as zero, and
// so does a channel whose format change CopyVertexChannels cannot convert.
bool VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamMasks& streams,
                        const VertexChannelFormats& formats)
{
    // BuildLayout overwrites the members, but the old bytes can only be found through the old
    // layout, so it is saved first.
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kVertexStreamCount];
    std::memcpy(oldChannels, m_Channels, sizeof oldChannels);
    std::memcpy(oldStreams, m_Streams, sizeof oldStreams);
    const uint32_t oldChannelMask = m_CurrentChannels;
    const uint32_t oldVertexCount = m_VertexCount;
    const size_t oldSize = m_DataSize;
    if (!BuildLayout(channelMask, vertexCount, streams, formats))
    {
        ErrorStringFormat("Vertex data of %u vertices does not fit in a buffer", vertexCount);
        return false;
    }
    // Stream offsets are part of the comparison. A single stream always starts at 0, so a new
    // vertex count alone takes this branch; with several streams it does so only if the later
    // offsets stay put, because otherwise their data has to move.
    if (m_Data != nullptr && std::memcmp(oldChannels, m_Channels, sizeof oldChannels) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof oldStreams) == 0)
    {
        const size_t newSize = size_t(m_DataSize) + kVertexBufferSlack;
        m_Data = static_cast<uint8_t*>(ReallocLabelled(m_Data, newSize, kVertexBufferAlignment, kMemVertexData,
                                                       kAllocateOptionNone, __FILE__, __LINE__));
        // Clearing starts at the old data size, which leaves out the old slack, so bytes that were
        // slack and now belong to vertices are cleared as well.
        if (newSize > oldSize)
            std::memset(m_Data + oldSize, 0, newSize - oldSize);
        return true;
    }
    uint8_t* oldData = m_Data;
    m_Data = AllocateBuffer(m_DataSize);
    if (oldData != nullptr)
    {
        // Only channels present before and after are copied, for the smaller of the two vertex
        // counts. Without an old buffer there is nothing to copy and the new one stays zeroed.
        CopyVertexChannels(std::min(oldVertexCount, vertexCount), m_CurrentChannels & oldChannelMask, oldStreams,
                           oldChannels, oldData, m_Streams, m_Channels, m_Data);
        FreeBuffer(oldData);
    }
    return true;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (int c = 0; c < kVertexChannelCount; ++c)
        formats.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return formats;
}

// Passes when each stream holds no channel outside its mask. Missing channels do no harm, but a
// channel that sits in another stream than the masks give it fails the check.
bool VertexData::ConformsToStreamLayout(const VertexStreamMasks& streams) const
{
    for (int s = 0; s < kVertexStreamCount; ++s)
        if ((m_Streams[s].channelMask & ~streams.masks[s]) != 0)
            return false;
    return true;
}

bool VertexData::ConformsToChannelFormats(const VertexChannelFormats& formats) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        // Dimension 0 marks an absent channel, which matches any format.
        if (channel.dimension != 0 &&
            (channel.format != formats.channels[c].format || channel.dimension != formats.channels[c].dimension))
            return false;
    }
    return true;
}

// The buffer changes hands together with the layout that describes it, so each object still frees
// exactly one buffer. Clear depends on this too: a member left out here would survive it.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// Copies the masked channels from one layout to another, converting where the formats differ. Both
// layouts must contain every channel in the mask, and the buffers must not overlap. Half and byte
// components can be widened to floats; for any other pair of formats an error is logged, that
// channel's target bytes stay as they were, and the remaining channels are still copied.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceBuffer, const StreamInfo* targetStreams,
                        const ChannelInfo* targetChannels, uint8_t* targetBuffer)
{
    // The shifted mask reaches zero after the highest requested channel, which ends the loop
    // early.
    for (int c = 0; c < kVertexChannelCount && (channelMask >> c) != 0; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = targetChannels[c];
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = targetStreams[to.stream];
        const uint8_t* source = sourceBuffer + fromStream.offset + from.offset;
        uint8_t* target = targetBuffer + toStream.offset + to.offset;
        if (from.format == to.format)
        {
            // With equal formats, components that only the target has are not written: they keep
            // their old bytes, unlike in WidenChannel, which fills them with zero.
            const size_t bytes = size_t(GetVertexChannelFormatSize(from.format)) * std::min(from.dimension, to.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v, source += fromStream.stride, target += toStream.stride)
                CopyComponents(target, source, bytes);
        }
        else if (from.format == FormatCode(ChannelFormat::Float16) && to.format == FormatCode(ChannelFormat::Float32))
            WidenChannel<uint16_t>(vertexCount, source, fromStream.stride, from.dimension, target, toStream.stride,
                                   to.dimension, &BlitterHalfToFloat);
        else if (from.format == FormatCode(ChannelFormat::Int8) && to.format == FormatCode(ChannelFormat::Float32))
            WidenChannel<int8_t>(vertexCount, source, fromStream.stride, from.dimension, target, toStream.stride,
                                 to.dimension, &Int8ComponentToFloat);
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

// The order of fields here is the file format. TransferTypeTree describes the same sequence and
// TransferRead consumes it, so the three have to change together.
void VertexData::TransferWrite(BinaryWriteTransfer& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    std::vector<ChannelInfoRecord> channels(kVertexChannelCount);
    for (int c = 0; c < kVertexChannelCount; ++c)
        channels[c] = {m_Channels[c].stream, m_Channels[c].offset, m_Channels[c].format, m_Channels[c].dimension};
    std::vector<StreamInfoRecord> streams(kVertexStreamCount);
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        streams[s] = {stream.channelMask, stream.offset, stream.stride, stream.dividerOp, stream.frequency};
    }
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");
    // Without a buffer (given to the device) no bytes are stored, and the read refuses the layout.
    const uint32_t storedSize = m_Data != nullptr ? m_DataSize : 0;
    transfer.WriteTypelessDataSize(storedSize);
    transfer.WriteTypelessDataBytes(m_Data, storedSize);
}

void VertexData::TransferTypeTree(TypeTreeBuilder& transfer)
{
    // Left empty: only the types and names of the elements matter to the description, not any
    // values.
    std::vector<ChannelInfoRecord> channels;
    std::vector<StreamInfoRecord> streams;
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");
    transfer.TransferTypelessData("m_DataSize", kMetaNone);
}

void VertexData::TransferRead(BinaryReadTransfer& transfer)
{
    uint32_t channelMask = 0, vertexCount = 0;
    transfer.Transfer(channelMask, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    std::vector<ChannelInfoRecord> channels;
    std::vector<StreamInfoRecord> streams;
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");

    VertexChannelFormats formats = GetChannelFormats();
    // An array of another length is ignored as a whole. Without usable channels the object's
    // present formats stand; without usable streams the masks stay zero, which leads to the
    // default layout below.
    if (channels.size() == kVertexChannelCount)
        for (int c = 0; c < kVertexChannelCount; ++c)
            formats.channels[c] = {channels[c].format, channels[c].dimension};
    VertexStreamMasks masks = {};
    uint32_t streamChannels = 0;
    if (streams.size() == kVertexStreamCount)
        for (int s = 0; s < kVertexStreamCount; ++s)
        {
            masks.masks[s] = streams[s].channelMask;
            streamChannels |= masks.masks[s];
        }
    // The offsets, strides and size of the file are recomputed, never trusted.
    if (streamChannels == 0)
    {
        // Without stream masks the data is taken as one interleaved stream in full precision, and
        // the stored channel mask says which channels it has. Otherwise the stream masks decide
        // and that mask goes unused.
        masks = SingleStreamLayout;
        formats = FullPrecisionChannelFormats;
        streamChannels = channelMask;
    }
    // The first fault found is kept and later checks are skipped, so the message names a single
    // cause.
    const char* fault = nullptr;
    for (int c = 0; c < kVertexChannelCount && fault == nullptr; ++c)
    {
        if ((streamChannels & (1u << c)) == 0)
            continue;
        // Only channels in use are checked, as absent ones rightly have dimension 0. This has to
        // come before BuildLayout, which multiplies by both values.
        if (formats.channels[c].format >= kChannelFormatCount)
            fault = "a channel format outside the table";
        else if (formats.channels[c].dimension == 0 || formats.channels[c].dimension > kMaxChannelDimension)
            fault = "a channel dimension outside 1 to 4";
    }
    if (fault == nullptr && !BuildLayout(streamChannels, vertexCount, masks, formats))
        fault = "a layout larger than a buffer";
    // After a fault m_DataSize may still describe the previous contents, so it is not used.
    const uint32_t layoutSize = fault == nullptr ? m_DataSize : 0;

    const uint32_t storedSize = transfer.ReadTypelessDataSize();
    // A layout that needs 188 bytes with only 180 stored would send later reads past the vertex
    // data. No vertices need no bytes, so a stored size of 0 is then accepted.
    if (fault == nullptr && storedSize < layoutSize)
        fault = "fewer bytes than its layout reads";
    // The previous buffer belongs to the previous layout and has to go in either case.
    Deallocate();
    if (fault != nullptr)
    {
        // The stored bytes follow their size in the file, so this read is issued on the faulty
        // path as well, before the object is emptied.
        transfer.ReadTypelessDataBytes(nullptr, storedSize);
        Clear();
        ErrorStringFormat("The vertex data is corrupt (%s): the mesh loads without vertices", fault);
        return;
    }
    // A larger stored size wins: its bytes are read whole.
    m_DataSize = storedSize;
    m_Data = AllocateBuffer(m_DataSize);
    transfer.ReadTypelessDataBytes(m_Data, m_DataSize);
}

// Writes count vertices to output, packed in the order of the stride sum below, and returns the
// number of bytes written. An iterator with a null pointer means that the channel is absent.
// Position, normal and one uv give 12 + 12 + 8 = 32 bytes a vertex, so 10 vertices return 320;
// both paths return the same size for the same channels.
size_t TransformVerticesForBatch(StrideIterator<Vector3f> position, StrideIterator<Vector3f> normal,
                                 StrideIterator<uint32_t> color, StrideIterator<Vector2f> uv,
                                 StrideIterator<Vector2f> uv2, StrideIterator<Vector4f> tangent, uint8_t* output,
                                 const Matrix4x4f& matrix, uint32_t count, bool channelsInSeveralStreams)
{
    const bool hasNormal = normal.GetPointer() != nullptr, hasColor = color.GetPointer() != nullptr;
    const bool hasUV = uv.GetPointer() != nullptr, hasUV2 = uv2.GetPointer() != nullptr;
    const bool hasTangent = tangent.GetPointer() != nullptr;
    const int extraBytes = (hasColor ? 4 : 0) + (hasUV ? 8 : 0) + (hasUV2 ? 8 : 0);
    const size_t stride = 12 + (hasNormal ? 12 : 0) + size_t(extraBytes) + (hasTangent ? 16 : 0);
    if (count == 0)
        return 0;
    DynamicBatcher::BatchChannelSources sources;
    uint32_t held = 0;
    // Notes a channel's pointer and stride and sets its bit in held. Absent channels are skipped,
    // so held names exactly those with a source.
    auto hold = [&](int channel, const auto& iterator) {
        if (iterator.GetPointer() == nullptr)
            return;
        sources.source[channel] = iterator.GetPointer();
        sources.stride[channel] = uint32_t(iterator.GetStride());
        held |= 1u << channel;
    };
    hold(kVertexChannelPosition, position);
    hold(kVertexChannelNormal, normal);
    hold(kVertexChannelColor, color);
    hold(kVertexChannelUV, uv);
    hold(kVertexChannelUV2, uv2);
    hold(kVertexChannelTangent, tangent);
    const bool vectorPath = DynamicBatcher::BatchTakesVectorPath(held, channelsInSeveralStreams);
    if (vectorPath)
    {
        // The vector routines copy the extra words as one run after the normal.
        const VertexStreamGroup group = hasTangent  ? kVertexStreamPositionNormalTangent
                                        : hasNormal ? kVertexStreamPositionNormal
                                                    : kVertexStreamPosition;
        // The first of the three that is present marks the start of the run, and extraBytes gives
        // its length. With none present the pointer is null and the length is 0.
        const void* extra = hasColor ? static_cast<const void*>(color.GetPointer())
                            : hasUV  ? static_cast<const void*>(uv.GetPointer())
                                     : static_cast<const void*>(uv2.GetPointer());
        const uint8_t* begin = position.GetPointer();
        // The position's stride is the only one handed over, so this path suits only channels
        // interleaved in the same vertices. The end pointer is one whole stride past the last
        // vertex's start.
        GetVertexStreamTransform(group, extraBytes)(begin, begin + size_t(position.GetStride()) * count, extra, matrix,
                                                    output, int(position.GetStride()), tangent.GetPointer());
        return stride * count;
    }
    // The general path takes a pointer and a stride for each channel, so the channels may lie in
    // different streams.
    DynamicBatcher::TransformBatchChannels(output, held, sources, matrix, false, count);
    return stride * count;
}
