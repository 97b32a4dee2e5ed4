/*
 * Packs a mesh's vertex channels, triangles and skin into bit vectors and rebuilds them. Floats
 * are stored as steps between the smallest and largest value and lose precision; integers take
 * just the bits their largest value needs. Compress and Decompress must agree on item order and
 * counts, since a vector does not record what its items mean. Compress writes no bind poses, and
 * Decompress leaves the mesh's own in place when the packed ones are empty.
 */
#include "Runtime/MeshTexture/Mesh/CompressedMesh.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int kMaxItemBits = 32;
// An integer vector of 0-bit items takes no bytes; more items than this then claim more than any
// mesh holds.
constexpr uint32_t kMaxZeroBitItems = 65536 * 4;

struct BitSizes
{
    int position, uv, normal, tangent;
};
// Bits an item gets at compression levels 1 to 3, a higher level being never finer. Other levels
// give 0, which PackFloats raises to at least 1.
BitSizes BitSizesForLevel(int level)
{
    switch (level)
    {
    case 1: return {20, 16, 8, 8};
    case 2: return {16, 10, 8, 8};
    case 3: return {10, 8, 6, 6};
    default: return {0, 0, 0, 0};
    }
}

// Shifting a 32-bit value by 32 is undefined, so the full width is answered separately.
uint32_t MaxValueOfBits(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Appends values to a bit stream, lowest bits first. Bits are ORed in, so the vector must already
// be sized and zeroed, and a value must fit in its bits or it spills into its neighbour. A 5-bit
// value starting at bit 6 puts 2 bits in this byte and 3 in the next.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& data) : m_Data(data) {}
    void Write(uint32_t value, int bits)
    {
        for (int written = 0; written < bits;)
        {
            const int take = std::min(8 - m_Bit, bits - written);
            m_Data[m_Byte] = uint8_t(m_Data[m_Byte] | ((value >> written) << m_Bit));
            written += take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
    }

private:
    std::vector<uint8_t>& m_Data;
    size_t m_Byte = 0;
    int m_Bit = 0;
};

// Reads what BitWriter wrote, from an absolute bit position. The last byte can bring in bits of
// the next item, which the final mask removes; the accumulator is 64 bits wide because a 32-bit
// item may touch five bytes. For 0 bits it answers 0 without reading data.
uint32_t ReadBits(const std::vector<uint8_t>& data, uint64_t bitPosition, int bits)
{
    uint64_t value = 0;
    for (int read = 0; read < bits;)
    {
        const size_t byte = size_t(bitPosition / 8);
        const int bit = int(bitPosition % 8);
        const int take = std::min(8 - bit, bits - read);
        value |= uint64_t(data[byte] >> bit) << read;
        read += take;
        bitPosition += uint64_t(take);
    }
    return uint32_t(value & MaxValueOfBits(bits));
}

// The fewest bits that hold largest: 0 gives 0, 5 gives 3 and 256 gives 9.
int BitLength(uint32_t largest)
{
    int bits = 0;
    while (bits < 32 && (uint64_t(1) << bits) <= largest)
        ++bits;
    return bits;
}

// Rounds up to whole bytes, so three 5-bit items, 15 bits, take 2 bytes. IsReadable demands
// exactly this size, and BitWriter needs the zeros.
template <bool IsFloat>
void SizeData(MeshPackedBitVector<IsFloat>& vector, uint32_t count, int bits)
{
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(bits);
    vector.m_Data.assign(size_t((uint64_t(count) * uint64_t(bits) + 7) / 8), 0);
}

// Maps the range onto 0..maxValue, rounding down: 0.5 in a range of 0 to 1 at 8 bits gives 127.
// NaN gives 0, including the 0 times infinity that a zero-width range produces.
uint32_t QuantizeFloat(float value, float start, float scale, uint32_t maxValue)
{
    const float unit = std::clamp((value - start) * scale, 0.0f, 1.0f);
    if (std::isnan(unit))
        return 0;
    // Computed in double because a float rounds 0xFFFFFFFF up to 4294967296, which no longer fits
    // the 32-bit result.
    const double q = std::trunc(double(maxValue) * double(unit));
    return q >= double(maxValue) ? maxValue : uint32_t(q);
}
}

