#include "Game/Battle/WarFuwenMove.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gamebattle
{
using ovrinengine::Color;
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
// A rune of at least this level placed by the side deals that side more cards.
constexpr uint32_t kFollowUpLevelLeft = 3;
constexpr uint32_t kFollowUpLevelRight = 2;

void Paint(ListOf<WarFuwenBase> group, Color color)
{
    if (group == nullptr)
        return;
    for (int32_t i = group->Count() - 1; i >= 0; --i)
        if (Ref<WarFuwenBase> item = group->Get(i); Object::op_Implicit(item) && Object::op_Implicit(item->sprite))
            item->sprite->set_color(color);
}

// The cell under the finger: the hit object's own, or its parent's (a cell's frame carries the
// collider the cameras' ray casts hit).
Ref<FuwenCell> CellOn(Ref<GameObject> go)
{
    if (!Object::op_Implicit(go))
        return nullptr;
    Ref<FuwenCell> cell = ovrinengine::ComponentAs<FuwenCell>(go->GetComponent(ovrinengine::TypeObjectOf<FuwenCell>()).Get());
    Ref<ovrinengine::Transform> parent = go->get_transform()->get_parent();
    if (Object::op_Implicit(cell) || !Object::op_Implicit(parent))
        return cell;
    return ovrinengine::ComponentAs<FuwenCell>(parent->GetComponent(ovrinengine::TypeObjectOf<FuwenCell>()).Get());
}

Ref<WarScene> SceneOfBattle()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle != nullptr ? Ref<WarScene>(battle->warscene) : Ref<WarScene>();
}

void MarkDragging(bool dragging)
{
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle != nullptr && Object::op_Implicit(battle->mainui))
        battle->mainui->m_MoveFuwen = dragging;
}
}

void WarFuwenMove::Init(uint32_t id, int32_t cost, ListOf<WarFuwenBase> group, int32_t side, StringRef icon)
{
    m_fuwenID = id;
    m_mofanum = cost;
    fuwenlist = group;
    m_fangxiang = side;
    icon_name = icon;
    if (Object::op_Implicit(Oneself))
        Oneself->set_spriteName(icon);
}

void WarFuwenMove::Init(uint32_t id, int32_t cost, Ref<WarFuwenBase> source, int32_t side)
{
    m_fuwenID = id;
    m_mofanum = cost;
    Fuwen = source;
    m_fangxiang = side;
}

void WarFuwenMove::Start()
{
    _inst = this;
}

void WarFuwenMove::Update()
{
    // A proxy left behind by a newer one gives its group back and goes.
    if (Object::op_Implicit(_inst.Get()) && _inst.Get() != this)
    {
        SetColorEnd();
        Object::Destroy(get_gameObject());
    }
}

void WarFuwenMove::OnDragDropStart()
{
    // Lifted as the kit lifts a dragged item: its collider off, so that the finger's ray finds the
    // cell beneath, and under the drag-and-drop root, drawn above the screen by a call of its own
    // that follows its moves while the bar's call stays still.
    Ref<WarFuwenMove> self = this;
    if (Ref<ovrinengine::Collider> collider = uikit::ComponentOf<ovrinengine::Collider>(this); Object::op_Implicit(collider))
        collider->set_enabled(false);
    mTouchID = uikit::UICamera::currentTouchID;
    if (Ref<ovrinengine::Transform> dragRoot = uikit::UIDragDropRoot::root.Get(); Object::op_Implicit(dragRoot))
    {
        uikit::LiftUnder(get_transform(), dragRoot);
        // The bar's panel draws without the proxy from now on; a panel's handlers may run here.
        uikit::NGUITools::MarkParentAsChanged(get_gameObject());
        if (!Object::op_Implicit(self))
            return;
    }
    OnAIDragDropStart();
}

void WarFuwenMove::OnAIDragDropStart()
{
    SetColorbegin();
    MarkDragging(true);
    m_Show = m_fangxiang == 1 ? 1 : 2;
    // Lighting may run any cell's handler: the scene is looked up afresh.
    if (Ref<WarScene> scene = SceneOfBattle(); Object::op_Implicit(scene))
        scene->OnShowfuwenkuang(m_Show);
    m_dianji = true;
}

