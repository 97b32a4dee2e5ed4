// The battle clock under stepped real time: caps in and out of a battle, standing still while paused
// or not playing with no catch-up, its creation on first read, the tutorial memory; the frame-rate
// overlay and the frame-rate setter.

#include "Game/Battle/EffAction.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Game_Auxiliary.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <vector>

namespace battletest
{
namespace
{
using gamebattle::GameTime;

// Tests step frames of a chosen length with Frame, then read GameTime's static getters, which work
// on the one clock object held in GameTime::mInst. Two switches gate that clock: the battle's
// IsPlay and the clock's own SetGamestate, and either one being off holds the delta at zero.
// Getting the delta wanted for a frame takes a fixed order: the battle and its switches first,
// then Frame, then the getter. The overlay, screenshot and setter tests use the same frame
// stepping, but check text, coroutine steps and recorded calls instead.
TEST_F(BattleTest, ClockTable)
{
    enum class Battle { None, Playing, NotPlaying, ClockPaused };
    struct Case
    {
        const char* what;
        Battle battle;
        float frame;
        float expected;
    };
    const Case cases[] = {
        {"a hitch in a running battle is capped", Battle::Playing, 0.5f, 0.21f},
        {"a short frame in a running battle passes", Battle::Playing, 0.1f, 0.1f},
        {"a hitch outside a battle passes", Battle::None, 0.5f, 0.5f},
        {"a long hitch outside a battle is capped at 1 s", Battle::None, 3.0f, 1.0f},
        {"a battle not playing stands still", Battle::NotPlaying, 0.5f, 0.0f},
        {"a paused clock stands still", Battle::ClockPaused, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameTime::Spawn();
        // In the NotPlaying row a battle exists but is switched off. In the ClockPaused row the
        // battle does play, so a zero delta there can come only from SetGamestate.
        if (c.battle != Battle::None)
            StartBattle()->IsPlay = c.battle != Battle::NotPlaying;
        GameTime::SetGamestate(c.battle != Battle::ClockPaused);
        // A short frame goes first so that the measured frame has a settled predecessor and its
        // delta does not depend on how the clock started.
        Frame(0.05f);
        Frame(c.frame);
        EXPECT_NEAR(GameTime::get_deltaTime(), c.expected, 1e-4f);
        // Checked for every row, including the two that stand still: get_time follows real time
        // even while the delta is zero or capped.
        EXPECT_NEAR(GameTime::get_time(), engine::Time::get_realtimeSinceStartup(), 1e-4f);
        // Rebuilds the fixture between rows, because a battle left over from the running rows
        // would turn the rows without a battle into capped ones.
        TearDown();
        SetUp();
    }
}

TEST_F(BattleTest, ResumingCountsOnlyFromTheLastFrame)
{
    Ref<gamebattle::ZemmoManager> battle = StartBattle();
    GameTime::Spawn();
    Frame(0.1f);
    battle->IsPlay = false;
    // These four frames hold back 0.4 s. Were it paid out on resuming, the next delta would be 0.5
    // s, cut to the 0.21 cap of the table above, and not 0.1.
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1f);
        EXPECT_EQ(GameTime::get_deltaTime(), 0.0f);
    }
    battle->IsPlay = true;
    Frame(0.1f);
    EXPECT_NEAR(GameTime::get_deltaTime(), 0.1f, 1e-4f) << "no catch-up of the paused frames";
    // The battle's own IsPlay stays true from here on, so this part tests the clock's switch
    // alone.
    GameTime::SetGamestate(false);
    EXPECT_FALSE(GameTime::IsPlay());
    Frame(0.1f);
    EXPECT_EQ(GameTime::get_deltaTime(), 0.0f);
    GameTime::SetGamestate(true);
    Frame(0.1f);
    EXPECT_NEAR(GameTime::get_deltaTime(), 0.1f, 1e-4f);
}

TEST_F(BattleTest, ReadingTheClockFirstMakesIt)
{
    ASSERT_EQ(GameTime::mInst, nullptr);
    // The getter has to create the clock and still answer; a clock made by this very read has no
    // frame behind it, hence exactly zero.
    EXPECT_EQ(GameTime::get_deltaTime(), 0.0f);
    ASSERT_NE(GameTime::mInst, nullptr);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(GameTime::mInst->get_gameObject()->get_name()), "_GameTime");
    EXPECT_EQ(g_KeptAcrossLoads, std::vector<std::string>{"_GameTime"});
    // Holding the reference lets the test tell a reused clock from a newly created one, and gives
    // it the object to destroy below.
    Ref<GameTime> first = GameTime::mInst;
    GameTime::get_time();
    EXPECT_TRUE(ReferenceEquals(GameTime::mInst, first)) << "one clock";
    engine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_EQ(GameTime::mInst, nullptr) << "its destruction clears it";

