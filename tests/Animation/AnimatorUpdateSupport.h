#pragma once
// Animators for the manager and batched-update tests: components on active game objects playing a
// controller of two states whose one transition leaves the first on a trigger, with a float beside
// it; the first state's blend plays the controller's first clip while the float is 0. Without clips
// its state machines advance while no clip plays.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <string>

namespace animationtest
{
constexpr int32_t kUpdateFloat = 7, kUpdateTrigger = 9;
constexpr int32_t kUpdateFirstState = 100, kUpdateSecondState = 101;

inline corvalt::animation::ControllerConstant* BuildTriggeredController(corvalt::memory::ChainedAllocator& allocator)
{
    using namespace corvalt::animation;
    ControllerConstant* c = samplecontrollers::BuildSampleController(allocator);
    corvalt::BlobTransferScope scope(&allocator, 0, "built");
    corvalt::BlobArray<corvalt::ValueConstant>& parameters = c->m_Values->m_ValueArray;
    parameters.Allocate(2);
    parameters[0] = {uint32_t(kUpdateFloat), 0, kFloatType, 0};
    parameters[1] = {uint32_t(kUpdateTrigger), 0, kTriggerType, 0};
    c->m_DefaultValues->m_BoolValues.Allocate(1);
    ConditionConstant& condition =
        *c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0];
    condition.m_ConditionMode = kConditionIf;
    condition.m_EventID = uint32_t(kUpdateTrigger);
    // The first state's two leaves play the controller's clips 0 and 1.
    LeafInfoConstant& leaves = c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_LeafInfoArray.Get()[0];
    leaves.m_IDArray.Allocate(2);
    leaves.m_IDArray[0] = 201;
    leaves.m_IDArray[1] = 202;
    leaves.m_IndexOffset = 0;
    return c;
}

// One controller shared by the Animators it makes; everything is destroyed with it.
struct AnimatorUpdateScene
{
    AnimatorUpdateScene()
    {
        ovrintest::StartEngineForTests();
        controller = sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        controller->SetName("Triggered");
        controller->SetControllerConstant(BuildTriggeredController(controller->GetBlobAllocator()), 0);
    }

    Animator& Make(const std::string& name, int32_t updateMode = 0, bool withController = true)
    {
        GameObject& gameObject = scene.MakeActive(name.c_str());
        Animator& animator = scene.AddComponent<Animator>(gameObject);
        animator.SetUpdateMode(updateMode);
        if (withController)
            animator.SetRuntimeAnimatorController(controller);
        return animator;
    }

    static int32_t CurrentState(const Animator& animator)
    {
        Animator::StateInfo info;
        return animator.GetAnimatorStateInfo(0, info) ? info.m_Name : 0;
    }

    ovrintest::TestScene scene;
    ovrintest::ObjectSweeper sweeper;
    AnimatorController* controller = nullptr;
};
} // namespace animationtest
