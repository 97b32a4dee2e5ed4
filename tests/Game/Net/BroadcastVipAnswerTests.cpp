// The broadcast answer and its loop and the VIP record: broadcasts queued and shown one every 10 s
// by a single chain, a chain started only while no broadcast line shows; the VIP record taking
// only the fields present, each with its screens. (The team room's chat sign is the team hall's
// tests'.)

#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Shop/UIVipShop.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <functional>
#include <set>

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// The scene's half of the engine, which belongs to the player: the paths of the objects present,
// one stand-in object for any of them, and the coroutines started, for the test to step.
std::set<std::string>& PresentPaths()
{
    // Shared by the whole program because FindCall is a plain function without a fixture to ask;
    // SetUp and TearDown empty it so that no path passes from one test to the next.
    static std::set<std::string> paths;
    return paths;
}

tavrec::gc::Root<ovrinengine::GameObject>& SceneObject()
{
    // Held through a gc root, not a plain pointer: the object is made once, in the first SetUp,
    // and handed out in later tests, so it must outlive any collection in between.
    static tavrec::gc::Root<ovrinengine::GameObject> object;
    return object;
}

// The fixture's own record of started coroutines, by reference. Nothing runs them on its own here;
// a chain moves only when a test calls Step on it.
tavrec::gc::ScannedVector<corlib::IEnumerator*>& Started()
{
    return nettest::EngineCalls::StartedCoroutines();
}

ovrinengine::MonoBehaviour*& StartedOn()
{
    return nettest::EngineCalls::LastCoroutineOwner();
}

void NoNativeObject(ovrinengine::GameObject*, TavrecString*) {}

ovrinengine::GameObject* FindCall(TavrecString* path)
{
    // A path that is not present gives null, which is how the answer learns that no broadcast line
    // shows. Any present path gives the same object, since only null or not matters.
    return PresentPaths().count(String::ToUtf8(path)) != 0 ? SceneObject().Get() : nullptr;
}

// Must match the path the answer looks up, letter for letter. With any other text the lookup gives
// null and a showing line would count as none.
constexpr const char* kLabel = "UIMessageBox/BoxPanel/BroadcastLabel(Clone)";

class BroadcastVipAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        static const bool installed = [] {
            using tavrec::vm::InternalCalls;
            InternalCalls::Add("OvrinEngine.GameObject::Internal_CreateGameObject(OvrinEngine.GameObject,System.String)",
                               reinterpret_cast<const void*>(&NoNativeObject));
            SceneObject() = New<ovrinengine::GameObject>(String::New(kLabel)).Get();
            return true;
        }();
        (void)installed;
        TestSceneFinder() = &FindCall;
        PresentPaths().clear();
        Started().clear();
        StartedOn() = nullptr;
    }
    void TearDown() override
    {
        PresentPaths().clear();
        Started().clear();
        Answers::TearDown();
    }

    // Type and colour are fixed, as the tests look only at the text, the queue and the chains.
    void Broadcast(const std::string& text)
    {
        Msg::BroadCast broadcast;
        broadcast.set_type(1);
        broadcast.set_content(text);
        broadcast.set_color("ff0000");
        Answer(66, broadcast);
    }
    // The texts still waiting, oldest first.
    static std::vector<std::string> Waiting()
    {
        std::vector<std::string> texts;
        // A missing queue reads as no texts, so the tests can call this whether or not a broadcast
        // has created one.
        Ref<corlib::List<StringRef>> waiting = UIGlobal::broadcastList;
        for (int32_t i = 0; waiting.Get() != nullptr && i < waiting->Count(); ++i)
            texts.push_back(String::ToUtf8(waiting->Get(i)));
        return texts;
    }
    // One step of a started chain as the engine takes it: true while it goes on, after which it
    // waits the seconds it asked for.
    static bool Step(corlib::IEnumerator* chain, float* waits = nullptr)
    {
        // The chain is held here while it runs: its MoveNext may start the next run, which adds to
        // the very list the pointer was read from.
        Ref<corlib::IEnumerator> routine = chain;
        if (!routine->MoveNext())
            return false;
        Ref<ovrinengine::WaitForSeconds> wait = tavrec::vm::As<ovrinengine::WaitForSeconds>(routine->get_Current());
        if (waits != nullptr)
            *waits = wait.Get() != nullptr ? wait->m_Seconds : -1.0f;
        return true;
    }
};
}

