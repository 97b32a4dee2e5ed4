/*
 * Settles a finished battle on screen: a server answer reaches AnsNetWork, and its id picks the
 * path to a win view, a loss view, a damage panel or a card game. The win and loss paths fill
 * their reward grids at once. The card paths keep the rewards in items and start timers;
 * TurnEvent, called by a click or by AutoTurn, then deals them in list order until turnNum reaches
 * the reward count, and TurnAll reveals other cards. type and arenaRewardId must be set before a
 * card turns, because they choose the reward group. The buttons load MainUI or ask the server for
 * the same section again.
 */
#include "Game/UI/BattleMode/UIClosing.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityFBResult.tav.h"
#include "Game/Msg/Classes/AttackCityResult.tav.h"
#include "Game/Msg/Classes/BossFightResult.tav.h"
#include "Game/Msg/Classes/ChallengeResult.tav.h"
#include "Game/Msg/Classes/FinishActivityMon.tav.h"
#include "Game/Msg/Classes/FinishDungeon.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroLoadResult.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PkFightResult.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/Hero/UIHeroSlotBase.tav.h"
#include "Game/UI/Items/UIItemCard.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Game/UI/ItemIds.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamenet::NetworkMgr;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
using RewardList = tavrec::vm::corlib::List<Ref<msg::ItemList>>;

namespace
{
// The answers the settlement takes.
enum : int32_t
{
    // These values are matched against the packet id in AnsNetWork, which ignores an id that is
    // not listed here.
    kFinishDungeon = 46,
    kChallengeResult = 65,
    kBackHome = 84,
    kAttackCityResult = 93,
    kActivityFBResult = 115,
    kHeroLoadResult = 122,
    kBossFightResult = 128,
    kPkFightResult = 147,
    kFinishActivityMon = 197,
};
// Sections from this id on are not the dungeon's: the way back forgets them.
constexpr uint32_t kFirstOtherSection = 30001;

// An answer's reward list; an absent one is empty.
Ref<RewardList> Rewards(Ref<RewardList> items)
{
    // The screens call Count() on the result without a null check, so an absent list has to become
    // an empty one here.
    return items.Get() != nullptr ? items : tavrec::vm::New<RewardList>();
}

void Click(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> action)
{
    // The engine's bool conversion is false for a destroyed object as well as for null, so a
    // button left unassigned in the scene is skipped instead of failing Start.
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, action);
}

void EnableButton(Ref<uikit::UIButton> button, bool on)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(on);
}

void Reposition(Ref<uikit::UIGrid> grid)
{
    if (Object::op_Implicit(grid))
        grid->Reposition();
}

// Destroys the objects spawned by an earlier fill. Clearing the list afterwards keeps a later call
// from touching objects that are already destroyed.
void DestroyAll(ListOf<Ref<GameObject>> made)
{
    for (int32_t i = 0; i < made->Count(); ++i)
        if (Ref<GameObject> go = made->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    made->Clear();
}

// Called on the way out of the screen. CardGroup and OnAgain read curSection while the screen is
// open, so clearing it earlier would lose the card group and the retry. Section 30001 is
// forgotten, section 30000 is kept.
void ForgetOtherSection()
{
    if (Ref<msg::Section> section = UIGlobal::curSection; section.Get() != nullptr && section->get_SectionId() >= kFirstOtherSection)
        UIGlobal::curSection = nullptr;
}

// A reward of the item and count under the grid, kept in made.
void AddReward(Ref<GameObject> templ, Ref<uikit::UIGrid> grid, Ref<msg::ItemList> reward, ListOf<Ref<GameObject>> made)
{
    if (!Object::op_Implicit(templ) || !Object::op_Implicit(grid))
        return;
    Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), templ);
    // Recorded before the component check, so that DestroyAll also removes an object that has no
    // UIDropItem.
    made->Add(go);
    Ref<UIDropItem> icon = ovrinengine::ComponentAs<UIDropItem>(go->GetComponent(ovrinengine::TypeObjectOf<UIDropItem>()).Get());
    if (!Object::op_Implicit(icon))
        return;
    // Id and count are stored before Init runs, so they are in place for it.
    icon->itemId = reward->get_Id();
    icon->itemNum = reward->get_Num();
    icon->Init();
}
}