    // The clock was just destroyed, so this call also has to create a new one. The second argument
    // lands in Team, the third in Cell_pos and the fourth in YindaoID.
    GameTime::GetZhidao(7, 1, 4, 2);
    EXPECT_EQ(GameTime::mInst->Cell_pos, 4);
    EXPECT_EQ(GameTime::mInst->Team, 1);
    EXPECT_EQ(GameTime::mInst->YindaoID, 2);
    EXPECT_EQ(GameTime::get_cell_pos(), 4);
    EXPECT_EQ(GameTime::get_yindaoID(), 2);
}

TEST_F(BattleTest, ScreenshotForTheLoadingScene)
{
    for (auto [second, scene] : {std::pair{false, "LoadScene"}, std::pair{true, "LoadScene2"}})
    {
        SCOPED_TRACE(scene);
        // On the second pass this is the texture the first pass made, which is what gives the
        // destruction check below something to look at.
        Ref<engine::Texture2D> before = gameui::UIGlobal::tex;
        Ref<tavrec::vm::corlib::IEnumerator> steps = second ? GameTime::Instance()->CutImage2() : GameTime::Instance()->CutImage();
        ASSERT_TRUE(steps->MoveNext());
        EXPECT_TRUE(tavrec::vm::Is<engine::WaitForEndOfFrame>(steps->get_Current())) << "the end of the frame first";
        EXPECT_TRUE(g_LevelsLoaded.empty());
        // The second step takes the picture, stores it and loads the scene in one go, and the
        // coroutine ends there.
        EXPECT_FALSE(steps->MoveNext());
        Ref<engine::Texture2D> shot = gameui::UIGlobal::tex;
        ASSERT_NE(shot, nullptr);
        m_Made.push_back(shot.Get());
        EXPECT_FALSE(ReferenceEquals(shot, before));
        EXPECT_EQ(shot->get_width(), 64) << "the screen's size";
        EXPECT_EQ(shot->get_height(), 32);
        EXPECT_EQ(g_LevelsLoaded, std::vector<std::string>{scene});
        g_LevelsLoaded.clear();
        // Destruction takes effect at the end of a frame, so one has to pass before the old
        // texture can be tested.
        Frame(0.1f);
        if (before)
        {
            EXPECT_FALSE(engine::Object::op_Implicit(before)) << "the previous screenshot destroyed";
        }
    }
    // The field is static and would carry this test's texture into the next one.
    gameui::UIGlobal::tex = nullptr;
}

TEST_F(BattleTest, FrameRateOverlay)
{
    Ref<engine::GameObject> go = MakeObject("fps");
    Ref<gamebattle::Game_Auxiliary> overlay = engine::ComponentAs<gamebattle::Game_Auxiliary>(
        go->AddComponent(engine::TypeObjectOf<gamebattle::Game_Auxiliary>()).Get());
    auto text = [&] { return tavrec::vm::String::ToUtf8(overlay->GetText()); };
    EXPECT_EQ(text(), "fps: 60");
    // Four frames make 0.4 s, short of the half second at which the text is first refreshed.
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_EQ(text(), "fps: 60") << "until the first half second";
    // Frames of no time (time scale 0) stay out of the mean, which would be NaN.
    GetTimeManager().SetTimeScale(0);
    Frame(0.1f);
    Frame(0.1f);
    GetTimeManager().SetTimeScale(1);
    // The counted frames now total 0.7 s, each 0.1 s long, so the mean is 1 / 0.1 = 10.
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    EXPECT_EQ(text(), "fps: 10.00");
    // A whole half second of shorter frames after the one the change fell in.
    for (int i = 0; i < 25; ++i)
        Frame(0.05f);
    EXPECT_EQ(text(), "fps: 20.00");
}

