/*
 * Resolves an animation set's stored bindings against the transforms below a root, and later
 * writes evaluated values back to those transforms. Both factories fill a Targets lookup and pass
 * it to Create, which allocates the set and its arrays, seeds a value array from the bound
 * objects' present state and registers a callback on each bound object. WriteTransforms and
 * WriteRootTransform then read a value array through the slot indices that Create handed out. The
 * curves hold raw object pointers, so the callback resets them when a target is destroyed, and
 * Destroy removes the callbacks before it releases the memory they refer to.
 */
#include "Runtime/Animation/Binding/GenericBindingSet.h"

#include "Runtime/Animation/Binding/AvatarBindingSet.h"
#include "Runtime/Animation/Binding/TransformPaths.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

using namespace corvalt::animation;
using corvalt::BlobArray;
using corvalt::OffsetPtr;
namespace skeleton = corvalt::skeleton;

namespace
{
constexpr int kGenericSetRectTransformClassID = 224;
// A constant transform value this close to the bound transform's needs no writing.
constexpr float kGenericSetConstantTolerance = 1e-5f;

// The first transform met at each path below the root.
using GenericSetPathMap = std::unordered_map<uint32_t, Transform*>;

GenericSetPathMap CollectGenericSetPaths(Transform& root)
{
    GenericSetPathMap paths;
    VisitTransformPaths(root, [&](Transform& transform, uint32_t pathHash) {
        // try_emplace leaves an existing entry alone, so when two transforms share a path the
        // first one visited keeps it; a plain assignment would let the last one win.
        paths.try_emplace(pathHash, &transform);
        return true;
    });
    return paths;
}

Transform* FindGenericSetPath(const GenericSetPathMap& paths, uint32_t pathHash)
{
    const auto found = paths.find(pathHash);
    return found != paths.end() ? found->second : nullptr;
}

// Floats that one binding takes up in the packed constant array. Every attribute other than
// rotation counts as 3.
uint32_t GenericSetValueCount(uint32_t attribute)
{
    return attribute == kBindTransformRotation ? 4 : 3;
}

// The transform's current local value of the attribute as 4 floats (x, y, z, 0 or the quaternion).
corvalt::float4 GenericSetLocalValue(const Transform& transform, uint32_t attribute)
{
    if (attribute == kBindTransformRotation)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        return {q.x, q.y, q.z, q.w};
    }
    // Anything that is neither rotation nor scale reads the position.
    const Vector3f& v = attribute == kBindTransformScale ? transform.GetLocalScale() : transform.GetLocalPosition();
    return {v.x, v.y, v.z, 0};
}

// How many leading transform bindings must be written: all animated ones, and the constant ones up
// to the last whose value differs from the current one (current(binding) is empty where the path
// has no transform or node).
template <class Current>
uint32_t CountTransformBindingsToWrite(const AnimationSetBindings& bindings, Current&& current)
{
    // The result is a prefix length, not a count of differing bindings. With 5 animated bindings
    // and constants at 5, 6 and 7 of which only 6 differs, the result is 7: binding 5 is written
    // although it matches, and binding 7 is dropped.
    uint32_t count = bindings.m_AnimatedTransformCount;
    uint32_t consumed = 0;
    for (uint32_t i = bindings.m_AnimatedTransformCount; i < bindings.m_TransformBindingCount; ++i)
    {
        const TransformBinding& binding = bindings.m_TransformBindings[i];
        const uint32_t n = GenericSetValueCount(binding.attribute);
        if (consumed + n > bindings.m_ConstantValueCount)
            return bindings.m_TransformBindingCount; // constants missing: keep everything
        // Constants lie back to back in binding order, so a position, a rotation and a scale start
        // at 0, 3 and 7. The offset has to advance before the test for a missing target below, or
        // every later binding would be compared with the wrong floats.
        const float* constant = bindings.m_ConstantValues + consumed;
        consumed += n;
        const std::optional<corvalt::float4> value = current(binding);
        if (!value)
            continue;
        // Components are compared one by one, and the negated test makes a NaN count as a
        // difference, so such a binding is kept. A quaternion stored with the opposite sign also
        // counts as different, even though it is the same orientation.
        const float components[4] = {value->x, value->y, value->z, value->w};
        for (uint32_t c = 0; c < n; ++c)
            if (!(std::fabs(components[c] - constant[c]) < kGenericSetConstantTolerance))
            {
                count = i + 1;
                break;
            }
    }
    return count;
}

