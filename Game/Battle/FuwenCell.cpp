#include "Game/Battle/FuwenCell.tav.h"

#include "Game/Battle/CFuwenBase.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runecell
{
using ovrinengine::Object;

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

bool Lives(Ref<ZemmoHero> hero)
{
    return Object::op_Implicit(hero) && hero->Cur_lift >= 1;
}
}

using namespace runecell;

void FuwenCell::SendHero2(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
    if (Object::op_Implicit(p_hero))
        p_hero->m_fuwenCell = this;
    fuwenstate = FuwenState::none;
}

void FuwenCell::OnSetHero(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
}

bool FuwenCell::GetCell()
{
    return Lives(hero) && !has_fuwen;
}

void FuwenCell::OnSetInitFuwenColor()
{
    U_time = 0.0f;
    if (has_fuwen)
        return;
    if (!Lives(hero) || !hero->get_gameObject()->get_activeSelf())
    {
        Show(sprite, StringRef(), 0.0f);
        return;
    }
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle != nullptr && battle->wartype == WarType::Guide)
    {
        if (ID != GameTime::get_cell_pos())
            return;
        battle->m_GuidCell = this;
    }
    Show(sprite, FrameName(), 0.8f);
    if (Object::op_Implicit(sprite))
        sprite->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
}

void FuwenCell::OnSetInitFuwenEnd()
{
    if (!has_fuwen)
        Show(sprite, FrameName(), 0.0f);
    U_time = 0.0f;
}

void FuwenCell::OnCreatfuwen(uint32_t, StringRef p_icon, ListOf<WarFuwenBase> dropped)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->warstate != ZemmoManager::War || (battle->M_Teamzhanghao != 1 && battle->M_Teamzhanghao != 2))
        return;
    Show(sprite, p_icon, 1.0f);
    has_fuwen = true;
    Is_wangchang = false;
    fuwenstate = FuwenState::fangxia;
    if (dropped == nullptr)
        return;
    m_ObjectFuwenD = dropped;
    CHECK = true;
    CHECK_time = ConfirmSeconds;
    for (int32_t i = 0; i < dropped->Count(); ++i)
        if (Ref<WarFuwenBase> item = dropped->Get(i); Object::op_Implicit(item))
            item->SetCanUse(false);
}

void FuwenCell::Oncleat()
{
    Show(sprite, FrameName(), 0.0f);
    U_time = 0.0f;
    has_fuwen = false;
    Ref<WarFuwenMove> drag = WarFuwenMove::_inst.Get();
    if (Object::op_Implicit(drag) && drag->m_Show == TeamID)
        OnSetInitFuwenColor();
}

void FuwenCell::OnCleat()
{
    Show(sprite, FrameName(), 0.0f);
    Show(sprite2, FrameName(), 0.0f);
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
            Show(sprite, FrameName(), Object::op_Implicit(sprite) ? sprite->get_alpha() : 0.0f);
            has_fuwen = false;
            m_ObjectFuwenD->Clear();
        }
    }
    if (fuwenstate == FuwenState::fangxia)
    {
        U_time += 4.0f * step;
        if (Object::op_Implicit(sprite))
            sprite->get_transform()->set_localScale(ovrinengine::Vector3::Lerp(ovrinengine::Vector3{1.0f, 1.0f, 1.0f}, Scale, U_time));
        if (U_time > 1.0f)
        {
            fuwenstate = FuwenState::none;
            U_time = 0.0f;
        }
    }
}
}
