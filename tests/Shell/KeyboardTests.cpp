// The on-screen keyboard through a text-input fake: settings, text, done and cancelled states,
// the covered area and the hide-input rules, from the engine's keyboard object down.

#include "Classes/Ovrin/Keyboard.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
class FakeTextInput : public TextInputBackend
{
public:
    void Begin(const TextInputRequest& r, TextInputListener* l) override { request = r, listener = l, ++begins; }
    void End() override { listener = nullptr; }
    void SetText(const std::string& text) override { request.text = text; }
    bool IsEditing() const override { return listener != nullptr; }
    void Type(const std::string& text) { listener->TextInputChanged(request.text += text); }

    TextInputRequest request;
    TextInputListener* listener = nullptr;
    int begins = 0;
};

class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMainPlatformScreen(320, 480, 2);
        SetTextInputBackend(&input);
        InstallKeyboardHooks();
    }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        SetTextInputBackend(nullptr);
        RunLoopDiscardPendingCalls();
    }
    FakeTextInput input;
    TouchScreenKeyboard keyboard;
};
}

TEST_F(KeyboardTest, OpeningTypingAndReturningGiveTheTextAndTheDoneState)
{
    keyboard.Open("start", 3, true, false, true, true, "Your name");
    EXPECT_TRUE(TouchScreenKeyboard::IsActive());
    EXPECT_EQ(input.begins, 0) << "the field comes up after the frame";
    RunLoopRunUntilIdle();
    ASSERT_NE(input.listener, nullptr);
    EXPECT_EQ(input.request.keyboardType, 3);
    EXPECT_EQ(input.request.placeholder, "Your name");
    EXPECT_EQ(input.request.autocorrection, 0) << "autocorrection on is the platform's default";
    EXPECT_EQ(input.request.appearance, 1);
    EXPECT_TRUE(input.request.secure);
    input.Type(" here");
    EXPECT_EQ(TouchScreenKeyboard::GetText(), "start here");
    input.listener->TextInputReturned();
    EXPECT_TRUE(TouchScreenKeyboard::IsDone());
    EXPECT_FALSE(TouchScreenKeyboard::WasCanceled());
    EXPECT_EQ(TouchScreenKeyboard::GetText(), "start here");
}

TEST_F(KeyboardTest, CancelGivesBackTheOpeningTextAndReactivatingShowsAnEmptyField)
{
    keyboard.Open("original", 0, false, true, false, false, "");
    RunLoopRunUntilIdle();
    input.Type(" edited");
    input.listener->TextInputCanceled();
    EXPECT_TRUE(TouchScreenKeyboard::IsDone());
    EXPECT_TRUE(TouchScreenKeyboard::WasCanceled());
    EXPECT_EQ(TouchScreenKeyboard::GetText(), "original");
    keyboard.SetActive(false);
    keyboard.SetActive(true);
    RunLoopRunUntilIdle();
    EXPECT_EQ(input.request.text, "");
    EXPECT_TRUE(input.request.multiline) << "the stored settings";
    EXPECT_EQ(input.request.autocorrection, 1);
    EXPECT_FALSE(TouchScreenKeyboard::IsDone());
}

TEST_F(KeyboardTest, TheAreaFollowsTheKeyboardAndOffScreenCountsAsHidden)
{
    keyboard.Open("", 0, true, false, false, false, "");
    RunLoopRunUntilIdle();
    input.listener->TextInputKeyboardFrameChanged(0, 264, 320, 216);
    KeyboardArea area = OvrinKeyboardGetArea();
    EXPECT_EQ(area.y, 264.0f - 48.0f) << "the area includes the input toolbar";
    EXPECT_EQ(area.height, 216.0f + 48.0f);
    input.listener->TextInputKeyboardFrameChanged(0, 480, 320, 216);
    area = OvrinKeyboardGetArea();
    EXPECT_EQ(area.width, 0.0f);
    EXPECT_EQ(area.height, 0.0f);
}

TEST_F(KeyboardTest, HidingTheInputAppliesToTextKeyboardsButNotToNumberPads)
{
    TouchScreenKeyboard::SetInputHidden(true);
    for (const auto& [type, hidden] : {std::pair{7, true}, std::pair{4, false}})
    {
        SCOPED_TRACE(type);
        keyboard.Open("", type, true, false, false, false, "");
        RunLoopRunUntilIdle();
        input.listener->TextInputKeyboardFrameChanged(0, 264, 320, 216);
        KeyboardDelegate* delegate = KeyboardDelegate::Peek();
        EXPECT_EQ(delegate->inputHidden(), hidden);
        EXPECT_EQ(delegate->returnKeyIsDone(), hidden);
        EXPECT_EQ(delegate->editViewHidden(), hidden);
        TouchScreenKeyboard::Hide();
    }
}

TEST_F(KeyboardTest, ARotationTakesTheFieldDownAndPutsItBack)
{
    keyboard.Open("", 0, true, false, false, false, "");
    RunLoopRunUntilIdle();
    KeyboardDelegate::StartReorientation();
    EXPECT_EQ(input.listener, nullptr);
    TouchScreenKeyboard::SetInputHidden(true);
    KeyboardDelegate::FinishReorientation();
    EXPECT_NE(input.listener, nullptr);
    EXPECT_EQ(input.begins, 2);
}
}
