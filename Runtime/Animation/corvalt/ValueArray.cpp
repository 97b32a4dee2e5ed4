/*
 * Allocates, frees, copies and checks stores that keep values in one section per type.
 * CountSections turns a constant's descriptors into section sizes, and both ValueArray::Create and
 * ValueArrayMask::Create size themselves from it, so a value and its flag share the same slot
 * number. Values then move between stores through pairs of descriptors, or to and from skeleton
 * poses through three slots per node. A record and its sections are separate allocations, so each
 * Destroy releases the sections first and needs the allocator that Create was given.
 */
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace corvalt::animation
{
namespace
{
// Per-section value counts of a constant, in the sections' order.
struct SectionCounts
{
    uint32_t boolCount = 0, intCount = 0, floatCount = 0, positionCount = 0, quaternionCount = 0, scaleCount = 0;

    // The slot counter of a type code; null for codes without storage.
    uint32_t* For(uint32_t type)
    {
        switch (type)
        {
        // Bools and triggers raise one counter: two bools and one trigger give boolCount 3.
        case kBoolType:
        case kTriggerType: return &boolCount;
        case kIntType: return &intCount;
        case kFloatType: return &floatCount;
        case kPositionType: return &positionCount;
        case kQuaternionType: return &quaternionCount;
        case kScaleType: return &scaleCount;
        default: return nullptr;
        }
    }
};

// Counts descriptors and ignores their m_Index, so the result is a valid section size only while
// slots have no gaps. Three floats in slots 0, 1 and 2 give 3 and fit, and slot 3 would already
// lie outside.
SectionCounts CountSections(const ValueArrayConstant& constant)
{
    SectionCounts counts;
    for (const ValueConstant* value = constant.m_ValueArray.Begin(); value != constant.m_ValueArray.End(); ++value)
        if (uint32_t* count = counts.For(value->m_Type))
            ++*count;
    return counts;
}

// count elements set to fill at alignment; a failed allocation keeps the count with a null reference.
template <class T>
void AllocateSection(BlobArray<T>& section, uint32_t count, size_t alignment, const T& fill,
                     memory::Allocator& allocator)
{
    // The count is written before the allocation is tried, so after a failure Size() can be
    // positive with no storage behind it. Readers of a section therefore test the data pointer as
    // well as the size.
    section.m_Count = count;
    section.m_Data.Set(nullptr);
    if (count == 0)
        return;
    T* elements = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment));
    if (elements == nullptr)
        return;
    // The memory is raw at this point, so the elements are constructed in place rather than
    // assigned, and the section refers to them only once they are filled.
    std::uninitialized_fill_n(elements, count, fill);
    section.m_Data.Set(elements);
}

template <class T>
void FreeSection(BlobArray<T>& section, memory::Allocator& allocator)
{
    // A null reference covers both a section of count 0 and one whose allocation failed.
    if (!section.m_Data.IsNull())
        allocator.Deallocate(section.m_Data.Get());
}

// Does no range check: both slots must lie inside their sections and both sections must have
// storage.
template <class T>
void CopyElement(const BlobArray<T>& source, uint32_t from, BlobArray<T>& destination, uint32_t to)
{
    destination[to] = source[from];
}

// Looks at the first count entries alone; a longer section passes whatever its further entries
// hold.
bool SectionHolds(const BlobArray<float4>& section, uint32_t count)
{
    if (count == 0)
        return true;
    if (section.m_Data.IsNull() || section.m_Count < count)
        return false;
    return std::all_of(section.Begin(), section.Begin() + count, [](const float4& v) { return IsFinite(v); });
}
} // namespace

// Null means that the record itself could not be allocated. A failed descriptor allocation still
// returns a record, with no descriptors, so callers must look at the array and not just at the
// pointer.
ValueArrayConstant* ValueArrayConstant::CreateEmpty(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::NewRecords<ValueArrayConstant>(allocator);
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* values = memory::NewRecords<ValueConstant>(allocator, count);
    if (values == nullptr)
        return constant; // empty rather than a count without descriptors
    constant->m_ValueArray.m_Count = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i].m_Type = type;
        values[i].m_Index = i;
    }
    constant->m_ValueArray.m_Data.Set(values);
    return constant;
}

// Descriptors are copied with their m_Index unchanged. The shortened list stays free of gaps as
// long as the source hands out each section's slots in rising order; asking for 5 descriptors of a
// source with 3 gives 3.
ValueArrayConstant* ValueArrayConstant::CreateFromBindings(const ValueArrayConstant& source, uint32_t count,
                                                           memory::Allocator& allocator)
{
    const uint32_t available = source.m_ValueArray.m_Data.IsNull() ? 0 : source.m_ValueArray.m_Count;
    // kUnsetType is a placeholder that the copy below overwrites.
    ValueArrayConstant* constant = CreateEmpty(kUnsetType, std::min(count, available), allocator);
    // The copy length is the new record's own count, which can be 0 after a failed allocation even
    // when the source has descriptors.
    if (constant != nullptr && !constant->m_ValueArray.m_Data.IsNull())
        std::copy_n(source.m_ValueArray.Begin(), constant->m_ValueArray.m_Count, constant->m_ValueArray.Begin());
    return constant;
}

