/*
 * Runs one battle cell, which holds a hero and up to two rune skills, one in P_fuwenskillOne and
 * one in P_fuwenskillTwo. OnCreatfuwen shows a dropped rune and starts a timed wait; GetFuwen
 * stores the skill, and Update takes a filled first slot as the confirmation. triggerRune is
 * called over several frames to grow the icon, play the burst, cast the skill and clear the cell.
 * Update also moves the hero in during its entry effect and shrinks a placed icon. has_fuwen marks
 * the cell as taken and keeps the highlighting methods off its icon.
 */
#include "Game/Battle/FuwenCell.tav.h"

#include "Game/Battle/CSprite2DAnim.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/HeroTerms.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoManager2.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runecell
{
using ovrinengine::Object;

// A null name keeps the current picture and changes only the alpha, which is how triggerRune hides
// an icon.
void Show(Ref<uikit::UISprite> sprite, StringRef name, float alpha)
{
    if (!Object::op_Implicit(sprite))
        return;
    if (name.Get() != nullptr)
        sprite->set_spriteName(name);
    sprite->set_alpha(alpha);
}

// The cell's frame sprite.
StringRef FrameName()
{
    return u"ui_lktb_hong"_managed;
}

ovrinengine::Vector3 One()
{
    return ovrinengine::Vector3{1.0f, 1.0f, 1.0f};
}

// A copy of the prefab at the place, unturned; none for a missing prefab.
Ref<ovrinengine::GameObject> Place(Ref<ovrinengine::GameObject> prefab, ovrinengine::Vector3 at)
{
    if (!Object::op_Implicit(prefab))
        return {};
    return tavrec::vm::As<ovrinengine::GameObject>(Object::Instantiate(prefab, at, ovrinengine::Quaternion::get_identity()));
}
}

using namespace runecell;

void FuwenCell::Start()
{
    myTransform = get_transform();
    // The half size at which a placed icon rests: Update shrinks to it and triggerRune grows from
    // it.
    Scale = ovrinengine::Vector3{0.5f, 0.5f, 0.5f};
    // True while the burst of the next trigger has still to be made.
    No_eff = true;
}

void FuwenCell::SendHero(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
    go = Place(HeroEff, get_transform()->get_position());
    // In this state Update watches the entry effect in go and moves the hero when it is past
    // halfway.
    fuwenstate = FuwenState::Init;
    if (Object::op_Implicit(p_hero))
        p_hero->m_fuwenCell = this;
    // Without an entry effect nothing would ever bring the hero onto its cell.
    if (!Object::op_Implicit(go) && Object::op_Implicit(p_hero) && Object::op_Implicit(p_hero->m_pos_cell))
        p_hero->get_transform()->set_position(p_hero->m_pos_cell->get_transform()->get_position());
}

// Gives the cell its hero without an entry effect: the hero isn't moved, and the state none keeps
// Update from waiting for one.
void FuwenCell::SendHero2(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
    if (Object::op_Implicit(p_hero))
        p_hero->m_fuwenCell = this;
    fuwenstate = FuwenState::none;
}

// Changes only the cell's reference; the hero's own m_fuwenCell is left as it was.
void FuwenCell::OnSetHero(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
}

// Tells whether the cell can take a rune: LivingHero must accept its hero and no rune may be on
// it.
bool FuwenCell::GetCell()
{
    return LivingHero(hero) && !has_fuwen;
}

void FuwenCell::OnSetInitFuwenColor()
{
    U_time = 0.0f;
    if (has_fuwen)
        return;
    // A cell whose hero fails LivingHero or is inactive is hidden rather than lit.
    if (!LivingHero(hero) || !hero->get_gameObject()->get_activeSelf())
    {
        Show(sprite, StringRef(), 0.0f);
        return;
    }
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // In a tutorial battle only the cell whose ID matches the wanted position lights up, and it
    // records itself as the battle's guide cell.
    if (battle != nullptr && battle->wartype == WarType::Guide)
    {
        if (ID != GameTime::get_cell_pos())
            return;
        battle->m_GuidCell = this;
    }
    Show(sprite, FrameName(), 0.8f);
    // An earlier rune may have left the sprite at half size, so the frame is set back to full
    // size.
    if (Object::op_Implicit(sprite))
        sprite->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
}

