/*
 * Applies hurt records to a hero and computes its current battle stats. OnShow takes a record,
 * sends it by type to the methods that change life or show a result, and then settles drain,
 * reflection, fury, new buffs and boss damage. The life methods change Cur_lift and report to the
 * bar through ShowOnBar, and OnHpData holds life to the maximum. The stat getters add the hero's
 * own value to buff and talent parts and keep the sum in a show field. Buffs and talents may both
 * be absent, so they are tested before use.
 */
#include "Game/Battle/ZemmoHero.tav.h"

#include "Game/Battle/HeroTerms.h"

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/UIShowHp.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
// The hero's buff manager: the one bound to it, else the one on its object.
Ref<CBuffManager> BuffsOf(ZemmoHero* hero)
{
    // A manager that is found stays cached on the hero; a missing one is searched for again at the
    // next call.
    if (hero->c_buffmanager.Get() == nullptr)
        hero->c_buffmanager = ovrinengine::ComponentAs<CBuffManager>(
            hero->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<CBuffManager>()).Get());
    return hero->c_buffmanager;
}

std::string Signed(int32_t amount)
{
    // to_string already writes the minus sign, so only zero and above need one added: 5 gives +5,
    // 0 gives +0, -5 stays -5.
    return (amount >= 0 ? "+" : "") + std::to_string(amount);
}
}

void ZemmoHero::GetUsbDri()
{
    // Having no skill counts as a skill whose target is not 1.
    const bool own = useSkill.Get() != nullptr && useSkill->target == 1;
    // Chaos swaps the side: target 1 gives 1 normally and 2 under chaos, and the other targets
    // give 2 and 1.
    m_Usbobject = own != Is_chaos ? 1 : 2;
}

void ZemmoHero::SetAddAttackBody() {}

void ZemmoHero::Playanmshouji()
{
    ++hitReactions;
}

