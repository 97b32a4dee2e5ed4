/*
 * Turns a controller plan into live records that a test can evaluate, at two scales: one machine
 * on its own, or the whole controller behind an avatar memory. In both, the controller is built
 * first, then the animation set, and the scratch is made last from those two, because its size
 * depends on them. Tests write parameters by id, run an evaluation on the fixture's records and
 * read the results back from its memory and output. The fixtures own the clips and allocators that
 * the records point into, so they must outlive any pointer taken from them.
 */
#pragma once
// A controller built from a description with what one animator evaluates its first state machine
// with: an animation set whose clips have given lengths, the machine's scratch, output and memory,
// and parameter values at their defaults.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <vector>

namespace animationtest
{
// The id has to be one of the controller's parameters: the index found is used without a check.
inline const corvalt::animation::ValueConstant& FindParameter(const corvalt::animation::ControllerConstant& controller,
                                                             uint32_t id)
{
    const corvalt::animation::ValueArrayConstant& parameters = *controller.m_Values;
    return parameters.m_ValueArray[uint32_t(parameters.FindValueIndex(id))];
}

// Writes a parameter of any type from a number.
inline void WriteParameter(const corvalt::animation::ControllerConstant& controller,
                           corvalt::animation::ValueArray& values, uint32_t id, float value)
{
    using namespace corvalt::animation;
    const ValueConstant& parameter = FindParameter(controller, id);
    // The type picks the store, and the last branch takes bools and triggers alike. A number for
    // an int loses its fraction, so 3.7 is stored as 3, and for a bool anything but 0 is true.
    if (parameter.m_Type == kFloatType)
        values.m_FloatValues[parameter.m_Index] = value;
    else if (parameter.m_Type == kIntType)
        values.m_IntValues[parameter.m_Index] = int32_t(value);
    else
        values.m_BoolValues[parameter.m_Index] = value != 0;
}

struct StateMachineFixture
{
    corvalt::memory::ChainedAllocator constants;
    corvalt::memory::ChainedAllocator records;
    corvalt::animation::ControllerConstant* controller = nullptr;
    // Sized once in the constructor and never resized, because the animation set keeps pointers to
    // the elements.
    std::vector<corvalt::ClipMuscleConstant> clips;
    corvalt::animation::AnimationSet* set = nullptr;
    corvalt::animation::StateMachineScratch* scratch = nullptr;
    corvalt::animation::StateMachineOutput* output = nullptr;
    corvalt::animation::StateMachineMemory* memory = nullptr;
    corvalt::animation::ValueArray* values = nullptr;
    // Bytes rather than std::vector<bool>, which packs its bits and has no array of bool to point
    // at.
    std::vector<uint8_t> triggerResets;

    // Clip i of the animation set lasts clipLengths[i] seconds.
    StateMachineFixture(const samplecontrollers::ControllerPlan& plan, const std::vector<float>& clipLengths)
        : clips(clipLengths.size())
    {
        using namespace corvalt::animation;
        controller = samplecontrollers::BuildController(constants, plan);
        set = CreateAnimationSet(*controller, uint32_t(clips.size()), records);
        for (uint32_t i = 0; i < clips.size(); ++i)
        {
            // Starting at 0.5 makes the length differ from the stop time: a clip of 1.5 s stops at
            // 2.0, so code that took the stop time for the length would fail.
            clips[i].m_StartTime = 0.5f;
            clips[i].m_StopTime = 0.5f + clipLengths[i];
            set->m_Clips[i].m_Clip = &clips[i];
        }
        const StateMachineConstant& machine = *controller->m_StateMachineArray[0];
        scratch = CreateStateMachineScratch(machine, set->m_ClipSlotCount, records);
        output = CreateStateMachineOutput(machine, set->m_ClipSlotCount, records);
        memory = CreateStateMachineMemory(machine, records);
        values = ValueArray::Create(*controller->m_Values, records);
        // One more than the number of bools keeps the array, and so the mask pointer, from being
        // empty in a controller without any.
        triggerResets.assign(values->m_BoolValues.Size() + 1, 0);
        scratch->m_Parameters = controller->m_Values.Get();
        scratch->m_TriggerResetMask = reinterpret_cast<bool*>(triggerResets.data());
    }
    // A copy would share records that point into the first fixture's clips and reset bytes.
    StateMachineFixture(const StateMachineFixture&) = delete;

    const corvalt::animation::StateMachineConstant& Machine() const
    {
        return *controller->m_StateMachineArray[0];
    }
    const corvalt::animation::StateConstant& State(uint32_t s) const
    {
        return *Machine().m_StateConstantArray[s];
    }
    // The setter must fit the parameter's type. The slot counts within one store, so another
    // type's id would reach an unrelated value or none.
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

// The whole controller as one animator evaluates it: controller memory below an avatar memory,
// the controller scratch, an input with one goto request per layer, and an animation set whose
// clips have given lengths.
struct AnimatorFixture
{
    corvalt::memory::ChainedAllocator constants;
    corvalt::memory::ChainedAllocator records;
    corvalt::animation::ControllerConstant* controller = nullptr;
    std::vector<corvalt::ClipMuscleConstant> clips;
    // An empty list for the memory and scratch to be created with, so no animated curves are
    // involved.
    corvalt::animation::ValueArrayConstant noCurves;
    corvalt::animation::AnimationSet* set = nullptr;
    corvalt::animation::AvatarMemory* avatar = nullptr;
    corvalt::animation::ControllerMemory* memory = nullptr;
    corvalt::animation::AnimatorScratch scratch;
    std::vector<corvalt::animation::GotoStateRequest> requests;
    corvalt::animation::AnimatorInput input;

    AnimatorFixture(const samplecontrollers::ControllerPlan& plan, const std::vector<float>& clipLengths)
        : clips(clipLengths.size())
    {
        using namespace corvalt::animation;
        controller = samplecontrollers::BuildController(constants, plan);
        set = CreateAnimationSet(*controller, uint32_t(clips.size()), records);
        for (uint32_t i = 0; i < clips.size(); ++i)
        {
            clips[i].m_StopTime = clipLengths[i];
            set->m_Clips[i].m_Clip = &clips[i];
        }
        avatar = CreateAvatarMemory(records);
        memory = CreateControllerMemory(*controller, nullptr, noCurves, records);
        // The evaluation is given only the avatar memory and reaches the controller's memory
        // through this link.
        avatar->m_ControllerMemory.Set(memory);
        scratch.m_ControllerScratch = CreateControllerScratch(*controller, nullptr, *set, noCurves, records);
        // The pointer below is taken after this resize, because resizing may move the requests.
        requests.resize(controller->m_LayerArray.Size());
        input.m_GotoStateRequests = requests.data();
    }
    AnimatorFixture(const AnimatorFixture&) = delete;

    corvalt::animation::StateMachineMemory& Machine(uint32_t i = 0)
    {
        return *memory->m_StateMachineMemory.Get()[i];
    }
    corvalt::animation::StateMachineOutput& Output(uint32_t i = 0)
    {
        return *scratch.m_ControllerScratch->m_StateMachineOutput[i];
    }
    corvalt::animation::ValueArray& Values() { return *memory->m_Values; }
    const corvalt::animation::ValueConstant& Parameter(uint32_t id) const { return FindParameter(*controller, id); }
    void Write(uint32_t id, float value) { WriteParameter(*controller, Values(), id, value); }
    // Triggers are read here as well, since they share the bool store. An int or float id would
    // give a slot of another store.
    bool ReadBool(uint32_t id) { return Values().m_BoolValues[Parameter(id).m_Index]; }
};
} // namespace animationtest
