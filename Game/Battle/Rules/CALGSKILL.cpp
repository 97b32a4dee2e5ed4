/*
 * Works out the result of a hero's action and of a rune, and writes both into record objects.
 * ALGoperation chooses skill or plain attack, finds the targets and calls Attack for each, which
 * leads to SetAttack for damage or Setreplyhp for healing. RunFewen does the same for a rune, with
 * SetBuff for its buffs, and GetRune hands out the result. Life and rage are changed here just in
 * a computed battle; otherwise only the records carry them. The target lists and the current hero
 * are members, so one action must finish before the next begins.
 */
#include "Game/Battle/Rules/CALGSKILL.tav.h"

#include "Game/Battle/HeroTerms.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/HurtRange.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace actionrules
{
// The chance of a roll from the difference of two battle values: tenths, none below -9, at most 100.
int32_t Chance(int32_t difference)
{
    // A difference of 257 gives 25 and 1000 or more gives 100.
    return std::min(difference > -10 ? difference / 10 : 0, 100);
}

// The upper bound is exclusive, so rolls run from 0 to 99: a chance of 100 beats them all and a
// chance of 0 beats none.
int32_t Roll()
{
    return ovrinengine::Random::Range(0, 100);
}

// Decides whether results are applied to the heroes at once or merely recorded.
bool Computed()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle.Get() != nullptr && battle->AIData;
}

// A timed state's value while it is active, else 0; reading it spends nothing.
int32_t ActiveData(Ref<CBuffManager::CL_Gamebuff> state)
{
    return state.Get() != nullptr && state->Is_State ? state->N_Data : 0;
}

// The hurt kind an immunity records, 0 when the hit goes through: invincibility wins; a buff count
// immunises only above 1; the hero's own immunity code (1 physical, 2 magic) always.
int32_t Immunity(Ref<ZemmoHero> target, int32_t count, int32_t code, int32_t kind)
{
    if (target->c_buffmanager->wudi >= 1)
        return 1;
    return count > 1 || target->immunity == code ? kind : 0;
}

// Starting from 0, four gains of 25 reach the 100 that a skill needs.
int32_t RageGained(Ref<ZemmoHero> hero)
{
    return hero->get_Is_nofury() ? 0 : 25;
}

// The base of a hit: attack over defence scaled by R in 90..109, the integer product first; a
// negative base becomes 1, 0 stays.
int32_t BaseDamageAt(int32_t attack, int32_t defence, int32_t factor)
{
    // Attack 500 against defence 300 at factor 95 gives 200 * 95 = 19000, then 190. With the two
    // values swapped the result is negative and becomes 1.
    const int32_t base = Trunc(float((attack - defence) * factor) * 0.01f);
    return base < 0 ? 1 : base;
}

int32_t BaseDamage(int32_t attack, int32_t defence)
{
    return BaseDamageAt(attack, defence, ovrinengine::Random::Range(90, 110));
}

// The skill's ratio and flat harm on the base, with the attacker's bonus for the skill's kind.
int32_t RawDamage(int32_t base, Ref<ZemmoAtSkill> skill, Ref<ZemmoHero> attacker)
{
    // A base of 190 with a harmratio of 150 and a harm_num of 40 gives 285 + 40 = 325, before the
    // attacker's bonus.
    int32_t raw = Trunc(float(base) * (float(skill->harmratio) * 0.01f)) + int32_t(skill->harm_num);
    Ref<CBuffManager> own = attacker->c_buffmanager;
    // The kind comes from the skill's table row when there is one, otherwise from the skill
    // object's own field.
    const uint32_t kind = skill->skill.Get() != nullptr ? skill->skill->type1 : skill->type1;
    if (kind == 2)
        raw += own->LpgAddshanghai->Getdata();
    else if (kind == 1)
        raw += own->LjnAddshanghai->Getdata();
    return raw;
}

