/*
 * Merges the curve bindings of a controller's clips into one sorted map, gives the merged bindings
 * slots by value type, and derives the per-clip curve maps, the value description and the layer
 * masks from them. Create drives this in a fixed order: MergeClipBindings runs over the playable
 * clips, AssignSetBindingSlots then settles slots, and only after that can FillClipBindingMap and
 * BuildSetValueDescription use them. The map and the lists taken from it are temporary; what lasts
 * is copied into arrays from the allocator. A failure on the way hands the partly built object to
 * Destroy.
 */
#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/Clip.h"
#include "Runtime/Animation/corvalt/Names.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace corvalt::animation
{
namespace
{
constexpr int32_t kSetBindingTransformClass = 4;
constexpr int32_t kSetBindingAnimatorClass = 95;
// A float curve of the Animator under this custom type drives no value (the evaluation reads it
// elsewhere).
constexpr int32_t kSetBindingUnvaluedCustomType = 8;

// A state only moves forward while clips are merged: New to Constant or Animated, and Constant to
// Animated. Once one clip animates a binding, no later clip makes it constant again.
enum class SetBindingState : uint8_t
{
    New,
    Constant, // one value, the same in every clip so far
    // Also the state of a transform whose constants differ between clips, and of every binding
    // that is not a transform position, rotation or scale.
    Animated,
};

struct SetBindingEntry
{
    uint32_t valueType = kUnsetType;
    int32_t index = -1;
    int32_t floatCount = -1;
    SetBindingState state = SetBindingState::New;
    float constant[4] = {};
};

struct SetBindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        return AnimationSetBindingLess(a, b);
    }
};
using SetBindingMap = std::map<GenericBinding, SetBindingEntry, SetBindingOrder>;

bool IsTransformValueBinding(const GenericBinding& binding)
{
    return binding.classID == kSetBindingTransformClass && !binding.isPPtrCurve &&
           binding.attribute >= kBindTransformPosition && binding.attribute <= kBindTransformScale;
}

int32_t SetBindingFloatCount(const GenericBinding& binding)
{
    if (!IsTransformValueBinding(binding))
        return 1;
    return binding.attribute == kBindTransformRotation ? 4 : 3;
}

template <class T>
T* NewSetBindingArray(memory::Allocator& allocator, size_t count)
{
    return count != 0 ? memory::NewRecords<T>(allocator, count) : nullptr;
}

// The clip's muscle clip with its curve part, or null when it plays nothing.
const ClipMuscleConstant* PlayableMuscleClip(const PPtr<AnimationClip>& reference)
{
    const AnimationClip* clip = reference.Resolve();
    const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
    return muscle != nullptr && !muscle->m_Clip.IsNull() ? muscle : nullptr;
}

// Adds one clip to the merged map. Curves are numbered by walking the bindings in stored order,
// and c is the number of the current binding's first curve: streamed curves come first, then dense
// ones, then constants. With 10 streamed and 5 dense curves, sampled is 15; a position at c = 15
// takes constants 0 to 2, and a rotation after it, at c = 18, takes 3 to 6.
void MergeClipBindings(const AnimationClip& clip, const ClipMuscleConstant& muscle, SetBindingMap& map)
{
    const Clip& curves = *muscle.m_Clip;
    const uint64_t sampled = uint64_t(curves.m_StreamedClip.curveCount) + curves.m_DenseClip.m_CurveCount;
    const BlobArray<float>& constants = curves.m_ConstantClip.data;
    uint64_t c = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        SetBindingEntry& entry = map.try_emplace(binding).first->second;
        const int32_t floatCount = SetBindingFloatCount(binding);
        // A constant past the stored values is taken as animated rather than read.
        const bool constantTransform = c >= sampled && IsTransformValueBinding(binding) &&
                                       c - sampled + uint64_t(floatCount) <= constants.Size();
        // Curves from the sampled part, bindings that are not transform values and constants that
        // run past the data all count as animated. With 5 constants, a rotation starting at
        // constant 2 needs 6 and fails the test.
        if (!constantTransform)
            entry.state = SetBindingState::Animated;
        else if (entry.state != SetBindingState::Animated)
        {
            const float* values = constants.Begin() + (c - sampled);
            // The first clip sets the reference value and later ones are compared with it byte by
            // byte, so 0.0 against -0.0 makes the binding animated.
            if (entry.state == SetBindingState::New)
            {
                entry.state = SetBindingState::Constant;
                std::memcpy(entry.constant, values, sizeof(float) * size_t(floatCount));
            }
            else if (std::memcmp(entry.constant, values, sizeof(float) * size_t(floatCount)) != 0)
                entry.state = SetBindingState::Animated;
        }
        // Runs for each binding, whatever its state; skipping one would shift the curve numbers of
        // all that follow.
        c += uint64_t(floatCount);
    }
}

