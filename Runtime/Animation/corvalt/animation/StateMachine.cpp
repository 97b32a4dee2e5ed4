/*
 * Advances a controller's state machines by one frame, settling which state each plays, at what
 * time, and how far it is blended into another. EvaluateStateMachines weighs each machine's motion
 * sets, finds the goto request it serves and calls EvaluateStateMachine. That steps the current
 * state, serves the request or searches the transitions, and steps the next state while a
 * transition runs. Both states go through EvaluateState, which fills the leaf sets and moves the
 * time on. Progress lives in StateMachineMemory between frames, while a cache in the scratch
 * spares an unchanged current state its trees. Used triggers are only marked along the way and
 * cleared after the last machine, so every machine sees the same values.
 */
#include "Runtime/Animation/corvalt/animation/StateMachine.h"

#include "Runtime/Animation/StateMachine/TransitionConditions.h"
#include "Runtime/Animation/corvalt/animation/BlendTree.h"
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvalt::animation
{
namespace
{
// The duration a normalized delta divides by: a state of no length counts as one second.
float StateDurationDivisor(float duration)
{
    return duration == 0 ? 1.0f : duration;
}

uint32_t MachineStateCount(const StateMachineConstant& stateMachine)
{
    return stateMachine.m_StateConstantArray.Size();
}

const StateConstant* MachineStateAt(const StateMachineConstant& stateMachine, int32_t index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. A slot in range
    // may still hold no state, so callers check for null either way.
    if (index < 0 || uint32_t(index) >= MachineStateCount(stateMachine))
        return nullptr;
    return stateMachine.m_StateConstantArray[uint32_t(index)].Get();
}

// The id uses the numbering GetTransition decodes. The overshoot is in normalized time of the
// source state, which is why it is later multiplied by that state's duration.
struct TransitionSearchResult
{
    const TransitionConstant* transition = nullptr;
    uint32_t id = 0;
    float overshoot = 0;
};

// The first of count transitions whose conditions hold and whose destination the machine may enter.
bool FindPassingTransition(const BlobArray<OffsetPtr<TransitionConstant>>& transitions, uint32_t count,
                           uint32_t idBase, const StateMachineConstant& stateMachine, int32_t currentState,
                           const ValueArrayConstant& parameters, const ValueArray& values, StateTimes times,
                           TransitionSearchResult& result)
{
    // Callers pass less than the full size to test only the transitions ranked ahead of a running
    // one.
    count = std::min(count, transitions.Size());
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant* transition = transitions[t].Get();
        if (transition == nullptr || transition->m_DestinationState >= MachineStateCount(stateMachine))
            continue;
        // Starts at 0 for each transition, so a value left by one that failed cannot reach the
        // winner.
        float overshoot = 0;
        if (!TransitionConditionsHold(*transition, parameters, values, times, overshoot))
            continue;
        if (int32_t(transition->m_DestinationState) == currentState && !transition->m_CanTransitionToSelf)
            continue;
        // Written only on success, so a failed search leaves the result as it was for the next
        // list to fill.
        result = {transition, idBase + t, overshoot};
        return true;
    }
    return false;
}

// Marks the bool slots of the triggers a finished transition's true-conditions used.
void MarkConsumedTriggers(const TransitionConstant& transition, const ValueArrayConstant& parameters,
                          bool* resetMask, uint32_t boolCount)
{
    if (resetMask == nullptr)
        return;
    const BlobArray<OffsetPtr<ConditionConstant>>& conditions = transition.m_ConditionConstantArray;
    for (uint32_t c = 0; c < conditions.Size(); ++c)
    {
        const ConditionConstant* condition = conditions[c].Get();
        // A trigger counts as used only where it was required to be true; a condition of another
        // mode leaves it set.
        if (condition == nullptr || condition->m_ConditionMode != kConditionIf)
            continue;
        const int32_t found = parameters.FindValueIndex(condition->m_EventID);
        if (found < 0)
            continue;
        const ValueConstant& parameter = parameters.m_ValueArray[uint32_t(found)];
        // m_Index is the slot among the bools, not the position found above, and is checked
        // against the mask's length before writing.
        if (parameter.m_Type == kTriggerType && parameter.m_Index < boolCount)
            resetMask[parameter.m_Index] = true;
    }
}

// The machine's motion set weights and the request it serves, from the layers that play it: the
// last layer on motion set 0 owns it (weight 1 there), a synchronised layer affecting timing on a
// higher set weighs it by its own weight, any other set weighs 0.
GotoStateRequest* WeighMotionSets(const ControllerConstant& controller, const AnimatorInput& input,
                                  const float* layerWeights, uint32_t machine, float* weights,
                                  uint32_t motionSets, const LayerEvaluationPlan::Machine* planned)
{
    // The plan has already settled that no layer's weight matters for this machine, so the weights
    // are constant and the walk over the layers is skipped.
    if (planned != nullptr && !planned->m_WeighsByLayers)
    {
        const bool owned = planned->m_RequestLayer != LayerEvaluationPlan::Machine::kNoLayer;
        if (motionSets != 0)
            weights[0] = owned ? 1.0f : 0.0f;
        for (uint32_t k = 1; k < motionSets; ++k)
            weights[k] = 0;
        return owned && input.m_GotoStateRequests != nullptr
                   ? &input.m_GotoStateRequests[uint32_t(planned->m_RequestLayer)]
                   : nullptr;
    }
    // Sets that no layer plays must read 0, because the buffer still holds the weights of the
    // machine before.
    std::fill(weights, weights + motionSets, 0.0f);
    GotoStateRequest* request = nullptr;
    for (uint32_t l = 0; l < controller.m_LayerArray.Size(); ++l)
    {
        const LayerConstant& layer = *controller.m_LayerArray[l];
        if (layer.m_StateMachineIndex != machine)
            continue;
        // For a machine of three sets, with a base layer on set 0 and a synchronised layer of
        // weight 0.4 that affects timing on set 2, the weights become 1, 0 and 0.4. A set index
        // past the buffer is ignored.
        const uint32_t k = layer.m_StateMachineMotionSetIndex;
        if (k == 0)
        {
            if (motionSets != 0)
                weights[0] = 1;
            // Each later layer on set 0 replaces the request, so the last one's is served.
            if (input.m_GotoStateRequests != nullptr)
                request = &input.m_GotoStateRequests[l];
        }
        else if (k < motionSets)
            weights[k] = layer.m_SyncedLayerAffectsTiming && layerWeights != nullptr ? layerWeights[l] : 0.0f;
    }
    return request;
}

bool SameBits(float a, float b)
{
    // Comparing bits lets a NaN match itself, and keeps 0 and -0 apart, which at worst costs one
    // more evaluation.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Whether the kept step was worked out from this frame's delta time, speed and motion set weights,
// for the sets the cache holds.
bool StateStepStands(const StateClipSetCache& cache, const StateConstant& state,
                     const StateMachineInput& input)
{
    // Missing weights have to end the test here, as the loop below reads them.
    if (!cache.m_StepKnown || input.m_MotionSetWeights == nullptr ||
        !SameBits(cache.m_StepDeltaTime, input.m_DeltaTime) || !SameBits(cache.m_StepSpeed, state.m_Speed))
        return false;
    for (uint32_t k = 0; k < cache.m_TreeCount; ++k)
        if (!SameBits(cache.m_StepWeights[k], input.m_MotionSetWeights[k]))
            return false;
    return true;
}

// Keeps the step for the sets the cache holds; forgets it when the cache holds none, or the weights
// are not given.
void KeepStateStep(StateClipSetCache& cache, const StateConstant& state, const StateMachineInput& input,
                   float duration, float normalizedDelta)
{
    // The step may be kept only if the cache really holds this state and its sets fit
    // m_StepWeights. StateStepStands relies on that bound and does not test it again.
    cache.m_StepKnown = cache.m_State == &state && input.m_MotionSetWeights != nullptr &&
                        cache.m_TreeCount <= StateClipSetCache::kMotionSets;
    if (!cache.m_StepKnown)
        return;
    cache.m_StepDeltaTime = input.m_DeltaTime;
    cache.m_StepSpeed = state.m_Speed;
    std::copy(input.m_MotionSetWeights, input.m_MotionSetWeights + cache.m_TreeCount, cache.m_StepWeights);
    cache.m_Duration = duration;
    cache.m_NormalizedDelta = normalizedDelta;
}

bool StateOutputHasClips(const StateBlendOutput& output, uint32_t motionSet)
{
    // The caller keeps motionSet below the output's set count; only a missing array is handled
    // here.
    return output.m_LeafSets != nullptr && output.m_LeafSets[motionSet].m_Count > 0;
}
} // namespace

// An id may match a state's path or its name, and the first match in array order wins.
uint32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id)
{
    for (uint32_t s = 0; s < MachineStateCount(stateMachine); ++s)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[s].Get();
        if (state != nullptr && (state->m_PathID == id || state->m_NameID == id))
            return s;
    }
    return kNoStateIndex;
}

