/*
 * Runs the panel where the player exchanges team heroes with bench heroes or fills an empty team
 * slot. Bench cards are built from the hero data on entry, while the team slot cards are kept in
 * battleHeroMsgList and only refilled. A click on a card reaches EventReplace, which collects two
 * picks in oldRepHero and curRepHero. A valid pair goes to ReplaceSucceed, which flies copies of
 * the cards and schedules ReplaceData to update the cards and send the request. The static
 * instance lets a flying copy report back to the panel when it lands.
 */
#include "Game/UI/Team/UIReplaceHero.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Team/UITeamFormat.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The power and jewel bars' full values.
constexpr float kReplaceFullPower = 87700.0f;
constexpr float kReplaceFullJewels = 54.0f;
// Delay of the second SetRepMsgCur call, which ReplaceSucceed schedules on top of its immediate
// one.
constexpr float kReplaceMarksClearSeconds = 0.1f;

// Gives null when no team is stored, so callers must test the list before they count or index it.
ListOf<msg::TeamData> ReplaceTeam()
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    return team.Get() != nullptr ? team->get_Team() : nullptr;
}

// Linear search by hero id; a missing team counts as not holding the hero. Empty slots carry id 0,
// so a cid of 0 would match one of them.
bool ReplaceTeamHolds(uint32_t cid)
{
    ListOf<msg::TeamData> members = ReplaceTeam();
    for (int32_t i = 0; members.Get() != nullptr && i < members->Count(); ++i)
        if (Ref<msg::TeamData> member = members->Get(i); member.Get() != nullptr && member->get_HeroId() == cid)
            return true;
    return false;
}

// Null stands both for a missing card and for a card without a hero. The exchange code reads it as
// an empty slot, so it has to check the card itself beforehand.
Ref<msg::Hero> HeroOf(Ref<UIReplaceHeroMsg> card)
{
    return Object::op_Implicit(card) ? Ref<msg::Hero>(card->hero.Get()) : Ref<msg::Hero>();
}

void ReplaceSend(uint32_t cid, uint32_t slot)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_HERO_FIGHT(cid, slot);
}

// The card of the team slot; null for a slot the panel has no card for.
Ref<UIReplaceHeroMsg> ReplaceTeamCard(ListOf<UIReplaceHeroMsg> cards, uint32_t slot)
{
    // Slots count from 1 and the list from 0: slot 3 reads index 2, while slot 0 becomes -1 and
    // gives null.
    const int32_t at = int32_t(slot) - 1;
    return at >= 0 && at < cards->Count() ? cards->Get(at) : nullptr;
}

// A card's box collider and button, on or off together.
void ReplaceCardPickable(Ref<UIReplaceHeroMsg> card, bool pickable)
{
    if (Ref<ovrinengine::BoxCollider> box = card->GetComponent<ovrinengine::BoxCollider>(); Object::op_Implicit(box))
        box->set_enabled(pickable);
    if (Ref<uikit::UIButton> button = card->GetComponent<uikit::UIButton>(); Object::op_Implicit(button))
        button->set_enabled(pickable);
}
}

void UIReplaceHero::Start()
{
    instance = this;
    WireHeroScreenButton(bt_enter, EventDelegate::Callback::New<&UIReplaceHero::OnEnter>(this));
    WireHeroScreenButton(bt_exit, EventDelegate::Callback::New<&UIReplaceHero::OnExit>(this));
    WireHeroScreenButton(bt_sort, EventDelegate::Callback::New<&UIReplaceHero::HeroSort>(this));
    WireHeroScreenButton(bt_format, EventDelegate::Callback::New<&UIReplaceHero::OnFormat>(this));
}

// If the team manager's current slot is empty, its card becomes the first pick, so the next click
// on a bench hero places that hero there. Otherwise the panel opens with nothing picked.
void UIReplaceHero::OnEnter()
{
    Ref<UITeamManager> team = UITeamManager::instance;
    Ref<msg::TeamData> current = team.Get() != nullptr ? team->currentTeamData : nullptr;
    if (current.Get() != nullptr && current->get_HeroId() == 0)
    {
        Ref<UIReplaceHeroMsg> card = ReplaceTeamCard(battleHeroMsgList, current->get_Slot());
        oldRepHero = card;
        if (Object::op_Implicit(card) && Object::op_Implicit(card->toggle))
            card->toggle->set_value(true);
    }
    else
    {
        oldRepHero = nullptr;
        SetRepMsgCur();
    }
    // Comes last because Init runs OnExit, which may replace currentTeamData with recTeamData. The
    // pick made above survives, since OnExit clears only curRepHero and HeroSort drops oldRepHero
    // only when it is a bench card.
    Init();
}