// The hurt of a plain hit: the raw damage through the attacker's dealt and the target's taken
// damage states, never under 31.
int32_t DamageOf(int32_t raw, Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    // Raw 325 with 20 dealt and 10 taken: 325 * 120 percent is 390, 90 percent of that is 351, and
    // the fixed 30 makes 381.
    const int32_t dealt = ActiveData(attacker->c_buffmanager->Lshanghaigong);
    const int32_t x = Trunc(float((dealt + 100) * raw) * 0.01f);
    const int32_t taken = ActiveData(target->c_buffmanager->Lshanghaimian);
    const int32_t y = Trunc(float((100 - taken) * x) * 0.01f);
    return y >= 1 ? y + 30 : 31;
}

// A critical hit: the struck hero's critical bonus and the damage by its critical coefficient.
int32_t CriticalOf(int32_t damage, Ref<ZemmoHero> hero)
{
    Ref<CGiftMessages> talents = hero->GiftMessages;
    const float own = talents.Get() != nullptr ? talents->Carxishu : 0.0f;
    const float halo = talents.Get() != nullptr ? talents->ALLCarxishu : 0.0f;
    const float k = (hero->Carxishu + own) + halo;
    // The coefficient is a percentage, and the critical bonus is added after it. Damage 400 with a
    // coefficient of 150 and a bonus of 50 gives 650. Without talents, both talent shares are 0.
    return Trunc(float(hero->get_getCriadd()) + float(damage) * k * 0.01f);
}

int32_t BlockedOf(int32_t damage)
{
    return Trunc(float(damage) * 0.5f);
}

// A rune's table rows are outside data: a missing one is said once per id and run.
void ReportMissingRuneRow(const char* table, int64_t id)
{
    const std::string text = std::string("CALGSKILL: no ") + table + " row " + std::to_string(id) + "; the rune goes on without it";
    ovrinengine::Debug::LogWarning(tavrec::vm::String::New(text.c_str()));
}

// The rune power of a side: 1 the left's, 2 the right's; none outside a battle.
int32_t RunePower(int32_t side)
{
    // Any side other than 1 reads the right side's power, so callers must pass 1 or 2.
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return 0;
    return side == 1 ? battle->AllgongjiliL : battle->AllgongjiliR;
}

// The last level of the rune kind on the rune board's table, 0 when the kind has fewer than two.
uint32_t HighestRuneLevel(uint32_t kind)
{
    Ref<FuwenManager> board = FuwenManager::_inst;
    // The first test catches a reference that was never set, the second a board that has been
    // destroyed.
    if (board.Get() == nullptr || !ovrinengine::Object::op_Implicit(board))
        return 0;
    board->initFuwen();
    ListOf<FuwenManager::FuData> levels;
    // The 0 tells the caller to keep the row it already has.
    if (!board->cfg_fudata->TryGetValue(kind, &levels) || levels.Get() == nullptr || levels->Count() < 2)
        return 0;
    return levels->Get(levels->Count() - 1)->ID;
}

// One buff of a rune on the hero's cell.
Ref<BuffData> RecordRuneBuff(Ref<ClreRune> rune, int32_t id, Ref<ZemmoHero> at, int32_t packed, int32_t value)
{
    // The buff is already in the rune's list when it is returned, so a caller can still fill in
    // further fields, as the chain does with stru_data.
    Ref<BuffData> buff = tavrec::vm::New<BuffData>();
    buff->pos_cell = int32_t(at->m_pos_ID);
    buff->Team = at->TeamID;
    buff->ID = id;
    buff->Buff_num = packed;
    buff->buffdata = value;
    rune->buffData->Add(buff);
    return buff;
}

// A buff's value as the rune talent changes it: a flat amount, or a percentage.
int32_t TalentScaled(int32_t value, Ref<GiftRune> gift, int32_t percent)
{
    if (gift->is_baifen == 2)
        return value + percent;
    // Integer arithmetic with the product first: 150 percent of 30 is 45. Dividing first would
    // lose the remainder.
    if (gift->is_baifen == 1)
        return percent * value / 100;
    return value;
}
}