// Ids share one number range: those below kAnyStateTransitionBase index the state's own
// transitions, those from there up to kGotoStateTransitionID index the any-state list. A goto has
// no constant behind it and gives null, as does an index past its list.
const TransitionConstant* GetTransition(const StateMachineConstant& stateMachine, const StateConstant& state,
                                        uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionBase)
        return transitionID < state.m_TransitionConstantArray.Size()
                   ? state.m_TransitionConstantArray[transitionID].Get()
                   : nullptr;
    if (transitionID < kGotoStateTransitionID)
    {
        const uint32_t index = transitionID - kAnyStateTransitionBase;
        return index < stateMachine.m_AnyStateTransitionConstantArray.Size()
                   ? stateMachine.m_AnyStateTransitionConstantArray[index].Get()
                   : nullptr;
    }
    return nullptr;
}

// Computes the state's duration and normalized step, then moves the time of either the current or
// the next state in memory. It returns the duration in seconds, which is 0 for a state that holds
// its time.
float EvaluateState(const ValueArrayConstant& parameters, const StateConstant& state,
                    const StateMachineInput& input, StateMachineMemory& memory, StateBlendOutput& result,
                    BlendTreeScratchSet& blendTrees, uint32_t motionSetCount, bool isCurrent,
                    const AnimationSet& set, StateClipSetCache* cache)
{
    result.m_IKOnFeet = state.m_IKOnFeet;
    // A state that stays, under the same parameters, keeps its leaves: its trees are not walked again.
    const bool stands = cache != nullptr && StateClipSetsStand(*cache, state, result, motionSetCount,
                                                               parameters, *input.m_Values, 1, set);
    float duration, normalizedDelta;
    // There are two levels of reuse. If the leaves and the step both stand, nothing is computed.
    // If only the leaves stand, the length is weighed again from the cache; otherwise the trees
    // are evaluated.
    if (stands && StateStepStands(*cache, state, input))
    {
        duration = cache->m_Duration;
        normalizedDelta = cache->m_NormalizedDelta;
    }
    else
    {
        float length;
        if (stands)
            length = CachedStateClipSetLength(*cache, state, input.m_MotionSetWeights);
        else
        {
            // Empties the sets first, so that no leaf of an earlier frame is left in them.
            for (uint32_t k = 0; result.m_LeafSets != nullptr && k < motionSetCount; ++k)
                result.m_LeafSets[k].m_Count = 0;
            length = EvaluateStateClipSets(state, result, blendTrees, motionSetCount, parameters,
                                           *input.m_Values, input.m_MotionSetWeights, 1, set, cache);
        }
        // A state of speed 0 holds its time, as does one so slow that its duration is past any float.
        const float speed = std::fabs(state.m_Speed);
        // The sign of the speed plays no part in the duration. A length of 2 at speed 4 or -4
        // lasts 0.5 seconds, so a delta of 0.1 moves the normalized time by 0.2.
        const float scaled = speed > 0 ? length / speed : 0.0f;
        // Written as a negated comparison so that a NaN speed holds as well.
        const bool holds = !(speed > 0) || !std::isfinite(scaled);
        duration = holds ? 0.0f : scaled;
        normalizedDelta = holds ? 0.0f : input.m_DeltaTime / StateDurationDivisor(duration);
        if (cache != nullptr)
            KeepStateStep(*cache, state, input, duration, normalizedDelta);
    }
    GotoStateRequest* request = input.m_GotoStateRequest;
    float time, previous;
    // An id of 0 asks for a start time rather than for another state. The transition search leaves
    // such a request for the next state, evaluated later in the same frame. One that is already
    // waiting when the frame begins moves the current state instead.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // The start offset is in seconds and is divided by this state's duration: 0.25 with an
        // offset of 0.1 seconds in a state of 2 seconds gives 0.3.
        time = request->m_NormalizedTime + request->m_StartOffset / StateDurationDivisor(duration);
        // Set back by one step, so the frame still covers an ordinary stretch of time and not the
        // whole jump.
        previous = time - normalizedDelta;
        // Cleared at once, so the request moves one state only.
        memory.m_ActiveGotoState = false;
        request->m_StartOffset = 0;
    }
    else
    {
        previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + normalizedDelta;
        // A step so large against the duration that the time leaves the floats holds it instead.
        if (!std::isfinite(time) && std::isfinite(previous))
            time = previous;
    }
    result.m_Time = time;
    result.m_PreviousTime = previous;
    (isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime) = time;
    (isCurrent ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = duration;
    return duration;
}

