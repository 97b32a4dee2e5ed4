#pragma once
// Typed value stores: every number moved between the animation stages (parameters, curve values,
// root-motion and goal channels, bound transforms) lives in one section per type, addressed by a
// descriptor's type and slot. A constant describes the shape once; masks flag what was written.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/corvalt/Math.h"
#include "Runtime/Animation/corvalt/Skeleton.h"

#include <cstdint>

namespace corvalt::animation
{
enum AnimValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9, // stored in the bool section
    kUnsetType = 10,
};

// One value's descriptor. Other type codes are kept but get no storage.
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0; // the bound property's type tag; only the binding code reads it
    uint32_t m_Type = kUnsetType;
    uint32_t m_Index = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 16;
    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

// Descriptors in their creator's order; within one type the slots run 0, 1, 2, ... without gaps,
// which is what sizes a store by counting.
struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ValueArray);
    }

    // n descriptors of one type in slots 0 ... n-1.
    static ValueArrayConstant* CreateEmpty(uint32_t type, uint32_t count, memory::Allocator& allocator);
    // A copy of the source's first count descriptors (at most all of them).
    static ValueArrayConstant* CreateFromBindings(const ValueArrayConstant& source, uint32_t count,
                                                  memory::Allocator& allocator);
    static void Destroy(ValueArrayConstant* constant, memory::Allocator& allocator);

    // Position of the first descriptor with the ID; -1 when none.
    int32_t FindValueIndex(uint32_t id) const;
};

// The sections in their fixed order; bool holds bool and trigger values alike.
struct ValueArray
{
    BlobArray<bool> m_BoolValues;
    BlobArray<int32_t> m_IntValues;
    BlobArray<float> m_FloatValues;
    BlobArray<float4> m_PositionValues;
    BlobArray<float4> m_QuaternionValues;
    BlobArray<float4> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_BoolValues);
        transfer.Align();
        TRANSFER(m_IntValues);
        TRANSFER(m_FloatValues);
        TRANSFER(m_PositionValues);
        TRANSFER(m_QuaternionValues);
        TRANSFER(m_ScaleValues);
    }

    // Filled with defaults: zeros, quaternions (0, 0, 0, 1), scales (1, 1, 1, 1). A section whose
    // storage cannot be had keeps its count with a null reference; null when the record cannot.
    static ValueArray* Create(const ValueArrayConstant& constant, memory::Allocator& allocator);
    static void Destroy(ValueArray* values, memory::Allocator& allocator);
    // map holds, per source descriptor, a destination descriptor index or -1; values of
    // differing types are not converted, and destination values no entry reaches stay.
    static void CopyByIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& destinationConstant, ValueArray& destination,
                               const int32_t* map);
    // Per node of the skeleton, a (position, quaternion, scale) triple of value slots or -1; nodes
    // past the pose and slots outside their section are skipped.
    static void CopyFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                                     const int32_t* triples, ValueArray& destination);
    // The reverse, per node from firstNode on without a human node (humanNodes may be null; the
    // human pose retargeting writes those): the bound values, or the default pose's where a slot
    // is -1 or outside its section.
    static void CopyToSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                                   const ValueArray& values, const int32_t* triples, skeleton::SkeletonPose& destination,
                                   const int32_t* humanNodes, uint32_t firstNode);
};

// One flag byte per value; bool and trigger values are never masked, so that section stays empty.
struct ValueArrayMask
{
    BlobArray<bool> m_BoolValues;
    BlobArray<bool> m_IntValues;
    BlobArray<bool> m_FloatValues;
    BlobArray<bool> m_PositionValues;
    BlobArray<bool> m_QuaternionValues;
    BlobArray<bool> m_ScaleValues;

    // Every flag false.
    static ValueArrayMask* Create(const ValueArrayConstant& constant, memory::Allocator& allocator);
    static void Destroy(ValueArrayMask* mask, memory::Allocator& allocator);
};

// Null when every descriptor of a storing type has its slot inside its section (slots within one
// type below that type's descriptor count); otherwise what is wrong. Run once on stored constants.
const char* FindValueArrayConstantFault(const ValueArrayConstant& constant);
// Null when the store has at least the sections the constant describes and its vectors are finite.
const char* FindValueArrayFault(const ValueArray& values, const ValueArrayConstant& constant);

static_assert(sizeof(ValueArrayConstant) == 12 && sizeof(ValueConstant) == 16 && sizeof(ValueArray) == 72);
} // namespace corvalt::animation

namespace corvalt
{
// The records predate their namespace; the clip code names them here.
using animation::ValueArrayConstant;
using animation::ValueConstant;
} // namespace corvalt