// Rebuilds the panel from a clean state. The leading OnExit destroys the old bench cards and
// unhooks the team cards; without it each entry would add one more handler and a single click
// would reach EventReplace several times.
void UIReplaceHero::Init()
{
    OnExit();
    auto click = UIReplaceHeroMsg::ClickDelegate::New<&UIReplaceHero::EventReplace>(this);
    Ref<msg::HeroData> data = UIGlobal::heroData;
    ListOf<msg::Hero> owned = data.Get() != nullptr ? data->get_Hero() : nullptr;
    // Without the grid or the card prefab no bench card is made, but the team cards below are
    // still hooked up and filled.
    for (int32_t i = 0; owned.Get() != nullptr && i < owned->Count() && Object::op_Implicit(grid) && Object::op_Implicit(go_heroMsg); ++i)
    {
        Ref<msg::Hero> he = owned->Get(i);
        // A nonzero Fight marks a hero that stands in the team and is shown by a team slot card,
        // so it gets no bench card.
        if (he.Get() == nullptr || he->get_Fight() != 0)
            continue;
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_heroMsg);
        Ref<UIReplaceHeroMsg> card = Object::op_Implicit(go) ? go->GetComponent<UIReplaceHeroMsg>() : nullptr;
        if (!Object::op_Implicit(card))
            continue;
        card->add_onClickEvent(click);
        // The two lists grow in step: OnExit destroys the objects through heroGoList, and SetValue
        // fills the cards through heroMsgList.
        heroGoList->Add(go);
        heroMsgList->Add(card);
    }
    for (int32_t i = 0; i < battleHeroMsgList->Count(); ++i)
        if (Ref<UIReplaceHeroMsg> card = battleHeroMsgList->Get(i); Object::op_Implicit(card))
            card->add_onClickEvent(click);
    // The new cards are blank until this call, which ends in SetValue. OnExit has just reset
    // lvSort, so the panel opens sorted by quality.
    HeroSort();
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Serves both as the exit button's handler and as the first step of Init, so it must leave the
// panel ready to be filled again.
void UIReplaceHero::OnExit()
{
    for (int32_t i = 0; i < heroGoList->Count(); ++i)
        if (Ref<GameObject> go = heroGoList->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    // The handler is removed through a new delegate, which matches the one Init added because it
    // has the same target and method.
    auto click = UIReplaceHeroMsg::ClickDelegate::New<&UIReplaceHero::EventReplace>(this);
    for (int32_t i = 0; i < battleHeroMsgList->Count(); ++i)
        if (Ref<UIReplaceHeroMsg> card = battleHeroMsgList->Get(i); Object::op_Implicit(card))
            card->remove_onClickEvent(click);
    heroMsgList->Clear();
    heroGoList->Clear();
    // oldRepHero is left alone on purpose of order: OnEnter sets it just before Init calls this
    // method.
    curRepHero = nullptr;
    Ref<UITeamManager> team = UITeamManager::instance;
    // An empty slot does not stay the current member: recTeamData takes its place. A member that
    // has a hero remains current.
    if (team.Get() != nullptr && team->currentTeamData.Get() != nullptr && Ref<msg::TeamData>(team->currentTeamData)->get_HeroId() == 0)
        team->currentTeamData = recTeamData;
    lvSort = false;
}

// Rebuilds heroList from the hero cache, sorts it and refills the cards through SetValue. The
// cards keep their places in the grid; only the heroes they show change.
void UIReplaceHero::HeroSort()
{
    // After the sort a bench card may show another hero, so a pick on it would no longer mean the
    // hero the player chose. A picked team card keeps its slot and stays picked.
    if (Object::op_Implicit(oldRepHero) && heroMsgList->Contains(oldRepHero))
    {
        oldRepHero = nullptr;
        SetRepMsgCur();
    }
    heroList->Clear();
    if (Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> store = CHeroData::heros; store.Get() != nullptr)
        for (auto entry : *store.Get())
            if (Ref<HeroProperty> record = entry.Value; record.Get() != nullptr && record->hero.Get() != nullptr)
                heroList->Add(record->hero.Get());
    // Larger first by the order's three keys; heroes equal in all three keep no promised order.
    using Keys = std::tuple<uint32_t, uint32_t, uint32_t>;
    std::vector<std::pair<Keys, int32_t>> keys;
    for (int32_t i = 0; i < heroList->Count(); ++i)
    {
        // With lvSort false, a hero of quality 4, power 900 and level 10 goes before one of
        // quality 4, power 800 and level 50: the qualities tie and 900 beats 800. With lvSort true
        // the level is compared first and the second hero leads.
        Ref<msg::Hero> he = heroList->Get(i);
        keys.emplace_back(lvSort ? Keys{he->get_Lv(), he->get_Quality(), he->get_FightCapability()}
                                 : Keys{he->get_Quality(), he->get_FightCapability(), he->get_Lv()},
                          i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    auto sorted = New<corlib::List<Ref<msg::Hero>>>();
    for (const auto& [key, at] : keys)
        sorted->Add(heroList->Get(at));
    heroList = sorted;
    // The label offers the order that the next press will give: after a sort by level it names the
    // quality sort. It therefore has to be set before lvSort flips.
    SetLabelText(lb_sort, lvSort ? "品质排序" : "LV排序");
    lvSort = !lvSort;
    SetValue();
}

// Deals the bench heroes of heroList to the bench cards in sorted order, then fills each team slot
// card from the team data. heroList must be sorted before this runs.
void UIReplaceHero::SetValue()
{
    // Counts bench cards, not heroes. For a list of bench hero A, team hero B and bench hero C, A
    // takes card 0, B is skipped and C takes card 1.
    int32_t bench = 0;
    for (int32_t i = 0; i < heroList->Count(); ++i)
    {
        Ref<msg::Hero> he = heroList->Get(i);
        if (he->get_Fight() != 0)
            continue;
        // The cache may hold a bench hero the hero list had not when the cards were made.
        if (bench >= heroMsgList->Count())
        {
            LogMissingRowOnce("the bench cards, for hero", he->get_Cid());
            continue;
        }
        if (Ref<UIReplaceHeroMsg> card = heroMsgList->Get(bench++); Object::op_Implicit(card))
            card->InitShow(he, 0);
    }
    ListOf<msg::TeamData> members = ReplaceTeam();
    for (int32_t k = 0; members.Get() != nullptr && k < members->Count(); ++k)
    {
        Ref<msg::TeamData> member = members->Get(k);
        Ref<UIReplaceHeroMsg> card = member.Get() != nullptr ? ReplaceTeamCard(battleHeroMsgList, member->get_Slot()) : nullptr;
        if (!Object::op_Implicit(card))
        {
            LogMissingRowOnce("the team slot cards, for slot", member.Get() != nullptr ? member->get_Slot() : 0);
            continue;
        }
        if (member->get_HeroId() != 0)
        {
            // A hero the client does not know is shown as an empty slot that cannot be picked.
            if (Ref<HeroProperty> record = StoredHeroRecord(member->get_HeroId()); record.Get() != nullptr)
            {
                card->InitShow(record->hero, member->get_Slot());
                ReplaceCardPickable(card, true);
                continue;
            }
            LogMissingRowOnce("the hero cache", member->get_HeroId());
            card->Empty(uint32_t(k + 1));
            ReplaceCardPickable(card, false);
            continue;
        }
        card->Empty(uint32_t(k + 1));
        // An empty slot can be clicked only while its Lock is 1. With any other value the collider
        // and button go off, so the slot cannot be chosen as a target.
        ReplaceCardPickable(card, member->get_Lock() == 1);
    }
}

// Touches only the toggle; the picks in oldRepHero and curRepHero stay. ReplaceSucceed also
// schedules this method by its name as a string, so a rename must change that string too.
void UIReplaceHero::SetRepMsgCur()
{
    LogLine("SetRepMsgCur");
    if (Object::op_Implicit(tg_empty))
        tg_empty->set_value(true);
}

void UIReplaceHero::OnFormat()
{
    Ref<UITeamManager> team = UITeamManager::instance;
    if (team.Get() != nullptr && Object::op_Implicit(team->format))
        team->format->OnEnter();
}

// The first click is stored in oldRepHero and the second in curRepHero. A bench hero with an empty
// slot, a bench hero with a team hero, or two team heroes can be exchanged. Two bench heroes, two
// empty slots, or a team hero with an empty slot only make the newer click the first pick.
void UIReplaceHero::EventReplace(Ref<UIReplaceHeroMsg> msg)
{
    // While cards fly the pair that flies is the one the exchange will write: picks wait.
    if (isReplacing)
    {
        SetRepMsgCur();
        return;
    }
    bothBattle = false;
    // ReplaceData leaves both picks set, so two live picks mean an earlier pair is done with and
    // this click starts a new one.
    if (Object::op_Implicit(oldRepHero) && Object::op_Implicit(curRepHero))
    {
        oldRepHero = nullptr;
        curRepHero = nullptr;
    }
    // A second click on the same card keeps it as the first pick instead of pairing it with
    // itself.
    if (!Object::op_Implicit(oldRepHero) || oldRepHero.Get() == msg.Get())
    {
        oldRepHero = msg;
        return;
    }
    Ref<msg::Hero> first = HeroOf(oldRepHero);
    Ref<msg::Hero> second = HeroOf(msg);
    // Equal Fight values of 1 are two team heroes, who may trade slots. Two heroes with Fight 0
    // are both on the bench, so the later one just becomes the first pick.
    if (first.Get() != nullptr && second.Get() != nullptr && first->get_Fight() == second->get_Fight())
    {
        if (first->get_Fight() != 1)
        {
            oldRepHero = msg;
            return;
        }
        bothBattle = true;
    }
    else if (first.Get() == nullptr && second.Get() == nullptr)
    {
        oldRepHero = msg;
        return;
    }
    curRepHero = msg;
    if ((first.Get() == nullptr) != (second.Get() == nullptr))
    {
        LogLine("英雄上阵");
        Ref<msg::Hero> placed = first.Get() != nullptr ? first : second;
        // Only a hero from the bench may fill an empty slot. For a team hero the newer click
        // becomes the first pick and the pair is dropped.
        if (placed->get_Fight() == 0)
            ReplaceSucceed();
        else
        {
            oldRepHero = msg;
            curRepHero = nullptr;
        }
        return;
    }
    // Both cards hold a hero from here on, because the cases with one or two empty cards have
    // returned above.
    if (first->get_Fight() != second->get_Fight())
    {
        // The hero shown as fighting must also be in the team data. If it is not, no exchange
        // starts; both picks stay set and the next click clears them at the top.
        Ref<msg::Hero> fighting = first->get_Fight() != 0 ? first : second;
        if (ReplaceTeamHolds(fighting->get_Cid()))
            ReplaceSucceed();
        return;
    }
    if (ReplaceTeamHolds(second->get_Cid()))
        ReplaceSucceed();
}

// Flies a copy of the card to the target's place. This is display only: the real cards stay where
// they are and keep their heroes until ReplaceData runs.
void UIReplaceHero::Fly(Ref<UIReplaceHeroMsg> card, Ref<UIReplaceHeroMsg> to)
{
    if (!Object::op_Implicit(card) || !Object::op_Implicit(to) || !Object::op_Implicit(animPanel))
        return;
    Ref<GameObject> copy = uikit::NGUITools::AddChild(animPanel->get_gameObject(), card->get_gameObject());
    if (!Object::op_Implicit(copy))
        return;
    if (Ref<UIReplaceHeroMsg> shown = copy->GetComponent<UIReplaceHeroMsg>(); Object::op_Implicit(shown) && Object::op_Implicit(shown->go_bg))
        shown->go_bg->SetActive(false);
    // The copy hangs under animPanel, so it needs the card's world position to start its flight
    // from the card.
    copy->get_transform()->set_position(card->get_transform()->get_position());
    if (Object::op_Implicit(go_animCollider))
        go_animCollider->SetActive(true);
    // speed is passed as the time of the tween, so a larger value makes a slower flight. iTween
    // calls OnComplete by name on the moved object, which is the copy, and the copy then destroys
    // itself.
    tweenkit::iTween::MoveTo(copy, tweenkit::iTween::HashOf("position", to->get_transform()->get_position(), "time", speed, "oncomplete",
                                                            "OnComplete", "easetype", easeType));
}

// Starts the flight for the pair in oldRepHero and curRepHero. No hero is moved and nothing is
// sent here; that waits for ReplaceData.
void UIReplaceHero::ReplaceSucceed()
{
    SetRepMsgCur();
    Ref<UIReplaceHeroMsg> first = oldRepHero;
    Ref<UIReplaceHeroMsg> second = curRepHero;
    if (bothBattle)
    {
        Fly(second, first);
        Fly(first, second);
    }
    else if (HeroOf(first).Get() == nullptr)
    {
        // state records the kind of exchange: 1 when the first card is an empty slot, 2 when the
        // second is, 3 when the first card's hero stands in the team, 4 when the second's does.
        state = 1;
        Fly(second, first);
    }
    else if (HeroOf(second).Get() == nullptr)
    {
        state = 2;
        Fly(first, second);
    }
    else
    {
        for (int32_t i = 0; i < battleHeroMsgList->Count(); ++i)
        {
            Ref<msg::Hero> standing = HeroOf(battleHeroMsgList->Get(i));
            if (standing.Get() == nullptr)
                continue;
            // Finds which of the two heroes is in the team. If the first card shows bench actor 5
            // and the second team actor 9, the loop stops at the team card showing 9 and sets
            // state to 4.
            if (standing->get_ActorId() == HeroOf(first)->get_ActorId() || standing->get_ActorId() == HeroOf(second)->get_ActorId())
            {
                state = standing->get_ActorId() == HeroOf(first)->get_ActorId() ? 3 : 4;
                Fly(first, second);
                Fly(second, first);
                break;
            }
        }
    }
    // From here EventReplace refuses picks until ReplaceData clears the flag, so the pair cannot
    // change during the flight.
    isReplacing = true;
    // Has to follow the Fly calls: the copies are made while the colour sprites are still on, and
    // only the originals left behind lose theirs.
    SetRep(false);
    // Uses the same duration as the flight, so the cards change at about the time the copies land.
    // The method is found by its name.
    Invoke(u"ReplaceData"_managed, speed);
    Invoke(u"SetRepMsgCur"_managed, kReplaceMarksClearSeconds);
}

// The card leaves both lists as well as the scene, because SetValue matches bench heroes to cards
// by position and a dead entry would use up one hero's place.
void UIReplaceHero::RemoveBenchCard(Ref<UIReplaceHeroMsg> card)
{
    Ref<GameObject> go = card->get_gameObject();
    heroGoList->Remove(go);
    heroMsgList->Remove(card);
    Object::Destroy(go);
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Writes the exchange to the cards and sends it to the server in the same step, without waiting
// for a reply.
void UIReplaceHero::ReplaceData()
{
    SetRepMsgCur();
    LogLine("ReplayceDate");
    // Cleared before the early return below; otherwise a card lost during the flight would leave
    // every later pick refused.
    isReplacing = false;
    Ref<UIReplaceHeroMsg> first = oldRepHero;
    Ref<UIReplaceHeroMsg> second = curRepHero;
    // Either card may have gone while the cards flew.
    if (!Object::op_Implicit(first) || !Object::op_Implicit(second))
        return;
    Ref<msg::Hero> displaced = New<msg::Hero>();
    // Both heroes are read before any InitShow, which overwrites card->hero. Without these copies
    // the second half of a swap would read the hero just written.
    Ref<msg::Hero> firstHero = HeroOf(first);
    Ref<msg::Hero> secondHero = HeroOf(second);
    if (bothBattle)
    {
        first->InitShow(secondHero, first->slot);
        second->InitShow(firstHero, second->slot);
        // With hero 101 in slot 1 as the first pick and hero 102 in slot 3 as the second, the
        // cards trade heroes and the request sent is hero 101 to slot 3.
        ReplaceSend(firstHero->get_Cid(), second->slot);
        return;
    }
    if (firstHero.Get() == nullptr)
    {
        state = 1;
        if (Ref<UIReplaceHeroMsg> card = ReplaceTeamCard(battleHeroMsgList, first->slot); Object::op_Implicit(card))
            card->InitShow(secondHero, first->slot);
        // The empty card supplies the slot and the bench card the hero. That hero now stands in
        // the team, so its bench card is removed afterwards.
        ReplaceSend(secondHero->get_Cid(), first->slot);
        RemoveBenchCard(second);
        return;
    }
    if (secondHero.Get() == nullptr)
    {
        state = 2;
        if (Ref<UIReplaceHeroMsg> card = ReplaceTeamCard(battleHeroMsgList, second->slot); Object::op_Implicit(card))
            card->InitShow(firstHero, second->slot);
        ReplaceSend(firstHero->get_Cid(), second->slot);
        RemoveBenchCard(first);
        return;
    }
    for (int32_t i = 0; i < battleHeroMsgList->Count(); ++i)
    {
        Ref<UIReplaceHeroMsg> card = battleHeroMsgList->Get(i);
        Ref<msg::Hero> standing = HeroOf(card);
        if (standing.Get() == nullptr)
            continue;
        // Say the first card shows team actor 9 in slot 2 and the second bench actor 5. The slot 2
        // card then shows 5, the request puts 5 into slot 2, and the hero of actor 9 is kept in
        // displaced for the bench.
        if (standing->get_ActorId() == firstHero->get_ActorId())
        {
            state = 3;
            displaced = standing;
            card->InitShow(secondHero, card->slot);
            ReplaceSend(secondHero->get_Cid(), first->slot);
            break;
        }
        if (standing->get_ActorId() == secondHero->get_ActorId())
        {
            state = 4;
            displaced = standing;
            card->InitShow(firstHero, card->slot);
            ReplaceSend(firstHero->get_Cid(), second->slot);
            break;
        }
    }
    // The entering hero's bench card now shows the hero that left the team.
    for (int32_t i = 0; i < heroMsgList->Count(); ++i)
    {
        Ref<UIReplaceHeroMsg> card = heroMsgList->Get(i);
        Ref<msg::Hero> shown = HeroOf(card);
        // The heroes are read from the cards again: the team card already shows the entering hero,
        // so both tests now look for that hero's actor. The bench card that still shows it takes
        // over the displaced hero.
        if (shown.Get() != nullptr && (shown->get_ActorId() == HeroOf(first)->get_ActorId() || shown->get_ActorId() == HeroOf(second)->get_ActorId()))
        {
            card->InitShow(displaced, card->slot);
            break;
        }
    }
}

// Acts on the current picks, so it shows or hides nothing for a pick that has been cleared or
// destroyed.
void UIReplaceHero::SetRep(bool show)
{
    for (Ref<UIReplaceHeroMsg> card : {curRepHero.Get(), oldRepHero.Get()})
        if (Object::op_Implicit(card) && Object::op_Implicit(card->sp_heroColor))
            card->sp_heroColor->get_gameObject()->SetActive(show);
}

void UIReplaceHero::SetNull()
{
    bt_enter = nullptr;
    bt_exit = nullptr;
    bt_sort = nullptr;
    lb_sort = nullptr;
    bt_format = nullptr;
    ui_self = nullptr;
    go_heroMsg = nullptr;
    grid = nullptr;
    tg_empty = nullptr;
    animPanel = nullptr;
    go_animCollider = nullptr;
}

void UIReplaceHero::OnDestroy()
{
    SetNull();
    heroList->Clear();
    heroGoList->Clear();
    heroMsgList->Clear();
    battleHeroMsgList->Clear();
    oldRepHero = nullptr;
    curRepHero = nullptr;
    // Another panel may have registered itself in its own Start by now, so only this panel's
    // registration is withdrawn.
    if (Ref<UIReplaceHero> shown = instance; shown.Get() == this)
        instance = nullptr;
}

// Besides filling the labels it stores hero and slot, which the exchange code reads back later.
// Slot 0 means a bench card. With a null hero both fields are still stored, but the labels keep
// their old text.
void UIReplaceHeroMsg::InitShow(Ref<msg::Hero> he, uint32_t sl)
{
    if (Object::op_Implicit(sp_heroColor))
        sp_heroColor->get_gameObject()->SetActive(true);
    hero = he;
    slot = sl;
    if (he.Get() == nullptr)
        return;
    Ref<ConfigsData::Hero> row = HeroRowOrLog(he->get_ActorId());
    SetLabelText(lb_lv, std::to_string(he->get_Lv()));
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(UIMethod::SetHeroNameAndColor(he->get_ActorId()));
    SetLabelText(lb_fight, "战力 " + std::to_string(he->get_FightCapability()));
    if (Object::op_Implicit(sp_heroColor))
        sp_heroColor->set_spriteName(UIMethod::SetHeroColorIcon(row.Get() != nullptr ? row->color : 0));
    if (Object::op_Implicit(sp_icon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas.Get()) : Ref<uikit::UIAtlas>();
        sp_icon->set_atlas(atlas);
        // The configured icon is used only if the atlas holds it. A missing row, a missing name or
        // an unknown sprite falls back to the fixed one.
        const bool held = row.Get() != nullptr && row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon);
        sp_icon->set_spriteName(held ? StringRef(row->icon.Get()) : u"item_hero_nvjing_09"_managed);
    }
    // The bar takes a share of full power: 43850 of 87700 gives 0.5.
    if (Object::op_Implicit(sl_eq))
        sl_eq->set_value(float(he->get_FightCapability()) / kReplaceFullPower);
    if (Object::op_Implicit(sl_gem))
    {
        float jewels = 0.0f;
        ListOf<msg::TeamData> members = ReplaceTeam();
        // Team data is read by position, so slot 2 reads entry 1. Slot 0 or a slot past the end
        // has no member, which leaves the jewel bar at zero.
        Ref<msg::TeamData> member = sl != 0 && members.Get() != nullptr && int32_t(sl) <= members->Count() ? members->Get(int32_t(sl) - 1) : nullptr;
        Ref<msg::Jewel> jewel = member.Get() != nullptr ? member->get_Jewel() : nullptr;
        ListOf<msg::JewelSlot> slots = jewel.Get() != nullptr ? jewel->get_Slots() : nullptr;
        // Id 0 is a socket without a jewel. Qualities are added up, so jewels of quality 4, 5 and
        // 6 give 15, and the bar shows 15 / 54, about 0.28.
        for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
            if (Ref<msg::JewelSlot> inlaid = slots->Get(i); inlaid.Get() != nullptr && inlaid->get_Id() != 0)
                if (Ref<ConfigsData::ItemDateTxt> item = ConfigsData::GetItemData(inlaid->get_Id()); item.Get() != nullptr)
                    jewels += float(item->Quality);
        sl_gem->set_value(jewels / kReplaceFullJewels);
    }
    // A slot card is reused, so an opening level written earlier by Empty has to be wiped once a
    // hero stands there.
    SetLabelText(lb_openLv, std::string());
}

// Clearing hero is what makes the exchange code treat this card as an empty slot; slot is kept so
// that a hero can be sent there.
void UIReplaceHeroMsg::Empty(uint32_t sl)
{
    slot = sl;
    hero = nullptr;
    if (Object::op_Implicit(sp_heroColor))
        sp_heroColor->get_gameObject()->SetActive(false);
    if (!Object::op_Implicit(lb_openLv))
        return;
    Ref<ConfigsData::TxtTeamSlotLv> row;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTeamSlotLv>>> rows = ConfigsData::cfg_teamSlotLv;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (rows.Get() == nullptr || !rows->TryGetValue(slot, &row) || row.Get() == nullptr)
    {
        LogMissingRowOnce("TeamSlotOpenLv", slot);
        SetLabelText(lb_openLv, std::string());
        return;
    }
    // With a row level of 30, a player of level 25 sees the text for 30, and a player of level 30
    // sees none. Without player data the text stays blank too.
    const bool closed = player.Get() != nullptr && player->get_Lv() < row->lv;
    SetLabelText(lb_openLv, closed ? std::to_string(row->lv) + "级开启" : std::string());
}

// Passes the card itself to the handlers, so EventReplace knows which card was picked.
void UIReplaceHeroMsg::OnClick()
{
    if (Ref<ClickDelegate> handlers = onClickEvent; handlers.Get() != nullptr)
        handlers->Invoke(this);
}

void UIReplaceHeroMsg::OnRelease()
{
    LogLine("OnRelease");
}

// Runs on the flying copy, not on the card it was made from, which is why it may destroy its own
// object. When two copies fly, each runs this, and the repeated switching does no harm.
void UIReplaceHeroMsg::OnComplete()
{
    if (Ref<UIReplaceHero> panel = UIReplaceHero::instance; Object::op_Implicit(panel))
    {
        if (Object::op_Implicit(panel->go_animCollider))
            panel->go_animCollider->SetActive(false);
        panel->SetRep(true);
    }
    Object::Destroy(get_gameObject());
}

void UIReplaceHeroMsg::OnDestroy()
{
    lb_lv = nullptr;
    lb_name = nullptr;
    lb_fight = nullptr;
    sp_icon = nullptr;
    sp_heroColor = nullptr;
    sl_eq = nullptr;
    sl_gem = nullptr;
    toggle = nullptr;
    lb_openLv = nullptr;
    go_bg = nullptr;
}
}
