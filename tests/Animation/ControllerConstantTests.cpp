// The compiled controller's records: defaults, stored bytes, type tree, and the check that refuses
// a stored constant whose indices or numbers the evaluation cannot trust.

#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace animationtest;
using namespace corvalt;
using namespace corvalt::animation;
using corvalt::memory::ChainedAllocator;

namespace
{
// Creates the record in the allocator and fills it from the stored bytes. The result points into
// the allocator's memory, so it is usable for as long as the allocator lives, not past it.
template <class T>
T* ReadBlob(const std::vector<uint8_t>& bytes, ChainedAllocator& allocator)
{
    // The scope must be open while the record and its arrays are created; it closes on return, but
    // the memory stays with the allocator.
    BlobTransferScope scope(&allocator, 0, "test");
    T* value = scope.Create<T>();
    ReadField(bytes, *value);
    return value;
}

} // namespace

TEST(ControllerConstant, FreshRecordsHoldTheirDefaults)
{
    LayerConstant layer;
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer.m_LayerBlendingMode, 0);
    StateConstant state;
    EXPECT_EQ(state.m_Speed, 1.0f);
    EXPECT_TRUE(state.m_IKOnFeet);
    EXPECT_FALSE(state.m_Loop);
    TransitionConstant transition;
    EXPECT_TRUE(transition.m_Atomic);
    EXPECT_FALSE(transition.m_CanTransitionToSelf);
    EXPECT_EQ(ConditionConstant{}.m_ConditionMode, 1u);
    BlendTreeNodeConstant node;
    // The ids and the index default to all bits set, 4294967295, not to zero.
    EXPECT_EQ(node.m_BlendEventID, ~0u);
    EXPECT_EQ(node.m_BlendEventYID, ~0u);
    EXPECT_EQ(node.m_ClipID, ~0u);
    EXPECT_EQ(node.m_ClipIndex, ~0u);
    EXPECT_EQ(ValueConstant{}.m_Type, 10u);
}

TEST(ControllerConstant, AnEmptyConstantWritesEveryRecord)
{
    ChainedAllocator allocator;
    ControllerConstant empty;
    // Writing also changes the constant: the null m_Values gets its default record, which is why
    // the check for it comes after this call.
    const std::vector<uint8_t> bytes = WriteBlob(empty, allocator);
    // Two empty arrays, an empty "m_Values", and six empty arrays of "m_DefaultValues".
    EXPECT_EQ(bytes, std::vector<uint8_t>(9 * 4, 0));
    EXPECT_FALSE(empty.m_Values.IsNull()) << "the pass gives a null reference its default record";
    EXPECT_EQ(FindControllerConstantFault(empty), nullptr);
}

TEST(ControllerConstant, BoolValuesArePaddedToAWord)
{
    ChainedAllocator allocator;
    ValueArray values;
    {
        BlobTransferScope scope(&allocator, 0, "test");
        values.m_BoolValues.Allocate(5);
        values.m_IntValues.Allocate(1);
    }
    values.m_BoolValues[1] = true;
    values.m_IntValues[0] = 0x11223344;
    const std::vector<uint8_t> bytes = WriteBlob(values, allocator);
    // The count of 5, five bool bytes, three of padding, the integer count with its one value, and
    // four empty array counts: 36 bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 5 + 3 + 8 + 4 * 4);
    EXPECT_EQ(Word(bytes, 0), 5u);
    // The bools start at byte 4, so flag 1 is byte 5, and bytes 9 to 11 are padding.
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(Word(bytes, 12), 1u) << "the int count follows three bytes of padding";
    EXPECT_EQ(Word(bytes, 16), 0x11223344u);
    ValueArray* back = ReadBlob<ValueArray>(bytes, allocator);
    EXPECT_EQ(back->m_BoolValues.m_Count, 5u);
    EXPECT_TRUE(back->m_BoolValues[1]);
    EXPECT_EQ(back->m_IntValues[0], 0x11223344);
}

