// The tips and boxes service: tips one a second, held under a tutorial dialogue, the tips table's
// placeholders filled (and left as written without a value), the waiting box, the broadcast chain,
// the boss result box without its prefab, a second manager; and the shared UI constants.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Popups/UIPlayerLvUpBox.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIBoxManager;
using gameui::UIGlobal;

class BoxManagerTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        BindKeepAcrossLoads();
        KeptAcrossLoads() = 0;
        UIGlobal::Reset();
        m_Rows = ConfigsData::cfg_boxTip;
        auto rows = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::UIBoxTips>>>();
        for (auto [id, text] : {std::pair<uint32_t, const char*>{101, "获得{0}金币"}, {102, "{0}和{3}"}, {103, "{{0}}是{0,4}|{0,-3}|"},
                                {104, "{0:N}与{x}"}})
        {
            auto row = tavrec::vm::New<ConfigsData::UIBoxTips>();
            row->id = id;
            row->cncontent = Text(text);
            rows->Add(id, row);
        }
        ConfigsData::cfg_boxTip = rows;

        m_Root = MakeObject("UIMessageBox").Get();
        m_Boxes = MakePanel("BoxPanel", 0, m_Root.Get()).Get();
        m_Tip = MakeObject("Tip").Get();
        Add<uikit::UILabel>(m_Tip.Get());
        m_Tip->SetActive(false);
        m_Waiting = MakePanel("Reconnect", 0, m_Root.Get())->get_gameObject().Get();
        m_Waiting->SetActive(false);
        m_Manager = Add<UIBoxManager>(m_Root.Get()).Get();
        m_Manager->commonTips = m_Tip.Get();
        m_Manager->broadcastTips = m_Tip.Get();
        m_Manager->reconnectGo = m_Waiting.Get();
        Frame(); // Start finds the box panel
    }
    void TearDown() override
    {
        ConfigsData::cfg_boxTip = m_Rows.Get();
        UIBoxManager::instance = nullptr;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    // The texts of the tips and lines shown so far, in order.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        Ref<engine::Transform> boxes = m_Boxes->get_transform();
        for (int i = 0; i < boxes->get_childCount(); ++i)
            texts.push_back(Utf8(boxes->GetChild(i)->get_gameObject()->GetComponent<uikit::UILabel>()->get_text()));
        return texts;
    }
    tavrec::vm::ArrayRef<TavrecString> Values(std::initializer_list<const char*> values)
    {
        auto array = tavrec::vm::ArrayOf<Ref<TavrecString>>::New(int32_t(values.size()));
        int i = 0;
        for (const char* value : values)
            array->Set(i++, Text(value));
        return array;
    }

    tavrec::gc::Root<engine::GameObject> m_Root, m_Tip, m_Waiting;
    tavrec::gc::Root<uikit::UIPanel> m_Boxes;
    tavrec::gc::Root<UIBoxManager> m_Manager;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::UIBoxTips>>> m_Rows;
};

TEST_F(BoxManagerTest, TipsQueuedInOneFrameShowOneASecondInOrder)
{
    UIGlobal::curDepth = 30;
    for (const char* text : {"a", "b", "[00ff66]c[-]"})
        m_Manager->CommonTips(Text(text));
    std::vector<int> shownAt;
    for (int frame = 1; frame <= 24; ++frame)
    {
        const size_t before = Shown().size();
        Frame();
        if (Shown().size() > before)
            shownAt.push_back(frame);
    }
    // 1 s is 8 frames of the stepped clock.
    EXPECT_EQ(shownAt, (std::vector<int>{1, 9, 17}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "[00ff66]c[-]"}));
    EXPECT_TRUE(PendingTips().empty());
    EXPECT_EQ(m_Boxes->get_depth(), 70);
    Ref<engine::Transform> tip = m_Boxes->get_transform()->GetChild(0);
    EXPECT_EQ(tip->get_localPosition().x, 1.0f);
    EXPECT_EQ(tip->get_localScale().z, 1.0f);
}

TEST_F(BoxManagerTest, TipsWaitWhileATutorialDialogueIsOnScreen)
{
    UIGlobal::isGuideDialouge = true;
    m_Manager->CommonTips(Text("first"));
    m_Manager->CommonTips(Text("second"));
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_TRUE(Shown().empty());
    UIGlobal::isGuideDialouge = false;
    Frame();
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"second"});
}

