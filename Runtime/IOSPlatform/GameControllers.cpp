#include "Runtime/IOSPlatform/GameControllers.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/KeyNames.h"

namespace
{
GameControllerSource* s_Source = nullptr;
// Toggled by the pause button of the controllers at positions 1 to 4.
bool s_PauseFlags[4] = {};

void SetButton(InputManager& input, int joystick, int button, bool pressed)
{
    const int state = pressed ? 1 : 0;
    input.SetKeyState(KeyNameToKeyCode(FormatLogMessage("joystick %d button %d", joystick, button)), state);
    input.SetKeyState(KeyNameToKeyCode(FormatLogMessage("joystick button %d", button)), state);
}
}

void SetGameControllerSource(GameControllerSource* source)
{
    s_Source = source;
}

void ResetGameControllerPauseFlags()
{
    for (bool& flag : s_PauseFlags)
        flag = false;
}

void UpdateGameControllers()
{
    InputManager* input = PeekInputManager();
    if (s_Source == nullptr || input == nullptr)
        return;
    const int count = s_Source->GetControllerCount();
    for (int index = 0; index < count; ++index)
    {
        GameControllerState state;
        if (!s_Source->ReadController(index, state))
            continue;
        const int joystick = index + 1;
        if (index < 4 && state.pausePresses % 2 != 0)
            s_PauseFlags[index] = !s_PauseFlags[index];
        if (state.extended)
        {
            input->SetJoystickAxisValue(joystick, 0, state.leftX);
            input->SetJoystickAxisValue(joystick, 1, -state.leftY);
            input->SetJoystickAxisValue(joystick, 2, state.rightX);
            input->SetJoystickAxisValue(joystick, 3, -state.rightY);
        }
        else
        {
            input->SetJoystickAxisValue(joystick, 0, state.dpadX);
            input->SetJoystickAxisValue(joystick, 1, -state.dpadY);
        }
        const struct
        {
            int button;
            bool pressed;
        } buttons[] = {{4, state.up}, {5, state.right}, {6, state.down}, {7, state.left}, {14, state.a}, {13, state.b},
                       {12, state.y}, {15, state.x}, {8, state.leftShoulder}, {9, state.rightShoulder}};
        for (const auto& button : buttons)
            SetButton(*input, joystick, button.button, button.pressed);
        if (state.extended)
        {
            SetButton(*input, joystick, 10, state.leftTrigger);
            SetButton(*input, joystick, 11, state.rightTrigger);
        }
        if (index < 4)
        {
            SetButton(*input, joystick, 0, s_PauseFlags[index]);
            s_PauseFlags[index] = false;
        }
    }
}