// The merged bindings split by how they are stored. An item's position in floats or pptrs equals
// its entry's index, because both grow in the same loop.
struct SetBindingLists
{
    std::vector<GenericBinding> floats, pptrs;
    std::vector<TransformBinding> transforms;
    std::vector<float> constants;
    uint32_t animatedTransforms = 0;
    uint32_t counts[kUnsetType + 1] = {}; // values per type
};

// Types and slots in map order, animated entries before constant ones, and the lists in that order.
SetBindingLists AssignSetBindingSlots(SetBindingMap& map)
{
    // Pointers into the map stay valid because no entry is added or removed after this point, and
    // std::map does not move its nodes.
    std::vector<SetBindingMap::value_type*> ordered;
    ordered.reserve(map.size());
    for (SetBindingState state : {SetBindingState::Animated, SetBindingState::Constant})
        for (SetBindingMap::value_type& item : map)
            if (item.second.state == state)
                ordered.push_back(&item);

    SetBindingLists lists;
    // Suppose the clips animate positions A and B and hold position C constant: A and B get
    // position slots 0 and 1, C gets 2, and animatedTransforms ends at 2 if no rotation or scale
    // is animated.
    for (SetBindingMap::value_type* item : ordered)
    {
        const GenericBinding& binding = item->first;
        SetBindingEntry& entry = item->second;
        entry.floatCount = SetBindingFloatCount(binding);
        if (IsTransformValueBinding(binding))
            entry.valueType = binding.attribute == kBindTransformScale      ? kScaleType
                              : binding.attribute == kBindTransformRotation ? kQuaternionType
                                                                            : kPositionType;
        else if (binding.isPPtrCurve)
            entry.valueType = kIntType;
        else if (binding.classID == kSetBindingAnimatorClass &&
                 binding.customType == kSetBindingUnvaluedCustomType)
            entry.valueType = kUnsetType;
        else
            entry.valueType = kFloatType;
        // An unvalued binding takes no slot and enters no list, yet keeps its floatCount of 1
        // because its curve still counts in the clip's numbering.
        if (entry.valueType != kUnsetType)
            entry.index = int32_t(lists.counts[entry.valueType]++);

        if (IsTransformValueBinding(binding))
        {
            lists.transforms.push_back({binding.path, binding.attribute});
            if (entry.state == SetBindingState::Animated)
                lists.animatedTransforms = uint32_t(lists.transforms.size());
            else
                lists.constants.insert(lists.constants.end(), entry.constant,
                                       entry.constant + entry.floatCount);
        }
        else if (binding.isPPtrCurve)
            lists.pptrs.push_back(binding);
        else if (entry.valueType != kUnsetType)
            lists.floats.push_back(binding);
    }
    return lists;
}

