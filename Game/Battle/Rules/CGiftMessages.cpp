/*
 * Turns a hero's talent rows into stored effects and applies them during battle. InitHero binds
 * the owner and feeds the unlocked rows to Init, which adds plain bonuses at once and files the
 * others by the moment they act: a hit, being hit, a heal, a death or a rune. Halos need a second
 * step: Setqidong hands them to the heroes of a side, and GetguanghuanData then sums what a hero
 * received into its ALL fields. On a hit, OnHurtZemmo runs the attacker's talents and then the
 * struck hero's on one shared WarData, so a change is seen by the talents after it.
 */
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/HitTalentBuffs.h"

#include "Game/Battle/HeroTerms.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
using gamedata::ConfigsData;
using ovrinengine::Object;

// A reference can be non-null while its engine object is already gone, so both tests are needed,
// the null test first.
bool Exists(Ref<ZemmoHero> hero)
{
    return hero.Get() != nullptr && Object::op_Implicit(hero);
}

// The qualified call reaches the namespace's own lookup; the bare name would find this helper
// first and hide it. A gone hero gives a null result, which callers test before use.
Ref<CGiftMessages> TalentsOf(Ref<ZemmoHero> hero)
{
    return Exists(hero) ? gamebattle::TalentsOf(hero.Get()) : Ref<CGiftMessages>();
}


// The heroes of a side in the order they were added, the gone ones left out.
ListOf<ZemmoHero> GiftHeroesOf(Ref<ZemmoTeam> team)
{
    auto heroes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    // No team gives an empty list, so callers can loop without a null check. The list is a fresh
    // one, so a hero leaving the team during such a loop does not shift it.
    if (team.Get() != nullptr)
        team->heroteam->ForEach([&heroes](int32_t, Ref<ZemmoHero> hero) {
            if (Exists(hero))
                heroes->Add(hero);
        });
    return heroes;
}

// The owner's bonus of attribute index 1 to 13 (14, rage, and the lifesteals go elsewhere).
float* BonusOf(CGiftMessages* m, int32_t index)
{
    // Callers add through the returned pointer and must test it first: an index without a plain
    // bonus, such as 14, 15 or 16, gives null.
    switch (index)
    {
    case 1: return &m->life;
    case 2: return &m->attack;
    case 3: return &m->phydef;
    case 4: return &m->magdef;
    case 5: return &m->hit;
    case 6: return &m->rat;
    case 7: return &m->cri;
    case 8: return &m->Carxishu;
    case 9: return &m->res;
    case 10: return &m->blo;
    case 11: return &m->pen;
    case 12: return &m->BloData;
    case 13: return &m->addhurt;
    default: return nullptr;
    }
}

// The team-wide bonus a halo of the index adds to.
float* HaloOf(CGiftMessages* m, int32_t index)
{
    // Index 13 has no team-wide field and gives null, so a halo of it adds nothing; 14 and 15 do
    // have one here, unlike in BonusOf.
    switch (index)
    {
    case 1: return &m->ALLlife;
    case 2: return &m->ALLattack;
    case 3: return &m->ALLphydef;
    case 4: return &m->ALLmagdef;
    case 5: return &m->ALLhit;
    case 6: return &m->ALLrat;
    case 7: return &m->ALLcri;
    case 8: return &m->ALLCarxishu;
    case 9: return &m->ALLres;
    case 10: return &m->ALLblo;
    case 11: return &m->ALLpen;
    case 12: return &m->ALLBloData;
    case 14: return &m->ALLm_fury;
    case 15: return &m->ALLbloodsucking;
    default: return nullptr;
    }
}

// The buff a talent of action 8 lays on the hit, of the talent's value v.
Ref<BuffData> LaidBuff(Ref<CGiftbase> gift, Ref<WarData> hurt, float v)
{
    // The buff is addressed by the hit's team and cell, so it lands on the struck hero even when
    // that hero's own when-attacked talent lays it.
    auto buff = tavrec::vm::New<BuffData>();
    buff->Buff_num = gift->One_All;
    buff->ID = gift->I_ADDType;
    buff->pos_cell = hurt->Pos_cell;
    buff->Team = hurt->Team;
    buff->buffdata = Trunc(v);
    return buff;
}