// Guards the unchecked indexing in ReadBits, so it must pass before anything is unpacked. Zero-bit
// items are allowed for integers, as PackInts makes them when all values are 0, but not for
// floats, whose divisor in UnpackFloats would be 0.
template <bool IsFloat>
bool MeshPackedBitVector<IsFloat>::IsReadable() const
{
    if (m_BitSize > kMaxItemBits)
        return false;
    if (m_Data.size() != (uint64_t(m_NumItems) * m_BitSize + 7) / 8)
        return false;
    if (m_BitSize == 0 && m_NumItems != 0)
        return !IsFloat && m_NumItems <= kMaxZeroBitItems;
    return true;
}

// Finds the range in a first pass and writes the quantized items in a second. chunkStride is in
// bytes, so a channel can be read straight out of interleaved vertices. NaN is left out of the
// range and stored as 0, which reads back as m_Start.
template <bool IsFloat>
void MeshPackedBitVector<IsFloat>::PackFloats(const float* values, int itemsPerChunk, size_t chunkStride, uint32_t chunkCount,
                                          int bitSize, bool adjustBitSize)
{
    float smallest = std::numeric_limits<float>::infinity(), largest = -smallest;
    auto item = [&](uint32_t chunk, int i) {
        float value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(values) + chunkStride * chunk + sizeof(float) * size_t(i),
                    sizeof value);
        return value;
    };
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float value = item(chunk, i);
            if (std::isnan(value))
                continue;
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
    m_Range = largest - smallest;
    m_Start = smallest;
    // A wider range gets more bits and a narrower one fewer, so the step size stays roughly
    // constant: 16 bits become 18 for a range of 4 and 14 for a range of 0.25.
    if (adjustBitSize && m_Range > 0.0f && std::isfinite(m_Range))
        bitSize += int(std::ceil(std::log2(m_Range)));
    // Fewer than one bit would read back as not a number.
    bitSize = std::clamp(bitSize, 1, kMaxItemBits);
    SizeData(*this, uint32_t(itemsPerChunk) * chunkCount, bitSize);
    const uint32_t maxValue = MaxValueOfBits(bitSize);
    const float scale = 1.0f / m_Range;
    BitWriter writer(m_Data);
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int i = 0; i < itemsPerChunk; ++i)
            writer.Write(QuantizeFloat(item(chunk, i), m_Start, scale, maxValue), bitSize);
}

// Turns an item q back into start + q * range / maxValue: with start -1, range 2 and 8 bits, 0
// gives -1 and 255 gives 1. startItem counts items, not chunks or bytes, and out needs room for
// chunkCount chunks at the stride.
template <bool IsFloat>
void MeshPackedBitVector<IsFloat>::UnpackFloats(float* out, int itemsPerChunk, size_t chunkStride, uint32_t startItem,
                                            uint32_t chunkCount) const
{
    const float scale = 1.0f / m_Range;
    const float divisor = scale * float(MaxValueOfBits(m_BitSize));
    uint64_t position = uint64_t(startItem) * m_BitSize;
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (int i = 0; i < itemsPerChunk; ++i, position += m_BitSize)
        {
            const uint32_t q = ReadBits(m_Data, position, m_BitSize);
            const float value = m_Range == 0.0f ? m_Start : float(q) / divisor + m_Start;
            std::memcpy(reinterpret_cast<uint8_t*>(out) + chunkStride * chunk + sizeof(float) * size_t(i), &value,
                        sizeof value);
        }
}

// Loses nothing. The largest value sets the width of all items, so indices up to 300 take 9 bits
// each, and all zeros take no bytes.
template <bool IsFloat>
void MeshPackedBitVector<IsFloat>::PackInts(const uint32_t* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    const int bits = BitLength(largest);
    SizeData(*this, count, bits);
    BitWriter writer(m_Data);
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i], bits);
}

template <bool IsFloat>
void MeshPackedBitVector<IsFloat>::PackInts16(const uint16_t* values, uint32_t count)
{
    std::vector<uint32_t> wide(values, values + count);
    PackInts(wide.data(), count);
}

template <bool IsFloat>
void MeshPackedBitVector<IsFloat>::UnpackInts(uint32_t* out) const
{
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = ReadBits(m_Data, uint64_t(i) * m_BitSize, m_BitSize);
}

template <bool IsFloat>
void MeshPackedBitVector<IsFloat>::UnpackInts16(uint16_t* out) const
{
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = uint16_t(ReadBits(m_Data, uint64_t(i) * m_BitSize, m_BitSize));
}

template struct MeshPackedBitVector<true>;
template struct MeshPackedBitVector<false>;

