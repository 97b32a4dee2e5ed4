// The account, player data and item answers: the bag's merge and its obtained items, removals,
// the sale tip, the partial player changes with their gain tips and level-up, the login results
// with their tips and follow-up requests, and answers that come before their whole data set.

#include "Game/Login/LoginManager.tav.h"
#include "Game/Msg/Classes/ChangeHead.tav.h"
#include "Game/Msg/Classes/DeleteItem.tav.h"
#include "Game/Msg/Classes/ItemChange.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/MsgTip.tav.h"
#include "Game/Msg/Classes/PlayerChange.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <tuple>

using namespace answertest;
using gamenet::NetworkMgr;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// (NetId, ItemId, Num) of a stack.
using Stack = std::tuple<uint32_t, uint32_t, uint32_t>;

Ref<msg::Item> ItemOf(const Stack& stack)
{
    auto item = New<msg::Item>();
    item->set_NetId(std::get<0>(stack));
    item->set_ItemId(std::get<1>(stack));
    item->set_Num(std::get<2>(stack));
    return item;
}

// The order given is kept, because the merge and the comparisons in these tests depend on which
// stack comes first. An empty vector gives an empty list, never null.
ListOf<msg::Item> ListOfStacks(const std::vector<Stack>& stacks)
{
    auto list = New<corlib::List<Ref<msg::Item>>>();
    for (const Stack& stack : stacks)
        list->Add(ItemOf(stack));
    return list;
}

// Reads the held bag back in list order, so a comparison checks the order of the stacks as well as
// their counts. A record whose list is null reads as empty, but the record itself has to be held
// already.
std::vector<Stack> Bag()
{
    std::vector<Stack> stacks;
    Ref<msg::ItemData> bag = UIGlobal::itemData.Get();
    ListOf<msg::Item> items = bag->get_Items();
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::Item> item = items->Get(i);
        stacks.emplace_back(item->get_NetId(), item->get_ItemId(), item->get_Num());
    }
    return stacks;
}

// Puts a new record in place of the held one, so nothing an earlier case merged into the bag
// carries over.
void HoldBag(const std::vector<Stack>& stacks)
{
    auto bag = New<msg::ItemData>();
    bag->set_Items(ListOfStacks(stacks));
    UIGlobal::itemData = bag.Get();
}

// Replaces the held record with one that has just these three fields set. The new record is
// returned so that a test can set more on it, as the head icon test does.
Ref<msg::PlayerData> HoldPlayer(uint32_t lv, uint32_t gold, uint32_t silver)
{
    auto player = New<msg::PlayerData>();
    player->set_Lv(lv);
    player->set_Gold(gold);
    player->set_Silver(silver);
    UIGlobal::playerdata = player.Get();
    return player;
}

Ref<msg::PlayerData> Held()
{
    return UIGlobal::playerdata.Get();
}
}

// Each popup entry reads 0/ItemId/gain, with 0 where a stack would have its NetId. A known stack
// that rises from 3 to 5 gives 2, a new stack gives its whole count, and a stack that falls gives
// no entry. The bag takes the count from the answer in all these cases, because the answer carries
// the new total and not a difference.
TEST_F(Answers, AnItemChangeMergesIntoTheBagAndListsWhatWasObtained)
{
    struct Case
    {
        const char* name;
        std::vector<Stack> before;
        std::vector<Stack> change;
        std::vector<Stack> after;
        const char* obtained; // the popup's list, or "" for no popup
    };
    // In the row with two stacks, stack 1 falls from 10 to 5, yet a gain is listed: 5 is compared
    // with the 3 of stack 2, which gives 2. Stack 2 itself keeps its 3, since the merge into the
    // bag goes by NetId while the gain is looked up by ItemId.
    const Case cases[] = {
        {"count rose 3 to 5", {{1, 100, 3}}, {{1, 100, 5}}, {{1, 100, 5}}, "[0/100/2]"},
        {"count fell 5 to 3", {{1, 100, 5}}, {{1, 100, 3}}, {{1, 100, 3}}, ""},
        {"a new stack", {{1, 100, 5}}, {{2, 200, 4}}, {{1, 100, 5}, {2, 200, 4}}, "[0/200/4]"},
        // Measured against the first stack of the item holding fewer: the second one.
        {"two stacks of one item", {{1, 100, 10}, {2, 100, 3}}, {{1, 100, 5}}, {{1, 100, 5}, {2, 100, 3}}, "[0/100/2]"},
        {"several at once", {{1, 100, 3}}, {{1, 100, 4}, {3, 300, 1}}, {{1, 100, 4}, {3, 300, 1}}, "[0/100/1 0/300/1]"},
        {"an empty change", {{1, 100, 3}}, {}, {{1, 100, 3}}, ""},
    };
    UIGlobal::currentUI = UI::MAIN;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HoldBag(c.before);
        // Reading the recorded calls also empties the record, so this drops whatever came before
        // the answer under test.
        Calls();
        auto change = New<msg::ItemChange>();
        change->set_Items(ListOfStacks(c.change));
        Answer(20, change);
        EXPECT_EQ(Bag(), c.after);
        const auto popup = Matching(Calls(), "UIPopupManager.ShowGetItems");
        // The message after a passing check is not evaluated, so front() runs only when the popup
        // list has an entry.
        if (*c.obtained == 0)
            EXPECT_TRUE(popup.empty()) << popup.front();
        else
            EXPECT_EQ(popup, std::vector<std::string>{std::string("UIPopupManager.ShowGetItems(") + c.obtained + ")"});
    }
}

