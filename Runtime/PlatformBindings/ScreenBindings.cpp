// The native halves of OvrinEngine.Screen over the one screen manager; before it exists (a player
// without graphics) the screen reads as 0 by 0 and a sleep timeout goes nowhere.

#include "Managed/Engine/Application/Screen.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ScreenBindings
{
int32_t get_width()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetWidth() : 0;
}
int32_t get_height()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : 0;
}
float get_dpi()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}
void set_sleepTimeout(int32_t timeout)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetSleepTimeout(timeout);
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Screen::Calls::get_width>(&get_width),
    Bind<ovrinengine::Screen::Calls::get_height>(&get_height),
    Bind<ovrinengine::Screen::Calls::get_dpi>(&get_dpi),
    Bind<ovrinengine::Screen::Calls::set_sleepTimeout>(&set_sleepTimeout),
};
}
