// One-block copies of an Animator's evaluation memory: a copy holds every record of the live tree
// with its values inside one block, lays them out depth first at their alignments, is the same
// bytes at any 16-byte-aligned address, fails whole when the block cannot be had, and can stand in
// for an Animator's live memory until it unbinds.

#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "tests/Animation/RuntimeRecordSupport.h"
#include "tests/Animation/TrackingAllocator.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// A float, a bool-free quaternion and a position curve the Animator binds.
const std::vector<ValueConstant> kBlobCurves{
    {1, 0, kFloatType, 0}, {2, 0, kQuaternionType, 0}, {3, 0, kPositionType, 0}};

// The evaluation memory of one sample controller and avatar, with values set away from the defaults
// so that a copy shows it took them.
struct LiveMemory
{
    // The controller and avatar constants live here, apart from allocator, so the tracking
    // allocator counts and limits nothing but evaluation memory.
    memory::ChainedAllocator constants;
    CurveValues curves{kBlobCurves};
    TrackingAllocator allocator;
    AvatarMemory* root = nullptr;

    // Builds the constants first, then the root, then the controller tree, and last writes the
    // marker values. A negative failAfter sets no limit. With a small limit any link may stay
    // null, so each write below is guarded by the links on its path.
    LiveMemory(AvatarKind kind, bool controller, bool layers, int failAfter = -1)
    {
        ControllerConstant* constant = BuildSampleController(constants);
        // The count has to be cleared before CreateControllerMemory reads the constant, since the
        // shape of the tree follows from it.
        if (!layers)
            constant->m_LayerArray.m_Count = 0;
        const AvatarConstant* avatar = MakeAvatar(constants, kind);
        // Set ahead of the first evaluation allocation, so the limit counts from the root record
        // onwards.
        if (failAfter >= 0)
            allocator.m_FailAfter = failAfter;
        root = CreateAvatarMemory(allocator);
        if (root == nullptr)
            return;
        root->m_PivotWeight = 0.75f;
        root->m_AvatarX.t = {1, 2, 3, 0};
        if (controller)
            root->m_ControllerMemory.Set(CreateControllerMemory(*constant, avatar, curves.constant, allocator));
        if (ControllerMemory* memory = root->m_ControllerMemory.Get())
        {
            if (!memory->m_Values.IsNull() && memory->m_Values->m_BoolValues.Begin() != nullptr)
                memory->m_Values->m_BoolValues[0] = true;
            // The state machine memory is an array of links, so both the array and its first link
            // are tested before the record is touched.
            if (!memory->m_StateMachineMemory.IsNull() && !memory->m_StateMachineMemory.Get()[0].IsNull())
            {
                StateMachineMemory& machine = *memory->m_StateMachineMemory.Get()[0];
                machine.m_TransitionTime = 0.25f;
                machine.m_ActiveGotoState = true;
                if (!machine.m_MotionSetAutoWeightArray.IsNull())
                    machine.m_MotionSetAutoWeightArray.Get()[0] = 0.5f;
            }
            if (BlendingState* state = memory->m_InteruptedTransitionsBlendingStateArray.Get())
            {
                state[0].m_BlendFactor = 0.125f;
                if (!state[0].m_MotionBlending.IsNull())
                    state[0].m_MotionBlending->m_GravityWeight = 0.5f;
                // Index 51 lies far into the array, so a copy that took only its front would fail
                // the byte comparison in CopyWalk.
                if (!state[0].m_HumanPoseBlending.IsNull())
                    state[0].m_HumanPoseBlending->m_DoFArray[51] = -1;
            }
        }
    }
    // Frees through the allocator that made the tree. A test that destroys the tree itself must
    // set root to null first, or the records would be freed twice.
    ~LiveMemory() { DestroyAvatarMemory(root, allocator); }
};

// Compares a copy with its source record by record, and checks that every record of the copy lies
// inside its block.
class CopyWalk
{
public:
    // Keeps only the block's range. The trees to compare are given to Tree, and the block must
    // outlive the walk.
    CopyWalk(const void* block, uint32_t size) : m_Begin(static_cast<const uint8_t*>(block)), m_Size(size) {}

