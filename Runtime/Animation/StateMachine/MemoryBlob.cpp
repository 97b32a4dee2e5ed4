#include "Runtime/Animation/StateMachine/MemoryBlob.h"

#include "Runtime/AssetFiles/BlobWrite/BlobWrite.h"
#include "Runtime/AssetFiles/BlobWrite/TargetPlatform.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace corvalt::animation
{
namespace
{
// The records' in-memory layout is the copy's layout (8-byte links, 12-byte arrays), so a record's
// size pass is its sizeof; the tree's sizes are pinned beside the records.
static_assert(sizeof(OffsetPtr<float>) == 8 && alignof(OffsetPtr<float>) == 4 && sizeof(BlobArray<float>) == 12);
static_assert(sizeof(ValueArrayMask) == 72 && sizeof(HumanGoal) == 64);
// A hand pose has no padding and is copied whole.
static_assert(sizeof(HandPose) == sizeof(xform) + sizeof(float) * (HandPose::kDoFCount + 4));

// Lays a record tree out through the blob writer, depth first in field order: each record opened
// at the end of the output at its own alignment, its fields copied to their offsets (padding stays
// zero), and each link's target written at once after the link.
class MemoryBlobWriter
{
public:
    explicit MemoryBlobWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes), m_Writer(bytes, 0, kTargetPlatformRunning)
    {
    }

    // count records (an array) from first; their fields follow, then Close.
    template <class T>
    void Open(const T& first, uint32_t count = 1)
    {
        m_Writer.BeginStruct(uint32_t(sizeof(T) * count), &first, uint32_t(alignof(T)));
    }
    void Close() { m_Writer.EndStruct(); }

    // A field of the open record, or of one element of the open array.
    template <class F>
    void Field(const F& field)
    {
        std::memcpy(m_Bytes.data() + m_Writer.Top().offset + OffsetInOpenRecord(&field), &field, sizeof(F));
    }

    // The link, then its target through writeTarget (which opens and closes it). A null link, or
    // one whose shared count is 0, is written as 0 and adds nothing.
    template <class T, class WriteTarget>
    void Link(const OffsetPtr<T>& link, WriteTarget&& writeTarget, bool present = true)
    {
        const bool written = present && !link.IsNull();
        m_Writer.Top().cursor = OffsetInOpenRecord(&link);
        m_Writer.WriteOffsetPtr(written, nullptr, uint32_t(alignof(T)));
        if (written)
            writeTarget(*link.Get());
    }

    // count elements without links of their own behind link: one record of their bytes.
    template <class T>
    void PlainElements(const OffsetPtr<T>& link, uint32_t count)
    {
        Link(
            link,
            [&](const T& first) {
                Open(first, count);
                std::memcpy(m_Bytes.data() + m_Writer.Top().offset, &first, sizeof(T) * count);
                Close();
            },
            count != 0);
    }

    template <class T>
    void Array(const BlobArray<T>& array)
    {
        Field(array.m_Count);
        PlainElements(array.m_Data, array.m_Count);
    }

private:
    uint32_t OffsetInOpenRecord(const void* field)
    {
        return uint32_t(static_cast<const uint8_t*>(field) - static_cast<const uint8_t*>(m_Writer.Top().source));
    }

    std::vector<uint8_t>& m_Bytes;
    BlobWrite m_Writer;
};

// A value array and its mask have the same six sections.
template <class Sections>
void WriteValueSections(MemoryBlobWriter& writer, const Sections& sections)
{
    writer.Open(sections);
    writer.Array(sections.m_BoolValues);
    writer.Array(sections.m_IntValues);
    writer.Array(sections.m_FloatValues);
    writer.Array(sections.m_PositionValues);
    writer.Array(sections.m_QuaternionValues);
    writer.Array(sections.m_ScaleValues);
    writer.Close();
}

void WriteMotionOutput(MemoryBlobWriter& writer, const MotionOutput& motion)
{
    writer.Open(motion);
    for (const xform* x : {&motion.m_DX, &motion.m_MotionX, &motion.m_MotionStartX, &motion.m_MotionStopX,
                           &motion.m_PrevRootX, &motion.m_PrevLeftFootX, &motion.m_PrevRightFootX, &motion.m_TargetX})
        writer.Field(*x);
    writer.Field(motion.m_GravityWeight);
    writer.Close();
}

void WriteHumanPose(MemoryBlobWriter& writer, const HumanPose& pose)
{
    writer.Open(pose);
    writer.Field(pose.m_RootX);
    writer.Field(pose.m_LookAtPosition);
    writer.Field(pose.m_LookAtWeight);
    for (uint32_t i = 0; i < HumanPose::kGoalCount; ++i)
    {
        writer.Field(pose.m_GoalArray[i].m_X);
        writer.Field(pose.m_GoalArray[i].m_WeightT);
        writer.Field(pose.m_GoalArray[i].m_WeightR);
    }
    writer.Field(pose.m_LeftHandPose);
    writer.Field(pose.m_RightHandPose);
    writer.Field(pose.m_DoFArray);
    writer.Close();
}

void WriteStateMachineMemory(MemoryBlobWriter& writer, const StateMachineMemory& machine)
{
    writer.Open(machine);
    writer.Field(machine.m_MotionSetCount);
    writer.PlainElements(machine.m_MotionSetAutoWeightArray, machine.m_MotionSetCount);
    writer.Field(machine.m_CurrentStateIndex);
    writer.Field(machine.m_NextStateIndex);
    writer.Field(machine.m_TransitionId);
    writer.Field(machine.m_CurrentStatePreviousTime);
    writer.Field(machine.m_NextStatePreviousTime);
    writer.Field(machine.m_CurrentStateDuration);
    writer.Field(machine.m_NextStateDuration);
    writer.Field(machine.m_ExitStateDuration);
    writer.Field(machine.m_TransitionTime);
    writer.Field(machine.m_TransitionDuration);
    writer.Field(machine.m_TransitionOffset);
    writer.Field(machine.m_InInterruptedTransition);
    writer.Field(machine.m_InTransition);
    writer.Field(machine.m_ActiveGotoState);
    writer.Close();
}

// One element of the open blending-state array, with its subtrees.
void WriteBlendingState(MemoryBlobWriter& writer, const BlendingState& state)
{
    writer.Link(state.m_DynamicValuesBlending, [&](const ValueArray& values) { WriteValueSections(writer, values); });
    writer.Link(state.m_DynamicValuesBlendingMask,
                [&](const ValueArrayMask& mask) { WriteValueSections(writer, mask); });
    writer.Link(state.m_MotionBlending, [&](const MotionOutput& motion) { WriteMotionOutput(writer, motion); });
    writer.Link(state.m_HumanPoseBlending, [&](const HumanPose& pose) { WriteHumanPose(writer, pose); });
    writer.Field(state.m_BlendFactor);
}

void WriteControllerMemory(MemoryBlobWriter& writer, const ControllerMemory& memory)
{
    writer.Open(memory);
    writer.Field(memory.m_StateMachineCount);
    writer.Link(
        memory.m_StateMachineMemory,
        [&](const OffsetPtr<StateMachineMemory>& first) {
            const OffsetPtr<StateMachineMemory>* machines = &first;
            writer.Open(first, memory.m_StateMachineCount);
            for (uint32_t i = 0; i < memory.m_StateMachineCount; ++i)
                writer.Link(machines[i],
                            [&](const StateMachineMemory& machine) { WriteStateMachineMemory(writer, machine); });
            writer.Close();
        },
        memory.m_StateMachineCount != 0);
    writer.Field(memory.m_LayerCount);
    writer.Link(
        memory.m_InteruptedTransitionsBlendingStateArray,
        [&](const BlendingState& first) {
            const BlendingState* states = &first;
            writer.Open(first, memory.m_LayerCount);
            for (uint32_t i = 0; i < memory.m_LayerCount; ++i)
                WriteBlendingState(writer, states[i]);
            writer.Close();
        },
        memory.m_LayerCount != 0);
    writer.PlainElements(memory.m_LayerWeights, memory.m_LayerCount);
    writer.Link(memory.m_Values, [&](const ValueArray& values) { WriteValueSections(writer, values); });
    writer.Close();
}

void WriteAvatarMemory(MemoryBlobWriter& writer, const AvatarMemory& root)
{
    writer.Open(root);
    writer.Link(root.m_ControllerMemory, [&](const ControllerMemory& memory) { WriteControllerMemory(writer, memory); });
    writer.Field(root.m_AvatarX);
    writer.Field(root.m_LeftFootX);
    writer.Field(root.m_RightFootX);
    writer.Field(root.m_Pivot);
    writer.Field(root.m_PivotWeight);
    writer.Field(root.m_FirstEval);
    writer.Field(root.m_SkeletonPoseOutputReady);
    writer.Close();
}
} // namespace

AvatarMemory* CloneMemoryBlob(const AvatarMemory& root, memory::Allocator& allocator, uint32_t& size)
{
    size = 0;
    std::vector<uint8_t> bytes;
    MemoryBlobWriter writer(bytes);
    WriteAvatarMemory(writer, root);
    void* block = allocator.Allocate(bytes.size(), alignof(AvatarMemory));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    size = uint32_t(bytes.size());
    return static_cast<AvatarMemory*>(block);
}

bool ReplaceAnimatorMemory(AnimatorRuntime& runtime, const AvatarMemory& source, memory::Allocator& allocator)
{
    if (!runtime.IsBound() || runtime.m_Memory == nullptr)
        return false;
    // Copied before the live memory goes: the source may be that memory.
    uint32_t size = 0;
    AvatarMemory* copy = CloneMemoryBlob(source, allocator, size);
    if (copy == nullptr)
        return false;
    if (runtime.m_MemoryBlockSize == 0)
        DestroyAvatarMemory(runtime.m_Memory, allocator);
    else
        allocator.Deallocate(runtime.m_Memory);
    runtime.m_Memory = copy;
    runtime.m_MemoryBlockSize = size;
    return true;
}
} // namespace corvalt::animation
