/*
 * Previews what a piece of equipment evolves into, checks its materials and level, and requests
 * the evolution from the server. Init reads the piece in eqSlot, fills the material widgets and
 * has SetInfo write the comparison texts. The widgets' enough flags, set while they are drawn,
 * decide whether OnEvolve may send. When the popup's item move ends, OnFinish takes over the new
 * item id and runs Init again for the next stage. EvolutionSucceed shows the gains SetInfo last
 * stored in showMsg, so it must come before that refresh replaces them.
 */
#include "Game/UI/Equipment/UIEqEvolution.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gameui
{
using corlib::Concat;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
constexpr uint32_t kMaterialsShortTip = 10206;
constexpr float kPopupCloseDelay = 1.0f;

Ref<ConfigsData::ItemDateTxt> EvolutionRow(uint32_t itemId)
{
    return ConfigsData::GetItemData(itemId);
}

// Null covers both a missing slot and a slot with no piece in it.
Ref<msg::Equiptment> EvolutionPiece(Ref<UIEqEvolution> view)
{
    Ref<msg::EqSlot> slot = view->eqSlot;
    return slot.Get() != nullptr ? Ref<msg::Equiptment>(slot->get_Eq()) : nullptr;
}

void EvolutionSetEnabled(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

// The widget of the item, filled.
void EvolutionShow(Ref<UIItemBase> widget, uint32_t itemId)
{
    if (!Object::op_Implicit(widget))
        return;
    // The id is set first because Init looks the item up by it.
    widget->itemId = itemId;
    widget->Init();
}
}

void UIEqEvolution::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIEqEvolution::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_evolve))
        EventDelegate::Add(bt_evolve->onClick, EventDelegate::Callback::New<&UIEqEvolution::OnEvolve>(this));
    // The end of the item's move tween, not of the scale tweens started in PlayForward, is what
    // refreshes this view.
    if (Ref<UIEqEvolutionAnimation> popup = anima; Object::op_Implicit(popup) && Object::op_Implicit(popup->tw_pos_item))
        EventDelegate::Add(popup->tw_pos_item->onFinished, EventDelegate::Callback::New<&UIEqEvolution::OnFinish>(this));
}

void UIEqEvolution::OnEnterBody()
{
    RecordCall(CallText("UIEqEvolution.OnEnter", {ArgText(tSlot), ArgText(Ref<msg::EqSlot>(eqSlot))}));
    Init();
}

void UIEqEvolution::OnExitBody()
{
}

// Redraws the whole view from the piece in eqSlot and can be called repeatedly. Without a piece or
// a table row it returns early and leaves the old contents standing.
void UIEqEvolution::Init()
{
    Ref<msg::Equiptment> piece = EvolutionPiece(this);
    Ref<ConfigsData::ItemDateTxt> row = piece.Get() != nullptr ? EvolutionRow(piece->get_Id()) : nullptr;
    if (row.Get() == nullptr)
        return;
    // Materials and widgets pair up by index and the shorter list sets the limit; widgets past the
    // end of the row's list are left untouched.
    for (int32_t i = 0; row->evolveItem.Get() != nullptr && i < row->evolveItem->Count() && i < items->Count(); ++i)
    {
        Ref<UIEvolutionItem> material = items->Get(i);
        Ref<ConfigsData::TxtItem> need = row->evolveItem->Get(i);
        if (!Object::op_Implicit(material))
            continue;
        if (need.Get() != nullptr && need->itemId != 0)
        {
            // Set before the widget is drawn, because UIEvolutionItem::InitBody compares the held
            // count with it.
            material->needNum = need->itemNum;
            EvolutionShow(material, need->itemId);
        }
        else
            material->NoNeed();
        // Drawing a widget runs its scripts, which may have destroyed this view.
        if (!Object::op_Implicit(this))
            return;
    }
    // An evolveId of 0 marks the last stage: the code below the block then shows a tip, blanks the
    // result icon and disables the button.
    if (row->evolveId != 0)
    {
        EvolutionShow(evolveItem, row->evolveId);
        EvolutionSetEnabled(bt_evolve, true);
        EvolutionShow(nowItem, piece->get_Id());
        if (Ref<UIItemBase> popup = go_popupItem; Object::op_Implicit(popup))
        {
            // The level must be in place before EvolutionShow calls Init on the popup item.
            popup->itemLv = row->Lv;
            EvolutionShow(popup, row->evolveId);
        }
        if (Object::op_Implicit(this))
            SetInfo(piece);
        return;
    }
    ShowCommonTip(u"此装备已进化到最后等级"_managed);
    if (Ref<UIEvolutionItem> after = evolveItem; Object::op_Implicit(after) && Object::op_Implicit(after->sp_icon))
        after->sp_icon->set_spriteName(u""_managed);
    EvolutionSetEnabled(bt_evolve, false);
}

