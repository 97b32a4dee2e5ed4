// The loading screens: the tip, the bar's creep towards a load the test steers, CUILoad2's sliding
// sprites and percentage, the start handshake with the loaded level through LocalData, and the
// time-out that gives a level that never reports ready up and returns to the city.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/UI/CUILoad.tav.h"
#include "Game/UI/CUILoad2.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UISpriteAnimation.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::CUILoad;
using gameui::CUILoad2;
using gameui::UIGlobal;

// A level load whose progress and end the test sets.
class SteeredLoad final : public ::AsyncOperation
{
public:
    bool IsDone() const override { return done; }
    float GetProgress() const override { return progress; }

    // The two values are independent: a progress of 1.0 does not set done, so a test that wants a
    // finished load sets both.
    float progress = 0.0f;
    bool done = false;
};

// Fixture for both screens. Each test builds its screen inactive, fills in its fields, wakes it,
// then drives it by hand: OnGUI calls move the bar, Frame calls run the clock at 1/8 s each. The
// tests talk to a screen through LocalData (Load from the level, LoadRun from the screen),
// UIGlobal and the atlas manager's static instance, which is why SetUp and TearDown both put that
// state back.
class LoadingScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Log.emplace();
        BindKeepAcrossLoads();
        // A function-local static, so the stub is registered at the first SetUp of the process and
        // later tests reuse it. It takes the priority and ignores it.
        static const bool bound = tavrec::vm::InternalCalls::Add(
            "OvrinEngine.Application::set_backgroundLoadingPriority(OvrinEngine.ThreadPriority)",
            reinterpret_cast<const void*>(+[](int32_t) {}));
        (void)bound;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The table is static and outlives the test, so the one found here is kept in a root and
        // put back by TearDown.
        m_Tips = ConfigsData::cfg_loadingTips;
        SetTips(1001, 12);
        // The fixture's own reference, given up in TearDown. Wrappers made by SteeredWrapper take
        // another one each.
        m_Load = new SteeredLoad();
        m_Local = gamedata::LocalData::get_instance().Get();
        // Both flags start true on purpose: a test that later finds them false knows that the
        // screen cleared them, not that they were false from the start.
        m_Local->Load = true;
        m_Local->LoadRun = true;
    }
    void TearDown() override
    {
        // The static state is restored while the runtime is still up. The base TearDown comes
        // last, after the log capture has gone.
        ConfigsData::cfg_loadingTips = m_Tips.Get();
        gameui::UIAtlasManager::instance = nullptr;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Load->Release();
        m_Log.reset();
        ScriptFrameTest::TearDown();
    }
    // count tips from first on, each "tip <id>".
    static void SetTips(uint32_t first, uint32_t count)
    {
        // The ids run from first to first + count - 1: SetTips(1001, 12) makes 1001 to 1012. The
        // new table replaces the old one whole, so no earlier id stays valid.
        auto rows = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Tips>>>();
        for (uint32_t id = first; id < first + count; ++id)
        {
            auto row = tavrec::vm::New<ConfigsData::Tips>();
            row->ID = id;
            row->china = Text(("tip " + std::to_string(id)).c_str());
            rows->Add(id, row);
        }
        ConfigsData::cfg_loadingTips = rows;
    }
    // The steered load as the engine hands one out: the wrapper owns a reference.
    Ref<engine::AsyncOperation> SteeredWrapper()
    {
        auto operation = tavrec::vm::New<engine::AsyncOperation>();
        operation->m_Ptr = m_Load;
        // Without this the wrapper would share the fixture's only reference, and a release through
        // the wrapper could free the load while the test still steers it and before TearDown
        // releases it.
        m_Load->Retain();
        return operation;
    }
    Ref<uikit::UISlider> MakeBar(engine::GameObject* parent, const char* name)
    {
        return Add<uikit::UISlider>(MakeObject(name, parent).Get());
    }
    Ref<uikit::UILabel> MakeLabel(engine::GameObject* parent, const char* name, const char* text)
    {
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject(name, parent).Get());
        label->set_text(Text(text));
        return label;
    }
    // The first loading screen as its level lays it out: its fields are set before it wakes.
    Ref<CUILoad> MakeLoad()
    {
        Ref<engine::GameObject> root = MakeObject("LoadRoot");
        // Inactive before the component is added, because adding it to an active object would wake
        // it with its fields still null. The caller activates the root when the layout is
        // complete.
        root->SetActive(false);
        Ref<CUILoad> screen = Add<CUILoad>(root.Get());
        screen->C_camera = Add<engine::Camera>(MakeObject("LoadCamera", root.Get()).Get());
        screen->m_loadslider = MakeBar(root.Get(), "Bar");
        screen->BG_tex = Add<uikit::UITexture>(MakeObject("Background", root.Get()).Get());
        // Kept in the fixture so that a test can tell whether the screen replaced the layout's
        // background. Each call makes a new texture, so it stands for the latest screen only.
        m_Layout = MakeTexture(4, 4).Get();
        screen->BG_tex->set_mainTexture(m_Layout.Get());
        screen->lb_tips = MakeLabel(root.Get(), "Tip", "layout");
        return screen;
    }
    Ref<CUILoad2> MakeLoad2()
    {
        Ref<engine::GameObject> root = MakeObject("Load2Root");
        // Inactive for the same reason as in MakeLoad. BG_tex is left unset here, so background
        // checks are made on CUILoad only.
        root->SetActive(false);
        Ref<CUILoad2> screen = Add<CUILoad2>(root.Get());
        screen->C_camera = Add<engine::Camera>(MakeObject("LoadCamera", root.Get()).Get());
        screen->m_loadsliderL = MakeBar(root.Get(), "BarL");
        screen->m_loadsliderR = MakeBar(root.Get(), "BarR");
        Ref<uikit::UIAtlas> atlas = MakeAtlas("Loading", {"l", "m", "r", "join"});
        screen->spriteL = MakeSprite(root.Get(), atlas.Get(), "l", 1);
        screen->spriteM = MakeSprite(root.Get(), atlas.Get(), "m", 1);
        screen->spriteR = MakeSprite(root.Get(), atlas.Get(), "r", 1);
        screen->spritelianjie = MakeSprite(root.Get(), atlas.Get(), "join", 1);
        // The animation sits on the middle sprite's own object and starts disabled, so that a test
        // can see the screen switch it on together with that sprite.
        m_Animation = Add<uikit::UISpriteAnimation>(screen->spriteM->get_gameObject().Get());
        m_Animation->set_enabled(false);
        screen->progress = MakeLabel(root.Get(), "Percent", "");
        screen->lb_tips = MakeLabel(root.Get(), "Tip", "layout");
        return screen;
    }
    // The screen wakes with the steered load already under way.
    template <class Screen> void StartSteered(Ref<Screen> screen)
    {
        screen->get_gameObject()->SetActive(true);
        // Both fields are set after waking but before the first frame, so that frame finds a load
        // already going and starts none of its own from UIGlobal::LoadMap.
        screen->m_Loading = true;
        screen->async = SteeredWrapper();
        Frame();
    }
    // An atlas manager that never wakes (its loads are not these tests' business).
    Ref<gameui::UIAtlasManager> MakeAtlases(bool finished)
    {
        Ref<engine::GameObject> holder = MakeObject("Atlases");
        holder->SetActive(false);
        Ref<gameui::UIAtlasManager> atlases = Add<gameui::UIAtlasManager>(holder.Get());
        atlases->finish = finished;
        // The holder stays inactive, so the instance is set by hand. TearDown clears it, or the
        // next test would find a manager from this one.
        gameui::UIAtlasManager::instance = atlases;
        return atlases;
    }
    static std::string Tip(uikit::UILabel* label) { return Utf8(label->get_text()); }

    // The managed objects are held in roots so that a collection between frames cannot take them.
    // m_Load is a native object and lives by its reference count instead.
    tavrec::gc::Root<gamedata::LocalData> m_Local;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Tips>>> m_Tips;
    tavrec::gc::Root<engine::Texture2D> m_Layout;
    tavrec::gc::Root<uikit::UISpriteAnimation> m_Animation;
    SteeredLoad* m_Load = nullptr;
    std::optional<GameLogOn> m_Log; // on once the runtime is up
};