    // Walks source and copy in step, from the root down. A branch ends where both links are null,
    // so whole and partly made trees go through the same code.
    void Tree(const AvatarMemory& source, const AvatarMemory& copy)
    {
        Inside(&copy, sizeof copy);
        EXPECT_EQ(copy.m_PivotWeight, source.m_PivotWeight);
        EXPECT_EQ(copy.m_AvatarX.t, source.m_AvatarX.t);
        EXPECT_EQ(copy.m_FirstEval, source.m_FirstEval);
        Link(source.m_ControllerMemory, copy.m_ControllerMemory, [&](auto& s, auto& c) { Controller(s, c); });
    }

private:
    // The end may touch the block's end: with a size of 100, a 16-byte record at offset 84 passes
    // and one at 85 fails. A failure is recorded without stopping the walk.
    void Inside(const void* p, size_t bytes)
    {
        const uint8_t* at = static_cast<const uint8_t*>(p);
        EXPECT_TRUE(at >= m_Begin && at + bytes <= m_Begin + m_Size) << "a record outside the copy";
    }
    // Both links must be null or both set. The ASSERT returns from this function alone, so a
    // mismatch gives up this branch and the caller goes on with the next one. The range check
    // comes before the record is read.
    template <class T, class Walk>
    void Link(const OffsetPtr<T>& source, const OffsetPtr<T>& copy, Walk&& walk)
    {
        ASSERT_EQ(source.IsNull(), copy.IsNull());
        if (source.IsNull())
            return;
        Inside(copy.Get(), sizeof(T));
        walk(*source, *copy);
    }
    // An array of zero elements must become a null link in the copy, even if the source link
    // points somewhere. With a count of 0 the left side is true, so the copy's link has to be null
    // too. Other arrays are compared as raw bytes.
    template <class T>
    void Elements(const OffsetPtr<T>& source, const OffsetPtr<T>& copy, uint32_t count)
    {
        ASSERT_EQ(source.IsNull() || count == 0, copy.IsNull());
        if (copy.IsNull())
            return;
        Inside(copy.Get(), sizeof(T) * count);
        EXPECT_EQ(0, std::memcmp(source.Get(), copy.Get(), sizeof(T) * count));
    }
    // A template because the parameter values, the blended values and their mask all go through
    // it; they need only share the section names. Each section's length is compared before its
    // elements.
    template <class Sections>
    void Values(const Sections& source, const Sections& copy)
    {
        auto section = [&](const auto& s, const auto& c) {
            EXPECT_EQ(s.m_Count, c.m_Count);
            Elements(s.m_Data, c.m_Data, s.m_Count);
        };
        section(source.m_BoolValues, copy.m_BoolValues);
        section(source.m_IntValues, copy.m_IntValues);
        section(source.m_FloatValues, copy.m_FloatValues);
        section(source.m_PositionValues, copy.m_PositionValues);
        section(source.m_QuaternionValues, copy.m_QuaternionValues);
        section(source.m_ScaleValues, copy.m_ScaleValues);
    }
    // The counts are asserted first because the loops below index both trees with the source's
    // counts.
    void Controller(const ControllerMemory& source, const ControllerMemory& copy)
    {
        ASSERT_EQ(source.m_StateMachineCount, copy.m_StateMachineCount);
        ASSERT_EQ(source.m_LayerCount, copy.m_LayerCount);
        // The null test in the condition keeps the loop from indexing an array that was not made,
        // which happens in trees cut short by the allocation limit.
        for (uint32_t i = 0; i < source.m_StateMachineCount && !copy.m_StateMachineMemory.IsNull(); ++i)
            Link(source.m_StateMachineMemory.Get()[i], copy.m_StateMachineMemory.Get()[i], [&](auto& s, auto& c) {
                EXPECT_EQ(c.m_MotionSetCount, s.m_MotionSetCount);
                EXPECT_EQ(c.m_CurrentStateIndex, s.m_CurrentStateIndex);
                EXPECT_EQ(c.m_TransitionTime, s.m_TransitionTime);
                EXPECT_EQ(c.m_ActiveGotoState, s.m_ActiveGotoState);
                Elements(s.m_MotionSetAutoWeightArray, c.m_MotionSetAutoWeightArray, s.m_MotionSetCount);
            });
        Elements(source.m_LayerWeights, copy.m_LayerWeights, source.m_LayerCount);
        for (uint32_t i = 0; i < source.m_LayerCount && !copy.m_InteruptedTransitionsBlendingStateArray.IsNull(); ++i)
        {
            const BlendingState& s = source.m_InteruptedTransitionsBlendingStateArray.Get()[i];
            const BlendingState& c = copy.m_InteruptedTransitionsBlendingStateArray.Get()[i];
            EXPECT_EQ(c.m_BlendFactor, s.m_BlendFactor);
            Link(s.m_DynamicValuesBlending, c.m_DynamicValuesBlending, [&](auto& sv, auto& cv) { Values(sv, cv); });
            Link(s.m_DynamicValuesBlendingMask, c.m_DynamicValuesBlendingMask,
                 [&](auto& sv, auto& cv) { Values(sv, cv); });
            Link(s.m_MotionBlending, c.m_MotionBlending,
                 [&](auto& sm, auto& cm) { EXPECT_EQ(cm.m_GravityWeight, sm.m_GravityWeight); });
            Link(s.m_HumanPoseBlending, c.m_HumanPoseBlending,
                 [&](auto& sp, auto& cp) { EXPECT_EQ(0, std::memcmp(&sp.m_DoFArray, &cp.m_DoFArray, sizeof sp.m_DoFArray)); });
        }
        Link(source.m_Values, copy.m_Values, [&](auto& s, auto& c) { Values(s, c); });
    }

