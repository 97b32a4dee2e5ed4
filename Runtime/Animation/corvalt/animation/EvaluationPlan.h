#pragma once
// What every frame of an animator's layer pass would otherwise look up and check again, worked out
// once when the animator binds, for a generic rig without root motion whose bound values are floats
// only: per layer the machine output whose current state it plays and whether its mask keeps every
// float, per clip where its run of float curves starts, and how many clip slots a float leaf may
// take. A layer the plan does not cover, or one that is in transition or plays a clip outside the
// plan, takes the general pass in that frame. Per state machine, the layer whose request it serves
// and whether its motion set weights are the constant ones, which the machine pass would otherwise
// work out from every layer in every frame.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/corvalt/animation/ClipEvaluation.h"

#include <cstdint>

namespace corvalt::animation
{
struct LayerEvaluationPlan
{
    // Per clip, instead of a first curve: a leaf of it takes no slot, or sends its layer to the
    // general pass.
    static constexpr int32_t kUnresolvedClip = -2;
    static constexpr int32_t kGeneralClip = -1;

    struct Layer
    {
        bool m_Planned = false; // not additive, with a machine output and motion set: the float path
        const LayerConstant* m_Layer = nullptr;
        uint32_t m_Machine = 0;
        uint32_t m_MotionSet = 0;
        const StateMachineOutput* m_Output = nullptr;
        bool m_MaskKeepsAll = true; // no layer mask, or one keeping every float
    };

    struct Machine
    {
        static constexpr int32_t kNoLayer = -1;
        // The last layer playing the machine's motion set 0: its goto request, and weight 1 there.
        int32_t m_RequestLayer = kNoLayer;
        // A layer plays a higher motion set, weighed by that layer's weight in each frame.
        bool m_WeighsByLayers = false;
    };

    // The records it was worked out over: a frame over others takes the general pass.
    const ControllerConstant* m_Controller = nullptr;
    const ControllerScratch* m_Scratch = nullptr;
    const ClipMemorySet* m_ClipMemories = nullptr;
    uint32_t m_FloatCount = 0;
    uint32_t m_SlotCount = 0;    // leaves beyond the slots are dropped
    uint32_t m_FittingSlots = 0; // the slots, from the first, a float leaf may take
    uint32_t m_LayerCount = 0;
    Layer* m_Layers = nullptr;
    uint32_t m_ClipCount = 0;
    int32_t* m_FirstCurves = nullptr; // per clip of the animation set
    uint32_t m_MachineCount = 0;
    Machine* m_Machines = nullptr;
};

// Which layers play the machine, as the machine pass would find them in every frame.
LayerEvaluationPlan::Machine PlanStateMachine(const ControllerConstant& controller, uint32_t machine);

// Null when the animator does not fit the float path (or the allocator is full): its frames take
// the general pass. Bindings, scratch and clip memories must be those the frames are given.
LayerEvaluationPlan* CreateLayerEvaluationPlan(const ControllerBindings& bindings, const AnimatorScratch& scratch,
                                               ClipMemorySet& clipMemories, memory::Allocator& allocator);
void DestroyLayerEvaluationPlan(LayerEvaluationPlan* plan, memory::Allocator& allocator);
} // namespace corvalt::animation