TEST_F(BoxManagerTest, TheTipsTablesPlaceholdersAreFilledOrLeftAsWritten)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        std::vector<const char*> values;
        bool byIdAlone;
        const char* queued; // null: nothing queued
        size_t unfilledLogs;
    };
    const Case cases[] = {
        {"by id alone the placeholder stays", 101, {}, true, "获得{0}金币", 0},
        {"one value", 101, {"50"}, false, "获得50金币", 0},
        {"fewer values than placeholders", 102, {"a"}, false, "a和{3}", 1},
        {"no values at all", 102, {}, false, "{0}和{3}", 1},
        {"escaped braces and alignment", 103, {"ab"}, false, "{0}是  ab|ab |", 0},
        {"a format is read, a bad placeholder stays", 104, {"7"}, false, "7与{x}", 1},
        {"a missing id queues nothing", 999, {"x"}, false, nullptr, 0},
        {"a missing id by id alone", 998, {}, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        UIGlobal::commonTips->Clear();
        if (c.byIdAlone)
            m_Manager->CommonTips(c.id);
        else if (c.values.size() == 1)
            m_Manager->CommonTips(c.id, Text(c.values[0]));
        else
            m_Manager->CommonTips(c.id, tavrec::vm::ArrayRef<TavrecString>(tavrec::vm::ArrayOf<Ref<TavrecString>>::New(0)));
        EXPECT_EQ(PendingTips(), c.queued != nullptr ? std::vector<std::string>{c.queued} : std::vector<std::string>{});
        EXPECT_EQ(log.CountMessagesContaining("Msgtip " + std::to_string(c.id) + ": placeholders without a value"), c.unfilledLogs);
        // The missing id: a warning and the same text as a plain line.
        EXPECT_EQ(log.CountMessagesContaining("Can't Find The TipsId:" + std::to_string(c.id)), c.queued == nullptr ? 2u : 0u);
    }
    // The array form takes every value; a null array is no values.
    UIGlobal::commonTips->Clear();
    m_Manager->CommonTips(102, Values({"x", "y", "z", "w"}));
    m_Manager->CommonTips(101, tavrec::vm::ArrayRef<TavrecString>());
    m_Manager->CommonTips(tavrec::vm::StringRef());
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"x和w", "获得{0}金币"}));
}

TEST_F(BoxManagerTest, AnAwaitedRequestShowsTheWaitingBoxAboveTheTips)
{
    UIGlobal::curDepth = 12;
    UIGlobal::isReconnect = true;
    EXPECT_FALSE(m_Manager->IsReconnectShowing());
    Frame();
    EXPECT_FALSE(UIGlobal::isReconnect);
    EXPECT_TRUE(m_Manager->IsReconnectShowing());
    // Above the tips (curDepth + 40) and above the main city's guide layer (100), whose mask would
    // take the box's taps; screens stacked higher raise it with them.
    EXPECT_EQ(m_Waiting->GetComponent<uikit::UIPanel>()->get_depth(), 101);
    m_Manager->ShowReconnect(false);
    EXPECT_FALSE(m_Waiting->get_activeSelf());
    UIGlobal::curDepth = 60;
    m_Manager->ShowReconnect(true);
    EXPECT_EQ(m_Waiting->GetComponent<uikit::UIPanel>()->get_depth(), 110);
    m_Manager->ShowReconnect(false);
    // Without its box the call does nothing.
    m_Manager->reconnectGo = nullptr;
    m_Manager->ShowReconnect(true);
    EXPECT_FALSE(m_Manager->IsReconnectShowing());
}

// The level-up box: the one already under the manager is filled again and shown after 0.02 s;
// without one and without its prefab, nothing is shown and the missing prefab is logged.
TEST_F(BoxManagerTest, TheLevelUpBoxIsFilledAndShownAfterItsShortWait)
{
    ovrintest::LogCapture log;
    gameui::ClearRecordedCalls();
    m_Manager->StartCoroutine(m_Manager->PlayerLvUp());
    EXPECT_EQ(log.CountMessagesContaining("the level-up box \"UIPrefabs/PlayerLvUp\" is missing"), 1u);
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.PlayerLvUp"});

    Ref<engine::GameObject> box = MakeObject("PlayerLvUp(Clone)", m_Root.Get());
    Ref<gameui::UIPlayerLvUpBox> lvUp = Add<gameui::UIPlayerLvUpBox>(box);
    lvUp->lb_heroLv_af = Add<uikit::UILabel>(MakeObject("Limit", box));
    gameui::ClearRecordedCalls();
    m_Manager->StartCoroutine(m_Manager->PlayerLvUp());
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.PlayerLvUp"});
    EXPECT_EQ(Utf8(lvUp->lb_heroLv_af->get_text()), "10") << "filled at once";
    box->SetActive(false); // hidden meanwhile: the steps show it again
    Frame();
    EXPECT_TRUE(box->get_activeSelf());
    EXPECT_EQ(m_Root->get_transform()->get_childCount(), 3) << "the box is reused, not made again";
}

