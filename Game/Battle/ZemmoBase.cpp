/*
 * Fills a battle unit's stats and logs missing battle rows. A monster goes through Initmon, which
 * looks up its row and lets SetMonster scale it by level and kind; a hero goes through SetData,
 * which copies values already worked out. Both paths end by deriving the unit's kind and attack
 * property from stype, so stype has to be filled first. The remaining methods are plain accessors
 * over the same fields, and writing one value through them recomputes no other.
 */
#include "Game/Battle/ZemmoBase.tav.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace gamebattle
{
// Once per battle: a new battle manager starts the list of rows logged afresh.
void LogOncePerBattle(const std::string& key, const std::string& text)
{
    // Both statics outlive each battle and have no lock, so callers have to stay on one thread.
    static int32_t s_Battle = 0;
    // Allocated once and not deleted, so no destructor runs at exit and a late call still finds a
    // valid set.
    static auto* logged = new std::set<std::string>();
    // With no manager the battle number is 0, so messages logged outside a battle share one list
    // of their own.
    Ref<ZemmoManager> manager = ZemmoManager::_instance;
    // By instance ID, never reused: the next battle's manager may take a collected one's address.
    const int32_t battle = manager.Get() != nullptr ? manager->GetInstanceID() : 0;
    // A battle's own list stays bounded too.
    if (battle != s_Battle || logged->size() >= 256)
    {
        s_Battle = battle;
        // Clearing at 256 entries trades memory for repeats: after it, a key reported earlier in
        // the same battle can be logged once more.
        logged->clear();
    }
    if (logged->insert(key).second)
        ovrinengine::Debug::LogError(tavrec::vm::String::New(text.c_str()));
}

void LogMissingBattleRow(const char* operation, const char* table, int64_t id)
{
    // The key holds the table and id but not the operation, so two operations that miss the same
    // row give one message, naming whichever came first. The line break keeps the two parts of the
    // key apart.
    LogOncePerBattle(std::string(table) + "\n" + std::to_string(id),
                     std::string(operation) + ": " + table + " has no row " + std::to_string(id) + "; the operation stops there");
}

namespace
{
using gamedata::ConfigsData;

// The kind and attack property that follow from the hero type; other types leave both.
void ApplyStype(ZemmoBase& unit)
{
    // Types 1 and 2 share the physical attack property and differ in kind alone; 3 is the magic
    // one. For another type, a unit that is filled again keeps the pair from its earlier fill.
    switch (unit.stype)
    {
    case 1: unit.zemmoproperty = ZemmopropertyType::str; unit.zemmoAt_property = ZemmoAt_property::phyattack; break;
    case 2: unit.zemmoproperty = ZemmopropertyType::dex; unit.zemmoAt_property = ZemmoAt_property::phyattack; break;
    case 3: unit.zemmoproperty = ZemmopropertyType::inte; unit.zemmoAt_property = ZemmoAt_property::magattcak; break;
    default: break;
    }
}

// Picks the multiplier column for kinds 1 to 10. A kind outside that range gives 1, so the monster
// keeps its plain table values.
float BossFactor(const ConfigsData::Monster& row, int32_t kind)
{
    switch (kind)
    {
    case 1: return row.puminboss;
    case 2: return row.pumaxboss;
    case 3: return row.jyboss;
    case 4: return row.jyminboss;
    case 5: return row.jymaxboss;
    case 6: return row.tsboss1;
    case 7: return row.tsboss2;
    case 8: return row.tsboss3;
    case 9: return row.tsboss4;
    case 10: return row.tsboss5;
    default: return 1.0f;
    }
}
}

void ZemmoBase::Initmon(int32_t id, float level, int32_t kind)
{
    // Stored before the lookup because SetMonster names this id in its message when there is no
    // row.
    ID = id;
    // The lookup's first row stands in for an unknown id; only an empty table has none.
    m_monster = ConfigsData::Getcfg_moster(uint32_t(id));
    zemmotype = ZemmoType::mmonster;
    // Has to come after m_monster is set and before ApplyStype, which reads the stype copied here
    // from the row.
    SetMonster(level, kind);
    if (m_monster.Get() != nullptr)
        ApplyStype(*this);
}

// Computes each stat from the row rather than from the unit's present value, so calling it again
// with another level rescales without piling up. It leaves the kind and attack property alone;
// Initmon sets those.
void ZemmoBase::SetMonster(float level, int32_t kind)
{
    Ref<ConfigsData::Monster> row = m_monster;
    if (row.Get() == nullptr)
    {
        LogMissingBattleRow("ZemmoBase.SetMonster", "cfg_Monster", ID);
        // Without a row the unit keeps all its earlier values, level included.
        return;
    }
    hero_name = row->card;
    In_name = row->name;
    stype = row->type;
    immunity = int32_t(row->attype);
    ID_skill = row->skill;
    ID_pugong = row->pugong;
    GiftID = row->Gift;
    color = row->color;
    shouji_soundname = row->shoji_sounname;
    Dead_sound = row->sound_Dead;
    aspect = row->Aspect;
    // Both fields start at the same level, but set_Lv later changes lv only.
    MonlV = level;
    lv = level;
    const float factor = BossFactor(*row.Get(), kind);
    // Growth counts levels above the first, so level 1 gives the row's base values.
    const float a = level - 1;
    // Growth is added before the factor applies. With con 100, conlv 10, level 5 and factor 1.5
    // this is (100 + 10 * 4) * 1.5 = 210.
    life = (row->con + row->conlv * a) * factor;
    attack = (row->attack + row->attacklv * a) * factor;
    phydef = (row->phydef + row->phydeflv * a) * factor;
    magdef = (row->magdef + row->magdeflv * a) * factor;
    // The ratings grow without the kind's factor.
    hit = row->hit + a * row->hitlv;
    rat = row->rat + a * row->ratlv;
    cri = row->cri + a * row->crilv;
    criadd = row->criadd + a * row->criaddlv;
    res = row->res + a * row->reslv;
    blo = row->blo + a * row->blolv;
    pen = row->pen + a * row->penlv;
}

// Takes the stats as they stand, with no level or boss scaling. zemmotype, immunity and aspect are
// not touched, and a null property changes nothing.
void ZemmoBase::SetData(Ref<HeroProperty> property)
{
    if (property.Get() == nullptr)
        return;
    camp = property->camp;
    hero_name = property->cardName;
    GiftID = property->GiftID;
    sex = property->sex;
    life = property->con;
    attack = property->attack;
    phydef = property->phydef;
    magdef = property->magdef;
    hit = property->hit;
    rat = property->rat;
    cri = property->cri;
    criadd = property->criadd;
    res = property->res;
    blo = property->blo;
    pen = property->pen;
    ID_skill = property->id_Skill;
    ID_pugong = property->id_Pugong;
    stype = property->stype;
    shouji_soundname = property->shouji_soundname;
    Dead_sound = property->sound_Dead;
    color = property->color;
    // Without a hero message the level keeps its earlier value.
    if (Ref<msg::Hero> hero = property->hero.Get(); hero.Get() != nullptr)
        lv = float(hero->get_Lv());
    ApplyStype(*this);
}

ZemmopropertyType ZemmoBase::get_Zemmoproperty()
{
    return zemmoproperty;
}

ZemmoAt_property ZemmoBase::get_ZemmoAt_property()
{
    return zemmoAt_property;
}

ZemmoAttackType ZemmoBase::get_ZemmoAttack()
{
    return zemmoAttack;
}

StringRef ZemmoBase::get_Hero_name()
{
    return hero_name;
}

void ZemmoBase::set_Hero_name(StringRef value)
{
    hero_name = value;
}

ZemmoType ZemmoBase::get_Zemmotype()
{
    return zemmotype;
}

void ZemmoBase::set_Zemmotype(ZemmoType value)
{
    zemmotype = value;
}

// Neither SetMonster nor SetData writes quality, coef, str, dex or inte; here they change through
// their setters alone.
uint32_t ZemmoBase::get_Quality()
{
    return quality;
}

void ZemmoBase::set_Quality(uint32_t value)
{
    quality = value;
}

float ZemmoBase::get_Lv()
{
    return lv;
}

// Does not rescale the stats; for a monster, SetMonster does that from its own level argument.
void ZemmoBase::set_Lv(float value)
{
    lv = value;
}

float ZemmoBase::get_Coef()
{
    return coef;
}

void ZemmoBase::set_Coef(float value)
{
    coef = value;
}

uint32_t ZemmoBase::get_Stype()
{
    return stype;
}

// Changes the type alone. The kind and attack property follow it only when Initmon or SetData
// runs.
void ZemmoBase::set_Stype(uint32_t value)
{
    stype = value;
}

float ZemmoBase::get_Str()
{
    return str;
}

void ZemmoBase::set_Str(float value)
{
    str = value;
}

float ZemmoBase::get_Dex()
{
    return dex;
}

void ZemmoBase::set_Dex(float value)
{
    dex = value;
}

float ZemmoBase::get_Inte()
{
    return inte;
}

void ZemmoBase::set_Inte(float value)
{
    inte = value;
}

float ZemmoBase::get_Life()
{
    return life;
}

// Overrides the computed value until the next SetMonster or SetData writes it again; the setters
// for the other combat stats work the same way.
void ZemmoBase::set_Life(float value)
{
    life = value;
}

float ZemmoBase::get_Attack()
{
    return attack;
}

void ZemmoBase::set_Attack(float value)
{
    attack = value;
}

float ZemmoBase::get_Phydef()
{
    return phydef;
}

void ZemmoBase::set_Phydef(float value)
{
    phydef = value;
}

float ZemmoBase::get_Magdef()
{
    return magdef;
}

void ZemmoBase::set_Magdef(float value)
{
    magdef = value;
}

float ZemmoBase::get_Hit()
{
    return hit;
}

void ZemmoBase::set_Hit(float value)
{
    hit = value;
}

float ZemmoBase::get_Rat()
{
    return rat;
}

void ZemmoBase::set_Rat(float value)
{
    rat = value;
}

float ZemmoBase::get_Cri()
{
    return cri;
}

void ZemmoBase::set_Cri(float value)
{
    cri = value;
}

float ZemmoBase::get_Criadd()
{
    return criadd;
}

void ZemmoBase::set_Criadd(float value)
{
    criadd = value;
}

float ZemmoBase::get_Res()
{
    return res;
}

void ZemmoBase::set_Res(float value)
{
    res = value;
}

float ZemmoBase::get_Blo()
{
    return blo;
}

void ZemmoBase::set_Blo(float value)
{
    blo = value;
}

float ZemmoBase::get_Pen()
{
    return pen;
}

void ZemmoBase::set_Pen(float value)
{
    pen = value;
}

uint32_t ZemmoBase::get_IDSkill()
{
    return ID_skill;
}

void ZemmoBase::set_IDSkill(uint32_t value)
{
    ID_skill = value;
}

StringRef ZemmoBase::get_Shouji_soundname()
{
    return shouji_soundname;
}

void ZemmoBase::set_Shouji_soundname(StringRef value)
{
    shouji_soundname = value;
}

uint32_t ZemmoBase::get_Aspect()
{
    return aspect;
}

void ZemmoBase::set_Aspect(uint32_t value)
{
    aspect = value;
}
}
