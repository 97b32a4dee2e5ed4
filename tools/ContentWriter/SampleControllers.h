/*
 * Builds controller constants in two ways: a small graph written out record by record, and a
 * general builder that turns nested plan structs into the same kind of records. Plans refer to one
 * another by index (a layer to its machine, a transition to its state, a blend node to its
 * children) and the builder copies those indices unchanged, so the order of the lists carries
 * meaning. It walks machines, states, motion sets and nodes with one running clip offset, then
 * writes the layers and the parameter storage. A ready plan with several layers is there to be
 * passed to it.
 */
#pragma once
// Controller constants for tests, benchmarks and fuzz seeds, built in a blob allocator. Callers
// link the Animation area.

#include "Runtime/Animation/StateMachine/ControllerConstant.h"

#include <cmath>
#include <vector>

namespace samplecontrollers
{
using namespace corvalt::animation;

// Creates a record, points the link at it and returns it to be filled in place. The record's type
// follows from the link, so a record cannot be hung on a link of another type.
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
    // The arrays' Allocate calls name no allocator: they use the current scope's, so the scope has
    // to live until the last array is made.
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
        // An index into the state's own tree array, one per motion set; -1 says that the state has
        // no motion there. The second state therefore needs no tree.
        state->m_BlendTreeConstantIndexArray.Get()[0] = s == 0 ? 0 : -1;
    }
    StateConstant* first = machine->m_StateConstantArray[0].Get();
    first->m_TransitionConstantArray.Allocate(1);
    TransitionConstant* transition = MakeRecord(scope, first->m_TransitionConstantArray[0]);
    // The place in the machine's state array, not the name ID: 1 is the state named 101.
    transition->m_DestinationState = 1;
    transition->m_ConditionConstantArray.Allocate(1);
    ConditionConstant* condition = MakeRecord(scope, transition->m_ConditionConstantArray[0]);
    condition->m_ConditionMode = kConditionGreater;
    // The same parameter as the tree's blend below, so raising it shifts the blend towards the
    // second clip and, above 0.5, also meets the condition to leave.
    condition->m_EventID = 7;
    condition->m_EventThreshold = 0.5f;
    first->m_BlendTreeConstantArray.Allocate(1);
    BlendTreeConstant* tree = MakeRecord(scope, first->m_BlendTreeConstantArray[0]);
    // The tree is a flat array with the root at 0; child indices are places in this array.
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
        // Clip indices count leaves, not nodes: nodes 1 and 2 take clips 0 and 1, with the IDs 201
        // and 202.
        leaf->m_ClipIndex = n - 1;
        leaf->m_Duration = 1;
    }
    ValueArrayConstant* values = MakeRecord(scope, c->m_Values);
    values->m_ValueArray.Allocate(2);
    // The last member is the slot within the type's own array, so the float and the bool both have
    // slot 0.
    values->m_ValueArray[0] = {7, 0, kFloatType, 0};
    values->m_ValueArray[1] = {8, 0, kBoolType, 0};
    ValueArray* defaults = MakeRecord(scope, c->m_DefaultValues);
    // The storage has to match the parameters listed above: one float and one bool.
    defaults->m_FloatValues.Allocate(1);
    defaults->m_BoolValues.Allocate(1);
    return c;
}

// A controller described by plain lists, written as its constant.
struct NodePlan
{
    // 0 is the one-dimensional blend and 1 the simple directional one, as the layered sample uses
    // them.
    uint32_t blendType = 0;
    uint32_t x = ~0u, y = ~0u; // parameter IDs
    // Places in the same tree's node list, where the root is 0. Thresholds, positions and the
    // other lists per child follow this order.
    std::vector<uint32_t> children;
    std::vector<float> thresholds;                        // one-dimensional
    std::vector<BlendVector2> positions;                  // two-dimensional
    std::vector<float> magnitudes;                        // per child; |position| when empty
    std::vector<BlendVector2> pairVectors;                // [j·n + i]; zeros when empty
    std::vector<float> pairInverseMagnitudes;             // [j·n + i]; zeros when empty
    std::vector<std::vector<uint32_t>> neighbours;        // per child; empty lists when empty
    uint32_t clipID = ~0u;                                // a leaf when set
    float duration = 1;
    float cycleOffset = 0;
    bool mirror = false;
};