// Runs one whole action of the hero and leaves its result in warAlg. A null hero empties the
// target list and leaves the record of the previous action standing.
void CALGSKILL::ALGoperation(Ref<ZemmoHero> hero)
{
    listhurt->Clear();
    heroone = hero;
    if (hero.Get() == nullptr)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // The number rises even when the hero turns out unable to attack, so a lost turn counts as an
    // action too.
    warAlg->ID_war += 1;
    warAlg->Oncleat();
    warAlg->IDflow = battle.Get() != nullptr ? battle->GameData->PlayerLR : 1;
    warAlg->War_mode = 1;
    warAlg->Team = hero->TeamID;
    warAlg->Pos_cell = int32_t(hero->m_pos_ID);
    warAlg->War_type = 0;

    Ref<CBuffManager> buffs = hero->c_buffmanager;
    // Both calls come before the attack check, so a hero barred from attacking still passes
    // through them.
    buffs->OnUsedelete();
    buffs->OnSetTopAttack();
    if (!buffs->OnIsAttack())
        return;

    // A skill needs 100 rage and the permission of the buffs. A hero with full rage but no
    // permission makes a plain attack, keeps the rage and gains more.
    if (hero->m_fury >= 100 && buffs->GetUseSkill())
    {
        hero->IsSkillAt = true;
        warAlg->War_type = 2;
        // The record shows no gain for a skill. The hero's own rage is emptied only when the
        // battle is computed.
        warAlg->Fury = 0;
        if (actionrules::Computed())
            hero->m_fury = 0;
    }
    else
    {
        hero->IsSkillAt = false;
        warAlg->War_type = 1;
        warAlg->Fury = actionrules::RageGained(hero);
    }

    // Set before the hits, because Attack reads the skill back from the hero.
    hero->useSkill = hero->IsSkillAt ? hero->zemmoatskill : hero->zemmoatpugong;
    Ref<ZemmoAtSkill> skill = hero->useSkill;
    listhurt->Clear();
    hero->GetUsbDri();
    ListOf<ZemmoHero> found = WarFindTarget::get_instance()->Init(hero, skill->pos, skill->target_term,
                                                                    skill->target_num, !hero->IsSkillAt);
    for (int32_t i = 0; i < found->Count(); ++i)
        listhurt->Add(found->Get(i));

    // Selects the branch in Attack: 1 for physical, 2 for magic, 3 for healing.
    OutputType = skill->type2;
    for (int32_t i = 0; i < listhurt->Count(); ++i)
        Attack(i);
    // Talents and handlers may have destroyed the hero.
    if (!ovrinengine::Object::op_Implicit(hero))
        return;
    hero->SetAddAttack();
    // The action's own rage comes after its hits, as a shown hero gains it once its action is over:
    // without it a computed battle's heroes reached their skills later than the same battle shown.
    if (actionrules::Computed())
        hero->m_fury += warAlg->Fury;
}

// Resolves one target and appends its record to the action. An index outside the list is ignored
// and leaves no record.
void CALGSKILL::Attack(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return;
    Ref<ZemmoHero> target = listhurt->Get(index);
    Ref<WarData> record = tavrec::vm::New<WarData>();
    record->Team = target->TeamID;
    record->Pos_cell = int32_t(target->m_pos_ID);
    Ref<ZemmoAtSkill> skill = heroone->useSkill;
    Ref<CBuffManager> guards = target->c_buffmanager;
    const float ratio = float(skill->harmratio) * 0.01f;

    // The -1 marks that no damage is due. A computed base is never negative, so a base of 0 still
    // goes on to SetAttack, where flat harm can add to it.
    int32_t base = -1;
    switch (OutputType)
    {
    case 3:
        record->hurttype = 7;
        // Healing is a share of the caster's attack plus a flat amount. It skips immunity, dodge,
        // block and critical hit: attack 800 at ratio 50 with 100 flat heals 500 before talents.
        Setreplyhp(Trunc(float(Onreplylift()) * ratio) + int32_t(skill->harm_num), heroone, target, record);
        break;
    case 2:
        record->hurttype = actionrules::Immunity(target, guards->fashumianyi, 2, 3);
        if (record->hurttype == 0)
            base = Oncommonmagattcak(index);
        break;
    case 1:
        record->hurttype = actionrules::Immunity(target, guards->wulimianyi, 1, 2);
        if (record->hurttype == 0)
            base = Oncommonphyattack(index);
        break;
    default:
        break;
    }
    if (base >= 0)
        SetAttack(actionrules::RawDamage(base, skill, heroone), heroone, target, record);
    // Every target gets its record, including an immune one, whose hurttype tells why it took no
    // damage.
    warAlg->warData->Add(record);
}