// A count of 0 gives null without counting as a failure. A failed allocation is added to the flag
// and never clears it, so Create can request all its arrays and test the flag once.
template <class T>
T* NewGenericSetArray(corvalt::memory::Allocator& allocator, size_t count, bool& failed)
{
    if (count == 0)
        return nullptr;
    T* records = corvalt::memory::NewRecords<T>(allocator, count);
    failed |= records == nullptr;
    return records;
}

// Picks the value section of the attribute and returns the element at index, or null when the
// index is negative, the section has no data or the index is past its end. Callers rely on this to
// pass -1 for a channel that was never bound.
corvalt::float4* GenericSetTransformSlot(ValueArray& values, uint32_t attribute, int32_t index)
{
    BlobArray<corvalt::float4>& section = attribute == kBindTransformPosition ? values.m_PositionValues
                                          : attribute == kBindTransformRotation ? values.m_QuaternionValues
                                                                                : values.m_ScaleValues;
    if (index < 0 || section.m_Data.IsNull() || uint32_t(index) >= section.Size())
        return nullptr;
    return &section[uint32_t(index)];
}

const corvalt::float4* GenericSetTransformSlot(const ValueArray& values, uint32_t attribute, int32_t index)
{
    // The cast only reuses the lookup: the other overload writes nothing, and the element is
    // handed back as const.
    return GenericSetTransformSlot(const_cast<ValueArray&>(values), attribute, index);
}

// One channel's value into the transform's local value, through the setters that keep only real
// changes and collect the change bit.
void WriteGenericSetChannel(Transform& transform, uint32_t attribute, const corvalt::float4& value)
{
    // Blending can leave a quaternion off unit length, so rotation is normalized before it reaches
    // the transform. The fourth float of a position or scale is ignored.
    if (attribute == kBindTransformRotation)
        transform.SetLocalRotationWithoutNotify(NormalizeSafe(Quaternionf(value.x, value.y, value.z, value.w)));
    else if (attribute == kBindTransformScale)
        transform.SetLocalScaleWithoutNotify(Vector3f(value.x, value.y, value.z));
    else
        transform.SetLocalPositionWithoutNotify(Vector3f(value.x, value.y, value.z));
}

// Whether the layer's skeleton mask enables the node of that ID: its first element of the ID has a
// weight above 0.
bool LayerMaskEnablesNode(const LayerConstant& layer, uint32_t nodeID)
{
    if (layer.m_SkeletonMask.IsNull())
        return false;
    const SkeletonMask& mask = *layer.m_SkeletonMask;
    // The first element with a matching ID decides. A later duplicate with a positive weight is
    // not looked at, and an ID that is absent counts as disabled.
    for (uint32_t e = 0; e < mask.m_Data.Size() && !mask.m_Data.m_Data.IsNull(); ++e)
        if (mask.m_Data[e].m_PathHash == nodeID)
            return mask.m_Data[e].m_Weight > 0;
    return false;
}

// Properties, on the game object of the transform find gives their path, each starting from its
// current value.
template <class Value, class Find, class BindCurve, class Read>
void BindGenericSetProperties(const GenericBinding* bindings, BoundCurve* curves, uint32_t count, const Find& find,
                              BlobArray<Value>& section, BindCurve bind, Read read)
{
    // Property curve i owns slot i of its section, unlike transform channels, which use a running
    // index per attribute. A curve past the end of the section is still bound, but its starting
    // value is not stored.
    const uint32_t slots = section.m_Data.IsNull() ? 0 : section.Size();
    for (uint32_t i = 0; i < count; ++i)
        if (Transform* transform = find.Find(bindings[i].path))
        {
            // The binding code is ignored and the kind is tested instead. A failed bind leaves the
            // curve as it was, so this works only if the curves arrive with kind 0.
            bind(bindings[i], *transform, curves[i]);
            if (curves[i].kind != 0 && i < slots)
                section[i] = read(curves[i]);
        }
}