    const uint8_t* m_Begin;
    uint32_t m_Size;
};

// Distance in bytes from the block's start. The record must not lie before the block, as the
// unsigned result would wrap to a huge number. Taking alignments from this offset, not from the
// address, makes them a property of the layout.
size_t OffsetIn(const void* block, const void* record)
{
    return size_t(static_cast<const uint8_t*>(record) - static_cast<const uint8_t*>(block));
}
} // namespace

TEST(MemoryBlob, ACopyHoldsEveryRecordOfTheTreeInOneBlock)
{
    const struct
    {
        const char* name;
        AvatarKind avatar;
        bool controller, layers;
        // Which pose records the first layer should have. They are read only for cases with
        // layers, which is why the last row says false for a humanoid.
        bool motion, human;
    } cases[] = {
        {"no controller", AvatarKind::Humanoid, false, true, false, false},
        {"no avatar", AvatarKind::None, true, true, false, false},
        {"generic", AvatarKind::Generic, true, true, false, false},
        {"root motion", AvatarKind::RootMotion, true, true, true, false},
        {"humanoid", AvatarKind::Humanoid, true, true, true, true},
        {"controller without layers", AvatarKind::Humanoid, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LiveMemory live(c.avatar, c.controller, c.layers);
        ASSERT_NE(live.root, nullptr);
        // A separate allocator, so that a live count of one can only be the copy's block.
        TrackingAllocator copies;
        uint32_t size = 0;
        AvatarMemory* copy = CloneMemoryBlob(*live.root, copies, size);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copies.Live(), 1u) << "one block";
        EXPECT_EQ(size % 4, 0u);
        // With no controller there is nothing below the root, so the block is exactly the root
        // record.
        if (!c.controller)
            EXPECT_EQ(size, sizeof(AvatarMemory));
        CopyWalk(copy, size).Tree(*live.root, *copy);
        if (c.controller)
        {
            const ControllerMemory& memory = *copy->m_ControllerMemory;
            // Depth first means that the first child starts where the root record ends, with no
            // other record between them.
            EXPECT_EQ(OffsetIn(copy, &memory), sizeof(AvatarMemory)) << "the subtree follows its link at once";
            EXPECT_EQ(memory.m_InteruptedTransitionsBlendingStateArray.IsNull(), !c.layers);
            if (c.layers)
            {
                const BlendingState& state = memory.m_InteruptedTransitionsBlendingStateArray.Get()[0];
                EXPECT_EQ(!state.m_MotionBlending.IsNull(), c.motion);
                EXPECT_EQ(!state.m_HumanPoseBlending.IsNull(), c.human);
                if (c.motion)
                    EXPECT_EQ(OffsetIn(copy, state.m_MotionBlending.Get()) % 16, 0u);
            }
            // The parameters' bools follow their value array directly; float4 sections start at 16.
            const ValueArray& values = *memory.m_Values;
            // Without a bool parameter the offset check below and the independence check at the
            // end would have nothing to look at.
            ASSERT_NE(values.m_BoolValues.Size(), 0u);
            // Bools need no padding, so the first one sits right behind the array's own record.
            EXPECT_EQ(OffsetIn(&values, values.m_BoolValues.Begin()), sizeof(ValueArray));
            const BlendingState* states = memory.m_InteruptedTransitionsBlendingStateArray.Get();
            // A section with no elements has a null link and therefore no offset to test.
            if (states != nullptr && !states[0].m_DynamicValuesBlending->m_PositionValues.m_Data.IsNull())
                EXPECT_EQ(OffsetIn(copy, states[0].m_DynamicValuesBlending->m_PositionValues.Begin()) % 16, 0u);
        }
        // The copy stands alone: changing or freeing the live tree leaves it as it was.
        if (ControllerMemory* memory = live.root->m_ControllerMemory.Get())
            memory->m_Values->m_BoolValues[0] = false;
        // The live records are freed before the copy is read again, so a link that still led into
        // the old tree would reach freed memory.
        DestroyAvatarMemory(live.root, live.allocator);
        // Keeps the destructor of LiveMemory from destroying the same tree again.
        live.root = nullptr;
        // The constructor wrote true and the live value was just set to false, so true can come
        // only from the copy's own storage.
        if (c.controller)
            EXPECT_TRUE(copy->m_ControllerMemory->m_Values->m_BoolValues[0]);
        // One Deallocate is enough here, because the records under the root are parts of the same
        // block.
        copies.Deallocate(copy);
    }
}