void ValueArrayConstant::Destroy(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The reference to the descriptors lives in the record, so they must go before it.
    FreeSection(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

// A linear scan, so the cost grows with the descriptor count; of two descriptors with the same ID,
// the one at the lower position wins.
int32_t ValueArrayConstant::FindValueIndex(uint32_t id) const
{
    const uint32_t count = m_ValueArray.m_Data.IsNull() ? 0 : m_ValueArray.m_Count;
    for (uint32_t i = 0; i < count; ++i)
        if (m_ValueArray[i].m_ID == id)
            return int32_t(i);
    return -1;
}

ValueArray* ValueArray::Create(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* values = memory::NewRecords<ValueArray>(allocator);
    if (values == nullptr)
        return nullptr;
    const SectionCounts counts = CountSections(constant);
    // Section failures are not reported here. FindValueArrayFault reveals them, since it rejects a
    // described section without storage.
    AllocateSection(values->m_BoolValues, counts.boolCount, 1, false, allocator);
    AllocateSection(values->m_IntValues, counts.intCount, 4, int32_t(0), allocator);
    AllocateSection(values->m_FloatValues, counts.floatCount, 4, 0.0f, allocator);
    // The vector sections are aligned to 16 bytes, which aligned SSE loads and stores of a float4
    // require.
    AllocateSection(values->m_PositionValues, counts.positionCount, 16, float4{0, 0, 0, 0}, allocator);
    // The identity rotation, and scale 1 below, make a value nobody writes act as no change; a
    // zero quaternion would not be a rotation at all.
    AllocateSection(values->m_QuaternionValues, counts.quaternionCount, 16, float4{0, 0, 0, 1}, allocator);
    AllocateSection(values->m_ScaleValues, counts.scaleCount, 16, float4{1, 1, 1, 1}, allocator);
    return values;
}

void ValueArray::Destroy(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    FreeSection(values->m_BoolValues, allocator);
    FreeSection(values->m_IntValues, allocator);
    FreeSection(values->m_FloatValues, allocator);
    FreeSection(values->m_PositionValues, allocator);
    FreeSection(values->m_QuaternionValues, allocator);
    FreeSection(values->m_ScaleValues, allocator);
    allocator.Deallocate(values);
}

// The map needs one entry per source descriptor, each either -1 or a valid destination position,
// as entries are not range-checked. When two entries name the same destination, the later source
// descriptor wins.
void ValueArray::CopyByIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map)
{
    const uint32_t count = sourceConstant.m_ValueArray.m_Data.IsNull() ? 0 : sourceConstant.m_ValueArray.m_Count;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (map[i] == -1)
            continue;
        const ValueConstant& from = sourceConstant.m_ValueArray[i];
        const ValueConstant& to = destinationConstant.m_ValueArray[uint32_t(map[i])];
        // The codes themselves are compared, so a bool is not copied to a trigger even though both
        // live in the bool section.
        if (from.m_Type != to.m_Type)
            continue;
        // Map positions pick descriptors, and the descriptors pick slots: a float in source slot 2
        // mapped to a descriptor with slot 0 writes destination float 0 from source float 2.
        switch (from.m_Type)
        {
        case kBoolType:
        case kTriggerType: CopyElement(source.m_BoolValues, from.m_Index, destination.m_BoolValues, to.m_Index); break;
        case kIntType: CopyElement(source.m_IntValues, from.m_Index, destination.m_IntValues, to.m_Index); break;
        case kFloatType: CopyElement(source.m_FloatValues, from.m_Index, destination.m_FloatValues, to.m_Index); break;
        case kPositionType:
            CopyElement(source.m_PositionValues, from.m_Index, destination.m_PositionValues, to.m_Index);
            break;
        case kQuaternionType:
            CopyElement(source.m_QuaternionValues, from.m_Index, destination.m_QuaternionValues, to.m_Index);
            break;
        case kScaleType: CopyElement(source.m_ScaleValues, from.m_Index, destination.m_ScaleValues, to.m_Index); break;
        // Equal codes without storage, such as kUnsetType on both sides, have nothing to copy.
        default: break;
        }
    }
}

void ValueArray::CopyFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                                      const int32_t* triples, ValueArray& destination)
{
    // The pointer test is needed besides the size test, because a section whose allocation failed
    // still reports its count.
    auto store = [](BlobArray<float4>& section, int32_t slot, const float4& value) {
        if (slot >= 0 && uint32_t(slot) < section.Size() && section.Begin() != nullptr)
            section[uint32_t(slot)] = value;
    };
    const uint32_t count = std::min(skeleton.m_Count, pose.m_X.Size());
    for (uint32_t node = 0; node < count; ++node)
    {
        const xform& x = pose.m_X[node];
        // Node 4 reads entries 12, 13 and 14. The product is formed in size_t so that a large node
        // number cannot wrap at 32 bits.
        const int32_t* triple = triples + size_t(node) * 3;
        store(destination.m_PositionValues, triple[0], x.t);
        store(destination.m_QuaternionValues, triple[1], x.q);
        store(destination.m_ScaleValues, triple[2], x.s);
    }
}