void FillGenericSetLayerFlags(const AvatarConstant& avatar, const ControllerConstant& controller,
                              GenericBindingValues& values)
{
    const skeleton::Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
    // The ID stays 0 unless the root motion bone index is valid for the skeleton and the skeleton
    // has an ID table; the masks are then searched for 0.
    uint32_t rootID = 0;
    if (avatar.m_RootMotionBoneIndex >= 0 && avatarSkeleton != nullptr &&
        uint32_t(avatar.m_RootMotionBoneIndex) < avatarSkeleton->m_Count && !avatarSkeleton->m_ID.IsNull())
        rootID = avatarSkeleton->m_ID.Get()[avatar.m_RootMotionBoneIndex];
    for (uint32_t l = 0; l < values.m_LayerCount; ++l)
    {
        const OffsetPtr<LayerConstant>& layer = controller.m_LayerArray[l];
        values.m_LayerRootFlags[l] = !layer.IsNull() && LayerMaskEnablesNode(*layer, rootID) ? 1 : 0;
    }
}
} // namespace

// The path lookup used while a set is being built. It lives on the factory's stack and is passed
// to Create by reference, so its maps and raw pointers last only for that call; the set keeps just
// the transforms found through it.
struct GenericBindingSet::Targets
{
    // With a hierarchy: the first transform at each path. Without: the first transform below the
    // root of each skeleton node, by its skeleton name.
    bool m_Hierarchy = true;
    GenericSetPathMap m_ByPath;
    std::unordered_map<int32_t, Transform*> m_ByNode;
    const skeleton::Skeleton* m_Skeleton = nullptr;
    const skeleton::SkeletonPose* m_Pose = nullptr; // the avatar's, when it covers every node

    int32_t NodeOf(uint32_t path) const { return m_Skeleton != nullptr ? skeleton::FindNodeByID(*m_Skeleton, path) : -1; }

    Transform* Find(uint32_t path) const
    {
        if (m_Hierarchy)
            return FindGenericSetPath(m_ByPath, path);
        // A path without a node gives -1, which is never a key because CreateForSkeleton inserts
        // only indices from 0 up. The keys come from FindSkeletonName and are looked up by node
        // index, so both must number the nodes alike.
        const auto found = m_ByNode.find(NodeOf(path));
        return found != m_ByNode.end() ? found->second : nullptr;
    }

    // The value a constant transform binding is compared with: the bound transform's local value,
    // or without a hierarchy the avatar's pose at the path's node.
    std::optional<corvalt::float4> CurrentValue(const TransformBinding& binding) const
    {
        if (m_Hierarchy)
        {
            const Transform* transform = Find(binding.path);
            return transform != nullptr ? std::optional(GenericSetLocalValue(*transform, binding.attribute))
                                        : std::nullopt;
        }
        const int32_t node = NodeOf(binding.path);
        if (node < 0 || m_Pose == nullptr)
            return std::nullopt;
        // The index needs no check against the pose size, because CreateForSkeleton sets m_Pose
        // only when the pose has an entry for each node.
        const corvalt::xform& x = m_Pose->m_X[uint32_t(node)];
        return binding.attribute == kBindTransformRotation ? x.q : binding.attribute == kBindTransformScale ? x.s : x.t;
    }
};

namespace
{
const skeleton::Skeleton* AvatarSkeletonOf(const AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
}
} // namespace

GenericBindingSet* GenericBindingSet::CreateForHierarchy(const AnimationSetBindings& bindings, Transform& root,
                                                         const AvatarConstant& avatar,
                                                         const ControllerConstant& controller,
                                                         bool constantClipOptimization,
                                                         corvalt::memory::Allocator& allocator)
{
    Targets targets;
    targets.m_ByPath = CollectGenericSetPaths(root);
    // Transforms are found by path here, but the skeleton is still needed: Create uses it to map
    // each binding to its node in m_SkeletonBindings.
    targets.m_Skeleton = AvatarSkeletonOf(avatar);
    return Create(bindings, root, avatar, controller, constantClipOptimization, allocator, targets);
}

