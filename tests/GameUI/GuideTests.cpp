// The tutorial's controller over a small guide prefab and main city: the typed dialogue and the
// tap that completes it, the finger's frame, lifting and returning buttons, the dialogue and go
// handlers, the dispatch over pending sets and player states (an id the GuideTask table lacks
// passed over after one error), a prefab missing references staying off, and steps 3001 and 3002
// walked tap by tap (a run whose screen is gone giving its buttons back and its dialogue again).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/FinishGuide.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/Msg/Classes/Guide.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/Net/MessageNames.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/UI/Arena/UIArena.tav.h"
#include "Game/UI/Arena/UIArenaPanels.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Bag/UICompound.tav.h"
#include "Game/UI/BattleMode/UIWanted.tav.h"
#include "Game/UI/Dungeon/UIActivityFB.tav.h"
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/Equipment/UIRefineProperty.tav.h"
#include "Game/UI/Event/UIMonCheckIn.tav.h"
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"
#include "Game/UI/Hero/UIHeroBag.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Hero/UIHeroMsg.tav.h"
#include "Game/UI/Main/UIActivityInfo.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/UI/Rune/UINewRune.tav.h"
#include "Game/UI/Task/UITask.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamHeroMsg.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Guide/UIMove.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/TweenColor.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIDragScrollView.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UI;
using gameui::UIGlobal;
using gameui::UIGuide;
using tavrec::vm::New;
using GuideTaskRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGuideTask>>;
using DialogueRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGuideDialouge>>;

constexpr engine::Vector3 kParked{4000.0f, 4000.0f, 0.0f};

// The key the next frame reports as pressed; 0 for none.
int32_t s_PressedKey = 0;
bool GuideKeyDown(int32_t key)
{
    return key != 0 && key == s_PressedKey;
}
// Bound before any test runs: the engine keeps the first binding it resolves, and the other suites
// bind theirs (never pressed) only when none is there.
const bool s_KeysBound =
    tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)", reinterpret_cast<const void*>(&GuideKeyDown));

class GuideTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        s_PressedKey = 0;
        ASSERT_TRUE(s_KeysBound);
        UIGlobal::Reset();
        UIGlobal::currentUI = UI::MAIN;
        UIGlobal::openUI->Add(UI::MAIN);
        UIGuide::unlistedIds = New<tavrec::vm::corlib::List<uint32_t>>().Get();
        gamenet::NetworkMgr::recMsgId = 0;
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        m_TasksWas = ConfigsData::cfg_guideTask.Get();
        m_DialoguesWas = ConfigsData::cfg_guideDialouge.Get();
        ConfigsData::cfg_guideTask = New<GuideTaskRows>();
        ConfigsData::cfg_guideDialouge = New<DialogueRows>();
        for (uint32_t id : {3001u, 3002u, 3010u, 3012u, 3019u, 3020u, 3024u, 3025u, 3034u, 3035u})
            AddTask(id);
        for (uint32_t id : {3001001u, 3001002u, 3001003u, 3002001u, 3002002u, 3003001u, 3003002u})
            AddDialogue(id, ("line " + std::to_string(id)).c_str());
        auto player = New<msg::PlayerData>();
        UIGlobal::playerdata = player;

        // The main city: its feature buttons on "UI Root", the menu panel the dispatch scrolls.
        m_Root = MakeObject("UI Root");
        m_Buttons = Add<gameui::UIEnterButton>(m_Root.Get());
        Ref<engine::GameObject> main = MakeObject("Main", m_Root.Get());
        Ref<engine::GameObject> inner = MakeObject("Main", main.Get());
        m_Menu = Add<uikit::UIPanel>(MakeObject("menu", inner.Get()).Get());
        m_Buttons->bt_altar = MakeButton("bt_altar", m_Menu->get_gameObject().Get(), 120, 80);

        m_Prefab = MakeObject("Guide");
        m_Prefab->SetActive(false);
        m_Guide = Add<UIGuide>(m_Prefab.Get());
        Fill(m_Guide.Get(), m_Prefab.Get());
        m_Prefab->SetActive(true);
        Frame(); // Start
    }
    void TearDown() override
    {
        UIGuide::instance = nullptr;
        gameui::UIAltar::instance = nullptr;
        ConfigsData::cfg_guideTask = m_TasksWas.Get();
        ConfigsData::cfg_guideDialouge = m_DialoguesWas.Get();
        UIGlobal::Reset();
        gamenet::NetworkMgr::recMsgId = 0;
        ScriptFrameTest::TearDown();
    }

    // The prefab's scene references, each on its own object under the guide.
    void Fill(UIGuide* guide, engine::GameObject* prefab)
    {
        guide->go_group = MakeObject("group", prefab);
        guide->go_dialogue = MakeObject("dialogue", prefab);
        guide->go_dialogue->SetActive(false);
        guide->lb_desc = Add<uikit::UILabel>(MakeObject("desc", guide->go_dialogue.Get()).Get());
        guide->bt_dialogueExit = MakeButton("exit", guide->go_dialogue.Get(), 10, 10);
        guide->go_finishDialogue = MakeObject("finish", guide->go_dialogue.Get());
        guide->heroCard = Add<gameui::UIHeroCardBase>(MakeObject("heroCard", prefab).Get());
        guide->go_heroEff = MakeObject("heroEff", prefab);
        guide->bt_heroButton = MakeButton("heroButton", prefab, 10, 10);
        guide->go_finger = MakeObject("finger", guide->go_group.Get());
        // The hand bobs on its own child, as in the city's prefab.
        Ref<uikit::TweenPosition> bob = Add<uikit::TweenPosition>(MakeObject("hand", guide->go_finger.Get()).Get());
        bob->from = engine::Vector3{34, -34, 0};
        bob->to = engine::Vector3{24, -24, 0};
        bob->duration = 0.5f;
        bob->style = uikit::UITweener::Style::PingPong;
        guide->uimove = Add<gameui::UIMove>(MakeObject("frame", guide->go_finger.Get()).Get());
        guide->uimove->obj = MakeObject("obj", guide->uimove->get_gameObject().Get());
        guide->uimove->obj2 = MakeObject("obj2", guide->uimove->get_gameObject().Get());
        guide->uimove->obj3 = MakeObject("obj3", guide->uimove->get_gameObject().Get());
        guide->uimove->obj4 = MakeObject("obj4", guide->uimove->get_gameObject().Get());
        guide->go_collider = MakeObject("collider", prefab);
        guide->go_panel = MakeObject("panel", prefab);
        guide->bt_go = MakeButton("go", prefab, 10, 10);
    }
    Ref<uikit::UIButton> MakeButton(const char* name, engine::GameObject* parent, int width, int height)
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Ref<uikit::UIWidget> widget = Add<uikit::UIWidget>(go.Get());
        widget->set_width(width);
        widget->set_height(height);
        return Add<uikit::UIButton>(go.Get());
    }
    static void AddTask(uint32_t id)
    {
        auto row = New<ConfigsData::TxtGuideTask>();
        row->id = id;
        ConfigsData::cfg_guideTask->Set(id, row);
    }
    static void AddDialogue(uint32_t id, const char* text)
    {
        auto row = New<ConfigsData::TxtGuideDialouge>();
        row->id = id;
        row->desc = Text(text);
        ConfigsData::cfg_guideDialouge->Set(id, row);
    }
    static void Pending(std::initializer_list<uint32_t> ids)
    {
        auto list = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : ids)
            list->Add(id);
        UIGlobal::UIGuideId = list;
    }
    // A guide layer of its own made in the city's prefab and woken there (the fixture's laid aside).
    Ref<UIGuide> WakeGuideIn(engine::GameObject* city)
    {
        m_Guide->get_gameObject()->SetActive(false);
        Ref<engine::GameObject> prefab = MakeObject("Guide", city);
        prefab->SetActive(false);
        Ref<UIGuide> guide = Add<UIGuide>(prefab.Get());
        Fill(guide.Get(), prefab.Get());
        prefab->SetActive(true);
        Frame();
        return guide;
    }
    // The guide's dispatch of one pending step, for a player of the level, with the city open alone.
    static void DispatchInTheCity(UIGuide* guide, uint32_t id, int32_t level)
    {
        Pending({id});
        UIGlobal::playerdata->set_Lv(level);
        UIGlobal::currentUI = UI::MAIN;
        UIGlobal::openUI->Clear();
        UIGlobal::openUI->Add(UI::MAIN);
        guide->OnGuide();
    }
    // The FinishGuide ids sent since the last call.
    static std::vector<uint32_t> Finished()
    {
        std::vector<uint32_t> ids;
        if (gamenet::NetworkMgr::recMsgId == 137)
            ids.push_back(msg::FinishGuide::Deserialize(SentBody())->get_Id());
        gamenet::NetworkMgr::recMsgId = 0;
        return ids;
    }
    std::string Shown() const { return Utf8(m_Guide->lb_desc->get_text()); }
    // The whole dialogue typed out (the text, then the frame that marks it complete).
    void TypeAll() { TypeAll(m_Guide.Get()); }
    static void TypeAll(UIGuide* guide)
    {
        for (int i = 0; i < 400 && !guide->showAll; ++i)
        {
            guide->mNextChar = 0.0f;
            guide->TypewriterEffect();
        }
    }
    void Tap() { m_Guide->bt_dialogueExit->SendMessage(Text("OnClick")); }
    void TypeAndTap()
    {
        TypeAll();
        Tap();
        Frame();
    }
    static void Click(Ref<uikit::UIButton> button) { button->SendMessage(Text("OnClick")); }
    bool Lifted(Ref<uikit::UIButton> button) const
    {
        return button->get_transform()->get_parent().Get() == m_Guide->go_group->get_transform().Get();
    }
    engine::Vector3 Finger() const { return m_Guide->go_finger->get_transform()->get_localPosition(); }

    tavrec::gc::Root<GuideTaskRows> m_TasksWas;
    tavrec::gc::Root<DialogueRows> m_DialoguesWas;
    tavrec::gc::Root<engine::GameObject> m_Root;
    tavrec::gc::Root<gameui::UIEnterButton> m_Buttons;
    tavrec::gc::Root<uikit::UIPanel> m_Menu;
    tavrec::gc::Root<engine::GameObject> m_Prefab;
    tavrec::gc::Root<UIGuide> m_Guide;
};

TEST_F(GuideTest, TheTypewriterAddsOneCharacterADueFrameAndWaitsLongerAfterAStop)
{
    struct Case
    {
        const char* text;
        int charsPerSecond;
        std::vector<std::string> shown; // after each due frame
        std::vector<float> delays;      // the wait each character set
    };
    const Case cases[] = {
        {"ab.c", 40, {"a", "ab", "ab.", "ab.c"}, {0.025f, 0.025f, 0.1f, 0.025f}},
        {"a!\nb", 40, {"a", "a!", "a!\n", "a!\nb"}, {0.025f, 0.1f, 0.1f, 0.025f}},
        {"a?b", 40, {"a", "a?", "a?b"}, {0.025f, 0.1f, 0.025f}},
        // The colour code comes with the character after it.
        {"[000000]xy", 40, {"[000000]x", "[000000]xy"}, {0.025f, 0.025f}},
        // A code at the end completes without reading past it.
        {"x[-]", 40, {"x", "x[-]"}, {0.025f, 0.025f}},
        {"ab", 0, {"a", "ab"}, {1.0f, 1.0f}},
        {"ab", -3, {"a", "ab"}, {1.0f, 1.0f}},
    };
    // Frames shorter than any delay, so a character comes only when the test makes it due.
    GetTimeManager().SetFixedFrameStep(1.0f / 240.0f);
    Frame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_Guide->charsPerSecond = c.charsPerSecond;
        m_Guide->RestText(Text(c.text));
        m_Guide->TypewriterEffect(); // the reset frame: the first character is due at once
        ASSERT_EQ(Shown(), c.shown[0]);
        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            if (i > 0)
            {
                m_Guide->mNextChar = 0.0f;
                m_Guide->TypewriterEffect();
            }
            EXPECT_EQ(Shown(), c.shown[i]);
            EXPECT_NEAR(m_Guide->mNextChar - m_Guide->mTypedTime, c.delays[i], 1e-5f);
            EXPECT_FALSE(m_Guide->showAll) << "complete only a frame after the last character";
            // Not due again yet: nothing more this frame.
            if (i + 1 < c.shown.size())
            {
                m_Guide->TypewriterEffect();
                EXPECT_EQ(Shown(), c.shown[i]);
            }
        }
        m_Guide->TypewriterEffect();
        EXPECT_TRUE(m_Guide->showAll);
        EXPECT_TRUE(m_Guide->go_finishDialogue->get_activeSelf());
    }
    GetTimeManager().SetFixedFrameStep(kFrame);
}

// At the scripted runs' 30 frames a second a stop's delay is exactly three frames, where rounding
// decides: a line's characters come on the same frames since it began however long the clock has
// run before it (timed from the process's start, a line begun later came a frame later or earlier).
TEST_F(GuideTest, ALineTypesOnTheSameFramesWheneverItBegins)
{
    GetTimeManager().SetFixedFrameStep(1.0f / 30.0f);
    std::vector<int> first;
    for (int before : {0, 1, 2, 7, 29, 164, 333, 1000})
    {
        SCOPED_TRACE(before);
        for (int i = 0; i < before; ++i)
            Frame();
        m_Guide->RestText(Text("Halt! These woods. Are ours? Go"));
        std::vector<int> frames; // the frame since the start on which each character came
        size_t shown = 0;
        for (int frame = 0; frame < 200 && !m_Guide->showAll; ++frame)
        {
            Frame();
            if (const size_t now = Shown().size(); now != shown)
            {
                frames.push_back(frame);
                shown = now;
            }
        }
        ASSERT_TRUE(m_Guide->showAll);
        if (first.empty())
            first = frames;
        EXPECT_EQ(frames, first);
    }
    GetTimeManager().SetFixedFrameStep(kFrame);
}

TEST_F(GuideTest, ATapWhileTypingCompletesTheTextAndTheNextTapAdvances)
{
    Pending({3001});
    m_Guide->OnGuide();
    EXPECT_EQ(UIGlobal::curGuideId, 3001u);
    EXPECT_EQ(m_Guide->step, 1);
    EXPECT_TRUE(UIGlobal::isGuideDialouge);
    Tap();
    EXPECT_TRUE(m_Guide->showAll);
    EXPECT_EQ(Shown(), "       [000000]line 3001001");
    EXPECT_EQ(m_Guide->step, 1) << "the completing tap does not advance";
    Tap();
    EXPECT_EQ(m_Guide->step, 2);
    EXPECT_FALSE(m_Guide->showAll);
    TypeAll();
    EXPECT_EQ(Shown(), "       [000000]line 3001002");
}

TEST_F(GuideTest, TheDialogueTapAt3001SendsFinishGuideOnlyAtItsThirdSubStepAndEachTimeThere)
{
    UIGlobal::curGuideId = 3001;
    m_Guide->go_dialogue->SetActive(true);
    for (int step : {0, 1, 2, 3, 3})
    {
        SCOPED_TRACE(step);
        m_Guide->step = step;
        m_Guide->showAll = true;
        Tap();
        EXPECT_EQ(Finished(), step == 3 ? std::vector<uint32_t>{3001} : std::vector<uint32_t>{});
    }
}

