#pragma once
// The curve records of an animation clip: a transform path (and for property curves the animated
// attribute, the component's class and its script) with a keyframe curve. In files the curve comes
// first and the attribute before the path; every string is padded to 4 bytes.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// A list of records under the "Animation" label whose capacity is exactly its size whenever a
// resize changes the size (a read of 3 records into a list of 5 keeps no room for 5).
template <class T>
class AnimationList : public std::vector<T, LabelledAllocator<T, kMemAnimation>>
{
    using Base = std::vector<T, LabelledAllocator<T, kMemAnimation>>;

public:
    using Base::Base;
    void resize(size_t count)
    {
        if (count == Base::size())
            return;
        if (count > Base::capacity())
            Base::reserve(count);
        Base::resize(count);
        if (Base::capacity() != count)
            Base::shrink_to_fit();
    }
};

// A reference to the script class of a script component ("PPtr<MonoScript>"), by instance ID.
struct ScriptReference
{
    int32_t instanceID = 0;

    static std::string GetTypeString() { return "PPtr<MonoScript>"; }
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    friend bool operator==(const ScriptReference&, const ScriptReference&) = default;
};

// Entries of "m_RotationCurves" ("QuaternionCurve"), "m_PositionCurves" and "m_ScaleCurves"
// ("Vector3Curve").
template <class Curve>
struct TransformCurveRecord
{
    Curve curve;
    std::string path;
    // The legacy binding's hash of path and kind, computed on first use; not stored.
    uint32_t bindingHash = 0;

    static const char* GetTypeString()
    {
        return std::is_same_v<Curve, QuaternionCurve> ? "QuaternionCurve" : "Vector3Curve";
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
        transfer.Align();
    }
};
using QuaternionCurveRecord = TransformCurveRecord<QuaternionCurve>;
using Vector3CurveRecord = TransformCurveRecord<Vector3Curve>;

// What float and object-reference curves name after their keys: attribute, path, class, script.
template <class TransferFunction, class Record>
void TransferPropertyFields(TransferFunction& transfer, Record& record)
{
    transfer.Transfer(record.attribute, "attribute");
    transfer.Align();
    transfer.Transfer(record.path, "path");
    transfer.Align();
    transfer.Transfer(record.classID, "classID");
    transfer.Transfer(record.script, "script");
}

// Entries of "m_FloatCurves".
struct FloatCurve
{
    AnimationCurve curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    ScriptReference script;
    uint32_t bindingHash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TransferPropertyFields(transfer, *this);
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static constexpr size_t kMinimumStreamSize = 12;
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
    }
};

// Entries of "m_PPtrCurves": object references switched at key times.
struct PPtrCurve
{
    DynamicArray<PPtrKeyframe> curve{kMemDynamicArray};
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    ScriptReference script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TransferPropertyFields(transfer, *this);
    }
};