// One fired attack or when-attacked talent on the hit; other is the hero across (the target of an
// attack, the attacker of a struck hero). Action 5 adds to the hit's drains on both sides.
void Apply(CGiftMessages* m, Ref<CGiftbase> gift, Ref<WarData> hurt, Ref<ZemmoHero> other)
{
    // Worked out from the hit as it stands now, so talents build on each other: a 20 percent share
    // (coefficient 12) of 500 adds 100 under action 3, and the next such talent adds 120 to the
    // 600.
    const float v = m->GetAddproperty(gift, float(hurt->hurt));
    switch (gift->propertyADD)
    {
    case 1:
    case 2: {
        // Here a first target of 1 means the talent's owner and any other number the hero across;
        // elsewhere the same field holds a side or a rune id.
        Ref<ZemmoHero> at = gift->get_FirstTarget() == 1 ? Ref<ZemmoHero>(m->Zemmo) : other;
        // Action 2 works the amount out again from a value of 0 and negates it, so a share of the
        // hit (coefficient 12) lowers nothing, while flat amounts and shares of the owner's
        // attributes do.
        m->Zemmoproperty(gift, gift->propertyADD == 1 ? v : -m->GetAddproperty(gift, 0.0f), at);
        break;
    }
    case 3: hurt->hurt += Trunc(v); break;
    case 4: hurt->hurt -= Trunc(v); break;
    case 5: hurt->Drains += Trunc(v); break;
    case 6: hurt->Fury += Trunc(v); break;
    case 7: hurt->Fury -= Trunc(v); break;
    case 8: hurt->buffData->Add(LaidBuff(gift, hurt, v)); break;
    default: break;
    }
}

// The roll, then the condition (so a failed roll leaves a once-only condition unspent).
bool Fires(CGiftMessages* m, Ref<CGiftbase> gift, Ref<WarData> hurt, Ref<ZemmoHero> other)
{
    const int32_t roll = ovrinengine::Random::Range(0, 100);
    // The talent's holder is passed first and the hero across second, so a condition reads from
    // the holder's point of view in both the attack and the when-attacked pass.
    return roll <= gift->I_gailv && m->Getchufa(m->Zemmo, other, gift, hurt);
}
}

int32_t CGiftbase::get_FirstTarget()
{
    // A talent without targets gives 0, which callers compare like any other number.
    return Target->Count() > 0 ? Target->Get(0) : 0;
}

void CGiftMessages::InitHero(uint32_t listId, uint32_t grade, Ref<ZemmoHero> hero)
{
    // Bound before anything can return, so a hero without a talent list still has an owner for the
    // hit and lifesteal rules, and before Init, whose percentage bonuses read the owner's
    // attributes.
    Zemmo = hero;
    if (listId == 0)
        return;
    gamelogin::Debuger::Log(tavrec::vm::String::New(("CGiftMessages.InitHero talent list " + std::to_string(listId)).c_str()));
    Ref<ConfigsData::TxtGiftlist> list = ConfigsData::Getcfg_Giftlist(listId);
    if (list.Get() == nullptr)
        return;
    // Filled from the last entry to the first. The hit passes walk their lists backwards as well,
    // so talents fire in the table's order.
    for (int32_t i = list->Giftteam->Count() - 1; i >= 0; --i)
    {
        Ref<ConfigsData::GiftTeam> entry = list->Giftteam->Get(i);
        // Compared in 64 bits, so a very large unsigned grade stays positive. An entry whose level
        // equals the grade is unlocked.
        if (entry.Get() == nullptr || entry->Gift_id <= 0 || int64_t(grade) < entry->Juexing_LV)
            continue;
        // Looked up directly: the table's lookup answers a missing id with its first row.
        Ref<ConfigsData::TxtGift> row;
        if (ConfigsData::cfg_Gift.Get() == nullptr || !ConfigsData::cfg_Gift->TryGetValue(entry->Gift_id, &row) ||
            row.Get() == nullptr)
            continue;
        Init(row);
        // Loads the effect the action will show: 5 to 7 use fixed buff rows, while 8 uses the row
        // named by I_ADDType, the same number LaidBuff writes as the buff's ID.
        switch (row->propertyADD)
        {
        case 5: AddfewenEff(10011); break;
        case 6: AddfewenEff(10014); break;
        case 7: AddfewenEff(10016); break;
        case 8: AddfewenEff(row->I_ADDType); break;
        default: break;
        }
    }
}