void CompressedMesh::Compress(Mesh& mesh, int level)
{
    const BitSizes bits = BitSizesForLevel(level);
    // Channels are packed from floats: reduced formats are widened first.
    VertexData widened;
    const VertexData& own = mesh.m_VertexData;
    if (!own.ConformsToChannelFormats(FullPrecisionChannelFormats) && own.GetDataPointer() != nullptr &&
        widened.Resize(own.GetVertexCount(), own.GetChannelMask(), SingleStreamLayout, FullPrecisionChannelFormats))
        CopyVertexChannels(own.GetVertexCount(), own.GetChannelMask(), own.GetStreams(), own.GetChannels(),
                           own.GetDataPointer(), widened.GetStreams(), widened.GetChannels(), widened.GetDataPointer());
    const VertexData& data = widened.GetDataPointer() != nullptr ? widened : own;
    const uint32_t n = data.GetVertexCount();
    auto channel = [&](int c) { return data.MakeStrideIterator<float>(c); };
    // Done before the return below, so the triangles are packed even when no vertex data is left
    // on the CPU.
    m_Triangles.PackInts16(reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data()), mesh.GetIndexCount());
    if (data.GetDataPointer() == nullptr)
        return; // the vertices were given to the device
    if (data.HasChannel(kVertexChannelPosition))
        m_Vertices.PackFloats(&*channel(kVertexChannelPosition), 3, channel(kVertexChannelPosition).GetStride(), n,
                              bits.position, false);
    if (data.HasChannel(kVertexChannelUV))
    {
        if (data.HasChannel(kVertexChannelUV2))
        {
            // All UV pairs come first, then all UV2 pairs, sharing one range. With 100 vertices
            // the UV2 pair of vertex 3 starts at item 206. Decompress recognises the second set by
            // there being 4 items a vertex instead of 2.
            std::vector<float> both(size_t(4) * n, 0.0f);
            for (uint32_t v = 0; v < n; ++v)
                for (int i = 0; i < 2; ++i)
                {
                    both[2 * v + i] = (&channel(kVertexChannelUV)[v])[i];
                    both[2 * size_t(n) + 2 * v + i] = (&channel(kVertexChannelUV2)[v])[i];
                }
            m_UV.PackFloats(both.data(), 2, 8, 2 * n, bits.uv, true);
        }
        else
            m_UV.PackFloats(&*channel(kVertexChannelUV), 2, channel(kVertexChannelUV).GetStride(), n, bits.uv, true);
    }
    else if (data.HasChannel(kVertexChannelUV2))
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will "
                    "be dropped.");
    // Stores x, y and the sign of z; z itself is rebuilt from unit length, so directions are
    // expected to be normalized. Tangents add the sign of w, interleaved: vertex 3 has z at sign 6
    // and w at sign 7. A component of 0 counts as negative.
    auto packDirections = [&](int c, MeshPackedFloatVector& pairs, MeshPackedIntVector& signs, int pairBits, bool withW) {
        std::vector<float> xy(size_t(2) * n);
        std::vector<uint32_t> sign;
        for (uint32_t v = 0; v < n; ++v)
        {
            const float* d = &channel(c)[v];
            xy[2 * v] = d[0];
            xy[2 * v + 1] = d[1];
            sign.push_back(d[2] > 0.0f ? 1 : 0);
            if (withW)
                sign.push_back(d[3] > 0.0f ? 1 : 0);
        }
        pairs.PackFloats(xy.data(), 2, 8, n, pairBits, false);
        signs.PackInts(sign.data(), uint32_t(sign.size()));
    };
    if (data.HasChannel(kVertexChannelNormal))
        packDirections(kVertexChannelNormal, m_Normals, m_NormalSigns, bits.normal, false);
    if (data.HasChannel(kVertexChannelTangent))
        packDirections(kVertexChannelTangent, m_Tangents, m_TangentSigns, bits.tangent, true);
    if (data.HasChannel(kVertexChannelColor))
    {
        std::vector<uint32_t> colors(n);
        for (uint32_t v = 0; v < n; ++v)
            colors[v] = data.MakeStrideIterator<uint32_t>(kVertexChannelColor)[v];
        m_Colors.PackInts(colors.data(), n);
    }
    if (!mesh.m_Skin.empty())
    {
        // Weights are stored in 31sts, and the number of items varies by vertex: reading stops
        // once the sum reaches 31, or after three weights, when the fourth is the rest of 31 and
        // just its bone is stored. Weights 0.4, 0.3, 0.2 and 0.1 become 12, 9 and 6 with four
        // bones, and the last reads back as 4/31.
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : mesh.m_Skin)
        {
            int last = 0;
            for (int k = 3; k >= 1 && last == 0; --k)
                if (influence.weight[k] != 0.0f)
                    last = k;
            uint32_t sum = 0;
            for (int k = 0; k <= std::min(last, 2) && sum <= 30; ++k)
            {
                const float scaled = influence.weight[k] * 31.0f;
                const uint32_t q = scaled > 0.0f ? uint32_t(std::min(scaled, 31.0f)) : 0u; // NaN gives 0
                weights.push_back(q);
                bones.push_back(uint32_t(influence.boneIndex[k]));
                sum += q;
            }
            // With fewer than four bones in use, the rounding loss is added to the last stored
            // weight, so that the sum is 31 and reading stops there: 0.5 and 0.5 become 15 and 16.
            if (last == 3)
            {
                if (sum <= 30)
                    bones.push_back(uint32_t(influence.boneIndex[3]));
            }
            else if (sum <= 30)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), uint32_t(weights.size()));
        m_BoneIndices.PackInts(bones.data(), uint32_t(bones.size()));
    }
}