// The rest keeps its defaults; it is the clip ID that makes the builder treat the node as a leaf.
inline NodePlan Leaf(uint32_t clipID, float duration = 1)
{
    NodePlan node;
    node.clipID = clipID;
    node.duration = duration;
    return node;
}

// The layered sample fills this by position, so the order of the members matters: {kConditionIf,
// kSampleJump} sets the mode and the parameter and leaves both numbers 0.
struct ConditionPlan
{
    uint32_t mode = kConditionIf;
    uint32_t eventID = 0;
    float threshold = 0;
    float exitTime = 0;
};

// The destination is a place in the state list of the machine that owns the transition, for
// any-state transitions too. This struct is also filled by position, as destination, conditions
// and duration.
struct TransitionPlan
{
    uint32_t destination = 0;
    std::vector<ConditionPlan> conditions;
    float duration = 0;
    float offset = 0;
    bool atomic = false;
    bool canTransitionToSelf = false;
};

// The list of trees may be shorter than the machine's motion set count; the sets it does not reach
// count as having no motion.
struct StatePlan
{
    uint32_t nameID = 0, pathID = 0;
    float speed = 1;
    float cycleOffset = 0;
    bool mirror = false;
    bool ikOnFeet = false;
    // Per motion set a tree, or an empty list of nodes for no motion in that set.
    std::vector<std::vector<NodePlan>> trees;
    std::vector<TransitionPlan> transitions;
};

// The motion set count sizes the arrays of every state here, and trees beyond it are not written.
struct StateMachinePlan
{
    std::vector<StatePlan> states;
    std::vector<TransitionPlan> anyState;
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 1;
};

// Layers may share a state machine and differ in the motion set they play from it; that is how the
// sample makes its synchronised layer.
struct LayerPlan
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    HumanPoseMask bodyMask{0xFFFFFFFFu, 0x07FFFFFFu};
    int32_t blendingMode = 0; // 1 additive
    float defaultWeight = 1;
    bool syncedLayerAffectsTiming = false;
};

struct ControllerPlan
{
    std::vector<LayerPlan> layers;
    std::vector<StateMachinePlan> stateMachines;
    // Bools and triggers share one value array, so their slots are counted together: with a bool
    // at 0 the first trigger takes 1.
    std::vector<ValueConstant> parameters; // slots within each type from 0
};