// Builds the texts for the stats before, the stats after and the gain, each value being the base
// column plus level times that row's Strent. At level 10, Attack 100 to 150 and Strent 5 to 8 give
// 100 + 50 = 150 before, 150 + 80 = 230 after, and a gain of 50 + 30 = 80. Both table rows are
// needed; if either is missing, the labels and showMsg keep their old values.
void UIEqEvolution::SetInfo(Ref<msg::Equiptment> eq)
{
    if (eq.Get() == nullptr)
        return;
    Ref<ConfigsData::ItemDateTxt> before = EvolutionRow(eq->get_Id());
    Ref<ConfigsData::ItemDateTxt> after = before.Get() != nullptr ? EvolutionRow(before->evolveId) : nullptr;
    if (before.Get() == nullptr || after.Get() == nullptr)
        return;
    const float level = float(eq->get_Lv());
    struct Attribute
    {
        const char* name;
        float before, after;
    };
    const Attribute attributes[] = {
        {"攻击", float(before->Attack), float(after->Attack)}, {"格档", float(before->Blo), float(after->Blo)},
        {"生命", float(before->Con), float(after->Con)},       {"暴击", float(before->Cri), float(after->Cri)},
        {"暴击伤害", float(before->Criadd), float(after->Criadd)}, {"命中", float(before->Hit), float(after->Hit)},
        {"法防", before->Magdef, after->Magdef},               {"穿透", float(before->Pen), float(after->Pen)},
        {"物防", float(before->Phydef), float(after->Phydef)}, {"闪避", float(before->Rat), float(after->Rat)},
        {"韧性", float(before->Res), float(after->Res)},
    };
    StringRef bf = u""_managed, af = u""_managed, gains = u"[00ff66]"_managed;
    for (const Attribute& a : attributes)
    {
        // Only the current stage's column decides whether an attribute is listed, so all three
        // texts cover the same attributes.
        if (a.before == 0.0f)
            continue;
        StringRef name = String::New((std::string(a.name) + "+").c_str());
        bf = Concat(bf.Get(), name.Get(), a.before + level * before->Strent, u"\n"_managed);
        af = Concat(af.Get(), name.Get(), a.after + level * after->Strent, u"\n"_managed);
        gains = Concat(gains.Get(), String::New((std::string(a.name) + " +").c_str()),
                       (a.after - a.before) + level * (after->Strent - before->Strent));
    }
    // Kept for EvolutionSucceed, which shows it as the success tip.
    showMsg = gains;
    if (Object::op_Implicit(lb_bfInfo))
        lb_bfInfo->set_text(bf);
    if (Object::op_Implicit(lb_afInfo))
        lb_afInfo->set_text(af);
    // The required level is red while the piece is below it and green from that level on, the same
    // comparison OnEvolve uses to refuse.
    if (Object::op_Implicit(lb_needLv))
        lb_needLv->set_text(Concat(u"[ff9000]强化需求 [-]"_managed, eq->get_Lv() < before->evolveLv ? u"[FF0000]"_managed : u"[00ff66]"_managed,
                                   before->evolveLv));
}

