/*
 * Puts a rune skill's effects on the heroes in its listhurt and tracks the made objects in
 * Eff_Object until they are gone. InitTxt starts the skill's procedure effect, and CreatSJ plays a
 * given effect id for one listhurt entry; both lead to Play. Play finds the row's prefab and picks
 * the entries, and CreateOne makes and initialises one copy for each. Where an effect can't be
 * made but its chain holds a hit, the hit is dealt directly through OnAttack. OnUpdate drops
 * destroyed objects and returns true once none is left.
 */
#include "Game/Battle/Eff_Fuwen.tav.h"

#include "Game/Battle/EffectRows.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/HerosAnimation.tav.h"
#include "Game/Battle/ZemmoEff.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

namespace gamebattle
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Folds three cases into one null result: an index outside listhurt, a null entry, and a hero that
// is null or destroyed. Callers then need a single check.
Ref<ZemmoHero> RuneEntryHero(Ref<FuwenSkill> skill, int32_t n)
{
    if (n < 0 || n >= skill->listhurt->Count())
        return {};
    Ref<FuwenSkill::Hurtlist> entry = skill->listhurt->Get(n);
    return entry.Get() != nullptr && Object::op_Implicit(entry->hero) ? Ref<ZemmoHero>(entry->hero) : Ref<ZemmoHero>();
}
}

void Eff_Fuwen::InitTxt(uint32_t, Ref<ZemmoHero>, ListOf<ZemmoHero>, Ref<FuwenSkill> fuwenskill)
{
    // An id of 0 means the skill has no procedure effect, so nothing is looked up.
    if (fuwenskill->procedureEff != 0)
        OnCreatEff(fuwenskill);
}

void Eff_Fuwen::OnCreatEff(Ref<FuwenSkill> fuwenskill)
{
    // The index -1 names no entry, so Play chooses by the row's creattype.
    Play(fuwenskill, ConfigsData::Getcfg_TxtEff(fuwenskill->procedureEff), -1);
}

void Eff_Fuwen::CreatSJ(Ref<FuwenSkill> fuwenskill, int32_t n, int32_t id)
{
    if (id != 0 && fuwenskill.Get() != nullptr)
        Play(fuwenskill, ConfigsData::Getcfg_TxtEff(uint32_t(id)), n);
}

void Eff_Fuwen::Play(Ref<FuwenSkill> fuwenskill, Ref<ConfigsData::TxtEff> row, int32_t index)
{
    if (row.Get() == nullptr)
        return;
    // The shake comes before the prefab lookup, so a row whose prefab is missing still shakes the
    // screen.
    if (row->shake == 1)
        if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->SetShake(1.0f);
    Ref<ovrinengine::GameObject> prefab = FindObject(row->name);
    const bool missing = !Object::op_Implicit(prefab);
    if (missing)
    {
        LogMissingEffectPrefab(row);
        // Without its effects the rune's hits would never be dealt: they are dealt now.
        if (!EffectChainHits(row))
            return;
    }
    // Count is read again on each pass, so the index stays within the list even if a hit changes
    // it.
    for (int32_t n = 0; n < fuwenskill->listhurt->Count(); ++n)
    {
        // An index from 0 up wins over creattype. With three entries and index -1, creattype 1
        // picks entry 0, creattype 2 or 3 picks all three, and other values pick none; with index
        // 2 only entry 2 is picked.
        const bool chosen = index >= 0 ? n == index : row->creattype == 1 ? n == 0 : row->creattype == 2 || row->creattype == 3;
        if (!chosen || fuwenskill->listhurt->Get(n).Get() == nullptr)
            continue;
        if (missing)
            fuwenskill->OnAttack(n);
        else
            CreateOne(prefab, row, fuwenskill, n);
        // Stops before the next pass touches members if this object was destroyed during the last
        // one.
        if (!Object::op_Implicit(this))
            return;
    }
}

void Eff_Fuwen::CreateOne(Ref<ovrinengine::GameObject> prefab, Ref<ConfigsData::TxtEff> row, Ref<FuwenSkill> fuwenskill, int32_t n)
{
    Ref<ZemmoHero> hero = RuneEntryHero(fuwenskill, n);
    if (hero.Get() == nullptr)
        return;
    const Vector3 at = EffectCentreOf(hero);
    Ref<ovrinengine::GameObject> made = As<ovrinengine::GameObject>(Object::Instantiate(prefab).Get());
    Ref<ZemmoEff> effect = Object::op_Implicit(made)
                               ? ovrinengine::ComponentAs<ZemmoEff>(made->GetComponent(ovrinengine::TypeObjectOf<ZemmoEff>()).Get())
                               : Ref<ZemmoEff>();
    // Reached when no copy was made or when its root lacks a ZemmoEff. The leftover copy is
    // destroyed, since nothing on it would fire the hit or end it.
    if (!Object::op_Implicit(effect))
    {
        LogPrefabWithoutEffect(row);
        if (Object::op_Implicit(made))
            Object::Destroy(made);
        if (EffectChainHits(row))
            fuwenskill->OnAttack(n);
        return;
    }
    // From here the copy counts for OnUpdate, which won't report the end while it exists.
    Eff_Object->Add(made);
    effect->InitZemmo(fuwenskill, row, fuwenskill->fuwencell);
    // A rune's chains all begin at its procedure effect.
    effect->chainFirst = fuwenskill->procedureEff;
    // All three positions are the hero's centre, and n tells the effect which listhurt entry it
    // belongs to.
    effect->Init3VN(at, at, at, n, nullptr);
}

Ref<ovrinengine::GameObject> Eff_Fuwen::FindObject(StringRef name)
{
    if (name.Get() == nullptr)
        return {};
    return As<ovrinengine::GameObject>(gamedata::LocalData::get_instance()->FindFinGetObjEff(name).Get());
}

bool Eff_Fuwen::OnUpdate(float)
{
    // Runs backwards so that RemoveAt shifts only entries already looked at.
    for (int32_t i = Eff_Object->Count() - 1; i >= 0; --i)
        if (!Object::op_Implicit(Eff_Object->Get(i)))
            Eff_Object->RemoveAt(i);
    return Eff_Object->Count() == 0;
}

void Eff_Fuwen::OnDestroy()
{
    // Only the references are dropped; the effect objects themselves are not destroyed here.
    Eff_Object->Clear();
}

void Eff_Fuwen::Start()
{
}
}
