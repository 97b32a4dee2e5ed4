/*
 * Polls SDL2 for attached game controllers and translates each into a GameControllerState.
 * GetControllerCount refreshes SDL's state and reopens the list when the number of joysticks
 * changes; ReadController then reads from that list. Call the count first in every frame, since
 * reading alone neither updates the buttons nor finds new devices.
 */
#include "Platform/Input/SDLGameControllers.h"

#include <SDL2/SDL.h>

#include <vector>

namespace
{
float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    // SDL's sticks run from -32768 to 32767 and triggers from 0, so 32767 gives 1.0 and -32768
    // lands just below -1.
    return static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
}

bool Button(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}

class SDLGameControllerSource : public GameControllerSource
{
public:
    ~SDLGameControllerSource() override
    {
        // Controllers must be closed while the subsystem is still running.
        Close();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    int GetControllerCount() override
    {
        SDL_GameControllerUpdate();
        const int joysticks = SDL_NumJoysticks();
        // Compares SDL's count of all joysticks, not the size of m_Controllers, which leaves out
        // devices that are not game controllers.
        if (joysticks != m_JoystickCount)
            Reopen(joysticks);
        return static_cast<int>(m_Controllers.size());
    }

    bool ReadController(int index, GameControllerState& state) override
    {
        if (index < 0 || index >= static_cast<int>(m_Controllers.size()))
            return false;
        Opened& opened = m_Controllers[static_cast<size_t>(index)];
        SDL_GameController* c = opened.controller;
        if (!SDL_GameControllerGetAttached(c))
            return false;
        state = GameControllerState{};
        state.extended = true;
        state.leftX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
        state.leftY = -Axis(c, SDL_CONTROLLER_AXIS_LEFTY); // SDL's y grows downwards
        state.rightX = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        state.rightY = -Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
        state.up = Button(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
        state.right = Button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        state.down = Button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        state.left = Button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        // Opposite directions held together cancel out to 0.
        state.dpadX = (state.right ? 1.0f : 0.0f) - (state.left ? 1.0f : 0.0f);
        state.dpadY = (state.up ? 1.0f : 0.0f) - (state.down ? 1.0f : 0.0f);
        state.a = Button(c, SDL_CONTROLLER_BUTTON_A);
        state.b = Button(c, SDL_CONTROLLER_BUTTON_B);
        state.x = Button(c, SDL_CONTROLLER_BUTTON_X);
        state.y = Button(c, SDL_CONTROLLER_BUTTON_Y);
        state.leftShoulder = Button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        state.rightShoulder = Button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        // The trigger becomes a button at half travel: a raw 16384 counts as pressed, 16383 does
        // not.
        state.leftTrigger = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f;
        state.rightTrigger = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f;
        const bool start = Button(c, SDL_CONTROLLER_BUTTON_START);
        // Counts only the change from up to down: reads of up, down, down, up, down give 0, 1, 0,
        // 0, 1. A second read in the same frame would therefore no longer report the press.
        state.pausePresses = start && !opened.startWasDown ? 1 : 0;
        opened.startWasDown = start;
        return true;
    }

private:
    struct Opened
    {
        SDL_GameController* controller;
        bool startWasDown;
    };

    void Close()
    {
        for (Opened& opened : m_Controllers)
            SDL_GameControllerClose(opened.controller);
        m_Controllers.clear();
    }

    void Reopen(int joysticks)
    {
        Close();
        m_JoystickCount = joysticks;
        for (int i = 0; i < joysticks; ++i)
        {
            // Skipped devices leave no gap: if joystick 0 is no game controller, joystick 1
            // becomes index 0. Indices may thus shift after a reopen.
            if (!SDL_IsGameController(i))
                continue;
            if (SDL_GameController* controller = SDL_GameControllerOpen(i))
                m_Controllers.push_back({controller, false});
        }
    }

    // No real count equals -1, so the first GetControllerCount opens the list.
    int m_JoystickCount = -1;
    std::vector<Opened> m_Controllers;
};
}

std::unique_ptr<GameControllerSource> CreateSDLGameControllerSource()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return nullptr;
    return std::make_unique<SDLGameControllerSource>();
}
