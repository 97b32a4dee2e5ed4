#pragma once
// Packs single values of a view's state into the kit's bit stream, plainly or as a delta against
// the state last sent or received (the baseline), and unpacks them again. In delta mode every pass
// records the state as it now stands into the new-state buffer, which may be the baseline's own
// buffer: each value's baseline is read before the value is recorded over it.
//
// Baseline and new state hold the pass's values in native little-endian form without padding:
// bool and byte 1 byte, int and float 4, a view ID 12 (prefix, ID, type). A baseline value past the
// baseline's end counts as zero. Unpacking a value the stream no longer holds clears ok and keeps
// the baseline value (delta mode) or the value as it was (plain mode).

#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class NetKitBitStream;

class BitstreamPacker
{
public:
    // Delta mode when newState is given, else plain mode (the baseline is then not read).
    BitstreamPacker(NetKitBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                    uint32_t baselineSize, bool reading)
        : m_Stream(stream), m_Baseline(baseline), m_BaselineSize(baseline != nullptr ? baselineSize : 0),
          m_NewState(newState), m_Reading(reading)
    {
    }
    BitstreamPacker(NetKitBitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}
    // The new state keeps just what this pass recorded.
    ~BitstreamPacker()
    {
        if (m_NewState != nullptr && m_NewState->size() != m_NewStateCursor)
            m_NewState->resize(m_NewStateCursor);
    }
    BitstreamPacker(const BitstreamPacker&) = delete;
    BitstreamPacker& operator=(const BitstreamPacker&) = delete;

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(int32_t& value);
    // A change below the threshold is not sent: the baseline value stays, so a slow drift goes out
    // once its sum reaches the threshold.
    void Serialize(float& value, float threshold);
    void Serialize(Vector3f& value, float threshold);
    void Serialize(Quaternionf& value, float threshold);
    // Floats in order, each with its own threshold: the bits and recorded state of one Serialize
    // per value, a delta's bits gathered into few stream writes (the observed kinds' hot path).
    void Serialize(float* values, const float* thresholds, uint32_t count)
    {
        if (IsDeltaMode() && !m_Reading)
            return PackFloatDeltas(values, thresholds, count);
        for (uint32_t i = 0; i < count; ++i)
            Serialize(values[i], thresholds[i]);
    }
    // A transform's local position, rotation and scale as Serialize on copies of the three, in that
    // order, has them (the position's threshold for position and scale, the rotation's for
    // rotation): the same bits, recorded state and changed flag; the three are left as they are. A
    // delta against a whole baseline, what a moving view sends every update, takes a path of its
    // own. Answers HasChanged.
    bool PackTransform(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // A view ID beyond the compact form is refused with an error naming it; a zero ID of its type
    // takes its place so the rest of the message stays readable.
    void Serialize(NetworkViewID& value);
    // Whole bytes at the current bit position; never against a baseline, in either mode.
    void Serialize(char* bytes, uint32_t byteCount);

    bool IsReading() const { return m_Reading; }
    bool IsDeltaMode() const { return m_NewState != nullptr; }
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }
    NetKitBitStream& GetStream() { return m_Stream; }

private:
    template <typename T> T ReadBaseline();
    template <uint32_t Size> void Record(const void* bytes);
    void PackFloatDeltas(float* values, const float* thresholds, uint32_t count);
    bool PackTransformValueByValue(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void GrowNewState(uint32_t size);
    template <typename T> void SerializePlain(T& value);
    template <typename T, typename Equal> void SerializeNumber(T& value, Equal equalsBaseline);
    template <typename T, typename Write, typename Read> void SerializeDelta(T& value, bool unchanged, Write write, Read read);

    NetKitBitStream& m_Stream;
    uint32_t m_BaselineCursor = 0;
    const uint8_t* m_Baseline = nullptr;
    uint32_t m_BaselineSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    uint32_t m_NewStateCursor = 0;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_Ok = true;
};

// The single-precision thresholds of the observed kinds.
constexpr float kNetworkPositionThreshold = 0.00001f;
constexpr float kNetworkRotationThreshold = 0.0001f;
constexpr float kNetworkAnimationThreshold = 0.01f;