void UIClosing::Start()
{
    // The delegate is kept in a field because OnDestroy has to unregister the same one.
    m_answers = pelloran::wexa::PacketProc::New<&UIClosing::AnsNetWork>(this);
    NetworkMgr::AddDelegatePacketProc(m_answers);
    Click(bt_goon, EventDelegate::Callback::New<&UIClosing::OnGoOn>(this));
    Click(bt_boss_back, EventDelegate::Callback::New<&UIClosing::OnGoOn>(this));
    Click(bt_backMain, EventDelegate::Callback::New<&UIClosing::OnGoOn>(this));
    Click(bt_again, EventDelegate::Callback::New<&UIClosing::OnAgain>(this));
    // The four shortcuts share one handler; OnBack tells them apart by the button being pressed.
    for (Ref<uikit::UIButton> shortcut : {Ref<uikit::UIButton>(bt_heroAdvance), Ref<uikit::UIButton>(bt_inlay),
                                          Ref<uikit::UIButton>(bt_heroLevelUp), Ref<uikit::UIButton>(bt_eqIntensify)})
        Click(shortcut, EventDelegate::Callback::New<&UIClosing::OnBack>(this));
    for (int32_t i = 0; i < itemCards->Count(); ++i)
        if (Ref<UIItemCard> card = itemCards->Get(i); Object::op_Implicit(card))
            card->add_eventClick(UIItemCard::ClickDelegate::New<&UIClosing::TurnEvent>(this));
}

void UIClosing::OnDestroy()
{
    // NetworkMgr holds the registration independently of this screen, so it must be withdrawn here
    // or packets would go on reaching a destroyed object.
    if (m_answers.Get() != nullptr)
        NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    SetNull();
}

// Drops the references to scene objects when the screen dies. The two spawn lists are emptied
// without destroying their objects, unlike in DestroyAll.
void UIClosing::SetNull()
{
    go_item = nullptr;
    go_hero = nullptr;
    itemGrid = nullptr;
    heroGrid = nullptr;
    go_pass = nullptr;
    go_passPassChallengeFB = nullptr;
    go_fail = nullptr;
    bt_goon = nullptr;
    bt_again = nullptr;
    go_buttons = nullptr;
    startGrid = nullptr;
    bt_heroAdvance = nullptr;
    bt_inlay = nullptr;
    bt_eqIntensify = nullptr;
    bt_heroLevelUp = nullptr;
    failItemGrid = nullptr;
    go_failButtons = nullptr;
    ui_bossResult = nullptr;
    lb_boss_hurt = nullptr;
    bt_boss_back = nullptr;
    go_moreItem = nullptr;
    bt_backMain = nullptr;
    lb_countDown = nullptr;
    lb_cardNum = nullptr;
    go_stars = nullptr;
    lb_rank = nullptr;
    lb_rankDesc = nullptr;
    go_win = nullptr;
    go_lose = nullptr;
    itemGoList->Clear();
    heroGoList->Clear();
}