// Nodes that are skipped, being before firstNode, at or past count, or mapped to a human node,
// keep what destination already holds.
void ValueArray::CopyToSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                                    const ValueArray& values, const int32_t* triples,
                                    skeleton::SkeletonPose& destination, const int32_t* humanNodes,
                                    uint32_t firstNode)
{
    const uint32_t count = std::min({skeleton.m_Count, defaultPose.m_X.Size(), destination.m_X.Size()});
    auto pick = [](const BlobArray<float4>& section, int32_t slot, const float4& fallback) {
        return slot >= 0 && uint32_t(slot) < section.Size() && section.Begin() != nullptr ? section[uint32_t(slot)]
                                                                                          : fallback;
    };
    for (uint32_t node = firstNode; node < count; ++node)
    {
        if (humanNodes != nullptr && humanNodes[node] != -1)
            continue;
        const int32_t* triple = triples + size_t(node) * 3;
        const xform& fallback = defaultPose.m_X[node];
        xform& x = destination.m_X[node];
        // The fallback is chosen per component: with the triple (-1, 3, -1) the node takes its
        // rotation from slot 3 and its translation and scale from the default pose.
        x.t = pick(values.m_PositionValues, triple[0], fallback.t);
        x.q = pick(values.m_QuaternionValues, triple[1], fallback.q);
        x.s = pick(values.m_ScaleValues, triple[2], fallback.s);
    }
}

ValueArrayMask* ValueArrayMask::Create(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = memory::NewRecords<ValueArrayMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    const SectionCounts counts = CountSections(constant);
    // Flags take the slot numbers of the values they belong to, so the flag of float slot 3 is
    // m_FloatValues[3]. They are single bytes, hence alignment 1.
    AllocateSection(mask->m_IntValues, counts.intCount, 1, false, allocator);
    AllocateSection(mask->m_FloatValues, counts.floatCount, 1, false, allocator);
    AllocateSection(mask->m_PositionValues, counts.positionCount, 1, false, allocator);
    AllocateSection(mask->m_QuaternionValues, counts.quaternionCount, 1, false, allocator);
    AllocateSection(mask->m_ScaleValues, counts.scaleCount, 1, false, allocator);
    return mask;
}

void ValueArrayMask::Destroy(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // Create allocates no bool section, so none is released here.
    FreeSection(mask->m_IntValues, allocator);
    FreeSection(mask->m_FloatValues, allocator);
    FreeSection(mask->m_PositionValues, allocator);
    FreeSection(mask->m_QuaternionValues, allocator);
    FreeSection(mask->m_ScaleValues, allocator);
    allocator.Deallocate(mask);
}

// Needs two passes, as a slot can be judged only against the finished count of its section. Floats
// in slots 0 and 2 give a count of 2, and slot 2 fails; codes without storage are passed over.
const char* FindValueArrayConstantFault(const ValueArrayConstant& constant)
{
    SectionCounts counts = CountSections(constant);
    for (const ValueConstant* value = constant.m_ValueArray.Begin(); value != constant.m_ValueArray.End(); ++value)
        if (const uint32_t* count = counts.For(value->m_Type); count != nullptr && value->m_Index >= *count)
            return "a value's slot lies outside the section of its type";
    return nullptr;
}

const char* FindValueArrayFault(const ValueArray& values, const ValueArrayConstant& constant)
{
    const SectionCounts counts = CountSections(constant);
    // A generic lambda, because the three scalar sections differ in element type. A section the
    // constant does not need may be missing.
    auto holds = [](const auto& section, uint32_t count) {
        return count == 0 || (!section.m_Data.IsNull() && section.m_Count >= count);
    };
    if (!holds(values.m_BoolValues, counts.boolCount) || !holds(values.m_IntValues, counts.intCount) ||
        !holds(values.m_FloatValues, counts.floatCount))
        return "the values hold fewer entries than their descriptors";
    if (!SectionHolds(values.m_PositionValues, counts.positionCount) ||
        !SectionHolds(values.m_QuaternionValues, counts.quaternionCount) ||
        !SectionHolds(values.m_ScaleValues, counts.scaleCount))
        return "the vector values are too few or not finite";
    // Walks the whole float section, beyond the described count too, unlike the vector check
    // above.
    for (const float* f = values.m_FloatValues.Begin(); f != values.m_FloatValues.End(); ++f)
        if (!std::isfinite(*f))
            return "a float value is not finite";
    return nullptr;
}
} // namespace corvalt::animation