GenericBindingSet* GenericBindingSet::CreateForSkeleton(const AnimationSetBindings& bindings, Transform& root,
                                                        const AvatarConstant& avatar,
                                                        const ControllerConstant& controller,
                                                        bool constantClipOptimization,
                                                        corvalt::memory::Allocator& allocator)
{
    Targets targets;
    targets.m_Hierarchy = false;
    targets.m_Skeleton = AvatarSkeletonOf(avatar);
    const skeleton::SkeletonPose* pose = avatar.m_AvatarSkeletonPose.IsNull() ? nullptr : avatar.m_AvatarSkeletonPose.Get();
    // A pose that is missing or shorter than the skeleton is not used. Constant bindings then have
    // no value to compare with, so they do not extend the range of kept bindings, and the value
    // array is not seeded from the pose.
    if (targets.m_Skeleton != nullptr && pose != nullptr && !pose->m_X.m_Data.IsNull() &&
        pose->m_X.Size() >= targets.m_Skeleton->m_Count)
        targets.m_Pose = pose;
    VisitTransformPaths(root, [&](Transform& transform, uint32_t pathHash) {
        const int32_t nameIndex = FindSkeletonName(avatar, pathHash);
        // A transform whose hash is not among the skeleton's names is left out, so float and
        // object-reference bindings on it stay unbound.
        if (nameIndex >= 0)
            targets.m_ByNode.try_emplace(nameIndex, &transform);
        return true;
    });
    return Create(bindings, root, avatar, controller, constantClipOptimization, allocator, targets);
}

