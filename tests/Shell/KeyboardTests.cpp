// The on-screen keyboard through a text-input fake: settings, text, done and cancelled states,
// the covered area and the hide-input rules, from the engine's keyboard object down.

#include "Classes/Ovrin/Keyboard.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace ovrintest
{
namespace
{
class FakeTextInput : public TextInputBackend
{
public:
    void StartEditing(const TextInputRequest& r) override { request = r, listener = Listener(), ++begins; }
    void StopEditing() override { listener = nullptr; }
    void SetText(const std::string& text) override { request.text = text; }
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
    EXPECT_TRUE(TouchScreenKeyboard::IsActive()) << "the field is back";
}

void PressKey(SDLTextInput& backend, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    EXPECT_TRUE(backend.HandleEvent(&event));
}

// The backends have no keyboard that reports going away: closing the field must still end the
// active state, whichever way it closes and whatever edits the text (or nothing does).
TEST_F(KeyboardTest, ReturnCancelAndAHideEndTheActiveStateOnEveryBackend)
{
    SDLTextInput sdl;
    enum Way { kReturn, kCancel, kScriptHide, kSetInactive };
    struct Backend
    {
        const char* name;
        TextInputBackend* backend;
        std::function<void(Way)> press; // null: no keys to press
    };
    const Backend backends[] = {
        {"fake", &input,
         [&](Way way) { way == kReturn ? input.listener->TextInputReturned() : input.listener->TextInputCanceled(); }},
        {"SDL", &sdl, [&](Way way) { PressKey(sdl, way == kReturn ? SDLK_RETURN : SDLK_ESCAPE); }},
        {"none", nullptr, nullptr},
    };
    for (const Backend& backend : backends)
        for (const Way way : {kReturn, kCancel, kScriptHide, kSetInactive})
        {
            if ((way == kReturn || way == kCancel) && backend.press == nullptr)
                continue;
            SCOPED_TRACE(std::string(backend.name) + " way " + std::to_string(way));
            SetTextInputBackend(backend.backend);
            keyboard.Open("text", 0, true, false, false, false, "");
            RunLoopRunUntilIdle();
            ASSERT_TRUE(TouchScreenKeyboard::IsActive());
            if (backend.backend != nullptr)
            {
                ASSERT_TRUE(backend.backend->IsEditing());
            }
            if (way == kReturn || way == kCancel)
                backend.press(way);
            else if (way == kScriptHide)
                TouchScreenKeyboard::Hide();
            else
                keyboard.SetActive(false);
            EXPECT_FALSE(TouchScreenKeyboard::IsActive());
            EXPECT_TRUE(TouchScreenKeyboard::IsDone());
            EXPECT_EQ(TouchScreenKeyboard::WasCanceled(), way == kCancel);
            EXPECT_EQ(TouchScreenKeyboard::GetText(), "text");
            if (backend.backend != nullptr)
            {
                EXPECT_FALSE(backend.backend->IsEditing());
            }
            EXPECT_EQ(OvrinKeyboardGetArea().height, 0.0f);
        }
    SetTextInputBackend(&input);
}
}