// Copies the table row into a talent of the owner's and files it by type. Type 1 takes effect here
// and now, so the owner must already be bound; an unknown type is dropped.
void CGiftMessages::Init(Ref<ConfigsData::TxtGift> row)
{
    if (row.Get() == nullptr)
        return;
    auto gift = tavrec::vm::New<CGiftbase>();
    gift->ID = row->ID;
    gift->name = row->name;
    gift->describe = row->describe;
    gift->I_GiftType = row->I_GiftType;
    // Copied item by item, so the talent does not share its target list with the table row.
    for (int32_t i = 0; i < row->Target->Count(); ++i)
        gift->Target->Add(row->Target->Get(i));
    gift->One_All = row->One_All;
    gift->IS_percentage = row->IS_percentage;
    gift->I_baifangshishu = row->I_baifangshishu;
    gift->propertyADD = row->propertyADD;
    gift->I_ADDType = row->I_ADDType;
    gift->I_gailv = row->I_gailv;
    gift->I_propertycorrcoef = row->I_propertycorrcoef;
    gift->I_teshu = row->I_teshu;
    switch (gift->I_GiftType)
    {
    case 1: Addproperty(gift); break;
    case 2: Addguanhuan(gift); break;
    case 3: AddGiftAttack(gift); break;
    case 4: AddGiftbeiAttack(gift); break;
    // One slot, not a list: a later death talent replaces the earlier one. As InitHero walks
    // backwards, the one nearest the top of the table stays.
    case 5: DeatID = gift; break;
    case 6: AddGiftzhngsou(gift); break;
    case 7: IS_NOBlo = true; break;
    case 8: Is_NoRat = true; break;
    case 9: AddRune(gift); break;
    case 10: AddGiftRuneALL(gift); break;
    default: break;
    }
}

// Loaded at once rather than a moment later: nothing shows a talent's effect before the first hit.
void CGiftMessages::AddfewenEff(int32_t buffId)
{
    // A buff without a row or an effect path simply loads nothing.
    Ref<ConfigsData::HeroBuff> row = ConfigsData::Getcfg_herobuff(buffId);
    if (row.Get() == nullptr || row->buffeff.Get() == nullptr || tavrec::vm::String::ToUtf8(row->buffeff).empty())
        return;
    gamedata::LocalData::get_instance()->AddHeroEff(row->buffeff, 1);
}

// Shares are taken from the hero's own attributes while the sum goes to this object's fields, so
// talents do not compound: with a life of 1000, two 10 percent life talents give 100 each, 200 in
// all and not 210.
void CGiftMessages::Addproperty(Ref<CGiftbase> gift)
{
    const float v = GetAddproperty(gift, 0.0f);
    switch (gift->I_ADDType)
    {
    case 1:
        // The bonus raises the maximum, so current life rises with it; otherwise the hero would
        // enter battle already wounded. The field keeps the fraction, current life takes the
        // truncated amount.
        life += v;
        if (Exists(Zemmo))
            Zemmo->Cur_lift += Trunc(v);
        break;
    case 14:
        // Rage has no bonus field here and goes straight to the hero.
        if (Exists(Zemmo))
            Zemmo->m_fury += Trunc(v);
        break;
    case 15: bloodsucking += v; break;
    case 16: bloodsucking2 += v; break;
    default:
        if (float* bonus = BonusOf(this, gift->I_ADDType))
            *bonus += v;
        break;
    }
}

void CGiftMessages::Addguanhuan(Ref<CGiftbase> gift)
{
    OneSeftguanghuan->Add(gift);
}

void CGiftMessages::AddGiftAttack(Ref<CGiftbase> gift)
{
    GiftAttack->Add(gift);
}

void CGiftMessages::AddGiftbeiAttack(Ref<CGiftbase> gift)
{
    GiftbeiAttack->Add(gift);
}

void CGiftMessages::AddGiftzhngsou(Ref<CGiftbase> gift)
{
    Giftzhngshou->Add(gift);
}

void CGiftMessages::AddRune(Ref<CGiftbase> gift)
{
    GiftRune->Add(gift);
}

void CGiftMessages::AddGiftRuneALL(Ref<CGiftbase> gift)
{
    GiftRuneALL->Add(gift);
}