// Receives packets by id. A settlement branch reads the body into its message, sets up the
// matching view and calls ReatEnddata so the battle screen learns that the result has been
// handled.
void UIClosing::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    // Runs before the id is looked at, so a packet that the switch ignores still closes an open
    // reconnect box.
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        if (Ref<GameObject> waiting = boxes->reconnectGo; Object::op_Implicit(waiting) && waiting->get_activeSelf())
            boxes->ShowReconnect(false);
    auto log = [](const char* text) { gamelogin::Debuger::Log(tavrec::vm::String::New(text)); };
    // The battles whose result shows three stars on a win and allows no second try.
    auto passOrFail = [](UIClosing& screen, auto answer)
    {
        // A result of 1 is a win; other values take the loss path, which can still carry rewards.
        answer->get_Result() == 1 ? screen.Pass(Rewards(answer->get_Items()), 3) : screen.InitFail(Rewards(answer->get_Items()));
        EnableButton(screen.bt_again, false);
        screen.ReatEnddata();
    };
    switch (id)
    {
    case kFinishDungeon: {
        Ref<msg::FinishDungeon> answer = msg::FinishDungeon::Deserialize(body);
        // OnAgain reads this type to choose the request for another try. The again button is left
        // as it is here, while other branches disable it.
        type = ClosingType::DUNGEON;
        // The score becomes the number of stars shown, in contrast to the battles that pass a
        // fixed 3.
        answer->get_Result() == 1 ? Pass(Rewards(answer->get_Items()), answer->get_Score())
                                  : InitFail(Rewards(answer->get_Items()));
        ReatEnddata();
        return;
    }
    case kFinishActivityMon: {
        Ref<msg::FinishActivityMon> answer = msg::FinishActivityMon::Deserialize(body);
        log("FinishActivityMon");
        passOrFail(*this, answer);
        return;
    }
    case kChallengeResult: {
        Ref<msg::ChallengeResult> answer = msg::ChallengeResult::Deserialize(body);
        // With a type other than ACTIVITY, CardGroup takes its group from arenaRewardId, which
        // PassArena sets.
        type = ClosingType::ARENA;
        log("ChallengeResult");
        ovrinengine::Debug::Log(tavrec::vm::corlib::Concat(answer->get_Result()));
        PassArena(Rewards(answer->get_Items()), answer->get_Result(), answer->get_Slot());
        ReatEnddata();
        EnableButton(bt_again, false);
        return;
    }
    // No result is read from the body: the player is taken straight back to MainUI.
    case kBackHome:
        log("BackHome");
        OnGoOn();
        ReatEnddata();
        return;
    case kAttackCityResult: {
        Ref<msg::AttackCityResult> answer = msg::AttackCityResult::Deserialize(body);
        type = ClosingType::CITY;
        log("AttackCityResult");
        UIGlobal::attackCityResult = answer->get_Result();
        if (answer->get_Result() == 1)
        {
            // This answer carries silver as a plain number, so a one-entry reward list is built
            // for Pass. Silver 500 gives one entry with the silver id and count 500; silver 0
            // gives an empty list, and Pass then shows a win without items.
            auto rewards = tavrec::vm::New<RewardList>();
            if (answer->get_Silver() != 0)
            {
                auto silver = tavrec::vm::New<msg::ItemList>();
                silver->set_Id(items::kSilver);
                silver->set_Num(answer->get_Silver());
                rewards->Add(silver);
            }
            UIGlobal::citySilver = answer->get_Silver();
            Pass(rewards, 3);
        }
        else
        {
            Fail();
        }
        ReatEnddata();
        EnableButton(bt_again, false);
        return;
    }
    case kActivityFBResult: {
        Ref<msg::ActivityFBResult> answer = msg::ActivityFBResult::Deserialize(body);
        // Must be ACTIVITY before cards are dealt, since CardGroup then uses the current section's
        // drop group, and OnAgain sends the activity request.
        type = ClosingType::ACTIVITY;
        log("ActivityFBResult");
        answer->get_Result() == 1 ? PassActivityFB(Rewards(answer->get_Items()), answer->get_Star())
                                  : InitFail(Rewards(answer->get_Items()));
        ReatEnddata();
        return;
    }
    case kHeroLoadResult: {
        Ref<msg::HeroLoadResult> answer = msg::HeroLoadResult::Deserialize(body);
        type = ClosingType::HEROSROAD;
        log("HeroLoadResult");
        passOrFail(*this, answer);
        return;
    }
    case kBossFightResult: {
        Ref<msg::BossFightResult> answer = msg::BossFightResult::Deserialize(body);
        log("BossFightResult");
        Boss(answer->get_Damage());
        ReatEnddata();
        return;
    }
    case kPkFightResult: {
        Ref<msg::PkFightResult> answer = msg::PkFightResult::Deserialize(body);
        type = ClosingType::CAMPFIGHTRESULT;
        log("PkFightResult");
        passOrFail(*this, answer);
        return;
    }
    default:
        return;
    }
}

// Raises the flag on the battle's main screen. Both links are checked because the manager or its
// screen may be absent. Setting it twice is harmless, which matters because OpenCards also calls
// this when there are no rewards.
void UIClosing::ReatEnddata()
{
    if (Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance; battle.Get() != nullptr)
        if (Ref<gamebattle::WarMainUI> screen = battle->mainui; screen.Get() != nullptr)
            screen->rendend = true;
}

void UIClosing::Pass(Ref<RewardList> rewards, uint32_t score)
{
    ShowPart(go_pass, true);
    ShowPart(go_buttons, true);
    InitPass(rewards);
    SetScore(score);
}