TEST(ControllerConstant, ABuiltControllerRoundTripsByteForByte)
{
    ChainedAllocator allocator;
    ControllerConstant* built = BuildSampleController(allocator);
    EXPECT_EQ(FindControllerConstantFault(*built), nullptr);
    const std::vector<uint8_t> bytes = WriteBlob(*built, allocator);
    // A mistake made alike in reading and writing would survive the round trip, so the bytes are
    // also held against a stored dump.
    ExpectGolden("Controller.hex", HexDump(bytes));
    ControllerConstant* back = ReadBlob<ControllerConstant>(bytes, allocator);
    EXPECT_EQ(FindControllerConstantFault(*back), nullptr);
    EXPECT_EQ(WriteBlob(*back, allocator), bytes);
    const StateConstant& state = *back->m_StateMachineArray[0]->m_StateConstantArray[0];
    EXPECT_EQ(state.m_MotionSetCount, 1u);
    EXPECT_EQ(state.m_NameID, 100u);
    EXPECT_EQ(state.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventThreshold, 0.5f);
}

TEST(ControllerConstant, ThreeMotionSetsShareOneCountInMemory)
{
    ChainedAllocator allocator;
    StateConstant state;
    {
        BlobTransferScope scope(&allocator, 0, "test");
        // The two arrays are references without a length of their own, so the count is set by hand
        // and must match both allocations.
        state.m_MotionSetCount = 3;
        state.m_BlendTreeConstantIndexArray.Set(scope.Create<int32_t>(3));
        state.m_LeafInfoArray.Set(scope.Create<LeafInfoConstant>(3));
    }
    for (int32_t m = 0; m < 3; ++m)
        state.m_BlendTreeConstantIndexArray.Get()[m] = -1;
    // Set in the last leaf info, so that it comes back only if the third record is stored and read
    // too.
    state.m_LeafInfoArray.Get()[2].m_IndexOffset = 9;
    std::vector<uint8_t> bytes = WriteBlob(state, allocator);
    // After the empty transitions: three indices, then three leaf infos (empty array and offset).
    EXPECT_EQ(Word(bytes, 4), 3u);
    // Byte 0 starts the empty transitions' count, byte 4 the index count, and bytes 8 to 19 hold
    // three indices. The leaf count follows at 20, then eight bytes for each leaf info.
    EXPECT_EQ(Word(bytes, 8 + 12), 3u);
    StateConstant* back = ReadBlob<StateConstant>(bytes, allocator);
    EXPECT_EQ(back->m_MotionSetCount, 3u);
    EXPECT_EQ(back->m_LeafInfoArray.Get()[2].m_IndexOffset, 9u);

    // Counts that differ leave the state without motion sets; the fields after stay in step.
    bytes[8 + 12] = 2;
    // Removes the third leaf info, bytes 40 to 47, to match the count of 2. Left in place, it
    // would be read as the fields after the array and the failure would have another cause.
    bytes.erase(bytes.begin() + 8 + 12 + 4 + 2 * 8, bytes.begin() + 8 + 12 + 4 + 3 * 8);
    StateConstant* uneven = ReadBlob<StateConstant>(bytes, allocator);
    // On uneven counts the motion sets are dropped altogether instead of keeping the shorter
    // length; a count kept at 3 would reach past the two leaf infos.
    EXPECT_EQ(uneven->m_MotionSetCount, 0u);
    EXPECT_TRUE(uneven->m_LeafInfoArray.IsNull());
    EXPECT_EQ(uneven->m_Speed, 1.0f);
}

TEST(ControllerConstant, TypeTreeNamesTheStoredForm)
{
    ControllerConstant constant;
    TypeTreeNode tree;
    GenerateTypeTree(constant, tree);
    const std::string dump = DumpTypeTree(tree);
    ExpectGolden("ControllerConstant.typetree", dump);
    EXPECT_NE(dump.find("(int&)m_LayerBlendingMode : int"), std::string::npos);
    EXPECT_NE(dump.find("m_BodyMask : HumanPoseMask"), std::string::npos);
    BlendTreeNodeConstant node;
    GenerateTypeTree(node, tree);
    EXPECT_EQ(tree.m_Version, 2);
    const std::string nodeDump = DumpTypeTree(tree);
    // The one- and two-dimensional data share a type name.
    size_t first = nodeDump.find("data : Blend2dDataConstant");
    // Fatal, because npos + 1 wraps to 0 and the search below would then start from the beginning
    // again.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(nodeDump.find("data : Blend2dDataConstant", first + 1), std::string::npos);
    EXPECT_NE(nodeDump.find("data : Vector2f size 8 flags 0x200000"), std::string::npos);
}