int32_t CALGSKILL::Oncommonphyattack(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return 0;
    // Each call rolls its own factor, so two targets with equal defence can take different damage
    // from one action.
    return actionrules::BaseDamage(heroone->get_getAttacak(), listhurt->Get(index)->get_getPhydef());
}

int32_t CALGSKILL::Oncommonmagattcak(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return 0;
    return actionrules::BaseDamage(heroone->get_getAttacak(), listhurt->Get(index)->get_getMagdef());
}

// Decides the outcome of a hit, lets talents and states adjust it, and applies it in a computed
// battle. The order of the steps fixes both the numbers and the sequence of random rolls.
Ref<WarData> CALGSKILL::SetAttack(int32_t raw, Ref<ZemmoHero> attacker, Ref<ZemmoHero> target, Ref<WarData> record)
{
    const int32_t damage = actionrules::DamageOf(raw, attacker, target);

    // Dodge, block and critical hit exclude each other in this order. A later one is tested only
    // after the earlier ones fail, so the number of rolls spent depends on the outcome, and
    // reordering them would change every roll that follows.
    if (OncommonRat(attacker, target))
    {
        record->hurttype = 4;
        record->hurt = 0;
    }
    else if (OncommonBlo(attacker, target))
    {
        record->hurttype = 5;
        record->hurt = Oncommonblo(damage);
    }
    else if (OncommonCri(attacker, target))
    {
        record->hurttype = 6;
        record->hurt = Oncommoncri(damage, target);
    }
    else
    {
        record->hurttype = 8;
        record->hurt = damage;
    }
    record->Fury = actionrules::RageGained(target);

    // The attacker's talents get the record first and may change it, so the rebound and drain
    // below work from the hurt they leave.
    if (Ref<CGiftMessages> talents = attacker->GiftMessages; talents.Get() != nullptr)
        talents->OnHurtZemmo(record);
    // Rebound and drain are taken from the hurt before the target's absorption lowers it.
    record->hurtrebound = target->OnKP_UPARROW(record->hurt);
    // Added, not assigned, so that drains already in the record are kept.
    record->Drains += attacker->OnDrains(record->hurt);
    // The absorption comes last, and at least 1 remains. This is also why a dodge, set to 0 above,
    // ends up with a hurt of 1.
    record->hurt = std::max(target->OnALGDrainhurt(record->hurt), 1);

    if (actionrules::Computed())
    {
        // A dodge records its hurt of 1 but takes no life, as the shown hit takes none: a computed
        // battle and its replay end alike.
        if (record->hurttype != 4)
            target->Cur_lift -= record->hurt;
        // The struck hero gains rage whatever the outcome, a dodge included.
        target->m_fury += record->Fury;
        attacker->Cur_lift += record->Drains - record->hurtrebound;
        // The battle instance needs no null test here, since Computed is true only when there is
        // one.
        if (target->Boss)
            if (Ref<InitbossData> boss = ZemmoManager::_instance->BossZemmoHero; boss.Get() != nullptr)
                boss->bossdamage += record->hurt;
    }
    return record;
}

int32_t CALGSKILL::Onreplylift()
{
    const int32_t attack = heroone->get_getAttacak();
    // A negative attack heals from 1, while an attack of 0 stays 0.
    return attack < 0 ? 1 : attack;
}

Ref<WarData> CALGSKILL::Setreplyhp(int32_t heal, Ref<ZemmoHero> healer, Ref<ZemmoHero> target, Ref<WarData> record)
{
    record->hurt = heal;
    // The talents of the healed hero, not the healer's, set the final amount.
    if (Ref<CGiftMessages> talents = target->GiftMessages; talents.Get() != nullptr)
        record->hurt = talents->Onzhangshou(heal);
    if (actionrules::Computed())
    {
        target->Cur_lift += record->hurt;
        target->m_fury += record->Fury;
        healer->Cur_lift += record->Drains - record->hurtrebound;
        if (Ref<InitbossData> boss = ZemmoManager::_instance->BossZemmoHero; boss.Get() != nullptr)
            boss->bossdamage -= record->hurt;
    }
    return record;
}

