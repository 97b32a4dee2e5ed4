// ConfigsData's lookups by id: each settles what a missing id gives.
#include "Game/Data/ConfigsData.tav.h"

#include "Game/Data/TableColumns.h"

#include "Game/Login/Debuger.tav.h"
#include "Managed/ClassLibrary/Text.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace gamedata
{
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::Dictionary;

bool IsFirstMiss(const char* table, int64_t id)
{
    static std::mutex lock;
    static auto* logged = new std::set<std::pair<std::string, int64_t>>();
    std::lock_guard<std::mutex> guard(lock);
    return logged->emplace(table, id).second;
}

namespace
{
// The row, else null.
template <class Key, class Row>
Row Direct(const Ref<Dictionary<Key, Row>>& table, Key id)
{
    Row row;
    table->TryGetValue(id, &row);
    return row;
}

// A first-row member's miss: the caller still gets a row, an unrelated one, so the content error
// is logged, once per table and id (a battle asks again every frame).
void LogFirstRowMiss(const char* table, int64_t id)
{
    if (!IsFirstMiss(table, id))
        return;
    gamelogin::Debuger::LogWarning(Concat(StringRef(String::New(table)), u" has no ID="_managed, id, u": its first row is used"_managed));
}

// The first row loaded: null (or an empty record) for an empty table.
template <class Key, class Row>
Row FirstValue(const Ref<Dictionary<Key, Row>>& table)
{
    return table->Count() > 0 ? Row((*table->begin()).Value) : Row{};
}

// The row, else the first row loaded.
template <class Key, class Row>
Row FirstRow(const Ref<Dictionary<Key, Row>>& table, Key id, const char* name)
{
    Row row{};
    if (table->TryGetValue(id, &row))
        return row;
    LogFirstRowMiss(name, id);
    return FirstValue(table);
}

// The row, else the miss logged as an error (prefix and id) and the first row loaded.
template <class Key, class Row>
Row LoggedFirstRow(const Ref<Dictionary<Key, Row>>& table, Key id, StringRef prefix)
{
    Row row{};
    if (table->TryGetValue(id, &row))
        return row;
    if (gamelogin::Debuger::Statics()->EnableLog)
        gamelogin::Debuger::LogError(Concat(prefix, id));
    return FirstValue(table);
}
}

Ref<ConfigsData::Hero> ConfigsData::Getcfg_herosBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_hero, id, "cfg_hero");
}

Ref<ConfigsData::Hero> ConfigsData::Getcfg_heros2Body(uint32_t id)
{
    return Direct(Statics()->cfg_hero, id);
}

Ref<ConfigsData::MonsterTeam> ConfigsData::Getcfg_monsterteamBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_MonsterTeam, id, "cfg_MonsterTeam");
}

Ref<ConfigsData::Monster> ConfigsData::Getcfg_mosterBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_Monster, id, "cfg_Monster");
}

Ref<ConfigsData::MonsterPower> ConfigsData::Getcfg_monsterfowerBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_MonsterPower, id, "cfg_MonsterPower");
}

Ref<ConfigsData::ItemDateTxt> ConfigsData::GetItemDataBody(uint32_t id)
{
    Ref<ItemDateTxt> row = Direct(Statics()->cfg_ItemData, id);
    // The text is made only for a logger that prints it: on the device misses cost a lookup alone.
    if (row == nullptr && gamelogin::Debuger::Statics()->EnableLog)
        gamelogin::Debuger::LogError(Concat(u"找不到cfg_ItemData ID="_managed, id));
    return row;
}

Ref<ConfigsData::HeroSkill> ConfigsData::Getcfg_heroskillBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_HeroSkill, id, "cfg_HeroSkill");
}

Ref<ConfigsData::HeroBuff> ConfigsData::Getcfg_herobuffBody(int32_t id)
{
    return Direct(Statics()->cfg_HeroBuff, id);
}

Ref<ConfigsData::TxtEff> ConfigsData::Getcfg_TxtEffBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_TxtEff, id, "cfg_TxtEff");
}

Ref<ConfigsData::TxtRuneSkill> ConfigsData::Getcfg_runeSkillBody(uint32_t id)
{
    return Direct(Statics()->cfg_runeSkill, id);
}

StringRef ConfigsData::Getcfg_LocalDataBody(StringRef str)
{
    return Direct(Statics()->cfg_LocalData, str);
}

Ref<ConfigsData::FB_Section> ConfigsData::Getcfg_sectionBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_FB_Section, id, "cfg_FB_Section");
}

Ref<ConfigsData::TxtCityMap> ConfigsData::Getcfg_CityMapBody(uint32_t id)
{
    return Direct(Statics()->cfg_CityMap, id);
}

Ref<ConfigsData::SceneMap> ConfigsData::Getcfg_SceneMapBody(uint32_t id)
{
    return Direct(Statics()->cfg_SceneMap, id);
}

Ref<ConfigsData::TxtRuneAI> ConfigsData::GetRuneAIBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_RuneAI, id, "cfg_RuneAI");
}

Ref<ConfigsData::TxtHeadIcon> ConfigsData::GetHeadIconBody(uint32_t id)
{
    return FirstRow(Statics()->cfg_headIcon, id, "cfg_headIcon");
}

Ref<ConfigsData::TxtDialogue> ConfigsData::GetTxtDialoguideBody(uint32_t id)
{
    return LoggedFirstRow(Statics()->cfg_dialogue, id, u"找不到cfg_dialogue ID="_managed);
}

TxtResolve ConfigsData::GetTxtResolveBody(uint32_t id)
{
    return LoggedFirstRow(Statics()->cfg_resolve, id, u"找不到cfg_resolve ID="_managed);
}

Ref<ConfigsData::TxtGift> ConfigsData::GetTxtGiftBody(int32_t id)
{
    return LoggedFirstRow(Statics()->cfg_Gift, id, u"找不到cfg_Gift ID="_managed);
}

Ref<ConfigsData::TxtFB_Reward> ConfigsData::Getcfg_RewardBody(uint32_t id)
{
    return LoggedFirstRow(Statics()->cfg_Reward, id, u"找不到TxtFB_Reward ID="_managed);
}

Ref<ConfigsData::TxtGiftlist> ConfigsData::Getcfg_GiftlistBody(uint32_t id)
{
    return Direct(Statics()->cfg_Giftlist, id);
}

void ConfigsData::ASCData_WeaponBody()
{
}
}