TEST(ControllerConstant, DamagedConstantsAreRefused)
{
    using Damage = std::function<void(ControllerConstant&)>;
    // These helpers find their record afresh in the constant passed in, because each case damages
    // its own copy of the sample.
    auto machine = [](ControllerConstant& c) -> StateMachineConstant& { return *c.m_StateMachineArray[0]; };
    auto state = [&](ControllerConstant& c) -> StateConstant& { return *machine(c).m_StateConstantArray[0]; };
    auto node = [&](ControllerConstant& c, uint32_t n) -> BlendTreeNodeConstant& {
        return *state(c).m_BlendTreeConstantArray[0]->m_NodeArray[n];
    };
    // Static, so the lambdas that capture nothing can still use it.
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    // Each case changes one field of a controller that passes the check, so a refusal can be put
    // down to that field. The name is printed when the check finds nothing.
    const struct
    {
        const char* name;
        Damage damage;
    } cases[] = {
        {"layer's state machine", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }},
        {"layer's motion set", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; }},
        {"default state", [&](ControllerConstant& c) { machine(c).m_DefaultState = 2; }},
        {"transition destination",
         [&](ControllerConstant& c) { state(c).m_TransitionConstantArray[0]->m_DestinationState = 2; }},
        {"blend tree index", [&](ControllerConstant& c) { state(c).m_BlendTreeConstantIndexArray.Get()[0] = 1; }},
        {"negative blend tree index",
         [&](ControllerConstant& c) { state(c).m_BlendTreeConstantIndexArray.Get()[0] = -2; }},
        {"state without motion sets", [&](ControllerConstant& c) { state(c).m_MotionSetCount = 0; }},
        {"child past the nodes", [&](ControllerConstant& c) { node(c, 0).m_ChildIndices[1] = 3; }},
        {"child before its parent", [&](ControllerConstant& c) { node(c, 0).m_ChildIndices[0] = 0; }},
        {"thresholds fewer than children",
         [&](ControllerConstant& c) { node(c, 0).m_Blend1dData->m_ChildThresholdArray.m_Count = 1; }},
        {"threshold not finite",
         [&](ControllerConstant& c) { node(c, 0).m_Blend1dData->m_ChildThresholdArray[0] = std::nanf(""); }},
        {"two-dimensional without positions", [&](ControllerConstant& c) { node(c, 0).m_BlendType = 2; }},
        {"value slot", [](ControllerConstant& c) { c.m_Values->m_ValueArray[0].m_Index = 1; }},
        {"default values too few", [](ControllerConstant& c) { c.m_DefaultValues->m_FloatValues.m_Count = 0; }},
        {"default value not finite", [](ControllerConstant& c) { c.m_DefaultValues->m_FloatValues[0] = kInf; }},
        {"state speed", [&](ControllerConstant& c) { state(c).m_Speed = kInf; }},
        {"layer weight", [](ControllerConstant& c) { c.m_LayerArray[0]->m_DefaultWeight = std::nanf(""); }},
        {"missing layer", [](ControllerConstant& c) { c.m_LayerArray[0].Set(nullptr); }},
        // Only sizes records: a count no layer can play would allocate past what the file holds.
        {"more motion sets than layers", [&](ControllerConstant& c) { machine(c).m_MotionSetCount = 0x40000000; }},
    };
    for (const auto& c : cases)
    {
        ChainedAllocator allocator;
        // Built anew for each case, so damage does not add up.
        ControllerConstant* constant = BuildSampleController(allocator);
        c.damage(*constant);
        // The check returns the fault it found, or null for a sound constant.
        EXPECT_NE(FindControllerConstantFault(*constant), nullptr) << c.name;
    }
    // Zero weights, empty state machines and types without blend weights are sound.
    ChainedAllocator allocator;
    ControllerConstant* sound = BuildSampleController(allocator);
    // Changing the type alone is refused for 2, which needs positions, but must pass for 7.
    node(*sound, 0).m_BlendType = 7;
    sound->m_LayerArray[0]->m_DefaultWeight = 0;
    EXPECT_EQ(FindControllerConstantFault(*sound), nullptr);
}