// Fills the reward and hero grids. Earlier spawns are removed first, so a second call replaces the
// content instead of adding to it.
void UIClosing::InitPass(Ref<RewardList> rewards)
{
    DestroyAll(itemGoList);
    DestroyAll(heroGoList);
    for (int32_t i = 0; i < rewards->Count(); ++i)
    {
        Ref<msg::ItemList> reward = rewards->Get(i);
        if (reward.Get() == nullptr)
            continue;
        // Hero experience is not drawn as an item. It is held in exp for the hero slots, so this
        // loop has to finish before the heroes are created.
        if (reward->get_Id() == items::kHeroExperience)
            exp = reward->get_Num();
        else
            AddReward(go_item, itemGrid, reward, itemGoList);
    }
    ListOf<Ref<gamebattle::HeroProperty>> heroes = gamebattle::CHeroData::GetFormatHeros();
    // The null test sits in the loop condition, so a missing formation simply yields no hero
    // slots.
    for (int32_t i = 0; heroes.Get() != nullptr && i < heroes->Count(); ++i)
    {
        Ref<gamebattle::HeroProperty> property = heroes->Get(i);
        if (property.Get() == nullptr || property->hero.Get() == nullptr || !Object::op_Implicit(go_hero) ||
            !Object::op_Implicit(heroGrid))
            continue;
        Ref<GameObject> go = uikit::NGUITools::AddChild(heroGrid->get_gameObject(), go_hero);
        heroGoList->Add(go);
        Ref<UIHeroSlot_Closing> slot =
            ovrinengine::ComponentAs<UIHeroSlot_Closing>(go->GetComponent(ovrinengine::TypeObjectOf<UIHeroSlot_Closing>()).Get());
        if (!Object::op_Implicit(slot))
            continue;
        // Each slot gets the full experience amount, not a share of it. The amount and level are
        // set before Init so that they are in place when it runs.
        slot->heroExpAdd = exp;
        slot->lv = property->hero->get_Lv();
        slot->Init(property->hero);
    }
    // The grids are laid out once, after their children have been added.
    Reposition(itemGrid);
    Reposition(heroGrid);
    // The whole list is counted, including an experience entry: 5 entries show go_moreItem, 4 hide
    // it.
    ShowPart(go_moreItem, rewards->Count() > 4);
}

// Shows the first stars of the list. A score of 3 shows indexes 0 to 2, a score of 0 shows none,
// and a score above the list size stops at its end.
void UIClosing::SetScore(uint32_t score)
{
    for (uint32_t i = 1; i <= score && int32_t(i) <= stars->Count(); ++i)
    {
        Ref<GameObject> star = stars->Get(int32_t(i) - 1);
        ShowPart(star, true);
        // Two stars need their own layout: their rotation is reset to upright here, and the grid
        // is laid out again below for the pair.
        if (score == 2 && Object::op_Implicit(star))
            star->get_transform()->set_localRotation(ovrinengine::Quaternion::get_identity());
    }
    if (score == 2)
        Reposition(startGrid);
}

// Shows a loss in one of two forms. With rewards, the item grid takes the place of the advice
// buttons; without them, the buttons show and the grid is hidden.
void UIClosing::InitFail(Ref<RewardList> rewards)
{
    if (rewards->Count() > 0)
    {
        ShowPart(go_failButtons, false);
        DestroyAll(itemGoList);
        DestroyAll(heroGoList);
        if (Object::op_Implicit(failItemGrid))
            failItemGrid->get_gameObject()->SetActive(true);
        for (int32_t i = 0; i < rewards->Count(); ++i)
        {
            Ref<msg::ItemList> reward = rewards->Get(i);
            if (reward.Get() == nullptr)
                continue;
            // Experience is kept out of the grid here as well. No hero slots are created on this
            // path, so exp is just stored.
            if (reward->get_Id() == items::kHeroExperience)
                exp = reward->get_Num();
            else
                AddReward(go_item, failItemGrid, reward, itemGoList);
        }
        Reposition(failItemGrid);
    }
    else
    {
        ShowPart(go_failButtons, true);
        if (Object::op_Implicit(failItemGrid))
            failItemGrid->get_gameObject()->SetActive(false);
    }
    ShowPart(go_buttons, true);
    ShowPart(go_fail, true);
}

// The loss view for an answer that has no reward list, with the same end state as InitFail given
// an empty list.
void UIClosing::Fail()
{
    ShowPart(go_fail, true);
    ShowPart(go_failButtons, true);
    if (Object::op_Implicit(failItemGrid))
        failItemGrid->get_gameObject()->SetActive(false);
    ShowPart(go_buttons, true);
}

