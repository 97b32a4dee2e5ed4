/*
 * Turns the window's SDL events into engine input. InstallWindowInput registers the view, the text
 * backend and the listener; from then on HandleWindowInputEvent offers each event to the text
 * input first and makes touches of the left button's mouse events that remain. The button state
 * and last position link one event to the next.
 */
#include "Classes/UI/WindowInput.h"

#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/Input/SDLGameControllers.h"
#include "Platform/Input/TextInput.h"
#include "Runtime/IOSPlatform/GameControllers.h"
#include "Runtime/IOSPlatform/TouchInput.h"

#include <SDL2/SDL.h>

#include <memory>

namespace
{
TouchView s_WindowView{0, 0};
SDLTextInput s_TextInput;
std::unique_ptr<GameControllerSource> s_Controllers;
// The address identifies the touch, not the value, so the same pointer serves from press to
// release.
const int s_MouseTouch = 0; // the identity of the mouse's touch
bool s_MouseDown = false;
float s_LastX = 0, s_LastY = 0;

void SendMouseTouch(int32_t phase, float x, float y)
{
    const PlatformTouch touch{&s_MouseTouch, &s_WindowView, phase, x, y, s_LastX, s_LastY, 1,
                              SDL_GetTicks64() / 1000.0};
    const void* all[] = {&s_MouseTouch};
    // On release s_MouseDown is already false, so the phase test is what still gives 1 here.
    HandleTouchEvent(&touch, 1, all, phase == kTouchEnded || phase == kTouchCanceled || s_MouseDown ? 1 : 0);
    s_LastX = x;
    s_LastY = y;
}
}

void InstallWindowInput(float width, float height)
{
    s_WindowView = TouchView{width, height};
    SetMainTouchView(&s_WindowView);
    SetTextInputBackend(&s_TextInput);
    SetGLESWindowEventListener(HandleWindowInputEvent);
}

void InstallGameControllers()
{
    s_Controllers = CreateSDLGameControllerSource();
    SetGameControllerSource(s_Controllers.get());
}

void UninstallWindowInput()
{
    // Events stop first, and the controller source is unset before reset destroys it, so the
    // engine keeps no pointer to a dead object.
    SetGLESWindowEventListener(nullptr);
    SetGameControllerSource(nullptr);
    s_Controllers.reset();
    // A backend that someone else installed since then stays in place.
    if (GetTextInputBackend() == &s_TextInput)
        SetTextInputBackend(nullptr);
    SetMainTouchView(nullptr);
}

void HandleWindowInputEvent(const void* sdlEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (s_TextInput.HandleEvent(sdlEvent))
        return;
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT || s_MouseDown)
            return;
        s_MouseDown = true;
        // The last position is set to the press point first, so a new touch starts without
        // movement from the previous drag.
        s_LastX = static_cast<float>(event.button.x);
        s_LastY = static_cast<float>(event.button.y);
        SendMouseTouch(kTouchBegan, s_LastX, s_LastY);
        break;
    case SDL_MOUSEMOTION:
        if (s_MouseDown)
            SendMouseTouch(kTouchMoved, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !s_MouseDown)
            return;
        s_MouseDown = false;
        SendMouseTouch(kTouchEnded, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        break;
    case SDL_WINDOWEVENT:
        // Assigned in place: the pointer given to SetMainTouchView stays valid and sees the new
        // size.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            s_WindowView = TouchView{static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)};
        break;
    default:
        break;
    }
}