TEST_F(LoadingScreenTest, TheTipIsOneOfTheTableFromId1001AndOtherIdsOnlyWarn)
{
    std::set<std::string> allowed;
    for (int id = 1001; id <= 1012; ++id)
        allowed.insert("tip " + std::to_string(id));
    // A screen picks one tip, so sixteen screens are made to give a pick outside the table more
    // chances to show. It would leave the text "layout", which is not in the allowed set. Which
    // tips come up, and how often, is not checked.
    for (int i = 0; i < 16; ++i)
    {
        Ref<CUILoad> screen = MakeLoad();
        screen->get_gameObject()->SetActive(true);
        screen->m_Loading = true; // no load: the tip alone
        Frame();
        EXPECT_TRUE(allowed.count(Tip(screen->lb_tips.Get()))) << Tip(screen->lb_tips.Get());
        engine::Object::Destroy(screen->get_gameObject());
    }
    // Ids 2001 to 2012 share nothing with 1001 to 1012, so whichever id the screen picks is
    // missing from the table. No atlas manager is set either, so the screen starts no load and the
    // log holds the tip's messages alone.
    SetTips(2001, 12);
    ovrintest::LogCapture log;
    Ref<CUILoad2> screen = MakeLoad2();
    screen->get_gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(Tip(screen->lb_tips.Get()), "layout") << "the layout's text stays";
    EXPECT_EQ(log.CountMessagesContaining("tipsId:"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Error"), 1u);
}

TEST_F(LoadingScreenTest, TheBarCreeps002AGuiCallAndNeverPassesTheLoad)
{
    Ref<CUILoad> screen = MakeLoad();
    StartSteered(screen);
    m_Load->progress = 0.1f;
    std::vector<float> shown;
    // Five steps of 0.02 bring the bar to 0.1, and the last three calls must leave it there.
    for (int call = 0; call < 8; ++call)
    {
        screen->OnGUI();
        shown.push_back(screen->m_loadslider->get_value());
    }
    const std::vector<float> expected = {0.02f, 0.04f, 0.06f, 0.08f, 0.1f, 0.1f, 0.1f, 0.1f};
    ASSERT_EQ(shown.size(), expected.size());
    // Compared with a tolerance because repeated additions of 0.02f gather rounding error.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i], expected[i], 1e-5f) << "call " << i;
    EXPECT_FLOAT_EQ(screen->m_Loadprogress, screen->m_loadslider->get_value());
    // From 0.1 a full step would give 0.12, past the load's 0.11, so the bar has to take the
    // shorter step.
    m_Load->progress = 0.11f;
    screen->OnGUI();
    EXPECT_FLOAT_EQ(screen->m_loadslider->get_value(), 0.11f) << "a step that would pass the load stops on it";
}

TEST_F(LoadingScreenTest, TheSecondScreensPercentAndSpritesFollowTheBar)
{
    // The second screen waits for finished atlases before it loads, so a finished manager is in
    // place before it wakes.
    MakeAtlases(true);
    Ref<CUILoad2> screen = MakeLoad2();
    StartSteered(screen);
    // The starting places with the bar at 0: the side sprites stand 300 to either side and move
    // towards the middle as the bar fills.
    EXPECT_FLOAT_EQ(screen->spriteL->get_transform()->get_localPosition().x, -300.0f);
    EXPECT_FLOAT_EQ(screen->spriteR->get_transform()->get_localPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(screen->spriteM->get_transform()->get_localPosition().y, -210.0f);
    EXPECT_FALSE(screen->spriteM->get_enabled());
    struct Step
    {
        float progress;
        int calls;
        const char* percent;
        bool middle; // the middle sprite has taken the two sliding ones' place
    };
    // The steps run in order on one screen, each from where the last left the bar. At 0.02 a call,
    // 0 to 0.5 needs 25 calls and 0.5 to 0.9 needs 20, so 30 are enough. 0.999 shows as 99%
    // because the percentage is cut, not rounded. The single call at 0.95 shows that the way down
    // takes one call, not small steps.
    const Step steps[] = {
        {0.5f, 30, "50%", false},
        {0.9f, 30, "90%", false},
        {0.999f, 30, "99%", true},
        {0.95f, 1, "95%", true}, // a bar past the load follows it down; the middle sprite stays
        {1.0f, 30, "100%", true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.progress);
        m_Load->progress = step.progress;
        for (int call = 0; call < step.calls; ++call)
            screen->OnGUI();
        EXPECT_EQ(Utf8(screen->progress->get_text()), step.percent);
        EXPECT_EQ(screen->spriteM->get_enabled(), step.middle);
        EXPECT_EQ(m_Animation->get_enabled(), step.middle);
        EXPECT_EQ(screen->spriteL->get_enabled(), !step.middle);
        EXPECT_EQ(screen->spriteR->get_enabled(), !step.middle);
        EXPECT_EQ(screen->spritelianjie->get_enabled(), step.middle);
        EXPECT_FLOAT_EQ(screen->m_loadsliderR->get_value(), screen->m_loadsliderL->get_value());
        // The left sprite's x is -300 + 300 * progress: -150 at 0.5, -30 at 0.9 and 0 at 1.0. It
        // is still worked out after the middle sprite has taken over, as -15 at 0.95 shows.
        EXPECT_NEAR(screen->spriteposL.x, -300.0f + step.progress * 300.0f, 1e-3f);
    }
}

TEST_F(LoadingScreenTest, TheScreenClosesHalfASecondAfterTheFullBarOnceTheLevelIsReady)
{
    for (bool second : {false, true})
    {
        SCOPED_TRACE(second ? "CUILoad2" : "CUILoad");
        // Set before the screen wakes, since the screen takes its background from here as it
        // starts.
        UIGlobal::tex = MakeTexture(8, 8);
        Ref<engine::GameObject> root;
        Ref<engine::Camera> camera;
        Ref<uikit::UITexture> background;
        if (second)
        {
            MakeAtlases(true);
            Ref<CUILoad2> screen = MakeLoad2();
            root = screen->get_gameObject();
            camera = screen->C_camera;
            background = screen->BG_tex;
            StartSteered(screen);
        }
        else
        {
            Ref<CUILoad> screen = MakeLoad();
            root = screen->get_gameObject();
            camera = screen->C_camera;
            background = screen->BG_tex;
            StartSteered(screen);
            EXPECT_EQ(background->get_mainTexture().Get(), UIGlobal::tex.Get()) << "the screenshot is the background";
        }
        // Load and LoadRun were true before the screen started, from SetUp in the first round and
        // from the first round's end in the second, so false here is the screen's own doing.
        EXPECT_FALSE(m_Local->Load) << "the handshake starts over";
        EXPECT_FALSE(m_Local->LoadRun);
        m_Load->progress = 1.0f;
        m_Load->done = true;
        // Looks for both screen types on the root and calls the one it finds, so the rest of the
        // test is the same for either.
        auto gui = [&] {
            if (auto one = engine::ComponentAs<CUILoad>(root->GetComponent(engine::TypeObjectOf<CUILoad>()).Get()); one.Get() != nullptr)
                one->OnGUI();
            if (auto two = engine::ComponentAs<CUILoad2>(root->GetComponent(engine::TypeObjectOf<CUILoad2>()).Get()); two.Get() != nullptr)
                two->OnGUI();
        };
        // A full bar takes 50 steps of 0.02. The other ten leave room for rounding.
        for (int call = 0; call < 60; ++call)
            gui();
        // 0.5 s of full bar (four frames of 1/8 s), then the level not ready yet.
        for (int frame = 0; frame < 8; ++frame)
            Frame();
        EXPECT_FALSE(m_Local->LoadRun) << "the level has not reported ready";
        EXPECT_TRUE(camera->get_gameObject()->get_activeSelf());
        // The test plays the level's part: Load says that the level is ready, and the screen
        // answers with LoadRun on the next frame.
        m_Local->Load = true;
        Frame();
        EXPECT_TRUE(m_Local->LoadRun);
        EXPECT_FALSE(camera->get_gameObject()->get_activeSelf());
        EXPECT_EQ(UIGlobal::tex.Get(), nullptr) << "the screenshot is released";
        // One frame is 0.125 s, longer than the 0.05 s delay before the screen is destroyed.
        Frame();
        // The engine's own test for a live object: the reference itself is not null, but the
        // object behind it has been destroyed.
        EXPECT_FALSE(engine::Object::op_Implicit(root)) << "gone 0.05 s later";
        EXPECT_TRUE(gameui::RecordedCalls().empty());
    }
}

TEST_F(LoadingScreenTest, AMissingScreenshotLeavesTheLayoutsBackground)
{
    // No screenshot is put in UIGlobal::tex, so the texture set by MakeLoad has to survive the
    // screen's start.
    Ref<CUILoad> screen = MakeLoad();
    StartSteered(screen);
    EXPECT_EQ(screen->BG_tex->get_mainTexture().Get(), m_Layout.Get());
}

TEST_F(LoadingScreenTest, ALevelThatNeverReportsReadyIsGivenUpAfterTheTimeOut)
{
    struct Case
    {
        const char* level;
        const char* calls; // the stand-in calls after the time-out
        bool runs;         // LoadRun: the city goes on as it can
    };
    // A level other than the city is given up by asking for MainUI, and LoadRun stays false. When
    // MainUI itself is late there is nowhere else to return to, so no call is made and LoadRun
    // lets it go on. The first case leaves LoadRun false, so the true in the second was set by its
    // screen.
    const Case cases[] = {
        {"MainGame", "UIGlobal.OnLoade(MainUI)", false},
        {"MainUI", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        gameui::ClearRecordedCalls();
        UIGlobal::LoadMap = Text(c.level);
        ovrintest::LogCapture log;
        Ref<CUILoad> screen = MakeLoad();
        // The time-out counts after the half-second pause at full bar: 0.5 + 1.0 = 1.5 s, or 12
        // frames of 0.125 s. Load is left false throughout, as the level would leave it if it
        // hung.
        screen->loadTimeout = 1.0f;
        StartSteered(screen);
        m_Load->progress = 1.0f;
        m_Load->done = true;
        for (int call = 0; call < 60; ++call)
            screen->OnGUI();
        // The pause and the time-out: 1.5 s, twelve frames; the thirteenth gives up.
        for (int frame = 0; frame < 12; ++frame)
            Frame();
        EXPECT_FALSE(screen->m_BLoadOK) << "still waiting";
        Frame();
        EXPECT_TRUE(screen->m_BLoadOK);
        EXPECT_EQ(log.CountMessagesContaining(std::string("Loading screen: level ") + c.level + " never reported ready"), 1u);
        // Joined without a separator: an empty string means that no call was made, and a second
        // call would break the match.
        std::string calls;
        for (const std::string& call : gameui::RecordedCalls())
            calls += call;
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(m_Local->LoadRun, c.runs);
        // Another half second of frames, to show that the screen does not log the time-out again.
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        EXPECT_EQ(log.CountMessagesContaining("never reported ready"), 1u) << "given up once";
    }
}

TEST_F(LoadingScreenTest, ALevelThatCannotLoadIsLoggedAndTheCityReturns)
{
    struct Case
    {
        const char* level; // null: the switch named none
        const char* logged;
        std::vector<std::string> calls;
        bool closes;
    };
    // With a named level the screen asks for the city and stays up, its camera on and LoadRun
    // false. With no name it makes no call and closes at once, setting LoadRun and switching the
    // camera off.
    const Case cases[] = {
        {"NoSuchLevel", "Loading screen: level NoSuchLevel could not be loaded", {"UIGlobal.OnLoade(MainUI)"}, false},
        {nullptr, "Loading screen: level (none) could not be loaded", {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        gameui::ClearRecordedCalls();
        ovrintest::LogCapture log;
        UIGlobal::LoadMap = c.level != nullptr ? Text(c.level) : nullptr;
        Ref<CUILoad> screen = MakeLoad();
        Ref<engine::Camera> camera = screen->C_camera;
        // Woken without StartSteered, so m_Loading is false and the screen tries to load
        // UIGlobal::LoadMap itself. One frame is enough for it to fail and report.
        screen->get_gameObject()->SetActive(true);
        Frame();
        EXPECT_TRUE(screen->m_BLoadOK);
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
        EXPECT_EQ(gameui::RecordedCalls(), c.calls);
        EXPECT_EQ(m_Local->LoadRun, c.closes);
        EXPECT_EQ(camera->get_gameObject()->get_activeSelf(), !c.closes);
    }
}

TEST_F(LoadingScreenTest, TheSecondScreenWaitsForTheAtlasesBeforeItLoads)
{
    // A level is named so that only the atlases can hold the load back. First there is no manager
    // at all, then one whose finish is false, and m_Loading must stay false in both.
    UIGlobal::LoadMap = Text("MainUI");
    Ref<CUILoad2> screen = MakeLoad2();
    screen->get_gameObject()->SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_FALSE(screen->m_Loading) << "no atlas manager";
    MakeAtlases(false);
    Frame();
    EXPECT_FALSE(screen->m_Loading) << "the atlases are still loading";
}
}
}