void CGiftMessages::AddGiftdeath(Ref<CGiftbase> gift)
{
    Giftdeath->Add(gift);
}

// Gives a talent's amount: the plain number when IS_percentage is 2, otherwise that percentage of
// the attribute the coefficient picks. For example 15 with coefficient 2 on an attack of 800 gives
// 800 * 15 * 0.01 = 120.
float CGiftMessages::GetAddproperty(Ref<CGiftbase> gift, float value)
{
    if (gift.Get() == nullptr)
        return 0.0f;
    // Decided before the owner is looked at, so a flat amount needs no living hero.
    if (gift->IS_percentage == 2)
        return float(gift->I_baifangshishu);
    if (!Exists(Zemmo))
        return 0.0f;
    float base = 0.0f;
    switch (gift->I_propertycorrcoef)
    {
    case 1: base = Zemmo->life; break;
    case 2: base = Zemmo->attack; break;
    case 3: base = Zemmo->phydef; break;
    case 4: base = Zemmo->magdef; break;
    case 5: base = Zemmo->hit; break;
    case 6: base = Zemmo->rat; break;
    case 7:
    case 8: base = Zemmo->cri; break;
    case 9: base = Zemmo->Carxishu; break;
    case 10: base = Zemmo->blo; break;
    case 11: base = Zemmo->pen; break;
    // The caller's own figure, such as the damage of the hit or the heal; callers without one pass
    // 0 and get 0.
    case 12: base = value; break;
    // Missing life, so the amount grows as the owner weakens: at 400 of 1000, 10 percent gives 60.
    case 13: base = Zemmo->life - float(Zemmo->Cur_lift); break;
    case 14: base = (Zemmo->magdef + Zemmo->phydef) * 0.5f; break;
    default: return 0.0f;
    }
    return base * float(gift->I_baifangshishu) * 0.01f;
}

// Changes an attribute of a hero in mid-battle, with a negative amount to lower it. The bonus goes
// to the receiving hero's talents, not to this object's, and a dead or gone hero is left alone.
void CGiftMessages::Zemmoproperty(Ref<CGiftbase> gift, float amount, Ref<ZemmoHero> hero)
{
    if (!Exists(hero) || !Object::op_Implicit(hero->get_gameObject()) || hero->Cur_lift < 1)
        return;
    Ref<CGiftMessages> talents = TalentsOf(hero);
    switch (gift->I_ADDType)
    {
    case 1:
        // Life and current life move together, as in Addproperty, but a hero without talents still
        // gets the current life.
        if (talents.Get() != nullptr)
            talents->life += amount;
        hero->Cur_lift += Trunc(amount);
        break;
    case 14: hero->m_fury += Trunc(amount); break;
    case 15:
        hero->bloodsucking += amount;
        if (talents.Get() != nullptr)
            talents->bloodsucking += float(Trunc(amount));
        break;
    case 16:
        if (talents.Get() != nullptr)
            talents->bloodsucking2 += float(Trunc(amount));
        break;
    default:
        if (talents.Get() != nullptr)
            if (float* bonus = BonusOf(talents.Get(), gift->I_ADDType))
                *bonus += amount;
        break;
    }
}

void CGiftMessages::AddGiftGuanghuan(Ref<CGiftbase> gift)
{
    Giftguanghuan->Add(gift);
}

void CGiftMessages::OncleatGift()
{
    Giftguanghuan->Clear();
}

// Appends the owner's halos to the lists of the receiving heroes, so a second call without
// OncleatGift in between would count them twice. The sums change when GetguanghuanData runs on the
// receivers.
void CGiftMessages::Setqidong()
{
    for (int32_t i = OneSeftguanghuan->Count() - 1; i >= 0; --i)
    {
        // Entries blanked by Oncleat stay in the list as nulls and are passed over.
        Ref<CGiftbase> halo = OneSeftguanghuan->Get(i);
        if (halo.Get() == nullptr)
            continue;
        const bool left = Exists(Zemmo) && halo->get_FirstTarget() == Zemmo->TeamID;
        ListOf<ZemmoHero> heroes = GiftHeroesOf(ZemmoTeam::OfSide(left ? 1 : 2));
        for (int32_t h = 0; h < heroes->Count(); ++h)
            if (Ref<CGiftMessages> talents = TalentsOf(heroes->Get(h)); talents.Get() != nullptr)
                talents->AddGiftGuanghuan(halo);
    }
}

