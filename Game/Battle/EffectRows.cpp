/*
 * Walks effect rows along their nextid links to find the next row to play or to learn whether a
 * hit lies ahead. Both walks go through EffectChainWalk::Follow, whose set of visited ids makes
 * them end even on circular data. The remaining functions give the point where effects aim at a
 * hero and log unusable prefabs through LogOncePerBattle.
 */
#include "Game/Battle/EffectRows.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
using gamedata::ConfigsData;

Ref<ConfigsData::TxtEff> EffectChainWalk::Follow(uint32_t next)
{
    // The set starts with the first id, so it allows 20 rows in all: 19 links can be followed and
    // the 20th is refused. In a chain 5, 7, 5 the second 5 fails to insert and ends the walk.
    if (m_Visited.size() >= size_t(kLongestEffectChain) || !m_Visited.insert(next).second)
        return {};
    Ref<ConfigsData::TxtEff> row = ConfigsData::Getcfg_TxtEff(next);
    // A missing id's lookup gives another row (the table's first).
    return row.Get() != nullptr && row->id == next ? row : Ref<ConfigsData::TxtEff>();
}

std::string EffectChainWalk::StoppedAt(uint32_t next) const
{
    return "the effect chain of effect " + std::to_string(m_First) + " does not end at " + std::to_string(next) +
           ": followed no further";
}

Ref<ConfigsData::TxtEff> NextEffectInChain(uint32_t first, Ref<ConfigsData::TxtEff> row)
{
    // A nextid of 0 is the normal end of a chain, so it returns before anything can be logged.
    if (row->nextid == 0)
        return {};
    // The walk is replayed from the first row up to this one, so each effect carries only the first id.
    EffectChainWalk walk(first);
    Ref<ConfigsData::TxtEff> at = ConfigsData::Getcfg_TxtEff(first);
    // With rows 10, 11, 12 and row 11 given, this moves from 10 to 11 and leaves both ids visited.
    // A link from 11 back to 10 is then refused, though the caller knows only its own row and the
    // first id.
    while (at.Get() != nullptr && at->id != row->id)
        at = at->nextid != 0 ? walk.Follow(at->nextid) : Ref<ConfigsData::TxtEff>();
    // If the replay never meets the given row, at is null and the chain stops here, with the same
    // log line as a refused link.
    Ref<ConfigsData::TxtEff> next = at.Get() != nullptr ? walk.Follow(row->nextid) : Ref<ConfigsData::TxtEff>();
    // The key holds only the first id, so several effects stopped on one chain share a single
    // line.
    if (next.Get() == nullptr)
        LogOncePerBattle("chain " + std::to_string(first), walk.StoppedAt(row->nextid));
    return next;
}

bool EffectChainHits(Ref<ConfigsData::TxtEff> row)
{
    if (row.Get() == nullptr)
        return false;
    // Starts at the given row rather than the chain's first, so hits on earlier rows don't count.
    // A circular chain without a hit ends in false when Follow refuses the repeated id.
    EffectChainWalk walk(row->id);
    while (row.Get() != nullptr)
    {
        if (row->isaattack == 1)
            return true;
        row = row->nextid != 0 ? walk.Follow(row->nextid) : Ref<ConfigsData::TxtEff>();
    }
    return false;
}

ovrinengine::Vector3 EffectCentreOf(Ref<ZemmoHero> hero)
{
    // The hero must not be null, but its anim and the anchor may be missing; the hero's own
    // position is then used.
    Ref<ovrinengine::Transform> centre = hero->anim.Get() != nullptr ? Ref<ovrinengine::Transform>(hero->anim->m_pos_center)
                                                                     : Ref<ovrinengine::Transform>();
    return ovrinengine::Object::op_Implicit(centre) ? centre->get_position() : hero->get_transform()->get_position();
}

namespace
{
std::string NameOf(Ref<ConfigsData::TxtEff> row)
{
    // A row without a name gives empty text, so the log lines can still be built.
    return row->name.Get() != nullptr ? tavrec::vm::String::ToUtf8(row->name) : std::string();
}
}

void LogMissingEffectPrefab(Ref<ConfigsData::TxtEff> row)
{
    // Keyed by prefab name: two effects sharing a missing prefab give one line, with the id of the
    // one met first.
    LogOncePerBattle("prefab " + NameOf(row),
                     "no effect prefab \"" + NameOf(row) + "\" (effect " + std::to_string(row->id) + "): its hit lands at once");
}

void LogPrefabWithoutEffect(Ref<ConfigsData::TxtEff> row)
{
    // The key's different prefix keeps this line from being suppressed by the missing-prefab line
    // of the same name.
    LogOncePerBattle("no ZemmoEff " + NameOf(row), "effect prefab \"" + NameOf(row) +
                                                       "\" has no ZemmoEff on its root: its hit lands at once");
}
}
