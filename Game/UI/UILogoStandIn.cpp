#include "Game/UI/UILogoStandIn.tav.h"

#include "Managed/Engine/Application/Debug.h"

namespace gameui
{
void UILogoStandIn::Start()
{
    ovrinengine::Application::LoadLevel(nextLevel != nullptr ? nextLevel.Get() : String::New("Login"));
}
}