TEST(MemoryBlob, ACopyAtAny16ByteAlignedAddressHasTheSameOffsets)
{
    LiveMemory live(AvatarKind::Humanoid, true, true);
    TrackingAllocator copies;
    uint32_t size = 0;
    AvatarMemory* reference = CloneMemoryBlob(*live.root, copies, size);
    ASSERT_NE(reference, nullptr);
    // The bytes are taken out before the block is freed and serve as the expected content for each
    // placement.
    const std::vector<uint8_t> expected(reinterpret_cast<uint8_t*>(reference),
                                        reinterpret_cast<uint8_t*>(reference) + size);
    copies.Deallocate(reference);

    // Copies into a caller's buffer at several 16-byte steps; each is the same bytes and reads alike.
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
        static_cast<uint8_t*>(std::aligned_alloc(16, (size + 256 + 15) / 16 * 16)), &std::free);
    // The furthest copy ends at 160 + size, inside the size + 256 bytes asked for. aligned_alloc
    // wants a multiple of the alignment, hence the rounding: a size of 1000 gives 1271 / 16 * 16 =
    // 1264 bytes.
    for (size_t start : {0, 16, 48, 160})
    {
        SCOPED_TRACE(start);
        // The allocator gets exactly the size of the reference copy, so a clone that needed any
        // byte more would fail.
        memory::InPlaceAllocator place(buffer.get() + start, size);
        uint32_t placedSize = 0;
        AvatarMemory* placed = CloneMemoryBlob(*live.root, place, placedSize);
        ASSERT_EQ(static_cast<void*>(placed), buffer.get() + start);
        ASSERT_EQ(placedSize, size);
        // This compares padding as well. The buffer holds uninitialised bytes or an earlier copy,
        // so the clone has to fill its gaps the same way each time.
        EXPECT_EQ(0, std::memcmp(placed, expected.data(), size));
        CopyWalk(placed, size).Tree(*live.root, *placed);
    }
    // Moved as plain bytes to another aligned address, the copy still reads as the tree.
    std::memmove(buffer.get() + 32, buffer.get() + 160, size);
    // The last loop pass left its copy at 160. Source and target overlap once size exceeds 128,
    // which is why memmove is used. The walk then shows that the links are relative and survive
    // the move.
    CopyWalk(buffer.get() + 32, size).Tree(*live.root, *reinterpret_cast<AvatarMemory*>(buffer.get() + 32));
}