// Rebuilds the sums from zero, so it can be called again whenever halos or attributes change
// without adding up twice.
void CGiftMessages::GetguanghuanData()
{
    OncleatAllData();
    // Backwards, so removing an entry does not shift those still to be visited.
    for (int32_t i = Giftguanghuan->Count() - 1; i >= 0; --i)
    {
        Ref<CGiftbase> halo = Giftguanghuan->Get(i);
        if (halo.Get() == nullptr)
            Giftguanghuan->RemoveAt(i);
        else
            SetDatahuanData(halo);
    }
}

void CGiftMessages::SetDatahuanData(Ref<CGiftbase> gift)
{
    // The percentage is taken from the receiving hero's attributes, not the giver's: a 10 percent
    // attack halo gives 50 to a hero with 500 attack and 80 to one with 800.
    if (float* bonus = HaloOf(this, gift->I_ADDType))
        *bonus += GetAddproperty(gift, 0.0f);
}

void CGiftMessages::OncleatAllData()
{
    ALLm_fury = ALLlife = ALLattack = ALLphydef = ALLmagdef = ALLhit = ALLrat = ALLcri = ALLCarxishu = ALLres = ALLblo =
        ALLpen = ALLBloData = ALLbloodsucking = 0.0f;
}

// Blanks the owner's halos in place, so later Setqidong calls hand out nothing. Halos already
// handed out stay with their receivers until OncleatGift clears them there.
void CGiftMessages::Oncleat()
{
    for (int32_t i = 0; i < OneSeftguanghuan->Count(); ++i)
        OneSeftguanghuan->Set(i, nullptr);
}

// Settles the final damage of a hit, writes it back into the record and returns it. Called on the
// attacker's talents; the hit's team and cell name the struck hero.
int32_t CGiftMessages::OnHurtZemmo(Ref<WarData> hurt)
{
    if (hurt.Get() == nullptr)
        return 1;
    Ref<ZemmoTeam> team = ZemmoTeam::OfSide(hurt->Team);
    Ref<ZemmoHero> target = team.Get() != nullptr ? team->Find(hurt->Pos_cell) : Ref<ZemmoHero>();
    const bool dodged = hurt->hurttype == 4;
    // A dodged hit fires no talents and takes no bonus or reduction.
    if (!dodged)
    {
        for (int32_t i = GiftAttack->Count() - 1; i >= 0; --i)
            if (i < GiftAttack->Count())
                OnSetAttack(GiftAttack->Get(i), hurt, target);
        // Runs after the attack talents, so the struck hero's talents answer the damage those have
        // already changed.
        if (Ref<CGiftMessages> struck = TalentsOf(target); struck.Get() != nullptr)
            struck->OnSetbeiAttack(hurt, Zemmo);
        const float targetBlo = Exists(target) ? target->BloData : 0.0f;
        // The raised damage and the reduction are truncated separately: 120.2 less 30.9 gives 120
        // - 30 = 90, where truncating the difference would give 89.
        hurt->hurt = Trunc(float(hurt->hurt) + addhurt) - Trunc((targetBlo + BloData) + ALLBloData);
    }
    // Applies to a dodged hit too; the dodge is told by hurttype, not by the amount.
    if (hurt->hurt <= 0)
        hurt->hurt = 1;
    return hurt->hurt;
}

// A talent that does not fire is passed over and the attack pass goes on, unlike the when-attacked
// pass.
void CGiftMessages::OnSetAttack(Ref<CGiftbase> gift, Ref<WarData> hurt, Ref<ZemmoHero> target)
{
    if (gift.Get() == nullptr || !Fires(this, gift, hurt, target))
        return;
    Apply(this, gift, hurt, target);
}