void FuwenCell::OnSetInitFuwenEnd()
{
    // A cell holding a rune keeps its icon visible; only the bare frame is hidden.
    if (!has_fuwen)
        Show(sprite, FrameName(), 0.0f);
    U_time = 0.0f;
}

void FuwenCell::OnShowhitfuwen()
{
    // Swaps the picture alone; the alpha stays, so a hidden sprite remains hidden.
    if (!has_fuwen && Object::op_Implicit(sprite))
        sprite->set_spriteName(FrameName());
}

void FuwenCell::OnShowicon(StringRef icon)
{
    if (!has_fuwen && Object::op_Implicit(sprite))
        sprite->set_spriteName(icon);
}

void FuwenCell::OnCreatfuwen(uint32_t p_id, StringRef p_icon, ListOf<WarFuwenBase> dropped)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Outside the War state, or for an account other than 1 or 2, the drop is ignored before any
    // state changes.
    if (battle == nullptr || battle->warstate != ZemmoManager::War || (battle->M_Teamzhanghao != 1 && battle->M_Teamzhanghao != 2))
        return;
    Show(sprite, p_icon, 1.0f);
    // Set before SetMianFuwen runs, so the cell already counts as taken during that call.
    has_fuwen = true;
    Is_wangchang = false;
    fuwenstate = FuwenState::fangxia;
    battle->SetMianFuwen(p_id, hero);
    // Playing the rune may have ended the battle or taken the cell; the drop waits for its
    // confirmation all the same, as the dropped items are this cell's to spend or give back.
    if (dropped == nullptr)
        return;
    // This is the caller's list itself, not a copy, so clearing it later empties it for other
    // holders too.
    m_ObjectFuwenD = dropped;
    CHECK = true;
    // Update counts this down and gives the items back once it falls below zero.
    CHECK_time = ConfirmSeconds;
    // Unusable items are left out when FuwenManager joins groups, so they can't take on a new
    // group while the drop is pending. Items that are null or destroyed are skipped.
    for (int32_t i = 0; i < dropped->Count(); ++i)
        if (Ref<WarFuwenBase> item = dropped->Get(i); Object::op_Implicit(item))
            item->SetCanUse(false);
}

void FuwenCell::GetFuwen(Ref<FuwenSkill> skill, int32_t account)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (skill.Get() == nullptr || battle.Get() == nullptr)
        return;
    if (battle->wartype == WarType::Guide)
    {
        // The tutorial's steps bring their own skills (the story battle's); any other step an empty one.
        const int32_t step = GameTime::get_yindaoID();
        const std::string text = "FuwenCell: tutorial step " + std::to_string(step);
        ovrinengine::Debug::Log(tavrec::vm::String::New(text.c_str()));
        // Steps 1 to 4 cast their fixed skill (the resolved one when the tables lack its rows).
        Ref<FuwenSkill> tutorial = step == 1   ? ZemmoManager2::OnYindao01()
                                   : step == 2 ? ZemmoManager2::OnYindao02()
                                   : step == 3 ? ZemmoManager2::OnYindao03()
                                   : step == 4 ? ZemmoManager2::OnYindao04()
                                               : nullptr;
        if (step < 1 || step > 4)
            skill = tavrec::vm::New<FuwenSkill>();
        else if (tutorial != nullptr)
            skill = tutorial;
        skill->fuwencell = this;
        skill->SetInit(hero, skill->runeId);
        // Clears the wanted position that OnSetInitFuwenColor compares with each cell's ID.
        GameTime::set_cell_pos(0);
        // A tutorial skill takes the first slot whatever the account, and no icon is set here.
        P_fuwenskillOne = skill;
        battle->m_fuwenlist->Add(skill);
        return;
    }
    skill->fuwencell = this;
    skill->SetInit(hero, skill->runeId);
    Ref<ServerClinet> link = battle->Servercline;
    // Online, the skill's target is compared with this cell's TeamID; offline, the given account
    // with the battle's. Offline with M_Teamzhanghao 1, account 1 fills the first slot and account
    // 2 the second.
    const bool own = link.Get() != nullptr && link->GetInternet() ? int32_t(skill->target) == TeamID : battle->M_Teamzhanghao == account;
    if (own)
    {
        // Online the shrinking of the icon starts here, when the skill arrives.
        if (link.Get() != nullptr && link->GetInternet())
            fuwenstate = FuwenState::fangxia;
        // Filling this slot is what ends the wait begun by OnCreatfuwen: Update then spends the
        // dropped items.
        P_fuwenskillOne = skill;
        Show(sprite, skill->icon, 1.0f);
    }
    else
    {
        P_fuwenskillTwo = skill;
        Show(sprite2, skill->icon, 1.0f);
    }
    battle->m_fuwenlist->Add(skill);
}