// A true result means the hit is dodged. The attacker's talent against dodging comes first and
// beats even a forced dodge; neither case spends a roll.
bool CALGSKILL::OncommonRat(Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    if (OnNoMusttRat())
        return false;
    if (OnMustRat(target))
        return true;
    // Chance is the chance to hit here, so a dodge needs a roll above it. A difference of 900
    // gives 90, and only rolls 91 to 99 dodge; from 990 upward none does.
    return actionrules::Chance(attacker->get_getHit() - target->get_getRat()) < actionrules::Roll();
}

bool CALGSKILL::OncommonBlo(Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    // The attacker's talent against blocking outranks the target's forced block, and both are
    // settled without a roll.
    if (OnNoMustBol(attacker))
        return false;
    if (OnMustBlo(target))
        return true;
    // The comparison is strict, so the chance is exact: a difference of 300 gives 30, met by rolls
    // 0 to 29.
    return actionrules::Chance(target->get_getBlo() - attacker->get_getPen()) > actionrules::Roll();
}

bool CALGSKILL::OncommonCri(Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    // A critical state on the acting hero decides at once and spends no roll.
    if (OnCri())
        return true;
    return actionrules::Chance(attacker->get_getCri() - target->get_getRes()) > actionrules::Roll();
}

bool CALGSKILL::OnNoMusttRat()
{
    // Reads the acting hero from heroone, so ALGoperation must have set it before any hit is
    // judged.
    Ref<CGiftMessages> talents = heroone->GiftMessages;
    return talents.Get() != nullptr && talents->Is_NoRat;
}

bool CALGSKILL::OnCri()
{
    return heroone->c_buffmanager->Cri->GetState();
}

bool CALGSKILL::OnMustRat(Ref<ZemmoHero> target)
{
    return target->c_buffmanager->Rat->GetState();
}

bool CALGSKILL::OnMustBlo(Ref<ZemmoHero> target)
{
    return target->c_buffmanager->Blo->GetState();
}

bool CALGSKILL::OnNoMustBol(Ref<ZemmoHero> attacker)
{
    Ref<CGiftMessages> talents = attacker->GiftMessages;
    return talents.Get() != nullptr && talents->IS_NOBlo;
}

int32_t CALGSKILL::Oncommoncri(int32_t damage, Ref<ZemmoHero> hero)
{
    return actionrules::CriticalOf(damage, hero);
}

int32_t CALGSKILL::Oncommonblo(int32_t damage)
{
    return actionrules::BlockedOf(damage);
}

// Finds the lowest and highest hurt a hit of the given outcome can do, by running the damage steps
// with the two extreme factors instead of a roll. It returns false and leaves range untouched for
// a null argument, for a skill that is neither physical nor magic, and for any outcome other than
// block, critical or plain.
bool HurtRangeOf(Ref<ZemmoHero> attacker, Ref<ZemmoAtSkill> skill, Ref<ZemmoHero> target, int32_t hurtType, HurtRange& range)
{
    if (attacker.Get() == nullptr || skill.Get() == nullptr || target.Get() == nullptr || (skill->type2 != 1 && skill->type2 != 2))
        return false;
    const int32_t defence = skill->type2 == 1 ? target->get_getPhydef() : target->get_getMagdef();
    // Uses the same helpers as a real hit, so a change to the damage formula reaches this range
    // too.
    auto hurtAt = [&](int32_t factor) {
        const int32_t base = actionrules::BaseDamageAt(attacker->get_getAttacak(), defence, factor);
        const int32_t damage = actionrules::DamageOf(actionrules::RawDamage(base, skill, attacker), attacker, target);
        return hurtType == 5 ? actionrules::BlockedOf(damage) : hurtType == 6 ? actionrules::CriticalOf(damage, target) : damage;
    };
    if (hurtType != 5 && hurtType != 6 && hurtType != 8)
        return false;
    // The talents' flat terms as every hit takes them (the conditional ones are the caller's to
    // judge), never under 1; an absorbing shield can take all but 1 of it.
    auto talentTerms = [&](int32_t hurt) {
        if (Ref<CGiftMessages> talents = attacker->GiftMessages; talents.Get() != nullptr)
            hurt = Trunc(float(hurt) + talents->addhurt) - Trunc((target->BloData + talents->BloData) + talents->ALLBloData);
        return std::max(hurt, 1);
    };
    // 90 and 109 are the ends of the roll in BaseDamage and must change together with it.
    const int32_t low = talentTerms(hurtAt(90)), high = talentTerms(hurtAt(109));
    const int32_t shield = target->c_buffmanager.Get() != nullptr ? target->c_buffmanager->Lxishoush->Getdata() : 0;
    // The shield lowers just the bottom of the range, since it may already be used up: 300 to 360
    // with a shield of 100 becomes 200 to 360.
    range = {std::max(std::min(low, high) - std::max(shield, 0), 1), std::max(low, high)};
    return true;
}