// Tells whether a talent's condition holds. Not a pure test: code 17 spends a flag, so call it
// once per chance to fire and after the roll.
bool CGiftMessages::Getchufa(Ref<ZemmoHero> owner, Ref<ZemmoHero> other, Ref<CGiftbase> gift, Ref<WarData> hurt)
{
    const int32_t code = gift->I_teshu;
    if (code == 0)
        return true;
    if (code == 17)
    {
        // One flag serves the whole hero, so of several talents with code 17 the first to get here
        // uses it up for the others.
        if (OneAttack)
            return false;
        OneAttack = true;
        return true;
    }
    // These ask about the hit alone, so they come before the check that both heroes still exist.
    if (code >= 22 && code <= 24)
        return hurt.Get() != nullptr && hurt->hurttype == (code == 22 ? 6 : code == 23 ? 4 : 5);
    if (!Exists(owner) || !Exists(other))
        return false;
    switch (code)
    {
    case 1: return !owner->IsSkillAt;
    case 2: return owner->IsSkillAt;
    case 3: return other->camp == 2;
    case 4: return other->camp == 1;
    case 5:
    case 6:
    // Codes 5, 6 and 7 stand for an stype of 1, 2 and 3.
    case 7: return other->stype == uint32_t(code - 4);
    case 8: return owner->Cur_lift < other->Cur_lift;
    case 9:
    case 12:
    case 13: return owner->Cur_lift > other->Cur_lift;
    case 10: return owner->quality > other->quality;
    case 11: return owner->Awakened > other->Awakened;
    case 14: return other->sex == 1;
    case 15: return other->sex == 2;
    case 18: return owner->lv > other->lv;
    case 19: return owner->lv < other->lv;
    case 25: {
        Ref<CBuffManager> buffs = other->c_buffmanager;
        return Object::op_Implicit(other->get_gameObject()) && buffs.Get() != nullptr && buffs->faint->GetBout();
    }
    // 20 and 21 ask the other's skill in use, which no hero holds before actions are resolved.
    default: return false;
    }
}

// A talent that fails its roll or condition ends the whole pass, so order matters: those listed
// after it get no chance on this hit. Empty entries do not end it.
void CGiftMessages::OnSetbeiAttack(Ref<WarData> hurt, Ref<ZemmoHero> attacker)
{
    for (int32_t i = GiftbeiAttack->Count() - 1; i >= 0; --i)
    {
        if (i >= GiftbeiAttack->Count())
            continue;
        Ref<CGiftbase> gift = GiftbeiAttack->Get(i);
        if (gift.Get() == nullptr)
            continue;
        if (!Fires(this, gift, hurt, attacker))
            return;
        Apply(this, gift, hurt, attacker);
    }
}

// Adds to a finished hit the buffs of those action 8 talents whose firing is certain, without
// rolling again. It follows the two passes of OnHurtZemmo and must change along with them.
void LayHitTalentBuffs(Ref<CGiftMessages> attacker, Ref<WarData> hit)
{
    if (attacker.Get() == nullptr || hit.Get() == nullptr || hit->hurttype == 4)
        return;
    Ref<ZemmoTeam> team = ZemmoTeam::OfSide(hit->Team);
    Ref<ZemmoHero> target = team.Get() != nullptr ? team->Find(hit->Pos_cell) : Ref<ZemmoHero>();
    // The roll (0 to 99) fires at or below the chance: a chance of 99 cannot fail. The condition is
    // weighed as the fight weighed it, the once-only one spent.
    auto surelyFired = [&hit](Ref<CGiftMessages> owner, Ref<CGiftbase> gift, Ref<ZemmoHero> other) {
        // The chance is tested first, so a talent that might have failed does not spend the
        // once-only flag here.
        return gift->I_gailv >= 99 && owner->Getchufa(owner->Zemmo, other, gift, hit);
    };
    auto lay = [&hit](Ref<CGiftMessages> owner, Ref<CGiftbase> gift) {
        // Tested after the condition, since talents of other actions also spend the flag or end
        // the struck hero's pass.
        if (gift->propertyADD == 8)
            hit->buffData->Add(LaidBuff(gift, hit, owner->GetAddproperty(gift, float(hit->hurt))));
    };
    for (int32_t i = attacker->GiftAttack->Count() - 1; i >= 0; --i)
        if (Ref<CGiftbase> gift = attacker->GiftAttack->Get(i); gift.Get() != nullptr && surelyFired(attacker, gift, target))
            lay(attacker, gift);
    Ref<CGiftMessages> struck = TalentsOf(target);
    // Without talents on the struck side the index starts at -1 and the loop does not run.
    for (int32_t i = struck.Get() != nullptr ? struck->GiftbeiAttack->Count() - 1 : -1; i >= 0; --i)
    {
        Ref<CGiftbase> gift = struck->GiftbeiAttack->Get(i);
        if (gift.Get() == nullptr)
            continue;
        // The pass ended here in the fight, or may have.
        if (!surelyFired(struck, gift, attacker->Zemmo))
            return;
        lay(struck, gift);
    }
}