// Life changes first and buffs come near the end, so a buff laid by this hit is added only after
// the hit's own damage. The record holds damage as a positive number, which is negated on the way
// to OnHurtHp. A null record does nothing.
void ZemmoHero::OnShow(Ref<HurtHero> hurt, Ref<ZemmoHero> attacker, int32_t parts)
{
    if (hurt.Get() == nullptr)
        return;
    shown->Add(hurt);
    // The attacker only when it still exists: its death pass or a handler may have destroyed it.
    auto living = [&attacker] { return ovrinengine::Object::op_Implicit(attacker) ? attacker : Ref<ZemmoHero>(); };
    switch (hurt->hurttype)
    {
    case 5: // blocked
        ShowOnBar(u"block"_managed, 0, 1);
        OnHurtHp(-hurt->hurt, living(), parts);
        break;
    case 6: // critical
    case 8: // plain
        OnHurtHp(-hurt->hurt, living(), parts);
        break;
    case 9: // on an absorb shield: what passed it still applies, in one part
        ShowOnBar(u"absorb"_managed, 0, 1);
        OnHurtHp(-hurt->hurt, living(), 1);
        break;
    case 7:
        Onreplyhp(hurt->hurt);
        break;
    case 4:
        IsRat = true;
        ShowOnBar(u"dodge"_managed, 0, 1);
        break;
    case 1:
    case 2:
    case 3:
        // Here the amount is the hurt type itself, 1 to 3, which ShowOnBar hands on to the bar.
        ShowOnBar(u"immune"_managed, hurt->hurttype, 1);
        break;
    default: // nothing (0)
        break;
    }
    // The attacker is tested again because the damage above may have destroyed it. The drained
    // amount is passed as positive, which OnHurtHp treats as healing.
    if (hurt->hurt >= 1 && hurt->Drains >= 1 && living().Get() != nullptr)
        attacker->OnHurtHp(hurt->Drains);
    // Buffs are looked up after the damage, since the death talents it may run can destroy them.
    if (Ref<CBuffManager> buffs = BuffsOf(this); buffs.Get() != nullptr && buffs->Lchain->GetBout())
        buffs->Lchain->Gethrat(hurt->hurt, parts);
    if (hurt->hurtrebound >= 1 && living().Get() != nullptr)
        attacker->Onfangtan(-hurt->hurtrebound);
    m_fury += hurt->Fury;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    for (int32_t i = 0; hurt->buffData.Get() != nullptr && i < hurt->buffData->Count(); ++i)
    {
        Ref<BuffData> laid = hurt->buffData->Get(i);
        Ref<gamedata::ConfigsData::HeroBuff> row =
            laid.Get() != nullptr ? gamedata::ConfigsData::Getcfg_herobuff(laid->ID) : Ref<gamedata::ConfigsData::HeroBuff>();
        Ref<CBuffManager> buffs = BuffsOf(this);
        if (row.Get() == nullptr || buffs.Get() == nullptr)
            continue;
        // The record packs a buff's rounds and triggers into one number.
        Ref<ZemmoBuff> record = tavrec::vm::New<ZemmoBuff>(row);
        record->buffdata = laid->buffdata;
        // For example, 302 means 3 rounds and 2 triggers.
        record->bout = laid->Buff_num / 100;
        record->i_chufacishu = laid->Buff_num % 100;
        // The clone, not the record, goes into play, and the acting hero's manager receives the
        // same clone below, so both sides refer to one buff.
        Ref<CBuffBase> buff = record->ShenClone();
        buff->cbuffmanager = buffs;
        buffs->AddBuff(buff);
        if (battle.Get() != nullptr && ovrinengine::Object::op_Implicit(battle->m_at_Zemmo))
            if (Ref<CBuffManager> caster = battle->m_at_Zemmo->c_buffmanager; caster.Get() != nullptr)
                caster->AddOneSelfBuff(buff);
    }
    // Read again because the handlers called above may have changed the manager.
    battle = ZemmoManager::_instance;
    // The total takes the full hurt, not the life really lost: 500 against 200 remaining life adds
    // 500.
    if (Boss && hurt->hurt >= 1 && battle.Get() != nullptr && battle->wartype == WarType::BossMode)
        if (Ref<InitbossData> boss = battle->BossZemmoHero; boss.Get() != nullptr)
            boss->bossdamage += hurt->hurt;
}

void HurtHero::Delete()
{
    // A cleared record has type 0, which OnShow treats as no damage. Fury and buffData keep their
    // values.
    Hero = nullptr;
    hurt = hurttype = Drains = hurtrebound = 0;
}

}