// Shows the damage total in its own panel and leaves the pass and fail parts alone. The [FF0000]
// tag is label markup that colours the number red.
void UIClosing::Boss(uint32_t damage)
{
    SetLabelText(lb_boss_hurt, tavrec::vm::corlib::Concat(u"本次伤害总值 "_managed, u"[FF0000]"_managed, damage));
    ShowPart(ui_bossResult, true);
}

namespace
{
// The card game's start: no cards without rewards (logged, back to the city); else the rewards
// kept and the leave button held until every allowed card has turned.
bool OpenCards(UIClosing& screen, Ref<RewardList> rewards)
{
    if (rewards->Count() == 0)
    {
        ovrinengine::Debug::LogError(u"Items was empty"_managed);
        screen.OnGoOn();
        screen.ReatEnddata();
        return false;
    }
    // The later turns read this list: its size sets how many cards may be turned, and its order
    // sets what they show.
    screen.items = rewards;
    EnableButton(screen.bt_backMain, false);
    return true;
}

// AutoTurn once after 10 s of real time, and the countdown each second.
void StartCardTimers(UIClosing& screen)
{
    // Invoke counts in scaled game time, so real seconds are multiplied by the time scale. At
    // scale 2 the delay is 20 game seconds, which pass in 10 real ones, and the repeat of 2 game
    // seconds comes once per real second.
    const float scale = ovrinengine::Time::get_timeScale();
    screen.Invoke(u"AutoTurn"_managed, 10.0f * scale);
    screen.InvokeRepeating(u"CountDown"_managed, 1.0f, scale);
}
}

// Opens the card game for an arena fight, won or lost: the loser also turns cards, but from
// another group.
void UIClosing::PassArena(Ref<RewardList> rewards, uint32_t result, uint32_t rank)
{
    const bool won = result == 1;
    // Chosen before the cards open, because CardGroup reads it on later turns. Results other than
    // 1 use 50002.
    arenaRewardId = won ? 50001 : 50002;
    ShowPart(go_win, won);
    ShowPart(go_lose, !won);
    if (!OpenCards(*this, rewards))
        return;
    ShowPart(go_passPassChallengeFB, true);
    ShowPart(go_stars, false);
    if (Object::op_Implicit(lb_rank))
        lb_rank->get_gameObject()->SetActive(true);
    SetAreanRank(rank);
    // The number of cards to turn equals the number of rewards received.
    SetLabelText(lb_cardNum, tavrec::vm::corlib::Concat(items->Count()));
    StartCardTimers(*this);
}

// Shows the rank and the bonus for its bracket. Ranks above 100 are tested first, so the second
// test covers 11 to 100. Rank 57 gives the 11-100 text with +4, rank 100 still gives +4, and rank
// 101 gives +3.
void UIClosing::SetAreanRank(uint32_t rank)
{
    SetLabelText(lb_rank, tavrec::vm::corlib::Concat(u"当前排名\n"_managed, rank));
    const char* range = "1-10名：";
    const char* count = "+5[-]次";
    if (rank > 100)
    {
        range = "100名外：";
        count = "+3[-]次";
    }
    else if (rank > 10)
    {
        range = "11-100名：";
        count = "+4[-]次";
    }
    // The green tag opens before the count, and the [-] inside the count text closes it, so the
    // last character returns to the previous colour.
    SetLabelText(lb_rankDesc, tavrec::vm::corlib::Concat(
                                  {tavrec::vm::String::New(range), u"[00ff66]"_managed.Get(), tavrec::vm::String::New(count)}));
}

// Opens the card game for an activity win. The stars take the place of the rank label, which
// PassArena shows instead.
void UIClosing::PassActivityFB(Ref<RewardList> rewards, uint32_t star)
{
    if (!OpenCards(*this, rewards))
        return;
    ShowPart(go_stars, true);
    if (Object::op_Implicit(lb_rank))
        lb_rank->get_gameObject()->SetActive(false);
    ShowPart(go_passPassChallengeFB, true);
    for (uint32_t i = 1; i <= star && int32_t(i) <= aStars->Count(); ++i)
        ShowPart(aStars->Get(int32_t(i) - 1), true);
    // The label is worked out from the stars, not from the list: 3 stars announce 5 cards. The
    // turns themselves are limited by the size of items.
    SetLabelText(lb_cardNum, tavrec::vm::corlib::Concat(star + 2));
    StartCardTimers(*this);
}

