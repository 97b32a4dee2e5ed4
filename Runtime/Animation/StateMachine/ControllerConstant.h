/*
 * Describes the controller data as nested records whose Transfer templates list the fields in
 * stored order, so one function serves reading, writing and building the type tree. Many links
 * between records are plain indices: a layer names a state machine and one of its motion sets,
 * that set selects a blend tree index in each state, and tree nodes name their children by number.
 * Nothing in the types keeps those numbers in range, so FindControllerConstantFault has to accept
 * a constant that was read before it is evaluated. StateConstant has the one Transfer that does
 * more than list its fields, because two of its arrays share a count.
 */
#pragma once
// The compiled controller: layers, state machines with their states, transitions and conditions,
// the states' blend trees, and the parameters' description and defaults. A tree of blob records
// read by the evaluation and never changed; a stored one is checked once before any use.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/corvalt/ValueArray.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"

#include <cstdint>

namespace corvalt::animation
{
// Two four-byte fields fill the record without padding and are transferred in declaration order. A
// field added or moved here also affects the two constants below, where 8 is twice 4 bytes.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(word0);
        TRANSFER(word1);
    }
};

// Built like HumanPoseMask, with two four-byte fields making up the 8 bytes. The check refuses a
// weight that is not finite.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PathHash);
        TRANSFER(m_Weight);
    }
};

struct SkeletonMask
{
    BlobArray<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Data);
    }
};

struct LayerConstant
{
    // A layer that plays no state machine.
    static constexpr uint32_t kNoStateMachine = 0xFFFFFFFF;

    // The default of 0 makes a new layer play the first state machine; a layer that plays none
    // must be given kNoStateMachine explicitly.
    uint32_t m_StateMachineIndex = 0;
    // Selects the entry in the per-motion-set arrays of every state in the machine, so it must lie
    // below the machine's count and below each state's own.
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    // Null for a layer without a skeleton mask.
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0; // 1 additive, anything else overriding
    float m_DefaultWeight = 1;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateMachineIndex);
        TRANSFER(m_StateMachineMotionSetIndex);
        TRANSFER(m_BodyMask);
        TRANSFER(m_SkeletonMask);
        TRANSFER(m_Binding);
        // The stored name includes the text of the cast, so it is passed by hand. Data and type
        // tree are tied to that exact string.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        TRANSFER(m_DefaultWeight);
        TRANSFER(m_IKPass);
        TRANSFER(m_SyncedLayerAffectsTiming);
        // The flags end the record, and the stream is realigned before whatever follows. The other
        // records that end in flags do the same.
        transfer.Align();
    }
};

// Condition modes; 0 and those above 7 never hold.
enum ConditionMode : uint32_t
{
    // These numbers are what m_ConditionMode holds in stored constants, so existing ones must keep
    // their value and a new mode needs a number of its own.
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

// Four fields of four bytes give the minimum size of 16. The check looks only at the two floats;
// an unknown mode passes it and simply never holds.
struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 16;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionMode);
        TRANSFER(m_EventID);
        TRANSFER(m_EventThreshold);
        TRANSFER(m_ExitTime);
    }
};

// Stores where it leads but not where it starts: the source is the state whose array holds it, or
// any state when it sits in the machine's own list.
struct TransitionConstant
{
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    // An index into the states of the machine that owns the transition, also for an any-state
    // transition.
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionConstantArray);
        TRANSFER(m_DestinationState);
        TRANSFER(m_ID);
        TRANSFER(m_UserID);
        TRANSFER(m_TransitionDuration);
        TRANSFER(m_TransitionOffset);
        TRANSFER(m_Atomic);
        TRANSFER(m_CanTransitionToSelf);
        transfer.Align();
    }
};

// A state holds one of these per motion set, in parallel with its blend tree indices.
struct LeafInfoConstant
{
    BlobArray<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_IDArray);
        TRANSFER(m_IndexOffset);
    }
};

// A child position or pair vector of a two-dimensional blend.
struct BlendVector2
{
    float x = 0;
    float y = 0;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 8;
    static constexpr uint32_t kElementMetaFlags = kMetaInlineStyle;
    // The stored type name differs from the name of the struct, so renaming the struct must leave
    // this string alone.
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
    }
};

// Wraps one child's list so that the lists of a blend can differ in length. The entries are child
// positions within the blend.
struct MotionNeighborList
{
    BlobArray<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NeighborArray);
    }
};

// One threshold per child. Stored under the two-dimensional record's type name.
struct Blend1dDataConstant
{
    // Entry i belongs to entry i of the node's m_ChildIndices, so both arrays must have the same
    // length when the node has children.
    BlobArray<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ChildThresholdArray);
    }
};

// Positions are required, one per child. Magnitudes and neighbour lists may be left empty, but
// when present they must match as well: four children go with either 0 or 4 magnitudes.
struct Blend2dDataConstant
{
    BlobArray<BlendVector2> m_ChildPositionArray;
    BlobArray<float> m_ChildMagnitudeArray;
    BlobArray<BlendVector2> m_ChildPairVectorArray;
    BlobArray<float> m_ChildPairAvgMagInvArray;
    BlobArray<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ChildPositionArray);
        TRANSFER(m_ChildMagnitudeArray);
        TRANSFER(m_ChildPairVectorArray);
        TRANSFER(m_ChildPairAvgMagInvArray);
        TRANSFER(m_ChildNeighborListArray);
    }
};

