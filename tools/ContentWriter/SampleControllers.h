#pragma once
// Controller constants for tests, benchmarks and fuzz seeds, built in a blob allocator. Callers
// link the Animation area.

#include "Runtime/Animation/StateMachine/ControllerConstant.h"

namespace samplecontrollers
{
using namespace corvalt::animation;

template <class T>
T* MakeRecord(corvalt::BlobTransferScope& scope, corvalt::OffsetPtr<T>& link)
{
    link.Set(scope.Create<T>());
    return link.Get();
}

// One layer over one state machine of two states with one motion set; the first state plays a
// one-dimensional blend of two clips and leaves for the second on a float parameter.
inline ControllerConstant* BuildSampleController(corvalt::memory::ChainedAllocator& allocator)
{
    corvalt::BlobTransferScope scope(&allocator, 0, "built");
    ControllerConstant* c = scope.Create<ControllerConstant>();
    c->m_LayerArray.Allocate(1);
    LayerConstant* layer = MakeRecord(scope, c->m_LayerArray[0]);
    layer->m_DefaultWeight = 1;
    c->m_StateMachineArray.Allocate(1);
    StateMachineConstant* machine = MakeRecord(scope, c->m_StateMachineArray[0]);
    machine->m_MotionSetCount = 1;
    machine->m_StateConstantArray.Allocate(2);
    for (uint32_t s = 0; s < 2; ++s)
    {
        StateConstant* state = MakeRecord(scope, machine->m_StateConstantArray[s]);
        state->m_NameID = 100 + s;
        state->m_MotionSetCount = 1;
        state->m_BlendTreeConstantIndexArray.Set(scope.Create<int32_t>(1));
        state->m_LeafInfoArray.Set(scope.Create<LeafInfoConstant>(1));
        state->m_BlendTreeConstantIndexArray.Get()[0] = s == 0 ? 0 : -1;
    }
    StateConstant* first = machine->m_StateConstantArray[0].Get();
    first->m_TransitionConstantArray.Allocate(1);
    TransitionConstant* transition = MakeRecord(scope, first->m_TransitionConstantArray[0]);
    transition->m_DestinationState = 1;
    transition->m_ConditionConstantArray.Allocate(1);
    ConditionConstant* condition = MakeRecord(scope, transition->m_ConditionConstantArray[0]);
    condition->m_ConditionMode = kConditionGreater;
    condition->m_EventID = 7;
    condition->m_EventThreshold = 0.5f;
    first->m_BlendTreeConstantArray.Allocate(1);
    BlendTreeConstant* tree = MakeRecord(scope, first->m_BlendTreeConstantArray[0]);
    tree->m_NodeArray.Allocate(3);
    BlendTreeNodeConstant* root = MakeRecord(scope, tree->m_NodeArray[0]);
    root->m_BlendEventID = 7;
    root->m_ChildIndices.Allocate(2);
    root->m_ChildIndices[0] = 1;
    root->m_ChildIndices[1] = 2;
    Blend1dDataConstant* data = MakeRecord(scope, root->m_Blend1dData);
    data->m_ChildThresholdArray.Allocate(2);
    data->m_ChildThresholdArray[1] = 1;
    for (uint32_t n = 1; n < 3; ++n)
    {
        BlendTreeNodeConstant* leaf = MakeRecord(scope, tree->m_NodeArray[n]);
        leaf->m_ClipID = 200 + n;
        leaf->m_ClipIndex = n - 1;
        leaf->m_Duration = 1;
    }
    ValueArrayConstant* values = MakeRecord(scope, c->m_Values);
    values->m_ValueArray.Allocate(2);
    values->m_ValueArray[0] = {7, 0, kFloatType, 0};
    values->m_ValueArray[1] = {8, 0, kBoolType, 0};
    ValueArray* defaults = MakeRecord(scope, c->m_DefaultValues);
    defaults->m_FloatValues.Allocate(1);
    defaults->m_BoolValues.Allocate(1);
    return c;
}
} // namespace samplecontrollers

using samplecontrollers::BuildSampleController;
