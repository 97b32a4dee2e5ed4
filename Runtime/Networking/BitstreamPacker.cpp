#include "Runtime/Networking/BitstreamPacker.h"

#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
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
} // namespace

BitstreamPacker::BitstreamPacker(NetKitBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                                 uint32_t baselineSize, bool reading)
    : m_Stream(stream), m_Baseline(baseline), m_BaselineSize(baseline != nullptr ? baselineSize : 0),
      m_NewState(newState), m_Reading(reading)
{
}

BitstreamPacker::BitstreamPacker(NetKitBitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading)
{
}

BitstreamPacker::~BitstreamPacker()
{
    if (m_NewState != nullptr)
        m_NewState->resize(m_NewStateCursor);
}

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
    Serialize(value.x, threshold);
    Serialize(value.y, threshold);
    Serialize(value.z, threshold);
}

void BitstreamPacker::Serialize(Quaternionf& value, float threshold)
{
    Serialize(value.x, threshold);
    Serialize(value.y, threshold);
    Serialize(value.z, threshold);
    Serialize(value.w, threshold);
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