void WarFuwenMove::OnDragDropMove(ovrinengine::Vector3 delta)
{
    ::Transform& at = uikit::KeptEngineTransform(this, mTrans);
    at.SetLocalPosition(at.GetLocalPosition() + uikit::ToEngineVector(delta));
    OnHoverOver(uikit::UICamera::hoveredObject);
}

void WarFuwenMove::OnHoverOver(Ref<GameObject> under)
{
    // Still over the cell showing the icon (a drag's every frame): nothing changes, and its cell is
    // not looked up again.
    if (under.Get() == CellFe.Get() && Object::op_Implicit(under) && Object::op_Implicit(Cfuwen2) &&
        Cfuwen.Get() == Cfuwen2.Get())
        return;
    CellFe = under;
    if (!Object::op_Implicit(under))
    {
        if (Object::op_Implicit(Cfuwen2))
            Cfuwen2->OnShowhitfuwen();
        Cfuwen2 = nullptr;
        Cfuwen = nullptr;
        return;
    }
    Cfuwen = CellOn(under);
    if (Cfuwen.Get() == Cfuwen2.Get())
        return;
    Ref<FuwenCell> shown = Cfuwen;
    Ref<FuwenCell> before = Cfuwen2;
    Cfuwen2 = shown;
    if (Object::op_Implicit(shown))
        shown->OnShowicon(icon_name);
    if (Object::op_Implicit(before))
        before->OnShowhitfuwen();
}

void WarFuwenMove::OnDragDropReleaseBody(Ref<GameObject> surface)
{
    Release(surface, true);
}

void WarFuwenMove::OnAIDragDropReleaseBody(Ref<GameObject> surface)
{
    Release(surface, false);
}

void WarFuwenMove::Release(Ref<GameObject> surface, bool litOnly)
{
    m_dianji = false;
    Ref<FuwenCell> cell = CellOn(surface);
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    const bool unlit = litOnly && Object::op_Implicit(cell) && Object::op_Implicit(cell->sprite) && cell->sprite->get_alpha() <= 0.0f;
    const int32_t side = m_fangxiang == 1 ? 1 : m_fangxiang == 2 ? 2 : 0;
    const bool takes = !unlit && Object::op_Implicit(cell) && cell->GetCell() && battle != nullptr &&
                       battle->warstate == ZemmoManager::War && side != 0 && cell->TeamID == side;
    if (takes)
    {
        cell->OnCreatfuwen(m_fuwenID, icon_name, fuwenlist);
        Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(m_fuwenID);
        // The cell's handler may have ended the battle: it is looked up again.
        battle = ZemmoManager::_instance;
        if (row != nullptr && battle != nullptr && row->lv >= (side == 1 ? kFollowUpLevelLeft : kFollowUpLevelRight))
        {
            if (Object::op_Implicit(battle->mainui))
                (side == 1 ? battle->mainui->c_fuwenliansuoL : battle->mainui->c_fuwenliansuoR)->Bm_fuwenliansuo = false;
            if (battle->wartype != WarType::Guide && battle->runefield != nullptr)
                battle->runefield->Onliangji(side);
        }
    }
    else
    {
        SetColorEnd();
    }
    MarkDragging(false);
    if (Ref<WarScene> scene = SceneOfBattle(); Object::op_Implicit(scene))
        scene->OnHitfuwenkuang();
    OnDestroys();
}

void WarFuwenMove::OnNOShowfuwen()
{
    SetColorEnd();
    MarkDragging(false);
    if (Ref<WarScene> scene = SceneOfBattle(); Object::op_Implicit(scene))
        scene->OnHitfuwenkuang();
    OnDestroys();
}

void WarFuwenMove::SetColorbegin()
{
    Paint(fuwenlist, Color{0.0f, 0.0f, 0.0f, 1.0f});
}

void WarFuwenMove::SetColorEnd()
{
    Paint(fuwenlist, Color{1.0f, 1.0f, 1.0f, 1.0f});
}

void WarFuwenMove::OnDestroys()
{
    if (_inst.Get() == this)
        _inst = nullptr;
    Object::Destroy(get_gameObject());
}
}
