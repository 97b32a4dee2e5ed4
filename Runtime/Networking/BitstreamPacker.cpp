#include "Runtime/Networking/BitstreamPacker.h"

#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
#include <emmintrin.h>
#include <cstring>
#include <string>

namespace
{
// The 12 stored bytes of a view ID.
struct PackerStoredViewID
{
    uint32_t levelPrefix;
    uint32_t id;
    uint32_t type;
};
static_assert(sizeof(PackerStoredViewID) == 12);

__m128 LoadFloatPair(const void* at)
{
    return _mm_castpd_ps(_mm_load_sd(static_cast<const double*>(at)));
}

// The lanes whose value is kept, its difference from the baseline below the threshold; an ordered
// compare, so a NaN difference is sent, as the scalar compare has it.
__m128 KeptLanes(__m128 value, __m128 base, __m128 threshold)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    return _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(value, base), magnitude), threshold);
}

// The values as recorded: the baseline's where kept, else the new ones.
__m128 RecordedLanes(__m128 kept, __m128 value, __m128 base)
{
    return _mm_or_ps(_mm_and_ps(kept, base), _mm_andnot_ps(kept, value));
}

// The delta bits of a run of at most 16 floats whose changes are the bits of changedMask: each gap
// of kept values' zeros goes out with the change after it (bit 1 and the value), and the kept
// values after the last change with that change, through one appender. Inlined, so a run of known
// length loses its count's arithmetic.
[[gnu::always_inline]] inline void WriteFloatDeltaBits(NetKitBitStream& stream, const float* values, uint32_t changedMask, uint32_t count)
{
    NetKitBitStream::Appender out = stream.Append(count * 33);
    if (changedMask == 0)
    {
        out.Write(0, count);
        return;
    }
    const auto bitsOf = [values](uint32_t index) {
        uint32_t raw;
        std::memcpy(&raw, &values[index], 4);
        return (uint64_t(1) << 32) | raw;
    };
    const uint32_t last = 31 - uint32_t(__builtin_clz(changedMask));
    uint32_t next = 0;
    for (uint32_t rest = changedMask ^ (1u << last); rest != 0; rest &= rest - 1)
    {
        const uint32_t changed = uint32_t(__builtin_ctz(rest));
        out.Write(bitsOf(changed), changed - next + 33);
        next = changed + 1;
    }
    const uint32_t after = count - 1 - last;
    out.Write(bitsOf(last) << after, last - next + 33 + after);
}
} // namespace

template <typename T> T BitstreamPacker::ReadBaseline()
{
    T value{};
    if (m_Baseline != nullptr && uint64_t(m_BaselineCursor) + sizeof(T) <= m_BaselineSize)
        std::memcpy(&value, m_Baseline + m_BaselineCursor, sizeof(T));
    m_BaselineCursor += sizeof(T);
    return value;
}

template <uint32_t Size> void BitstreamPacker::Record(const void* bytes)
{
    std::vector<uint8_t>& state = *m_NewState;
    if (m_NewStateCursor + Size > state.size())
        GrowNewState(Size);
    std::memcpy(state.data() + m_NewStateCursor, bytes, Size);
    m_NewStateCursor += Size;
}

void BitstreamPacker::GrowNewState(uint32_t size)
{
    std::vector<uint8_t>& state = *m_NewState;
    // The baseline may live in this very buffer: follow it when the buffer moves.
    const bool baselineInside = m_Baseline != nullptr && m_Baseline >= state.data() && m_Baseline < state.data() + state.size();
    const size_t baselineOffset = baselineInside ? size_t(m_Baseline - state.data()) : 0;
    state.resize(m_NewStateCursor + size);
    if (baselineInside)
        m_Baseline = state.data() + baselineOffset;
}