TEST_F(BroadcastVipAnswers, TwoBroadcastsWithNoLineShowingStartOneChainShowingOneEveryTenSeconds)
{
    // Needed for a chain to start at all; without a box manager a broadcast is just queued.
    auto box = Make<gameui::UIBoxManager>();
    Broadcast("first");
    ASSERT_EQ(Started().size(), 1u) << "the first starts the chain";
    EXPECT_EQ(StartedOn(), manager.Get()) << "on the dispatcher's behaviour";
    float waits = 0;
    // The first step takes the text off the queue, shows it and then asks for the 10 s, so the
    // queue is already empty during the wait.
    ASSERT_TRUE(Step(Started()[0], &waits));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIBoxManager.Broadcast(first)"})) << "shown at once";
    EXPECT_EQ(waits, 10.0f);
    EXPECT_TRUE(Waiting().empty());
    // The line it made shows now: the second only joins the queue.
    PresentPaths().insert(kLabel);
    Broadcast("second");
    EXPECT_EQ(Started().size(), 1u);
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"second"}));
    EXPECT_TRUE(Calls().empty()) << "shown only after the wait";
    // Its wait over, a run starts the next run of the chain on the box manager and ends.
    EXPECT_FALSE(Step(Started()[0]));
    // Each run shows at most one text. The second step of run 0 starts run 1 and returns false, so
    // the count grows from 1 to 2 while the finished run stays in the list.
    ASSERT_EQ(Started().size(), 2u);
    // The first run was started on the dispatcher's manager, the following ones on the box
    // manager.
    EXPECT_EQ(StartedOn(), box.Get());
    ASSERT_TRUE(Step(Started()[1], &waits));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIBoxManager.Broadcast(second)"}));
    EXPECT_EQ(waits, 10.0f);
    EXPECT_FALSE(Step(Started()[1]));
    // Run 1 starts a successor even though nothing waits any more. That third run finds the queue
    // empty and ends without showing a text or starting another, so two broadcasts take three
    // runs.
    ASSERT_EQ(Started().size(), 3u);
    EXPECT_FALSE(Step(Started()[2])) << "the chain ends with the queue empty";
    EXPECT_EQ(Started().size(), 3u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(BroadcastVipAnswers, ABroadcastStartsAChainOnlyWhenNoLineShowsAndABoxManagerIsThere)
{
    struct Case
    {
        const char* name;
        bool box;
        bool lineShowing;
        size_t chains;
    };
    const Case cases[] = {
        {"no line", true, false, 1},
        {"a line showing", true, true, 0},
        {"no box manager", false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one SetUp, so what the answer looks at is put back by hand: the globals
        // with the queue, the started chains, the present paths and, below, the box manager.
        UIGlobal::Reset();
        Started().clear();
        PresentPaths().clear();
        // Set directly, since one case needs it to be null.
        gameui::UIBoxManager::instance = c.box ? New<gameui::UIBoxManager>().Get() : nullptr;
        if (c.lineShowing)
            PresentPaths().insert(kLabel);
        Broadcast("news");
        EXPECT_EQ(Started().size(), c.chains);
        EXPECT_EQ(Waiting(), (std::vector<std::string>{"news"})) << "queued in every case";
    }
    // Leaves no box manager in the static, whichever case stands last in the table.
    gameui::UIBoxManager::instance = nullptr;
}

TEST_F(BroadcastVipAnswers, AChainOverAnEmptyQueueEndsAtOnceAndAMissingQueueOrTextIsMadeEmpty)
{
    auto box = Make<gameui::UIBoxManager>();
    // The chain is taken straight from the box manager, without an answer, so it meets a queue
    // into which nothing was put.
    Ref<corlib::IEnumerator> chain = box->Broadcast();
    EXPECT_FALSE(chain->MoveNext());
    EXPECT_TRUE(Calls().empty());
    // With the queue null, the answer has to create one before adding. The chain it then starts is
    // never stepped, so "late" is still waiting at the end.
    UIGlobal::broadcastList = nullptr;
    Broadcast("late");
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"late"}));
    // One without a text queues an empty line.
    PresentPaths().insert(kLabel);
    // The label is present, so this answer can only join the queue; its unset content arrives as
    // "" and still takes a place after "late".
    Answer(66, Msg::BroadCast());
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"late", ""}));
}

