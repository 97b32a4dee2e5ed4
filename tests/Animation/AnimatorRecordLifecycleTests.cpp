// The life of an Animator's runtime records: binding makes them member by member in a fixed order,
// unbinding frees each member's records together in the order that leaves nothing pointing at what
// is gone; and binding, copying the memory into one block and unbinding, over every kind of avatar
// with and without a controller and a transform hierarchy, frees every block it took.

#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "tests/Animation/RuntimeRecordSupport.h"
#include "tests/Animation/TrackingAllocator.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
const std::vector<ValueConstant> kLifecycleCurves{{1, 0, kFloatType, 0}, {2, 0, kPositionType, 0}};

// Each member's first block as binding made it, in that order; the blocks made after a member's first
// one and before the next member's belong to it.
struct MemberStart
{
    const char* name;
    const void* first;
};

std::vector<MemberStart> MemberStarts(const AnimatorRuntime& runtime)
{
    std::vector<MemberStart> starts;
    if (runtime.m_OwnsAvatarConstant)
        starts.push_back({"avatar constant", runtime.m_AvatarConstant});
    starts.push_back({"memory", runtime.m_Memory});
    starts.push_back({"input", runtime.m_Input});
    starts.push_back({"scratch", runtime.m_Scratch});
    starts.push_back({"output", runtime.m_Output});
    if (runtime.m_ControllerConstant != nullptr)
    {
        starts.push_back({"controller memory", runtime.m_Memory->m_ControllerMemory.Get()});
        starts.push_back({"clip memories", runtime.m_ClipMemories});
        starts.push_back({"controller scratch", runtime.m_Scratch->m_ControllerScratch});
        starts.push_back({"output values", runtime.m_Output->m_Values});
        starts.push_back({"goto requests", runtime.m_Input->m_GotoStateRequests});
    }
    return starts;
}

// The members in the order their blocks were made (or freed), each named once per run of its blocks.
std::vector<std::string> MemberRuns(const std::vector<void*>& order, const std::map<const void*, std::string>& owner)
{
    std::vector<std::string> runs;
    for (const void* block : order)
    {
        const auto found = owner.find(block);
        const std::string name = found != owner.end() ? found->second : "a block binding did not make";
        if (runs.empty() || runs.back() != name)
            runs.push_back(name);
    }
    return runs;
}

struct Bound
{
    memory::ChainedAllocator constants;
    CurveValues curves{kLifecycleCurves};
    const ControllerConstant* controller = nullptr;
    const AvatarConstant* avatar = nullptr;
    AnimationSet* set = nullptr;
    AnimatorBinding binding;

    Bound(AvatarKind kind, bool withController, bool hierarchy, memory::Allocator& allocator)
    {
        controller = withController ? BuildSampleController(constants) : nullptr;
        avatar = MakeAvatar(constants, kind);
        set = controller != nullptr ? CreateAnimationSet(*controller, 2, allocator) : nullptr;
        binding.avatar = avatar;
        binding.controller = controller;
        binding.animationSet = set;
        binding.curveValues = &curves.constant;
        binding.hasTransformHierarchy = hierarchy;
    }
};
} // namespace