// The order matters: the current state is stepped first because the transitions are tested against
// its new times, and the next state last because the search may have just set its start. One call
// serves at most one goto or one search.
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineScratch& scratch, const AnimationSet& set)
{
    // Bounded by the output too, as its leaf sets are indexed by this count.
    const uint32_t motionSets = std::min(stateMachine.m_MotionSetCount, output.m_MotionSetCount);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const uint32_t autoWeightCount =
        autoWeights != nullptr ? std::min(motionSets, memory.m_MotionSetCount) : 0;
    output.m_BlendFactor = 0;
    // The next state is evaluated only in transition; its flag must not outlive one.
    output.m_Next.m_IKOnFeet = false;
    // The current sets are emptied by the state's evaluation, unless they stand from the last frame.
    for (uint32_t k = 0; k < motionSets && output.m_Next.m_LeafSets != nullptr; ++k)
        output.m_Next.m_LeafSets[k].m_Count = 0;
    // The index comes from memory and may not fit this machine, so it is checked before use.
    const StateConstant* current = MachineStateAt(stateMachine, memory.m_CurrentStateIndex);
    if (current == nullptr && MachineStateCount(stateMachine) != 0)
    {
        // A current index no state answers to starts over in the default state.
        memory.m_CurrentStateIndex = int32_t(stateMachine.m_DefaultState);
        current = MachineStateAt(stateMachine, memory.m_CurrentStateIndex);
    }
    if (current == nullptr || scratch.m_Parameters == nullptr || scratch.m_BlendTrees == nullptr ||
        input.m_Values == nullptr)
    {
        for (uint32_t k = 0; k < motionSets && output.m_Current.m_LeafSets != nullptr; ++k)
            output.m_Current.m_LeafSets[k].m_Count = 0;
        // The leaf sets were just emptied, so the cache must forget its state or the next frame
        // could take them for standing.
        scratch.m_CurrentClipSets.m_State = nullptr;
        std::fill(autoWeights, autoWeights + autoWeightCount, 0.0f);
        return;
    }
    const ValueArrayConstant& parameters = *scratch.m_Parameters;
    BlendTreeScratchSet& blendTrees = *scratch.m_BlendTrees;
    GotoStateRequest* request = input.m_GotoStateRequest;

    // A state at rest with nothing to test: no transition runs or can start, and no request waits.
    if (!memory.m_InTransition && !memory.m_ActiveGotoState && current->m_TransitionConstantArray.Size() == 0 &&
        stateMachine.m_AnyStateTransitionConstantArray.Size() == 0)
    {
        EvaluateState(parameters, *current, input, memory, output.m_Current, blendTrees, motionSets, true, set,
                      &scratch.m_CurrentClipSets);
        // A set without clips in the state gets weight 0.
        for (uint32_t k = 0; k < autoWeightCount; ++k)
            autoWeights[k] = StateOutputHasClips(output.m_Current, k) ? 1.0f : 0.0f;
        return;
    }
    // Saved before anything below changes the flag; it decides whether a new start counts as an
    // interruption.
    const bool wasInTransition = memory.m_InTransition;
    const float currentDuration =
        EvaluateState(parameters, *current, input, memory, output.m_Current, blendTrees, motionSets, true,
                      set, &scratch.m_CurrentClipSets);
    // Null for a running goto, and also when the id no longer fits the lists.
    const TransitionConstant* running =
        wasInTransition ? GetTransition(stateMachine, *current, uint32_t(memory.m_TransitionId)) : nullptr;
    // Holds as long as no transition runs; the loop after the next state's evaluation corrects the
    // sets that fade.
    for (uint32_t k = 0; k < autoWeightCount; ++k)
        autoWeights[k] = StateOutputHasClips(output.m_Current, k) ? 1.0f : 0.0f;

    bool servedGoto = false;
    // A request with id 0 was already used up by the current state's evaluation, so this one names
    // a state.
    if (memory.m_ActiveGotoState && request != nullptr)
    {
        const uint32_t found = FindStateIndex(stateMachine, request->m_StateID);
        // If no state answers, the request stays active and the transitions are searched as usual.
        if (found != kNoStateIndex)
        {
            // Must be cleared before the next state is evaluated, which then takes its time from
            // m_NextStatePreviousTime, set below.
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = int32_t(found);
            memory.m_TransitionId = int32_t(kGotoStateTransitionID);
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            // The request can start part of the way through the blend, and the next state's time
            // is moved on by the same amount.
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_NextStatePreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
            memory.m_InInterruptedTransition = wasInTransition;
            servedGoto = true;
        }
    }

    bool startedBySearch = false;
    float startOvershoot = 0;
    // While a goto runs no transition may interrupt it; only another request can.
    if (!servedGoto && uint32_t(memory.m_TransitionId) != kGotoStateTransitionID)
    {
        const uint32_t runningID = uint32_t(memory.m_TransitionId);
        const uint32_t anyCount = stateMachine.m_AnyStateTransitionConstantArray.Size();
        const uint32_t stateCount = current->m_TransitionConstantArray.Size();
        uint32_t anyTested = anyCount, stateTested = stateCount;
        // A running transition gives way only to those ranked ahead of it, any-state transitions
        // before the state's own. While own transition 2 runs, all any-state ones and own 0 and 1
        // are tested; while any-state 1 runs, only any-state 0 is. An atomic one gives way to
        // none.
        if (memory.m_InTransition)
        {
            if (running != nullptr && running->m_Atomic)
                anyTested = stateTested = 0;
            else if (runningID < kAnyStateTransitionBase)
                stateTested = std::min(runningID, stateCount);
            else
            {
                anyTested = std::min(runningID - kAnyStateTransitionBase, anyCount);
                stateTested = 0;
            }
        }
        // The stretch of time the current state covered this frame, against which the conditions
        // are tested.
        const StateTimes times{output.m_Current.m_PreviousTime, output.m_Current.m_Time};
        // The any-state list is searched first, and a match there skips the state's own
        // transitions.
        TransitionSearchResult winner;
        // Nothing to test (a state without transitions, an atomic transition running): no search.
        if ((anyTested != 0 || stateTested != 0) &&
            (FindPassingTransition(stateMachine.m_AnyStateTransitionConstantArray, anyTested,
                                   kAnyStateTransitionBase, stateMachine, memory.m_CurrentStateIndex,
                                   parameters, *input.m_Values, times, winner) ||
             FindPassingTransition(current->m_TransitionConstantArray, stateTested, 0, stateMachine,
                                   memory.m_CurrentStateIndex, parameters, *input.m_Values, times, winner)))
        {
            memory.m_InTransition = true;
            memory.m_TransitionId = int32_t(winner.id);
            memory.m_NextStateIndex = int32_t(winner.transition->m_DestinationState);
            memory.m_TransitionDuration = winner.transition->m_TransitionDuration;
            memory.m_TransitionOffset = winner.transition->m_TransitionOffset;
            memory.m_TransitionTime = 0;
            memory.m_InInterruptedTransition = wasInTransition;
            // Hands the start over to EvaluateState: together with the id of 0 below, the next
            // state begins at the request's time and not at the one kept in memory.
            memory.m_ActiveGotoState = true;
            if (request != nullptr)
            {
                request->m_StateID = 0;
                request->m_NormalizedTime = winner.transition->m_TransitionOffset;
                // Turned into seconds because the two states may differ in length. An overshoot of
                // 0.1 in a state of 2 seconds is 0.2 seconds, which moves a next state of 0.5
                // seconds on by 0.4.
                request->m_StartOffset = currentDuration * winner.overshoot;
            }
            startedBySearch = true;
            startOvershoot = winner.overshoot;
        }
    }
    // The blend factor is still 0 here, so the output is the current state alone.
    if (!memory.m_InTransition)
        return;
    const StateConstant* next = MachineStateAt(stateMachine, memory.m_NextStateIndex);
    if (next == nullptr)
    {
        // A destination no state answers to ends the transition where it stands.
        memory.m_InTransition = false;
        // Reset together with the flag, so that the next search does not take the old id for a
        // running goto and skip its work.
        memory.m_TransitionId = 0;
        memory.m_TransitionTime = 0;
        return;
    }

    // The transition's time is measured in the current state's normalized time. In the frame a
    // search starts it, only the overshoot has passed, so the delta is left out: an overshoot of
    // 0.1 over a duration of 0.25 begins at 0.4.
    const float normalizedDelta =
        startedBySearch ? 0.0f : input.m_DeltaTime / StateDurationDivisor(currentDuration);
    const float transitionDuration = memory.m_TransitionDuration;
    // A duration of 0 completes at once; so does a negative one, which would never end.
    const float increment =
        transitionDuration > 0 ? (normalizedDelta + startOvershoot) / transitionDuration : 1.0f;
    // A tiny duration over a tiny state, run backwards by a negative delta, overflows: the time stays
    // at the float's end, where the next step forwards can still complete it.
    constexpr float kLargest = std::numeric_limits<float>::max();
    memory.m_TransitionTime = std::clamp(memory.m_TransitionTime + increment, -kLargest, kLargest);
    // NaN is tested apart because a clamp lets it through.
    output.m_BlendFactor =
        std::isnan(memory.m_TransitionTime) ? 0.0f : std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    // No cache is given, since the one in the scratch belongs to the current state; the next
    // state's trees are walked each frame.
    EvaluateState(parameters, *next, input, memory, output.m_Next, blendTrees, motionSets, false, set);
    // A set with clips on one side only fades with the transition: at a blend factor of 0.3 it
    // weighs 0.7 if just the current state has clips, and 0.3 if just the next one has. With clips
    // on both sides it keeps 1, with none 0.
    for (uint32_t k = 0; k < autoWeightCount; ++k)
    {
        const bool inCurrent = StateOutputHasClips(output.m_Current, k),
                   inNext = StateOutputHasClips(output.m_Next, k);
        if (inCurrent && !inNext)
            autoWeights[k] = 1 - output.m_BlendFactor;
        else if (inNext && !inCurrent)
            autoWeights[k] = output.m_BlendFactor;
    }

    // Negated so that a NaN time counts as unfinished.
    if (!(memory.m_TransitionTime >= 1))
        return;
    // Looked up before the reset below clears the id, and in the state the transition left, as own
    // ids are indices into that state's list.
    const TransitionConstant* finished =
        GetTransition(stateMachine, *current, uint32_t(memory.m_TransitionId));
    // Triggers are used up when the transition finishes, not when it starts, and so stay set while
    // it runs.
    if (finished != nullptr && input.m_Values != nullptr)
        MarkConsumedTriggers(*finished, parameters, scratch.m_TriggerResetMask,
                             input.m_Values->m_BoolValues.Size());
    memory.m_InTransition = false;
    memory.m_TransitionTime = 0;
    memory.m_TransitionId = 0;
    memory.m_TransitionDuration = 0;
    memory.m_TransitionOffset = 0;
    memory.m_InInterruptedTransition = false;
    // The next state takes over with its time and duration, so the following frame carries on from
    // where it stands.
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    // The leaves still sit in the current and next outputs as evaluated, so a factor of 1 shows
    // the new state fully in this frame.
    output.m_BlendFactor = 1;
}

