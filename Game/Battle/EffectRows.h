#pragma once
// What the effect managers need of an effect row beyond its columns: whether its chain fires a hit,
// and the one log line of a prefab that cannot be had.

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Math/Vector3.h"

namespace gamebattle
{
struct ZemmoHero;

// The longest effect chain followed: a chain that comes back on itself, or names a missing effect
// (whose lookup gives the table's first row), would never end.
inline constexpr int kLongestEffectChain = 20;

// The row or a row it chains to fires a hit: what an effect of that row would have landed.
bool EffectChainHits(tavrec::vm::Ref<gamedata::ConfigsData::TxtEff> row);
// Logs, once a battle, that the row's prefab is missing and its hit lands at once.
void LogMissingEffectPrefab(tavrec::vm::Ref<gamedata::ConfigsData::TxtEff> row);
// Logs, once a battle, that the row's prefab has no effect object on its root (it would never fire
// its hit nor end) and its hit lands at once.
void LogPrefabWithoutEffect(tavrec::vm::Ref<gamedata::ConfigsData::TxtEff> row);
// Where effects aim at a hero: its centre anchor, else the hero itself.
ovrinengine::Vector3 EffectCentreOf(tavrec::vm::Ref<ZemmoHero> hero);
}
