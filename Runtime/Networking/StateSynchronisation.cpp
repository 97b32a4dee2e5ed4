/*
 * Carries the state of transforms, rigid bodies, animations and scripts through a BitstreamPacker.
 * Except for transforms, one routine serves both directions: when packing it fills a record from
 * the component, and when reading it writes the record back after the packer has filled it. The
 * order of the Serialize calls is the stream's layout, so both peers must keep the same one.
 * Physics, animation and scripts are reached through modules that may be absent.
 */
#include "Runtime/Networking/StateSynchronisation.h"

#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <memory>

bool PackTransformState(Transform& transform, BitstreamPacker& packer)
{
    return packer.PackTransform(transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale());
}

bool UnpackTransformState(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 0);
    Vector3f scale(0, 0, 0);
    // These three calls must follow the field order that PackTransform writes.
    packer.Serialize(position, kNetworkPositionThreshold);
    packer.Serialize(rotation, kNetworkRotationThreshold);
    packer.Serialize(scale, kNetworkPositionThreshold);
    transform.SetLocalTRS(position, NormalizeSafe(rotation), scale);
    return packer.HasChanged();
}

bool SerializeRigidbodyState(Object& body, BitstreamPacker& packer)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return packer.HasChanged();
    // When packing, the physics module overwrites these zeros; when reading, the packer does.
    RigidbodyState state{Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    if (!packer.IsReading())
        physics->GetRigidbodyState(body, state);
    packer.Serialize(state.position, kNetworkPositionThreshold);
    packer.Serialize(state.rotation, kNetworkRotationThreshold);
    packer.Serialize(state.velocity, kNetworkPositionThreshold);
    packer.Serialize(state.angularVelocity, kNetworkPositionThreshold);
    if (packer.IsReading())
        physics->SetRigidbodyState(body, state);
    return packer.HasChanged();
}

bool SerializeAnimationState(Object& animation, BitstreamPacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return false;
    // The count comes from this peer's component and is not sent. Both peers need the same number
    // of states in the same order, or the fields would be read into the wrong ones.
    const int count = provider->GetStateCount(animation);
    if (count <= 0)
        return packer.HasChanged();
    // Records on the stack up to 1,984 bytes, past that in a temporary heap block.
    constexpr int kStackRecords = 1984 / int(sizeof(AnimationNetworkState));
    AnimationNetworkState stackRecords[kStackRecords];
    std::unique_ptr<AnimationNetworkState[]> heapRecords;
    AnimationNetworkState* records = stackRecords;
    if (count > kStackRecords)
    {
        // The unique_ptr owns the block until return; records merely points at whichever storage
        // is in use.
        heapRecords = std::make_unique<AnimationNetworkState[]>(size_t(count));
        records = heapRecords.get();
    }
    if (!packer.IsReading())
        provider->ReadStates(animation, records, count);
    for (int i = 0; i < count; ++i)
    {
        packer.Serialize(records[i].enabled);
        packer.Serialize(records[i].weight, kNetworkAnimationThreshold);
        packer.Serialize(records[i].time, kNetworkAnimationThreshold);
    }
    if (packer.IsReading())
        provider->WriteStates(animation, records, count);
    return packer.HasChanged();
}

namespace
{
NetworkScriptStateSerializer s_ScriptStateSerializer = nullptr;
}

void SetNetworkScriptStateSerializer(NetworkScriptStateSerializer serializer)
{
    s_ScriptStateSerializer = serializer;
}

bool SerializeScriptState(Object& script, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    // A script has no record here: the serializer works on the packer itself, in either direction.
    if (s_ScriptStateSerializer != nullptr)
        s_ScriptStateSerializer(script, packer, info);
    return packer.HasChanged();
}