// The delta form shared by byte, int, float and view ID: bit 0 for an unchanged value (the
// baseline's), else bit 1 and the value.
template <typename T, typename Write, typename Read>
void BitstreamPacker::SerializeDelta(T& value, bool unchanged, Write write, Read read)
{
    if (!m_Reading)
    {
        m_Stream.WriteBit(!unchanged);
        if (!unchanged)
        {
            write(value);
            m_Changed = true;
        }
        return;
    }
    bool sent = false;
    if (!m_Stream.ReadBit(sent))
        m_Ok = false;
    else if (sent && !read(value))
        m_Ok = false;
}

// Plain mode: the value whole (a bool as one bit), always a change when packing.
template <typename T> void BitstreamPacker::SerializePlain(T& value)
{
    if (m_Reading)
    {
        m_Ok = m_Stream.Read(value) && m_Ok;
        return;
    }
    m_Stream.Write(value);
    m_Changed = true;
}

void BitstreamPacker::Serialize(bool& value)
{
    if (!IsDeltaMode())
        return SerializePlain(value);
    const bool baseline = ReadBaseline<uint8_t>() != 0;
    if (m_Reading)
    {
        value = baseline;
        m_Ok = m_Stream.ReadBit(value) && m_Ok;
    }
    else
    {
        m_Stream.WriteBit(value);
        m_Changed |= value != baseline;
    }
    const uint8_t stored = value ? 1 : 0;
    Record<1>(&stored);
}

// A byte, int or float: whole in plain mode; as a delta, bit 0 for a value equal to the
// baseline (which is then recorded), else bit 1 and the value.
template <typename T, typename Equal> void BitstreamPacker::SerializeNumber(T& value, Equal equalsBaseline)
{
    if (!IsDeltaMode())
        return SerializePlain(value);
    const T baseline = ReadBaseline<T>();
    const bool unchanged = !m_Reading && equalsBaseline(value, baseline);
    if (m_Reading || unchanged)
        value = baseline;
    SerializeDelta(value, unchanged, [this](T v) { m_Stream.Write(v); }, [this](T& v) { return m_Stream.Read(v); });
    Record<sizeof(T)>(&value);
}

void BitstreamPacker::Serialize(char& value)
{
    SerializeNumber(value, [](char a, char b) { return a == b; });
}

void BitstreamPacker::Serialize(int32_t& value)
{
    SerializeNumber(value, [](int32_t a, int32_t b) { return a == b; });
}

void BitstreamPacker::Serialize(float& value, float threshold)
{
    SerializeNumber(value, [threshold](float a, float b) { return std::fabs(a - b) < threshold; });
}

void BitstreamPacker::Serialize(Vector3f& value, float threshold)
{
    const float thresholds[3] = {threshold, threshold, threshold};
    Serialize(value.GetPtr(), thresholds, 3);
}

void BitstreamPacker::Serialize(Quaternionf& value, float threshold)
{
    const float thresholds[4] = {threshold, threshold, threshold, threshold};
    Serialize(value.GetPtr(), thresholds, 4);
}