// Expects a call each frame with the same skill until Is_usbEnd is set. Each call returns early
// while its stage is unfinished, and progress is kept in tri_time, No_eff and Eff_fuwenhas between
// calls.
void FuwenCell::triggerRune(Ref<FuwenSkill> skill)
{
    const bool mine = skill.Get() != nullptr && skill.Get() == P_fuwenskillOne.Get();
    const bool theirs = skill.Get() != nullptr && !mine && skill.Get() == P_fuwenskillTwo.Get();
    if (!mine && !theirs)
    {
        // The cell no longer holds the skill: it ends, and the battle drops it.
        P_fuwenskillOne = nullptr;
        P_fuwenskillTwo = nullptr;
        Show(sprite, StringRef(), 0.0f);
        Show(sprite2, StringRef(), 0.0f);
        if (skill.Get() != nullptr)
            skill->Is_usbEnd = true;
        Oncleat();
        return;
    }
    if (mine)
    {
        // The growth takes a quarter of a second of game time. At 0.1 seconds a frame tri_time
        // goes 0.4, 0.8, 1.2, so the third call moves on.
        tri_time += 4.0f * GameTime::get_deltaTime();
        if (Object::op_Implicit(sprite))
            sprite->get_transform()->set_localScale(ovrinengine::Vector3::Lerp(Scale, One(), tri_time));
        if (tri_time <= 1.0f)
            return;
        Show(sprite, StringRef(), 0.0f);
    }
    Is_wangchang = true;
    // Runs once for each trigger: later calls find No_eff false and only wait for the burst. If no
    // burst could be placed, the skill is cast in this same call.
    if (No_eff)
    {
        // A burst still left from before is removed first, as the one reference is about to be
        // overwritten.
        if (Object::op_Implicit(Eff_fuwenhas))
            Object::Destroy(Eff_fuwenhas);
        Ref<ovrinengine::Transform> at = Object::op_Implicit(panel) ? panel->get_transform() : get_transform();
        Eff_fuwenhas = Place(Eff_baokai, at->get_position());
        No_eff = false;
        if (theirs)
            Show(sprite2, StringRef(), 0.0f);
    }
    // The burst destroys itself when done; until then the rune waits.
    if (Object::op_Implicit(Eff_fuwenhas))
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // A rune in the second slot is held back until the battle is in its War state; one in the
    // first slot is cast regardless.
    if (theirs && (battle.Get() == nullptr || battle->warstate != ZemmoManager::War))
        return;
    skill->CreatEff();
    skill->FindHeroS();
    // The rune's talents may end the battle: look the manager up again.
    battle = ZemmoManager::_instance;
    if (battle.Get() != nullptr)
    {
        if (mine)
            battle->GetFuwenallLeft(skill->runeId);
        else
            battle->GetFuwenallRight(skill->runeId);
    }
    skill->Is_usbEnd = true;
    if (mine)
    {
        // The slot is emptied after the cast, so a later call with this skill would take the
        // branch for a skill the cell no longer holds.
        Show(sprite, StringRef(), 0.0f);
        P_fuwenskillOne = nullptr;
    }
    else
    {
        P_fuwenskillTwo = nullptr;
        Show(sprite2, StringRef(), 0.0f);
    }
    Oncleat();
    // Set again for the next rune, which would otherwise be cast without a burst.
    No_eff = true;
}