void UIClosing::CountDown()
{
    // The value before the decrement is the one shown. With downTime at 1 the label reads 1; the
    // next tick writes 0, stops the repeat and clears the label within the same call.
    const int32_t shown = downTime;
    SetLabelText(lb_countDown,
                 tavrec::vm::corlib::Concat({u"[00ff66]"_managed.Get(), tavrec::vm::corlib::Concat(shown), u"[FFFFFF]"_managed.Get(),
                                             u" 秒后自动选取"_managed.Get()}));
    downTime -= 1;
    if (shown <= 0)
    {
        CancelInvoke(u"CountDown"_managed);
        SetLabelText(lb_countDown, u""_managed);
    }
}

// Turns the remaining cards for a player who has not finished in time. If the rewards are already
// dealt when the timer fires, the loop condition is false at once and nothing happens.
void UIClosing::AutoTurn()
{
    // Only cards not yet turned are picked; there are fewer rewards than cards, so this ends.
    while (turnNum < items->Count() && recCard->Count() < itemCards->Count())
    {
        // The integer Range excludes its upper bound, so the index stays inside the list. A card
        // that was already turned is drawn again on the next pass.
        Ref<UIItemCard> card = itemCards->Get(ovrinengine::Random::Range(0, itemCards->Count()));
        if (!recCard->Contains(card))
            TurnEvent(card);
        // A card's turn may have destroyed the screen.
        if (!Object::op_Implicit(this))
            return;
    }
}

namespace
{
// The reward group the cards are dealt from.
ListOf<Ref<gamedata::ConfigsData::TxtReward>> CardGroup(const UIClosing& screen)
{
    // Activity cards come from the drop group in the current section's config row. Without a
    // section or row, group id 0 is looked up, so callers also check the result for null.
    if (screen.type == ClosingType::ACTIVITY)
    {
        Ref<msg::Section> section = UIGlobal::curSection;
        Ref<gamedata::ConfigsData::TxtChallengeFB> row =
            section.Get() != nullptr ? gamedata::TableRowOf(gamedata::ConfigsData::cfg_ChallengeFb.Get(), section->get_SectionId())
                                     : nullptr;
        return UIMethod::GetReward(row.Get() != nullptr ? row->dropItem : 0, UIMethod::RewardType::CHALLENG);
    }
    return UIMethod::GetReward(screen.arenaRewardId, UIMethod::RewardType::OTHER);
}
}

// Deals the next reward to the given card. Which card is picked does not change the reward: the
// first card turned gets items[0], the second items[1].
void UIClosing::TurnEvent(Ref<UIItemCard> card)
{
    if (!Object::op_Implicit(card) || turnNum >= items->Count())
        return;
    ListOf<Ref<gamedata::ConfigsData::TxtReward>> group = CardGroup(*this);
    Ref<msg::ItemList> reward = items->Get(turnNum);
    // The grade comes from the group entry that matches in both item and count, since the same
    // item can be listed with different amounts. Without a match it stays 1.
    uint32_t grade = 1;
    for (int32_t i = 0; group.Get() != nullptr && i < group->Count(); ++i)
        if (Ref<gamedata::ConfigsData::TxtReward> entry = group->Get(i);
            entry.Get() != nullptr && entry->itemId == reward->get_Id() && entry->num == reward->get_Num())
        {
            grade = entry->showSlot;
            break;
        }
    // Removed before the turn so the card cannot be dealt twice. A newly built delegate works here
    // because delegates are equal when target and method are equal.
    card->remove_eventClick(UIItemCard::ClickDelegate::New<&UIClosing::TurnEvent>(this));
    card->PlayTurn(reward->get_Id(), reward->get_Num(), grade);
    // PlayTurn may end with this screen destroyed, and the fields below must not be touched then.
    if (!Object::op_Implicit(this))
        return;
    recCard->Add(card);
    turnNum += 1;
    // With 3 rewards, the first two turns leave here and the third goes on to close the game.
    if (turnNum < items->Count())
        return;
    // The unturned cards stop taking clicks, so TurnAll can reveal them without the player
    // interfering.
    for (int32_t i = 0; i < itemCards->Count(); ++i)
        if (Ref<UIItemCard> other = itemCards->Get(i); Object::op_Implicit(other))
            other->remove_eventClick(UIItemCard::ClickDelegate::New<&UIClosing::TurnEvent>(this));
    // The remaining cards follow one game second later, while the leave button is released
    // immediately.
    Invoke(u"TurnAll"_managed, 1.0f);
    EnableButton(bt_backMain, true);
    CancelInvoke(u"CountDown"_managed);
    SetLabelText(lb_countDown, u""_managed);
}

