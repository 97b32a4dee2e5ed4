#pragma once
// The generic binding set: ties every value of a controller's merged bindings (AnimationSetBindings)
// to what it animates below an Animator's binding root: a transform's local position, rotation or
// scale, or a component's property through the generic binding cache. It holds the values read at
// bind time, which evaluation blends against, and writes evaluated values back. A bound object that
// is destroyed leaves the set at once; later writes skip it. Without a transform hierarchy the
// transform values reach the scene through the avatar's skeleton instead. Main thread only.

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <cstdint>

class Object;
class Transform;

// The binding root's own channels: the index, among values of that type, of its position, rotation
// and scale; -1 where it has none. The Animator writes them itself, after root motion.
struct RootTransformBinding
{
    int32_t m_Position = -1;
    int32_t m_Rotation = -1;
    int32_t m_Scale = -1;

    bool HasAnyChannel() const { return m_Position != -1 || m_Rotation != -1 || m_Scale != -1; }
};

// What evaluation reads of the set.
struct GenericBindingValues
{
    // The bound values as they were at bind time (parameter curves start at the parameters'
    // defaults), in the layout of the animation set's value description.
    corvalt::animation::ValueArray* m_Values = nullptr;
    // Per avatar skeleton node: its position, rotation and scale value index, -1 where none.
    uint32_t m_SkeletonNodeCount = 0;
    int32_t* m_SkeletonBindings = nullptr;
    // Per controller layer: whether its skeleton mask enables the avatar's root-motion node.
    uint32_t m_LayerCount = 0;
    uint8_t* m_LayerRootFlags = nullptr;
};

struct GenericBindingSet
{
    // One per kept transform binding: kind is the attribute (1 position, 2 rotation, 3 scale).
    uint32_t m_TransformCount = 0;
    BoundCurve* m_TransformBindings = nullptr;
    uint32_t m_FloatCount = 0;
    BoundCurve* m_FloatBindings = nullptr;
    uint32_t m_PPtrCount = 0;
    BoundCurve* m_PPtrBindings = nullptr;
    // The transform change bits writing may produce.
    uint32_t m_ChangeMask = 0;
    bool m_HasRectTransform = false;
    // The constant-clip optimisation is on and every kept transform binding is animated.
    bool m_AllAnimated = false;
    GenericBindingValues m_Values;
    RootTransformBinding m_Root;

    // Binds the animation set's values to the transforms at and below root (the first transform of
    // a path wins). With the optimisation on, the trailing constant transform bindings whose values
    // already equal the bound transforms' are not kept. Null when the allocator is full.
    static GenericBindingSet* CreateForHierarchy(const corvalt::animation::AnimationSetBindings& bindings,
                                                 Transform& root, const corvalt::animation::AvatarConstant& avatar,
                                                 const corvalt::animation::ControllerConstant& controller,
                                                 bool constantClipOptimization, corvalt::memory::Allocator& allocator);
    // For an Animator without a transform hierarchy: no transform is written (the transform values
    // start from the avatar's skeleton pose and drive its nodes); a property binds on the first
    // transform below root whose skeleton name is its path's node, so a path that is no node of
    // the avatar's skeleton stays unbound. Null when the allocator is full.
    static GenericBindingSet* CreateForSkeleton(const corvalt::animation::AnimationSetBindings& bindings,
                                                Transform& root, const corvalt::animation::AvatarConstant& avatar,
                                                const corvalt::animation::ControllerConstant& controller,
                                                bool constantClipOptimization, corvalt::memory::Allocator& allocator);
    // Leaves every bound object first; null is ignored.
    static void Destroy(GenericBindingSet* set, corvalt::memory::Allocator& allocator);
    void ReleaseObjects();

    // The evaluated transform channels into the bound transforms' local values, except those of
    // excluded (the root, written by WriteRootTransform). Change bits only, no notification.
    void WriteTransforms(const corvalt::animation::ValueArray& values, const Transform* excluded) const;
    // The root's channels into transform, then its pending changes sent.
    void WriteRootTransform(const corvalt::animation::ValueArray& values, Transform& transform) const;

    // The evaluated floats and object references into their properties; each run of changed values
    // on one target notifies it once. A notified target may run code that destroys anything, this
    // set included: stillValid() is asked after each notification and false ends the write.
    template <class StillValid>
    void SetFloatValues(const corvalt::animation::ValueArray& values, StillValid&& stillValid) const;
    template <class StillValid>
    void SetIntegerValues(const corvalt::animation::ValueArray& values, StillValid&& stillValid) const;

private:
    // Where a path's values go: the transforms below the root, by path or by skeleton node.
    struct Targets;
    static GenericBindingSet* Create(const corvalt::animation::AnimationSetBindings& bindings, Transform& root,
                                     const corvalt::animation::AvatarConstant& avatar,
                                     const corvalt::animation::ControllerConstant& controller,
                                     bool constantClipOptimization, corvalt::memory::Allocator& allocator,
                                     const Targets& targets);
    // Notifies the target that was pending when the next changed one differs (or at the end, with
    // null): false when the notification invalidated the set.
    template <class StillValid>
    static bool FlushPendingTarget(Object*& pending, Object* next, StillValid& stillValid);
    // One section's values into their bound properties, notified per run of changes on a target.
    template <class Value, class Store, class StillValid>
    static void WriteProperties(const BoundCurve* curves, uint32_t curveCount, const corvalt::BlobArray<Value>& section,
                                Store store, StillValid& stillValid);
    void WatchTargets();
    static void OnTargetEvent(void* userData, Object* sender, int eventCode);
};

template <class StillValid>
bool GenericBindingSet::FlushPendingTarget(Object*& pending, Object* next, StillValid& stillValid)
{
    if (pending == next)
        return true;
    Object* notified = pending;
    pending = next;
    if (notified == nullptr)
        return true;
    NotifyObjectAnimated(*notified);
    return stillValid();
}

template <class Value, class Store, class StillValid>
void GenericBindingSet::WriteProperties(const BoundCurve* curves, uint32_t curveCount,
                                        const corvalt::BlobArray<Value>& section, Store store, StillValid& stillValid)
{
    const uint32_t count = section.m_Data.IsNull() ? 0 : section.Size();
    Object* pending = nullptr;
    // Each binding is read anew: a notification's destroy callbacks clear bindings of this set.
    for (uint32_t i = 0; i < curveCount && i < count; ++i)
    {
        const BoundCurve& bound = curves[i];
        if (bound.kind == 0 || bound.targetObject == nullptr)
            continue;
        Object* target = bound.targetObject;
        if (store(bound, section[i]) && !FlushPendingTarget(pending, target, stillValid))
            return;
    }
    FlushPendingTarget(pending, nullptr, stillValid);
}

template <class StillValid>
void GenericBindingSet::SetFloatValues(const corvalt::animation::ValueArray& values, StillValid&& stillValid) const
{
    WriteProperties(m_FloatBindings, m_FloatCount, values.m_FloatValues, &SetBoundFloatValue, stillValid);
}

template <class StillValid>
void GenericBindingSet::SetIntegerValues(const corvalt::animation::ValueArray& values, StillValid&& stillValid) const
{
    WriteProperties(m_PPtrBindings, m_PPtrCount, values.m_IntValues, &SetBoundPPtrValue, stillValid);
}