// Answers null on success, else the fault found. Counts and skin are checked before the mesh is
// touched, but vertices that do not fit are noticed after its indices and skin were replaced, so a
// failure can leave it half changed.
const char* CompressedMesh::Decompress(Mesh& mesh) const
{
    for (const MeshPackedFloatVector* v : {&m_Vertices, &m_UV, &m_BindPoses, &m_Normals, &m_Tangents})
        if (!v->IsReadable())
            return "a packed float vector does not hold its items";
    for (const MeshPackedIntVector* v : {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles, &m_Colors})
        if (!v->IsReadable())
            return "a packed integer vector does not hold its items";
    const uint32_t n = m_Vertices.m_NumItems / 3;
    // Keeps 2 * n and 4 * n from wrapping: n can reach 1431655765, and four times that exceeds 32
    // bits.
    const uint64_t n64 = n;
    if (m_Vertices.m_NumItems % 3 != 0)
        return "the positions are not three items a vertex";
    if (!m_UV.IsEmpty() && m_UV.m_NumItems != 2 * n64 && m_UV.m_NumItems != 4 * n64)
        return "the texture coordinates disagree with the vertex count";
    if (!m_Normals.IsEmpty() && (m_Normals.m_NumItems != 2 * n64 || m_NormalSigns.m_NumItems != n64))
        return "the normals disagree with the vertex count";
    if (!m_Tangents.IsEmpty() && (m_Tangents.m_NumItems != 2 * n64 || m_TangentSigns.m_NumItems != 2 * n64))
        return "the tangents disagree with the vertex count";
    if (!m_Colors.IsEmpty() && m_Colors.m_NumItems != n64)
        return "the colours disagree with the vertex count";
    if (m_BindPoses.m_NumItems % 16 != 0)
        return "the bind poses are not sixteen items a matrix";

    // The skin first: its item counts only show while decoding.
    std::vector<BoneInfluence> skin;
    if (!m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        skin.assign(n, BoneInfluence{});
        size_t w = 0, b = 0;
        // The positions w and b run on across vertices because the item counts vary, so bounds are
        // tested at each step and both vectors must be used up exactly at the end.
        for (uint32_t v = 0; v < n; ++v)
        {
            uint32_t sum = 0;
            for (int j = 0; j < 4; ++j)
            {
                if (w >= weights.size() || b >= bones.size())
                    return "the skin holds fewer weights or bones than vertices";
                skin[v].weight[j] = float(double(weights[w]) / 31.0);
                skin[v].boneIndex[j] = int32_t(bones[b++]);
                sum += weights[w++];
                if (sum >= 31)
                    break;
                // Three weights were read and the sum is still below 31, so a fourth bone follows
                // without a weight.
                if (j + 1 == 3)
                {
                    if (b >= bones.size())
                        return "the skin holds fewer bones than its weights name";
                    skin[v].weight[3] = float(double(31 - sum) / 31.0);
                    skin[v].boneIndex[3] = int32_t(bones[b++]);
                    break;
                }
            }
        }
        if (w != weights.size() || b != bones.size())
            return "the skin holds more weights or bones than vertices";
    }

    mesh.m_IndexBuffer.assign(size_t(2) * m_Triangles.m_NumItems, 0);
    m_Triangles.UnpackInts16(reinterpret_cast<uint16_t*>(mesh.m_IndexBuffer.data()));
    uint32_t channels = 0;
    if (!m_Vertices.IsEmpty())
        channels |= 1u << kVertexChannelPosition;
    if (!m_Normals.IsEmpty())
        channels |= 1u << kVertexChannelNormal;
    if (!m_Colors.IsEmpty())
        channels |= 1u << kVertexChannelColor;
    if (!m_UV.IsEmpty())
        channels |= 1u << kVertexChannelUV;
    if (!m_UV.IsEmpty() && m_UV.m_NumItems == 4 * n64)
        channels |= 1u << kVertexChannelUV2;
    if (!m_Tangents.IsEmpty())
        channels |= 1u << kVertexChannelTangent;
    mesh.m_Skin = std::move(skin);
    // Expanded floats are full precision, whatever the mesh's own formats.
    mesh.ResizeVertices(n, channels, mesh.GetStreamsLayout(), FullPrecisionChannelFormats);
    const VertexData& data = mesh.m_VertexData;
    if (data.GetDataPointer() == nullptr && n != 0)
        return "the vertices do not fit in a buffer";
    auto channel = [&](int c) { return data.MakeStrideIterator<float>(c); };
    if (!m_Vertices.IsEmpty())
        m_Vertices.UnpackFloats(&*channel(kVertexChannelPosition), 3, channel(kVertexChannelPosition).GetStride(), 0, n);
    if (!m_UV.IsEmpty())
    {
        m_UV.UnpackFloats(&*channel(kVertexChannelUV), 2, channel(kVertexChannelUV).GetStride(), 0, n);
        if (m_UV.m_NumItems == 4 * n64)
            m_UV.UnpackFloats(&*channel(kVertexChannelUV2), 2, channel(kVertexChannelUV2).GetStride(), 2 * n, n);
    }
    if (!m_BindPoses.IsEmpty())
    {
        mesh.m_BindPose.resize(m_BindPoses.m_NumItems / 16);
        m_BindPoses.UnpackFloats(mesh.m_BindPose.front().GetPtr(), 16, sizeof(Matrix4x4f), 0,
                                 uint32_t(mesh.m_BindPose.size()));
    }
    // Rebuilds z as the square root of 1 - x * x - y * y: 0.6 and 0 give 0.8, negated when the
    // sign item is 0. Quantizing can push x and y past unit length, as with 0.8 and 0.61; they are
    // then scaled back to length 1 and z is 0.
    auto unpackDirections = [&](int c, const MeshPackedFloatVector& pairs, const MeshPackedIntVector& signs, bool withW) {
        std::vector<float> xy(size_t(2) * n);
        std::vector<uint32_t> sign(signs.m_NumItems);
        pairs.UnpackFloats(xy.data(), 2, 8, 0, n);
        signs.UnpackInts(sign.data());
        const int signsPerVertex = withW ? 2 : 1;
        for (uint32_t v = 0; v < n; ++v)
        {
            float x = xy[2 * v], y = xy[2 * v + 1], z;
            const float d = (1.0f - x * x) - y * y;
            if (d >= 0.0f)
                z = std::sqrt(d);
            else
            {
                const float length = std::sqrt(x * x + y * y);
                x /= length;
                y /= length;
                z = 0.0f;
            }
            if (sign[size_t(signsPerVertex) * v] == 0)
                z = -z;
            float* out = &channel(c)[v];
            out[0] = x;
            out[1] = y;
            out[2] = z;
            if (withW)
                out[3] = sign[2 * size_t(v) + 1] != 0 ? 1.0f : -1.0f;
        }
    };
    if (!m_Normals.IsEmpty())
        unpackDirections(kVertexChannelNormal, m_Normals, m_NormalSigns, false);
    if (!m_Tangents.IsEmpty())
        unpackDirections(kVertexChannelTangent, m_Tangents, m_TangentSigns, true);
    if (!m_Colors.IsEmpty())
    {
        // Colours travel as whole 32-bit values, so they come back exactly, unlike the float
        // channels.
        std::vector<uint32_t> colors(n);
        m_Colors.UnpackInts(colors.data());
        for (uint32_t v = 0; v < n; ++v)
            data.MakeStrideIterator<uint32_t>(kVertexChannelColor)[v] = colors[v];
    }
    return nullptr;
}