// Each share is taken from the original heal and the fractions are summed before truncation: two
// 10 percent talents on a heal of 200 give 20 + 20, so 240.
int32_t CGiftMessages::Onzhangshou(int32_t heal)
{
    float more = 0.0f;
    for (int32_t i = Giftzhngshou->Count() - 1; i >= 0; --i)
        more += GetAddproperty(Giftzhngshou->Get(i), float(heal));
    return heal + Trunc(more);
}

// Fires the one death talent: with One_All 2 and action 3 it strikes a whole side, with One_All 1
// the killer alone, if still alive.
void CGiftMessages::OnDeadGift(Ref<ZemmoHero> killer)
{
    Ref<CGiftbase> gift = DeatID;
    if (gift.Get() == nullptr || !Exists(Zemmo))
        return;
    // Negated once here, as both OnHurtHp and Zemmoproperty are given the loss as a negative
    // amount.
    const float v = -GetAddproperty(gift, 0.0f);
    const bool ownSide = gift->get_FirstTarget() == Zemmo->TeamID;
    if (gift->One_All == 2 && gift->propertyADD == 3)
    {
        ListOf<ZemmoHero> heroes = GiftHeroesOf(ZemmoTeam::OfSide(ownSide ? 1 : 2));
        for (int32_t i = 0; i < heroes->Count(); ++i)
            heroes->Get(i)->OnHurtHp(Trunc(v));
        return;
    }
    if (gift->One_All != 1 || ownSide || !Exists(killer) || killer->Cur_lift < 1)
        return;
    if (gift->propertyADD == 2)
        Zemmoproperty(gift, v, killer);
    else if (gift->propertyADD == 3)
        killer->OnHurtHp(Trunc(v));
}

// bloodsucking2 is a plain factor on attack: 0.2 with an attack of 500 gives 100.
float CGiftMessages::Onxixue()
{
    return Exists(Zemmo) ? bloodsucking2 * Zemmo->attack : 0.0f;
}

// The result is never null: with no talent for the id the caller gets a rune as newly made. With
// several, the first in the list wins.
Ref<gamebattle::GiftRune> CGiftMessages::GetFuwen(int32_t id)
{
    auto rune = tavrec::vm::New<gamebattle::GiftRune>();
    for (int32_t i = 0; i < GiftRune->Count(); ++i)
    {
        Ref<CGiftbase> gift = GiftRune->Get(i);
        if (gift.Get() == nullptr || gift->get_FirstTarget() != id)
            continue;
        rune->Type = gift->One_All;
        rune->data = gift->I_baifangshishu;
        rune->is_baifen = gift->IS_percentage;
        break;
    }
    return rune;
}

// Unlike GetFuwen, every talent for the id takes effect, straight on the hero. Life can be a
// share, 5 percent of 2000 giving 100, or a flat amount; rage is taken as a flat amount.
void CGiftMessages::GetFuwenall(int32_t id)
{
    if (!Exists(Zemmo))
        return;
    for (int32_t i = 0; i < GiftRuneALL->Count(); ++i)
    {
        Ref<CGiftbase> gift = GiftRuneALL->Get(i);
        if (gift.Get() == nullptr || gift->get_FirstTarget() != id)
            continue;
        if (gift->I_ADDType == 1 && gift->IS_percentage == 1)
            Zemmo->Onreplyhp(Trunc(Zemmo->life * float(gift->I_baifangshishu) / 100.0f));
        else if (gift->I_ADDType == 1 && gift->IS_percentage == 2)
            Zemmo->Onreplyhp(gift->I_baifangshishu);
        else if (gift->I_ADDType == 14)
            Zemmo->OnShowFury(gift->I_baifangshishu);
    }
}

// Despite the name, true means that a type 8 talent has set the Is_NoRat flag.
bool CGiftMessages::get_GetRat()
{
    return Is_NoRat;
}

// Likewise true once a type 7 talent has set IS_NOBlo.
bool CGiftMessages::get_GetBob()
{
    return IS_NOBlo;
}
}