// Every rune grows from the start: a grow ended, or cut short by clearing the cell, leaves nothing.
void FuwenCell::Oncleat()
{
    Show(sprite, FrameName(), 0.0f);
    U_time = 0.0f;
    tri_time = 0.0f;
    // Must come before the call below, as OnSetInitFuwenColor doesn't light a cell that holds a
    // rune.
    has_fuwen = false;
    Ref<WarFuwenMove> drag = WarFuwenMove::_inst.Get();
    // A rune of this cell's team is being dragged, so the freed cell lights up at once as a place
    // to drop it.
    if (Object::op_Implicit(drag) && drag->m_Show == TeamID)
        OnSetInitFuwenColor();
}

// Empties both slots at once, hides both sprites and doesn't relight the cell. It differs from
// Oncleat only in the case of one letter, so check which of the two a call means.
void FuwenCell::OnCleat()
{
    Show(sprite, FrameName(), 0.0f);
    Show(sprite2, FrameName(), 0.0f);
    tri_time = 0.0f;
    P_fuwenskillOne = nullptr;
    P_fuwenskillTwo = nullptr;
    has_fuwen = false;
}

void FuwenCell::Update()
{
    const float step = GameTime::get_deltaTime();
    if (CHECK)
    {
        if (P_fuwenskillOne != nullptr)
        {
            // The placement is confirmed: the dropped items are spent.
            CHECK_time = -1.0f;
            CHECK = false;
            for (int32_t i = m_ObjectFuwenD->Count() - 1; i >= 0; --i)
                if (Ref<WarFuwenBase> item = m_ObjectFuwenD->Get(i); Object::op_Implicit(item))
                    Object::Destroy(item->get_gameObject());
        }
        else if ((CHECK_time -= step) < 0.0f)
        {
            // Unanswered: the items come back and the bars merge their groups again.
            CHECK = false;
            for (int32_t i = 0; i < m_ObjectFuwenD->Count(); ++i)
                if (Ref<WarFuwenBase> item = m_ObjectFuwenD->Get(i); Object::op_Implicit(item))
                    item->SetCanUse(true);
            // Only the picture returns to the frame; the present alpha is kept, so a lit cell
            // stays lit.
            Show(sprite, FrameName(), Object::op_Implicit(sprite) ? sprite->get_alpha() : 0.0f);
            has_fuwen = false;
            // Emptied only after the items are usable again. KeepCut in FuwenManager treats a
            // group emptied this way as a free slot.
            m_ObjectFuwenD->Clear();
        }
    }
    if (fuwenstate == FuwenState::Init && Object::op_Implicit(go))
    {
        // Halfway through the entry effect the hero stands on its cell; an effect without its
        // animation leaves the hero where it stands.
        Ref<CSprite2DAnim> anim =
            ovrinengine::ComponentAs<CSprite2DAnim>(go->GetComponent(ovrinengine::TypeObjectOf<CSprite2DAnim>()).Get());
        // The count is tested first to avoid dividing by zero. With 10 sprites, index 5 gives 0.5
        // and still waits, while 6 gives 0.6 and moves the hero.
        if (Object::op_Implicit(anim) && anim->spriteCount > 0 && anim->index / float(anim->spriteCount) > 0.5f)
        {
            if (Object::op_Implicit(hero) && Object::op_Implicit(hero->m_pos_cell))
                hero->get_transform()->set_position(hero->m_pos_cell->get_transform()->get_position());
            // Leaving Init makes the move happen once, so the hero isn't pulled back on later
            // frames.
            fuwenstate = FuwenState::none;
        }
    }
    if (fuwenstate == FuwenState::fangxia)
    {
        // The same rate as in triggerRune, but the other way: the icon goes from full to half size
        // in a quarter of a second.
        U_time += 4.0f * step;
        if (Object::op_Implicit(sprite))
            sprite->get_transform()->set_localScale(ovrinengine::Vector3::Lerp(ovrinengine::Vector3{1.0f, 1.0f, 1.0f}, Scale, U_time));
        if (U_time > 1.0f)
        {
            fuwenstate = FuwenState::none;
            // Reset so that the next placed rune starts its shrink from full size.
            U_time = 0.0f;
        }
    }
}
}