// Checks materials first, then the piece and its level, and sends the request only if all pass.
// Nothing is consumed or changed on the piece here.
void UIEqEvolution::OnEvolve()
{
    // Reads the flags left by the last draw and does not count the bag again. Slots that need no
    // material pass because NoNeed sets their flag.
    for (int32_t i = 0; i < 3 && i < items->Count(); ++i)
        if (Ref<UIEvolutionItem> material = items->Get(i); Object::op_Implicit(material) && !material->enough)
        {
            if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
                boxes->CommonTips(kMaterialsShortTip);
            return;
        }
    Ref<msg::Equiptment> piece = EvolutionPiece(this);
    Ref<ConfigsData::ItemDateTxt> row = piece.Get() != nullptr ? EvolutionRow(piece->get_Id()) : nullptr;
    if (row.Get() == nullptr)
        return;
    if (piece->get_Lv() < row->evolveLv)
    {
        ShowCommonTip(u"装备强化等级不足"_managed);
        return;
    }
    // Can't be null here: the piece above was read through the same slot.
    Ref<msg::EqSlot> slot = eqSlot;
    // With both numbers 0 the position counts as not filled in, so it is taken from the team's
    // current member and the slot selected on the equipment screen. The values are written back to
    // tSlot and the slot object, so later requests reuse them.
    if (tSlot == 0 && slot->get_Slot() == 0)
    {
        Ref<UITeamManager> team = UITeamManager::instance;
        Ref<msg::TeamData> member = team.Get() != nullptr ? Ref<msg::TeamData>(team->currentTeamData) : nullptr;
        tSlot = member.Get() != nullptr ? member->get_Slot() : 0;
        Ref<UIEquiptment> screen = UIEquiptment::instance;
        Ref<msg::EqSlot> selected = screen.Get() != nullptr ? Ref<msg::EqSlot>(screen->curEqSlot) : nullptr;
        if (selected.Get() != nullptr)
            slot->set_Slot(selected->get_Slot());
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_EQUIPT_UP(tSlot, slot->get_Slot());
}

// Leaves through the view registered under this name, then plays the window's closing animation.
// The exit may destroy this object, hence the new test before ui_cur is used.
void UIEqEvolution::OnClose()
{
    Ref<corlib::Dictionary<StringRef, Ref<UIBase>>> registry = UIManager::mUIScript;
    Ref<UIBase> view;
    if (registry.Get() != nullptr && registry->TryGetValue(u"UIEqEvolution"_managed, &view) && Object::op_Implicit(view))
        view->ExitCurUI();
    if (Object::op_Implicit(this) && Object::op_Implicit(ui_cur))
        if (Ref<UIWindowAnimation2> close = ui_cur->GetComponent<UIWindowAnimation2>(); Object::op_Implicit(close))
            close->OnClose();
}

void UIEqEvolution::EvolutionSucceed()
{
    RecordCall("UIEqEvolution.EvolutionSucceed");
    StringRef gains = showMsg;
    UIPopupManager::BubblingTips(gains.Get() != nullptr ? gains : StringRef(u""_managed));
}

void UIEqEvolution::PlayAnimation()
{
    RecordCall("UIEqEvolution.PlayAnimation");
    if (Ref<UIEqEvolutionAnimation> popup = anima; Object::op_Implicit(popup))
        popup->PlayForward();
    // A new copy of the effect is made on each call and no reference to it is kept here. The
    // object is tested again because starting the popup can run other handlers.
    if (Object::op_Implicit(this) && Object::op_Implicit(go_eff))
        Object::Instantiate(Ref<Object>(go_eff.Get()));
}

// Copies the item id from the piece selected on the equipment screen onto the piece shown here, so
// that Init draws the next stage. If either is missing, Init redraws with the old id.
void UIEqEvolution::OnFinish()
{
    Ref<UIEquiptment> screen = UIEquiptment::instance;
    Ref<msg::EqSlot> selected = screen.Get() != nullptr ? Ref<msg::EqSlot>(screen->curEqSlot) : nullptr;
    Ref<msg::Equiptment> piece = EvolutionPiece(this);
    Ref<msg::Equiptment> chosen = selected.Get() != nullptr ? Ref<msg::Equiptment>(selected->get_Eq()) : nullptr;
    if (piece.Get() != nullptr && chosen.Get() != nullptr)
        piece->set_Id(chosen->get_Id());
    Init();
}

void UIEqEvolution::SetNull()
{
    evolveItem = nowItem = nullptr;
    lb_bfInfo = lb_afInfo = lb_needLv = nullptr;
    bt_evolve = nullptr;
    go_eff = nullptr;
    go_popupItem = nullptr;
    anima = nullptr;
}

void UIEqEvolution::OnDestroy()
{
    UnRegisterSelf();
    SetNull();
}

// Replaces itemNum with the amount held in the bag and compares it with needNum, which must be set
// beforehand. Holding 3 of 5 gives a red "3/5" and enough = false; holding 5 gives a green "5/5"
// and true.
void UIEvolutionItem::InitBody()
{
    UIItemBase::InitBody();
    if (!Object::op_Implicit(this))
        return;
    itemNum = UIBackSack::HeldCount(itemId);
    // Without the count the widget cannot say it holds enough: never the previous piece's flag.
    if (!Object::op_Implicit(lb_num))
    {
        enough = false;
        return;
    }
    enough = itemNum >= needNum;
    lb_num->set_text(Concat(enough ? u"[00ff66]"_managed : u"[FF0000]"_managed, itemNum, u"/"_managed, needNum));
}

// Blanks the widget for a slot without a material. The id of 0 makes OnClickBody ignore presses,
// and enough = true keeps the empty slot from blocking OnEvolve.
void UIEvolutionItem::NoNeed()
{
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetItemColorIcon(1));
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(u""_managed);
    if (Object::op_Implicit(lb_num))
        lb_num->set_text(u""_managed);
    itemId = 0;
    if (Object::op_Implicit(go_debris))
        go_debris->SetActive(false);
    enough = true;
}

