#pragma once
// The test panel of a functional-test battle: the battle manager draws it from its OnGUI when a
// developer build's aids have registered it (they sit above the game); a player build has none.

namespace gamebattle
{
struct ZemmoManager;

using BattleTestPanel = void (*)(ZemmoManager* battle);
void SetBattleTestPanel(BattleTestPanel panel);
BattleTestPanel GetBattleTestPanel();
}
