#pragma once
// A controller built from a description with what one animator evaluates its first state machine
// with: an animation set whose clips have given lengths, the machine's scratch, output and memory,
// and parameter values at their defaults.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <vector>

namespace animationtest
{
struct StateMachineFixture
{
    corvalt::memory::ChainedAllocator constants;
    corvalt::memory::ChainedAllocator records;
    corvalt::animation::ControllerConstant* controller = nullptr;
    std::vector<corvalt::ClipMuscleConstant> clips;
    corvalt::animation::AnimationSet* set = nullptr;
    corvalt::animation::StateMachineScratch* scratch = nullptr;
    corvalt::animation::StateMachineOutput* output = nullptr;
    corvalt::animation::StateMachineMemory* memory = nullptr;
    corvalt::animation::ValueArray* values = nullptr;
    std::vector<uint8_t> triggerResets;

    // Clip i of the animation set lasts clipLengths[i] seconds.
    StateMachineFixture(const samplecontrollers::ControllerSpec& spec, const std::vector<float>& clipLengths)
        : clips(clipLengths.size())
    {
        using namespace corvalt::animation;
        controller = samplecontrollers::BuildController(constants, spec);
        set = CreateAnimationSet(*controller, uint32_t(clips.size()), records);
        for (uint32_t i = 0; i < clips.size(); ++i)
        {
            clips[i].m_StartTime = 0.5f;
            clips[i].m_StopTime = 0.5f + clipLengths[i];
            set->m_Clips[i].m_Clip = &clips[i];
        }
        const StateMachineConstant& machine = *controller->m_StateMachineArray[0];
        scratch = CreateStateMachineScratch(machine, set->m_ClipSlotCount, records);
        output = CreateStateMachineOutput(machine, set->m_ClipSlotCount, records);
        memory = CreateStateMachineMemory(machine, records);
        values = ValueArray::Create(*controller->m_Values, records);
        triggerResets.assign(values->m_BoolValues.Size() + 1, 0);
        scratch->m_Parameters = controller->m_Values.Get();
        scratch->m_TriggerResetMask = reinterpret_cast<bool*>(triggerResets.data());
    }
    StateMachineFixture(const StateMachineFixture&) = delete;

    const corvalt::animation::StateMachineConstant& Machine() const { return *controller->m_StateMachineArray[0]; }
    const corvalt::animation::StateConstant& State(uint32_t s) const { return *Machine().m_StateConstantArray[s]; }
    void SetFloat(uint32_t id, float value) { values->m_FloatValues[Slot(id)] = value; }
    void SetBool(uint32_t id, bool value) { values->m_BoolValues[Slot(id)] = value; }
    void SetInt(uint32_t id, int32_t value) { values->m_IntValues[Slot(id)] = value; }
    bool GetBool(uint32_t id) const { return values->m_BoolValues[Slot(id)]; }
    uint32_t Slot(uint32_t id) const
    {
        const corvalt::animation::ValueArrayConstant& parameters = *controller->m_Values;
        return parameters.m_ValueArray[uint32_t(parameters.FindValueIndex(id))].m_Index;
    }
};
} // namespace animationtest