// Any message from the server hides a showing waiting box, even while the debug section opener
// holds the dispatch back.
TEST_F(BoxManagerTest, AnyAnswerHidesTheShowingWaitingBox)
{
    Ref<engine::GameObject> network = MakeObject("Network");
    network->SetActive(false); // its start-up is the network tests' business
    Ref<gamenet::NetworkMgr> dispatcher = Add<gamenet::NetworkMgr>(network);
    for (bool holding : {false, true})
    {
        SCOPED_TRACE(holding ? "the section opener holding" : "dispatching");
        UIGlobal::openSection = holding;
        m_Waiting->SetActive(true);
        dispatcher->AnsNetWork(999, nullptr);
        EXPECT_FALSE(m_Waiting->get_activeSelf());
        // Hidden already: nothing more to do.
        dispatcher->AnsNetWork(999, nullptr);
        EXPECT_FALSE(m_Waiting->get_activeSelf());
    }
}

TEST_F(BoxManagerTest, BroadcastsComeOneEveryTenSecondsAndAnEmptyListEndsTheChain)
{
    ovrintest::LogCapture log;
    // An empty list ends at once.
    Ref<tavrec::vm::corlib::IEnumerator> empty = m_Manager->Broadcast();
    EXPECT_FALSE(empty->MoveNext());
    EXPECT_TRUE(Shown().empty());

    for (const char* text : {"one", "two"})
        UIGlobal::broadcastList->Add(Text(text));
    m_Manager->StartCoroutine(m_Manager->Broadcast());
    EXPECT_EQ(KeptAcrossLoads(), 1) << "the line survives scene loads";
    EXPECT_EQ(Shown(), std::vector<std::string>{"one"});
    // A tip and a broadcast arriving while the line is up: the tip shows, the broadcast waits.
    m_Manager->CommonTips(Text("tip"));
    UIGlobal::broadcastList->Add(Text("three"));
    for (int frame = 0; frame < 79; ++frame)
        Frame();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "tip"}));
    for (int frame = 0; frame < 2; ++frame)
        Frame();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "tip", "two"}));
    for (int frame = 0; frame < 82; ++frame)
        Frame();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "tip", "two", "three"}));
    EXPECT_EQ(UIGlobal::broadcastList->Count(), 0);
    EXPECT_GE(log.CountMessagesContaining("broadcast count: 0"), 1u);
}

TEST_F(BoxManagerTest, TheBossResultWithoutItsPrefabLogsAndSendsNothing)
{
    ovrintest::LogCapture log;
    // On the boss screen a shown box would ask to enter the boss again (130): without it, nothing.
    UIGlobal::openUI->Add(gameui::UI::BOSS);
    gamenet::NetworkMgr::recMsgId = 0;
    m_Manager->BossFinish(1200, 3, tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ItemList>>>());
    EXPECT_EQ(log.CountMessagesContaining("找不到BossFinish"), 1u);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "no request";
    EXPECT_FALSE(UIGlobal::isReconnect) << "nothing awaited";
}

TEST_F(BoxManagerTest, ASecondManagerIsReportedAndTheNewerWins)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> other = MakeObject("Other");
    Ref<UIBoxManager> second = Add<UIBoxManager>(other);
    EXPECT_EQ(log.CountMessagesContaining("UIBoxManager more than one! at GameObject:Other"), 1u);
    EXPECT_EQ(UIBoxManager::instance.Get(), second.Get());
}

using UIConstValueTest = ScriptFrameTest; // the managed runtime started

TEST_F(UIConstValueTest, TheColourCodesKeepTheirCaseAndTheLimitsTheirValues)
{
    using gameui::UIConstValue;
    const std::pair<tavrec::vm::StringRef, const char*> colours[] = {
        {UIConstValue::get_Greed(), "[00ff66]"}, {UIConstValue::get_Black(), "[000000]"}, {UIConstValue::get_Red(), "[FF0000]"},
        {UIConstValue::get_Orange(), "[ff9000]"}, {UIConstValue::get_Yellow(), "[FFFF00]"}, {UIConstValue::get_White(), "[FFFFFF]"},
        {UIConstValue::get_Blue(), "[4e9cfc]"}, {UIConstValue::get_Purple(), "[ff00f6]"}, {UIConstValue::get_Gray(), "[808080]"},
        {UIConstValue::get_Copper(), "[CC9933]"},
    };
    for (const auto& [code, expected] : colours)
        EXPECT_EQ(Utf8(code), expected);
    const std::pair<uint32_t, uint32_t> limits[] = {{UIConstValue::get_MaxLv(), 100},     {UIConstValue::get_MaxAwake(), 9},
                                                    {UIConstValue::get_MaxQuality(), 12}, {UIConstValue::get_MaxPlayLv(), 100},
                                                    {UIConstValue::get_MaxVipLv(), 15}};
    for (const auto& [value, expected] : limits)
        EXPECT_EQ(value, expected);
    EXPECT_EQ(UIConstValue::frisPayPrizeId, 49201u);
}
}
}