TEST_F(Answers, TheObtainedItemsPopupFollowsItsRules)
{
    struct Case
    {
        UI front;
        int lastRequest;
        bool loadRun;
        bool shown;
    };
    // The first row is the one that shows. Each of the next six changes one thing in it, the
    // screen in front, the last request or LoadRun, and each change alone is enough to keep the
    // popup away. The last row shows that another screen and another request do not block it by
    // themselves.
    const Case cases[] = {{UI::MAIN, 0, true, true},          {UI::FIGHTING, 0, true, false},
                          {UI::LOGIN, 0, true, false},        {UI::CHECKERBOARD, 0, true, false},
                          {UI::MAIN, 214, true, false},       {UI::MAIN, 220, true, false},
                          {UI::MAIN, 0, false, false},        {UI::BACKPACK, 17, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("screen " + std::to_string(int(c.front)) + " request " + std::to_string(c.lastRequest));
        // With an empty bag the one item sent is a gain of 1 in each row, so a missing popup can
        // only come from the three conditions set below.
        HoldBag({});
        UIGlobal::currentUI = c.front;
        NetworkMgr::msgId = c.lastRequest;
        gamedata::LocalData::get_instance()->LoadRun = c.loadRun;
        Calls();
        auto change = New<msg::ItemChange>();
        change->set_Items(ListOfStacks({{9, 900, 1}}));
        Answer(20, change);
        EXPECT_EQ(Matching(Calls(), "UIPopupManager.ShowGetItems").size(), c.shown ? 1u : 0u);
    }
}

TEST_F(Answers, ABagWithoutItsListIsMadeEmptyFirst)
{
    // Before any item data: the start record, and one whose list is missing.
    for (bool startRecord : {true, false})
    {
        // The first pass takes the record as the fixture leaves it. The second puts in one whose
        // Items was never set, so the merge has to make the list before it can add the stack.
        if (!startRecord)
            UIGlobal::itemData = New<msg::ItemData>().Get();
        auto change = New<msg::ItemChange>();
        change->set_Items(ListOfStacks({{4, 400, 2}}));
        Answer(20, change);
        EXPECT_EQ(Bag(), (std::vector<Stack>{{4, 400, 2}}));
        // The removal works on the record the change has just filled and names the stack by NetId
        // alone. The bag must then be empty.
        auto removal = New<msg::DeleteItem>();
        removal->set_NetId(4);
        Answer(21, removal);
        EXPECT_TRUE(Bag().empty());
    }
}

TEST_F(Answers, ADeletionRemovesTheStackOrNothingFromTheBagAndItsIndex)
{
    auto bag = Make<gameui::UIBackSackManager>();
    Open(UI::BACKPACK);
    struct Case
    {
        uint32_t netId;
        std::vector<Stack> after;
        bool removed;
    };
    // NetId 2 belongs to the stack of item 200, so that stack goes and its neighbours keep their
    // order. NetId 77 is not in the bag, so all three stacks stay.
    const Case cases[] = {{2, {{1, 100, 1}, {3, 300, 3}}, true}, {77, {{1, 100, 1}, {2, 200, 2}, {3, 300, 3}}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.netId);
        HoldBag({{1, 100, 1}, {2, 200, 2}, {3, 300, 3}});
        // The index is a second structure beside the bag and is built here from the record just
        // held. It has to be rebuilt in each pass, or the second case would start without the
        // entry the first one removed.
        gameui::UIBackSack::InitItem(gameui::UIGlobal::itemData);
        auto removal = New<msg::DeleteItem>();
        removal->set_NetId(c.netId);
        Answer(21, removal);
        EXPECT_EQ(Bag(), c.after);
        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> index = gameui::UIBackSack::items;
        // The index is keyed by ItemId, so the check asks for 200 although the removal named NetId
        // 2.
        EXPECT_EQ(!index->ContainsKey(200), c.removed) << "the bag's index follows the removal";
    }
    (void)bag;
}

TEST_F(Answers, AfterASaleTheBagTellsTheMoney)
{
    auto box = Make<gameui::UIBoxManager>();
    auto bag = Make<gameui::UIBackSackManager>();
    Open(UI::BACKPACK);
    // A sale can be answered in two ways: with the smaller count of a stack that is left, here 5
    // down to 2, or with the removal of the whole stack. The tip has to come after either one.
    for (int answer : {20, 21})
    {
        SCOPED_TRACE(answer);
        // Only request 17 brings the tip. Request 16 runs through the same answers with the same
        // money waiting and must stay silent, so the tip hangs on the last request and not on
        // saleGetMoney being set.
        for (int request : {17, 16})
        {
            HoldBag({{1, 100, 5}});
            bag->saleGetMoney = 350;
            NetworkMgr::msgId = request;
            Calls();
            if (answer == 20)
            {
                auto change = New<msg::ItemChange>();
                change->set_Items(ListOfStacks({{1, 100, 2}}));
                Answer(20, change);
            }
            else
            {
                auto removal = New<msg::DeleteItem>();
                removal->set_NetId(1);
                Answer(21, removal);
            }
            EXPECT_EQ(Has(Calls(), "UIBoxManager.CommonTips(11400,350)"), request == 17);
        }
    }
    (void)box;
}

TEST_F(Answers, APlayerChangeSetsWhatItCarriesWithGainTipsWhereTheyShow)
{
    Make<gameui::UIBoxManager>();
    auto main = Make<gameui::UIMainMessage>();
    Open(UI::MAIN);
    struct Case
    {
        const char* name;
        UI front;
        int lastRequest;
        uint32_t gold;
        bool tip;
    };
    // The held gold is 100, so 150 is a gain of 50 and that difference is what the tip names. A
    // lower or equal amount gives no tip, and neither does a gain in or before a battle or after
    // request 214.
    const Case cases[] = {
        {"higher in the main city", UI::MAIN, 0, 150, true},
        {"higher in a battle", UI::FIGHTING, 0, 150, false},
        {"higher before a battle", UI::FIGHTREADY, 0, 150, false},
        {"higher after the roulette", UI::MAIN, 214, 150, false},
        {"lower", UI::MAIN, 0, 50, false},
        {"the same", UI::MAIN, 0, 100, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HoldPlayer(5, 100, 1000);
        UIGlobal::currentUI = c.front;
        NetworkMgr::msgId = c.lastRequest;
        Calls();
        Msg::PlayerChange change;
        // Only gold is set, so the message carries no silver at all. The handler must tell an
        // absent field from a zero, or the held 1000 silver would be lost.
        change.set_gold(c.gold);
        Answer(33, change);
        EXPECT_EQ(Held()->get_Gold(), c.gold);
        EXPECT_EQ(Held()->get_Silver(), 1000u) << "a field not carried stays";
        const auto calls = Calls();
        // The label is refreshed in every row, even when the amount is the same, because the
        // refresh follows the presence of the field and the tip follows the gain.
        EXPECT_TRUE(Has(calls, "UIMainMessage.UpdateGold"));
        EXPECT_EQ(Has(calls, "UIBoxManager.CommonTips([00ff66]获得50金币)"), c.tip);
    }
    (void)main;
}

TEST_F(Answers, APlayerChangeWithoutFieldsChangesAndRefreshesNothing)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIMainMessage>();
    Open(UI::MAIN);
    HoldPlayer(5, 100, 1000);
    Answer(33, Msg::PlayerChange());
    EXPECT_EQ(Held()->get_Lv(), 5u);
    EXPECT_EQ(Held()->get_Gold(), 100u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Answers, ALevelChangeStartsThePopupUnlessTheRollerIsInFront)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIMainMessage>();
    Make<gameui::UIGuide>();
    Open(UI::MAIN);
    struct Case
    {
        uint32_t lv;
        UI front;
        bool popup;
        bool checks;
    };
    // The player starts at level 5. Level 6 gives the popup and the guide check in the main city,
    // but only the guide check when the roller is in front. Level 5 again is no change and gives
    // neither.
    const Case cases[] = {{6, UI::MAIN, true, true}, {5, UI::MAIN, false, false}, {6, UI::LUCKYROOLER, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lv) + " in front of " + std::to_string(int(c.front)));
        HoldPlayer(5, 100, 1000);
        // The flag stays set once the popup has started, so without this the second row would
        // still read true from the first.
        UIGlobal::isLvUpNow = false;
        UIGlobal::currentUI = c.front;
        Calls();
        Msg::PlayerChange change;
        change.set_lv(c.lv);
        Answer(33, change);
        EXPECT_EQ(Held()->get_Lv(), c.lv);
        const auto calls = Calls();
        EXPECT_EQ(Has(calls, "UIBoxManager.PlayerLvUp"), c.popup);
        EXPECT_EQ(UIGlobal::isLvUpNow, c.popup);
        EXPECT_EQ(Has(calls, "UIGuide.CheckID3020"), c.checks);
        // The main city's level label is refreshed whether or not the level changed.
        EXPECT_TRUE(Has(calls, "UIMainMessage.UpdateLv"));
        EXPECT_TRUE(Has(calls, "UIMainMessage.SetMainLabel"));
    }
}

