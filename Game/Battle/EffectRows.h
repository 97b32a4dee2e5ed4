#pragma once
// What the effect managers need of an effect row beyond its columns: where its chain goes and
// whether it fires a hit, and the one log line of a prefab that cannot be had.

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Math/Vector3.h"

#include <cstdint>
#include <set>
#include <string>

namespace gamebattle
{
struct ZemmoHero;

// The longest effect chain followed: a chain that comes back on itself, or names a missing effect
// (whose lookup gives the table's first row), would never end.
inline constexpr int kLongestEffectChain = 20;

// A walk along an effect chain from its first row, as the preloading and the playing follow it: it
// stops at a link to a row the table lacks, back to a row already visited, or past the longest chain.
class EffectChainWalk
{
public:
    explicit EffectChainWalk(uint32_t first) : m_First(first), m_Visited{first} {}
    // The row the link `next` leads to, or null where the chain stops.
    tavrec::vm::Ref<gamedata::ConfigsData::TxtEff> Follow(uint32_t next);
    // The line logged for a chain stopped at the link `next`.
    std::string StoppedAt(uint32_t next) const;

private:
    uint32_t m_First;
    std::set<uint32_t> m_Visited;
};

// The row that follows `row` in the chain begun at row `first`: null where the chain ends, and where
// it stops short (logged once a battle).
tavrec::vm::Ref<gamedata::ConfigsData::TxtEff> NextEffectInChain(uint32_t first,
                                                                 tavrec::vm::Ref<gamedata::ConfigsData::TxtEff> row);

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