namespace
{
// The record each case starts from, read back by HeldVip as "1 6 2 3 4 5 6 7 8 9 10".
Msg::PlayerData PeerPlayer()
{
    Msg::PlayerData player;
    // The player's level, 12, differs from the VIP level, 1, so taking one for the other would
    // show.
    player.set_lv(12);
    Msg::VipInfo* vip = player.mutable_vip();
    vip->set_lv(1);
    vip->set_rmb(6.0f);
    vip->set_silver(2);
    vip->set_power(3);
    vip->set_fb(4);
    vip->set_bsmon(5);
    vip->set_bwmon(6);
    vip->set_sjmon(7);
    vip->set_arenanum(8);
    vip->set_dateprize(9);
    vip->set_lvprize(10);
    return player;
}

// "Lv Rmb Silver Power Fb BsMon BwMon SjMon ArenaNum DatePrize LvPrize" of the held record.
std::string HeldVip()
{
    // Needs player data with a VIP record already held; neither is checked for null. Rmb is a
    // float cut to a whole number for the text, so the cases use whole amounts.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::VipInfo> vip = player->get_Vip();
    std::string text;
    for (uint32_t value : {vip->get_Lv(), uint32_t(vip->get_Rmb()), vip->get_Silver(), vip->get_Power(), vip->get_Fb(),
                           vip->get_BsMon(), vip->get_BwMon(), vip->get_SjMon(), vip->get_ArenaNum(),
                           vip->get_DatePrize(), vip->get_LvPrize()})
        text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
}
}

