#include "Runtime/Networking/StateSynchronisation.h"

#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <cstring>
#include <emmintrin.h>
#include <memory>

namespace
{
// Position, rotation and scale as one run of ten floats, so a delta packs in one pass.
constexpr float kTransformThresholds[10] = {
    kNetworkPositionThreshold, kNetworkPositionThreshold, kNetworkPositionThreshold,
    kNetworkRotationThreshold, kNetworkRotationThreshold, kNetworkRotationThreshold, kNetworkRotationThreshold,
    kNetworkPositionThreshold, kNetworkPositionThreshold, kNetworkPositionThreshold};
} // namespace

bool PackTransformState(Transform& transform, BitstreamPacker& packer)
{
    // The run is put together in registers and stored four floats at a time (the last two as a pair), so the packer's
    // four-wide reads of it are served by whole stores (a read spanning several smaller stores
    // waits for them to reach the cache).
    const float* position = transform.GetLocalPosition().GetPtr();
    const float* scale = transform.GetLocalScale().GetPtr();
    const __m128 rotation = _mm_loadu_ps(transform.GetLocalRotation().GetPtr());
    const __m128 positionXY = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(position)));
    const __m128 scaleXY = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(scale)));
    // [pz, rx, -, -] beside [px, py]: position and the rotation's x.
    const __m128 first = _mm_movelh_ps(positionXY, _mm_unpacklo_ps(_mm_load_ss(position + 2), rotation));
    // [rw, -, sx, -] gives the last two of [ry, rz, rw, sx].
    const __m128 second = _mm_shuffle_ps(rotation, _mm_shuffle_ps(rotation, scaleXY, _MM_SHUFFLE(0, 0, 3, 3)), _MM_SHUFFLE(2, 0, 2, 1));
    alignas(16) float values[10];
    _mm_store_ps(values, first);
    _mm_store_ps(values + 4, second);
    _mm_storel_pi(reinterpret_cast<__m64*>(values + 8), _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(scale + 1))));
    packer.Serialize(values, kTransformThresholds, 10);
    return packer.HasChanged();
}

bool UnpackTransformState(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 0);
    Vector3f scale(0, 0, 0);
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
    if (s_ScriptStateSerializer != nullptr)
        s_ScriptStateSerializer(script, packer, info);
    return packer.HasChanged();
}