// Writes, for each slot of each type, the number of the first of the clip's curves that drive it,
// or -1 when the clip has no such binding. Needs the slots and float counts from
// AssignSetBindingSlots.
bool FillClipBindingMap(const AnimationClip& clip, const ClipMuscleConstant& muscle, const SetBindingMap& map,
                        const SetBindingLists& lists, memory::Allocator& allocator, ClipBindingMap& out,
                        uint32_t& curveCount)
{
    int16_t* maps[kUnsetType + 1] = {};
    for (uint32_t type : {kPositionType, kQuaternionType, kScaleType, kFloatType, kIntType})
    {
        const uint32_t count = lists.counts[type];
        maps[type] = NewSetBindingArray<int16_t>(allocator, count);
        if (count != 0 && maps[type] == nullptr)
            return false;
        std::fill_n(maps[type], count, int16_t(-1));
    }
    out.m_PositionCurves = maps[kPositionType];
    out.m_QuaternionCurves = maps[kQuaternionType];
    out.m_ScaleCurves = maps[kScaleType];
    out.m_FloatCurves = maps[kFloatType];
    out.m_IntCurves = maps[kIntType];

    uint64_t c = 0, animatedEnd = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        // The lookup cannot miss, since MergeClipBindings inserted each binding of this clip; a
        // clip that was not merged would dereference end().
        const SetBindingEntry& entry = map.find(binding)->second;
        // A curve number past what the maps hold drives nothing.
        if (entry.index >= 0 && maps[entry.valueType] != nullptr && c <= uint64_t(INT16_MAX))
            maps[entry.valueType][entry.index] = int16_t(c);
        c += uint64_t(entry.floatCount);
        // Trailing constant bindings are left out of the count. A clip with an animated position,
        // a constant rotation and an animated float ends at 3 + 4 + 1 = 8; with the float first
        // and the rotation last it ends at 4.
        if (entry.state == SetBindingState::Animated)
            animatedEnd = c;
    }
    // Starts at -1 so that a clip whose muscle indices are all -1 asks for 0 curves. An index of
    // 20 raises the count to at least 21, even when animatedEnd is lower.
    int64_t lastMuscle = -1;
    for (uint32_t i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
        lastMuscle = std::max<int64_t>(lastMuscle, muscle.m_IndexArray[i]);
    curveCount =
        uint32_t(std::min<uint64_t>(std::max<uint64_t>(animatedEnd, uint64_t(lastMuscle + 1)), UINT32_MAX));

    const auto& table = clip.m_ClipBindingConstant.pptrCurveMapping;
    int32_t* integers = NewSetBindingArray<int32_t>(allocator, table.Size());
    if (table.Size() != 0 && integers == nullptr)
        return false;
    for (uint32_t i = 0; i < table.Size(); ++i)
        integers[i] = table[i].GetInstanceID();
    out.m_IntegerTable = integers;
    out.m_IntegerTableCount = table.Size();
    out.m_CurveCount = curveCount;
    return true;
}

// Lists floats, then references, then transforms. The index given to each value must match the
// slot from AssignSetBindingSlots, as the clip maps are filled by that slot.
ValueArrayConstant* BuildSetValueDescription(const SetBindingLists& lists, memory::Allocator& allocator)
{
    const uint32_t total = uint32_t(lists.floats.size() + lists.pptrs.size() + lists.transforms.size());
    ValueArrayConstant* values = ValueArrayConstant::CreateEmpty(kFloatType, total, allocator);
    if (values == nullptr)
        return nullptr;
    uint32_t v = 0;
    for (uint32_t i = 0; i < lists.floats.size(); ++i, ++v)
        values->m_ValueArray[v] = {lists.floats[i].attribute, 0, kFloatType, i};
    for (uint32_t i = 0; i < lists.pptrs.size(); ++i, ++v)
        values->m_ValueArray[v] = {lists.pptrs[i].attribute, 0, kIntType, i};
    uint32_t next[kUnsetType + 1] = {};
    for (const TransformBinding& transform : lists.transforms)
    {
        const uint32_t type = transform.attribute == kBindTransformScale      ? kScaleType
                              : transform.attribute == kBindTransformRotation ? kQuaternionType
                                                                              : kPositionType;
        values->m_ValueArray[v++] = {transform.path, 0, type, next[type]++};
    }
    return values;
}

BlobArray<bool>* SetMaskSection(ValueArrayMask& mask, uint32_t type)
{
    switch (type)
    {
    case kFloatType:
        return &mask.m_FloatValues;
    case kIntType:
        return &mask.m_IntValues;
    case kPositionType:
        return &mask.m_PositionValues;
    case kQuaternionType:
        return &mask.m_QuaternionValues;
    case kScaleType:
        return &mask.m_ScaleValues;
    default:
        return nullptr;
    }
}