// Shows what the face-down cards could have held: the group's entries minus the rewards already
// dealt, handed out at random.
void UIClosing::TurnAll()
{
    ListOf<Ref<gamedata::ConfigsData::TxtReward>> group = CardGroup(*this);
    // Works on a copy, because entries are removed below and the group itself must stay intact.
    auto left = tavrec::vm::New<tavrec::vm::corlib::List<Ref<gamedata::ConfigsData::TxtReward>>>();
    for (int32_t i = 0; group.Get() != nullptr && i < group->Count(); ++i)
        if (Ref<gamedata::ConfigsData::TxtReward> entry = group->Get(i); entry.Get() != nullptr)
            left->Add(entry);
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        Ref<msg::ItemList> reward = items->Get(i);
        for (int32_t at = 0; reward.Get() != nullptr && at < left->Count(); ++at)
            if (left->Get(at)->itemId == reward->get_Id() && left->Get(at)->num == reward->get_Num())
            {
                // One entry is removed per reward, so two equal rewards take out two equal
                // entries. A group of 5 with 3 matched rewards leaves 2 entries to reveal.
                left->RemoveAt(at);
                break;
            }
    }
    // A group with fewer entries than face-down cards leaves the rest face down.
    for (int32_t i = 0; i < itemCards->Count() && left->Count() > 0; ++i)
    {
        Ref<UIItemCard> card = itemCards->Get(i);
        if (!Object::op_Implicit(card) || recCard->Contains(card))
            continue;
        const int32_t pick = ovrinengine::Random::Range(0, left->Count());
        Ref<gamedata::ConfigsData::TxtReward> entry = left->Get(pick);
        // Taken out once drawn, so that one entry does not appear on two cards.
        left->RemoveAt(pick);
        card->PlayTurn(entry->itemId, entry->num, entry->showSlot);
        if (!Object::op_Implicit(this))
            return;
    }
    // Runs over recCard, which holds the cards dealt by TurnEvent; the ones revealed just above
    // are not added to it.
    for (int32_t i = 0; i < recCard->Count(); ++i)
        if (Ref<UIItemCard> card = recCard->Get(i); Object::op_Implicit(card))
            card->SetIcon();
}

void UIClosing::OnGoOn()
{
    ForgetOtherSection();
    UIGlobal::OnLoade(u"MainUI"_managed);
}

// Requests another run of the current section, for activity and dungeon battles; other types send
// nothing. The section is not forgotten here, as the request and the next result still need it.
void UIClosing::OnAgain()
{
    Ref<msg::Section> section = UIGlobal::curSection;
    Ref<networksendhandler::SendHandler> send = NetworkMgr::m_pSend;
    if (section.Get() == nullptr || send.Get() == nullptr)
        return;
    if (type == ClosingType::ACTIVITY)
    {
        gamelogin::Debuger::Log(tavrec::vm::corlib::Concat(section->get_SectionId()));
        send->SEND_CG_REQ_START_ACTION_FB(section->get_SectionId());
    }
    else if (type == ClosingType::DUNGEON)
    {
        send->SEND_CG_REQ_START_DUNGEON(section->get_SectionId());
    }
}

// Loads MainUI and records in backUI which screen the pressed shortcut stands for.
void UIClosing::OnBack()
{
    UIGlobal::OnLoade(u"MainUI"_managed);
    ForgetOtherSection();
    // The return screens of the four shortcuts.
    constexpr int32_t kTeam = 8, kEqIntensify = 12, kHeroAdvance = 13, kHeroLevelUp = 14, kInlay = 15;
    // UIButton::current is the button whose click is being handled, so it is meaningful just
    // during the callback. If it is null or matches none of the three tests for other screens, the
    // value falls back to kTeam unless it is the level-up button.
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    int32_t back = kTeam;
    if (pressed.Get() != nullptr)
    {
        if (Object::op_Equality(pressed, bt_eqIntensify))
            back = kEqIntensify;
        else if (Object::op_Equality(pressed, bt_heroAdvance))
            back = kHeroAdvance;
        else if (Object::op_Equality(pressed, bt_inlay))
            back = kInlay;
        else if (Object::op_Equality(pressed, bt_heroLevelUp))
            back = kHeroLevelUp;
    }
    UIBackMainScene::backUI = back;
}
}