// Works out one rune for the hero into a new runeData, which GetRune returns later. With no usable
// hero the result holds only the rune's id; with no table row it also has the hero's team and
// cell, but no hits or buffs.
void CALGSKILL::RunFewen(uint32_t id, Ref<ZemmoHero> hero)
{
    // Reset for each rune, because SetBuff adds it to the rounds and triggers of every buff.
    bout = 0;
    runeData = tavrec::vm::New<ClreRune>();
    runeData->ID = int32_t(id);
    F_hero = hero;
    F_listhurt->Clear();
    if (hero.Get() == nullptr || !ovrinengine::Object::op_Implicit(hero))
    {
        F_hero = nullptr;
        return;
    }
    runeData->Team = hero->TeamID;
    runeData->pos_cell = int32_t(hero->m_pos_ID);

    Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(id);
    if (row.Get() == nullptr)
    {
        actionrules::ReportMissingRuneRow("rune-skill", id);
        return;
    }
    // A hero without talents gets a blank gift, so the steps below can read its fields without a
    // null test.
    Ref<GiftRune> gift = hero->GiftMessages.Get() != nullptr ? hero->GiftMessages->GetFuwen(int32_t(row->runeId))
                                                             : tavrec::vm::New<GiftRune>();
    int32_t percent = 100;
    // Type 4 swaps the row for the highest level of the same rune kind, and the original stays if
    // that row is missing. Type 3 keeps the row and changes the buffs' values instead.
    if (gift->Type == 4)
    {
        if (const uint32_t highest = actionrules::HighestRuneLevel(row->type); highest != 0)
        {
            if (Ref<gamedata::ConfigsData::TxtRuneSkill> raised = gamedata::ConfigsData::Getcfg_runeSkill(highest); raised.Get() != nullptr)
                row = raised;
            else
                actionrules::ReportMissingRuneRow("rune-skill", highest);
        }
    }
    else if (gift->Type == 3)
    {
        percent = gift->data;
        // In this mode the same number also lengthens the buffs, in rounds and in triggers.
        if (gift->is_baifen == 2)
            bout = gift->data;
    }

    ListOf<ZemmoHero> found = WarFindTarget::get_instance()->InitFuwen(hero, row->skillPos, row->targetNum, int32_t(row->target));
    for (int32_t i = 0; i < found->Count(); ++i)
        F_listhurt->Add(found->Get(i));
    for (int32_t i = 0; i < F_listhurt->Count(); ++i)
    {
        // The hurt depends on the row and the two sides, not on the target, so each target takes
        // the same amount. Rows without a damage formula return 0 and leave no cell.
        const int32_t hurt = HurtFuwenSkill(row);
        if (hurt < 1)
            continue;
        Ref<ZemmoHero> target = F_listhurt->Get(i);
        Ref<RuneCell> cell = tavrec::vm::New<RuneCell>();
        cell->pos_cell = int32_t(target->m_pos_ID);
        cell->hurt = hurt;
        cell->Team = target->TeamID;
        runeData->skill->Add(cell);
    }
    // Unused buff columns hold 0 and are skipped.
    for (uint32_t buff : {row->buff1, row->buff2, row->buff3})
        if (buff != 0)
            SetBuff(int32_t(buff), hero, gift, percent);
}