void EvaluateStateMachines(const ControllerConstant& controller, const AnimatorInput& input,
                           AvatarMemory& avatar, AnimatorScratch& animatorScratch, const AnimationSet& set,
                           const LayerEvaluationPlan* plan)
{
    ControllerMemory* memory = avatar.m_ControllerMemory.Get();
    ControllerScratch* scratch = animatorScratch.m_ControllerScratch;
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    if (memory == nullptr || scratch == nullptr || parameters == nullptr)
        return;
    ValueArray* values = memory->m_Values.Get();
    if (values == nullptr)
        return;
    animatorScratch.m_IKOnFeet = false;
    bool* resetMask = scratch->m_TriggerResetMask;
    // Without a mask or bool storage the count is 0, which skips both the clearing here and the
    // reset at the end.
    const uint32_t boolCount =
        resetMask != nullptr && values->m_BoolValues.Begin() != nullptr ? values->m_BoolValues.Size() : 0;
    if (boolCount != 0)
        std::memset(resetMask, 0, boolCount);
    const float* layerWeights = memory->m_LayerWeights.Get();
    // The three arrays may differ in length, so only machines present in each are stepped.
    const uint32_t machines = std::min(
        {controller.m_StateMachineArray.Size(), memory->m_StateMachineCount, scratch->m_StateMachineCount});
    // A plan counts only if it was made for this very controller and scratch and covers all the
    // machines. Otherwise it is ignored, and the weights come from walking the layers.
    const LayerEvaluationPlan::Machine* planned = plan != nullptr && plan->m_Controller == &controller &&
                                                          plan->m_Scratch == scratch &&
                                                          plan->m_MachineCount >= machines
                                                      ? plan->m_Machines
                                                      : nullptr;
    for (uint32_t i = 0; i < machines; ++i)
    {
        const StateMachineConstant& stateMachine = *controller.m_StateMachineArray[i];
        StateMachineMemory* machineMemory = memory->m_StateMachineMemory.Get()[i].Get();
        StateMachineScratch* machineScratch = scratch->m_StateMachineScratch[i];
        StateMachineOutput* output = scratch->m_StateMachineOutput[i];
        if (machineMemory == nullptr || machineScratch == nullptr || output == nullptr)
            continue;
        // All machines share this one buffer, so its weights hold only until the next machine is
        // weighed.
        float* weights = scratch->m_MotionSetWeights;
        const uint32_t motionSets = weights != nullptr ? stateMachine.m_MotionSetCount : 0;
        GotoStateRequest* request = WeighMotionSets(controller, input, layerWeights, i, weights, motionSets,
                                                    planned != nullptr ? &planned[i] : nullptr);
        // A machine without an owning layer still advances, with a request of its own nobody makes.
        GotoStateRequest unowned;
        // Set every frame before the call, because EvaluateStateMachine returns early without its
        // parameters.
        machineScratch->m_Parameters = parameters;
        machineScratch->m_TriggerResetMask = resetMask;
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = values;
        machineInput.m_MotionSetWeights = weights;
        machineInput.m_GotoStateRequest = request != nullptr ? request : &unowned;
        EvaluateStateMachine(stateMachine, machineInput, *output, *machineMemory, *machineScratch, set);
        // Gathers the flag over all machines; one state that asks for it is enough.
        animatorScratch.m_IKOnFeet =
            animatorScratch.m_IKOnFeet || output->m_Current.m_IKOnFeet || output->m_Next.m_IKOnFeet;
    }
    // From the next frame on a used trigger reads false until it is set again.
    for (uint32_t b = 0; b < boolCount; ++b)
        if (resetMask[b])
            values->m_BoolValues[b] = false;
}
} // namespace corvalt::animation
