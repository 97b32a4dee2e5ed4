// Colour tweens: the fractions each frame applies, in unscaled or game time, a duration of 0, a
// second tween that stops the first, an inactive container, a runner without one, and the modes.

#include "Managed/UI/Graphics/ColorTween.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/gc/Root.h"

#include <vector>

namespace uitest
{
namespace
{
namespace tween = ovrinengine::ui::coroutinetween;

// Drives a TweenRunner by hand. Each Step moves the clock and then the delayed calls, the tween's
// callback reaches TweenHost::OnColor, and the colours pile up in g_TweenColors until a test reads
// or clears them.
class TweenTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // Frames of 0.25 s, the current one too before any tween starts.
        GetTimeManager().SetFixedFrameStep(0.25f);
        GetTimeManager().SetTimeScale(1);
        // A new clock holds its first frame and then takes a short step after the pause.
        for (int i = 0; i < 3; ++i)
            Step();
        m_Host = Add<TweenHost>(MakeObject("host").Get());
        m_Host->runner = tavrec::vm::New<tween::TweenRunner<tween::ColorTween>>();
        m_Host->runner->Init(m_Host.Get());
        // The list is shared by the whole process, so colours from an earlier test would still be
        // in it.
        g_TweenColors.clear();
    }
    void TearDown() override
    {
        // The clock is made once per process, so a scale of 0 or a fixed step left behind would
        // carry over into later tests.
        GetTimeManager().SetTimeScale(1);
        GetTimeManager().SetFixedFrameStep(0);
        m_Host = nullptr;
        UITest::TearDown();
    }
    // One frame of 0.25 s: the clock, then the coroutines' next steps.
    static void Step()
    {
        // The clock moves first, so that a coroutine resumed by the next call reads this frame's
        // time and not the last one's.
        GetTimeManager().Update();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
    // The start is transparent black, so with the white default target the red channel equals the
    // applied fraction: 0.25 s of a 1 s fade gives 0.25.
    tween::ColorTween Fade(float duration, bool ignoreTimeScale, engine::Color target = {1, 1, 1, 1})
    {
        tween::ColorTween fade{};
        fade.set_startColor({0, 0, 0, 0});
        fade.set_targetColor(target);
        fade.set_duration(duration);
        fade.set_ignoreTimeScale(ignoreTimeScale);
        fade.AddOnChangedCallback(ovrinengine::events::OvrinAction1<engine::Color>::New<&TweenHost::OnColor>(m_Host));
        return fade;
    }
    // The red channel of each colour delivered since the last call.
    static std::vector<float> Reds()
    {
        std::vector<float> reds;
        for (const engine::Color& color : g_TweenColors)
            reds.push_back(color.r);
        // Emptying the list here lets two calls in a row check two separate spans of frames.
        g_TweenColors.clear();
        return reds;
    }

    tavrec::gc::Root<TweenHost> m_Host;
};

TEST_F(TweenTest, QuarterSecondFramesApplyQuartersThenOneTwice)
{
    m_Host->runner->StartTween(Fade(1, true));
    EXPECT_EQ(Reds(), (std::vector<float>{0.25f})); // the first step runs inside StartTween
    for (int i = 0; i < 6; ++i)
        Step();
    // Six frames give only four colours: 0.5, 0.75 and 1 as the time adds up, then a closing 1.
    // The spare frames show that the tween has ended.
    EXPECT_EQ(Reds(), (std::vector<float>{0.5f, 0.75f, 1, 1}));
}

TEST_F(TweenTest, ADurationOfZeroOrBelowAppliesOneAtOnce)
{
    for (float duration : {0.0f, -1.0f})
    {
        m_Host->runner->StartTween(Fade(duration, true));
        // Read before any Step, so the 1 must come from StartTween itself; the two frames after it
        // must add nothing.
        EXPECT_EQ(Reds(), (std::vector<float>{1})) << duration;
        Step();
        Step();
        EXPECT_TRUE(Reds().empty()) << duration;
    }
}

TEST_F(TweenTest, AtTimeScaleZeroOnlyAnUnscaledTweenMoves)
{
    GetTimeManager().SetTimeScale(0);
    // StartTween takes its first step from the current frame, so one frame has to pass at scale 0
    // before the tweens start.
    Step();
    m_Host->runner->StartTween(Fade(1, true));
    Step();
    EXPECT_EQ(Reds(), (std::vector<float>{0.25f, 0.5f}));

    m_Host->runner->StartTween(Fade(1, false));
    Step();
    // One 0 comes from StartTween and one from the frame. The unscaled tween, which would have
    // added 0.75, was stopped by this start.
    EXPECT_EQ(Reds(), (std::vector<float>{0, 0}));
}

TEST_F(TweenTest, ASecondTweenStopsTheFirst)
{
    // The first fade is the only one with red in it, so any red above 0 after the second start
    // would betray a first tween still running.
    m_Host->runner->StartTween(Fade(1, true, {1, 0, 0, 1}));
    Step();
    m_Host->runner->StartTween(Fade(1, true, {0, 0, 1, 1}));
    // Drops the first fade's colours and the second's opening 0.25, which leaves 0.5, 0.75, 1 and
    // 1 to count.
    g_TweenColors.clear();
    for (int i = 0; i < 6; ++i)
        Step();
    ASSERT_EQ(g_TweenColors.size(), 4u);
    for (const engine::Color& color : g_TweenColors)
        EXPECT_EQ(color.r, 0); // only the blue fade's colours
    EXPECT_EQ(g_TweenColors.back().b, 1);
}

TEST_F(TweenTest, AnInactiveContainerGetsTheTargetOnceAndNoCoroutine)
{
    m_Host->get_gameObject()->SetActive(false);
    tween::ColorTween fade = Fade(1, true, {0.5f, 0.25f, 1, 1});
    fade.set_tweenMode(tween::ColorTweenMode::RGB);
    m_Host->runner->StartTween(fade);
    ASSERT_EQ(g_TweenColors.size(), 1u);
    EXPECT_EQ(g_TweenColors[0].r, 0.5f);
    EXPECT_EQ(g_TweenColors[0].b, 1);
    EXPECT_EQ(g_TweenColors[0].a, 0); // RGB keeps the start alpha
    g_TweenColors.clear();
    // Waking the container and running a frame would show a coroutine that had merely been
    // waiting.
    m_Host->get_gameObject()->SetActive(true);
    Step();
    EXPECT_TRUE(g_TweenColors.empty());
}

TEST_F(TweenTest, ARunnerWithoutALiveContainerWarnsAndStartsNothing)
{
    auto lonely = tavrec::vm::New<tween::TweenRunner<tween::ColorTween>>();
    ovrintest::LogCapture log;
    lonely->StartTween(Fade(1, true));
    EXPECT_EQ(log.CountMessagesContaining("Coroutine container not configured... did you forget to call Init?"), 1u);
    // Only the component is destroyed. The root still holds its managed object, so the runner can
    // be read through it and has a container that is set but no longer alive.
    engine::Object::DestroyImmediate(m_Host.Get());
    m_Host->runner->StartTween(Fade(1, true));
    EXPECT_EQ(log.CountMessagesContaining("Coroutine container not configured... did you forget to call Init?"), 2u);
    EXPECT_TRUE(g_TweenColors.empty());
}

TEST_F(TweenTest, ModesKeepTheChannelsTheyLeaveAlone)
{
    struct Case
    {
        tween::ColorTweenMode mode;
        engine::Color expected;
    };
    // Halfway from (1, 0, 0, 0) to (0, 1, 0, 1) each moving channel is 0.5. RGB keeps alpha at 0,
    // Alpha keeps red at 1 and green at 0, and the cast 7 must act like All.
    for (Case c : {Case{tween::ColorTweenMode::All, {0.5f, 0.5f, 0, 0.5f}}, Case{tween::ColorTweenMode::RGB, {0.5f, 0.5f, 0, 0}},
                   Case{tween::ColorTweenMode::Alpha, {1, 0, 0, 0.5f}}, Case{static_cast<tween::ColorTweenMode>(7), {0.5f, 0.5f, 0, 0.5f}}})
    {
        tween::ColorTween fade = Fade(1, true, {0, 1, 0, 1});
        fade.set_startColor({1, 0, 0, 0});
        fade.set_tweenMode(c.mode);
        // Called directly, so neither the runner nor the clock plays a part.
        fade.TweenValue(0.5f);
        ASSERT_EQ(g_TweenColors.size(), 1u);
        const engine::Color got = g_TweenColors[0];
        EXPECT_EQ(got.r, c.expected.r);
        EXPECT_EQ(got.g, c.expected.g);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.a, c.expected.a);
        g_TweenColors.clear();
    }
    // No callback was added, which is what ValidTarget reports.
    tween::ColorTween silent{};
    EXPECT_FALSE(silent.ValidTarget());
    silent.TweenValue(1); // nothing to raise
}
}
}
