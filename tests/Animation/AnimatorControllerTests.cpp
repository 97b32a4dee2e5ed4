// The stored controller: its stored form, its table of strings, and the refusal of a damaged
// constant, which leaves its Animators unbound while the bytes survive a write.

#include "Runtime/Animation/AnimatorController.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace animationtest;

namespace
{
class AnimatorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    AnimatorController& NewController(const char* name = "Ctl")
    {
        AnimatorController* controller = m_Sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        controller->SetName(name);
        return *controller;
    }
    // A controller named "Ctl" holding the sample constant and two strings.
    AnimatorController& SampleController()
    {
        AnimatorController& controller = NewController();
        controller.SetControllerConstant(BuildSampleController(controller.GetBlobAllocator()), 1024);
        controller.SetStrings({{7, "Speed"}, {100, "Idle"}});
        return controller;
    }
    ovrintest::ObjectSweeper m_Sweeper;
};

// The name "Ctl" (count, three bytes, padding) and "m_ControllerSize" come first.
constexpr size_t kConstantOffset = 12;
} // namespace

TEST_F(AnimatorControllerTest, WithoutAConstantItWritesAnEmptyOne)
{
    AnimatorController& controller = NewController();
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(controller);
    // Name, size 0, nine empty counts of the constant, no strings, no clips.
    std::vector<uint8_t> expected = {3, 0, 0, 0, 'C', 't', 'l', 0};
    expected.resize(expected.size() + 4 + 9 * 4 + 4 + 4, 0);
    EXPECT_EQ(bytes, expected);
    ASSERT_NE(controller.GetControllerConstant(), nullptr);
    EXPECT_EQ(controller.GetControllerConstant()->m_LayerArray.m_Count, 0u);
    TypeTreeNode tree;
    GenerateObjectTypeTree(controller, tree, 0);
    EXPECT_EQ(tree.m_Version, 2);
    ExpectGolden("AnimatorController.typetree", DumpTypeTree(tree));
}

TEST_F(AnimatorControllerTest, ASoundControllerRoundTrips)
{
    AnimatorController& controller = SampleController();
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(controller);
    // The fuzz target's seed is this controller's stored form.
    ExpectGolden("../../../fuzz/Animation/corpus/ControllerRead/SampleController",
                 std::string(bytes.begin(), bytes.end()));
    AnimatorController& back = NewController("Other");
    ovrintest::LogCapture log;
    ovrintest::ReadObject(back, bytes);
    EXPECT_EQ(log.EntryCount(), 0u);
    ASSERT_NE(back.GetControllerConstant(), nullptr);
    EXPECT_EQ(back.GetControllerConstant()->m_StateMachineArray[0]->m_StateConstantArray.m_Count, 2u);
    EXPECT_EQ(back.StringFromID(7), "Speed");
    EXPECT_EQ(back.StringFromID(8), "");
    EXPECT_EQ(ovrintest::WriteObject(back), bytes);
    EXPECT_LE(back.GetBlobAllocator().GetBlockCount(), 1u) << "the stored size reserves one block for the blob";
}

TEST_F(AnimatorControllerTest, DuplicateStringKeysKeepTheFirst)
{
    AnimatorController& controller = NewController();
    controller.SetStrings({{5, "A"}});
    std::vector<uint8_t> bytes = ovrintest::WriteObject(controller);
    // Replace the one entry by two with the same key: "A" then "B".
    const size_t tos = bytes.size() - 4 - 16;
    ASSERT_EQ(Word(bytes, tos), 1u);
    bytes.resize(tos);
    AppendWord(bytes, 2);
    for (char c : {'A', 'B'})
    {
        AppendWord(bytes, 5);
        AppendWord(bytes, 1);
        bytes.insert(bytes.end(), {uint8_t(c), 0, 0, 0});
    }
    AppendWord(bytes, 0);
    AnimatorController& back = NewController();
    ovrintest::ReadObject(back, bytes);
    EXPECT_EQ(back.StringFromID(5), "A");
}

TEST_F(AnimatorControllerTest, ADamagedConstantIsRefusedWithOneErrorAndKeptForWriting)
{
    struct Case
    {
        const char* name;
        size_t offset; // from the constant's start
        uint32_t word;
    };
    // Layer count 1, then the layer's state machine index and motion set index.
    const Case cases[] = {
        {"state machine index", 4, 1},
        {"motion set index", 8, 3},
    };
    const std::vector<uint8_t> sound = ovrintest::WriteObject(SampleController());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = sound;
        std::memcpy(bytes.data() + kConstantOffset + c.offset, &c.word, 4);
        AnimatorController& back = NewController("Other"); // the stream names it "Ctl"
        ovrintest::LogCapture log;
        ovrintest::ReadObject(back, bytes);
        EXPECT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.CountMessagesContaining("Animator Controller 'Ctl' holds a damaged state machine constant"), 1u);
        EXPECT_EQ(back.GetControllerConstant(), nullptr) << "its Animators stay unbound";
        EXPECT_NE(back.GetStoredConstant(), nullptr);
        EXPECT_EQ(ovrintest::WriteObject(back), bytes) << "nothing stored is lost";
        // A sound read afterwards binds again.
        ovrintest::ReadObject(back, sound);
        EXPECT_NE(back.GetControllerConstant(), nullptr);
    }
}

TEST_F(AnimatorControllerTest, TheLayeredSampleControllerRoundTrips)
{
    // Two states over a bool and a trigger, 1D and 2D trees, override, additive and synchronised
    // layers and an any-state transition: the second seed of the controller fuzz target.
    AnimatorController& controller = NewController();
    controller.SetControllerConstant(
        samplecontrollers::BuildController(controller.GetBlobAllocator(),
                                           samplecontrollers::SampleLayeredControllerPlan()),
        16384);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(controller);
    ExpectGolden("../../../fuzz/Animation/corpus/ControllerRead/SampleLayeredController",
                 std::string(bytes.begin(), bytes.end()));
    AnimatorController& back = NewController("Other");
    ovrintest::LogCapture log;
    ovrintest::ReadObject(back, bytes);
    EXPECT_EQ(log.EntryCount(), 0u) << "the constant passes the controller's checks";
    ASSERT_NE(back.GetControllerConstant(), nullptr);
    EXPECT_EQ(back.GetControllerConstant()->m_LayerArray.m_Count, 4u);
    EXPECT_EQ(ovrintest::WriteObject(back), bytes);
}