TEST_F(BroadcastVipAnswers, TheVipRecordTakesThePresentFieldsWithTheirScreens)
{
    Make<gameui::UIMainMessage>();
    Make<gameui::UIVipShop>();
    auto hub = Make<gameui::UIOpenServiceActivity>();
    Make<gameui::UIOpenSerLoopPay>();
    Make<gameui::UIOpenSerAddPay>();
    struct Case
    {
        const char* name;
        // Sets just the fields the case is about. The others stay absent from the message, and
        // absent must mean "keep the held value".
        std::function<void(Msg::VipInfo&)> fill;
        std::vector<UI> open;
        bool loopPage;
        bool addPage;
        std::string held;
        std::vector<std::string> calls;
    };
    const std::string start = "1 6 2 3 4 5 6 7 8 9 10";
    // Presence drives both the record and the calls. The first row has screens open but no field,
    // hence no call. A top-up refreshes the activity page showing, then the two signs, then the
    // main screen's. With level and top-up together the top-up's call comes first, though the
    // level is set first in the message.
    const Case cases[] = {
        {"nothing", [](Msg::VipInfo&) {}, {UI::MAIN, UI::VIP, UI::OPENSERVICEACTIVITY}, true, true, start, {}},
        {"only LvPrize, the shop open", [](Msg::VipInfo& v) { v.set_lvprize(3); }, {UI::MAIN, UI::VIP}, false, false,
         "1 6 2 3 4 5 6 7 8 9 3", {"UIVipShop.Init"}},
        {"only LvPrize, the shop closed", [](Msg::VipInfo& v) { v.set_lvprize(3); }, {UI::MAIN}, false, false,
         "1 6 2 3 4 5 6 7 8 9 3", {}},
        {"level", [](Msg::VipInfo& v) { v.set_lv(4); }, {UI::MAIN}, false, false, "4 6 2 3 4 5 6 7 8 9 10",
         {"UIMainMessage.UpdateVip"}},
        {"top-up, the loop page showing", [](Msg::VipInfo& v) { v.set_rmb(30.0f); }, {UI::MAIN, UI::OPENSERVICEACTIVITY},
         true, false, "1 30 2 3 4 5 6 7 8 9 10",
         {"UIOpenSerLoopPay.UpdateMsg", "UIOpenServiceActivity.UpdateAddSign", "UIOpenServiceActivity.UpdateLoopSign",
          "UIMainMessage.SetOpenServicesSing"}},
        {"top-up, the add page only", [](Msg::VipInfo& v) { v.set_rmb(30.0f); }, {UI::OPENSERVICEACTIVITY}, false, true,
         "1 30 2 3 4 5 6 7 8 9 10",
         {"UIOpenSerAddPay.UpdateMsg", "UIOpenServiceActivity.UpdateAddSign", "UIOpenServiceActivity.UpdateLoopSign"}},
        {"top-up and level: in the record's order", [](Msg::VipInfo& v) { v.set_lv(2); v.set_rmb(12.0f); },
         {UI::MAIN}, false, false, "2 12 2 3 4 5 6 7 8 9 10",
         {"UIMainMessage.SetOpenServicesSing", "UIMainMessage.UpdateVip"}},
        {"the counters, zero is a value",
         [](Msg::VipInfo& v) {
             // Zero set explicitly still counts as present: silver goes from 2 to 0, while level,
             // top-up and LvPrize, which are not set, keep 1, 6 and 10.
             v.set_silver(0);
             v.set_power(20);
             v.set_fb(21);
             v.set_bsmon(22);
             v.set_bwmon(23);
             v.set_sjmon(24);
             v.set_arenanum(25);
             v.set_dateprize(26);
         },
         {}, false, false, "1 6 0 20 21 22 23 24 25 26 10", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Puts the full starting record back, so changes from the previous case do not carry over.
        Answer(8, PeerPlayer());
        Ref<corlib::List<UI>> open = UIGlobal::openUI;
        // Screens opened by the previous case would otherwise still count as open and add their
        // calls.
        open->Clear();
        for (UI screen : c.open)
            Open(screen);
        // The page shown is the selected one; neither flag selects a third page.
        using Type = gameui::UIOpenServiceActivity::ActivityType;
        // With both flags set the loop page wins, as in the first row; one page at most can be
        // selected.
        hub->aType = c.loopPage ? Type::LoopPay : c.addPage ? Type::AddPay : Type::DayPay;
        // Empties the record of calls made so far, the player data answer's among them, so the
        // comparison below sees only those of answer 76.
        Calls();
        Msg::VipInfo vip;
        c.fill(vip);
        Answer(76, vip);
        EXPECT_EQ(HeldVip(), c.held);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(BroadcastVipAnswers, AVipAnswerBeforeThePlayerDataIsSkipped)
{
    UIGlobal::playerdata = nullptr;
    Msg::VipInfo vip;
    vip.set_lv(3);
    Answer(76, vip);
    // The skipped answer must not create player data of its own just to hold the VIP record.
    EXPECT_EQ(UIGlobal::playerdata.Get(), nullptr);
    EXPECT_TRUE(nettest::LogLines::Contains("ID_VipInfo before its data set: skipped"));
    // Player data without a VIP record gets one.
    Msg::PlayerData player;
    player.set_lv(2);
    // This player data has no VIP record, so the next answer has to create one instead of filling
    // in an existing one.
    Answer(8, player);
    Answer(76, vip);
    Ref<msg::PlayerData> held = UIGlobal::playerdata;
    // An assert, because the next line reads through this reference. The 3 expected there is the
    // VIP level of the answer, not the player's level of 2.
    ASSERT_NE(held->get_Vip().Get(), nullptr);
    EXPECT_EQ(held->get_Vip()->get_Lv(), 3u);
}

