// The battle manager's test panel hook: a functional-test battle draws the panel a developer build
// registered; nothing else does.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/BattleTestPanel.h"

namespace gamebattle
{
namespace
{
BattleTestPanel s_TestPanel = nullptr;
}

void SetBattleTestPanel(BattleTestPanel panel)
{
    s_TestPanel = panel;
}

BattleTestPanel GetBattleTestPanel()
{
    return s_TestPanel;
}

void ZemmoManager::OnGUI()
{
    if (wartype == WarType::functionaltest && s_TestPanel != nullptr)
        s_TestPanel(this);
}
}