TEST(AnimatorRecordLifecycle, BindingMakesAndUnbindingFreesTheMembersInOrder)
{
    const struct
    {
        const char* name;
        AvatarKind avatar;
        bool controller;
        std::vector<std::string> made, freed;
    } cases[] = {
        {"humanoid with a controller",
         AvatarKind::Humanoid,
         true,
         {"memory", "input", "scratch", "output", "controller memory", "clip memories", "controller scratch",
          "output values", "goto requests"},
         // The clip and controller scratch first, the output with its values, the input with its
         // requests, the memory below the avatar memory before it, the avatar's scratch last.
         {"clip memories", "controller scratch", "output values", "output", "goto requests", "input",
          "controller memory", "memory", "scratch"}},
        {"no avatar, a controller",
         AvatarKind::None,
         true,
         {"avatar constant", "memory", "input", "scratch", "output", "controller memory", "clip memories",
          "controller scratch", "output values", "goto requests"},
         {"clip memories", "controller scratch", "output values", "output", "goto requests", "input",
          "controller memory", "memory", "scratch", "avatar constant"}},
        {"root motion, no controller",
         AvatarKind::RootMotion,
         false,
         {"memory", "input", "scratch", "output"},
         {"output", "input", "memory", "scratch"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackingAllocator allocator;
        Bound bound(c.avatar, c.controller, false, allocator);
        allocator.m_AllocationOrder.clear();

        AnimatorRuntime runtime;
        BindAnimatorRuntime(runtime, bound.binding, allocator);
        ASSERT_TRUE(runtime.IsBound());
        const std::vector<void*> made = allocator.m_AllocationOrder;

        // Each block belongs to the member whose first block came last before it.
        std::map<const void*, std::string> owner;
        std::string current = "a block before the first member";
        const std::vector<MemberStart> starts = MemberStarts(runtime);
        for (const void* block : made)
        {
            for (const MemberStart& start : starts)
                if (start.first == block)
                    current = start.name;
            owner[block] = current;
        }
        EXPECT_EQ(MemberRuns(made, owner), c.made);
        if (c.controller)
        {
            EXPECT_TRUE(runtime.m_Memory->m_ControllerMemory.Get() != nullptr);
            EXPECT_GT(std::count_if(owner.begin(), owner.end(),
                                    [](const auto& entry) { return entry.second == "controller memory"; }),
                      1)
                << "the controller memory's state machines and blending states are made with it";
        }

        allocator.m_FreeOrder.clear();
        UnbindAnimatorRuntime(runtime, allocator);
        EXPECT_EQ(MemberRuns(allocator.m_FreeOrder, owner), c.freed);
        EXPECT_EQ(allocator.m_FreeOrder.size(), made.size()) << "every block binding made is freed once";
        DestroyAnimationSet(bound.set, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}

TEST(AnimatorRecordLifecycle, EveryAvatarAndControllerBindsCopiesAndUnbindsCleanly)
{
    for (AvatarKind kind : {AvatarKind::None, AvatarKind::Generic, AvatarKind::RootMotion, AvatarKind::Humanoid})
        for (bool controller : {false, true})
            for (bool hierarchy : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "avatar kind " << int(kind) << ", controller " << controller
                                                << ", hierarchy " << hierarchy);
                TrackingAllocator allocator;
                Bound bound(kind, controller, hierarchy, allocator);
                AnimatorRuntime runtime;
                BindAnimatorRuntime(runtime, bound.binding, allocator);
                ASSERT_TRUE(runtime.IsBound());

                // The memory into one block, a copy kept, written over, and put back.
                ASSERT_TRUE(ReplaceAnimatorMemory(runtime, *runtime.m_Memory, allocator));
                uint32_t keptSize = 0;
                AvatarMemory* kept = CloneMemoryBlob(*runtime.m_Memory, allocator, keptSize);
                ASSERT_NE(kept, nullptr);
                EXPECT_EQ(keptSize, runtime.m_MemoryBlockSize);
                runtime.m_Memory->m_FirstEval = false;
                ASSERT_TRUE(ReplaceAnimatorMemory(runtime, *kept, allocator));
                EXPECT_TRUE(runtime.m_Memory->m_FirstEval);
                allocator.Deallocate(kept);

                // Binding again over a one-block memory frees the block and makes separate records.
                BindAnimatorRuntime(runtime, bound.binding, allocator);
                EXPECT_EQ(runtime.m_MemoryBlockSize, 0u);
                EXPECT_EQ(runtime.m_Memory->m_ControllerMemory.IsNull(), !controller);

                UnbindAnimatorRuntime(runtime, allocator);
                EXPECT_FALSE(runtime.IsBound());
                DestroyAnimationSet(bound.set, allocator);
                EXPECT_EQ(allocator.Live(), 0u);
            }
}
