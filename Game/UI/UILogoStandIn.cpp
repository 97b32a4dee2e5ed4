#include "Game/UI/UILogoStandIn.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"

namespace gameui
{
void UILogoStandIn::Start()
{
    if (Ref<gamedata::ConfigsData> tables = gamedata::ConfigsData::Statics()->instance; tables.Get() != nullptr)
        tables->Init();
}

void UILogoStandIn::Update()
{
    // A level without the tables' component goes on at once.
    if (m_Loading || (gamedata::ConfigsData::Statics()->instance.Get() != nullptr && !gamedata::ConfigsData::Statics()->init_ok))
        return;
    m_Loading = true;
    ovrinengine::Application::LoadLevel(nextLevel != nullptr ? nextLevel.Get() : String::New("Login"));
}
}