// The per-value delta form of SerializeNumber for floats in two passes: the values against the
// baseline, recorded as they go, then the bits, a run of unchanged values' zeros written with the
// next change through one appender.
void BitstreamPacker::PackFloatDeltas(float* values, const float* thresholds, uint32_t count)
{
    // Sixteen at a time: a gap's zeros and the change after it fit one write.
    constexpr uint32_t kRun = 16;
    for (; count > kRun; count -= kRun, values += kRun, thresholds += kRun)
        PackFloatDeltas(values, thresholds, kRun);
    if (m_NewStateCursor + count * 4 > m_NewState->size())
        GrowNewState(count * 4);
    // Each value is read from the baseline before its record may overwrite it (same buffer).
    uint8_t* recorded = m_NewState->data() + m_NewStateCursor;
    // A value past the baseline's end counts as zero, as ReadBaseline has it.
    const uint32_t inBaseline =
        m_Baseline != nullptr && m_BaselineCursor < m_BaselineSize ? (m_BaselineSize - m_BaselineCursor) / 4 : 0;
    const uint8_t* baseline = inBaseline > 0 ? m_Baseline + m_BaselineCursor : nullptr;
    uint32_t changedMask = 0;
    uint32_t i = 0;
    // A whole baseline: four values at a time, then a pair. Each block's baseline is read before
    // its records are stored, which keeps the order of one value at a time unless the records run
    // ahead of the baseline in the same buffer.
    if (inBaseline >= count && (recorded <= baseline || baseline + count * 4 <= recorded))
    {
        // The values as sent or kept, and the sent ones' bits.
        const auto compare = [&](__m128 value, __m128 base, __m128 threshold, uint32_t lanes) {
            const __m128 kept = KeptLanes(value, base, threshold);
            changedMask |= (uint32_t(~_mm_movemask_ps(kept)) & lanes) << i;
            return RecordedLanes(kept, value, base);
        };
        for (; i + 4 <= count; i += 4)
        {
            const __m128 now = compare(_mm_loadu_ps(values + i), _mm_loadu_ps(reinterpret_cast<const float*>(baseline + 4 * i)),
                                       _mm_loadu_ps(thresholds + i), 0xF);
            _mm_storeu_ps(values + i, now);
            _mm_storeu_ps(reinterpret_cast<float*>(recorded + 4 * i), now);
        }
        if (i + 2 <= count)
        {
            const __m128 now = compare(LoadFloatPair(values + i), LoadFloatPair(baseline + 4 * i), LoadFloatPair(thresholds + i), 0x3);
            _mm_storel_pi(reinterpret_cast<__m64*>(values + i), now);
            _mm_storel_pi(reinterpret_cast<__m64*>(recorded + 4 * i), now);
            i += 2;
        }
    }
    for (; i < count; ++i)
    {
        float base = 0;
        if (i < inBaseline)
            std::memcpy(&base, baseline + 4 * i, 4);
        const bool sent = !(std::fabs(values[i] - base) < thresholds[i]);
        values[i] = sent ? values[i] : base;
        std::memcpy(recorded + 4 * i, &values[i], 4);
        changedMask |= uint32_t(sent) << i;
    }
    m_BaselineCursor += count * 4;
    m_NewStateCursor += count * 4;
    if (changedMask != 0)
        m_Changed = true;
    WriteFloatDeltaBits(m_Stream, values, changedMask, count);
}