void UIEvolutionItem::OnClickBody()
{
    gamelogin::Debuger::Log(Concat(itemId));
    if (itemId == 0)
        return;
    // A widget with a required amount opens the guide for the item; one without shows the plain
    // item info with its count.
    if (needNum != 0)
        UIPopupManager::ShowItemGuide(itemId);
    else
        UIPopupManager::ShowItemInfo(itemId, itemNum);
}

// Starts the two scale tweens and the sound. isFinish is raised here to mean that a finish is
// awaited, and OnFinish lowers it.
void UIEqEvolutionAnimation::PlayForward()
{
    isFinish = true;
    if (Object::op_Implicit(tw_sc_item))
        EventDelegate::Add(tw_sc_item->onFinished, EventDelegate::Callback::New<&UIEqEvolutionAnimation::OnFinish>(this));
    for (Ref<uikit::TweenScale> tween : {Ref<uikit::TweenScale>(tw_sc_item), Ref<uikit::TweenScale>(tw_sc_light)})
        if (Object::op_Implicit(tween))
        {
            tween->get_gameObject()->SetActive(true);
            tween->PlayForward();
        }
    uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_eqEvolution(), 1.0f);
}

void UIEqEvolutionAnimation::OnFinish()
{
    // Only the first call after each PlayForward gets through, so the close is scheduled once per
    // play.
    if (!isFinish)
        return;
    isFinish = false;
    // The method is found by its name, so the string must change along with DelayClick.
    Invoke(u"DelayClick"_managed, kPopupCloseDelay);
}

void UIEqEvolutionAnimation::DelayClick()
{
    // Closes the popup by imitating a press on its close button; the option keeps a button without
    // a handler from raising an error.
    if (Object::op_Implicit(bt_close))
        bt_close->SendMessage(u"OnClick"_managed, nullptr, ovrinengine::SendMessageOptions::DontRequireReceiver);
}

void UIEqEvolutionAnimation::OnDestroy()
{
    tw_sc_item = nullptr;
    tw_pos_item = nullptr;
    tw_sc_light = nullptr;
    bt_close = nullptr;
}
}