std::vector<int32_t> g_FrameRates;
std::vector<int32_t> g_SleepTimeouts;
// A plain function, since the internal call table takes a bare function address and a capturing
// lambda has none; the result therefore goes to a namespace-level vector.
void RecordFrameRate(int32_t rate)
{
    g_FrameRates.push_back(rate);
}
void RecordSleepTimeout(int32_t timeout)
{
    g_SleepTimeouts.push_back(timeout);
}

TEST_F(BattleTest, EffActionSetsThirtyFramesAndNoSleep)
{
    // Both recorders are registered before the component exists, so that its calls to the setters
    // reach them whenever in its start they happen.
    tavrec::vm::InternalCalls::Add("OvrinEngine.Application::set_targetFrameRate(System.Int32)",
                                   reinterpret_cast<const void*>(&RecordFrameRate));
    tavrec::vm::InternalCalls::Add("OvrinEngine.Screen::set_sleepTimeout(System.Int32)",
                                   reinterpret_cast<const void*>(&RecordSleepTimeout));
    Ref<engine::GameObject> go = MakeObject("eff");
    Ref<gamebattle::EffAction> action =
        engine::ComponentAs<gamebattle::EffAction>(go->AddComponent(engine::TypeObjectOf<gamebattle::EffAction>()).Get());
    ASSERT_EQ(action->datas->Length(), 3);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(action->datas[2]), "0");
    Frame(0.1f);
    // Comparing with a one-element list also proves that the setter ran once and not on several
    // occasions.
    EXPECT_EQ(g_FrameRates, std::vector<int32_t>{30});
    EXPECT_EQ(g_SleepTimeouts, std::vector<int32_t>{-1});
}

// A scripted run steps 30 frames a second. The battle clock's frames are the same however long the
// process ran before the battle: the same deltas, and one second of battle time is over on the same
// frame (taken as the difference of two float readings of the time since start-up, the deltas'
// rounding followed the process's age and some of these seconds ended a frame early or late).
TEST_F(BattleTest, ABattleClockStepsTheSameFramesWheneverItBegins)
{
    constexpr float kStep = 1.0f / 30.0f;
    Ref<gamebattle::ZemmoManager> battle = StartBattle();
    battle->IsPlay = true;
    GameTime::Spawn();
    std::vector<float> first;
    int firstSecond = -1;
    // The idle frames add up over the passes: 7 x (0 + 1 + ... + 47) = 7896, plus 40 measured
    // frames a pass, so the last pass begins over five minutes into the run.
    for (int before = 0; before < 48; ++before)
    {
        SCOPED_TRACE(before);
        for (int i = 0; i < before * 7; ++i)
            Frame(kStep);
        std::vector<float> deltas;
        float waited = 0.0f;
        int second = -1;
        // One second takes about 30 steps; 40 leave room for rounding to move the end by a frame
        // without the loop missing it.
        for (int frame = 1; frame <= 40; ++frame)
        {
            Frame(kStep);
            deltas.push_back(GameTime::get_deltaTime());
            waited += GameTime::get_deltaTime();
            if (second < 0 && waited >= 1.0f)
                second = frame;
        }
        ASSERT_GT(second, 0);
        if (first.empty())
        {
            first = deltas;
            firstSecond = second;
        }
        // Exact float equality is intended: a difference in the last bit is enough to move the
        // frame on which a summed second ends.
        EXPECT_EQ(deltas, first);
        EXPECT_EQ(second, firstSecond);
    }
}
}
}
