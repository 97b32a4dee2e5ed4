/*
 * Holds one rune item of the battle screen and turns presses on it into a draggable proxy. setData
 * fills the item from its rune-skill row, and OnAddFuwen ties it to a group of items and a cost. A
 * press makes a WarFuwenMove through MakeProxy and shares it in the static WarFuwenMove::_inst,
 * where later drag and release events find it. The proxy, not the item, decides on release whether
 * a cell takes the rune.
 */
#include "Game/Battle/WarFuwenBase.tav.h"

#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;

void WarFuwenBase::setData(uint32_t p_id)
{
    Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(p_id);
    if (row == nullptr)
    {
        const std::string text = "Rune item " + std::to_string(p_id) + " has no rune-skill row";
        ovrinengine::Debug::LogWarning(tavrec::vm::String::New(text.c_str()));
        // The item keeps whatever data it had before.
        return;
    }
    id = p_id;
    ID = int32_t(p_id);
    target = row->target;
    // Becomes the proxy's m_fangxiang: on release only a cell whose TeamID equals it, 1 or 2,
    // takes the rune.
    mfx = int32_t(row->target);
    type = row->type;
    icon = row->icon;
    mofazhi = row->consumeValue;
    sprite = uikit::ComponentOf<uikit::UISprite>(this);
    if (Object::op_Implicit(sprite))
        sprite->set_spriteName(icon);
}

void WarFuwenBase::Update()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Raised again on every frame for as long as the group is empty.
    if (m_ObjectFuwen2->Count() == 0 && battle != nullptr)
        battle->UPdataFuwen = true;
}

void WarFuwenBase::OnAddFuwen(ListOf<WarFuwenBase> group, uint32_t p_id, int32_t cost)
{
    // The list is shared, not copied: the proxy darkens and relights the items in it. The cost
    // replaces the one from setData, so a later setData would put the row's value back.
    m_ObjectFuwen2 = group;
    Useid = p_id;
    mofazhi = cost;
}

void WarFuwenBase::OnAddFuwen01()
{
    // A fresh list leaves the old one intact for others that hold it. Being empty, it also makes
    // both press handlers refuse the item.
    m_ObjectFuwen2 = New<corlib::List<Ref<WarFuwenBase>>>();
    if (Object::op_Implicit(sprite))
        sprite->set_color(ovrinengine::Color::get_black());
}

void WarFuwenBase::SetCanUse(bool usable)
{
    can_use = usable;
    // Only true repaints; false blocks presses but leaves the colour alone.
    if (usable && Object::op_Implicit(sprite))
        sprite->set_color(ovrinengine::Color::get_white());
}

namespace
{
// The item's drag proxy, a child of the item's parent made from its proxy prefab, at the item (or at
// the touch), named the one moving and loaded with the item's group; null (logged) without one.
Ref<WarFuwenMove> MakeProxy(WarFuwenBase& item, bool atTouch)
{
    Ref<ovrinengine::Transform> at = item.get_transform();
    Ref<ovrinengine::GameObject> parent = Object::op_Implicit(at->get_parent()) ? at->get_parent()->get_gameObject() : item.get_gameObject();
    Ref<ovrinengine::GameObject> go = Object::op_Implicit(item.prefab_move) ? uikit::NGUITools::AddChild(parent, item.prefab_move) : nullptr;
    Ref<WarFuwenMove> proxy =
        Object::op_Implicit(go) ? ovrinengine::ComponentAs<WarFuwenMove>(go->GetComponent(ovrinengine::TypeObjectOf<WarFuwenMove>()).Get()) : nullptr;
    if (!Object::op_Implicit(proxy))
    {
        ovrinengine::Debug::LogError(tavrec::vm::String::New("A rune item has no drag proxy prefab with its drag script"));
        if (Object::op_Implicit(go))
            Object::Destroy(go);
        return nullptr;
    }
    Ref<ovrinengine::Transform> moved = go->get_transform();
    moved->set_position(at->get_position());
    if (Ref<ovrinengine::Camera> camera = uikit::UICamera::currentCamera; atTouch && Object::op_Implicit(camera))
    {
        const ovrinengine::Vector2 touch = uikit::UICamera::lastTouchPosition;
        moved->set_position(camera->ScreenToWorldPoint(ovrinengine::Vector3{touch.x, touch.y, 0.0f}));
    }
    moved->set_localRotation(at->get_localRotation());
    moved->set_localScale(at->get_localScale());
    // Set at once so that a release can find the proxy before its Start has run. An older proxy
    // sees in its Update that it was replaced and removes itself.
    WarFuwenMove::_inst = proxy;
    proxy->Init(item.Useid, item.mofazhi, item.m_ObjectFuwen2, item.mfx, item.icon);
    return proxy;
}
}

void WarFuwenBase::OnPressRune(bool pressed)
{
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local != nullptr && local->m_IaAIplay)
        return;
    if (pressed)
    {
        if (!can_use || m_ObjectFuwen2->Count() == 0)
            return;
        if (Ref<WarFuwenMove> proxy = MakeProxy(*this, true); Object::op_Implicit(proxy))
            proxy->OnDragDropStart();
        return;
    }
    // With no surface there is no cell, so the proxy relights its group and goes without placing a
    // rune. m_dianji is true only between lift and release.
    if (Ref<WarFuwenMove> proxy = WarFuwenMove::_inst; Object::op_Implicit(proxy) && proxy->m_dianji)
        proxy->OnDragDropRelease(nullptr);
}

// Works without the m_IaAIplay test. The proxy starts at the item rather than the touch, and keeps
// its collider and parent, since OnAIDragDropStart skips the lifting.
void WarFuwenBase::OnAIPress(bool pressed)
{
    if (pressed)
    {
        if (!can_use || m_ObjectFuwen2->Count() == 0)
            return;
        if (Ref<WarFuwenMove> proxy = MakeProxy(*this, false); Object::op_Implicit(proxy))
            proxy->OnAIDragDropStart();
        return;
    }
    if (Ref<WarFuwenMove> proxy = WarFuwenMove::_inst; Object::op_Implicit(proxy))
        proxy->OnDragDropRelease(nullptr);
}

void WarFuwenBase::OnPress(bool pressed)
{
    if (pressed)
    {
        OnPressRune(true);
        return;
    }
    // The kit sends the release before the drag's end: the proxy is put down here.
    Ref<ovrinengine::GameObject> under = uikit::UICamera::hoveredObject;
    // Goes straight to the proxy, as OnPressRune(false) would pass no surface and the rune could
    // not be placed.
    if (Ref<WarFuwenMove> proxy = WarFuwenMove::_inst; Object::op_Implicit(proxy) && proxy->m_dianji)
        proxy->OnDragDropRelease(under);
}

// Nothing to do here: the press has already made and lifted the proxy.
void WarFuwenBase::OnDragStart()
{
}

void WarFuwenBase::OnDrag(ovrinengine::Vector2 delta)
{
    Ref<WarFuwenMove> proxy = WarFuwenMove::_inst;
    // Only the finger that lifted the proxy may move it; a second finger's drag has another touch
    // ID and is ignored.
    if (!Object::op_Implicit(proxy) || !proxy->m_dianji || proxy->mTouchID != uikit::UICamera::currentTouchID)
        return;
    proxy->OnDragDropMove(uikit::DragInParentSpace(proxy->get_transform(), delta));
}

void WarFuwenBase::OnDragEnd()
{
}
}