int32_t CALGSKILL::HurtFuwenSkill(Ref<gamedata::ConfigsData::TxtRuneSkill> row)
{
    if (row.Get() == nullptr)
        return 0;
    float x = 0.0f;
    switch (row->specificHarms)
    {
    case 1:
        heroOnAllpower(1);
        // The first formula ignores defence: a power of 2000 with a PCTHarm of 30 and a realHarm
        // of 50 gives 600 + 50 = 650.
        x = float(Fuallhand) * 0.01f * float(row->PCTHarm) + float(row->realHarm);
        break;
    case 2:
        heroOnAllpower(2);
        // The second subtracts defence and scales the flat part by level. Power 2000 against 1200
        // at 30 percent gives 240, and 50 flat at a leve of 3 adds 150, making 390. Defence above
        // the power brings the first part to 0, never below, and the 64-bit product keeps large
        // values from overflowing.
        x = float(int64_t(row->PCTHarm) * std::max(0, Fuallhand - defense)) * 0.01f + float(row->realHarm) * leve;
        break;
    default:
        return 0;
    }
    return std::max(Trunc(x), 1);
}

// Finds the buff's own targets around F_hero, which can differ from those the rune hurts, and
// records the buff on them. A missing row is reported and skipped, so the rune's other buffs still
// apply.
void CALGSKILL::SetBuff(int32_t id, Ref<ZemmoHero> hero, Ref<GiftRune> gift, int32_t percent)
{
    Buffhurt1->Clear();
    Ref<gamedata::ConfigsData::HeroBuff> row = gamedata::ConfigsData::Getcfg_herobuff(id);
    if (row.Get() == nullptr)
    {
        actionrules::ReportMissingRuneRow("hero-buff", id);
        return;
    }
    ListOf<ZemmoHero> found = WarFindTarget::get_instance()->InitFuwenBuff(F_hero, uint32_t(row->pos), uint32_t(row->target_num),
                                                                             row->target);
    for (int32_t i = 0; i < found->Count(); ++i)
        Buffhurt1->Add(found->Get(i));

    const int32_t rounds = bout + row->bout;
    const int32_t triggers = bout + row->chufacishu;
    // Packs both counts into one number, rounds in the hundreds: 2 rounds and 3 triggers make 203.
    // Values below 1 count as 1, so two zeros give 101. The halves stay apart while the triggers
    // are below 100.
    const int32_t packed = (rounds < 1 ? 100 : rounds * 100) + (triggers < 1 ? 1 : triggers);
    // A chain is one record on the rune's hero listing the chained cells; any other buff one per target.
    if (row->type == 37)
    {
        std::string cells;
        // Each cell is followed by an F, the last one included: cells 2 and 5 become "2F5F".
        for (int32_t i = 0; i < Buffhurt1->Count(); ++i)
            cells += std::to_string(Buffhurt1->Get(i)->m_pos_ID) + "F";
        // The chain's value is computed from the rune's hero, not from the chained ones, and the
        // record is made even if no cell was found.
        actionrules::RecordRuneBuff(runeData, row->id, hero, packed, actionrules::TalentScaled(Buffdata(row, hero), gift, percent))
            ->stru_data = tavrec::vm::String::New(cells.c_str());
        return;
    }
    for (int32_t i = 0; i < Buffhurt1->Count(); ++i)
    {
        Ref<ZemmoHero> target = Buffhurt1->Get(i);
        actionrules::RecordRuneBuff(runeData, row->id, target, packed, actionrules::TalentScaled(Buffdata(row, target), gift, percent));
    }
}

// Picks the formula by the row's gongshi. A result of 0, also from an unknown formula number, is
// replaced by the row's bout, so the formulas below can return 0 for "no value".
int32_t CALGSKILL::Buffdata(Ref<gamedata::ConfigsData::HeroBuff> row, Ref<ZemmoHero> hero)
{
    int32_t value = 0;
    switch (row->gongshi)
    {
    case 1: value = OnbuffAllgongzili(row, hero); break;
    case 2: value = Onxiedaizhe(row, hero); break;
    case 3: value = Onkouxue(row, hero); break;
    case 4: value = row->harm_num; break;
    case 5: value = row->harmratio; break;
    case 6: value = gongshi6(row, hero); break;
    default: break;
    }
    return value != 0 ? value : row->bout;
}

