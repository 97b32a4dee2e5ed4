// The evaluation memory of an Animator: what each record starts with for generic, root-motion and
// humanoid avatars, with and without controller layers, and that every record made is freed, also
// when the allocator runs out part way.

#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "tests/Animation/RuntimeRecordSupport.h"
#include "tests/Animation/TrackingAllocator.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// Two float curves and a quaternion the Animator binds.
const std::vector<ValueConstant> kCurves{{1, 0, kFloatType, 0}, {2, 0, kFloatType, 1}, {3, 0, kQuaternionType, 0}};
} // namespace

// Each case builds the avatar memory, attaches the controller memory and compares the start values
// with the constants. Blending records follow the avatar kind, but they live in per-layer states,
// so a humanoid without layers has none.
TEST(EvaluationMemory, RecordsStartAsTheConstantsSay)
{
    const struct
    {
        const char* name;
        AvatarKind avatar;
        bool layers;
        bool motion, human;
    } cases[] = {
        {"no avatar", AvatarKind::None, true, false, false},
        {"generic", AvatarKind::Generic, true, false, false},
        {"root motion", AvatarKind::RootMotion, true, true, false},
        {"humanoid", AvatarKind::Humanoid, true, true, true},
        {"humanoid, controller without layers", AvatarKind::Humanoid, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator constants;
        ControllerConstant* controller = BuildSampleController(constants);
        // The weight and the parameter default below are values that neither a zeroed nor a
        // one-filled record would hold, so a match shows that they were copied. The layer is
        // indexed here, before its count may be cut to zero.
        controller->m_LayerArray[0]->m_DefaultWeight = 0.25f;
        if (!c.layers)
            controller->m_LayerArray.m_Count = 0;
        controller->m_DefaultValues->m_FloatValues[0] = 3.5f;
        AvatarConstant* avatar = MakeAvatar(constants, c.avatar);
        CurveValues curves(kCurves);
        TrackingAllocator allocator;

        AvatarMemory* root = CreateAvatarMemory(allocator);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->m_FirstEval);
        EXPECT_EQ(root->m_PivotWeight, 0.5f);
        // The identity rotation. A zeroed quaternion would not be a valid rotation to start from.
        EXPECT_EQ(root->m_AvatarX.q, (float4{0, 0, 0, 1}));
        EXPECT_TRUE(root->m_ControllerMemory.IsNull());
        // From here on the root holds the controller memory, and destroying the root frees both.
        // The constants stay with their own allocator.
        root->m_ControllerMemory.Set(CreateControllerMemory(*controller, avatar, curves.constant, allocator));
        const ControllerMemory& memory = *root->m_ControllerMemory;

        // Holds for the case without layers too: state machines are counted apart from layers.
        ASSERT_EQ(memory.m_StateMachineCount, 1u);
        const StateMachineMemory& machine = *memory.m_StateMachineMemory.Get()[0];
        EXPECT_EQ(machine.m_MotionSetCount, 1u);
        EXPECT_FALSE(machine.m_MotionSetAutoWeightArray.IsNull());
        EXPECT_EQ(machine.m_CurrentStateIndex, 0);
        EXPECT_FALSE(machine.m_InTransition);
        ASSERT_FALSE(memory.m_Values.IsNull());
        EXPECT_EQ(memory.m_Values->m_FloatValues[0], 3.5f) << "parameters start at their defaults";
        EXPECT_EQ(memory.m_Values->m_BoolValues.Size(), 1u);

        EXPECT_EQ(memory.m_LayerCount, c.layers ? 1u : 0u);
        // With no layers the per-layer arrays are null, so they may be indexed only in the other
        // branch.
        if (!c.layers)
        {
            EXPECT_TRUE(memory.m_InteruptedTransitionsBlendingStateArray.IsNull());
            EXPECT_TRUE(memory.m_LayerWeights.IsNull());
        }
        else
        {
            EXPECT_EQ(memory.m_LayerWeights.Get()[0], 0.25f);
            const BlendingState& blending = memory.m_InteruptedTransitionsBlendingStateArray.Get()[0];
            // Sized by the curves the Animator binds, two floats and one quaternion, and not by
            // the controller's parameters.
            EXPECT_EQ(blending.m_DynamicValuesBlending->m_FloatValues.Size(), 2u);
            EXPECT_EQ(blending.m_DynamicValuesBlendingMask->m_QuaternionValues.Size(), 1u);
            EXPECT_EQ(!blending.m_MotionBlending.IsNull(), c.motion);
            EXPECT_EQ(!blending.m_HumanPoseBlending.IsNull(), c.human);
            // The scale starts at one, since a zero scale would collapse whatever the transform is
            // applied to.
            if (c.motion)
                EXPECT_EQ(blending.m_MotionBlending->m_TargetX.s, (float4{1, 1, 1, 1}));
        }
        // The references taken above point into this tree, so nothing may use them after this
        // call.
        DestroyAvatarMemory(root, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}

// The root is attached to the controller memory only after the latter has been built, so a break
// can leave a root alone or a root with a partly built tree below it. One destroy call has to cope
// with both.
TEST(EvaluationMemory, AnAllocatorRunningOutLeavesPointersNullAndLeaksNothing)
{
    memory::ChainedAllocator constants;
    ControllerConstant* controller = BuildSampleController(constants);
    AvatarConstant* avatar = MakeAvatar(constants, AvatarKind::Humanoid);
    CurveValues curves(kCurves);
    // Every allocation of the tree fails in turn; the tree made up to there is freed whole.
    for (int budget = 0; budget < 40; ++budget)
    {
        SCOPED_TRACE(budget);
        TrackingAllocator allocator;
        // The budget sets how far the allocations get; 0 is the earliest failure, which can
        // already hit the root.
        allocator.m_FailAfter = budget;
        AvatarMemory* root = CreateAvatarMemory(allocator);
        // Without a root there is nothing to attach the controller memory to, and the destroy call
        // below then receives null.
        if (root != nullptr)
            root->m_ControllerMemory.Set(CreateControllerMemory(*controller, avatar, curves.constant, allocator));
        DestroyAvatarMemory(root, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}
