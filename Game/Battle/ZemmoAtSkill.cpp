/*
 * Turns the skill and buff tables' rows into a hero's working skill, then deals out its strikes
 * and buffs. Init copies the row, preloads the effects and has initBuff make up to three buff
 * records, which act as templates: OnFreeBuff gives each listed fighter a live copy. For the
 * damage, Setfenliu divides every hit in listhurtH into a list of strikes in newHurt, and each
 * OnAttack call for an index shows the next strike and removes it. Setfenliu therefore has to run
 * before OnAttack has strikes to show.
 */
#include "Game/Battle/ZemmoAtSkill.tav.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/Application/Time.h"

namespace gamebattle
{
void ZemmoBuff::CtorBody(Ref<gamedata::ConfigsData::HeroBuff> row)
{
    // Without a row the record keeps its default values; the log names id 0 because there is no
    // row to take an id from.
    if (row.Get() == nullptr)
    {
        LogMissingBattleRow("ZemmoBuff", "cfg_HeroBuff", 0);
        return;
    }
    LV = row->lv;
    buff = row;
    id = row->id;
    name = row->name;
    card = row->buffeff;
    type = row->type;
    target = row->target;
    pos = row->pos;
    target_num = row->target_num;
    target_term = row->target_term;
    probability = row->probability;
    balance = row->balance;
    harmratio = row->harmratio;
    harm_num = row->harm_num;
    bout = row->bout;
    buffeff = row->buffeff;
    addres = row->addres;
    result = row->result;
    redbout = row->redbout;
    sup = row->sup;
    Bufftype = 1;
    i_chufacishu = row->chufacishu;
    gongshi = row->gongshi;
    shixue = row->shixue;
}

// Every call makes a separate buff, so one fighter's copy can change without touching the record
// or another fighter's copy. The fields are copied by hand: one added to the record reaches live
// buffs only if it is added here too. The holder's manager is left for GiveTo to set.
Ref<CBuffBase> ZemmoBuff::ShenClone()
{
    Ref<CBuffBase> live = tavrec::vm::New<CBuffBase>();
    live->ID = id;
    live->Buff_name = name;
    live->card = card;
    live->type = type;
    live->bout = bout;
    live->result = result;
    live->gongshi = gongshi;
    live->harmratio = harmratio;
    live->harm_num = harm_num;
    live->sup = sup;
    live->addres = addres;
    live->shixue = shixue;
    live->i_chufacishu = i_chufacishu;
    live->pos = pos;
    live->target_term = target_term;
    live->target_num = target_num;
    live->LV = LV;
    live->buffdata = buffdata;
    live->stru_data = stru_data;
    return live;
}

void ZemmoAtSkill::CtorBody()
{
    // Gives N_Cur 0 an opening time of 0.6; GetOpentime answers 2.0 for positions without an
    // entry.
    open->Add(0.6f);
}

namespace
{
// At most this many chained effect rows are preloaded per skill, over all its chains.
constexpr int32_t kZemmoAtSkillChainPreloads = 20;

// Null when the table is not loaded or has no such id; nothing is logged, and the preloading
// simply stops there.
Ref<gamedata::ConfigsData::TxtEff> ZemmoAtSkillEffectRow(uint32_t id)
{
    Ref<gamedata::ConfigsData::TxtEff> row;
    if (auto rows = gamedata::ConfigsData::cfg_TxtEff.Get(); rows != nullptr)
        rows->TryGetValue(id, &row);
    return row;
}

// Caches the effect prefab of row `id`, then follows its `nextid` chain within the budget the
// skill's chains share (`preloaded` counts the rows followed).
void ZemmoAtSkillPreloadChain(uint32_t id, int32_t& preloaded)
{
    Ref<gamedata::ConfigsData::TxtEff> row = ZemmoAtSkillEffectRow(id);
    Ref<gamedata::LocalData> cache = gamedata::LocalData::get_instance();
    if (row.Get() != nullptr && cache.Get() != nullptr)
        cache->AddHeroEff(row->name, 1);
    // The shared budget also ends a chain that loops: rows 5 and 7 naming each other are followed
    // until the count reaches 20, then the walk stops.
    while (row.Get() != nullptr && row->nextid != 0 && preloaded < kZemmoAtSkillChainPreloads)
    {
        ++preloaded;
        row = ZemmoAtSkillEffectRow(row->nextid);
        if (row.Get() != nullptr && cache.Get() != nullptr)
            cache->AddHeroEff(row->name, 1);
    }
}
}

void ZemmoAtSkill::Init(uint32_t ID, Ref<ZemmoHero> hero)
{
    // The lookup's first-row fallback would load an unrelated skill: a missing row stops here.
    Ref<gamedata::ConfigsData::HeroSkill> row;
    // An unloaded table, an unknown id and a null row are treated alike: the skill keeps its
    // earlier values, heroone included.
    if (auto rows = gamedata::ConfigsData::cfg_HeroSkill.Get(); rows == nullptr || !rows->TryGetValue(ID, &row) || row.Get() == nullptr)
    {
        LogMissingBattleRow("ZemmoAtSkill.Init", "cfg_HeroSkill", ID);
        return;
    }
    skill = row;
    clip = row->skill_Sound;
    id = row->id;
    m_ID = int32_t(row->id);
    name = row->name;
    type1 = row->type1;
    type2 = row->type2;
    target = row->target;
    pos = row->pos;
    target_num = row->target_num;
    target_term = row->target_term;
    harmratio = row->harmratio;
    harm_num = row->harm_num;
    AttackType = row->AttackType;
    doublehit = row->doublehit;
    consume_num = row->consume_num;
    consume_type = row->consume_type;
    eff_id = row->eff_id;
    // A second copy of the row's effect, because GetEFF overwrites eff_id and needs this one to
    // return to it.
    m_listeffID = row->eff_id;
    skill_Sound = row->skill_Sound;
    skill_end = row->skill_end;
    buff01 = row->buff01;
    buff02 = row->buff02;
    buff03 = row->buff03;
    isshake = row->isshake;
    Creat_Efftime = row->initEff;
    heroone = hero;
    // The count comes from num_dea and goes back there, so a repeated Init continues the same
    // budget instead of getting a new one.
    int32_t preloaded = num_dea;
    ZemmoAtSkillPreloadChain(eff_id, preloaded);
    for (int32_t i = 0; i < L_skillEFF->Count(); ++i)
        if (Ref<gamedata::ConfigsData::TxtEff> extra = L_skillEFF->Get(i); extra.Get() != nullptr)
            ZemmoAtSkillPreloadChain(extra->id, preloaded);
    num_dea = preloaded;
    // Comes after the copying above, since it reads buff01 to buff03.
    initBuff();
}

void ZemmoAtSkill::initBuff()
{
    const auto load = [](uint32_t buffId, Ref<gamedata::ConfigsData::HeroBuff>& row, Ref<ZemmoBuff>& record) {
        // The same two variables serve all three slots, so they are cleared first; otherwise an
        // empty second slot would take over the first slot's buff.
        row = nullptr;
        record = nullptr;
        // 0 means the slot holds no buff and passes silently; any other id without a row is
        // logged.
        if (buffId == 0)
            return;
        if (auto rows = gamedata::ConfigsData::cfg_HeroBuff.Get(); rows != nullptr)
            rows->TryGetValue(int32_t(buffId), &row);
        if (row.Get() == nullptr)
        {
            LogMissingBattleRow("ZemmoAtSkill.initBuff", "cfg_HeroBuff", buffId);
            return;
        }
        record = tavrec::vm::New<ZemmoBuff>(row);
    };
    Ref<gamedata::ConfigsData::HeroBuff> row;
    Ref<ZemmoBuff> record;
    load(buff01, row, record);
    buff1 = row;
    zemmobuff01 = record;
    load(buff02, row, record);
    buff2 = row;
    zemmobuff02 = record;
    load(buff03, row, record);
    buff3 = row;
    zemmobuff03 = record;
}

namespace
{
// Each listed fighter gets its own live copy of the record, the list's last first; the caster
// keeps it among the buffs it cast.
void ZemmoAtSkillHandOut(Ref<ZemmoBuff> record, ListOf<ZemmoHero> targets, Ref<ZemmoHero> caster)
{
    if (record.Get() == nullptr || targets.Get() == nullptr)
        return;
    // Adding a buff may run its effect at once and destroy a fighter: each step looks again.
    for (int32_t i = targets->Count() - 1; i >= 0; --i)
    {
        // The list can shrink during the loop. If three fighters become one while i is 2, then i =
        // 1 is skipped and i = 0 is still served.
        if (i >= targets->Count())
            continue;
        record->GiveTo(targets->Get(i), caster);
    }
}
}

// Returns null when the target is gone or has no buff manager. The caster is optional: without one
// the target still gets the buff. Both managers hold the same live object, so a change made
// through one is seen by the other.
Ref<CBuffBase> ZemmoBuff::GiveTo(Ref<ZemmoHero> target, Ref<ZemmoHero> caster)
{
    if (target.Get() == nullptr || !ovrinengine::Object::op_Implicit(target) || target->c_buffmanager.Get() == nullptr)
        return {};
    Ref<CBuffBase> live = ShenClone();
    // Set before AddBuff, because adding can run the effect at once and the buff should already
    // know its holder.
    live->cbuffmanager = target->c_buffmanager;
    target->c_buffmanager->AddBuff(live);
    // Adding the buff may have run its effect and ended the caster: look it up again.
    if (caster.Get() != nullptr && ovrinengine::Object::op_Implicit(caster) && caster->c_buffmanager.Get() != nullptr)
        caster->c_buffmanager->AddOneSelfBuff(live);
    return live;
}

// The lists are emptied after use, so a second call gives out nothing until they are filled again.
// They are also emptied when a slot has no record.
void ZemmoAtSkill::OnFreeBuff()
{
    ZemmoAtSkillHandOut(zemmobuff01, Buffhurt1, heroone);
    ZemmoAtSkillHandOut(zemmobuff02, Buffhurt2, heroone);
    ZemmoAtSkillHandOut(zemmobuff03, Buffhurt3, heroone);
    Buffhurt1->Clear();
    Buffhurt2->Clear();
    Buffhurt3->Clear();
}

void ZemmoAtSkill::Setfenliu()
{
    newHurt->Clear();
    const int32_t parts = Sum_Skill;
    for (int32_t i = 0; i < listhurtH->Count(); ++i)
    {
        Ref<HurtHero> hit = listhurtH->Get(i);
        auto strikes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<HurtHero>>>();
        // One part or fewer passes the hit on undivided, as the same object; this also keeps a
        // count of 0 away from the divisions below.
        if (hit.Get() != nullptr && parts <= 1)
            strikes->Add(hit);
        else if (hit.Get() != nullptr)
        {
            // Example: 100 damage in 3 parts gives 33 per part and bounds of 36 and 26. If the
            // first two strikes draw 30 and 35, the last takes the remaining 35, so the strikes
            // add up to exactly the hit's damage.
            const int32_t per = hit->hurt / parts;
            const int32_t high = int32_t(float(per) * 1.1f);
            const int32_t low = int32_t(float(per) * 0.8f);
            int32_t remaining = hit->hurt;
            for (int32_t k = 0; k < parts; ++k)
            {
                Ref<HurtHero> strike = tavrec::vm::New<HurtHero>();
                strike->Hero = hit->Hero;
                strike->hurttype = hit->hurttype;
                // Drains and hurtrebound are split evenly, without the random spread and without a
                // correcting last strike.
                strike->Drains = hit->Drains / parts;
                strike->hurtrebound = hit->hurtrebound / parts;
                if (k < parts - 1)
                {
                    // The larger bound first, as the game draws it.
                    strike->hurt = ovrinengine::Random::Range(high, low);
                    remaining -= strike->hurt;
                }
                else
                    strike->hurt = remaining;
                if (k == 0)
                {
                    // Fury goes with the first strike alone, so a hit in several parts grants it
                    // once. Clearing it on the hit keeps a second split from granting it again.
                    strike->Fury = hit->Fury;
                    hit->Fury = 0;
                }
                strikes->Add(strike);
            }
        }
        // Added even when the hit is null, as an empty list, so that index n means the same hit in
        // listhurtH and newHurt.
        newHurt->Add(strikes);
    }
}

// Copies the result into a list of its own, so callers can change it freely and get an empty list,
// not null, when nothing is found.
ListOf<ZemmoHero> ZemmoAtSkill::FindAtHerosTest()
{
    auto targets = New<corlib::List<Ref<ZemmoHero>>>();
    ListOf<ZemmoHero> found = New<WarFindTarget>()->Init(heroone, pos, target_term, target_num, false);
    for (int32_t i = 0; found != nullptr && i < found->Count(); ++i)
        targets->Add(found->Get(i));
    return targets;
}

// Shows one strike per target, not all of them: a skill split into three parts needs three of
// these calls.
void ZemmoAtSkill::OnAttack()
{
    for (int32_t n = 0; n < newHurt->Count(); ++n)
        OnAttack(n);
}

void ZemmoAtSkill::OnAttack(int32_t n)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() != nullptr && battle->wartype == WarType::Guide && battle->warstate != ZemmoManager::War && n >= 0 &&
        n < listhurt->Count())
        if (Ref<ZemmoHero> target = listhurt->Get(n); ovrinengine::Object::op_Implicit(target) && target->c_buffmanager.Get() != nullptr)
        {
            // In a Guide battle outside the War state the target is also stunned, by a buff filled
            // in here without a table row. This stands before the strike checks, so it happens
            // even when no strike is left for n.
            Ref<CBuffBase> stun = New<CBuffBase>();
            stun->ID = 10012;
            stun->Buff_name = u"眩晕"_managed;
            stun->card = u"yun"_managed;
            stun->type = 2;
            stun->bout = 1;
            stun->buffdata = 0;
            stun->eff_name = u"yun"_managed;
            stun->result = 1;
            stun->addres = 1;
            target->c_buffmanager->AddBuff(stun);
        }
    if (n < 0 || n >= newHurt->Count())
        return;
    ListOf<HurtHero> strikes = newHurt->Get(n);
    if (strikes.Get() == nullptr || strikes->Count() == 0)
        return;
    // The battle is looked up again because the buff added above may have run its effect and ended
    // it.
    if (isshake == 1)
        if (battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->SetShake(1);
    Ref<HurtHero> first = strikes->Get(0);
    Ref<ZemmoHero> target = first.Get() != nullptr ? Ref<ZemmoHero>(first->Hero) : Ref<ZemmoHero>();
    // Leaves before the removal, so the strikes of a destroyed target stay in their list and are
    // not shown.
    if (!ovrinengine::Object::op_Implicit(target))
        return;
    // Taken off before it is shown, so an attack triggered from within OnShow goes on to the next
    // strike instead of repeating this one.
    strikes->RemoveAt(0);
    target->OnShow(first, heroone, N_cuthurts);
}

