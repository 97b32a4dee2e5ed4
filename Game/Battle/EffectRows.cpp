#include "Game/Battle/EffectRows.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
using gamedata::ConfigsData;

bool EffectChainHits(Ref<ConfigsData::TxtEff> row)
{
    for (int links = 0; row.Get() != nullptr && links < kLongestEffectChain; ++links)
    {
        if (row->isaattack == 1)
            return true;
        if (row->nextid == 0)
            return false;
        row = ConfigsData::Getcfg_TxtEff(row->nextid);
    }
    return false;
}

ovrinengine::Vector3 EffectCentreOf(Ref<ZemmoHero> hero)
{
    Ref<ovrinengine::Transform> centre = hero->anim.Get() != nullptr ? Ref<ovrinengine::Transform>(hero->anim->m_pos_center)
                                                                     : Ref<ovrinengine::Transform>();
    return ovrinengine::Object::op_Implicit(centre) ? centre->get_position() : hero->get_transform()->get_position();
}

namespace
{
std::string NameOf(Ref<ConfigsData::TxtEff> row)
{
    return row->name.Get() != nullptr ? tavrec::vm::String::ToUtf8(row->name) : std::string();
}
}

void LogMissingEffectPrefab(Ref<ConfigsData::TxtEff> row)
{
    LogOncePerBattle("prefab " + NameOf(row),
                     "no effect prefab \"" + NameOf(row) + "\" (effect " + std::to_string(row->id) + "): its hit lands at once");
}

void LogPrefabWithoutEffect(Ref<ConfigsData::TxtEff> row)
{
    LogOncePerBattle("no ZemmoEff " + NameOf(row), "effect prefab \"" + NameOf(row) +
                                                       "\" has no ZemmoEff on its root: its hit lands at once");
}
}
