/*
 * Vector3 and EveryKind describe their layout through a Transfer template that hands their
 * members, in a fixed order, to whichever transfer function it is given. EveryKind drives the
 * rest: it passes its scalars first, then its strings, nested struct, containers and references,
 * with Align calls in between. The defaulted comparisons let a value that went through a transfer
 * be checked against the one it started from.
 */
#pragma once
// Serializable sample types: one field of every kind, for sample content, tests, fuzzing and
// benchmarks.

#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace samplecontent
{
// An object reference as engine classes hold them: an instance ID and the referenced class's name.
template <const char* TypeName>
struct TestReference
{
    // The name comes from the template argument: TransformReference gives "PPtr<Transform>".
    static std::string GetTypeString() { return std::string("PPtr<") + TypeName + ">"; }
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    bool operator==(const TestReference&) const = default;
    bool operator<(const TestReference& other) const { return instanceID < other.instanceID; }
    int32_t instanceID = 0;
};
// A string literal cannot be a template argument, so the name needs an array with static storage;
// inline makes it the same array, and so the same reference type, in every source file.
inline constexpr char kTransformName[] = "Transform";
using TransformReference = TestReference<kTransformName>;

enum class TestMode : int32_t
{
    kOff = 0,
    kOn = 7,
};

struct Vector3
{
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
    bool operator==(const Vector3&) const = default;
    float x = 0, y = 0, z = 0;
};

// A field of every kind, aligned where a class routine would align.
struct EveryKind
{
    static const char* GetTypeString() { return "EveryKind"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the stored order, so moving a member or an Align changes the
        // layout.
        TRANSFER(m_Flag);
        TRANSFER(m_Small);
        transfer.Align();
        TRANSFER(m_Short);
        transfer.Align();
        TRANSFER(m_Int);
        TRANSFER(m_Unsigned);
        TRANSFER(m_Long);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_Mode);
        TRANSFER(m_Name);
        transfer.Align();
        TRANSFER(m_Position);
        TRANSFER(m_Points);
        transfer.Align();
        TRANSFER(m_Bytes);
        transfer.Align();
        TRANSFER(m_Tags);
        transfer.Align();
        TRANSFER(m_Table);
        transfer.Align();
        TRANSFER(m_Pair);
        transfer.Align();
        TRANSFER(m_Target);
        TRANSFER(m_Children);
        transfer.Align();
        // Unlike m_Bytes, which has the same C++ type, this member goes through its own call and
        // passes its name by hand.
        transfer.TransferTypelessData(m_Blob, "m_Blob");
    }
    bool operator==(const EveryKind&) const = default;

    bool m_Flag = true;
    uint8_t m_Small = 200;
    int16_t m_Short = -3;
    int32_t m_Int = -70000;
    // Above the signed 32-bit maximum, so it would come back negative if handled as an int32_t;
    // m_Long likewise does not fit in 32 bits.
    uint32_t m_Unsigned = 0xFEDCBA98;
    int64_t m_Long = -5000000000LL;
    float m_Float = 1.5f;
    double m_Double = -0.25;
    TestMode m_Mode = TestMode::kOn;
    std::string m_Name = "hello";
    Vector3 m_Position{1, 2, 3};
    std::vector<Vector3> m_Points{{4, 5, 6}, {7, 8, 9}};
    std::vector<uint8_t> m_Bytes{1, 2, 3};
    std::vector<std::string> m_Tags{"a", "bcd", ""};
    std::map<std::string, int32_t> m_Table{{"one", 1}, {"two", 2}};
    std::pair<int16_t, std::string> m_Pair{9, "xy"};
    TransformReference m_Target{42};
    std::vector<TransformReference> m_Children{{2}, {4}};
    std::vector<uint8_t> m_Blob{9, 8, 7, 6, 5, 4};
};
}