TEST_F(GuideTest, TheGoButtonClosesEveryScreenAndRestartsOnlyTheStepsThatTakeIt)
{
    for (uint32_t id : {3022u, 0u})
    {
        SCOPED_TRACE(id);
        ovrintest::LogCapture log;
        gamelogin::Debuger::EnableLog = true;
        UIGlobal::curGuideId = id;
        m_Guide->step = 7;
        m_Guide->go_group->SetActive(false);
        Click(m_Guide->bt_go);
        Frame();
        EXPECT_TRUE(log.HasMessageContaining("you has closed all ui!"));
        EXPECT_EQ(m_Guide->step, 7);
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
    // A button lifted from a screen goes home first: closing its screen must not leave it on the layer.
    Ref<uikit::UIButton> altar = m_Buttons->bt_altar;
    m_Guide->SetButtonPanel(altar, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
    ASSERT_TRUE(Lifted(altar));
    Click(m_Guide->bt_go);
    EXPECT_FALSE(Lifted(altar));
    // 3002 is not among them: its go button does nothing more either.
    UIGlobal::curGuideId = 3002;
    m_Guide->step = 0;
    Click(m_Guide->bt_go);
    Frame();
    EXPECT_EQ(m_Guide->step, 0);
}

TEST_F(GuideTest, F5HidesTheGuideAndForgetsTheRunningStepButNotThePendingOnes)
{
    Pending({3001});
    m_Guide->OnGuide();
    ASSERT_TRUE(m_Guide->go_group->get_activeSelf());
    Ref<uikit::UIButton> altar = m_Buttons->bt_altar;
    m_Guide->SetButtonPanel(altar, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
    s_PressedKey = int32_t(engine::KeyCode::F5);
    Frame();
    s_PressedKey = 0;
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    EXPECT_FALSE(Lifted(altar)) << "not hidden with the layer";
    EXPECT_EQ(UIGlobal::curGuideId, 0u);
    EXPECT_FALSE(UIGlobal::isGuideDialouge);
    EXPECT_TRUE(UIGlobal::UIGuideId->Contains(3001));
    m_Guide->OnGuide();
    EXPECT_TRUE(m_Guide->go_group->get_activeSelf()) << "the next dispatch offers the step again";
}

TEST_F(GuideTest, TheFrameShowsFourEmittersOnlyAroundALargeTarget)
{
    struct Case
    {
        engine::Vector3 scale;
        bool four;
    };
    for (const Case& c : {Case{{5, 5, 5}, false}, Case{{150, 80, 0}, true}, Case{{-150, 80, 0}, true}, Case{{99, 100, 0}, false}})
    {
        m_Guide->SetMove(engine::Vector3{10, 20, 0}, c.scale);
        EXPECT_EQ(m_Guide->uimove->obj2->get_activeSelf(), c.four) << c.scale.x << "x" << c.scale.y;
        EXPECT_EQ(m_Guide->uimove->obj4->get_activeSelf(), c.four);
        EXPECT_EQ(m_Guide->uimove->X, c.scale.x);
        EXPECT_EQ(Finger().x, 10.0f);
    }
    m_Guide->HideFinger();
    EXPECT_EQ(Finger().x, kParked.x);
}

// A target without a widget gives the frame no width (or no size at all): the tracers still run
// along what is left of the rectangle, never NaN, which would poison the bounds and culling of
// everything below the finger.
TEST_F(GuideTest, AFrameOfNoWidthKeepsItsTracersOnTheRectangle)
{
    const engine::Vector3 spans[] = {{0, 0, 0}, {0, 30, 0}, {40, 0, 0}};
    for (const engine::Vector3& span : spans)
    {
        SCOPED_TRACE(std::to_string(span.x) + " x " + std::to_string(span.y));
        m_Guide->SetMove(engine::Vector3{10, 20, 0}, span);
        Ref<gameui::UIMove> frame = m_Guide->uimove;
        EXPECT_TRUE(std::isfinite(frame->num));
        for (int i = 0; i < 40; ++i)
        {
            Frame();
            for (const Ref<engine::GameObject>& tracer : {frame->obj, frame->obj3})
            {
                const engine::Vector3 at = tracer->get_transform()->get_localPosition();
                ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << "frame " << i;
                EXPECT_LE(std::abs(at.x), span.x);
                EXPECT_LE(std::abs(at.y), span.y);
            }
        }
        EXPECT_TRUE(std::isfinite(frame->num));
    }
    // The tracers of a line run its length, up one side and down the other.
    m_Guide->SetMove(engine::Vector3{10, 20, 0}, engine::Vector3{0, 30, 0});
    std::set<float> heights;
    for (int i = 0; i < 40; ++i)
    {
        Frame();
        heights.insert(m_Guide->uimove->obj->get_transform()->get_localPosition().y);
    }
    EXPECT_GT(heights.size(), 3u);
}

// What the finger looks like counts from the target it was put on: the hand's bob (found on its
// child) and the tracers start over, so a finger put on the same target after a longer history (the
// bob on its way back, the tracers past a corner) looks the same as many frames later.
TEST_F(GuideTest, TheHandsBobAndTheTracersStartOverOnEachTarget)
{
    ASSERT_TRUE(engine::Object::op_Implicit(m_Guide->tw_pos)) << "the hand's bob, below the finger";
    const auto look = [this] {
        std::vector<float> seen;
        const Ref<engine::GameObject> parts[] = {m_Guide->tw_pos->get_gameObject(), m_Guide->uimove->obj, m_Guide->uimove->obj3};
        for (const Ref<engine::GameObject>& part : parts)
        {
            const engine::Vector3 at = part->get_transform()->get_localPosition();
            seen.insert(seen.end(), {at.x, at.y});
        }
        seen.push_back(float(m_Guide->uimove->Dir));
        return seen;
    };
    const engine::Vector3 target{10, 20, 0}, small{12, 8, 0}; // an edge in 1.2 s
    m_Guide->SetMove(target, small);
    for (int i = 0; i < 3; ++i)
        Frame();
    const std::vector<float> first = look();
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_NE(look()[6], first[6]) << "the tracers turned a corner meanwhile";
    m_Guide->SetMove(target, small);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(look(), first);
}

// A finger gone with a screen is rebuilt from the copy, and the frame moved is the new finger's.
TEST_F(GuideTest, AFingerDestroyedWithAScreenIsRebuiltWithItsFrameOnTheNextTarget)
{
    engine::Object::DestroyImmediate(m_Guide->go_finger);
    m_Guide->SetMove(engine::Vector3{10, 20, 0}, engine::Vector3{150, 80, 0});
    ASSERT_TRUE(engine::Object::op_Implicit(m_Guide->go_finger));
    EXPECT_EQ(Finger().x, 10.0f);
    EXPECT_EQ(Finger().y, 20.0f);
    ASSERT_TRUE(engine::Object::op_Implicit(m_Guide->uimove));
    EXPECT_EQ(m_Guide->uimove->get_transform()->get_parent().Get(), m_Guide->go_finger->get_transform().Get());
    EXPECT_EQ(m_Guide->uimove->X, 150.0f);
    EXPECT_TRUE(m_Guide->uimove->obj2->get_activeSelf());
    ASSERT_TRUE(engine::Object::op_Implicit(m_Guide->tw_pos));
    EXPECT_EQ(m_Guide->tw_pos->get_transform()->get_parent().Get(), m_Guide->go_finger->get_transform().Get());
}

TEST_F(GuideTest, LiftsAndReturnsOfAnAbsentOrAlreadyPlacedButtonDoNothing)
{
    Ref<uikit::UIButton> altar = m_Buttons->bt_altar;
    auto relay = uikit::EventDelegate::Callback::New<&UIGuide::OnFinished>(m_Guide.Get());
    m_Guide->SetButtonPanel(nullptr, relay);
    m_Guide->SetButtonBack(nullptr, relay);
    const int32_t own = altar->onClick->Count(); // the main city's own handler
    m_Guide->SetButtonPanel(altar, relay, engine::Vector3{1, 2, 0}, engine::Vector3{0, 0, 0});
    ASSERT_TRUE(Lifted(altar));
    EXPECT_EQ(altar->onClick->Count(), own + 1);
    EXPECT_EQ(Finger().x, 1.0f);
    EXPECT_EQ(m_Guide->uimove->X, 60.0f) << "half the widget's width";
    // Already on the layer: no second relay, the finger stays.
    m_Guide->HideFinger();
    m_Guide->SetButtonPanel(altar, relay);
    EXPECT_EQ(altar->onClick->Count(), own + 1);
    EXPECT_EQ(Finger().x, kParked.x);
    m_Guide->SetButtonBack(altar, relay);
    EXPECT_FALSE(Lifted(altar));
    EXPECT_EQ(altar->onClick->Count(), own);
    // Already back: the relay added meanwhile stays.
    uikit::EventDelegate::Add(altar->onClick, relay);
    m_Guide->SetButtonBack(altar, relay);
    EXPECT_EQ(altar->onClick->Count(), own + 1);
    uikit::EventDelegate::Remove(altar->onClick, relay);

    // Two lifts from different parents: each goes back to its own, whichever is given back first;
    // a button never lifted stays with its screen.
    Ref<uikit::UIButton> hero = m_Guide->bt_heroButton;
    Ref<engine::Transform> heroHome = hero->get_transform()->get_parent();
    Ref<uikit::UIButton> never = MakeButton("never", m_Root.Get(), 10, 10);
    m_Guide->SetButtonPanel(altar, relay);
    m_Guide->SetButtonPanel(hero, relay);
    m_Guide->SetButtonBack(never, relay);
    EXPECT_EQ(never->get_transform()->get_parent().Get(), m_Root->get_transform().Get());
    m_Guide->SetButtonBack(altar, relay);
    EXPECT_EQ(altar->get_transform()->get_parent().Get(), m_Menu->get_transform().Get());
    m_Guide->SetButtonBack(hero, relay);
    EXPECT_EQ(hero->get_transform()->get_parent().Get(), heroHome.Get());

    // A lift still waiting for its animation, given back, is called off.
    m_Guide->WaittingAnimation();
    m_Guide->SetButtonPanel(altar, relay);
    m_Guide->SetButtonBack(altar, relay);
    EXPECT_EQ(altar->onClick->Count(), own);
    m_Guide->OnFinished();
    Frame();
    EXPECT_FALSE(Lifted(altar));
}

TEST_F(GuideTest, ALiftAfterWaitingForAnAnimationAddsTheRelayAtOnceAndMovesTheButtonWhenItEnds)
{
    Ref<uikit::UIButton> altar = m_Buttons->bt_altar;
    const int32_t own = altar->onClick->Count();
    m_Guide->WaittingAnimation();
    EXPECT_TRUE(UIGlobal::isPlayAnimation);
    m_Guide->SetButtonPanel(altar, uikit::EventDelegate::Callback::New<&UIGuide::OnFinished>(m_Guide.Get()));
    EXPECT_EQ(altar->onClick->Count(), own + 1);
    Frame();
    Frame();
    EXPECT_FALSE(Lifted(altar)) << "held while the animation plays";
    m_Guide->OnFinished();
    Frame();
    EXPECT_TRUE(Lifted(altar));
    EXPECT_FALSE(m_Guide->waitting);

    // Two buttons of different parents lifted, one more waiting: the go button sends each home
    // and calls the waiting one off.
    Ref<uikit::UIButton> heroButton = m_Guide->bt_heroButton;
    Ref<engine::Transform> heroButtonHome = heroButton->get_transform()->get_parent();
    m_Guide->SetButtonPanel(heroButton, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
    Ref<uikit::UIButton> waiting = MakeButton("waiting", m_Root.Get(), 10, 10);
    m_Guide->WaittingAnimation();
    m_Guide->SetButtonPanel(waiting, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
    Click(m_Guide->bt_go);
    UIGlobal::isPlayAnimation = false;
    Frame();
    EXPECT_EQ(altar->get_transform()->get_parent().Get(), m_Menu->get_transform().Get());
    EXPECT_EQ(heroButton->get_transform()->get_parent().Get(), heroButtonHome.Get());
    EXPECT_FALSE(Lifted(waiting));
    EXPECT_EQ(waiting->onClick->Count(), 0);
    EXPECT_EQ(altar->onClick->Count(), own);
}

TEST_F(GuideTest, TheDispatchStartsTheFirstDueStepForEachPendingSetAndPlayerState)
{
    using OpenRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>;
    tavrec::gc::Root<OpenRows> openWas(ConfigsData::cfg_openLv.Get());
    ConfigsData::cfg_openLv = New<OpenRows>();
    auto sweep = New<ConfigsData::TxtOpenLv>();
    sweep->action = 25;
    sweep->lv = 25;
    ConfigsData::cfg_openLv->Set(25u, sweep);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> pending;
        uint32_t level;
        UI front;
        bool dungeonOpen;  // the dungeon screen under the one in front
        uint32_t running;  // curGuideId after the dispatch
        int32_t step;      // step after it (the started step's first run included)
        float menuX;       // the menu's position after it
        bool goShown;
        bool asks;         // a trigger answered yes
    };
    const Case cases[] = {
        // The story step comes first (its first run shows its dialogue); the feature step waits for a
        // later dispatch.
        {"{3025, 3010} at 30", {3025, 3010}, 30, UI::MAIN, false, 3025, 1, 0.0f, true, false},
        {"{3010, 3012} at 12", {3010, 3012}, 12, UI::MAIN, false, 3012, 1, 400.0f, false, true},
        {"{3010} at 4: not yet", {3010}, 4, UI::MAIN, false, 0, 0, 0.0f, true, false},
        // On the city the go button is left as it was.
        {"{3010} at 5", {3010}, 5, UI::MAIN, false, 3010, 1, 0.0f, true, true},
        // Seeded -3 (over the dungeon) or 0, which the step's first run takes on to -2 or 1.
        {"{3024} on the section over the dungeon", {3024}, 25, UI::DUNGEONSECTION, true, 3024, -2, 0.0f, false, true},
        {"{3024} on the section alone", {3024}, 25, UI::DUNGEONSECTION, false, 3024, 1, 0.0f, true, true},
        {"{3024} below its opening level", {3024}, 24, UI::MAIN, false, 0, 0, 0.0f, true, false},
        {"{3020} at 19", {3020}, 19, UI::MAIN, false, 0, 0, 0.0f, true, false},
        // Its first run takes 0 on to -1.
        {"{3020} at 20", {3020}, 20, UI::MAIN, false, 3020, -1, 400.0f, false, true},
        {"nothing pending", {}, 30, UI::MAIN, false, 0, 0, 0.0f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto list = New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t id : c.pending)
            list->Add(id);
        UIGlobal::UIGuideId = list;
        UIGlobal::playerdata->set_Lv(c.level);
        UIGlobal::currentUI = c.front;
        UIGlobal::openUI->Clear();
        UIGlobal::openUI->Add(UI::MAIN);
        if (c.dungeonOpen)
            UIGlobal::openUI->Add(UI::DUNGEON);
        UIGlobal::curGuideId = 0;
        UIGlobal::isChechGuide = false;
        m_Guide->step = 0;
        m_Guide->bt_go->get_gameObject()->SetActive(true);
        m_Menu->get_transform()->set_localPosition(engine::Vector3{0, 0, 0});
        m_Menu->set_clipOffset(engine::Vector2{0, 0});
        m_Guide->OnGuide();
        EXPECT_EQ(UIGlobal::curGuideId, c.running);
        EXPECT_EQ(m_Guide->step, c.step);
        EXPECT_EQ(m_Menu->get_transform()->get_localPosition().x, c.menuX);
        EXPECT_EQ(m_Menu->get_clipOffset().x, -c.menuX);
        EXPECT_EQ(m_Guide->bt_go->get_gameObject()->get_activeSelf(), c.goShown);
        EXPECT_EQ(UIGlobal::isChechGuide, c.asks) << "a trigger that answers yes asks for a dispatch";
    }
    ConfigsData::cfg_openLv = openWas.Get();
}

// Advancement readiness of 3035 (hero 203603) and 3034 (hero 203602): owned, its level, the
// player's silver and every material held (the unused pairs of the row, item 0, ask for nothing);
// both ready with section 10021 at level 15 start with 3019 in one dispatch, which ends on 3019.
TEST_F(GuideTest, TheAdvancementStepsAreDueWhenTheHeroCanAdvanceAndStartWith3019InOneDispatch)
{
    using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
    using BagItems = tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>;
    tavrec::gc::Root<HeroRows> heroesWas(ConfigsData::cfg_hero.Get());
    tavrec::gc::Root<BagItems> bagWas(gameui::UIBackSack::items.Get());
    ConfigsData::cfg_hero = New<HeroRows>();
    auto owned = New<msg::HeroData>();
    owned->set_Hero(New<tavrec::vm::corlib::List<Ref<msg::Hero>>>());
    for (uint32_t actor : {203602u, 203603u})
    {
        auto row = New<ConfigsData::Hero>();
        row->id = actor;
        row->advanced_Lv = 10;
        row->advanced_money = 500;
        auto material = New<ConfigsData::TxtAdvanced_item>();
        material->itemId = 4001;
        material->itemNum = 2;
        row->advanced_items->Add(material);
        row->advanced_items->Add(New<ConfigsData::TxtAdvanced_item>());
        ConfigsData::cfg_hero->Set(actor, row);
        auto hero = New<msg::Hero>();
        hero->set_ActorId(actor);
        hero->set_Lv(10);
        owned->get_Hero()->Add(hero);
    }
    UIGlobal::heroData = owned;
    auto bag = New<BagItems>();
    auto held = New<msg::Item>();
    held->set_ItemId(4001);
    held->set_Num(2);
    bag->Set(4001u, held);
    gameui::UIBackSack::items = bag;
    UIGlobal::playerdata->set_Silver(500);
    Pending({3034, 3035});
    EXPECT_TRUE(m_Guide->CheckID3034());
    EXPECT_TRUE(m_Guide->CheckID3035());
    struct Case
    {
        const char* name;
        void (*change)();
    };
    const Case shortOf[] = {
        {"the hero's level", [] { Ref<msg::HeroData> h = UIGlobal::heroData; h->get_Hero()->Get(0)->set_Lv(9); }},
        {"silver", [] { UIGlobal::playerdata->set_Silver(499); }},
        {"a material", [] { Ref<BagItems> b = gameui::UIBackSack::items; b->Get(4001u)->set_Num(1); }},
        {"the hero itself", [] { Ref<msg::HeroData> h = UIGlobal::heroData; h->get_Hero()->RemoveAt(0); }},
    };
    for (const Case& c : shortOf)
    {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FALSE(m_Guide->CheckID3034());
    }

    // Both ready again, with the dungeon's section 10021 at level 15.
    Ref<msg::HeroData> heroes = UIGlobal::heroData;
    auto again = New<msg::Hero>();
    again->set_ActorId(203602);
    again->set_Lv(10);
    heroes->get_Hero()->Add(again);
    UIGlobal::playerdata->set_Silver(500);
    Ref<BagItems> items = gameui::UIBackSack::items;
    items->Get(4001u)->set_Num(2);
    UIGlobal::playerdata->set_Lv(15);
    auto dungeon = New<msg::DungeonData>();
    dungeon->set_Sections(New<tavrec::vm::corlib::List<Ref<msg::Section>>>());
    auto section = New<msg::Section>();
    section->set_SectionId(10021);
    dungeon->get_Sections()->Add(section);
    UIGlobal::dungeronData = dungeon;
    Pending({3034, 3035, 3019});
    UIGlobal::curGuideId = 0;
    gameui::ClearRecordedCalls();
    m_Guide->OnGuide();
    EXPECT_EQ(UIGlobal::curGuideId, 3019u);
    // The dispatch went on after 3035 and 3034 and stopped at 3019: no later trigger was asked.
    const auto calls = gameui::RecordedCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UIGuide.CheckID3019"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "UIGuide.CheckID3028"), calls.end());
    EXPECT_EQ(m_Menu->get_transform()->get_localPosition().x, 472.42f);
    ConfigsData::cfg_hero = heroesWas.Get();
    gameui::UIBackSack::items = bagWas.Get();
}

TEST_F(GuideTest, AFeatureStepAlreadyRunningIsNotDueAgain)
{
    Pending({3012});
    UIGlobal::playerdata->set_Lv(12);
    UIGlobal::curGuideId = 3012;
    EXPECT_FALSE(m_Guide->CheckID3012());
    UIGlobal::curGuideId = 0;
    EXPECT_TRUE(m_Guide->CheckID3012());
    EXPECT_TRUE(UIGlobal::isChechGuide);
}

TEST_F(GuideTest, APendingIdWithoutAGuideTaskRowIsReportedOnceAndTheOthersStillDispatch)
{
    ovrintest::LogCapture log;
    Pending({3003, 3010});
    UIGlobal::playerdata->set_Lv(5);
    for (int dispatch = 0; dispatch < 3; ++dispatch)
    {
        UIGlobal::curGuideId = 0;
        m_Guide->OnGuide();
        EXPECT_EQ(UIGlobal::curGuideId, 3010u) << "the story step without a row blocks nothing";
    }
    EXPECT_EQ(log.CountMessagesContaining("guide id 3003 has no GuideTask row"), 1u);
    EXPECT_TRUE(UIGlobal::UIGuideId->Contains(3003)) << "the server's list is left as it is";
}

TEST_F(GuideTest, AGuidePrefabMissingReferencesReportsThemOnceAndStaysOff)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> prefab = MakeObject("Broken");
    prefab->SetActive(false);
    Ref<UIGuide> broken = Add<UIGuide>(prefab.Get());
    Fill(broken.Get(), prefab.Get());
    broken->lb_desc = nullptr;
    broken->bt_go = nullptr;
    prefab->SetActive(true);
    Frame();
    EXPECT_TRUE(broken->isOff);
    EXPECT_EQ(log.CountMessagesContaining("the guide prefab lacks lb_desc, bt_go"), 1u);
    Pending({3001});
    broken->OnGuide();
    broken->OnDialogueExit();
    broken->OnGo();
    Frame();
    EXPECT_EQ(broken->step, 0);
    EXPECT_EQ(UIGlobal::curGuideId, 0u);
    EXPECT_EQ(log.CountMessagesContaining("the guide prefab lacks"), 1u);
}

// The guide layer in the city's prefab, woken before the prefab is placed under a "UI Root" that
// carries no feature buttons, with a menu that does not scroll: the guide takes the prefab's
// buttons and stays on; a step that scrolls the menu leaves it in place.
TEST_F(GuideTest, TheGuideInTheCityPrefabTakesItsButtonsAndStaysOnWithoutAMenuPanel)
{
    ovrintest::LogCapture log;
    m_Root->set_name(Text("Fixture Root"));
    Ref<engine::GameObject> root = MakeObject("UI Root");
    Ref<engine::GameObject> city = MakeObject("Main", root.Get());
    Ref<gameui::UIEnterButton> buttons = Add<gameui::UIEnterButton>(city.Get());
    Ref<engine::GameObject> menu = MakeObject("menu", MakeObject("Main", city.Get()).Get());
    buttons->bt_altar = MakeButton("bt_altar", menu.Get(), 96, 96);
    Ref<UIGuide> guide = WakeGuideIn(city.Get());
    Ref<engine::GameObject> prefab = guide->get_gameObject();
    EXPECT_FALSE(guide->isOff);
    EXPECT_EQ(log.CountMessagesContaining("the guide prefab lacks"), 0u);
    EXPECT_EQ(guide->buttons.Get(), buttons.Get());
    EXPECT_FALSE(engine::Object::op_Implicit(guide->mainPanel));

    // 3012's dispatch would scroll the menu to 400.
    DispatchInTheCity(guide.Get(), 3012, 12);
    EXPECT_EQ(UIGlobal::curGuideId, 3012u);
    EXPECT_EQ(menu->get_transform()->get_localPosition().x, 0.0f);

    // 3002 lifts the prefab's altar button on its first tap.
    Pending({3002});
    UIGlobal::curGuideId = 0;
    guide->step = 0;
    guide->OnGuide();
    TypeAll(guide.Get());
    guide->bt_dialogueExit->SendMessage(Text("OnClick"));
    Frame();
    EXPECT_EQ(buttons->bt_altar->get_transform()->get_parent().Get(), guide->go_group->get_transform().Get());
    engine::Object::DestroyImmediate(prefab);
    engine::Object::DestroyImmediate(root);
    m_Root->set_name(Text("UI Root"));
}

TEST_F(GuideTest, ADialogueWithoutARowIsLoggedAndTheDialogueStaysEmpty)
{
    ovrintest::LogCapture log;
    ConfigsData::cfg_guideDialouge->Remove(3001001u);
    Pending({3001});
    m_Guide->OnGuide();
    m_Guide->step = 0;
    m_Guide->OnGuide();
    EXPECT_EQ(log.CountMessagesContaining("dialogue 3001001 has no GuideDialouge row"), 1u) << "once an id";
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(UIGlobal::isGuideDialouge);
}

// Step 3001 greets, hands out the first hero and hands over to 3002; 3002 leads to the altar,
// lifts its silver recruit and then the confirm button once the recruited card has grown.
TEST_F(GuideTest, Steps3001And3002WalkedTapByTap)
{
    Pending({3001, 3002});
    m_Guide->OnGuide();
    EXPECT_TRUE(m_Guide->go_group->get_activeSelf());
    TypeAndTap();
    TypeAndTap();
    EXPECT_EQ(m_Guide->step, 3);
    EXPECT_EQ(m_Guide->bt_heroButton->onClick->Count(), 1) << "the hero button's lasting relay";
    EXPECT_EQ(Finished(), std::vector<uint32_t>{});
    // At 3 the tap reports the step; the dispatch again changes nothing.
    TypeAndTap();
    EXPECT_EQ(Finished(), std::vector<uint32_t>{3001});
    m_Guide->OnGuide();
    EXPECT_EQ(m_Guide->step, 3);
    m_Guide->ShowHero(7);
    EXPECT_EQ(m_Guide->step, 4);
    EXPECT_TRUE(m_Guide->heroCard->get_gameObject()->get_activeSelf());
    Click(m_Guide->bt_heroButton);
    Frame();
    EXPECT_FALSE(m_Guide->heroCard->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Guide->bt_heroButton->onClick->Count(), 0);
    EXPECT_EQ(UIGlobal::curGuideId, 3002u);
    EXPECT_EQ(m_Guide->step, 1);
    TypeAll();
    EXPECT_EQ(Shown(), "       [000000]line 3002001");

    // The altar button lifted; its press opens the altar (here: the instance) and reruns the step.
    Ref<uikit::UIButton> altarButton = m_Buttons->bt_altar;
    const int32_t own = altarButton->onClick->Count();
    TypeAndTap();
    EXPECT_TRUE(Lifted(altarButton));
    auto altar = New<gameui::UIAltar>();
    Ref<engine::GameObject> altarScreen = MakeObject("Altar");
    altar->bt_commonRecruit = MakeButton("common", altarScreen.Get(), 40, 40);
    altar->bt_confirm = MakeButton("confirm", altarScreen.Get(), 40, 40);
    altar->heroCard = Add<gameui::UIHeroCardBase>(MakeObject("card", altarScreen.Get()).Get());
    gameui::UIAltar::instance = altar;
    Click(altarButton);
    Frame();
    EXPECT_FALSE(Lifted(altarButton));
    EXPECT_EQ(altarButton->onClick->Count(), own);
    for (int i = 0; i < 4; ++i)
        Frame(); // the 0.3 s before dialogue 3002002
    TypeAll();
    EXPECT_EQ(Shown(), "       [000000]line 3002002");
    TypeAndTap();
    Frame();
    EXPECT_TRUE(Lifted(altar->bt_commonRecruit));
    EXPECT_TRUE(altar->heroCard->get_transform()->get_parent().Get() == m_Guide->go_group->get_transform().Get());
    Click(altar->bt_commonRecruit);
    Frame();
    EXPECT_FALSE(Lifted(altar->bt_commonRecruit));
    EXPECT_TRUE(UIGlobal::isPlayAnimation) << "the confirm button waits for the recruited card";
    EXPECT_FALSE(Lifted(altar->bt_confirm));
    m_Guide->OnFinished();
    Frame();
    EXPECT_TRUE(Lifted(altar->bt_confirm));
    Click(altar->bt_confirm);
    Frame();
    EXPECT_FALSE(Lifted(altar->bt_confirm));
    EXPECT_TRUE(m_Guide->isGoOn);
    EXPECT_FALSE(altar->heroCard->get_gameObject()->get_activeSelf());
    EXPECT_EQ(altar->heroCard->get_transform()->get_parent().Get(), altarScreen->get_transform().Get());
    EXPECT_EQ(Finished(), std::vector<uint32_t>{}) << "3002 is confirmed by the server, not reported";
    // Step 3003 takes over inside the altar at its sub-step 2, the altar button never lifted.
    EXPECT_EQ(UIGlobal::curGuideId, 3003u);
    EXPECT_EQ(m_Guide->step, 3);
    TypeAll();
    EXPECT_EQ(Shown(), "       [000000]line 3003002");
    EXPECT_FALSE(Lifted(altarButton));
}

TEST_F(GuideTest, A3002RunThatFindsTheAltarClosedGivesItsButtonsBackAndShowsItsDialogueAgain)
{
    ovrintest::LogCapture log;
    UIGlobal::curGuideId = 3002;
    m_Guide->SetDialogue(3002002);
    // A button of the step still lifted when the altar went away.
    Ref<uikit::UIButton> altarButton = m_Buttons->bt_altar;
    const int32_t own = altarButton->onClick->Count();
    m_Guide->SetButtonPanel(altarButton, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
    m_Guide->HideDialouge();
    m_Guide->step = 3;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        m_Guide->StartCoroutine(m_Guide->ID3002());
        Frame();
        Frame();
        EXPECT_FALSE(Lifted(altarButton));
        EXPECT_EQ(altarButton->onClick->Count(), own);
        EXPECT_TRUE(m_Guide->go_dialogue->get_activeSelf()) << "something to press";
        TypeAll();
        EXPECT_EQ(Shown(), "       [000000]line 3002002");
        EXPECT_EQ(m_Guide->step, 4) << "the next tap continues from the new sub-step";
        m_Guide->step = 3;
    }
    EXPECT_EQ(log.CountMessagesContaining("step 3002 stopped at sub-step 3"), 1u);
}

// The first hour's chain past 3002, over the screens' instances with the objects the steps lift:
// each row starts a step the way the game does and walks it, action by action, checking what sits
// on the guide layer afterwards (the buttons lifted and returned) and where the step is.
class GuideStepsTest : public GuideTest
{
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        for (uint32_t id : {3003u, 3004u, 3008u, 3009u, 3011u, 3013u, 3015u, 3017u, 3026u, 3027u, 3028u, 3029u, 3030u, 3031u, 3032u})
            AddTask(id);
        for (uint32_t id : {3003001u, 3003002u, 3004001u, 3004002u, 3004003u, 3004004u, 3004005u, 3004006u, 3004007u, 3004008u,
                            3008001u, 3008002u, 3008003u, 3009001u, 3009002u, 3009003u, 3010001u, 3010002u, 3010003u,
                            3010004u, 3011001u, 3011002u, 3011003u, 3012001u, 3012002u, 3013001u, 3013002u, 3013003u, 3015001u,
                            3018001u, 3018002u, 3018003u, 3018004u, 3019001u, 3020001u, 3020002u, 3022001u, 3024001u,
                            3024002u, 3024004u, 3017001u, 3017002u, 3017003u, 3021001u, 3023001u, 3023002u, 3025001u,
                            3025003u, 3026001u, 3026002u, 3026003u, 3026004u, 3026005u, 3027001u, 3027002u, 3027003u,
                            3028001u, 3028002u, 3028003u,
                            3029001u, 3029002u, 3029003u, 3029004u, 3030001u, 3030002u, 3030003u, 3031001u, 3031002u,
                            3031003u, 3031004u, 3032001u, 3032002u, 3032003u, 3032004u, 3032005u, 3032006u})
            AddDialogue(id, ("line " + std::to_string(id)).c_str());
        m_Buttons->bt_dungeon = MakeButton("bt_dungeon", m_Menu->get_gameObject().Get(), 100, 100);
        m_Screens = MakeObject("Screens");
        engine::GameObject* screens = m_Screens.Get();

        auto altar = New<gameui::UIAltar>();
        altar->bt_commonRecruit = MakeButton("common", screens, 40, 40);
        altar->bt_advancedRecruit = MakeButton("advanced", screens, 40, 40);
        altar->bt_confirm = MakeButton("confirm", screens, 40, 40);
        altar->bt_exit = MakeButton("altarExit", screens, 40, 40);
        altar->heroCard = Add<gameui::UIHeroCardBase>(MakeObject("altarCard", screens).Get());
        gameui::UIAltar::instance = altar;

        auto team = New<gameui::UITeamManager>();
        team->bt_enter = MakeButton("teamEnter", screens, 40, 40);
        team->bt_exit = MakeButton("teamExit", screens, 40, 40);
        for (const char* place : {"place0", "place1", "place2"})
        {
            Ref<uikit::UIButton> button = MakeButton(place, screens, 40, 40);
            team->heroList->Add(Add<gameui::UITeamHeroMsg>(button->get_gameObject().Get()));
        }
        gameui::UITeamManager::instance = team;

        auto replace = New<gameui::UIReplaceHero>();
        replace->bt_exit = MakeButton("replaceExit", screens, 40, 40);
        Ref<engine::GameObject> pick = MakeObject("pick0", screens);
        Ref<gameui::UIReplaceHeroMsg> entry = Add<gameui::UIReplaceHeroMsg>(pick.Get());
        entry->sp_heroColor = Add<uikit::UISprite>(MakeObject("colour", pick.Get()).Get());
        replace->heroMsgList->Add(entry);
        gameui::UIReplaceHero::instance = replace;

        auto dungeon = New<gameui::UIDungeonManager>();
        Ref<gameui::UIDungeonChapterMsg> chapter = Add<gameui::UIDungeonChapterMsg>(MakeObject("chapterEntry", screens).Get());
        chapter->button = MakeButton("chapter0", chapter->get_gameObject().Get(), 40, 40);
        dungeon->chapterList->Add(chapter);
        gameui::UIDungeonManager::instance = dungeon;

        auto section = New<gameui::UIDungeonSection>();
        Ref<gameui::UISectionMsg> first = Add<gameui::UISectionMsg>(MakeObject("sectionEntry", screens).Get());
        first->button = MakeButton("section0", first->get_gameObject().Get(), 40, 40);
        section->sectionMsgList->Add(first);
        section->bt_team = MakeButton("sectionTeam", screens, 40, 40);
        section->bt_exit = MakeButton("sectionExit", screens, 40, 40);
        // A second section below the list's view.
        section->sectionPanel = Add<uikit::UIPanel>(MakeObject("sectionPanel", screens).Get());
        Ref<gameui::UISectionMsg> lower = Add<gameui::UISectionMsg>(MakeObject("sectionEntry1", section->sectionPanel->get_gameObject().Get()).Get());
        lower->get_transform()->set_localPosition(engine::Vector3{0.0f, -500.0f, 0.0f});
        lower->button = MakeButton("section1", lower->get_gameObject().Get(), 40, 40);
        section->sectionMsgList->Add(lower);
        gameui::UIDungeonSection::instance = section;
        dungeon->buttons->Add(MakeButton("dungeonTab0", screens, 40, 40));

        auto ready = New<gameui::UIFightReady>();
        ready->bt_challenge = MakeButton("challenge", screens, 40, 40);
        ready->bt_mop_up = MakeButton("fightSweep", screens, 40, 40);
        ready->ui_mop_up = MakeObject("sweepPanel", screens);
        Add<gameui::UIDungeonMop_Up>(ready->ui_mop_up.Get())->bt_mop_up = MakeButton("sweep", ready->ui_mop_up.Get(), 40, 40);
        gameui::UIFightReady::instance = ready;

        auto equipment = New<gameui::UIEquiptment>();
        equipment->slotList->Add(Add<gameui::UIHeroSlot>(MakeObject("slot0", screens).Get()));
        equipment->bt_exit = MakeButton("equipExit", screens, 40, 40);
        equipment->bt_intesify = MakeButton("equipStrengthen", screens, 40, 40);
        gameui::UIEquiptment::instance = equipment;
        team->bt_awake = MakeButton("teamAwake", screens, 40, 40);

        auto strengthen = New<gameui::UIIntesify>();
        strengthen->bt_intesify = MakeButton("strengthen", screens, 40, 40);
        gameui::UIIntesify::instance = strengthen;

        auto jewels = New<gameui::UIJewelInlay>();
        jewels->slotList->Add(Add<gameui::UIJewelInlaySlot>(MakeObject("jewel0", screens).Get()));
        jewels->ui_inlay = Add<gameui::UIInlayUI>(MakeObject("inlayPopup", screens).Get());
        jewels->ui_inlay->bt_inlay = MakeButton("inlay", jewels->ui_inlay->get_gameObject().Get(), 40, 40);
        gameui::UIJewelInlay::instance = jewels;
        jewels->bt_awake = MakeButton("jewelAwake", screens, 40, 40);

        // The arena: two players ranked above the player's own entry.
        m_Buttons->bt_arena = MakeButton("bt_arena", m_Menu->get_gameObject().Get(), 100, 100);
        auto entrance = New<gameui::UIArenaInterface>();
        entrance->bt_enter = MakeButton("arenaEntrance", screens, 40, 40);
        gameui::UIArenaInterface::instance = entrance;
        auto arena = New<gameui::UIArena>();
        UIGlobal::playerdata->set_PlayerId(77);
        for (uint32_t id : {5u, 6u, 77u})
        {
            Ref<gameui::UIArenaMsg> row = Add<gameui::UIArenaMsg>(MakeObject(("rank" + std::to_string(id)).c_str(), screens).Get());
            row->bt_challenge = MakeButton(("challenge" + std::to_string(id)).c_str(), row->get_gameObject().Get(), 40, 40);
            row->arena->set_PlayerId(id);
            arena->arenaMsgs->Add(row);
        }
        gameui::UIArena::instance = arena;

        auto evolution = New<gameui::UIEqEvolution>();
        evolution->bt_evolve = MakeButton("evolve", screens, 40, 40);
        Ref<engine::GameObject> box = MakeObject("popupBox", screens);
        evolution->go_popupItem = Add<gameui::UIItemBase>(MakeObject("popupItem", box.Get()).Get());
        evolution->anima = Add<gameui::UIEqEvolutionAnimation>(MakeObject("popup", screens).Get());
        evolution->anima->bt_close = MakeButton("popupClose", evolution->anima->get_gameObject().Get(), 40, 40);
        gameui::UIEqEvolution::instance = evolution;

        // The task screen with one task, and the task buttons of the city and the section screen.
        m_Buttons->bt_task = MakeButton("bt_task", m_Menu->get_gameObject().Get(), 100, 100);
        section->bt_task = MakeButton("sectionTask", screens, 40, 40);
        section->bt_box1 = MakeButton("box1", screens, 40, 40);
        section->bt_getReward = MakeButton("getReward", screens, 40, 40);
        auto tasks = New<gameui::UITask>();
        Ref<gameui::UITaskMsg> task = Add<gameui::UITaskMsg>(MakeObject("task0", screens).Get());
        task->bt_get = MakeButton("get0", task->get_gameObject().Get(), 40, 40);
        tasks->taskMasList->Add(task);
        tasks->bt_exit = MakeButton("taskExit", screens, 40, 40);
        gameui::UITask::instance = tasks;

        // The rune screen: two battle places and, listed, two entries of the rune 3018 teaches.
        team->bt_rune = MakeButton("teamRune", screens, 40, 40);
        dungeon->bt_exit = MakeButton("dungeonExit", screens, 40, 40);
        auto runes = New<gameui::UINewRune>();
        for (const char* place : {"runePlace0", "runePlace1"})
            runes->battleMsgs->Add(Add<gameui::UINewRuneMsg>(MakeObject(place, screens).Get()));
        for (auto [name, id] : {std::pair{"rune10060a", 10060u}, std::pair{"rune5", 5u}, std::pair{"rune10060b", 10060u}})
        {
            Ref<gameui::UINewRuneMsg> listed = Add<gameui::UINewRuneMsg>(MakeObject(name, screens).Get());
            listed->mRune->set_Id(id);
            runes->runeMsgs->Add(listed);
        }
        gameui::UINewRune::instance = runes;

        // The activity dungeon and the team rooms' hall with its two panels (kept inactive: the
        // guide's relays alone answer their buttons here).
        m_Buttons->bt_activityFB = MakeButton("bt_activityFB", m_Menu->get_gameObject().Get(), 100, 100);
        m_Buttons->bt_teamPvp = MakeButton("bt_teamPvp", m_Menu->get_gameObject().Get(), 100, 100);
        auto activity = New<gameui::UIActivityFB>();
        activity->bt_exp = MakeButton("fbExp", screens, 40, 40);
        activity->bt_Lv1 = MakeButton("fbLv1", screens, 40, 40);
        gameui::UIActivityFB::instance = activity;
        auto hall = New<gameui::UITeamPVP>();
        hall->bt_creatRoom = MakeButton("creatRoom", screens, 40, 40);
        Ref<engine::GameObject> panels = MakeObject("roomPanels", screens);
        panels->SetActive(false);
        hall->ui_createRoom = Add<gameui::UITeamPvpCreateRoom>(panels.Get());
        hall->ui_createRoom->bt_create = MakeButton("create", screens, 40, 40);
        hall->ui_inRoom = Add<gameui::UITeamPvpInRoom>(panels.Get());
        hall->ui_inRoom->bt_ready = MakeButton("ready", screens, 40, 40);
        gameui::UITeamPVP::instance = hall;

        // The refine screen: two property lines under their own parents, each with its lock.
        equipment->bt_refine = MakeButton("equipRefine", screens, 40, 40);
        auto refine = New<gameui::UIEqRefine>();
        refine->bt_openProperty = MakeButton("openProperty", screens, 40, 40);
        refine->bt_refine = MakeButton("refine", screens, 40, 40);
        for (int i = 0; i < 2; ++i)
        {
            const std::string n = std::to_string(i);
            Ref<engine::GameObject> home = MakeObject(("lineHome" + n).c_str(), screens);
            Ref<gameui::UIRefineProperty> line = Add<gameui::UIRefineProperty>(MakeObject(("refineLine" + n).c_str(), home.Get()).Get());
            line->toggle = Add<uikit::UIToggle>(MakeObject(("lock" + n).c_str(), line->get_gameObject().Get()).Get());
            refine->propMsg->Add(line);
        }
        gameui::UIEqRefine::instance = refine;

        // The compound screen: a slot of another item, then two of the material step 3028 seeks.
        auto compound = New<gameui::UICompound>();
        compound->bt_compound = MakeButton("compound", screens, 40, 40);
        for (auto [name, id] : {std::pair{"stone7", 7u}, std::pair{"stoneA", 125002u}, std::pair{"stoneB", 125002u}})
        {
            Ref<gameui::UIBackSackSlot> slot = Add<gameui::UIBackSackSlot>(MakeObject(name, screens).Get());
            slot->item = New<msg::Item>();
            slot->item->set_ItemId(id);
            compound->itemList->Add(slot);
        }
        gameui::UICompound::instance = compound;
        gameui::UIGuide::compoundItemId = 125002;

        // The hero bag: owned heroes 203602 and 203603 in a scrolled list, a hero not yet owned, the
        // information panel; the advancement screen with three gift lines.
        m_Buttons->bt_hero = MakeButton("bt_hero", m_Menu->get_gameObject().Get(), 100, 100);
        auto bag = New<gameui::UIHeroBag>();
        bag->heroPanel = Add<uikit::UIPanel>(MakeObject("heroPanel", screens).Get());
        for (uint32_t actor : {203602u, 203603u})
        {
            Ref<gameui::UIHeroMsg> entry = Add<gameui::UIHeroMsg>(MakeObject(("hero" + std::to_string(actor)).c_str(), bag->heroPanel->get_gameObject().Get()).Get());
            entry->hero->set_ActorId(actor);
            bag->hero_msg_list->Add(entry);
        }
        bag->gridNoHero = Add<uikit::UIGrid>(MakeObject("gridNoHero", bag->heroPanel->get_gameObject().Get()).Get());
        bag->noHeroMsg->Add(Add<gameui::UIHeroMsg>(MakeObject("noHero0", bag->gridNoHero->get_gameObject().Get()).Get()));
        bag->moreInfo = Add<gameui::UIHeroMoreInformation>(MakeObject("moreInfo", screens).Get());
        bag->moreInfo->bt_advanced = MakeButton("infoAdvance", bag->moreInfo->get_gameObject().Get(), 40, 40);
        gameui::UIHeroBag::instance = bag;
        auto advanced = New<gameui::UIHeroAdvanced>();
        advanced->bt_advaced = MakeButton("advance", screens, 40, 40);
        for (int i = 0; i < 3; ++i)
        {
            Ref<uikit::UILabel> gift = Add<uikit::UILabel>(MakeObject(("gift" + std::to_string(i)).c_str(), screens).Get());
            gift->set_text(Text("[808080]gift[808080] line"));
            advanced->lb_gift->Add(gift);
        }
        advanced->go_guide_giftBg = MakeObject("giftBg", screens);
        gameui::UIHeroAdvanced::instance = advanced;

        // The city's contention entry, wanted missions, activity list with the check-in entry, hero
        // road and bag.
        m_Buttons->bt_city = MakeButton("bt_city", m_Menu->get_gameObject().Get(), 100, 100);
        m_Buttons->bt_wanted = MakeButton("bt_wanted", m_Menu->get_gameObject().Get(), 100, 100);
        m_Buttons->bt_activity = MakeButton("bt_activity", m_Menu->get_gameObject().Get(), 100, 100);
        m_Buttons->bt_herosArms = MakeButton("bt_herosArms", m_Menu->get_gameObject().Get(), 100, 100);
        m_Buttons->bt_bag = MakeButton("bt_bag", m_Menu->get_gameObject().Get(), 100, 100);
        auto wanted = New<gameui::UIWanted>();
        wanted->bt_wanteds->Add(MakeButton("mission0", screens, 40, 40));
        gameui::UIWanted::instance = wanted;
        auto activities = New<gameui::UIActivityInfo>();
        activities->pan = Add<uikit::UIPanel>(MakeObject("activityList", screens).Get());
        m_Buttons->bt_monCheckIn = MakeButton("bt_monCheckIn", activities->pan->get_gameObject().Get(), 60, 40);
        m_Buttons->bt_monCheckIn->get_transform()->set_localPosition(engine::Vector3{0.0f, -120.0f, 0.0f});
        gameui::UIActivityInfo::instance = activities;
        auto checkIn = New<gameui::UIMonCheckIn>();
        checkIn->bt_checkIn = MakeButton("checkIn", screens, 40, 40);
        gameui::UIMonCheckIn::instance = checkIn;
        dungeon->tg_hard = Add<uikit::UIToggle>(MakeObject("hard", screens).Get());
        Frame();
    }
    void TearDown() override
    {
        gameui::UITeamManager::instance = nullptr;
        gameui::UIReplaceHero::instance = nullptr;
        gameui::UIDungeonManager::instance = nullptr;
        gameui::UIDungeonSection::instance = nullptr;
        gameui::UIFightReady::instance = nullptr;
        gameui::UIEquiptment::instance = nullptr;
        gameui::UIEqEvolution::instance = nullptr;
        gameui::UIIntesify::instance = nullptr;
        gameui::UIJewelInlay::instance = nullptr;
        gameui::UIArenaInterface::instance = nullptr;
        gameui::UIArena::instance = nullptr;
        gameui::UITask::instance = nullptr;
        gameui::UINewRune::instance = nullptr;
        gameui::UIActivityFB::instance = nullptr;
        gameui::UITeamPVP::instance = nullptr;
        gameui::UIEqRefine::instance = nullptr;
        gameui::UICompound::instance = nullptr;
        gameui::UIHeroBag::instance = nullptr;
        gameui::UIHeroAdvanced::instance = nullptr;
        gameui::UIWanted::instance = nullptr;
        gameui::UIActivityInfo::instance = nullptr;
        gameui::UIMonCheckIn::instance = nullptr;
        gameui::UIGuide::compoundItemId = 0;
        GuideTest::TearDown();
    }

    // What sits on the guide layer besides the finger, by name, in order.
    std::string OnLayer() const
    {
        std::string names;
        Ref<engine::Transform> layer = m_Guide->go_group->get_transform();
        for (int32_t i = 0; i < layer->get_childCount(); ++i)
        {
            const std::string name = Utf8(layer->GetChild(i)->get_gameObject()->get_name());
            if (name.rfind("finger", 0) != 0)
                names += (names.empty() ? "" : ",") + name;
        }
        return names;
    }
    Ref<engine::GameObject> Named(const char* name) const
    {
        for (engine::GameObject* root : {m_Screens.Get(), m_Root.Get()})
            if (Ref<engine::Transform> found = FindBelow(root->get_transform(), name); found.Get() != nullptr)
                return found->get_gameObject();
        // Lifted objects sit under the guide layer.
        Ref<engine::Transform> found = FindBelow(m_Guide->go_group->get_transform(), name);
        return found.Get() != nullptr ? found->get_gameObject() : Ref<engine::GameObject>();
    }
    static Ref<engine::Transform> FindBelow(Ref<engine::Transform> at, const char* name)
    {
        if (Utf8(at->get_gameObject()->get_name()) == name)
            return at;
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            if (Ref<engine::Transform> found = FindBelow(at->GetChild(i), name); found.Get() != nullptr)
                return found;
        return nullptr;
    }

    enum class Act
    {
        Tap,           // the dialogue's continue button, the text typed out first
        Click,         // the named object's click
        Wait,          // seconds of frames
        AnimationDone, // the awaited tween ends
    };
    struct Action
    {
        Act act;
        const char* name;
        float seconds;
        const char* onLayer; // what the guide layer holds afterwards
        uint32_t running;    // curGuideId afterwards
        int32_t step;        // step afterwards
    };
    void Walk(const std::vector<Action>& actions)
    {
        for (size_t i = 0; i < actions.size(); ++i)
        {
            const Action& a = actions[i];
            SCOPED_TRACE("action " + std::to_string(i) + (a.name != nullptr ? std::string(" ") + a.name : std::string()));
            switch (a.act)
            {
            case Act::Tap:
                TypeAndTap();
                break;
            case Act::Click:
                if (Ref<engine::GameObject> target = Named(a.name); target.Get() != nullptr)
                    target->SendMessage(Text("OnClick"));
                else
                    ADD_FAILURE() << "no object " << a.name;
                Frame();
                break;
            case Act::Wait:
                for (float t = 0.0f; t < a.seconds + kFrame; t += kFrame)
                    Frame();
                break;
            case Act::AnimationDone:
                m_Guide->OnFinished();
                Frame();
                break;
            }
            EXPECT_EQ(OnLayer(), a.onLayer);
            EXPECT_EQ(UIGlobal::curGuideId, a.running);
            EXPECT_EQ(m_Guide->step, a.step);
        }
    }

    tavrec::gc::Root<engine::GameObject> m_Screens;
};

TEST_F(GuideStepsTest, Step3003RecruitsWithGoldAndLeavesThroughTheAltarsExitInto3004)
{
    Pending({3003});
    m_Guide->OnGuide();
    Walk({
        {Act::Tap, nullptr, 0, "bt_altar", 3003, 2},
        {Act::Click, "bt_altar", 0, "", 3003, 3},
        {Act::Tap, nullptr, 0, "advanced,altarCard", 3003, 4},
        {Act::Click, "advanced", 0, "altarCard", 3003, 5}, // the confirm button waits for the card
        {Act::AnimationDone, nullptr, 0, "altarCard,confirm", 3003, 5},
        {Act::Click, "confirm", 0, "altarExit", 3003, 6},
        {Act::Click, "altarExit", 0, "", 3004, 1},
    });
    EXPECT_GT(m_Guide->recTime, 0.0f);
}

TEST_F(GuideStepsTest, Step3004PutsTheFirstReplacementHeroInTheThirdPlaceAndHandsOverTo3008)
{
    Pending({3004});
    m_Guide->OnGuide();
    Walk({
        {Act::Tap, nullptr, 0, "", 3004, 2},
        {Act::Tap, nullptr, 0, "", 3004, 3},
        {Act::Tap, nullptr, 0, "", 3004, 4},
        {Act::Tap, nullptr, 0, "teamEnter", 3004, 5},
        {Act::Click, "teamEnter", 0, "", 3004, 6},
        {Act::Wait, nullptr, 0.5f, "", 3004, 6},
        {Act::Tap, nullptr, 0, "place2", 3004, 7},
        {Act::Click, "place2", 0, "", 3004, 8},
        {Act::Wait, nullptr, 0.5f, "", 3004, 8},
        {Act::Tap, nullptr, 0, "", 3004, 9},
        {Act::Tap, nullptr, 0, "pick0", 3004, 10},
        {Act::Click, "pick0", 0, "", 3004, 11},
        {Act::Tap, nullptr, 0, "replaceExit", 3004, 12},
        {Act::Click, "replaceExit", 0, "teamExit", 3004, 13},
        {Act::Click, "teamExit", 0, "", 3008, 1},
    });
    EXPECT_TRUE(m_Guide->isGoOn);
    EXPECT_EQ(Utf8(m_Guide->bt_team_HeroButton->get_gameObject()->get_name()), "place2");
}

TEST_F(GuideStepsTest, Step3008LeadsThroughChapterSectionAndChallengeWithItsWaits)
{
    Pending({3008});
    m_Guide->OnGuide();
    Walk({
        {Act::Tap, nullptr, 0, "", 3008, 2},
        {Act::Tap, nullptr, 0, "", 3008, 3},
        {Act::Wait, nullptr, 0.9f, "bt_dungeon", 3008, 3},
        {Act::Click, "bt_dungeon", 0, "", 3008, 4},
        {Act::Wait, nullptr, 1.0f, "chapter0", 3008, 4},
        {Act::Click, "chapter0", 0, "", 3008, 5},
        {Act::Wait, nullptr, 0.9f, "section0", 3008, 5},
        // The pre-battle screen is there: no wait, but its opening animation.
        {Act::Click, "section0", 0, "", 3008, 6},
        {Act::AnimationDone, nullptr, 0, "challenge", 3008, 6},
        {Act::Click, "challenge", 0, "", 3008, 0},
    });
    EXPECT_EQ(Finished(), std::vector<uint32_t>{}) << "the battle's own request reports 3008";
}

TEST_F(GuideStepsTest, AfterTheBattle30082LeadsToTheTeamAnd3009EvolvesTheFirstPieceThen3013CollectsTheFirstTask)
{
    UIGlobal::backGuide = true;
    m_Guide->ID3008_Back();
    EXPECT_FALSE(UIGlobal::backGuide) << "the main city calls it once";
    Walk({
        {Act::Tap, nullptr, 0, "sectionTeam", 30082, 2},
        {Act::Click, "sectionTeam", 0, "", 3009, 3},
        {Act::Wait, nullptr, 0.5f, "", 3009, 3},
        {Act::Tap, nullptr, 0, "slot0", 3009, 4},
        {Act::Click, "slot0", 0, "", 3009, 5},
        {Act::AnimationDone, nullptr, 0, "evolve", 3009, 5},
        {Act::Click, "evolve", 0, "popupBox", 3009, 6},
        {Act::Click, "popupClose", 0, "", 3009, 7},
        {Act::Tap, nullptr, 0, "equipExit", 3009, 8},
        {Act::Click, "equipExit", 0, "teamExit", 3009, 9},
        // 3013 gives the team exit back at its sub-step 2.
        {Act::Click, "teamExit", 0, "", 3013, 3},
        {Act::Tap, nullptr, 0, "bt_task", 3013, 4},
        {Act::Click, "bt_task", 0, "", 3013, 5},
        {Act::Wait, nullptr, 0.6f, "", 3013, 5},
        {Act::Tap, nullptr, 0, "get0", 3013, 6},
        {Act::Click, "get0", 0, "", 3013, 7},
        {Act::Wait, nullptr, 1.0f, "", 3013, 7},
        {Act::Tap, nullptr, 0, "taskExit", 3013, 8},
        // Refining: 3026 opens the first property line from its sub-step 2, 3027 the second, 3025
        // refines with one of the two lines chosen.
        {Act::Click, "taskExit", 0, "", 3026, 3},
        {Act::Wait, nullptr, 0.25f, "", 3026, 3},
        {Act::Tap, nullptr, 0, "teamEnter", 3026, 4},
        {Act::Click, "teamEnter", 0, "", 3026, 20},
        {Act::Wait, nullptr, 1.0f, "", 3026, 20},
        {Act::Tap, nullptr, 0, "slot0", 3026, 5},
        {Act::Click, "slot0", 0, "", 3026, 6},
        {Act::AnimationDone, nullptr, 0, "equipRefine", 3026, 6},
        {Act::Click, "equipRefine", 0, "", 3026, 7},
        {Act::Wait, nullptr, 0.25f, "", 3026, 7},
        {Act::Tap, nullptr, 0, "openProperty", 3026, 8},
        {Act::Click, "openProperty", 0, "", 3027, 7},
        {Act::Wait, nullptr, 0.5f, "", 3027, 7},
        {Act::Tap, nullptr, 0, "openProperty", 3027, 8},
        {Act::Click, "openProperty", 0, "", 3025, 11},
        {Act::Wait, nullptr, 0.7f, "", 3025, 11},
        {Act::Tap, nullptr, 0, "refineLine0,refineLine1", 3025, 12},
        {Act::Click, "lock1", 0, "", 3025, 13},
        {Act::Tap, nullptr, 0, "refine", 3025, 14},
        {Act::Click, "refine", 0, "", 3025, 15},
        {Act::Tap, nullptr, 0, "", 0, 0},
    });
    EXPECT_TRUE(m_Guide->isGoOn) << "left set by 3027's hand-over";
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    Ref<gameui::UIEqRefine> refine = gameui::UIEqRefine::instance;
    for (int i = 0; i < 2; ++i)
    {
        Ref<gameui::UIRefineProperty> line = refine->propMsg->Get(i);
        EXPECT_EQ(Utf8(line->get_transform()->get_parent()->get_gameObject()->get_name()), "lineHome" + std::to_string(i));
        EXPECT_EQ(line->toggle->onChange->Count(), 0);
    }
    Ref<gameui::UIEqEvolution> evolution = gameui::UIEqEvolution::instance;
    EXPECT_EQ(evolution->anima->bt_close->onClick->Count(), 0) << "the popup's lasting handler is taken off again";
}

// The feature steps 3010 and 3011, dispatched on the main city or on the dungeon section screen:
// each opening lifts its own entry button and the common part gives back exactly that one.
TEST_F(GuideStepsTest, Step3010StrengthensTheWeaponOnceFromTheCityOrTheDungeonSection)
{
    UIGlobal::playerdata->set_Lv(5);
    for (UI front : {UI::MAIN, UI::DUNGEONSECTION})
    {
        SCOPED_TRACE(int(front));
        UIGlobal::currentUI = front;
        UIGlobal::curGuideId = 0;
        Pending({3010});
        m_Guide->OnGuide();
        EXPECT_EQ(m_Guide->step, front == UI::MAIN ? 1 : -1);
        if (front == UI::MAIN)
            Walk({
                {Act::Tap, nullptr, 0, "", 3010, 2},
                {Act::Tap, nullptr, 0, "teamEnter", 3010, 3},
                {Act::Click, "teamEnter", 0, "", 3010, 20},
            });
        else
            Walk({
                {Act::Tap, nullptr, 0, "", 3010, -3},
                {Act::Tap, nullptr, 0, "sectionTeam", 3010, 3},
                {Act::Click, "sectionTeam", 0, "", 3010, 20},
            });
        EXPECT_EQ(m_Guide->enterState, 0);
        Walk({
            {Act::Wait, nullptr, 1.0f, "", 3010, 20},
            {Act::Tap, nullptr, 0, "slot0", 3010, 4},
            {Act::Click, "slot0", 0, "", 3010, 5},
            {Act::AnimationDone, nullptr, 0, "equipStrengthen", 3010, 5},
            {Act::Click, "equipStrengthen", 0, "", 3010, 6},
            {Act::Tap, nullptr, 0, "strengthen", 3010, 7},
            {Act::Click, "strengthen", 0, "", 3010, 8},
            {Act::Tap, nullptr, 0, "", 0, 0},
        });
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
}

TEST_F(GuideStepsTest, Step3011InlaysAJewelThroughTheAwakeButtonFromTheCityOrTheDungeonSection)
{
    auto gems = New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
    auto gem = New<msg::Item>();
    gem->set_ItemId(125001);
    gem->set_Num(1);
    gems->Add(gem);
    UIGlobal::gemData = gems;
    for (UI front : {UI::MAIN, UI::DUNGEONSECTION})
    {
        SCOPED_TRACE(int(front));
        UIGlobal::currentUI = front;
        UIGlobal::curGuideId = 0;
        Pending({3011});
        m_Guide->OnGuide();
        EXPECT_EQ(m_Guide->step, front == UI::MAIN ? 1 : -1);
        Walk({
            {Act::Tap, nullptr, 0, front == UI::MAIN ? "teamEnter" : "sectionTeam", 3011, 2},
            {Act::Click, front == UI::MAIN ? "teamEnter" : "sectionTeam", 0, "", 3011, 3},
            {Act::Wait, nullptr, 0.5f, "", 3011, 3},
            {Act::Tap, nullptr, 0, "teamAwake", 3011, 4},
            {Act::Click, "teamAwake", 0, "", 3011, 5},
            {Act::Tap, nullptr, 0, "jewel0", 3011, 6},
            {Act::Click, "jewel0", 0, "", 3011, 7},
            {Act::AnimationDone, nullptr, 0, "inlay", 3011, 7},
            {Act::Click, "inlay", 0, "", 0, 0},
        });
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
}

TEST_F(GuideStepsTest, Step3012ChallengesTheArenaPlayerRankedJustAboveThePlayer)
{
    UIGlobal::playerdata->set_Lv(10);
    Pending({3012});
    m_Guide->OnGuide();
    Walk({
        {Act::Tap, nullptr, 0, "", 3012, -1},
        {Act::Wait, nullptr, 0.9f, "arenaEntrance", 3012, -1},
        {Act::Click, "arenaEntrance", 0, "", 3012, 2},
        {Act::AnimationDone, nullptr, 0, "bt_arena", 3012, 2},
        {Act::Click, "bt_arena", 0, "", 3012, 3},
        {Act::Wait, nullptr, 0.5f, "", 3012, 3},
        {Act::Tap, nullptr, 0, "challenge6", 3012, 4},
        {Act::Click, "challenge6", 0, "", 3012, 5},
        {Act::AnimationDone, nullptr, 0, "challenge", 3012, 5},
        {Act::Click, "challenge", 0, "", 0, 0},
    });
    EXPECT_EQ(m_Guide->arenaMsgsIdex, 2);
    EXPECT_EQ(m_Menu->get_transform()->get_localPosition().x, 400.0f);
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
}

// Step 3013 dispatched on its own lifts the city's task button from its first dialogue; handed
// over from 3009 it lifts the task button of the screen in front. Whichever was lifted goes back
// when the task screen opens, even when the section screen is no longer (or never was) the one
// whose button the step releases.
TEST_F(GuideStepsTest, Step3013LiftsATaskButtonAndGivesItBackWhenTheTaskScreenOpens)
{
    struct Case
    {
        const char* name;
        UI front;
        bool dispatched; // else handed over from 3009 at sub-step 2
        const char* lifted;
        bool sectionCloses;
    };
    const Case cases[] = {
        {"dispatched on the city", UI::MAIN, true, "bt_task", false},
        {"dispatched on the section screen", UI::DUNGEONSECTION, true, "bt_task", false},
        {"from 3009 on the city", UI::MAIN, false, "bt_task", false},
        {"from 3009 on the section screen", UI::DUNGEONSECTION, false, "sectionTask", false},
        {"from 3009 on the section screen, closed by the click", UI::DUNGEONSECTION, false, "sectionTask", true},
    };
    Ref<gameui::UIDungeonSection> section = gameui::UIDungeonSection::instance;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gameui::UIDungeonSection::instance = section;
        UIGlobal::currentUI = c.front;
        if (c.dispatched)
        {
            Pending({3013});
            m_Guide->step = 0;
            m_Guide->OnGuide();
        }
        else
        {
            m_Guide->step = 2;
            m_Guide->StartCoroutine(m_Guide->ID3013());
        }
        Frame();
        EXPECT_EQ(m_Guide->step, c.dispatched ? 1 : 3);
        Walk({{Act::Tap, nullptr, 0, c.lifted, 3013, 4}});
        if (c.sectionCloses)
            gameui::UIDungeonSection::instance = nullptr;
        Walk({
            {Act::Click, c.lifted, 0, "", 3013, 5},
            {Act::Wait, nullptr, 0.6f, "", 3013, 5},
            {Act::Tap, nullptr, 0, "get0", 3013, 6},
        });
        m_Guide->ReturnLifted();
    }
}

// Step 3018 opens on the chapters screen, the section screen or elsewhere; each opening lifts its
// own button and the common part gives back exactly that one, then leads through the team screen's
// rune button, the second battle place and the last listed entry of the rune 10060.
TEST_F(GuideStepsTest, Step3018LeadsToTheRuneScreenFromEachOfItsThreeOpenings)
{
    const std::vector<Action> fromTeamEnter = {
        {Act::Click, "teamEnter", 0, "", 3018, 3},
        {Act::AnimationDone, nullptr, 0, "teamRune", 3018, 3},
    };
    struct Opening
    {
        const char* name;
        UI front;
        int32_t seed;
        std::vector<Action> walk; // up to the rune button
    };
    const Opening openings[] = {
        {"the chapters screen", UI::DUNGEON, -5,
         {{Act::Wait, nullptr, 1.0f, "", 3018, -4},
          {Act::Tap, nullptr, 0, "dungeonExit", 3018, 1},
          {Act::Click, "dungeonExit", 0, "teamEnter", 3018, 2}}},
        {"the section screen", UI::DUNGEONSECTION, -2,
         {{Act::Tap, nullptr, 0, "sectionTeam", 3018, 2},
          {Act::Click, "sectionTeam", 0, "", 3018, 3},
          {Act::AnimationDone, nullptr, 0, "teamRune", 3018, 3}}},
        {"the city", UI::MAIN, 0, {{Act::Tap, nullptr, 0, "teamEnter", 3018, 2}}},
    };
    for (const Opening& o : openings)
    {
        SCOPED_TRACE(o.name);
        UIGlobal::currentUI = o.front;
        UIGlobal::curGuideId = 3018;
        m_Guide->step = o.seed;
        m_Guide->newRune = nullptr;
        m_Guide->StartCoroutine(m_Guide->ID3018());
        Frame();
        Walk(o.walk);
        if (o.front != UI::DUNGEONSECTION)
            Walk(fromTeamEnter);
        EXPECT_EQ(m_Guide->enterState, 0);
        Walk({
            {Act::Click, "teamRune", 0, "", 3018, 4},
            {Act::Wait, nullptr, 0.5f, "", 3018, 4},
            {Act::Tap, nullptr, 0, "runePlace1", 3018, 5},
            {Act::Click, "runePlace1", 0, "", 3018, 6},
            {Act::Tap, nullptr, 0, "rune10060b", 3018, 7},
            {Act::Click, "rune10060b", 0, "", 3018, 8},
            {Act::Tap, nullptr, 0, "", 0, 0},
        });
        EXPECT_EQ(Utf8(m_Guide->newRune->get_gameObject()->get_name()), "rune10060b");
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
}

// Step 3019 waits for the pre-battle screen once when it is not open yet.
TEST_F(GuideStepsTest, Step3019LeadsThroughTheExperienceDungeonToTheChallenge)
{
    Ref<gameui::UIFightReady> ready = gameui::UIFightReady::instance;
    for (bool open : {true, false})
    {
        SCOPED_TRACE(open ? "pre-battle screen open" : "pre-battle screen opening");
        gameui::UIFightReady::instance = open ? ready : nullptr;
        UIGlobal::curGuideId = 3019;
        m_Guide->step = 0;
        m_Guide->StartCoroutine(m_Guide->ID3019());
        Frame();
        Walk({
            {Act::Tap, nullptr, 0, "bt_activityFB", 3019, 2},
            {Act::Click, "bt_activityFB", 0, "", 3019, 3},
            {Act::AnimationDone, nullptr, 0, "fbExp", 3019, 3},
            {Act::Click, "fbExp", 0, "", 3019, 4},
            {Act::AnimationDone, nullptr, 0, "fbLv1", 3019, 4},
            {Act::Click, "fbLv1", 0, "", 3019, 5},
        });
        if (!open)
        {
            // It opens during the wait.
            gameui::UIFightReady::instance = ready;
            Walk({{Act::Wait, nullptr, 0.2f, "", 3019, 5}});
        }
        Walk({
            {Act::AnimationDone, nullptr, 0, "challenge", 3019, 5},
            {Act::Click, "challenge", 0, "", 0, 0},
        });
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
}

TEST_F(GuideStepsTest, Step3020ScrollsToTheArenaAndGetsReadyInANewTeamRoom)
{
    m_Guide->go_panel->SetActive(false);
    m_Guide->go_collider->SetActive(false);
    UIGlobal::curGuideId = 3020;
    m_Guide->StartCoroutine(m_Guide->ID3020());
    Frame();
    Walk({
        {Act::Tap, nullptr, 0, "arenaEntrance", 3020, 1},
        {Act::Click, "arenaEntrance", 0, "", 3020, 2},
        {Act::AnimationDone, nullptr, 0, "bt_teamPvp", 3020, 2},
        {Act::Click, "bt_teamPvp", 0, "", 3020, 3},
        {Act::AnimationDone, nullptr, 0, "creatRoom", 3020, 3},
        {Act::Click, "creatRoom", 0, "", 3020, 4},
        {Act::AnimationDone, nullptr, 0, "create", 3020, 4},
        {Act::Click, "create", 0, "", 3020, 5},
        {Act::Wait, nullptr, 0.2f, "", 3020, 5},
        {Act::Tap, nullptr, 0, "ready", 3020, 6},
        {Act::Click, "ready", 0, "", 0, 0},
    });
    EXPECT_EQ(m_Menu->get_transform()->get_localPosition().x, 400.0f);
    EXPECT_EQ(m_Menu->get_clipOffset().x, -400.0f);
    EXPECT_TRUE(m_Guide->go_panel->get_activeSelf());
    EXPECT_TRUE(m_Guide->go_collider->get_activeSelf());
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
}

// The section screen offers step 3022 the chapter on entry: it starts only while pending, with no
// step running and no level-up showing, once the chapter's score reaches its first box.
TEST_F(GuideStepsTest, Step3022StartsOnTheSectionScreenOnceTheFirstBoxIsReachedAndTakesItsReward)
{
    using ChapterRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Chapter>>;
    tavrec::gc::Root<ChapterRows> chaptersWas(ConfigsData::cfg_FB_Chapter.Get());
    ConfigsData::cfg_FB_Chapter = New<ChapterRows>();
    for (auto [id, demand] : {std::pair{101u, 0u}, std::pair{102u, 1u}})
    {
        auto row = New<ConfigsData::FB_Chapter>();
        row->demand10 = demand;
        ConfigsData::cfg_FB_Chapter->Set(id, row);
    }
    struct Case
    {
        const char* name;
        uint32_t chapter;
        bool pending;
        uint32_t running;
        bool levelUp;
        bool starts;
    };
    const Case cases[] = {
        {"not pending", 101, false, 0, false, false},
        {"another step running", 101, true, 3010, false, false},
        {"a level-up showing", 101, true, 0, true, false},
        {"score below the first box", 102, true, 0, false, false},
        {"a chapter the table lacks", 103, true, 0, false, false},
        // Last: the walk below goes on from here.
        {"reached", 101, true, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.pending)
            Pending({3022});
        else
            Pending({});
        UIGlobal::curGuideId = c.running;
        UIGlobal::isLvUpNow = c.levelUp;
        m_Guide->step = 7;
        auto chapter = New<msg::Chapter>();
        chapter->set_ChapterId(c.chapter);
        EXPECT_EQ(m_Guide->CheckID3022(chapter), c.starts);
        EXPECT_EQ(UIGlobal::curGuideId, c.starts ? 3022u : c.running);
        EXPECT_EQ(m_Guide->step, c.starts ? 1 : 7);
    }
    UIGlobal::isLvUpNow = false;
    Walk({
        {Act::Tap, nullptr, 0, "box1", 3022, 2},
        {Act::Click, "box1", 0, "", 3022, 3},
        {Act::AnimationDone, nullptr, 0, "getReward", 3022, 3},
        {Act::Click, "getReward", 0, "", 0, 0},
    });
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    ConfigsData::cfg_FB_Chapter = chaptersWas.Get();
}

TEST_F(GuideStepsTest, Step3015LiftsTheJewelScreensAwakeButtonOnce)
{
    UIGlobal::curGuideId = 3015;
    m_Guide->StartCoroutine(m_Guide->ID3015());
    Frame();
    Walk({
        {Act::Tap, nullptr, 0, "jewelAwake", 3015, 2},
        {Act::Click, "jewelAwake", 0, "", 0, 0},
    });
}

// Step 3024 opens on the city, the chapters screen or the section screen, meets at sub-step 3 and
// leads through the chapter, the last section (scrolled into view) and the two sweep buttons.
TEST_F(GuideStepsTest, Step3024LeadsToASweepFromEachOfItsThreeOpenings)
{
    struct Opening
    {
        const char* name;
        int32_t seed;
        std::vector<Action> walk; // up to the common part's sub-step 3
    };
    const Opening openings[] = {
        {"the chapters screen", -5, {}},
        {"the section screen", -3,
         {{Act::Tap, nullptr, 0, "sectionExit", 3024, -1}, {Act::Click, "sectionExit", 0, "", 3024, 3}}},
        {"the city", 0,
         {{Act::Tap, nullptr, 0, "bt_dungeon", 3024, 2},
          {Act::Click, "bt_dungeon", 0, "", 3024, 3},
          {Act::Wait, nullptr, 0.5f, "", 3024, 3}}},
    };
    for (const Opening& o : openings)
    {
        SCOPED_TRACE(o.name);
        UIGlobal::curGuideId = 3024;
        m_Guide->step = o.seed;
        m_Guide->StartCoroutine(m_Guide->ID3024());
        Frame();
        Walk(o.walk);
        Walk({
            {Act::Tap, nullptr, 0, "dungeonTab0", 3024, 4},
            {Act::Click, "dungeonTab0", 0, "chapter0", 3024, 5},
            {Act::Click, "chapter0", 0, "", 3024, 6},
            {Act::Wait, nullptr, 0.5f, "", 3024, 6},
            {Act::Tap, nullptr, 0, "section1", 3024, 7},
            {Act::Click, "section1", 0, "", 3024, 8},
            {Act::Wait, nullptr, 0.15f, "", 3024, 8},
            {Act::AnimationDone, nullptr, 0, "fightSweep", 3024, 8},
            {Act::Click, "fightSweep", 0, "", 3024, 9},
            {Act::AnimationDone, nullptr, 0, "sweep", 3024, 9},
            {Act::Click, "sweep", 0, "", 0, 0},
        });
        Ref<gameui::UIDungeonSection> section = gameui::UIDungeonSection::instance;
        EXPECT_EQ(section->sectionPanel->get_transform()->get_localPosition().y, 125.0f);
        EXPECT_EQ(section->sectionPanel->get_clipOffset().y, -125.0f);
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
}

// Each refining step started alone runs the shared opening (1 jumps to 4, 4 to 20 to 5); handed
// over from 3013 (sub-step 2) on the section screen it lifts the section's team button. Alone, 3027
// gives the equipment screen's refine button back itself, and 3025 likewise at its sub-step 10.
TEST_F(GuideStepsTest, EachRefiningStepStartedAloneLeadsFromItsEntryToTheRefineScreen)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        int32_t seed;
        UI front;
        const char* entry; // the entry button lifted
        int32_t next;      // step once the refine button is pressed
    };
    const Case cases[] = {
        {"3026 dispatched", 3026, 0, UI::MAIN, "teamEnter", 7},
        {"3026 from 3013 on the section screen", 3026, 2, UI::DUNGEONSECTION, "sectionTeam", 7},
        {"3027 alone", 3027, 0, UI::MAIN, "teamEnter", 7},
        {"3025 alone", 3025, 0, UI::MAIN, "teamEnter", 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::currentUI = c.front;
        UIGlobal::curGuideId = c.id;
        m_Guide->isGoOn = false;
        m_Guide->step = c.seed;
        m_Guide->StartCoroutine(m_Guide->StepOf(c.id));
        Frame();
        if (c.seed == 0)
            Walk({{Act::Tap, nullptr, 0, c.entry, c.id, 4}});
        else
            Walk({{Act::Wait, nullptr, 0.25f, "", c.id, 3}, {Act::Tap, nullptr, 0, c.entry, c.id, 4}});
        Walk({
            {Act::Click, c.entry, 0, "", c.id, 20},
            {Act::Wait, nullptr, 1.0f, "", c.id, 20},
            {Act::Tap, nullptr, 0, "slot0", c.id, 5},
            {Act::Click, "slot0", 0, "", c.id, c.id == 3025 ? 10 : 6},
            {Act::AnimationDone, nullptr, 0, "equipRefine", c.id, c.id == 3025 ? 10 : 6},
            {Act::Click, "equipRefine", 0, "", c.id, c.next},
        });
        EXPECT_FALSE(m_Guide->isGoOn);
        EXPECT_FALSE(m_Guide->go_dialogue->get_activeSelf()) << "the next dialogue waits its time";
        m_Guide->ReturnLifted();
        m_Guide->HideDialouge();
        for (int i = 0; i < 8; ++i)
            Frame();
    }
}

// Step 3028 opens on the section screen or elsewhere, meets at sub-step 3 and finds the material
// by item id: the first of two slots of it is lifted and the same one returned; with no slot of
// it the compound button is lifted at once.
TEST_F(GuideStepsTest, Step3028LeadsToTheAwakeningMaterialAndCompoundsIt)
{
    struct Case
    {
        const char* name;
        UI front;
        uint32_t material;
        std::vector<Action> opening; // up to the team screen's awake button
    };
    const Case cases[] = {
        {"on the section screen", UI::DUNGEONSECTION, 125002,
         {{Act::Tap, nullptr, 0, "sectionTeam", 3028, -3}, {Act::Click, "sectionTeam", 0, "", 3028, 3}}},
        {"on the city", UI::MAIN, 125002,
         {{Act::Tap, nullptr, 0, "teamEnter", 3028, 2}, {Act::Click, "teamEnter", 0, "", 3028, 3}}},
        {"no slot of the material", UI::MAIN, 999,
         {{Act::Tap, nullptr, 0, "teamEnter", 3028, 2}, {Act::Click, "teamEnter", 0, "", 3028, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::currentUI = c.front;
        UIGlobal::curGuideId = 0;
        UIGuide::compoundItemId = c.material;
        UIGlobal::curGuideId = 3028;
        m_Guide->step = c.front == UI::MAIN ? 0 : -5;
        m_Guide->StartCoroutine(m_Guide->ID3028());
        Frame();
        EXPECT_EQ(m_Guide->step, c.front == UI::MAIN ? 1 : -4);
        Walk(c.opening);
        Walk({
            {Act::AnimationDone, nullptr, 0, "teamAwake", 3028, 3},
            {Act::Click, "teamAwake", 0, "", 3028, 4},
            {Act::AnimationDone, nullptr, 0, "jewelAwake", 3028, 4},
            {Act::Click, "jewelAwake", 0, "", 3028, 5},
        });
        if (c.material == 125002)
            Walk({
                {Act::Wait, nullptr, 0.9f, "stoneA", 3028, 5},
                {Act::Click, "stoneA", 0, "compound", 3028, 6},
            });
        else
            Walk({{Act::Wait, nullptr, 0.9f, "compound", 3028, 6}});
        Walk({
            {Act::Click, "compound", 0, "", 3028, 7},
            {Act::Wait, nullptr, 0.5f, "", 3028, 7},
            {Act::Tap, nullptr, 0, "", 0, 0},
        });
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
        Ref<gameui::UICompound> compound = gameui::UICompound::instance;
        EXPECT_EQ(compound->itemList->Get(1)->get_transform()->get_parent().Get(), m_Screens->get_transform().Get());
    }
}

// Steps 3034 and 3035 find their hero's entry in the bag (scrolling the list only below -200),
// then lead through the information panel's and the advancement screen's advance buttons; 3035
// also lights up the third gift line, leaving it without its grey codes and its tween off.
TEST_F(GuideStepsTest, TheAdvancementStepsLeadToTheirHeroAndAdvanceIt)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* entry;
        float y;
        float scrolled; // the hero panel's local y afterwards
    };
    const Case cases[] = {
        {"3034 with its hero below the view", 3034, "hero203602", -250.0f, 250.0f},
        {"3035 with its hero at the view's edge", 3035, "hero203603", -200.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<gameui::UIHeroBag> bag = gameui::UIHeroBag::instance;
        bag->heroPanel->get_transform()->set_localPosition(engine::Vector3{0, 0, 0});
        Named(c.entry)->get_transform()->set_localPosition(engine::Vector3{0.0f, c.y, 0.0f});
        Ref<uikit::UIDragScrollView> drag = Add<uikit::UIDragScrollView>(Named(c.entry).Get());
        UIGlobal::curGuideId = c.id;
        m_Guide->step = 0;
        m_Guide->StartCoroutine(m_Guide->StepOf(c.id));
        Frame();
        EXPECT_EQ(m_Menu->get_transform()->get_localPosition().x, -375.0f);
        EXPECT_EQ(m_Menu->get_clipOffset().x, 375.0f);
        const int32_t at = c.id == 3034 ? 1 : 2; // 3035 has a second dialogue first
        if (c.id == 3035)
            Walk({{Act::Tap, nullptr, 0, "", c.id, 2}});
        Walk({
            {Act::Tap, nullptr, 0, "bt_hero", c.id, at + 1},
            {Act::Click, "bt_hero", 0, "", c.id, at + 2},
            {Act::Wait, nullptr, 1.0f, c.entry, c.id, at + 2},
        });
        EXPECT_FALSE(drag->get_enabled()) << "a lifted entry does not drag its list";
        Walk({
            {Act::Click, c.entry, 0, "", c.id, at + 3},
            {Act::AnimationDone, nullptr, 0, "infoAdvance", c.id, at + 3},
            {Act::Click, "infoAdvance", 0, "", c.id, at + 4},
            {Act::Wait, nullptr, 1.0f, "", c.id, at + 4},
        });
        EXPECT_EQ(bag->heroPanel->get_transform()->get_localPosition().y, c.scrolled);
        EXPECT_EQ(Named(c.entry)->get_transform()->get_parent().Get(), bag->heroPanel->get_transform().Get());
        EXPECT_TRUE(drag->get_enabled()) << "given back, it drags its list again";
        if (c.id == 3034)
            Walk({
                {Act::Tap, nullptr, 0, "", 3034, 6},
                {Act::Tap, nullptr, 0, "advance", 3034, 7},
                {Act::Click, "advance", 0, "", 3034, 8},
                {Act::Tap, nullptr, 0, "", 0, 0},
            });
        else
        {
            Ref<gameui::UIHeroAdvanced> advanced = gameui::UIHeroAdvanced::instance;
            Ref<uikit::UILabel> gift = advanced->lb_gift->Get(2);
            Walk({{Act::Tap, nullptr, 0, "gift2,giftBg", 3035, 7}});
            EXPECT_EQ(Utf8(gift->get_text()), "gift line");
            Ref<uikit::TweenColor> tween = m_Guide->tc;
            ASSERT_TRUE(tween.Get() != nullptr);
            EXPECT_EQ(tween->style, uikit::UITweener::Style::PingPong);
            EXPECT_EQ(tween->duration, 0.5f);
            EXPECT_NEAR(tween->to.b, 1.0f, 1e-6f);
            Walk({
                {Act::Tap, nullptr, 0, "advance", 3035, 8},
                {Act::Click, "advance", 0, "", 3035, 9},
                {Act::Tap, nullptr, 0, "", 3035, 10},
                {Act::Tap, nullptr, 0, "", 0, 0},
            });
            EXPECT_FALSE(tween->get_enabled());
            EXPECT_EQ(gift->get_transform()->get_parent().Get(), m_Screens->get_transform().Get());
            EXPECT_EQ(advanced->go_guide_giftBg->get_transform()->get_parent().Get(), m_Screens->get_transform().Get());
        }
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
}

// curGuideId at each FinishGuide as it goes out, seen from the request's own log line (the
// game's log on meanwhile).
class RunningAtFinishGuide
{
public:
    RunningAtFinishGuide()
    {
        s_Seen.clear();
        s_Previous = GetLogEntryHook();
        SetLogEntryHook(&Observe);
    }
    ~RunningAtFinishGuide() { SetLogEntryHook(s_Previous); }
    RunningAtFinishGuide(const RunningAtFinishGuide&) = delete;
    RunningAtFinishGuide& operator=(const RunningAtFinishGuide&) = delete;
    std::vector<uint32_t> Seen() const { return s_Seen; }

private:
    static void Observe(std::string& message, std::string& scriptTrace, std::string& consoleTrace, int errorNumber,
                        std::string& file, int* line, int mode, int instanceID)
    {
        if (s_Previous != nullptr)
            s_Previous(message, scriptTrace, consoleTrace, errorNumber, file, line, mode, instanceID);
        // The line is made just before the request is queued.
        if (message.find("MsgId:" + gamenet::MessageIdName(137) + "_") != std::string::npos)
            s_Seen.push_back(UIGlobal::curGuideId);
    }
    const GameLogOn m_LogOn;
    static inline std::vector<uint32_t> s_Seen;
    static inline LogEntryHook s_Previous = nullptr;
};

// The city's feature steps: the city contention and the wanted missions (each finished after its
// last dialogue), the check-in reached through the activity list scrolled to the entry (none
// sent) and the hero road (finished while still pending, one step before the end).
TEST_F(GuideStepsTest, TheCityFeatureStepsOpenTheirFeatureAndReportThemselvesFinished)
{
    const RunningAtFinishGuide running;
    UIGlobal::curGuideId = 3029;
    m_Guide->StartCoroutine(m_Guide->ID3029());
    Frame();
    Walk({
        {Act::Tap, nullptr, 0, "bt_city", 3029, 2},
        {Act::Click, "bt_city", 0, "", 3029, 3},
        {Act::Wait, nullptr, 1.0f, "", 3029, 3},
        {Act::Tap, nullptr, 0, "", 3029, 4},
    });
    EXPECT_TRUE(Finished().empty());
    Walk({{Act::Tap, nullptr, 0, "", 0, 0}});
    EXPECT_EQ(Finished(), std::vector<uint32_t>{3029});
    EXPECT_EQ(running.Seen(), std::vector<uint32_t>{3029}) << "sent while still the running step";
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());

    UIGlobal::curGuideId = 3030;
    m_Guide->StartCoroutine(m_Guide->ID3030());
    Frame();
    Walk({
        {Act::Tap, nullptr, 0, "bt_wanted", 3030, 2},
        {Act::Click, "bt_wanted", 0, "", 3030, 3},
        {Act::Wait, nullptr, 1.0f, "", 3030, 3},
        {Act::Tap, nullptr, 0, "mission0", 3030, 4},
        {Act::Click, "mission0", 0, "", 3030, 5},
        {Act::Wait, nullptr, 1.0f, "", 3030, 5},
    });
    EXPECT_TRUE(Finished().empty());
    Walk({{Act::Tap, nullptr, 0, "", 0, 0}});
    EXPECT_EQ(Finished(), std::vector<uint32_t>{3030});
    EXPECT_EQ(running.Seen(), (std::vector<uint32_t>{3029, 0})) << "sent once no step was running";
    EXPECT_FALSE(m_Guide->go_group->get_activeSelf());

    UIGlobal::curGuideId = 3031;
    m_Guide->StartCoroutine(m_Guide->ID3031());
    Frame();
    Walk({
        {Act::Tap, nullptr, 0, "bt_activity", 3031, 2},
        {Act::Click, "bt_activity", 0, "", 3031, 3},
        {Act::AnimationDone, nullptr, 0, "bt_monCheckIn", 3031, 3},
    });
    Ref<gameui::UIActivityInfo> activities = gameui::UIActivityInfo::instance;
    EXPECT_EQ(activities->pan->get_transform()->get_localPosition().y, 120.0f);
    EXPECT_EQ(activities->pan->get_clipOffset().y, -120.0f);
    Walk({
        {Act::Click, "bt_monCheckIn", 0, "", 3031, 4},
        {Act::Wait, nullptr, 1.0f, "", 3031, 4},
        {Act::Tap, nullptr, 0, "", 3031, 5},
        {Act::Tap, nullptr, 0, "checkIn", 3031, 6},
        {Act::Click, "checkIn", 0, "", 3031, 7},
        {Act::Wait, nullptr, 1.0f, "", 3031, 7},
        {Act::Tap, nullptr, 0, "", 0, 0},
    });
    EXPECT_EQ(Utf8(m_Buttons->bt_monCheckIn->get_transform()->get_parent()->get_gameObject()->get_name()), "activityList");
    EXPECT_TRUE(Finished().empty());

    for (bool pending : {true, false})
    {
        SCOPED_TRACE(pending ? "3032 pending" : "3032 no longer pending");
        if (pending)
            Pending({3032});
        else
            Pending({});
        UIGlobal::curGuideId = 3032;
        m_Guide->StartCoroutine(m_Guide->ID3032());
        Frame();
        Walk({
            {Act::Tap, nullptr, 0, "bt_herosArms", 3032, 2},
            {Act::Click, "bt_herosArms", 0, "", 3032, 3},
            {Act::Wait, nullptr, 1.0f, "", 3032, 3},
            {Act::Tap, nullptr, 0, "", 3032, 4},
        });
        EXPECT_EQ(Finished(), pending ? std::vector<uint32_t>{3032} : std::vector<uint32_t>{});
        Walk({
            {Act::Wait, nullptr, 1.0f, "", 3032, 4},
            {Act::Tap, nullptr, 0, "", 0, 0},
        });
        EXPECT_TRUE(Finished().empty());
    }
}

// Step 3017 opened away from the hero screen lifts the city's hero button and gives it back in the
// bag; opened on the hero screen it never does. The not-owned grid is scrolled into view only
// below -300.
TEST_F(GuideStepsTest, Step3017FindsTheHeroNotYetOwnedInTheBag)
{
    using ItemRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>;
    using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
    struct Case
    {
        const char* name;
        UI front;
        float grid;
        float scrolled; // the hero panel's local y afterwards
    };
    const Case cases[] = {
        {"from the city", UI::MAIN, -441.0f, 300.0f},
        {"on the hero screen", UI::HERO, -300.0f, 0.0f},
    };
    Ref<gameui::UIHeroBag> bag = gameui::UIHeroBag::instance;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::currentUI = c.front;
        UIGlobal::curGuideId = 0;
        m_Menu->get_transform()->set_localPosition(engine::Vector3{0, 0, 0});
        bag->heroPanel->get_transform()->set_localPosition(engine::Vector3{0, 0, 0});
        bag->heroPanel->set_clipOffset(engine::Vector2{0, 0});
        bag->gridNoHero->get_transform()->set_localPosition(engine::Vector3{0.0f, c.grid, 0.0f});
        m_Guide->step = c.front == UI::HERO ? 0 : -2;
        UIGlobal::curGuideId = 3017;
        m_Guide->StartCoroutine(m_Guide->ID3017());
        Frame();
        if (c.front == UI::HERO)
            Walk({
                {Act::Wait, nullptr, 0.5f, "", 3017, 1},
                {Act::Tap, nullptr, 0, "", 3017, 2},
            });
        else
        {
            Walk({
                {Act::Tap, nullptr, 0, "", 3017, -3},
                {Act::Tap, nullptr, 0, "", 3017, 2},
                {Act::Wait, nullptr, 0.9f, "bt_hero", 3017, 2},
            });
            EXPECT_EQ(m_Menu->get_transform()->get_localPosition().x, -375.0f);
        }
        Walk({
            {c.front == UI::HERO ? Act::Tap : Act::Click, c.front == UI::HERO ? nullptr : "bt_hero", 0, "", 3017, 20},
            {Act::Wait, nullptr, 1.0f, "", 3017, 20},
        });
        EXPECT_EQ(m_Guide->isGoOn, c.front != UI::HERO);
        EXPECT_EQ(bag->heroPanel->get_transform()->get_localPosition().y, c.scrolled);
        EXPECT_EQ(bag->heroPanel->get_clipOffset().y, -c.scrolled);
        Walk({
            {Act::Tap, nullptr, 0, "noHero0", 3017, 3},
            {Act::Click, "noHero0", 0, "", 3017, 4},
            {Act::Wait, nullptr, 1.0f, "", 3017, 4},
            {Act::Tap, nullptr, 0, "", 0, 0},
        });
        EXPECT_EQ(Named("noHero0")->get_transform()->get_parent().Get(), bag->gridNoHero->get_transform().Get());
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }

    // The trigger: a soul stone held enough times that compounds into a hero of a type not owned.
    tavrec::gc::Root<ItemRows> itemsWas(ConfigsData::cfg_ItemData.Get());
    tavrec::gc::Root<HeroRows> heroesWas(ConfigsData::cfg_hero.Get());
    ConfigsData::cfg_ItemData = New<ItemRows>();
    ConfigsData::cfg_hero = New<HeroRows>();
    auto stoneRow = New<ConfigsData::ItemDateTxt>();
    stoneRow->ID = 500;
    stoneRow->compose = 201;
    stoneRow->composeValue = 10;
    ConfigsData::cfg_ItemData->Set(500u, stoneRow);
    for (auto [actor, type] : {std::pair{201u, 1u}, std::pair{202u, 1u}, std::pair{203u, 2u}})
    {
        auto row = New<ConfigsData::Hero>();
        row->id = actor;
        row->type = type;
        row->name = Text("hero");
        ConfigsData::cfg_hero->Set(actor, row);
    }
    struct Trigger
    {
        const char* name;
        uint32_t held;
        uint32_t owned; // actor id, 0 none
        bool due;
    };
    const Trigger triggers[] = {
        {"enough stones, the type not owned", 10, 203, true},
        {"one stone short", 9, 0, false},
        {"a hero of the type owned", 10, 202, false},
    };
    for (const Trigger& t : triggers)
    {
        SCOPED_TRACE(t.name);
        auto stones = New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        auto stone = New<msg::Item>();
        stone->set_ItemId(500);
        stone->set_Num(t.held);
        stones->Add(stone);
        UIGlobal::adamWarData = stones;
        auto heroes = New<msg::HeroData>();
        heroes->set_Hero(New<tavrec::vm::corlib::List<Ref<msg::Hero>>>());
        if (t.owned != 0)
        {
            auto hero = New<msg::Hero>();
            hero->set_ActorId(t.owned);
            heroes->get_Hero()->Add(hero);
        }
        UIGlobal::heroData = heroes;
        UIGlobal::curGuideId = 0;
        UIGlobal::isChechGuide = false;
        Pending({3017});
        EXPECT_EQ(m_Guide->CheckID3017(), t.due);
        EXPECT_EQ(UIGlobal::isChechGuide, t.due);
    }
    ConfigsData::cfg_ItemData = itemsWas.Get();
    ConfigsData::cfg_hero = heroesWas.Get();
}

// Steps 3021 and 3023 have no trigger that starts them; run, 3021 releases at its common sub-step 2
// the button its opening lifted (none after the chapters screen's), then leads through the hard
// toggle, the first chapter, the first section and the challenge; 3023 stops at sub-step 4.
TEST_F(GuideStepsTest, TheHardDungeonAndLevelBoxStepsRunWhenTheirIdIsCurrent)
{
    struct Opening
    {
        const char* name;
        int32_t seed;
        std::vector<Action> walk; // up to the common sub-step 2
    };
    const Opening openings[] = {
        {"the section screen", -5,
         {{Act::Tap, nullptr, 0, "sectionExit", 3021, 2}, {Act::Click, "sectionExit", 0, "", 3021, 3}}},
        {"the chapters screen", -2, {{Act::Tap, nullptr, 0, "", 3021, 3}}},
        {"the city", 0,
         {{Act::Tap, nullptr, 0, "bt_dungeon", 3021, 2}, {Act::Click, "bt_dungeon", 0, "", 3021, 3}}},
    };
    Ref<gameui::UIDungeonManager> dungeon = gameui::UIDungeonManager::instance;
    for (const Opening& o : openings)
    {
        SCOPED_TRACE(o.name);
        UIGlobal::curGuideId = 3021;
        m_Guide->step = o.seed;
        m_Guide->StartCoroutine(m_Guide->ID3021());
        Frame();
        Walk(o.walk);
        EXPECT_EQ(m_Guide->enterState, 0);
        Walk({{Act::Wait, nullptr, 0.25f, "hard", 3021, 3}});
        EXPECT_EQ(dungeon->tg_hard->onChange->Count(), 1);
        Walk({
            {Act::Click, "hard", 0, "", 3021, 4},
            {Act::Wait, nullptr, 0.9f, "chapter0", 3021, 4},
            {Act::Click, "chapter0", 0, "", 3021, 5},
            {Act::Wait, nullptr, 0.9f, "section0", 3021, 5},
            {Act::Click, "section0", 0, "", 3021, 6},
            {Act::AnimationDone, nullptr, 0, "challenge", 3021, 6},
            {Act::Click, "challenge", 0, "", 0, 0},
        });
        EXPECT_EQ(dungeon->tg_hard->onChange->Count(), 0);
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
    }
    Pending({3015, 3021, 3023});
    UIGlobal::curGuideId = 0;
    UIGlobal::isChechGuide = false;
    EXPECT_FALSE(m_Guide->CheckID3015(New<msg::Hero>()));
    EXPECT_FALSE(m_Guide->CheckID3015(nullptr));
    EXPECT_FALSE(m_Guide->CheckID3023());
    EXPECT_FALSE(m_Guide->CheckID3021()) << "section 10041 not reached";
    EXPECT_FALSE(UIGlobal::isChechGuide);

    UIGlobal::curGuideId = 3023;
    m_Guide->step = 0;
    m_Guide->StartCoroutine(m_Guide->ID3023());
    Frame();
    Walk({
        {Act::Tap, nullptr, 0, "bt_bag", 3023, 2},
        {Act::Click, "bt_bag", 0, "", 3023, 3},
        {Act::Wait, nullptr, 0.5f, "", 3023, 3},
        {Act::Tap, nullptr, 0, "", 3023, 4},
    });
    m_Guide->OnGo();
    Frame();
    EXPECT_EQ(m_Guide->step, 4) << "nothing moves it on to 5";
}

TEST_F(GuideStepsTest, ARunWhoseScreenClosedMidStepGivesBackWhatItLiftedAndOffersItsDialogueAgain)
{
    struct Case
    {
        const char* name;
        uint32_t step;
        int32_t at;           // step before the run
        void (*close)();      // the screen (or the entry) that went away
        const char* dialogue; // shown again
        const char* logged;
        uint32_t shownBefore = 0; // the dialogue up before the run; 0 for the step's own
        int32_t next = 0;         // step after the run; 0 for the sub-step after at
        const char* typed = nullptr; // a plain line typed before the run instead of a table one
    };
    const Case cases[] = {
        // First, while their screens are open: the screen there but without the button the
        // sub-step lifts.
        {"3013 without the first task's button", 3013, 5,
         [] {
             Ref<gameui::UITask> tasks = gameui::UITask::instance;
             Ref<gameui::UITaskMsg> first = tasks->taskMasList->Get(0);
             first->bt_get = nullptr;
         },
         "line 3013002", "step 3013 stopped at sub-step 5"},
        {"3020 without the hall's create button", 3020, 2,
         [] {
             Ref<gameui::UITeamPVP> hall = gameui::UITeamPVP::instance;
             hall->bt_creatRoom = nullptr;
         },
         "line 3020002", "step 3020 stopped at sub-step 2"},
        {"3004 without the team screen", 3004, 4, [] { gameui::UITeamManager::instance = nullptr; }, "line 3004004",
         "step 3004 stopped at sub-step 4"},
        {"3008 without the dungeon screen", 3008, 3, [] { gameui::UIDungeonManager::instance = nullptr; }, "line 3008002",
         "step 3008 stopped at sub-step 3"},
        {"3009 without the evolution screen", 3009, 4, [] { gameui::UIEqEvolution::instance = nullptr; }, "line 3009002",
         "step 3009 stopped at sub-step 4"},
        // The player's own arena entry first: nobody above to challenge.
        {"3012 with no entry above the player's", 3012, 3,
         [] {
             Ref<gameui::UIArena> arena = gameui::UIArena::instance;
             arena->arenaMsgs->Get(0)->arena->set_PlayerId(77);
         },
         "line 3012002", "step 3012 stopped at sub-step 3"},
        {"3013 without the task screen", 3013, 5, [] { gameui::UITask::instance = nullptr; }, "line 3013002",
         "step 3013 stopped at sub-step 5"},
        {"3018 without the rune screen", 3018, 4, [] { gameui::UINewRune::instance = nullptr; }, "line 3018002",
         "step 3018 stopped at sub-step 4"},
        {"3020 without the room hall", 3020, 2, [] { gameui::UITeamPVP::instance = nullptr; }, "line 3020002",
         "step 3020 stopped at sub-step 2"},
        {"3022 without the section screen", 3022, 1, [] { gameui::UIDungeonSection::instance = nullptr; }, "line 3022001",
         "step 3022 stopped at sub-step 1"},
        // Before the refine screen itself goes.
        {"3025 without its second property line", 3025, 11,
         [] {
             Ref<gameui::UIEqRefine> refine = gameui::UIEqRefine::instance;
             refine->propMsg->RemoveAt(1);
         },
         "line 3026003", "step 3025 stopped at sub-step 11", 3026003},
        {"3026 without the refine screen", 3026, 7, [] { gameui::UIEqRefine::instance = nullptr; }, "line 3026002",
         "step 3026 stopped at sub-step 7"},
        {"3028 without the jewel screen", 3028, 3, [] { gameui::UIJewelInlay::instance = nullptr; }, "line 3025001",
         "step 3028 stopped at sub-step 3", 3025001},
        {"3017 without the hero bag", 3017, 20, [] { gameui::UIHeroBag::instance = nullptr; }, "line 3017002",
         "step 3017 stopped at sub-step 20", 3017002, 3},
        {"3021 without the chapters screen", 3021, 2, [] { gameui::UIDungeonManager::instance = nullptr; }, "line 3021001",
         "step 3021 stopped at sub-step 2", 3021001},
        {"3030 without the wanted screen", 3030, 3, [] { gameui::UIWanted::instance = nullptr; }, "line 3027002",
         "step 3030 stopped at sub-step 3", 3027002},
        {"3031 without the check-in screen", 3031, 5, [] { gameui::UIMonCheckIn::instance = nullptr; }, "line 3029003",
         "step 3031 stopped at sub-step 5", 3029003},
        {"3034 without the advancement screen", 3034, 6, [] { gameui::UIHeroAdvanced::instance = nullptr; }, "line 3031003",
         "step 3034 stopped at sub-step 6", 3031003},
        {"3035 without the hero bag's entry", 3035, 3, [] { gameui::UIHeroBag::instance = nullptr; }, "line 3032002",
         "step 3035 stopped at sub-step 3", 3032002},
        {"3003 without the altar's recruit button", 3003, 3,
         [] {
             Ref<gameui::UIAltar> altar = gameui::UIAltar::instance;
             altar->bt_advancedRecruit = nullptr;
         },
         "line 3003002", "step 3003 stopped at sub-step 3", 3003002},
        {"3003 without the altar", 3003, 4, [] { gameui::UIAltar::instance = nullptr; }, "line 3003002",
         "step 3003 stopped at sub-step 4", 3003002},
        {"3010 without the strengthen screen", 3010, 6, [] { gameui::UIIntesify::instance = nullptr; }, "line 3010003",
         "step 3010 stopped at sub-step 6", 3010003},
        {"3011 without the jewel screen", 3011, 5, [] { gameui::UIJewelInlay::instance = nullptr; }, "line 3011003",
         "step 3011 stopped at sub-step 5", 3011003},
        {"3015 without the jewel screen", 3015, 1, [] { gameui::UIJewelInlay::instance = nullptr; }, "line 3015001",
         "step 3015 stopped at sub-step 1", 3015001},
        {"3019 without the activity dungeon screen", 3019, 3, [] { gameui::UIActivityFB::instance = nullptr; }, "line 3019001",
         "step 3019 stopped at sub-step 3", 3019001},
        {"3024 without the pre-battle screen", 3024, 8, [] { gameui::UIFightReady::instance = nullptr; }, "line 3024004",
         "step 3024 stopped at sub-step 8", 3024004},
        // Just after a line typed from plain text: that line, not the table line before it.
        {"3027 without the refine screen", 3027, 7, [] { gameui::UIEqRefine::instance = nullptr; }, "现在我们来开启第二条属性",
         "step 3027 stopped at sub-step 7", 3026002, 0, "现在我们来开启第二条属性"},
        {"3010 without the equipment screen", 3010, 20, [] { gameui::UIEquiptment::instance = nullptr; }, "我们来试下强化武器先",
         "step 3010 stopped at sub-step 20", 3010002, 4, "我们来试下强化武器先"},
        {"3026 without the equipment screen", 3026, 20, [] { gameui::UIEquiptment::instance = nullptr; }, "我们来试下精炼武器先",
         "step 3026 stopped at sub-step 20", 3026001, 5, "我们来试下精炼武器先"},
        // Last: the city's buttons serve the rows above.
        {"3003 without the city's altar button", 3003, 1,
         [] {
             Ref<UIGuide> guide = UIGuide::instance;
             guide->buttons->bt_altar = nullptr;
         },
         "line 3003002", "step 3003 stopped at sub-step 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        // Rows stop some runs at the same sub-step for different reasons; each logs its own.
        m_Guide->m_ReportedStops->Clear();
        UIGlobal::curGuideId = c.step;
        m_Guide->SetDialogue(c.shownBefore != 0 ? c.shownBefore : c.step * 1000 + (c.step == 3004 ? 4 : c.step == 3022 ? 1 : 2));
        if (c.typed != nullptr)
        {
            m_Guide->StartCoroutine(m_Guide->SetDialogue(tavrec::vm::String::New(c.typed), 0.0f));
            for (int i = 0; i < 3; ++i)
                Frame();
            ASSERT_EQ(Utf8(m_Guide->mText), std::string("       [000000]") + c.typed);
        }
        // The main city's dungeon button still lifted from the sub-step before, and an object.
        m_Guide->SetButtonPanel(m_Buttons->bt_dungeon, uikit::EventDelegate::Callback::New<&UIGuide::OnDungeon>(m_Guide.Get()));
        Ref<engine::GameObject> stray = MakeObject("stray", m_Screens.Get());
        Ref<engine::Transform> strayFrom;
        m_Guide->SetGameOjectPanel(stray, strayFrom);
        m_Guide->HideDialouge();
        m_Guide->step = c.at;
        c.close();
        m_Guide->StartCoroutine(m_Guide->StepOf(c.step));
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_EQ(OnLayer(), "");
        EXPECT_TRUE(m_Guide->go_dialogue->get_activeSelf());
        TypeAll();
        EXPECT_EQ(Shown(), std::string("       [000000]") + c.dialogue);
        EXPECT_EQ(m_Guide->step, c.next != 0 ? c.next : c.at + 1) << "the next tap continues from the new sub-step";
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
        EXPECT_EQ(stray->get_transform()->get_parent().Get(), m_Screens->get_transform().Get());
    }
}

// A connection lost in the middle of each step, as the game loses it: a request waits for its
// answer, the server closes the connection and the connection manager gives the socket up. The
// waiting box comes over the guide layer, and its reconnect button once it shows; its tap signs in
// again, which sends the kept request again. Nothing on the guide layer moves meanwhile: what was
// lifted stays lifted with its relay, and the step goes on from its sub-step. The rows are the steps
// the exits' table stops, at those sub-steps with their screens open, and 3023, 3029 and 3032, which
// no exit stops. 3001's only request is its own FinishGuide, sent again. 3002 runs the same altar
// sub-steps as 3003 (one run for both), so 3003's row stands for it.
TEST_F(GuideStepsTest, AStepInterruptedByADisconnectionKeepsItsLiftedButtonsAndGoesOnAfterTheReconnection)
{
    using gamenet::NetworkMgr;
    struct Case
    {
        const char* name;
        uint32_t step;
        int32_t at;                // the sub-step the run starts at
        std::vector<Action> walk;  // then walked to the sub-step the connection drops at
        bool finishTap = false;    // the dialogue's tap sends FinishGuide: that is the request
        const char* press = nullptr; // what goes on with the step; the latest lift by default
    };
    const std::vector<Action> none;
    const Case cases[] = {
        {"3001 waiting on its FinishGuide", 3001, 3, none, true},
        {"3003 on the altar", 3003, 4, none},
        {"3004 on the team screen", 3004, 4, none},
        {"3008 on the chapters", 3008, 3, none},
        {"3009 on the evolution screen", 3009, 4, none},
        {"3010 on the strengthen screen", 3010, 6, none},
        {"3010 on the equipment screen", 3010, 20, none},
        {"3011 on the jewel screen", 3011, 5, none},
        {"3012 in the arena", 3012, 3, none},
        {"3013 on the task screen", 3013, 5, none},
        {"3015 on the jewel screen", 3015, 1, none},
        {"3017 in the hero bag", 3017, 20, none},
        {"3018 on the rune screen", 3018, 4, none},
        {"3019 on the activity dungeon", 3019, 3, none},
        {"3020 in the room hall", 3020, 2, none},
        {"3021 on the chapters", 3021, 2, none},
        {"3022 on the section screen", 3022, 1, none},
        {"3023 in the city", 3023, 0, {{Act::Tap, nullptr, 0, "bt_bag", 3023, 2}}},
        {"3024 on the pre-battle screen", 3024, 8, none},
        // The lines are lifted for their locks.
        {"3025 on a property line", 3025, 11, none, false, "lock1"},
        {"3026 on the refine screen", 3026, 7, none},
        {"3027 on the refine screen", 3027, 7, none},
        {"3028 on the jewel screen", 3028, 3, none},
        {"3029 in the city", 3029, 0, {{Act::Tap, nullptr, 0, "bt_city", 3029, 2}}},
        {"3030 on the wanted screen", 3030, 3, none},
        {"3031 on the check-in screen", 3031, 5, none},
        {"3032 in the city", 3032, 0, {{Act::Tap, nullptr, 0, "bt_herosArms", 3032, 2}}},
        {"3034 on the advancement screen", 3034, 6, none},
        {"3035 in the hero bag", 3035, 3, none},
    };
    // The box over the guide layer, the connection manager and its answer dispatcher.
    Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
    Ref<engine::GameObject> box = MakeObject("Reconnect", boxes.Get());
    box->SetActive(false);
    Ref<uikit::UIPanel> boxPanel = Add<uikit::UIPanel>(box.Get());
    Ref<gameui::UIReconnect> reconnect = Add<gameui::UIReconnect>(box.Get());
    reconnect->animationGo = MakeObject("animation", box.Get());
    reconnect->titleGo = MakeObject("titleGo", box.Get());
    reconnect->bt_reconnect = MakeButton("bt_reconnect", reconnect->titleGo.Get(), 40, 40);
    reconnect->animationGo->SetActive(false);
    reconnect->titleGo->SetActive(false);
    Ref<gameui::UIBoxManager> boxManager = Add<gameui::UIBoxManager>(boxes.Get());
    boxManager->reconnectGo = box;
    Ref<NetworkMgr> manager = Add<NetworkMgr>(MakeObject("NetworkMgr").Get());
    manager->set_enabled(false); // its frames are the test's: no connect to a gate that is not there
    struct Forget
    {
        ~Forget()
        {
            gameui::UIBoxManager::instance = nullptr;
            gameui::UIReconnect::instance = nullptr;
            NetworkMgr::Statics()->_instance = nullptr;
            NetworkMgr::_online = false;
        }
    } forget;
    Frame();
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    const int32_t kWaitingRequest = 40; // the strengthening's: a request answered by its screen

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        Pending({c.step});
        UIGlobal::curGuideId = c.step;
        NetworkMgr::_online = true;
        manager->SetConState(gamenet::SockState::e_connect);
        if (c.finishTap)
        {
            m_Guide->go_group->SetActive(true);
            m_Guide->SetDialogue(3001003);
            m_Guide->step = c.at;
            TypeAndTap();
            ASSERT_EQ(NetworkMgr::recMsgId, 137);
        }
        else
        {
            m_Guide->step = c.at;
            m_Guide->StartCoroutine(m_Guide->StepOf(c.step));
            Frame();
            Walk(c.walk);
            // A lift waiting for an opening comes after it.
            m_Guide->OnFinished();
            for (float t = 0.0f; t < 1.1f; t += kFrame)
                Frame();
            ASSERT_TRUE(sender->Send(kWaitingRequest));
        }
        const int32_t kept = NetworkMgr::recMsgId;
        const int32_t keptLength = NetworkMgr::bodyLen + 4;
        const std::string layer = OnLayer();
        const int32_t at = m_Guide->step;
        // What was lifted, buttons with their relays and objects with their click events, each with
        // its home.
        tavrec::gc::ScannedVector<Ref<engine::GameObject>> lifted;
        tavrec::gc::ScannedVector<Ref<engine::Transform>> homes;
        for (int32_t i = 0; i < m_Guide->m_LiftedObjects->Count(); ++i)
            lifted.push_back(m_Guide->m_LiftedObjects->Get(i)), homes.push_back(m_Guide->m_LiftedObjectsFrom->Get(i));
        for (int32_t i = 0; i < m_Guide->m_Lifted->Count(); ++i)
            lifted.push_back(m_Guide->m_Lifted->Get(i)->get_gameObject()), homes.push_back(m_Guide->m_LiftedFrom->Get(i));
        ASSERT_TRUE(!lifted.empty() || m_Guide->go_dialogue->get_activeSelf()) << "nothing to press on " << layer;
        Frame(); // the box manager raises the waiting box
        EXPECT_TRUE(boxManager->IsReconnectShowing());
        EXPECT_GT(boxPanel->get_depth(), 100) << "above the guide layer";

        // The server closes the connection: the socket's receive ends, the manager gives it up.
        NetworkMgr::_online = false;
        NetworkMgr::sock->CloseSocket(false);
        manager->SetConState(gamenet::SockState::e_disconnect);
        manager->Update();
        EXPECT_EQ(manager->GetConState(), gamenet::SockState::e_free);
        for (float t = 0.0f; t < 7.0f + kFrame; t += kFrame)
            Frame();
        ASSERT_TRUE(reconnect->titleGo->get_activeInHierarchy()) << "the reconnect button to press";
        EXPECT_EQ(OnLayer(), layer);
        EXPECT_EQ(m_Guide->step, at);
        EXPECT_EQ(UIGlobal::curGuideId, c.step);

        // Its tap asks for the relogin; the sign-in's answers (the login, the pending steps pushed
        // again, the player) send the kept request again, once.
        reconnect->bt_reconnect->SendMessage(Text("OnClick"));
        EXPECT_TRUE(manager->relogin);
        manager->Update();
        manager->Update();
        ASSERT_EQ(manager->GetConState(), gamenet::SockState::e_tryconnect);
        // Connected to the game server again (the connect itself is the socket tests').
        manager->SetConState(gamenet::SockState::e_connect);
        NetworkMgr::_online = true;
        auto login = New<msg::Login>();
        login->set_Result(0);
        login->set_Accid(10041);
        manager->AnsNetWork(2, AnswerBody(login));
        Frame();
        auto guides = New<msg::Guide>();
        auto ids = New<tavrec::vm::corlib::List<uint32_t>>();
        ids->Add(c.step);
        guides->set_Guides(ids);
        manager->AnsNetWork(136, AnswerBody(guides));
        const int32_t before = NetworkMgr::sock->GetSendBufSize();
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        manager->AnsNetWork(8, AnswerBody(player));
        EXPECT_EQ(NetworkMgr::sock->GetSendBufSize() - before, keptLength) << "the kept request again";
        EXPECT_EQ(NetworkMgr::msgId, kept);
        EXPECT_FALSE(UIGlobal::isSendAgin);
        if (c.finishTap)
            EXPECT_EQ(Finished(), std::vector<uint32_t>{3001});
        Frame();
        EXPECT_FALSE(boxManager->IsReconnectShowing());
        EXPECT_EQ(OnLayer(), layer);
        EXPECT_EQ(m_Guide->step, at);
        EXPECT_EQ(UIGlobal::curGuideId, c.step);
        for (const Ref<engine::GameObject>& go : lifted)
            EXPECT_EQ(go->get_transform()->get_parent().Get(), m_Guide->go_group->get_transform().Get()) << Utf8(go->get_name());

        // The step goes on: 3001 with the answer to its FinishGuide, the others by the latest
        // lifted button's relay, or else the dialogue's tap.
        if (c.finishTap)
        {
            EXPECT_TRUE(m_Guide->go_dialogue->get_activeSelf());
            auto finished = New<msg::FinishGuide>();
            finished->set_Id(3001);
            manager->AnsNetWork(137, AnswerBody(finished));
            Ref<tavrec::vm::corlib::List<uint32_t>> pending = UIGlobal::UIGuideId;
            EXPECT_FALSE(pending->Contains(3001u));
        }
        else if (c.press != nullptr)
        {
            Named(c.press)->SendMessage(Text("OnClick"));
            Frame();
        }
        else if (!lifted.empty())
        {
            const Ref<engine::GameObject> go = lifted.back();
            const Ref<engine::Transform> from = homes.back();
            go->SendMessage(Text("OnClick"));
            Frame();
            EXPECT_TRUE(go->get_transform()->get_parent().Get() == m_Guide->go_group->get_transform().Get() ||
                        go->get_transform()->get_parent().Get() == from.Get())
                << Utf8(go->get_name()) << " neither lifted nor at home";
        }
        else
            TypeAndTap();
        if (!c.finishTap)
            EXPECT_TRUE(m_Guide->step != at || UIGlobal::curGuideId != c.step) << "the step went on";
        EXPECT_EQ(log.CountMessagesContaining("stopped at sub-step"), 0u);

        // The run's waits end before the next row, and what they lifted goes home.
        for (float t = 0.0f; t < 1.5f; t += kFrame)
            Frame();
        m_Guide->ReturnLifted();
        m_Guide->HideDialouge();
        boxManager->ShowReconnect(false);
        Finished();
        manager->relogin = false;
    }
}

// The team screen is loaded on demand: before it opens it has no entry button, and once open it
// has none of its own. 3004 then lifts the city's team button, and gives it back from the team
// screen; with neither, the run stops.
TEST_F(GuideStepsTest, Step3004LiftsTheCitysTeamButtonWhileTheTeamScreenHasNoEntryOfItsOwn)
{
    Pending({3004});
    Ref<uikit::UIButton> cityTeam = MakeButton("bt_team", m_Menu->get_gameObject().Get(), 96, 96);
    Ref<gameui::UITeamManager> team = gameui::UITeamManager::instance;
    team->bt_enter = nullptr;
    gameui::UITeamManager::instance = nullptr;
    UIGlobal::curGuideId = 3004;
    m_Guide->step = 4;
    m_Guide->StartCoroutine(m_Guide->StepOf(3004));
    Frame();
    EXPECT_TRUE(Lifted(cityTeam));
    EXPECT_EQ(m_Guide->step, 5);
    // The button opens the screen, then the relay runs on.
    gameui::UITeamManager::instance = team;
    Walk({{Act::Click, "bt_team", 0, "", 3004, 6}});
    EXPECT_EQ(cityTeam->get_transform()->get_parent().Get(), m_Menu->get_transform().Get());

    // No screen and no city button: the run stops with nothing lifted.
    ovrintest::LogCapture log;
    engine::Object::DestroyImmediate(cityTeam->get_gameObject());
    gameui::UITeamManager::instance = nullptr;
    m_Guide->SetDialogue(3004004);
    m_Guide->step = 4;
    m_Guide->StartCoroutine(m_Guide->StepOf(3004));
    Frame();
    EXPECT_EQ(OnLayer(), "");
    EXPECT_EQ(log.CountMessagesContaining("step 3004 stopped at sub-step 4"), 1u);
}

// A lift that waits for an opening animation comes when the animation ends, and, on a screen
// whose opening never plays, once the longest opening would be over rather than never.
TEST_F(GuideTest, ALiftWaitingForAnOpeningAnimationThatNeverPlaysComesAfterASecond)
{
    Ref<uikit::UIButton> target = MakeButton("target", m_Root.Get(), 10, 10);
    m_Guide->WaittingAnimation();
    m_Guide->SetButtonPanel(target, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
    const float from = uikit::RealTime::get_time();
    Frame();
    EXPECT_FALSE(Lifted(target)) << "the animation may still be playing";
    EXPECT_TRUE(UIGlobal::isPlayAnimation);
    while (uikit::RealTime::get_time() - from < 1.05f)
        Frame();
    Frame();
    EXPECT_TRUE(Lifted(target));
    EXPECT_FALSE(UIGlobal::isPlayAnimation);
    EXPECT_FALSE(m_Guide->waitting);
}

// At the scripted runs' 30 frames a second the longest opening is exactly 30 frames, where rounding
// decides: the lift comes on the same frame of its wait however long the clock has run before it
// (timed from the process's start, some of these waits lifted a frame earlier).
TEST_F(GuideTest, ALiftWaitingForAnOpeningAnimationComesOnTheSameFrameWheneverTheWaitBegins)
{
    GetTimeManager().SetFixedFrameStep(1.0f / 30.0f);
    int first = -1;
    for (int before = 0; before < 64; ++before)
    {
        SCOPED_TRACE(before);
        for (int i = 0; i < before % 7; ++i)
            Frame();
        Ref<uikit::UIButton> target = MakeButton(("target" + std::to_string(before)).c_str(), m_Root.Get(), 10, 10);
        m_Guide->WaittingAnimation();
        m_Guide->SetButtonPanel(target, uikit::EventDelegate::Callback::New<&UIGuide::OnAltar>(m_Guide.Get()));
        int frames = 0;
        while (!Lifted(target) && frames < 100)
        {
            Frame();
            ++frames;
        }
        ASSERT_TRUE(Lifted(target));
        if (first < 0)
            first = frames;
        EXPECT_EQ(frames, first);
        m_Guide->ReturnLifted();
    }
    GetTimeManager().SetFixedFrameStep(kFrame);
}

// The city steps' offsets were drawn for building art far larger than our buttons: an offset that
// would leave the lifted button's own rectangle frames the button itself instead, lifted at once or
// after an opening animation; one inside it is kept with the step's margin.
TEST_F(GuideTest, TheFingerStaysOnTheLiftedButtonWhenTheStepsOffsetWouldLeaveIt)
{
    struct Case
    {
        const char* name;
        engine::Vector3 offset, scal;
        bool waitForAnimation;
        engine::Vector3 finger, frame; // from the button's position; the frame's half size
    };
    const Case cases[] = {
        {"offset inside", {-20, 30, 0}, {4, -6, 0}, false, {-20, 30, 0}, {64, 34, 0}},
        {"offset above", {-20, 170, 0}, {-112, -94, 0}, false, {0, 0, 0}, {60, 40, 0}},
        {"offset beside", {70, 0, 0}, {0, 0, 0}, false, {0, 0, 0}, {60, 40, 0}},
        {"offset above, after an opening", {-10, 177, 0}, {-90, -80, 0}, true, {0, 0, 0}, {60, 40, 0}},
    };
    Ref<uikit::UIButton> altar = m_Buttons->bt_altar;
    auto relay = uikit::EventDelegate::Callback::New<&UIGuide::OnFinished>(m_Guide.Get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.waitForAnimation)
            m_Guide->WaittingAnimation();
        m_Guide->SetButtonPanel(altar, relay, c.offset, c.scal);
        for (int frames = 0; !Lifted(altar) && frames < 100; ++frames)
            Frame();
        ASSERT_TRUE(Lifted(altar));
        const engine::Vector3 at = altar->get_transform()->get_localPosition();
        EXPECT_EQ(Finger().x - at.x, c.finger.x);
        EXPECT_EQ(Finger().y - at.y, c.finger.y);
        EXPECT_EQ(m_Guide->uimove->X, c.frame.x);
        EXPECT_EQ(m_Guide->uimove->Y, c.frame.y);
        m_Guide->SetButtonBack(altar, relay);
    }
}

// A lifted button may open its screen a frame after its click (the city's activity dungeon
// button, the team screen's awake button): the sub-step after the click finds no screen yet, waits
// for it and lifts the screen's button after its opening animation instead of stopping the step.
TEST_F(GuideStepsTest, ASubStepWaitsForTheScreenItsClickOpensAFrameLater)
{
    tavrec::gc::Root<gameui::UIActivityFB> activity(gameui::UIActivityFB::instance.Get());
    tavrec::gc::Root<gameui::UIJewelInlay> jewels(gameui::UIJewelInlay::instance.Get());
    struct Case
    {
        const char* name;
        uint32_t id;
        int32_t at;
        std::function<void(bool)> open; // the screen's holder empty or set again
        const char* lifted;
    };
    const Case cases[] = {
        {"3019's activity dungeon screen", 3019, 2,
         [&activity](bool open) { gameui::UIActivityFB::instance = open ? activity.Get() : nullptr; }, "fbExp"},
        {"3028's jewel screen", 3028, 3, [&jewels](bool open) { gameui::UIJewelInlay::instance = open ? jewels.Get() : nullptr; },
         "jewelAwake"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        c.open(false);
        UIGlobal::currentUI = UI::MAIN;
        UIGlobal::curGuideId = c.id;
        m_Guide->step = c.at;
        m_Guide->StartCoroutine(m_Guide->StepOf(c.id));
        Frame();
        c.open(true);
        Walk({
            {Act::Wait, nullptr, 0.2f, "", c.id, c.at + 1},
            {Act::AnimationDone, nullptr, 0, c.lifted, c.id, c.at + 1},
        });
        EXPECT_EQ(log.CountMessagesContaining("stopped"), 0u);
        m_Guide->ReturnLifted();
    }
}

// The guide layer woken in the city's prefab before the prefab is placed under "UI Root" finds the
// menu's panel below the prefab's root, so that a step's dispatch scrolls the city's menu.
TEST_F(GuideTest, TheGuideInTheCityPrefabFindsTheMenuPanelAndTheDispatchScrollsIt)
{
    m_Root->set_name(Text("Fixture Root"));
    Ref<engine::GameObject> root = MakeObject("UI Root");
    Ref<engine::GameObject> city = MakeObject("Main", root.Get());
    Ref<gameui::UIEnterButton> buttons = Add<gameui::UIEnterButton>(city.Get());
    Ref<uikit::UIPanel> menu = Add<uikit::UIPanel>(MakeObject("menu", MakeObject("Main", city.Get()).Get()).Get());
    Ref<UIGuide> guide = WakeGuideIn(city.Get());
    Ref<engine::GameObject> prefab = guide->get_gameObject();
    EXPECT_EQ(guide->mainPanel.Get(), menu.Get());
    DispatchInTheCity(guide.Get(), 3012, 12);
    EXPECT_EQ(UIGlobal::curGuideId, 3012u);
    EXPECT_EQ(menu->get_transform()->get_localPosition().x, 400.0f);
    EXPECT_EQ(menu->get_clipOffset().x, -400.0f);
    engine::Object::DestroyImmediate(prefab);
    engine::Object::DestroyImmediate(root);
    m_Root->set_name(Text("UI Root"));
}

// A battle the guide led to and the player lost. Each battle step ends as its battle starts
// (the press on the battle's button closes the run) and reports nothing: the battle's own
// result is what finishes it on the server. Lost, the id stays pending; back in the city the
// dispatch offers the dispatched steps again from their first dialogue, nothing left on the
// guide layer, and 3021, which no dispatch starts, stays down.
TEST_F(GuideStepsTest, ABattleStepWhoseBattleIsLostIsOfferedAgainFromItsStartOrStaysDown)
{
    struct Case
    {
        uint32_t id;
        int32_t battle;    // the sub-step the battle's button press runs
        uint32_t offered;  // the first dialogue shown again; 0 when not dispatched
    };
    const Case cases[] = {{3012, 5, 3012001}, {3019, 5, 3019001}, {3020, 6, 3020001}, {3021, 6, 0}};
    // Every dispatch condition held: the level and the sections each step waits for.
    auto dungeon = New<msg::DungeonData>();
    dungeon->set_Sections(New<tavrec::vm::corlib::List<Ref<msg::Section>>>());
    for (uint32_t reached : {10021u, 10041u})
    {
        auto section = New<msg::Section>();
        section->set_SectionId(reached);
        dungeon->get_Sections()->Add(section);
    }
    UIGlobal::dungeronData = dungeon;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ovrintest::LogCapture log;
        AddTask(c.id);
        UIGlobal::currentUI = UI::FIGHTREADY;
        UIGlobal::curGuideId = c.id;
        m_Guide->step = c.battle;
        m_Guide->StartCoroutine(m_Guide->StepOf(c.id));
        Frame();
        EXPECT_EQ(UIGlobal::curGuideId, 0u);
        EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
        EXPECT_TRUE(Finished().empty()) << "the battle's result reports the step, not the guide";

        // Lost: the server still lists the id, and the city comes back.
        DispatchInTheCity(m_Guide.Get(), c.id, 30);
        Frame();
        EXPECT_EQ(OnLayer(), "");
        if (c.offered == 0)
        {
            EXPECT_EQ(UIGlobal::curGuideId, 0u);
            EXPECT_FALSE(m_Guide->go_group->get_activeSelf());
        }
        else
        {
            EXPECT_EQ(UIGlobal::curGuideId, c.id);
            EXPECT_TRUE(m_Guide->go_dialogue->get_activeSelf());
            TypeAll();
            EXPECT_EQ(Shown(), "       [000000]line " + std::to_string(c.offered));
        }
        EXPECT_TRUE(Finished().empty());
        EXPECT_EQ(log.CountMessagesContaining("stopped at"), 0u);
        // Down again for the next case.
        m_Guide->HideDialouge();
        m_Guide->go_group->SetActive(false);
        UIGlobal::curGuideId = 0;
        m_Guide->step = 0;
    }
}
}
}
