#pragma once
// The vertex storage of a mesh: up to six channels in up to four streams laid one after another in
// one 32-byte-aligned buffer, the layout computation, resizing that keeps the channels present
// before and after, channel copy and widening, the serialized form and the strided iterators every
// reader walks a channel with.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeBuilder;

enum VertexChannel : int
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelUV = 3,
    kVertexChannelUV2 = 4,
    kVertexChannelTangent = 5,
};
inline constexpr uint32_t kAllVertexChannelsMask = (1u << kVertexChannelCount) - 1;
inline constexpr int kVertexStreamCount = VBOState::kMaxStreams;

enum class ChannelFormat : uint8_t
{
    Float32 = 0,
    Float16 = 1,
    Color32 = 2, // one packed RGBA colour, bytes R, G, B, A
    Int8 = 3,    // bound by the device as signed, normalized 8-bit
};
inline constexpr int kChannelFormatCount = 4;

// Bytes of one component of the format; 0 for a code outside the table.
int GetVertexChannelFormatSize(uint8_t format);

static_assert(sizeof(ChannelInfo) == 4, "ChannelInfo is four bytes in memory and in files");
static_assert(sizeof(StreamInfo) == 12, "StreamInfo is twelve bytes in memory");

struct ChannelFormatAndDimension
{
    uint8_t format;
    uint8_t dimension;
};

// Format and dimension of each of the six channels, in channel order.
struct VertexChannelFormats
{
    ChannelFormatAndDimension channels[kVertexChannelCount];
};
static_assert(sizeof(VertexChannelFormats) == 12);

// One channel mask per stream.
struct VertexStreamMasks
{
    uint32_t masks[kVertexStreamCount];
};

extern const VertexChannelFormats FullPrecisionChannelFormats;
extern const VertexChannelFormats HalfChannelFormats;
extern const VertexChannelFormats ByteChannelFormats;
extern const VertexStreamMasks SingleStreamLayout;
extern const VertexStreamMasks SkinnedStreamLayout;

// Walks one channel: a pointer and the stride of the channel's stream.
template <class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* pointer, uint32_t stride) : m_Pointer(static_cast<uint8_t*>(pointer)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    StrideIterator& operator++()
    {
        m_Pointer += m_Stride;
        return *this;
    }
    T& operator[](size_t index) const { return *reinterpret_cast<T*>(m_Pointer + index * m_Stride); }
    bool operator==(const StrideIterator& other) const { return m_Pointer == other.m_Pointer; }
    bool operator==(const void* pointer) const { return m_Pointer == pointer; }

    uint8_t* GetPointer() const { return m_Pointer; }
    uint32_t GetStride() const { return m_Stride; }

private:
    uint8_t* m_Pointer = nullptr;
    uint32_t m_Stride = 0;
};

class VertexData
{
public:
    VertexData() = default;
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Frees the buffer and clears the pointer; the layout stays.
    void Deallocate();
    // New layout and a buffer for it, keeping the channels present before and after for the
    // vertices both have; new channels and vertices are left as the allocator gives them. False,
    // with an error and the data left as it was, when the layout does not fit in 32-bit sizes.
    bool Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamMasks& streams,
                const VertexChannelFormats& formats);
    // Channels, streams, vertex size, present channels, vertex count and data size; the buffer is
    // not touched. False (and nothing changed) when the data size would not fit in 32 bits.
    bool BuildLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamMasks& streams,
                     const VertexChannelFormats& formats);

    VertexChannelFormats GetChannelFormats() const;
    // Each stream holds no channel outside the given mask of that stream.
    bool ConformsToStreamLayout(const VertexStreamMasks& streams) const;
    // Every present channel has exactly the given format and dimension.
    bool ConformsToChannelFormats(const VertexChannelFormats& formats) const;

    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }
    // Vertex 0 of the channel and its stream's stride; a null pointer when the channel is absent.
    template <class T>
    StrideIterator<T> MakeStrideIterator(int channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        const uint32_t stride = m_Streams[info.stream].stride;
        if (info.dimension == 0 || m_Data == nullptr)
            return StrideIterator<T>(nullptr, stride);
        return StrideIterator<T>(m_Data + m_Streams[info.stream].offset + info.offset, stride);
    }
    // The begin of the channel plus stride × vertex count; null when the channel is absent.
    template <class T>
    StrideIterator<T> GetChannelEnd(int channel) const
    {
        StrideIterator<T> begin = MakeStrideIterator<T>(channel);
        if (begin.GetPointer() == nullptr)
            return begin;
        return StrideIterator<T>(begin.GetPointer() + size_t(begin.GetStride()) * m_VertexCount, begin.GetStride());
    }

    void Swap(VertexData& other);

    // The serialized form: present channels and count, six channels, four streams, then the bytes.
    // A read whose formats, dimensions or bytes do not hold the layout logs that the file is
    // corrupt and leaves the data empty.
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferWrite(BinaryWriteTransfer& transfer);
    void TransferTypeTree(TypeTreeBuilder& transfer);
    // The reference-remapping transfer visits nothing.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsBuildingTypeTree())
            TransferTypeTree(transfer);
        else if constexpr (TransferFunction::IsReading())
            TransferRead(transfer);
        else if constexpr (TransferFunction::IsWriting())
            TransferWrite(transfer);
    }
    static const char* GetTypeString() { return "VertexData"; }

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPointer() const { return m_Data; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }

private:
    // Every field 0 and no buffer.
    void Clear();
    static uint8_t* AllocateBuffer(uint32_t dataSize);
    static void FreeBuffer(uint8_t* buffer);

    ChannelInfo m_Channels[kVertexChannelCount] = {};
    StreamInfo m_Streams[kVertexStreamCount] = {};
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
};

// Copies or converts the channels of the mask for vertexCount vertices between two layouts: same
// formats by bytes, half and 8-bit components widened to floats (the target's further components
// 0). Any other pair logs "Unsupported conversion of vertex formats" and leaves that channel.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceBuffer, const StreamInfo* targetStreams,
                        const ChannelInfo* targetChannels, uint8_t* targetBuffer);

// Writes count vertices packed in channel order, each present channel as floats (position 12
// bytes, then normal 12, colour 4, uv 8, uv2 8, tangent 16 when their iterators are not null);
// positions as points of the matrix, tangents' w copied. Interleaved channels take the vector
// routines, which turn normals and tangents by the matrix as it is; otherwise they go channel by
// channel as the device's batching writes them (DynamicBatcher::TransformBatchChannels), turned
// by the matrix divided by the length of its first column. Answers the bytes written.
size_t TransformVerticesForBatch(StrideIterator<Vector3f> position, StrideIterator<Vector3f> normal,
                                 StrideIterator<uint32_t> color, StrideIterator<Vector2f> uv,
                                 StrideIterator<Vector2f> uv2, StrideIterator<Vector4f> tangent, uint8_t* output,
                                 const Matrix4x4f& matrix, uint32_t count, bool channelsInSeveralStreams);

// The float an 8-bit component stands for, as the device binds it: signed and normalized.
float Int8ComponentToFloat(int8_t component);