// One node of a tree that is stored flat. Its type decides which of the two blend records the
// check demands, and the other may stay null.
struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = 0; // 0 one-dimensional, 1-3 two-dimensional weightings, others no weights
    uint32_t m_BlendEventID = ~0u;
    uint32_t m_BlendEventYID = ~0u;
    // Indices into the node array of the owning tree, each greater than this node's own index.
    // Node 0 may name 1 and 2, but node 2 may not name 1; this rules out cycles.
    BlobArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    // A value of ~0u means that the node has no clip of its own and adds nothing of itself when
    // clip slots are counted.
    uint32_t m_ClipID = ~0u;
    uint32_t m_ClipIndex = ~0u;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is declared before the first field is transferred. No other record here
        // declares one.
        transfer.SetVersion(2);
        TRANSFER(m_BlendType);
        TRANSFER(m_BlendEventID);
        TRANSFER(m_BlendEventYID);
        TRANSFER(m_ChildIndices);
        TRANSFER(m_Blend1dData);
        TRANSFER(m_Blend2dData);
        TRANSFER(m_ClipID);
        TRANSFER(m_ClipIndex);
        TRANSFER(m_Duration);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};

// The nodes lie parents first, so node 0 cannot be anyone's child and serves as the root.
struct BlendTreeConstant
{
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NodeArray);
    }
};

struct StateConstant
{
    BlobArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // One entry per motion set in both arrays, under one count.
    uint32_t m_MotionSetCount = 0;
    // Points to m_MotionSetCount entries, not to one. With entries 0 and -1, motion set 0 plays
    // the first tree of m_BlendTreeConstantArray and motion set 1 plays none.
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // -1 for none
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    // Its length is independent of the motion set count, because the sets select trees by index
    // and two of them may name the same one.
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    // Defined at the end of the header, since the two arrays under one count need a different
    // treatment for each kind of transfer.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateMachineConstant
{
    BlobArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    BlobArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    // Bounds the motion set a layer may select, and sizes the per-motion-set working memory. The
    // states carry counts of their own.
    uint32_t m_MotionSetCount = 0;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateConstantArray);
        TRANSFER(m_AnyStateTransitionConstantArray);
        TRANSFER(m_DefaultState);
        TRANSFER(m_MotionSetCount);
    }
};

struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray;
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    // The parameters' description and their defaults are both required, and the defaults are
    // checked against the description.
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_LayerArray);
        TRANSFER(m_StateMachineArray);
        TRANSFER(m_Values);
        TRANSFER(m_DefaultValues);
    }
};

// Null when every index of the constant lies within its array (layers' state machines and motion
// sets, default and destination states, blend tree and child node indices, value slots), every
// reference the evaluation follows is present, blend data match their children and stored numbers
// are finite; otherwise what is wrong, for the one error that refuses the constant.
const char* FindControllerConstantFault(const ControllerConstant& constant);

// The two per-motion-set arrays are stored with a count each. Counts that differ leave the state
// without motion sets (both arrays consumed), so nothing indexes past what was read and the
// check refuses a layer that plays the state.
template <class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    // The two per-motion-set arrays are stored between the transitions and the blend trees, so
    // each branch below has to keep that place.
    TRANSFER(m_TransitionConstantArray);
    // A remapping pass visits neither array; their elements hold integers and no references to
    // follow.
    if constexpr (TransferFunction::IsRemapping())
        ;
    else if constexpr (TransferFunction::IsBuildingTypeTree() || TransferFunction::IsReading())
    {
        // Locals receive the arrays so that each brings its own count for the comparison. Building
        // a type tree needs only their shape and leaves the members untouched.
        BlobArray<int32_t> indices;
        BlobArray<LeafInfoConstant> leaves;
        transfer.Transfer(indices, "m_BlendTreeConstantIndexArray");
        transfer.Transfer(leaves, "m_LeafInfoArray");
        if constexpr (TransferFunction::IsReading())
        {
            const bool same = indices.m_Count == leaves.m_Count;
            // Two indices with two leaf records give a count of 2. Two indices with one leaf
            // record give 0 and null for both references.
            m_MotionSetCount = same ? indices.m_Count : 0;
            m_BlendTreeConstantIndexArray.Set(same ? indices.Begin() : nullptr);
            m_LeafInfoArray.Set(same ? leaves.Begin() : nullptr);
        }
    }
    else
    {
        // If either array is missing, both are written with a count of 0, so the counts written
        // always agree and a later read keeps them.
        const uint32_t count = m_BlendTreeConstantIndexArray.IsNull() || m_LeafInfoArray.IsNull() ? 0 : m_MotionSetCount;
        WriteBlobElements(transfer, m_BlendTreeConstantIndexArray.Get(), count);
        WriteBlobElements(transfer, m_LeafInfoArray.Get(), count);
    }
    TRANSFER(m_BlendTreeConstantArray);
    TRANSFER(m_NameID);
    TRANSFER(m_PathID);
    TRANSFER(m_TagID);
    TRANSFER(m_Speed);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_IKOnFeet);
    TRANSFER(m_Loop);
    TRANSFER(m_Mirror);
    transfer.Align();
}
} // namespace corvalt::animation
