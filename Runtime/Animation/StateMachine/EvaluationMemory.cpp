/*
 * Builds and frees the memory that controller evaluation keeps for one avatar: a record per state
 * machine, blending buffers and a weight per layer, and the parameter values with their defaults
 * copied in. CreateControllerMemory sizes everything from the controller constant and uses the two
 * avatar tests to decide which layer buffers are needed. An inner allocation that fails leaves its
 * pointer unset while the rest is still built, so callers can receive a partly filled record. The
 * destroy functions take the same records apart and need the allocator that made them.
 */
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"

#include <algorithm>

namespace corvalt::animation
{
namespace
{
template <class T>
void CopySection(const BlobArray<T>& source, BlobArray<T>& destination)
{
    // The shorter section sets the length: with 3 source values and 5 destination values, 3 are
    // copied and the last 2 keep what they held.
    const uint32_t count = std::min(source.Size(), destination.Size());
    if (count != 0 && !source.m_Data.IsNull() && !destination.m_Data.IsNull())
        std::copy_n(source.Begin(), count, destination.Begin());
}

void CopyValues(const ValueArray& source, ValueArray& destination)
{
    CopySection(source.m_BoolValues, destination.m_BoolValues);
    CopySection(source.m_IntValues, destination.m_IntValues);
    CopySection(source.m_FloatValues, destination.m_FloatValues);
    CopySection(source.m_PositionValues, destination.m_PositionValues);
    CopySection(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopySection(source.m_ScaleValues, destination.m_ScaleValues);
}

} // namespace

bool IsHumanoidAvatar(const AvatarConstant& avatar)
{
    // The pointers are tested before the count is read through them. A human whose skeleton has no
    // nodes counts as not humanoid.
    return !avatar.m_Human.IsNull() && !avatar.m_Human->m_Skeleton.IsNull() && avatar.m_Human->m_Skeleton->m_Count != 0;
}

bool HasRootMotion(const AvatarConstant& avatar)
{
    // Only -1 means no root-motion bone; index 0 is a bone like any other.
    return avatar.m_RootMotionBoneIndex != -1;
}

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator)
{
    return memory::NewRecords<AvatarMemory>(allocator);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // Controller memory attached to the avatar memory is owned by it and goes with it, so it must
    // not be destroyed separately as well. Its pointer lives in the record, which is therefore
    // freed last.
    DestroyControllerMemory(memory->m_ControllerMemory.Get(), allocator);
    allocator.Deallocate(memory);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = memory::NewRecords<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = stateMachine.m_MotionSetCount;
    memory->m_CurrentStateIndex = int32_t(stateMachine.m_DefaultState);
    if (stateMachine.m_MotionSetCount != 0)
        memory->m_MotionSetAutoWeightArray.Set(
            static_cast<float*>(allocator.Allocate(sizeof(float) * stateMachine.m_MotionSetCount, 4)));
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant* avatar,
                                         const ValueArrayConstant& curveValues, memory::Allocator& allocator)
{
    ControllerMemory* memory = memory::NewRecords<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_StateMachineCount = controller.m_StateMachineArray.Size();
    if (memory->m_StateMachineCount != 0)
        if (OffsetPtr<StateMachineMemory>* machines =
                memory::NewRecords<OffsetPtr<StateMachineMemory>>(allocator, memory->m_StateMachineCount))
        {
            memory->m_StateMachineMemory.Set(machines);
            // Each state machine constant is dereferenced, so the array must hold no null entry. A
            // machine whose memory could not be made leaves a null entry, which
            // DestroyStateMachineMemory accepts.
            for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
                machines[i].Set(CreateStateMachineMemory(*controller.m_StateMachineArray[i], allocator));
        }

    memory->m_LayerCount = controller.m_LayerArray.Size();
    if (memory->m_LayerCount != 0)
    {
        const bool humanoid = avatar != nullptr && IsHumanoidAvatar(*avatar);
        // Humanoid implies motion: a humanoid avatar with bone index -1 gets both a motion record
        // and a pose per layer, a non-humanoid one with index 0 gets the motion record alone, and
        // a null avatar gets neither.
        const bool motion = humanoid || (avatar != nullptr && HasRootMotion(*avatar));
        if (BlendingState* states = memory::NewRecords<BlendingState>(allocator, memory->m_LayerCount))
        {
            memory->m_InteruptedTransitionsBlendingStateArray.Set(states);
            for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
            {
                states[i].m_DynamicValuesBlending.Set(ValueArray::Create(curveValues, allocator));
                states[i].m_DynamicValuesBlendingMask.Set(ValueArrayMask::Create(curveValues, allocator));
                if (motion)
                    states[i].m_MotionBlending.Set(memory::NewRecords<MotionOutput>(allocator));
                if (humanoid)
                    states[i].m_HumanPoseBlending.Set(memory::NewRecords<HumanPose>(allocator));
            }
        }
        if (float* weights = static_cast<float*>(allocator.Allocate(sizeof(float) * memory->m_LayerCount, 4)))
        {
            memory->m_LayerWeights.Set(weights);
            for (uint32_t i = 0; i < memory->m_LayerCount; ++i)
                weights[i] = controller.m_LayerArray[i]->m_DefaultWeight;
        }
    }

    if (const ValueArrayConstant* parameters = controller.m_Values.Get())
        if (ValueArray* values = ValueArray::Create(*parameters, allocator))
        {
            memory->m_Values.Set(values);
            // Defaults are optional; without them the parameters stay as ValueArray::Create left
            // them.
            if (const ValueArray* defaults = controller.m_DefaultValues.Get())
                CopyValues(*defaults, *values);
        }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // In the reverse order of creation.
    ValueArray::Destroy(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    // The count is stored even when the array allocation failed, so the pointer, not the count,
    // tells whether there are entries to release.
    if (BlendingState* states = memory->m_InteruptedTransitionsBlendingStateArray.Get())
    {
        // The test reads i before the decrement, so an unsigned count of 3 visits 2, 1, 0 and a
        // count of 0 visits nothing.
        for (uint32_t i = memory->m_LayerCount; i-- > 0;)
        {
            allocator.Deallocate(states[i].m_HumanPoseBlending.Get());
            allocator.Deallocate(states[i].m_MotionBlending.Get());
            ValueArrayMask::Destroy(states[i].m_DynamicValuesBlendingMask.Get(), allocator);
            ValueArray::Destroy(states[i].m_DynamicValuesBlending.Get(), allocator);
        }
        allocator.Deallocate(states);
    }
    if (OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get())
    {
        for (uint32_t i = memory->m_StateMachineCount; i-- > 0;)
            DestroyStateMachineMemory(machines[i].Get(), allocator);
        allocator.Deallocate(machines);
    }
    allocator.Deallocate(memory);
}
} // namespace corvalt::animation
