// The window's SDL2 events as input: a left-button drag is one touch, typed text reaches the
// keyboard's field. Events are made by hand, so no window is needed.

#include "Classes/Ovrin/Keyboard.h"
#include "Classes/UI/WindowInput.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace ovrintest
{
namespace
{
// Motion events and button events keep their coordinates in different members of the SDL union, so
// the type decides which member is filled. The button is the left one for both press and release.
SDL_Event Mouse(Uint32 type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION)
        event.motion.x = x, event.motion.y = y;
    else
        event.button.button = SDL_BUTTON_LEFT, event.button.x = x, event.button.y = y;
    return event;
}

class WindowInputTest : public ::testing::Test
{
protected:
    // The height given here is what the tests' y values are flipped against, so changing 480
    // changes the expected positions.
    void SetUp() override
    {
        GetScreenState().currentWidth = 640;
        GetScreenState().currentHeight = 480;
        SetMainPlatformScreen(640, 480, 1);
        InstallWindowInput(640, 480);
        StartTouchInput();
    }
    // Calls still queued on the run loop are dropped, or they would run inside the next test.
    void TearDown() override
    {
        UninstallWindowInput();
        KeyboardDelegate::Destroy();
        ResetScreenState();
        RunLoopDiscardPendingCalls();
    }
    static void Send(SDL_Event event) { HandleWindowInputEvent(&event); }
    // Each call advances input by one frame and expects exactly one touch, so events sent between
    // two calls are seen together.
    static Touch Only()
    {
        UpdateTouchesForFrame();
        Touch touch{};
        EXPECT_EQ(GetActiveTouchCount(), 1u);
        GetActiveTouch(0, touch);
        return touch;
    }
};
}

TEST_F(WindowInputTest, ALeftButtonDragIsOneTouch)
{
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    Touch touch = Only();
    EXPECT_EQ(touch.phase, kTouchBegan);
    // SDL counts y from the top: 480 - 100 = 380.
    EXPECT_EQ(touch.positionY, 380.0f) << "screen y counts from the bottom";
    Send(Mouse(SDL_MOUSEMOTION, 110, 100));
    Send(Mouse(SDL_MOUSEMOTION, 120, 90));
    touch = Only();
    EXPECT_EQ(touch.phase, kTouchMoved);
    // Both motions fall into one frame and add up: x goes 100, 110, 120, a delta of 20. SDL y
    // falls from 100 to 90, which is 10 upwards on the flipped axis.
    EXPECT_EQ(touch.positionDeltaX, 20.0f);
    EXPECT_EQ(touch.positionDeltaY, 10.0f);
    Send(Mouse(SDL_MOUSEBUTTONUP, 120, 90));
    EXPECT_EQ(Only().phase, kTouchEnded);
    Send(Mouse(SDL_MOUSEMOTION, 300, 300)); // hovering is no touch
    UpdateTouchesForFrame();
    EXPECT_EQ(GetActiveTouchCount(), 0u);
}

TEST_F(WindowInputTest, TypedTextGoesToTheKeyboardsField)
{
    OvrinKeyboardShow(0, true, false, false, false, "ab", "");
    RunLoopRunUntilIdle();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The last two bytes are one UTF-8 character, so the field holds "abc" plus that character
    // until backspace takes both bytes away.
    std::strcpy(text.text.text, "c\xc3\xa9");
    Send(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    Send(key);
    EXPECT_EQ(OvrinKeyboardGetText(), "abc") << "backspace removes one character, not one byte";
    key.key.keysym.sym = SDLK_RETURN;
    Send(key);
    EXPECT_TRUE(OvrinKeyboardIsDone());
    EXPECT_FALSE(OvrinKeyboardWasCanceled());
}
}