// Marks which values the layer drives. Without a skeleton mask, or with an empty one, that is all
// of them; otherwise floats stay enabled and a transform needs an element with its path hash and a
// weight above 0.
ValueArrayMask* BuildLayerMask(const LayerConstant& layer, const ValueArrayConstant& values,
                               memory::Allocator& allocator)
{
    ValueArrayMask* mask = ValueArrayMask::Create(values, allocator);
    if (mask == nullptr)
        return nullptr;
    const SkeletonMask* skeleton = layer.m_SkeletonMask.IsNull() ? nullptr : layer.m_SkeletonMask.Get();
    const bool everything = skeleton == nullptr || skeleton->m_Data.Size() == 0;
    for (const ValueConstant* value = values.m_ValueArray.Begin(); value != values.m_ValueArray.End();
         ++value)
    {
        bool enabled = everything || value->m_Type == kFloatType;
        // When everything is true, enabled starts true and the condition stops at once, which
        // keeps a null skeleton from being read.
        for (uint32_t e = 0; !enabled && e < skeleton->m_Data.Size(); ++e)
            enabled = skeleton->m_Data[e].m_Weight > 0 && skeleton->m_Data[e].m_PathHash == value->m_ID;
        BlobArray<bool>* section = SetMaskSection(*mask, value->m_Type);
        if (section != nullptr && value->m_Index < section->Size() && !section->m_Data.IsNull())
            (*section)[value->m_Index] = enabled;
    }
    return mask;
}

template <class T>
T* CopySetBindingList(const std::vector<T>& list, memory::Allocator& allocator, bool& failed)
{
    T* copy = NewSetBindingArray<T>(allocator, list.size());
    failed |= !list.empty() && copy == nullptr;
    if (copy != nullptr)
        std::copy(list.begin(), list.end(), copy);
    return copy;
}
} // namespace

// Defines both the merge key and the slot order: two bindings that are equal under it share one
// entry. For transforms that means attribute and path alone; the other fields do not separate
// them.
bool AnimationSetBindingLess(const GenericBinding& a, const GenericBinding& b)
{
    if (a.classID == kSetBindingTransformClass && b.classID == kSetBindingTransformClass)
    {
        if (a.attribute != b.attribute)
            return a.attribute < b.attribute;
        return a.path < b.path;
    }
    // Mapped to -1, the Transform class sorts before classes with lower numbers, such as 1, and
    // stays ahead of any non-negative class.
    const int32_t classA = a.classID == kSetBindingTransformClass ? -1 : a.classID;
    const int32_t classB = b.classID == kSetBindingTransformClass ? -1 : b.classID;
    if (classA != classB)
        return classA < classB;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return a.attribute < b.attribute;
}

