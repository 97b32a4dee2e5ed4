/*
 * Walks a controller constant from its root down to single numbers and returns a message for the
 * first broken rule it meets, or null when it meets none. The root function tests that the top
 * arrays and the parameters are present, then checks each state machine with its transitions and
 * blend trees, and takes the layers last because they index into machines that have passed by
 * then. Helpers hand their message to the caller, which returns it unchanged. Order matters
 * throughout: presence is tested before a reference is followed, and counts before elements are
 * indexed.
 */
#include "Runtime/Animation/StateMachine/ControllerConstant.h"

#include <algorithm>
#include <cmath>

namespace corvalt::animation
{
namespace
{
template <class T>
bool AllPresent(const BlobArray<OffsetPtr<T>>& array)
{
    for (const OffsetPtr<T>* p = array.Begin(); p != array.End(); ++p)
        if (p->IsNull())
            return false;
    // An empty array may lack data, but a count of 3 without data is reported as missing, because
    // callers go on to index by m_Count.
    return array.m_Count == 0 || !array.m_Data.IsNull();
}

// The range is half open, so an empty one passes; a single NaN or infinity fails it.
bool AllFinite(const float* first, const float* last)
{
    for (; first != last; ++first)
        if (!std::isfinite(*first))
            return false;
    return true;
}

// Asks for an exact match, so that a child's position can index the parallel array too: three
// children with two thresholds fail. A count of 0 passes without data.
template <class T>
bool CountIs(const BlobArray<T>& array, uint32_t count)
{
    return array.m_Count == count && (count == 0 || !array.m_Data.IsNull());
}

// Used for the transitions of states and for any-state transitions alike. Conditions are tested
// for presence first, because the loop at the end dereferences each of them.
const char* FindTransitionFault(const TransitionConstant& transition, uint32_t stateCount)
{
    if (!AllPresent(transition.m_ConditionConstantArray))
        return "a transition's condition is missing";
    // With four states, destinations 0 to 3 pass. With no states every destination fails, so a
    // machine without states cannot carry an any-state transition.
    if (transition.m_DestinationState >= stateCount)
        return "a transition leads to a state outside its state machine";
    if (!std::isfinite(transition.m_TransitionDuration) || !std::isfinite(transition.m_TransitionOffset))
        return "a transition's duration or offset is not finite";
    for (const OffsetPtr<ConditionConstant>* c = transition.m_ConditionConstantArray.Begin();
         c != transition.m_ConditionConstantArray.End(); ++c)
        if (!std::isfinite((*c)->m_EventThreshold) || !std::isfinite((*c)->m_ExitTime))
            return "a condition's threshold or exit time is not finite";
    return nullptr;
}

// Checks the nodes in array order. Node-wide rules come first, then the blend data that the node's
// type calls for.
const char* FindBlendTreeFault(const BlendTreeConstant& tree)
{
    const BlobArray<OffsetPtr<BlendTreeNodeConstant>>& nodes = tree.m_NodeArray;
    if (!AllPresent(nodes))
        return "a blend tree node is missing";
    for (uint32_t n = 0; n < nodes.m_Count; ++n)
    {
        const BlendTreeNodeConstant& node = *nodes[n];
        // A stored count without data is turned into 0 here, so that the comparison below exposes
        // it: a count of 2 with null data gives 0, which differs from 2, and the node is refused
        // before a child index is read.
        const uint32_t children = node.m_ChildIndices.m_Data.IsNull() ? 0 : node.m_ChildIndices.m_Count;
        if (children != node.m_ChildIndices.m_Count)
            return "a blend tree node's children are missing";
        // Children follow their parent, so the evaluation's walk down the tree ends.
        for (uint32_t c = 0; c < children; ++c)
            if (node.m_ChildIndices[c] <= n || node.m_ChildIndices[c] >= nodes.m_Count)
                return "a blend tree child index is outside the nodes after its parent";
        if (!std::isfinite(node.m_Duration) || !std::isfinite(node.m_CycleOffset))
            return "a blend tree node's duration or cycle offset is not finite";
        // A node without children blends nothing, so its blend type and blend data are not looked
        // at.
        if (children == 0)
            continue;
        if (node.m_BlendType == 0)
        {
            const Blend1dDataConstant* data = node.m_Blend1dData.Get();
            if (data == nullptr || !CountIs(data->m_ChildThresholdArray, children) ||
                !AllFinite(data->m_ChildThresholdArray.Begin(), data->m_ChildThresholdArray.End()))
                return "a one-dimensional blend's thresholds do not match its children";
        }
        else if (node.m_BlendType <= 3)
        {
            // Types 1 to 3 need one position per child. A type above 3 enters neither branch, and
            // its blend data stay unread.
            const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            if (data == nullptr || !CountIs(data->m_ChildPositionArray, children))
                return "a two-dimensional blend's positions do not match its children";
            for (const BlendVector2* p = data->m_ChildPositionArray.Begin(); p != data->m_ChildPositionArray.End(); ++p)
                if (!std::isfinite(p->x) || !std::isfinite(p->y))
                    return "a two-dimensional blend position is not finite";
            // The weightings read magnitudes and neighbour lists one per child, when stored.
            if ((data->m_ChildMagnitudeArray.m_Count != 0 && !CountIs(data->m_ChildMagnitudeArray, children)) ||
                (data->m_ChildNeighborListArray.m_Count != 0 && !CountIs(data->m_ChildNeighborListArray, children)))
                return "a two-dimensional blend's precomputed data do not match its children";
            // Neighbour entries are positions among this node's children, not node indices of the
            // tree: with three children only 0, 1 and 2 pass.
            for (const MotionNeighborList* list = data->m_ChildNeighborListArray.Begin();
                 list != data->m_ChildNeighborListArray.End(); ++list)
                for (const uint32_t* i = list->m_NeighborArray.Begin(); i != list->m_NeighborArray.End(); ++i)
                    if (*i >= children)
                        return "a two-dimensional blend neighbour is outside its children";
        }
    }
    return nullptr;
}

// The state count is the bound for the default state and for the destinations of both kinds of
// transition, since all of them index the same state array.
const char* FindStateMachineFault(const StateMachineConstant& machine)
{
    const uint32_t stateCount = machine.m_StateConstantArray.m_Count;
    if (!AllPresent(machine.m_StateConstantArray) || !AllPresent(machine.m_AnyStateTransitionConstantArray))
        return "a state or transition of a state machine is missing";
    // Only a machine that has states needs a valid default; without states any stored default
    // passes.
    if (stateCount != 0 && machine.m_DefaultState >= stateCount)
        return "a state machine's default state is outside its states";
    for (const OffsetPtr<TransitionConstant>* t = machine.m_AnyStateTransitionConstantArray.Begin();
         t != machine.m_AnyStateTransitionConstantArray.End(); ++t)
        if (const char* fault = FindTransitionFault(**t, stateCount))
            return fault;
    for (const OffsetPtr<StateConstant>* s = machine.m_StateConstantArray.Begin();
         s != machine.m_StateConstantArray.End(); ++s)
    {
        const StateConstant& state = **s;
        if (!AllPresent(state.m_TransitionConstantArray) || !AllPresent(state.m_BlendTreeConstantArray))
            return "a state's transition or blend tree is missing";
        // The two arrays are bare references whose length is m_MotionSetCount, so both must exist
        // before the loop below reads that many entries.
        if (state.m_MotionSetCount != 0 && (state.m_BlendTreeConstantIndexArray.IsNull() || state.m_LeafInfoArray.IsNull()))
            return "a state's motion sets are missing";
        if (!std::isfinite(state.m_Speed) || !std::isfinite(state.m_CycleOffset))
            return "a state's speed or cycle offset is not finite";
        for (uint32_t m = 0; m < state.m_MotionSetCount; ++m)
        {
            const int32_t tree = state.m_BlendTreeConstantIndexArray.Get()[m];
            // -1 is the one negative value let through, meaning no tree. With three trees, -1 and
            // 0 to 2 pass, while -2 and 3 are refused.
            if (tree != -1 && (tree < 0 || uint32_t(tree) >= state.m_BlendTreeConstantArray.m_Count))
                return "a state's blend tree index is outside its blend trees";
        }
        for (const OffsetPtr<TransitionConstant>* t = state.m_TransitionConstantArray.Begin();
             t != state.m_TransitionConstantArray.End(); ++t)
            if (const char* fault = FindTransitionFault(**t, stateCount))
                return fault;
        for (const OffsetPtr<BlendTreeConstant>* tree = state.m_BlendTreeConstantArray.Begin();
             tree != state.m_BlendTreeConstantArray.End(); ++tree)
            if (const char* fault = FindBlendTreeFault(**tree))
                return fault;
    }
    return nullptr;
}
} // namespace

// The message is a string literal, so it stays valid after the constant is gone.
const char* FindControllerConstantFault(const ControllerConstant& constant)
{
    if (!AllPresent(constant.m_LayerArray) || !AllPresent(constant.m_StateMachineArray))
        return "a layer or state machine is missing";
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return "the parameters are missing";
    const ValueArrayConstant& values = *constant.m_Values;
    if (values.m_ValueArray.m_Count != 0 && values.m_ValueArray.m_Data.IsNull())
        return "the parameters' descriptors are missing";
    if (const char* fault = FindValueArrayConstantFault(values))
        return fault;
    // The description is checked on its own first, because the default values are then measured
    // against it.
    if (const char* fault = FindValueArrayFault(*constant.m_DefaultValues, values))
        return fault;
    // The limit on motion sets is the layer count but at least one: three layers allow three sets,
    // and a controller without layers still allows one.
    for (const OffsetPtr<StateMachineConstant>* m = constant.m_StateMachineArray.Begin();
         m != constant.m_StateMachineArray.End(); ++m)
    {
        if (const char* fault = FindStateMachineFault(**m))
            return fault;
        // Each motion set is played by a layer; a larger stored count would only size records.
        if ((*m)->m_MotionSetCount > std::max(1u, constant.m_LayerArray.m_Count))
            return "a state machine has more motion sets than there are layers";
    }
    for (const OffsetPtr<LayerConstant>* l = constant.m_LayerArray.Begin(); l != constant.m_LayerArray.End(); ++l)
    {
        const LayerConstant& layer = **l;
        if (!std::isfinite(layer.m_DefaultWeight))
            return "a layer's default weight is not finite";
        // The mask is optional, and a layer without one skips this test.
        if (const SkeletonMask* mask = layer.m_SkeletonMask.Get())
            for (const SkeletonMaskElement* e = mask->m_Data.Begin(); e != mask->m_Data.End(); ++e)
                if (!std::isfinite(e->m_Weight))
                    return "a layer's skeleton mask weight is not finite";
        // This value must be caught before the range test, which would otherwise refuse 0xFFFFFFFF
        // as an index outside the array.
        if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine)
            continue; // plays nothing
        if (layer.m_StateMachineIndex >= constant.m_StateMachineArray.m_Count)
            return "a layer's state machine is outside the state machines";
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return "a layer's motion set is outside its state machine's";
        // A state keeps its own count, which can be lower than the machine's. If the machine has
        // two sets and the layer plays set 1, a state with only one set has no entry for the layer
        // and is refused.
        for (const OffsetPtr<StateConstant>* s = machine.m_StateConstantArray.Begin();
             s != machine.m_StateConstantArray.End(); ++s)
            if (layer.m_StateMachineMotionSetIndex >= (*s)->m_MotionSetCount)
                return "a layer's motion set is outside a state's motion sets";
    }
    return nullptr;
}
} // namespace corvalt::animation