TEST(MemoryBlob, AnAllocatorTooSmallGivesNoCopyAndLeavesItsBufferAlone)
{
    LiveMemory live(AvatarKind::RootMotion, true, true);
    // The 16 spare bytes leave room to round the start up, which skips at most 15. The fill
    // pattern makes any write visible.
    std::vector<uint8_t> buffer(4096 + 16, 0xAB);
    uint8_t* start = reinterpret_cast<uint8_t*>(memory::AlignAddress(reinterpret_cast<uintptr_t>(buffer.data()), 16));
    // There is room for the root record but not for the controller memory behind it, so a clone
    // that wrote records as it went would already have changed the buffer.
    memory::InPlaceAllocator place(start, sizeof(AvatarMemory) + 8);
    // A value other than zero, to show that a failed clone resets the size.
    uint32_t size = 123;
    EXPECT_EQ(CloneMemoryBlob(*live.root, place, size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(place.GetUsedBytes(), 0u);
    for (uint8_t byte : buffer)
        ASSERT_EQ(byte, 0xAB);
}

TEST(MemoryBlob, APartlyMadeTreeCopiesSmallerButWhole)
{
    // The live tree stops at every allocation in turn; each tree made copies with its null links.
    for (int budget = 1; budget < 40; ++budget)
    {
        // The budget starts at 1 because with 0 the root itself could not be made, and the next
        // ASSERT needs it.
        SCOPED_TRACE(budget);
        LiveMemory live(AvatarKind::Humanoid, true, true, budget);
        ASSERT_NE(live.root, nullptr);
        // Copies come from an allocator without a limit; only the live tree is cut short.
        TrackingAllocator copies;
        uint32_t size = 0;
        AvatarMemory* copy = CloneMemoryBlob(*live.root, copies, size);
        ASSERT_NE(copy, nullptr);
        CopyWalk(copy, size).Tree(*live.root, *copy);
        copies.Deallocate(copy);
    }
}

TEST(MemoryBlob, AnAnimatorRunsOnAOneBlockCopyUntilItUnbinds)
{
    memory::ChainedAllocator constants;
    const ControllerConstant* controller = BuildSampleController(constants);
    const AvatarConstant* avatar = MakeAvatar(constants, AvatarKind::Humanoid);
    CurveValues curves(kBlobCurves);
    // The set, the runtime's memory and the kept copy share this allocator, so the final count of
    // zero covers them all.
    TrackingAllocator allocator;
    AnimationSet* set = CreateAnimationSet(*controller, 2, allocator);
    AnimatorRuntime runtime;
    EXPECT_FALSE(ReplaceAnimatorMemory(runtime, AvatarMemory{}, allocator)) << "unbound";

    AnimatorBinding binding;
    binding.avatar = avatar;
    binding.controller = controller;
    binding.animationSet = set;
    binding.curveValues = &curves.constant;
    BindAnimatorRuntime(runtime, binding, allocator);
    runtime.m_Memory->m_PivotWeight = 0.25f;
    // This count includes the animation set, so only its fall after the replacement means
    // something.
    const size_t separate = allocator.Live();

    // Its own memory into one block: the separate records are gone, the values stay.
    ASSERT_TRUE(ReplaceAnimatorMemory(runtime, *runtime.m_Memory, allocator));
    // The source was the runtime's own memory, so the new block has to be complete before the old
    // records are released.
    EXPECT_NE(runtime.m_MemoryBlockSize, 0u);
    EXPECT_LT(allocator.Live(), separate);
    EXPECT_EQ(runtime.m_Memory->m_PivotWeight, 0.25f);
    EXPECT_FALSE(runtime.m_Memory->m_ControllerMemory.IsNull());

    // A copy kept earlier put back in place of the block.
    uint32_t keptSize = 0;
    AvatarMemory* kept = CloneMemoryBlob(*runtime.m_Memory, allocator, keptSize);
    ASSERT_NE(kept, nullptr);
    // Changed after the copy was taken; reading 0.25 again below proves that the kept values went
    // in.
    runtime.m_Memory->m_PivotWeight = 0.5f;
    ASSERT_TRUE(ReplaceAnimatorMemory(runtime, *kept, allocator));
    // ReplaceAnimatorMemory copies its source and does not take it over, so the caller still owns
    // kept and frees it here.
    allocator.Deallocate(kept);
    EXPECT_EQ(runtime.m_Memory->m_PivotWeight, 0.25f);
    EXPECT_EQ(runtime.m_MemoryBlockSize, keptSize);

    // A full allocator leaves the runtime as it was.
    AvatarMemory* before = runtime.m_Memory;
    // Zero makes the next allocation fail. The unchanged pointer below shows that the old memory
    // is not given up before the new block exists.
    allocator.m_FailAfter = 0;
    EXPECT_FALSE(ReplaceAnimatorMemory(runtime, *runtime.m_Memory, allocator));
    EXPECT_EQ(runtime.m_Memory, before);
    allocator.m_FailAfter = std::numeric_limits<int>::max();

    // The runtime is bound to the set, so it is unbound first. This must also release memory that
    // is a single block, or the last count would not be zero.
    UnbindAnimatorRuntime(runtime, allocator);
    DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}
