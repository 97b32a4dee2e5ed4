// The native halves of OvrinEngine.Screen.

#include "Runtime/ScriptBindings/ScreenBindings.h"

#include "Managed/Engine/Screen.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace
{
// Internal to this file, so the getters below see only what SetScreenSizeSource stored.
ScreenSizeSource s_Source;
}

// Replaces both callbacks at once; a default-constructed source brings the 0 readings back.
void SetScreenSizeSource(const ScreenSizeSource& source)
{
    s_Source = source;
}

namespace ScreenBindings
{
using Managed = ovrinengine::Screen;

// The callback runs on each read, so a changed size needs no new source.
int32_t get_width()
{
    return s_Source.width != nullptr ? s_Source.width() : 0;
}
int32_t get_height()
{
    return s_Source.height != nullptr ? s_Source.height() : 0;
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_width>(&get_width),
    Bind<Managed::Calls::get_height>(&get_height),
};
}