ZemmoAttackType ZemmoAtSkill::get_ZemmoAttack()
{
    // Only 1 to 5 are converted; 0, 6 or any other number falls back to shortrange. The field is
    // refreshed on every call, so it follows a changed AttackType.
    zemmoAttack = AttackType >= 1 && AttackType <= 5 ? ZemmoAttackType(AttackType) : ZemmoAttackType::shortrange;
    return zemmoAttack;
}

float ZemmoAtSkill::GetOpentime()
{
    // GetBool guards the list access, so a negative or too large N_Cur gives 2.0 instead of an
    // invalid read.
    return GetBool() ? open->Get(N_Cur) : 2.0f;
}

bool ZemmoAtSkill::GetBool()
{
    return N_Cur >= 0 && N_Cur < open->Count();
}

// Wraps one target in a new list; an index outside listhurt gives an empty list, not null.
ListOf<ZemmoHero> ZemmoAtSkill::OnGetAtHero(int32_t n)
{
    auto one = New<corlib::List<Ref<ZemmoHero>>>();
    if (n >= 0 && n < listhurt->Count())
        one->Add(listhurt->Get(n));
    return one;
}

// Chooses eff_id for the current step: the row's own effect in the listdata state, otherwise entry
// N_Cur of L_skillEFF. When that entry is absent or null, eff_id keeps its last value.
void ZemmoAtSkill::GetEFF()
{
    if (EFF_state == EFFState::listdata)
    {
        eff_id = m_listeffID;
        return;
    }
    if (N_Cur >= 0 && N_Cur < L_skillEFF->Count())
        if (Ref<gamedata::ConfigsData::TxtEff> effect = L_skillEFF->Get(N_Cur); effect.Get() != nullptr)
            eff_id = effect->id;
}
}