// Each tree's leaves take consecutive clips of the animation set in the order the states, their
// motion sets and their leaves come: a leaf's clip index is its leaf info's offset plus its place.
inline ControllerConstant* BuildController(corvalt::memory::ChainedAllocator& allocator, const ControllerPlan& plan)
{
    corvalt::BlobTransferScope scope(&allocator, 0, "built");
    ControllerConstant* c = scope.Create<ControllerConstant>();
    // Serves both the machines' any-state lists and the states' own lists. Conditions keep the
    // order of the plan.
    auto transitions = [&](corvalt::BlobArray<corvalt::OffsetPtr<TransitionConstant>>& array,
                           const std::vector<TransitionPlan>& plans) {
        array.Allocate(uint32_t(plans.size()));
        for (uint32_t t = 0; t < plans.size(); ++t)
        {
            TransitionConstant* transition = MakeRecord(scope, array[t]);
            const TransitionPlan& tp = plans[t];
            transition->m_DestinationState = tp.destination;
            transition->m_TransitionDuration = tp.duration;
            transition->m_TransitionOffset = tp.offset;
            transition->m_Atomic = tp.atomic;
            transition->m_CanTransitionToSelf = tp.canTransitionToSelf;
            transition->m_ConditionConstantArray.Allocate(uint32_t(tp.conditions.size()));
            for (uint32_t k = 0; k < tp.conditions.size(); ++k)
            {
                ConditionConstant* condition = MakeRecord(scope, transition->m_ConditionConstantArray[k]);
                condition->m_ConditionMode = tp.conditions[k].mode;
                condition->m_EventID = tp.conditions[k].eventID;
                condition->m_EventThreshold = tp.conditions[k].threshold;
                condition->m_ExitTime = tp.conditions[k].exitTime;
            }
        }
    };
    // Allocates even for an empty list, then with no elements, so the node keeps an empty array.
    auto copyInto = [](auto& array, const auto& values) {
        array.Allocate(uint32_t(values.size()));
        for (uint32_t i = 0; i < values.size(); ++i)
            array[i] = values[i];
    };
    // Runs on through all machines and is not reset. The layered sample gives idle offset 0 for
    // three clips and 3 for one, moving 4 for five, and the two pose machines 9 and 10. A clip ID
    // used twice takes two places.
    uint32_t clipOffset = 0;
    c->m_StateMachineArray.Allocate(uint32_t(plan.stateMachines.size()));
    for (uint32_t m = 0; m < plan.stateMachines.size(); ++m)
    {
        const StateMachinePlan& mp = plan.stateMachines[m];
        StateMachineConstant* machine = MakeRecord(scope, c->m_StateMachineArray[m]);
        machine->m_DefaultState = mp.defaultState;
        machine->m_MotionSetCount = mp.motionSetCount;
        transitions(machine->m_AnyStateTransitionConstantArray, mp.anyState);
        machine->m_StateConstantArray.Allocate(uint32_t(mp.states.size()));
        for (uint32_t s = 0; s < mp.states.size(); ++s)
        {
            const StatePlan& sp = mp.states[s];
            StateConstant* state = MakeRecord(scope, machine->m_StateConstantArray[s]);
            state->m_NameID = sp.nameID;
            state->m_PathID = sp.pathID;
            state->m_Speed = sp.speed;
            state->m_CycleOffset = sp.cycleOffset;
            state->m_Mirror = sp.mirror;
            state->m_IKOnFeet = sp.ikOnFeet;
            transitions(state->m_TransitionConstantArray, sp.transitions);
            const uint32_t sets = mp.motionSetCount;
            state->m_MotionSetCount = sets;
            state->m_BlendTreeConstantIndexArray.Set(scope.Create<int32_t>(sets));
            state->m_LeafInfoArray.Set(scope.Create<LeafInfoConstant>(sets));
            uint32_t treeCount = 0;
            // Counted beforehand because the tree array is allocated once, at its final size.
            for (uint32_t k = 0; k < sets; ++k)
                treeCount += k < sp.trees.size() && !sp.trees[k].empty();
            state->m_BlendTreeConstantArray.Allocate(treeCount);
            uint32_t tree = 0;
            for (uint32_t k = 0; k < sets; ++k)
            {
                const bool has = k < sp.trees.size() && !sp.trees[k].empty();
                // Trees are stored without gaps while the index array has an entry per set: no
                // motion in set 0 and a tree in set 1 gives -1 and 0.
                state->m_BlendTreeConstantIndexArray.Get()[k] = has ? int32_t(tree) : -1;
                // The leaf info stays as created and the clip offset does not move.
                if (!has)
                    continue;
                const std::vector<NodePlan>& nodes = sp.trees[k];
                BlendTreeConstant* blendTree = MakeRecord(scope, state->m_BlendTreeConstantArray[tree++]);
                blendTree->m_NodeArray.Allocate(uint32_t(nodes.size()));
                LeafInfoConstant& leaves = state->m_LeafInfoArray.Get()[k];
                std::vector<uint32_t> ids;
                for (uint32_t n = 0; n < nodes.size(); ++n)
                {
                    const NodePlan& np = nodes[n];
                    BlendTreeNodeConstant* node = MakeRecord(scope, blendTree->m_NodeArray[n]);
                    node->m_BlendType = np.blendType;
                    node->m_BlendEventID = np.x;
                    node->m_BlendEventYID = np.y;
                    node->m_ClipID = np.clipID;
                    node->m_Duration = np.duration;
                    node->m_CycleOffset = np.cycleOffset;
                    node->m_Mirror = np.mirror;
                    copyInto(node->m_ChildIndices, np.children);
                    // A leaf takes the next place after the leaves already met in this tree,
                    // whatever its node number: in the sample's speed tree, node 2 with clip 502
                    // gets index 0 + 1 = 1. It gets no blend data.
                    if (np.clipID != ~0u)
                    {
                        node->m_ClipIndex = clipOffset + uint32_t(ids.size());
                        ids.push_back(np.clipID);
                        continue;
                    }
                    // Both kinds of blend data are made whatever the blend type; the kind that the
                    // plan left out holds empty arrays.
                    Blend1dDataConstant* data1 = MakeRecord(scope, node->m_Blend1dData);
                    copyInto(data1->m_ChildThresholdArray, np.thresholds);
                    Blend2dDataConstant* data2 = MakeRecord(scope, node->m_Blend2dData);
                    const size_t count = np.positions.size();
                    copyInto(data2->m_ChildPositionArray, np.positions);
                    std::vector<float> magnitudes = np.magnitudes;
                    // Fills in only what the plan left out, from the first missing child on: a
                    // position of (3, 4) gives 5.
                    for (size_t i = magnitudes.size(); i < count; ++i)
                        magnitudes.push_back(std::sqrt(np.positions[i].x * np.positions[i].x +
                                                       np.positions[i].y * np.positions[i].y));
                    copyInto(data2->m_ChildMagnitudeArray, magnitudes);
                    std::vector<BlendVector2> pairs = np.pairVectors;
                    // A full table of child pairs, so five positions make 25 entries. A shorter
                    // list is padded and a longer one cut, which keeps the size in step with the
                    // positions.
                    pairs.resize(count * count);
                    copyInto(data2->m_ChildPairVectorArray, pairs);
                    std::vector<float> inverse = np.pairInverseMagnitudes;
                    inverse.resize(count * count);
                    copyInto(data2->m_ChildPairAvgMagInvArray, inverse);
                    // One list per position; a child for which the plan names no neighbours keeps
                    // its list as allocated.
                    data2->m_ChildNeighborListArray.Allocate(uint32_t(count));
                    for (size_t i = 0; i < count && i < np.neighbours.size(); ++i)
                        copyInto(data2->m_ChildNeighborListArray[uint32_t(i)].m_NeighborArray, np.neighbours[i]);
                }
                copyInto(leaves.m_IDArray, ids);
                // Recorded before the offset moves on, so it is the place of this tree's first
                // leaf and agrees with the clip indices given above.
                leaves.m_IndexOffset = clipOffset;
                clipOffset += uint32_t(ids.size());
            }
        }
    }
    c->m_LayerArray.Allocate(uint32_t(plan.layers.size()));
    for (uint32_t l = 0; l < plan.layers.size(); ++l)
    {
        LayerConstant* layer = MakeRecord(scope, c->m_LayerArray[l]);
        // Both indices are copied as they stand, so the plan has to keep them within its machines
        // and their motion sets.
        layer->m_StateMachineIndex = plan.layers[l].stateMachine;
        layer->m_StateMachineMotionSetIndex = plan.layers[l].motionSet;
        layer->m_BodyMask = plan.layers[l].bodyMask;
        layer->m_LayerBlendingMode = plan.layers[l].blendingMode;
        layer->m_DefaultWeight = plan.layers[l].defaultWeight;
        layer->m_SyncedLayerAffectsTiming = plan.layers[l].syncedLayerAffectsTiming;
    }
    ValueArrayConstant* values = MakeRecord(scope, c->m_Values);
    copyInto(values->m_ValueArray, plan.parameters);
    ValueArray* defaults = MakeRecord(scope, c->m_DefaultValues);
    // Indexed by the type's number; a parameter with a type of 11 or more is still listed but gets
    // no storage.
    uint32_t counts[11] = {};
    for (const ValueConstant& parameter : plan.parameters)
        if (parameter.m_Type < 11)
            ++counts[parameter.m_Type];
    // Triggers are stored as bools. The layered sample needs two here, no ints and three floats.
    defaults->m_BoolValues.Allocate(counts[kBoolType] + counts[kTriggerType]);
    defaults->m_IntValues.Allocate(counts[kIntType]);
    defaults->m_FloatValues.Allocate(counts[kFloatType]);
    return c;
}

