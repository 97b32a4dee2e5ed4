// UIMethod's hero formulas: the attributes at a level from the tables, the fight rating of a
// computed record, and the formation's sums.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/HeroLevelFormulas.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"

#include <cstdint>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gamedata::HeroLevelAttributes;

namespace
{
// A null result stands both for a table that is not loaded and for a kind the table lacks, so
// callers need to test only the row.
Ref<ConfigsData::Properties> ConversionRowOfFormulas(uint32_t kind)
{
    Ref<ConfigsData::Properties> row;
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>> rows = ConfigsData::cfg_properties;
    if (rows.Get() != nullptr)
        rows->TryGetValue(kind, &row);
    return row;
}

// The values of the hero's row at the level; all zero (the screens' empty numbers) when a row is
// missing.
bool LevelValuesOfFormulas(uint32_t lv, uint32_t actorId, HeroLevelAttributes& values, Ref<ConfigsData::Hero>& row)
{
    // The row is written before any check, so it can be set even when the function returns false.
    // Callers must go by the return value, not by the row.
    row = HeroRowOrLog(actorId);
    Ref<ConfigsData::Properties> k1 = ConversionRowOfFormulas(1);
    Ref<ConfigsData::Properties> k2 = ConversionRowOfFormulas(2);
    Ref<ConfigsData::Properties> k3 = ConversionRowOfFormulas(3);
    // The next step dereferences all four rows, so a single missing one ends the calculation and
    // leaves values untouched.
    if (row.Get() == nullptr || k1.Get() == nullptr || k2.Get() == nullptr || k3.Get() == nullptr)
        return false;
    values = gamedata::HeroAtLevel(*row.Get(), *k1.Get(), *k2.Get(), *k3.Get(), lv);
    return true;
}

// Drops the success flag: on a missing row the caller gets values as it was constructed, which the
// single-attribute methods below pass on unchanged.
HeroLevelAttributes LevelValuesOfFormulas(uint32_t lv, uint32_t actorId)
{
    HeroLevelAttributes values;
    Ref<ConfigsData::Hero> row;
    LevelValuesOfFormulas(lv, actorId, values, row);
    return values;
}

// A missing team record gives a null list, not an empty one, so users must test the list before
// counting it.
ListOf<msg::TeamData> FormationSlotsOfFormulas()
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    return team.Get() == nullptr ? ListOf<msg::TeamData>() : ListOf<msg::TeamData>(team->get_Team());
}
}

// Like its six siblings below, it computes the whole attribute set and picks one field. Reading
// several attributes of one hero this way repeats the hero lookup and the three conversion lookups
// each time.
float UIMethod::StrBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).str;
}

float UIMethod::DexBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).dex;
}

float UIMethod::IntBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).inte;
}

float UIMethod::ConBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).con;
}

float UIMethod::AttackBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).attack;
}

float UIMethod::PhydefBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).phydef;
}

float UIMethod::MagdefBody(uint32_t lv, uint32_t actorId)
{
    return LevelValuesOfFormulas(lv, actorId).magdef;
}

// The rating needs the hero's row as well as the computed values, so this uses the overload that
// reports success and returns 0 before the row could be dereferenced as null.
float UIMethod::PowerBody(uint32_t lv, uint32_t actorId)
{
    HeroLevelAttributes values;
    Ref<ConfigsData::Hero> row;
    if (!LevelValuesOfFormulas(lv, actorId, values, row))
        return 0;
    return gamedata::HeroPowerAtLevel(*row.Get(), values);
}

// Weighted sum of a computed record, divided by 5; hp must not be null. With con 100, attack 50,
// phydef 20, magdef 20, hit 1000 and the rest 0, the sum is 200 + 500 + 100 + 100 = 900 and the
// rating 180. The additions run in single precision, so reordering them can change the last
// digits.
float UIMethod::HeroFightBody(Ref<HeroProperty> hp)
{
    float s = hp->con + hp->con;
    s += 10.0f * hp->attack;
    s += 5.0f * hp->phydef;
    s += 5.0f * hp->magdef;
    // Only the part of hit above 1000 raises the rating: 1010 adds 150 to the sum, 30 after the
    // division, while a value under 1000 lowers it.
    s += 15.0f * (hp->hit - 1000.0f);
    s += 15.0f * hp->rat;
    s += 15.0f * hp->cri;
    s += 15.0f * hp->criadd;
    s += 15.0f * hp->res;
    s += 8.0f * hp->blo;
    s += 8.0f * hp->pen;
    return s / 5.0f;
}

uint32_t UIMethod::CurrentLeadershipBody()
{
    ListOf<msg::TeamData> slots = FormationSlotsOfFormulas();
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>> store = CHeroData::heros;
    uint32_t total = 0;
    // A missing team or hero store fails the loop condition at once, and the total stays 0.
    for (int32_t i = 0; slots.Get() != nullptr && store.Get() != nullptr && i < slots->Count(); ++i)
    {
        Ref<msg::TeamData> slot = slots->Get(i);
        // An empty slot and a slot with hero id 0 are treated alike: neither costs leadership.
        const uint32_t cid = slot.Get() == nullptr ? 0 : slot->get_HeroId();
        if (cid == 0)
            continue;
        // The store is walked for the first record of that hero, as a record's key may differ
        // from its hero's Cid after a replacement.
        for (auto entry : *store.Get())
        {
            Ref<HeroProperty> record = entry.Value;
            if (record.Get() == nullptr || record->hero.Get() == nullptr || Ref<msg::Hero>(record->hero.Get())->get_Cid() != cid)
                continue;
            // The break after this keeps a second record with the same Cid from being counted for
            // the same slot. A hero without a record in the store adds nothing.
            total += record->needLeader;
            break;
        }
    }
    return total;
}

int32_t UIMethod::AllFightCapabilityBody()
{
    return int32_t(CHeroData::AllFightCapability());
}
}