AnimationSetBindings* AnimationSetBindings::Create(const ControllerConstant* controller,
                                                   const std::vector<PPtr<AnimationClip>>& clips,
                                                   memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    AnimationSetBindings* bindings = memory::NewRecords<AnimationSetBindings>(allocator);
    if (bindings == nullptr)
        return nullptr;
    const uint32_t clipCount = uint32_t(std::min<size_t>(clips.size(), UINT32_MAX));
    AnimationSet* set = CreateAnimationSet(*controller, clipCount, allocator);
    bindings->m_AnimationSet = set;
    bindings->m_ClipBindings = NewSetBindingArray<ClipBindingMap>(allocator, clipCount);
    // The loops below index m_Clips and m_ClipBindings with the same i, so both need clipCount
    // elements. No clips at all is valid and leaves m_ClipBindings null.
    if (set == nullptr || set->m_ClipCount != clipCount ||
        (clipCount != 0 && bindings->m_ClipBindings == nullptr))
    {
        Destroy(bindings, allocator);
        return nullptr;
    }
    set->m_IntegerTableStride = 4;

    // Each clip is resolved once: resolving may load it.
    std::vector<const AnimationClip*> resolved(clipCount, nullptr);
    SetBindingMap map;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        set->m_Clips[i].m_ClipID = int32_t(i);
        if (const ClipMuscleConstant* muscle = PlayableMuscleClip(clips[i]))
        {
            resolved[i] = clips[i].Resolve();
            set->m_Clips[i].m_Clip = muscle;
            MergeClipBindings(*resolved[i], *muscle, map);
        }
    }
    // Must wait until all clips are merged: the last clip can still turn a constant into an
    // animated binding or add one that sorts before the others.
    const SetBindingLists lists = AssignSetBindingSlots(map);

    bool failed = false;
    for (uint32_t i = 0; i < clipCount && !failed; ++i)
        if (resolved[i] != nullptr)
            failed = !FillClipBindingMap(*resolved[i], *set->m_Clips[i].m_Clip, map, lists, allocator,
                                         bindings->m_ClipBindings[i], set->m_Clips[i].m_BoundCurveCount);

    set->m_AnimatedValues = failed ? nullptr : BuildSetValueDescription(lists, allocator);
    failed |= set->m_AnimatedValues == nullptr;
    for (uint32_t l = 0; !failed && l < set->m_LayerCount; ++l)
    {
        set->m_LayerMasks[l] =
            BuildLayerMask(*controller->m_LayerArray[l], *set->m_AnimatedValues, allocator);
        failed = set->m_LayerMasks[l] == nullptr;
    }
    if (!failed)
    {
        for (uint32_t i = 0; i < lists.floats.size(); ++i)
            if (lists.floats[i].classID == kSetBindingAnimatorClass && !controller->m_Values.IsNull())
            {
                // Links a controller parameter to the float slot whose curve has the same ID; i is
                // that slot because floats holds the values of kFloatType in order.
                const int32_t parameter = controller->m_Values->FindValueIndex(lists.floats[i].attribute);
                if (parameter >= 0 && uint32_t(parameter) < set->m_ParameterCount &&
                    set->m_ParameterMap != nullptr)
                    set->m_ParameterMap[parameter] = int32_t(i);
            }
        // FindValueIndex gives a position in the whole value list, while the stored slot counts
        // within the value's type, hence the step through m_Index.
        const int32_t gravity =
            set->m_AnimatedValues->FindValueIndex(GetBuiltinNameID(kGravityWeightNameIndex));
        set->m_GravityWeightSlot =
            gravity < 0 ? -1 : int32_t(set->m_AnimatedValues->m_ValueArray[gravity].m_Index);

        bindings->m_FloatBindings = CopySetBindingList(lists.floats, allocator, failed);
        bindings->m_FloatBindingCount = uint32_t(lists.floats.size());
        bindings->m_PPtrBindings = CopySetBindingList(lists.pptrs, allocator, failed);
        bindings->m_PPtrBindingCount = uint32_t(lists.pptrs.size());
        bindings->m_TransformBindings = CopySetBindingList(lists.transforms, allocator, failed);
        bindings->m_TransformBindingCount = uint32_t(lists.transforms.size());
        bindings->m_ConstantValues = CopySetBindingList(lists.constants, allocator, failed);
        bindings->m_ConstantValueCount = uint32_t(lists.constants.size());
        bindings->m_AnimatedTransformCount = lists.animatedTransforms;
    }
    if (failed)
    {
        Destroy(bindings, allocator);
        return nullptr;
    }
    return bindings;
}

void AnimationSetBindings::Destroy(AnimationSetBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    const uint32_t clipCount =
        bindings->m_AnimationSet != nullptr ? bindings->m_AnimationSet->m_ClipCount : 0;
    for (uint32_t i = 0; bindings->m_ClipBindings != nullptr && i < clipCount; ++i)
    {
        ClipBindingMap& map = bindings->m_ClipBindings[i];
        // The arrays inside each map are separate allocations and have to go before
        // m_ClipBindings, which holds the pointers to them.
        for (const void* array : {(const void*)map.m_PositionCurves, (const void*)map.m_QuaternionCurves,
                                  (const void*)map.m_ScaleCurves, (const void*)map.m_FloatCurves,
                                  (const void*)map.m_IntCurves, (const void*)map.m_IntegerTable})
            allocator.Deallocate(const_cast<void*>(array));
    }
    allocator.Deallocate(bindings->m_ClipBindings);
    allocator.Deallocate(bindings->m_FloatBindings);
    allocator.Deallocate(bindings->m_PPtrBindings);
    allocator.Deallocate(bindings->m_TransformBindings);
    allocator.Deallocate(bindings->m_ConstantValues);
    DestroyAnimationSet(bindings->m_AnimationSet, allocator);
    allocator.Deallocate(bindings);
}
} // namespace corvalt::animation