TEST_F(Answers, TheLoginResultsTipAndFollowUp)
{
    Make<gameui::UIBoxManager>();
    struct Case
    {
        int32_t result;
        const char* tip; // "" for none
        int followUp;    // the request queued after, 0 for none
    };
    // Results 1 to 3 have their own tips and queue nothing. The values outside 0 to 3, here -1 and
    // 9, share one tip and queue request 7. Success has no tip and queues request 8.
    const Case cases[] = {{0, "", 8},
                          {1, "UIBoxManager.CommonTips(游戏异常错误！请关闭游戏重新登录)", 0},
                          {2, "UIBoxManager.CommonTips(用户名错误)", 0},
                          {3, "UIBoxManager.CommonTips(密码错误)", 0},
                          {-1, "UIBoxManager.CommonTips(服务器异常，请关闭游戏重新登录)", 7},
                          {9, "UIBoxManager.CommonTips(服务器异常，请关闭游戏重新登录)", 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // The last request is set to 0 so that a 0 after the answer proves nothing was queued. The
        // account id and the relogin flag are set again for the same reason.
        NetworkMgr::msgId = 0;
        UIGlobal::AccID = 0;
        manager->relogin = true;
        Calls();
        auto login = New<msg::Login>();
        login->set_Result(c.result);
        login->set_Accid(4242);
        Answer(2, login);
        const auto tips = Matching(Calls(), "UIBoxManager.CommonTips");
        if (*c.tip == 0)
            EXPECT_TRUE(tips.empty());
        else
            EXPECT_EQ(tips, std::vector<std::string>{c.tip});
        EXPECT_EQ(int(NetworkMgr::msgId), c.followUp);
        EXPECT_EQ(UIGlobal::AccID, c.result == 0 ? 4242u : 0u);
        EXPECT_EQ(manager->relogin, c.result != 0) << "a success ends the relogin";
    }
}

TEST_F(Answers, ASuccessfulLoginLeavesTheLoginPanelsUnlessItIsARelogin)
{
    auto login = Make<gamelogin::LoginManager>();
    manager->Account = String::New("acct-1");
    for (bool relogin : {false, true})
    {
        SCOPED_TRACE(relogin);
        // The saved account and the panel's name are cleared in each pass, because the first pass
        // fills both and the relogin pass has to show that they stay empty.
        nettest::Preferences::Clear();
        login->Accaname = nullptr;
        manager->relogin = relogin;
        manager->AccType = 1;
        Msg::Login answer;
        answer.set_result(0);
        answer.set_accid(31);
        Answer(2, answer);
        // The account is saved and shown on the auto-login panel unless this is a relogin.
        EXPECT_EQ(nettest::Preferences::Has("Account") ? nettest::Preferences::Get("Account") : "", relogin ? "" : "acct-1");
        EXPECT_EQ(login->Accaname.Get() != nullptr ? String::ToUtf8(login->Accaname.Get()) : "", relogin ? "" : "acct-1");
        // A plain login moves AccType from 1 to 2. A relogin keeps the 1, though it ends its own
        // flag and queues request 8 just the same.
        EXPECT_EQ(manager->AccType, relogin ? 1 : 2);
        EXPECT_FALSE(manager->relogin);
        EXPECT_EQ(int(NetworkMgr::msgId), 8);
    }
}

TEST_F(Answers, ThePlayerDataReplacesAndLoadsTheCityOnlyFromTheLoginScreen)
{
    for (UI front : {UI::LOGIN, UI::MAIN, UI::HERO})
    {
        SCOPED_TRACE(int(front));
        UIGlobal::currentUI = front;
        Calls();
        auto player = New<msg::PlayerData>();
        // The amount differs from screen to screen, so a record left from the pass before cannot
        // pass for the new one. The added 1 keeps it from being the zero of an unset field.
        player->set_Gold(uint32_t(front) + 1);
        Answer(8, player);
        EXPECT_EQ(Held()->get_Gold(), uint32_t(front) + 1);
        EXPECT_EQ(Has(Calls(), "UIGlobal.OnLoade2(MainUI)"), front == UI::LOGIN);
        // The switch waits for the connection manager's frame to end, after every answer of it.
        EXPECT_EQ(UIGlobal::isLoadPending, front == UI::LOGIN);
        if (front == UI::LOGIN)
            EXPECT_EQ(String::ToUtf8(UIGlobal::LoadMap.Get()), "MainUI");
        // No frame ends in this test, so the pending load of the login pass has to be taken back
        // by hand before the next screen is checked.
        UIGlobal::isLoadPending = false;
    }
}

TEST_F(Answers, PartialPlayerAnswersBeforeThePlayerDataAreLoggedAndSkipped)
{
    Make<gameui::UIMainMessage>();
    Open(UI::MAIN);
    Msg::PlayerChange change;
    change.set_gold(5);
    Answer(33, change);
    auto head = New<msg::ChangeHead>();
    head->set_Id(3);
    Answer(28, head);
    // No player record is made to hold the partial data, unlike the bag, which is made when it is
    // missing.
    EXPECT_EQ(Held().Get(), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(nettest::LogLines::Contains("ID_PlayerChange before the player data: skipped"));
    EXPECT_TRUE(nettest::LogLines::Contains("ChangeHead before the player data: skipped"));
}

TEST_F(Answers, AServerTipShowsItsRowWithItsParameters)
{
    Make<gameui::UIBoxManager>();
    auto tip = New<msg::MsgTip>();
    tip->set_Tip(1203);
    auto values = New<corlib::List<StringRef>>();
    values->Add(String::New("a"));
    values->Add(String::New("b"));
    tip->set_Value(values);
    Answer(22, tip);
    // The whole record is compared: one tip and nothing else, with the row's number first and the
    // parameters in the order they were sent.
    EXPECT_EQ(Calls(), std::vector<std::string>{"UIBoxManager.CommonTips(1203,[a,b])"});
}

TEST_F(Answers, ABodyThatDoesNotDecodeLeavesTheStateAsItWas)
{
    HoldBag({{1, 100, 3}});
    HoldPlayer(5, 100, 1000);
    // A length-delimited field that runs past the end, under each handled id.
    const uint8_t broken[] = {0x0a, 0x7f, 0x08};
    auto body = ArrayOf<uint8_t>::New(3);
    std::copy(std::begin(broken), std::end(broken), body->Data());
    for (int id : {2, 6, 8, 10, 20, 21, 22, 28, 33})
    {
        SCOPED_TRACE(id);
        // Decoding has to fail before the handler writes anything. The same bag and player are
        // held through all the ids, so a partial write under one of them is seen at once.
        EXPECT_THROW(Answer(id, body), TavrecExceptionWrapper);
        EXPECT_EQ(Bag(), (std::vector<Stack>{{1, 100, 3}}));
        EXPECT_EQ(Held()->get_Gold(), 100u);
    }
}

// A change of head is stored; while the city is open its HUD and the own info panel, when loaded,
// redraw their head icons (the panel's rows are left as they are).
TEST_F(Answers, AChangeOfHeadIsStoredAndRedrawnByTheCitysHeadsWhileTheCityIsOpen)
{
    Make<gameui::UIMainMessage>();
    Make<gameui::UIPlayerInfoMessage>();
    for (bool cityOpen : {true, false})
    {
        SCOPED_TRACE(cityOpen);
        HoldPlayer(20, 0, 0)->set_HeadIcon(11);
        // The list of open screens outlasts a pass, so it is emptied first. Otherwise the second
        // pass would still find the city open from the first.
        Ref<corlib::List<UI>> open = UIGlobal::openUI;
        open->Clear();
        if (cityOpen)
            Open(UI::MAIN);
        Calls();
        auto head = New<msg::ChangeHead>();
        head->set_Id(12);
        Answer(28, head);
        EXPECT_EQ(Held()->get_HeadIcon(), 12u);
        // Both screens exist in both passes, so the empty list of the second one shows that being
        // loaded is not enough: the city must be open. The HUD redraws before the panel.
        EXPECT_EQ(Calls(), cityOpen ? (std::vector<std::string>{"UIMainMessage.SetHeatIcon", "UIPlayerInfoMessage.SetHeadIcon"})
                                    : std::vector<std::string>{});
    }
}