// Parameter IDs of the layered sample controller.
enum SampleParameter : uint32_t
{
    kSampleSpeed = 11,     // float: the 1D tree's blend and the walk condition
    kSampleDirectionX = 12, // float
    kSampleDirectionY = 13, // float
    kSampleGrounded = 14,   // bool
    kSampleJump = 15,       // trigger
};

// Two states on a bool and a trigger with an any-state transition back; the first plays a 1D tree
// of three clips, the second a simple directional tree of five. An override layer and an additive
// layer play their own one-state machine; a synchronised layer follows the first machine's timing
// with its own motion.
inline ControllerPlan SampleLayeredControllerPlan()
{
    NodePlan speedBlend;
    speedBlend.x = kSampleSpeed;
    // The tree lists below put the blend node first and its leaves right after it, so the children
    // start at 1.
    speedBlend.children = {1, 2, 3};
    speedBlend.thresholds = {0, 1, 2};
    NodePlan directional;
    directional.blendType = 1;
    directional.x = kSampleDirectionX;
    directional.y = kSampleDirectionY;
    directional.children = {1, 2, 3, 4, 5};
    // The centre and the four unit directions, in the order of the children; the builder works out
    // the magnitudes 0, 1, 1, 1 and 1.
    directional.positions = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    StatePlan idle;
    idle.nameID = 0x1D1E;
    idle.pathID = 0x1D1E0;
    // Set 0 is the speed blend of the base layer, set 1 the single clip that the synchronised
    // layer plays in this state.
    idle.trees = {{speedBlend, Leaf(501), Leaf(502), Leaf(503)}, {Leaf(601)}};
    idle.transitions = {{1, {{kConditionIf, kSampleJump}, {kConditionIfNot, kSampleGrounded}}, 0.25f}};
    StatePlan moving;
    moving.nameID = 0x30E;
    moving.pathID = 0x30E0;
    // The empty second list leaves this state without motion in set 1, so its tree index there is
    // -1.
    moving.trees = {{directional, Leaf(511), Leaf(512), Leaf(513), Leaf(514), Leaf(515)}, {}};
    StateMachinePlan locomotion;
    locomotion.motionSetCount = 2;
    locomotion.states = {idle, moving};
    locomotion.anyState = {{0, {{kConditionIf, kSampleGrounded}}, 0.1f}};
    StatePlan pose;
    pose.nameID = 0x905E;
    pose.trees = {{Leaf(701)}};
    StateMachinePlan single;
    single.states = {pose};
    ControllerPlan plan;
    // The same plan twice still makes two separate machines, so the overriding and additive layers
    // do not share one.
    plan.stateMachines = {locomotion, single, single};
    LayerPlan base;
    LayerPlan overriding;
    overriding.stateMachine = 1;
    overriding.defaultWeight = 0.5f;
    LayerPlan additive;
    additive.stateMachine = 2;
    additive.blendingMode = 1;
    LayerPlan synced;
    // The state machine stays 0, the base layer's; only the motion set differs.
    synced.motionSet = 1;
    synced.defaultWeight = 0.25f;
    synced.syncedLayerAffectsTiming = true;
    plan.layers = {base, overriding, additive, synced};
    // The slots count up within the storage they use: three floats from 0 to 2, then the bool and
    // the trigger at 0 and 1 of the shared bool array.
    plan.parameters = {{kSampleSpeed, 0, kFloatType, 0},
                       {kSampleDirectionX, 0, kFloatType, 1},
                       {kSampleDirectionY, 0, kFloatType, 2},
                       {kSampleGrounded, 0, kBoolType, 0},
                       {kSampleJump, 0, kTriggerType, 1}};
    return plan;
}
} // namespace samplecontrollers

using samplecontrollers::BuildSampleController;