namespace gamebattle
{
void ZemmoHero::ShowOnBar(StringRef what, int32_t amount, int32_t parts)
{
    const std::string kind = tavrec::vm::String::ToUtf8(what);
    const bool recorded = kind == "hp" || kind == "fury" || kind == "poison";
    // Recorded before the bar is tested, so a hero without a bar still keeps its list. An entry
    // reads like "hp -25". A fury change of 0 is recorded as well but calls nothing on the bar.
    if (recorded)
        barShown->Add(tavrec::vm::String::New((kind + " " + Signed(amount)).c_str()));
    Ref<UIShowHp> bar = herosHp;
    if (!ovrinengine::Object::op_Implicit(bar))
        return;
    if (kind == "hp")
        bar->OnLiftadjust(amount, parts);
    else if (kind == "poison")
        bar->OnPoisonlift(amount);
    else if (kind == "fury" && amount > 0)
        bar->OnAddnuqu();
    else if (kind == "fury" && amount < 0)
        bar->Onjiannuqi();
    else if (kind == "dodge")
        bar->OnshowRat();
    else if (kind == "block")
        bar->OnShowblo();
    else if (kind == "immune")
        bar->Onmianyi(amount);
    else if (kind == "absorb")
        bar->OnShowxishoushanghai();
    else if (kind == "reflect")
        bar->OnOnfanshang();
}

namespace
{
// The talent's own and team-wide bonus of one attribute, each truncated.
template <class Field> int32_t TalentTerms(ZemmoHero* hero, Field own, Field team)
{
    // Truncating each part by itself matters: 1.6 and 1.6 add up to 2 here, where truncating their
    // sum would give 3.
    Ref<CGiftMessages> talents = TalentsOf(hero);
    return talents.Get() == nullptr ? 0 : Trunc(talents.Get()->*own) + Trunc(talents.Get()->*team);
}

// Takes a callable instead of a member pointer, so one helper serves buff methods, plain fields
// and nested buffs. Without a manager the term is 0.
template <class Getter> int32_t BuffTerm(ZemmoHero* hero, Getter read)
{
    Ref<CBuffManager> buffs = BuffsOf(hero);
    return buffs.Get() == nullptr ? 0 : read(buffs.Get());
}
}

// Buffs have no part in maximum life. OnHpData caps with this value, so a talent change moves the
// cap at once.
int32_t ZemmoHero::get_getMamlift()
{
    return Mam_lift + TalentTerms(this, &CGiftMessages::life, &CGiftMessages::ALLlife);
}

// Recomputed at each call; showAttack is only as fresh as the last one. An attack of 120.7, a buff
// of -20 and talents of 5.5 and 3.2 give -20 + 120 + 5 + 3 = 108.
int32_t ZemmoHero::get_getAttacak()
{
    showAttack = BuffTerm(this, [](CBuffManager* b) { return b->get_attack(); }) + Trunc(attack) +
                 TalentTerms(this, &CGiftMessages::attack, &CGiftMessages::ALLattack);
    return showAttack;
}

int32_t ZemmoHero::get_getPhydef()
{
    showPhydef = BuffTerm(this, [](CBuffManager* b) { return b->get_Getphydef(); }) + Trunc(phydef) +
                 TalentTerms(this, &CGiftMessages::phydef, &CGiftMessages::ALLphydef);
    return showPhydef;
}

int32_t ZemmoHero::get_getMagdef()
{
    showMagdef = BuffTerm(this, [](CBuffManager* b) { return b->get_Getmagdef(); }) + Trunc(magdef) +
                 TalentTerms(this, &CGiftMessages::magdef, &CGiftMessages::ALLmagdef);
    return showMagdef;
}

int32_t ZemmoHero::get_getHit()
{
    showHit = BuffTerm(this, [](CBuffManager* b) { return b->get_hit(); }) + Trunc(hit) +
              TalentTerms(this, &CGiftMessages::hit, &CGiftMessages::ALLhit);
    return showHit;
}

// From here on the buff parts are read as plain fields, where attack, the defences and hit go
// through methods of the buff manager.
int32_t ZemmoHero::get_getRat()
{
    showRat = Trunc(rat) + BuffTerm(this, [](CBuffManager* b) { return b->rat; }) +
              TalentTerms(this, &CGiftMessages::rat, &CGiftMessages::ALLrat);
    return showRat;
}

int32_t ZemmoHero::get_getCri()
{
    showCri = Trunc(cri) + BuffTerm(this, [](CBuffManager* b) { return b->cri; }) +
              TalentTerms(this, &CGiftMessages::cri, &CGiftMessages::ALLcri);
    return showCri;
}

int32_t ZemmoHero::get_getRes()
{
    showRes = Trunc(res) + BuffTerm(this, [](CBuffManager* b) { return b->res; }) +
              TalentTerms(this, &CGiftMessages::res, &CGiftMessages::ALLres);
    return showRes;
}

int32_t ZemmoHero::get_getBlo()
{
    showBlo = Trunc(blo) + BuffTerm(this, [](CBuffManager* b) { return b->blo; }) +
              TalentTerms(this, &CGiftMessages::blo, &CGiftMessages::ALLblo);
    return showBlo;
}

int32_t ZemmoHero::get_getPen()
{
    showPen = Trunc(pen) + BuffTerm(this, [](CBuffManager* b) { return b->pen; }) +
              TalentTerms(this, &CGiftMessages::pen, &CGiftMessages::ALLpen);
    return showPen;
}

int32_t ZemmoHero::get_getCriadd()
{
    const int32_t flat = BuffTerm(this, [](CBuffManager* b) { return b->criadd; });
    const int32_t percent = BuffTerm(this, [](CBuffManager* b) { return b->cribeifenshu; });
    // The percentage raises only the hero's own value, and the flat part is added afterwards: 150
    // with 50 percent and 10 flat gives 225 + 10 = 235. Talents add nothing here.
    showCriadd = flat + Trunc(criadd * (float(percent) * 0.01f + 1.0f));
    return showCriadd;
}

int32_t ZemmoHero::OnDrains(int32_t damage)
{
    if (damage < 1)
        return 0;
    Ref<CGiftMessages> talents = TalentsOf(this);
    const float percent = float(BuffTerm(this, [](CBuffManager* b) { return b->Lxixue->Getdata(); })) +
                          (talents.Get() != nullptr ? talents->bloodsucking + talents->ALLbloodsucking : 0.0f);
    // Buff and talent percentages are summed before they apply: 10, 5 and 5 on 200 damage steal
    // 40. The talents' own Onxixue amount is truncated separately and added on top.
    const float stolen = float(damage) * percent;
    return (talents.Get() != nullptr ? Trunc(talents->Onxixue()) : 0) + Trunc(stolen * 0.01f);
}

int32_t ZemmoHero::OnKP_UPARROW(int32_t damage)
{
    const int32_t reflect = BuffTerm(this, [](CBuffManager* b) { return b->LThorns->Getdata(); });
    // The share is a percentage, so 30 on 50 damage returns 15. Without buffs it is 0.
    return Trunc(float(reflect * damage) * 0.01f);
}

// Returns the damage that remains after the absorb shield; with no buff manager all of it remains.
int32_t ZemmoHero::OnALGDrainhurt(int32_t damage)
{
    Ref<CBuffManager> buffs = BuffsOf(this);
    if (buffs.Get() == nullptr)
        return damage;
    Ref<CBuffManager::CL_Gamebuff> shield = buffs->Lxishoush;
    const int32_t amount = shield->Getdata();
    if (amount < damage)
    {
        // A shield smaller than the hit is used up: 30 against 100 clears it and lets 70 through.
        shield->OnCleat();
        return damage - amount;
    }
    shield->N_Data -= damage;
    // A hit the shield covers still returns 1, not 0. Damage of 100 against 300 takes 100 off the
    // shield and returns 1.
    return 1;
}

// Takes reflected damage as a negative change. It does not go through OnShow, so reflected damage
// is not reflected again. The first test keeps a fallen hero from running its death talents twice,
// and they get no attacker here.
void ZemmoHero::Onfangtan(int32_t change)
{
    if (Cur_lift <= 0)
        return;
    Cur_lift += change;
    if (Cur_lift <= 0)
    {
        if (Ref<CGiftMessages> talents = TalentsOf(this); talents.Get() != nullptr)
            talents->OnDeadGift(nullptr);
        if (Ref<CBuffManager> buffs = BuffsOf(this); buffs.Get() != nullptr)
            buffs->OnDeatEnd();
    }
    ShowOnBar(u"hp"_managed, change, 1);
    ShowOnBar(u"reflect"_managed, change, 1);
}

bool ZemmoHero::get_Is_nofury()
{
    Ref<CBuffManager> buffs = BuffsOf(this);
    return buffs.Get() != nullptr && buffs->Ljinnu->GetBout();
}

// Caps downwards only: 1050 with a maximum of 1000 becomes 1000, while -20 stays as it is for the
// death tests. Returns the maximum.
int32_t ZemmoHero::OnHpData()
{
    const int32_t most = get_getMamlift();
    if (Cur_lift > most)
        Cur_lift = most;
    return most;
}

void ZemmoHero::OnAddFury(int32_t amount)
{
    if (get_Is_nofury())
        return;
    // Keeps fury between 0 and 100: 90 + 25 gives 100, and 10 - 30 gives 0.
    m_fury = std::clamp(m_fury + amount, 0, 100);
}

void ZemmoHero::OnBuffHP(int32_t a, int32_t)
{
    // The loss comes in as a positive number here, unlike OnHurtHp, where a loss is negative.
    Cur_lift -= a;
    ShowOnBar(u"hp"_managed, -a, 1);
}

void ZemmoHero::Onreplyhp(int32_t a)
{
    // Healing cannot raise a fallen hero.
    if (Cur_lift < 1)
        return;
    Cur_lift += a;
    OnHpData();
    // Shows the amount asked for, not the amount gained: 50 on a hero at 80 of 100 shows +50 while
    // life stops at 100.
    ShowOnBar(u"hp"_managed, a, 1);
}

void ZemmoHero::OnShowFury(int32_t a)
{
    // OnAddFury makes the same test, but without this one the bar would show a change that never
    // happened.
    if (get_Is_nofury())
        return;
    OnAddFury(a);
    ShowOnBar(u"fury"_managed, a, 1);
}

void ZemmoHero::OnHurtPoision(int32_t a)
{
    if (Cur_lift < 1)
        return;
    Cur_lift += a;
    OnHpData();
    Onreplyhp(a);
    ShowOnBar(u"poison"_managed, a, 1);
    if (Cur_lift <= 0)
        if (Ref<CBuffManager> buffs = BuffsOf(this); buffs.Get() != nullptr)
            buffs->OnDeatEnd();
}

// Used for drained life. The test keeps a fallen attacker from being revived by its own drain; the
// longer overload has no such test.
void ZemmoHero::OnHurtHp(int32_t a)
{
    if (Cur_lift < 1)
        return;
    OnHurtHp(a, nullptr, 1);
}

void ZemmoHero::OnHurtHp(int32_t hp, Ref<ZemmoHero> attacker, int32_t parts)
{
    // An invulnerable hero ignores losses entirely, with no clip and nothing on the bar, but can
    // still be healed.
    if (Is_god && hp < 0)
        return;
    // Has to be read before the change. At 20 life, -50 finds the hero living and runs its death;
    // a further -10 finds it fallen and does not.
    const bool living = Cur_lift >= 1;
    Cur_lift += hp;
    // A change of 0 also counts as a hit and plays the reaction; healing skips it.
    if (hp <= 0)
    {
        if (Ref<CBuffManager> buffs = BuffsOf(this); buffs.Get() != nullptr)
            buffs->OnSeTakeALast();
        ++hitClips;
        OnPlayAnimShouji();
    }
    // Only the change that fells the hero runs its death: a fallen hero hit again does not die twice.
    if (living && Cur_lift <= 0)
    {
        if (Ref<CGiftMessages> talents = TalentsOf(this); talents.Get() != nullptr)
            talents->OnDeadGift(ovrinengine::Object::op_Implicit(attacker) ? attacker : Ref<ZemmoHero>());
        // The death talents may have destroyed this hero's buffs: look them up again.
        if (Ref<CBuffManager> buffs = BuffsOf(this); buffs.Get() != nullptr)
            buffs->OnDeatEnd();
        ++deathClips;
        OnPlayAnimdead();
    }
    // The cap matters after healing only, since a loss cannot take life above the maximum.
    OnHpData();
    ShowOnBar(u"hp"_managed, hp, parts);
}

// Covers the whole attack, from the reserve state to the end state, not just its running part.
bool ZemmoHero::IsOnAttack()
{
    return herostate == ZemmoHeroState::attack_reserve || herostate == ZemmoHeroState::attack_runing ||
           herostate == ZemmoHeroState::attack_end;
}
}