bool BitstreamPacker::PackTransform(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    if (!IsDeltaMode() || m_Reading)
        return PackTransformValueByValue(position, rotation, scale);
    constexpr uint32_t kCount = 10, kBytes = kCount * 4;
    alignas(16) static constexpr float kThresholds[12] = {
        kNetworkPositionThreshold, kNetworkPositionThreshold, kNetworkPositionThreshold,
        kNetworkRotationThreshold, kNetworkRotationThreshold, kNetworkRotationThreshold, kNetworkRotationThreshold,
        kNetworkPositionThreshold, kNetworkPositionThreshold, kNetworkPositionThreshold, 0, 0};
    // The ten floats go straight into registers as [px py pz rx] [ry rz rw sx] [sy sz 0 0], each
    // piece read within its own bounds; a copy in memory serves the bits of the values sent.
    const float* p = position.GetPtr();
    const float* s = scale.GetPtr();
    const __m128 r = _mm_loadu_ps(rotation.GetPtr());
    const __m128 v0 = _mm_movelh_ps(LoadFloatPair(p), _mm_unpacklo_ps(_mm_load_ss(p + 2), r));
    const __m128 v1 = _mm_shuffle_ps(r, _mm_shuffle_ps(r, LoadFloatPair(s), _MM_SHUFFLE(0, 0, 3, 3)), _MM_SHUFFLE(2, 0, 2, 1));
    const __m128 v2 = LoadFloatPair(s + 1);
    alignas(16) float values[12];
    _mm_store_ps(values, v0);
    _mm_store_ps(values + 4, v1);
    _mm_store_ps(values + 8, v2);

    if (m_NewStateCursor + kBytes > m_NewState->size())
        GrowNewState(kBytes);
    uint8_t* recorded = m_NewState->data() + m_NewStateCursor;
    const bool wholeBaseline = m_Baseline != nullptr && uint64_t(m_BaselineCursor) + kBytes <= m_BaselineSize;
    const uint8_t* baseline = wholeBaseline ? m_Baseline + m_BaselineCursor : nullptr;
    // The whole baseline is read before any record is stored: one value at a time's order, unless
    // the records run ahead of the baseline in the same buffer. Short or absent baselines and those
    // records take the general run.
    if (!wholeBaseline || (recorded > baseline && recorded < baseline + kBytes))
    {
        PackFloatDeltas(values, kThresholds, kCount);
        return m_Changed;
    }
    const __m128 b0 = _mm_loadu_ps(reinterpret_cast<const float*>(baseline));
    const __m128 b1 = _mm_loadu_ps(reinterpret_cast<const float*>(baseline + 16));
    const __m128 b2 = LoadFloatPair(baseline + 32);
    const __m128 k0 = KeptLanes(v0, b0, _mm_load_ps(kThresholds));
    const __m128 k1 = KeptLanes(v1, b1, _mm_load_ps(kThresholds + 4));
    const __m128 k2 = KeptLanes(v2, b2, _mm_load_ps(kThresholds + 8));
    const uint32_t kept = uint32_t(_mm_movemask_ps(k0)) | uint32_t(_mm_movemask_ps(k1)) << 4 | uint32_t(_mm_movemask_ps(k2)) << 8;
    const uint32_t changedMask = ~kept & ((1u << kCount) - 1);
    _mm_storeu_ps(reinterpret_cast<float*>(recorded), RecordedLanes(k0, v0, b0));
    _mm_storeu_ps(reinterpret_cast<float*>(recorded + 16), RecordedLanes(k1, v1, b1));
    _mm_storel_pi(reinterpret_cast<__m64*>(recorded + 32), RecordedLanes(k2, v2, b2));
    m_BaselineCursor += kBytes;
    m_NewStateCursor += kBytes;
    if (changedMask != 0)
        m_Changed = true;
    WriteFloatDeltaBits(m_Stream, values, changedMask, kCount);
    return m_Changed;
}

bool BitstreamPacker::PackTransformValueByValue(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Vector3f p = position;
    Quaternionf r = rotation;
    Vector3f s = scale;
    Serialize(p, kNetworkPositionThreshold);
    Serialize(r, kNetworkRotationThreshold);
    Serialize(s, kNetworkPositionThreshold);
    return m_Changed;
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    const auto writeCompact = [this](const NetworkViewID& id) {
        if (id.Write(m_Stream))
            return;
        ErrorStringFormat("Refused to pack view ID '%s': it lies beyond the compact form's limits", id.ToString().c_str());
        NetworkViewID(0, 0, id.m_Type).Write(m_Stream);
    };
    if (!IsDeltaMode())
    {
        if (m_Reading)
        {
            NetworkViewID read;
            if (read.Read(m_Stream))
                value = read;
            else
                m_Ok = false;
        }
        else
        {
            writeCompact(value);
            m_Changed = true;
        }
        return;
    }
    const PackerStoredViewID stored = ReadBaseline<PackerStoredViewID>();
    const NetworkViewID baseline(stored.levelPrefix, stored.id, stored.type);
    const bool unchanged = !m_Reading && value == baseline;
    if (m_Reading || unchanged)
        value = baseline;
    SerializeDelta(value, unchanged, writeCompact, [this](NetworkViewID& v) {
        NetworkViewID read;
        if (!read.Read(m_Stream))
            return false;
        v = read;
        return true;
    });
    const PackerStoredViewID recorded{value.m_LevelPrefix, value.m_ID, value.m_Type};
    Record<sizeof recorded>(&recorded);
}

void BitstreamPacker::Serialize(char* bytes, uint32_t byteCount)
{
    if (m_Reading)
    {
        m_Ok = m_Stream.ReadBytes(bytes, byteCount) && m_Ok;
    }
    else
    {
        m_Stream.WriteBytes(bytes, byteCount);
        m_Changed = true;
    }
}