GenericBindingSet* GenericBindingSet::Create(const AnimationSetBindings& bindings, Transform& root,
                                             const AvatarConstant& avatar, const ControllerConstant& controller,
                                             bool constantClipOptimization, corvalt::memory::Allocator& allocator,
                                             const Targets& targets)
{
    const AnimationSet* animationSet = bindings.m_AnimationSet;
    // The value array is laid out from m_AnimatedValues, so without it no set can be made and the
    // result is null.
    if (animationSet == nullptr || animationSet->m_AnimatedValues == nullptr)
        return nullptr;
    GenericBindingSet* set = corvalt::memory::NewRecords<GenericBindingSet>(allocator);
    if (set == nullptr)
        return nullptr;
    const auto current = [&targets](const TransformBinding& binding) { return targets.CurrentValue(binding); };
    const uint32_t kept =
        constantClipOptimization ? CountTransformBindingsToWrite(bindings, current) : bindings.m_TransformBindingCount;
    // True only when the optimization ran and no constant binding had to be kept. With the
    // optimization off it stays false, even for a set without constants.
    set->m_AllAnimated = constantClipOptimization && kept == bindings.m_AnimatedTransformCount;
    // Without a hierarchy no transform is written: the values drive the skeleton.
    const uint32_t written = targets.m_Hierarchy ? kept : 0;

    const skeleton::Skeleton* avatarSkeleton = targets.m_Skeleton;
    GenericBindingValues& values = set->m_Values;
    values.m_SkeletonNodeCount = avatarSkeleton != nullptr ? avatarSkeleton->m_Count : 0;
    values.m_LayerCount = controller.m_LayerArray.Size();
    bool failed = false;
    set->m_TransformBindings = NewGenericSetArray<BoundCurve>(allocator, written, failed);
    set->m_FloatBindings = NewGenericSetArray<BoundCurve>(allocator, bindings.m_FloatBindingCount, failed);
    set->m_PPtrBindings = NewGenericSetArray<BoundCurve>(allocator, bindings.m_PPtrBindingCount, failed);
    values.m_SkeletonBindings = NewGenericSetArray<int32_t>(allocator, size_t(values.m_SkeletonNodeCount) * 3, failed);
    values.m_LayerRootFlags = NewGenericSetArray<uint8_t>(allocator, values.m_LayerCount, failed);
    values.m_Values = ValueArray::Create(*animationSet->m_AnimatedValues, allocator);
    if (failed || values.m_Values == nullptr)
    {
        Destroy(set, allocator);
        return nullptr;
    }
    // The counts are set only after every array exists. Destroy walks the curves by count, so on
    // the failure path above they must still be 0, or it would read through an array that was not
    // allocated.
    set->m_TransformCount = written;
    set->m_FloatCount = bindings.m_FloatBindingCount;
    set->m_PPtrCount = bindings.m_PPtrBindingCount;
    // Three entries per node, for position, rotation and scale; -1 marks a channel that no kept
    // binding drives.
    std::fill_n(values.m_SkeletonBindings, size_t(values.m_SkeletonNodeCount) * 3, -1);
    FillGenericSetLayerFlags(avatar, controller, values);

    // Transform channels, with one running value index per attribute. Every binding's bind-time
    // value is read, kept or not, so that evaluation blends against the pose.
    int32_t running[kBindTransformScale + 1] = {-1, -1, -1, -1};
    for (uint32_t i = 0; i < bindings.m_TransformBindingCount; ++i)
    {
        const TransformBinding& binding = bindings.m_TransformBindings[i];
        const uint32_t attribute = binding.attribute;
        // Skipped before the running index moves, since the attribute indexes that array. The
        // curve of such a binding stays unbound.
        if (attribute < kBindTransformPosition || attribute > kBindTransformScale)
            continue;
        // Counts each valid binding of the attribute, including those that find no transform or
        // are not written, so that indices stay in step with the value sections. Position A,
        // rotation A, position B get 0, 0 and 1.
        const int32_t index = ++running[attribute];
        Transform* transform = targets.m_Hierarchy ? targets.Find(binding.path) : nullptr;
        if (transform != nullptr)
            if (corvalt::float4* slot = GenericSetTransformSlot(*values.m_Values, attribute, index))
                *slot = GenericSetLocalValue(*transform, attribute);
        if (i >= kept)
            continue;
        const int32_t node = targets.NodeOf(binding.path);
        // Node 2 with a rotation lands at 2 * 3 + 1 = 7.
        if (node >= 0 && uint32_t(node) < values.m_SkeletonNodeCount)
            values.m_SkeletonBindings[size_t(node) * 3 + (attribute - 1)] = index;
        // Without a hierarchy written is 0, so each binding stops here: its node entry is filled,
        // but there is no curve array to write to.
        if (i >= written)
            continue;
        // Kind and index are stored even when no transform was found; the null target is what
        // makes WriteTransforms pass over the curve.
        BoundCurve& bound = set->m_TransformBindings[i];
        bound.kind = int32_t(attribute);
        bound.index = index;
        bound.targetObject = transform;
        if (transform == nullptr)
            continue;
        // Any bound channel marks both position and rotation as changing, while scale is marked
        // only when a scale channel is bound.
        set->m_ChangeMask |= kPositionChanged | kRotationChanged;
        if (attribute == kBindTransformScale)
            set->m_ChangeMask |= kScaleChanged;
        if (transform->GetClassID() == kGenericSetRectTransformClassID)
            set->m_HasRectTransform = true;
        // The root's slots are kept apart so that WriteRootTransform can apply them on their own
        // when WriteTransforms is told to leave the root out. If a channel is bound twice, the
        // last index stays.
        if (transform == &root)
        {
            int32_t& rootIndex = attribute == kBindTransformPosition   ? set->m_Root.m_Position
                                 : attribute == kBindTransformRotation ? set->m_Root.m_Rotation
                                                                       : set->m_Root.m_Scale;
            rootIndex = index;
        }
    }

    // Without a hierarchy the transform values start from the avatar's pose.
    if (!targets.m_Hierarchy && targets.m_Pose != nullptr)
        ValueArray::CopyFromSkeletonPose(*avatarSkeleton, *targets.m_Pose, values.m_SkeletonBindings, *values.m_Values);
    // Both property lists resolve through the same lookup as the transforms. They are read before
    // the parameter defaults are copied, so a default replaces whatever was read into the same
    // slot.
    BindGenericSetProperties(bindings.m_FloatBindings, set->m_FloatBindings, set->m_FloatCount, targets,
                             values.m_Values->m_FloatValues, &BindFloatCurve, &GetBoundFloatValue);
    BindGenericSetProperties(bindings.m_PPtrBindings, set->m_PPtrBindings, set->m_PPtrCount, targets,
                             values.m_Values->m_IntValues, &BindPPtrCurve, &GetBoundPPtrValue);
    // Parameter curves start at their parameters' defaults.
    if (!controller.m_Values.IsNull() && !controller.m_DefaultValues.IsNull() && animationSet->m_ParameterMap != nullptr &&
        animationSet->m_ParameterCount <= controller.m_Values->m_ValueArray.Size())
        ValueArray::CopyByIndexMap(*controller.m_Values, *controller.m_DefaultValues, *animationSet->m_AnimatedValues,
                                   *values.m_Values, animationSet->m_ParameterMap);
    // Runs last, once all curves have their final targets; the earlier exits therefore leave no
    // callback behind. The set's address is the callback's user data, so the set must not move
    // from here on.
    set->WatchTargets();
    return set;
}

