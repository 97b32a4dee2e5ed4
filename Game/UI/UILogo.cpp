/*
 * Loads the Login level after a delay, calling LoadLogin by its name string.
 */
#include "Game/UI/UILogo.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

namespace gameui
{
void UILogo::Start()
{
    Invoke(u"LoadLogin"_managed, time);
}

void UILogo::LoadLogin()
{
    ovrinengine::Application::LoadLevel(u"Login"_managed);
}
}
