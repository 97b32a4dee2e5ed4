#include "Game/UI/Rune/UIRuneCard.tav.h"

#include "Game/UI/Common/TipText.h"
#include "Game/UI/DropSurfaces.h"
#include "Game/UI/Rune/RuneScreens.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Transform;
using ovrinengine::Vector3;

namespace
{
constexpr float kRuneCardMoveSeconds = 0.2f;
constexpr float kRuneCardPopScale = 1.2f;
constexpr float kRuneCardPopSeconds = 0.1f;
// The engine refuses a repeat rate this small or smaller (the first frame's time is 0).
constexpr float kSmallestRepeat = 0.001f;
const char* const kBeBig = "BeBig";

void MoveCard(Ref<UIRuneCard> card, Vector3 to, const char* completion)
{
    card->mFlying = true;
    tweenkit::iTween::MoveTo(card->get_gameObject(), tweenkit::iTween::HashOf("position", to, "time", kRuneCardMoveSeconds, "oncomplete", completion));
}

// Under the drag-and-drop root while it flies, so that it is drawn above both boards.
void Lift(Ref<UIRuneCard> card)
{
    Ref<Transform> root = uikit::UIDragDropRoot::root.Get();
    if (!Object::op_Implicit(root))
        return;
    card->get_transform()->set_parent(root);
    uikit::NGUITools::MarkParentAsChanged(card->get_gameObject());
}

Vector3 HomeOf(Ref<UIRuneCard> card)
{
    return Object::op_Implicit(card->startPos) ? card->startPos->get_position() : card->currentPos;
}

Ref<UIRuneCard> CardOf(Ref<GameObject> surface)
{
    return DropSurfaceTag(surface) == kDropItemTag ? surface->GetComponent<UIRuneCard>() : nullptr;
}

uint32_t SideOf(Ref<UIRuneCard> card)
{
    return card->localRune.Get() != nullptr ? card->localRune->target : 0;
}
}

void UIRuneCard::StartBody()
{
    UIDragDropItem::StartBody();
}

void UIRuneCard::Init()
{
    if (localRune.Get() != nullptr)
        ShowRuneIcon(runeIcon, nullptr, Utf8Of(localRune->icon));
}

void UIRuneCard::OnClick()
{
    LogLine("OnClick");
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(localRune);
}

void UIRuneCard::OnPress(bool pressed)
{
    Ref<UIRuneCard> self = this;
    if (pressed)
    {
        isDrag = false;
        mPressTime = uikit::RealTime::get_time();
        InvokeRepeating(String::New(kBeBig), 0.0f, std::max(ovrinengine::Time::get_deltaTime(), kSmallestRepeat));
    }
    else
        CancelInvoke(String::New(kBeBig));
    // The kit's own press: the press time for its restriction, and a release that ends the drag.
    if (Object::op_Implicit(self))
        UIDragDropItem::OnPress(pressed);
}

void UIRuneCard::BeBig()
{
    if (uikit::RealTime::get_time() - mPressTime < pressAndHoldDelay)
        return;
    CancelInvoke(String::New(kBeBig));
    if (isDrag)
        return;
    const float pop = kRuneCardPopScale;
    tweenkit::iTween::ScaleTo(get_gameObject(), tweenkit::iTween::HashOf("scale", Vector3{pop, pop, pop}, "time", kRuneCardPopSeconds));
    tweenkit::iTween::ScaleTo(get_gameObject(),
                              tweenkit::iTween::HashOf("scale", Vector3{1.0f, 1.0f, 1.0f}, "delay", kRuneCardPopSeconds, "time", kRuneCardPopSeconds));
}

void UIRuneCard::OnDragStart()
{
    isDrag = true;
    UIDragDropItem::OnDragStart();
}

void UIRuneCard::OnDragDropStartBody()
{
    // Lifted in flight, it would note a point of its path as where it started and be laid there.
    if (mFlying)
        return;
    currentPos = get_transform()->get_position();
    oldParent = get_transform()->get_parent();
    UIDragDropItem::OnDragDropStartBody();
}

void UIRuneCard::OnDragDropReleaseBody(Ref<GameObject> surface)
{
    Ref<UIRuneCard> self = this;
    other = surface;
    UIDragDropItem::OnDragDropReleaseBody(surface);
    if (!Object::op_Implicit(self))
        return;
    const std::string tag = DropSurfaceTag(surface);
    Ref<UIRuneCard> card = CardOf(surface);
    // A card laid on the root keeps its slot number: one that holds no battle slot would make the
    // whole layout unsavable, so it goes back as from a drop on nothing.
    const bool laid = tag == kDropRootTag && slot >= 1 && slot <= kRuneBattleSlots;
    const bool exchange = Object::op_Implicit(card) && card.Get() != this && !card->mFlying && SideOf(card) == SideOf(this);
    if (laid)
    {
        MoveCard(this, surface->get_transform()->get_position(), "OnComplete");
        isBattle = true;
        return;
    }
    if (!exchange)
    {
        Lift(this);
        MoveCard(this, currentPos, "OnComplete2");
        return;
    }
    if (isBattle && card->isBattle)
    {
        MoveCard(this, currentPos, "OnComplete");
        return;
    }
    if (!isBattle && !card->isBattle)
    {
        LogLine("4");
        Lift(this);
        MoveCard(this, HomeOf(this), "OnComplete2");
        return;
    }
    // One in battle, one on the board: they exchange places. The flags change now, before the
    // cards arrive, so a save meanwhile reads the new layout.
    if (isBattle)
    {
        MoveCard(this, HomeOf(this), "OnComplete");
        Lift(card);
        MoveCard(card, currentPos, "OnComplete");
    }
    else
    {
        MoveCard(this, surface->get_transform()->get_position(), "OnComplete");
        Lift(card);
        MoveCard(card, HomeOf(card), "OnComplete");
    }
    isBattle = !isBattle;
    card->isBattle = !card->isBattle;
    ChangeRuneData(surface);
}

void UIRuneCard::ChangeRuneData(Ref<GameObject> go)
{
    Ref<UIRuneCard> card = CardOf(go);
    if (!Object::op_Implicit(card) || card.Get() == this)
        return;
    std::swap(slot, card->slot);
}

void UIRuneCard::OnComplete()
{
    mFlying = false;
    LogLine("OnComplete");
    Ref<GameObject> dropped = other;
    if (!Object::op_Implicit(dropped))
        return;
    if (DropSurfaceTag(dropped) == kDropItemTag)
    {
        dropped->get_transform()->set_parent(oldParent);
        uikit::NGUITools::MarkParentAsChanged(dropped);
    }
    other = nullptr;
}

void UIRuneCard::OnComplete2()
{
    mFlying = false;
    get_transform()->set_parent(oldParent);
    uikit::NGUITools::MarkParentAsChanged(get_gameObject());
}

void UIRuneCard::OnDestroy()
{
    localRune = nullptr;
    startPos = nullptr;
    other = nullptr;
    oldParent = nullptr;
}
}