void GenericBindingSet::Destroy(GenericBindingSet* set, corvalt::memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // Must come first: the callbacks hold a pointer to the set, and removing them walks the curve
    // arrays that are freed below.
    set->ReleaseObjects();
    ValueArray::Destroy(set->m_Values.m_Values, allocator);
    allocator.Deallocate(set->m_Values.m_SkeletonBindings);
    allocator.Deallocate(set->m_Values.m_LayerRootFlags);
    allocator.Deallocate(set->m_TransformBindings);
    allocator.Deallocate(set->m_FloatBindings);
    allocator.Deallocate(set->m_PPtrBindings);
    allocator.Deallocate(set);
}

namespace
{
// Visits the transform, float and object-reference curves in that order. The set is const, but the
// curves behind its pointers are not, so a visitor may change them.
template <class Visit>
void ForEachGenericSetCurve(const GenericBindingSet& set, Visit&& visit)
{
    for (uint32_t i = 0; i < set.m_TransformCount; ++i)
        visit(set.m_TransformBindings[i]);
    for (uint32_t i = 0; i < set.m_FloatCount; ++i)
        visit(set.m_FloatBindings[i]);
    for (uint32_t i = 0; i < set.m_PPtrCount; ++i)
        visit(set.m_PPtrBindings[i]);
}
} // namespace

// Each bound object carries the set's callback once.
void GenericBindingSet::WatchTargets()
{
    // Several curves often share an object, such as the position, rotation and scale of one
    // transform. Without the check it would get one callback per curve.
    ForEachGenericSetCurve(*this, [this](BoundCurve& bound) {
        if (bound.targetObject != nullptr && !bound.targetObject->HasEventCallback(&OnTargetEvent, this))
            bound.targetObject->AddEventCallback(&OnTargetEvent, this);
    });
}

void GenericBindingSet::ReleaseObjects()
{
    // The first curve of an object removes the callback and its other curves then find none. The
    // curves keep their pointers, but nothing clears them any more if a target is destroyed
    // afterwards.
    ForEachGenericSetCurve(*this, [this](BoundCurve& bound) {
        if (bound.targetObject != nullptr && bound.targetObject->HasEventCallback(&OnTargetEvent, this))
            bound.targetObject->RemoveEventCallback(&OnTargetEvent, this);
    });
}

void GenericBindingSet::OnTargetEvent(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    // Every curve is visited, not just the first match, because one object can be the target of
    // many. Resetting a curve keeps later writes from reaching the destroyed object.
    ForEachGenericSetCurve(*static_cast<GenericBindingSet*>(userData), [sender](BoundCurve& bound) {
        if (bound.targetObject == sender)
            bound = BoundCurve{};
    });
}

void GenericBindingSet::WriteTransforms(const ValueArray& values, const Transform* excluded) const
{
    for (uint32_t i = 0; i < m_TransformCount; ++i)
    {
        const BoundCurve& bound = m_TransformBindings[i];
        // The cast holds because Create stores only transforms in this array.
        Transform* transform = static_cast<Transform*>(bound.targetObject);
        if (transform == nullptr || transform == excluded || bound.kind == 0)
            continue;
        // The given array need not be the set's own, but it must have the same layout, since the
        // stored indices are applied to it; an index outside it is skipped. The setters do not
        // notify, and unlike WriteRootTransform this loop sends no pending changes, so that is
        // left to the caller.
        if (const corvalt::float4* value = GenericSetTransformSlot(values, uint32_t(bound.kind), bound.index))
            WriteGenericSetChannel(*transform, uint32_t(bound.kind), *value);
    }
}

void GenericBindingSet::WriteRootTransform(const ValueArray& values, Transform& transform) const
{
    // The order must follow the attribute numbers, because the loop reads entry attribute - 1. A
    // channel the root has no binding for is -1, gets no slot and keeps its present value.
    const int32_t indices[] = {m_Root.m_Position, m_Root.m_Rotation, m_Root.m_Scale};
    for (uint32_t attribute = kBindTransformPosition; attribute <= kBindTransformScale; ++attribute)
        if (const corvalt::float4* value = GenericSetTransformSlot(values, attribute, indices[attribute - 1]))
            WriteGenericSetChannel(transform, attribute, *value);
    // Sent once after all three channels, so that listeners are told about the finished transform
    // and not about each part.
    transform.SendPendingChanges();
}