int32_t CALGSKILL::OnbuffAllgongzili(Ref<gamedata::ConfigsData::HeroBuff> row, Ref<ZemmoHero> hero)
{
    if (hero->TeamID != 1 && hero->TeamID != 2)
        return 0;
    const int32_t power = actionrules::RunePower(hero->TeamID == 2 ? 2 : 1);
    // A harm_num of 20 and a harmratio of 15 with a power of 2000 give 20 + 300 = 320.
    return Trunc(float(row->harm_num) + float(row->harmratio * power) * 0.01f);
}

int32_t CALGSKILL::Onxiedaizhe(Ref<gamedata::ConfigsData::HeroBuff> row, Ref<ZemmoHero> hero)
{
    // Uses the hero's plain attack field, cut to a whole number before the ratio: 180.7 at a ratio
    // of 50 gives 90, plus harm_num.
    return Trunc(float(row->harmratio * Trunc(hero->attack)) * 0.01f) + row->harm_num;
}

int32_t CALGSKILL::Onkouxue(Ref<gamedata::ConfigsData::HeroBuff> row, Ref<ZemmoHero> hero)
{
    const int32_t missing = hero->get_getMamlift() - hero->Cur_lift;
    // Full life gives nothing, and a shixue of 0 has to be caught before the division.
    if (missing < 1 || row->shixue == 0 || row->harm_num == 0)
        return 0;
    // Only whole steps of missing life count: 950 missing with a shixue of 300 and a harm_num of
    // 20 gives 3 * 20 = 60.
    return missing / row->shixue * row->harm_num;
}

int32_t CALGSKILL::gongshi6(Ref<gamedata::ConfigsData::HeroBuff> row, Ref<ZemmoHero> hero)
{
    int32_t value = Trunc(float(row->harm_num) + float(row->harmratio * actionrules::RunePower(1)) * 0.01f);
    const int32_t missing = hero->get_getMamlift() - hero->Cur_lift;
    // Unlike in Onkouxue, missing life only adds to a value here, so a hero at full life keeps the
    // first part.
    if (missing >= 1 && row->shixue >= 1 && row->harm_num >= 1)
        value += missing / row->shixue * row->harm_num;
    return value;
}

namespace actionrules
{
// The side values of the rune formulas: the power of one side against the defence of the other, with
// the level of the powered side.
void LoadRuneSides(CALGSKILL* rules, int32_t poweredSide)
{
    const int32_t defended = poweredSide == 1 ? 2 : 1;
    rules->Fuallhand = RunePower(poweredSide);
    Ref<ZemmoTeam> defending = ZemmoTeam::OfSide(defended);
    Ref<ZemmoTeam> powered = ZemmoTeam::OfSide(poweredSide);
    // A side without a team counts as defence 0, and as level 0 below, which removes the
    // level-scaled flat harm.
    rules->defense = defending.Get() != nullptr ? defending->get_Defense() : 0;
    rules->leve = powered.Get() != nullptr ? powered->get_Leve() : 0.0f;
}
}

void CALGSKILL::heroOnAllpower(int32_t)
{
    if (F_hero.Get() == nullptr)
        return;
    // Powers the side opposite to F_hero: for a hero of team 2 it loads the power and level of
    // side 1 and the defence of side 2. Without a hero the values of the last call remain.
    actionrules::LoadRuneSides(this, F_hero->TeamID == 2 ? 1 : 2);
}

void CALGSKILL::OnAllpower(int32_t)
{
    if (F_hero.Get() == nullptr)
        return;
    // The reverse of heroOnAllpower: the hero's own side is powered and the opposing one defends.
    actionrules::LoadRuneSides(this, F_hero->TeamID == 2 ? 2 : 1);
}

Ref<ClreRune> CALGSKILL::GetRune()
{
    if (F_hero.Get() == nullptr || !ovrinengine::Object::op_Implicit(F_hero))
        return runeData;
    // Ties the rune to an action: the current one while its hero is attacking, otherwise the next,
    // whose number ALGoperation has yet to assign.
    runeData->ID_war = F_hero->IsOnAttack() ? warAlg->ID_war : warAlg->ID_war + 1;
    return runeData;
}
}
