// The kit's tweeners under a fixed frame step of 1/8 s, run by the engine's behaviour updates:
// styles, ease methods, reverse plays from where they are, resets, zero durations, time scales,
// delays, finish lists that change while they run, and objects switched off and on again.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UIKit/ActiveAnimation.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitTweener.h"
#include "Managed/UIKit/TweenAlpha.tav.h"
#include "Managed/UIKit/TweenColor.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UITweener.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using engine::Vector3;
using uikit::TweenPosition;
using uikit::UITweener;
using Method = UITweener::Method;
using Style = UITweener::Style;

class TweenerTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        uikit::UITweener::current = nullptr;
    }
    // A position tweener from the origin to (100, 0, 0), its x the share of the way in percent.
    Ref<TweenPosition> MakeMover(const char* name, engine::GameObject* parent = nullptr)
    {
        Ref<TweenPosition> tween = Add<TweenPosition>(MakeObject(name, parent));
        tween->from = Vector3{0.0f, 0.0f, 0.0f};
        tween->to = Vector3{100.0f, 0.0f, 0.0f};
        return tween;
    }
    Ref<TweenScript> MakeScript(const char* name, UITweener* tweener)
    {
        Ref<TweenScript> script = Add<TweenScript>(MakeObject(name));
        script->tweener = tweener;
        return script;
    }
    template <auto Method> static Ref<uikit::EventDelegate::Callback> Call(TweenScript* script)
    {
        return uikit::EventDelegate::Callback::New<Method>(script);
    }
    // An alpha tweener from 0 to 1 on a new object under parent for each name, joined in that order.
    template <size_t count>
    void MakeFaders(const char* const (&names)[count], engine::GameObject* parent, Ref<uikit::TweenAlpha> (&tweens)[count])
    {
        for (size_t i = 0; i < count; ++i)
        {
            tweens[i] = Add<uikit::TweenAlpha>(MakeObject(names[i], parent));
            tweens[i]->from = 0.0f;
            tweens[i]->to = 1.0f;
        }
    }
    // Each row played through the class's run step, then with the step taken back: the frames'
    // traces must be equal and hold the line. The step is set again after.
    template <class Tween, class Row, size_t count, class Play>
    static void ExpectTheStepToPlayEachRowAsWithout(const Row (&rows)[count], const char* line, const Play& play)
    {
        const TavrecMethod* update = tavrec::vm::Class::GetMethodFromName(tavrec::vm::ClassOf<Tween>(), "Update", 0);
        ASSERT_NE(update, nullptr);
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            uikit::SetRunStepOf(update, &uikit::TweenerRuns<Tween>::Update);
            const std::string throughTheStep = play(row);
            uikit::SetRunStepOf(update, nullptr);
            EXPECT_EQ(throughTheStep, play(row));
            EXPECT_NE(throughTheStep.find(line), std::string::npos);
        }
        uikit::SetRunStepOf(update, &uikit::TweenerRuns<Tween>::Update);
    }
};

// Each row: the tweener's settings, what is done before each frame ('.' nothing, 'r' play in
// reverse, 'f' play forward, 'z' reset to the beginning then play forward, 'd' switch its object
// off, 'e' on again) and its x after each frame; how often its finish list ran and whether it is
// still on at the end.
struct TweenRow
{
    const char* name;
    Style style;
    Method method;
    float duration;
    float delay;
    float timeScale;
    const char* script;
    std::vector<float> x;
    int finishes;
    bool enabledAtEnd;
};

TEST_F(TweenerTest, ATweenerFollowsItsStyleMethodAndPlaysFromWhereItIs)
{
    const TweenRow rows[] = {
        {"once", Style::Once, Method::Linear, 1.0f, 0.0f, 1.0f, ".........",
         {12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100, 100}, 1, false},
        {"loop starts again from 0", Style::Loop, Method::Linear, 1.0f, 0.0f, 1.0f, "..........",
         {12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100, 12.5f, 25}, 0, true},
        {"ping-pong turns back at the end", Style::PingPong, Method::Linear, 0.5f, 0.0f, 1.0f, "..........",
         {25, 50, 75, 100, 75, 50, 25, 0, 25, 50}, 0, true},
        {"reversed mid-way: back from where it is", Style::Once, Method::Linear, 1.0f, 0.0f, 1.0f, "...r.....",
         {12.5f, 25, 37.5f, 25, 12.5f, 0, 0, 0, 0}, 1, false},
        {"reversed, then forward again", Style::Once, Method::Linear, 1.0f, 0.0f, 1.0f, "..r.f..",
         {12.5f, 25, 12.5f, 0, 12.5f, 25, 37.5f}, 1, true},
        {"reset to the beginning, then forward", Style::Once, Method::Linear, 1.0f, 0.0f, 1.0f, "....z..",
         {12.5f, 25, 37.5f, 50, 12.5f, 25, 37.5f}, 0, true},
        {"duration 0 lands at once", Style::Once, Method::Linear, 0.0f, 0.0f, 1.0f, "...",
         {100, 100, 100}, 1, false},
        {"duration 0 lands even with the clock stopped", Style::Once, Method::Linear, 0.0f, 0.0f, 0.0f, "..",
         {100, 100}, 1, false},
        {"time scale 0 holds it", Style::Once, Method::Linear, 1.0f, 0.0f, 0.0f, "....",
         {0, 0, 0, 0}, 0, true},
        {"time scale 2 runs it twice as fast", Style::Once, Method::Linear, 1.0f, 0.0f, 2.0f, ".....",
         {25, 50, 75, 100, 100}, 1, false},
        {"a delay waits before the start", Style::Once, Method::Linear, 0.5f, 0.3f, 1.0f, "........",
         {0, 0, 0, 25, 50, 75, 100, 100}, 1, false},
        {"switched off with its object, it waits, then goes on", Style::Once, Method::Linear, 1.0f, 0.0f, 1.0f,
         "..d..e..", {12.5f, 25, 25, 25, 25, 37.5f, 50, 62.5f}, 0, true},
        {"ease in", Style::Once, Method::EaseIn, 0.5f, 0.0f, 1.0f, "..",
         {100 * (1 - std::cos(0.25f * 1.5707963f)), 100 * (1 - std::cos(0.5f * 1.5707963f))}, 0, true},
        {"ease out", Style::Once, Method::EaseOut, 0.5f, 0.0f, 1.0f, "..",
         {100 * std::sin(0.25f * 1.5707963f), 100 * std::sin(0.5f * 1.5707963f)}, 0, true},
        {"ease in and out", Style::Once, Method::EaseInOut, 0.5f, 0.0f, 1.0f, "....",
         {50 * (1 - std::cos(0.25f * 3.1415927f)), 50, 50 * (1 - std::cos(0.75f * 3.1415927f)), 100}, 1, false},
        {"bounce out", Style::Once, Method::BounceOut, 0.5f, 0.0f, 1.0f, "..", {47.265625f, 76.5625f}, 0, true},
        {"bounce in", Style::Once, Method::BounceIn, 0.5f, 0.0f, 1.0f, "..", {2.734375f, 23.4375f}, 0, true},
    };
    for (const TweenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(std::string(row.script).size(), row.x.size());
        Ref<engine::GameObject> parent = MakeObject("Window");
        Ref<TweenPosition> tween = MakeMover("Card", parent);
        tween->style = row.style;
        tween->method = row.method;
        tween->duration = row.duration;
        tween->delay = row.delay;
        Ref<TweenScript> script = MakeScript("Screen", tween);
        uikit::EventDelegate::Add(tween->onFinished, Call<&TweenScript::OnFinished>(script));
        GetTimeManager().SetTimeScale(row.timeScale);
        Ref<engine::Transform> transform = tween->get_transform();
        int finishes = 0;
        for (size_t frame = 0; frame < row.x.size(); ++frame)
        {
            switch (row.script[frame])
            {
            case 'r': tween->PlayReverse(); break;
            case 'f': tween->PlayForward(); break;
            case 'z': tween->ResetToBeginning(); tween->PlayForward(); break;
            case 'd': parent->SetActive(false); break;
            case 'e': parent->SetActive(true); break;
            default: break;
            }
            Frame();
            EXPECT_NEAR(transform->get_localPosition().x, row.x[frame], 1e-3f) << "frame " << frame;
            for (const std::string& line : TakeLines())
            {
                EXPECT_EQ(line, "Screen onFinished Card");
                ++finishes;
            }
        }
        EXPECT_EQ(finishes, row.finishes);
        EXPECT_EQ(tween->get_enabled(), row.enabledAtEnd);
        EXPECT_EQ(UITweener::current.Get(), nullptr) << "current is the tweener only while its list runs";
        GetTimeManager().SetTimeScale(1.0f);
        engine::Object::DestroyImmediate(parent);
        engine::Object::DestroyImmediate(script->get_gameObject());
    }
}

// The list runs once per pass, over a copy: a handler added while it runs waits for the next pass,
// one removed before its turn is skipped; a handler that turns the tweener round starts a new pass.
TEST_F(TweenerTest, AFinishListRunsOncePerPassWhileItsHandlersChangeIt)
{
    Ref<TweenPosition> tween = MakeMover("Card");
    tween->duration = 0.25f;
    Ref<TweenScript> adder = MakeScript("Adder", tween), added = MakeScript("Added", tween),
                     removed = MakeScript("Removed", tween), back = MakeScript("Back", tween);
    adder->other = added;
    uikit::EventDelegate::Add(tween->onFinished, Call<&TweenScript::AddOther>(adder));
    Ref<TweenScript> remover = MakeScript("Remover", tween);
    remover->other = removed;
    uikit::EventDelegate::Add(tween->onFinished, Call<&TweenScript::RemoveOther>(remover));
    uikit::EventDelegate::Add(tween->onFinished, Call<&TweenScript::OnFinished>(removed));
    uikit::EventDelegate::Add(tween->onFinished, Call<&TweenScript::Turn>(back));
    Frame();
    Frame();
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Adder AddOther", "Remover RemoveOther", "Back Turn"}));
    EXPECT_TRUE(tween->get_enabled()) << "turned round from its own finish list";
    EXPECT_EQ(tween->get_direction(), -1.0f);
    Frame();
    Frame();
    // The second pass, back at the start: the handler added during the first runs now.
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Adder AddOther", "Remover RemoveOther", "Back Turn",
                                                     "Added onFinished Card"}));
    EXPECT_EQ(tween->get_transform()->get_localPosition().x, 0.0f);
    Frame();
    EXPECT_EQ(tween->get_transform()->get_localPosition().x, 50.0f) << "forward again";
    EXPECT_EQ(UITweener::current.Get(), nullptr);

    // Switched on again at its end without a new play: no second run of the same pass.
    uikit::EventDelegate::Set(tween->onFinished, Call<&TweenScript::OnFinished>(added));
    Frame();
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Added onFinished Card"}));
    EXPECT_FALSE(tween->get_enabled());
    tween->set_enabled(true);
    Frame();
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_FALSE(tween->get_enabled());
}

// The kit's animation player over a window whose legacy animation "Open" (its default clip) moves it
// from y 0 to y 1 in a second: on unscaled time, forward then in reverse from where it is, switching
// its object on before and off after as asked, its finish list once per play.
TEST_F(TweenerTest, TheAnimationPlayerPlaysEitherWayAndSwitchesItsObjectAsAsked)
{
    using uikit::ActiveAnimation;
    Ref<engine::GameObject> go = MakeObject("Window");
    Ref<engine::Animation> anim = AddRiseAnimation(go, "Open");
    ASSERT_TRUE(engine::Object::op_Implicit(anim));
    go->SetActive(false);
    Ref<TweenScript> script = MakeScript("Screen", nullptr);
    auto y = [&] { return go->get_transform()->get_localPosition().y; };
    auto onFinished = [&](ActiveAnimation* player) {
        uikit::EventDelegate::Add(player->onFinished, Call<&TweenScript::OnAnimationFinished>(script));
    };

    EXPECT_EQ(ActiveAnimation::Play(anim, nullptr, ActiveAnimation::Direction::Forward,
                                    ActiveAnimation::EnableCondition::DoNothing,
                                    ActiveAnimation::DisableCondition::DoNotDisable).Get(), nullptr)
        << "off, and not to be switched on";
    EXPECT_FALSE(go->get_activeSelf());
    EXPECT_EQ(ActiveAnimation::Play(nullptr, ActiveAnimation::Direction::Forward).Get(), nullptr);

    // Paused game: the player runs on unscaled time.
    GetTimeManager().SetTimeScale(0.0f);
    Ref<ActiveAnimation> player = ActiveAnimation::Play(anim, u""_managed, ActiveAnimation::Direction::Forward,
                                                        ActiveAnimation::EnableCondition::EnableThenPlay,
                                                        ActiveAnimation::DisableCondition::DoNotDisable);
    ASSERT_TRUE(engine::Object::op_Implicit(player));
    EXPECT_TRUE(go->get_activeSelf());
    onFinished(player);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_NEAR(y(), 0.5f, 1e-4f);
    EXPECT_TRUE(player->get_isPlaying());
    // Reversed mid-way, switched off at the start: back from where it is.
    EXPECT_TRUE(ReferenceEquals(ActiveAnimation::Play(anim, u"Open"_managed, ActiveAnimation::Direction::Reverse,
                                                      ActiveAnimation::EnableCondition::EnableThenPlay,
                                                      ActiveAnimation::DisableCondition::DisableAfterReverse),
                                player));
    EXPECT_EQ(player->onFinished->Count(), 0) << "a new play starts with an empty finish list";
    onFinished(player);
    Frame();
    // The clip's keys are flat: 3t^2 - 2t^3 of its time.
    EXPECT_NEAR(y(), 3 * 0.375f * 0.375f - 2 * 0.375f * 0.375f * 0.375f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_NEAR(y(), 0.0f, 1e-4f);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Screen onAnimationFinished Window"}));
    EXPECT_FALSE(go->get_activeSelf()) << "off after the reverse play";
    EXPECT_EQ(ActiveAnimation::current.Get(), nullptr);

    // Forward from the start with DisableAfterReverse: it stays on at the end, its list ran once.
    player = ActiveAnimation::Play(anim, nullptr, ActiveAnimation::Direction::Toggle,
                                   ActiveAnimation::EnableCondition::EnableThenPlay,
                                   ActiveAnimation::DisableCondition::DisableAfterReverse);
    ASSERT_TRUE(engine::Object::op_Implicit(player));
    onFinished(player);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(y(), 1.0f, 1e-4f);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Screen onAnimationFinished Window"}));
    EXPECT_TRUE(go->get_activeSelf());
    EXPECT_FALSE(player->get_enabled());
}

// The other tweeners set their own values: scale, a widget's or a panel's alpha, the endless spin
// of a rotation, a widget's colour; Begin adds or takes the tweener and runs it from where its
// object is.
TEST_F(TweenerTest, EachTweenerSetsItsValueAndBeginRunsFromThePresentOne)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIWidget> widget = Add<uikit::UIWidget>(MakeObject("Widget", panel->get_gameObject()));
    Ref<uikit::TweenScale> scale = Add<uikit::TweenScale>(widget->get_gameObject());
    scale->from = Vector3{0.5f, 0.5f, 0.5f};
    scale->duration = 0.5f;
    Ref<uikit::TweenAlpha> alpha = Add<uikit::TweenAlpha>(widget->get_gameObject());
    alpha->from = 1.0f;
    alpha->to = 0.0f;
    alpha->duration = 0.5f;
    Ref<uikit::TweenAlpha> panelAlpha = Add<uikit::TweenAlpha>(panel->get_gameObject());
    panelAlpha->to = 0.5f;
    panelAlpha->duration = 0.5f;
    Ref<uikit::UIWidget> label = Add<uikit::UIWidget>(MakeObject("Label", panel->get_gameObject()));
    Ref<uikit::TweenColor> colour = Add<uikit::TweenColor>(label->get_gameObject());
    colour->to = engine::Color{0.0f, 0.5f, 1.0f, 1.0f};
    colour->duration = 0.5f;
    colour->style = Style::PingPong;
    Ref<uikit::TweenRotation> spin = Add<uikit::TweenRotation>(MakeObject("Wheel"));
    spin->to = Vector3{0.0f, 0.0f, -360.0f};
    spin->duration = 1.0f;
    spin->style = Style::Loop;
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(widget->get_transform()->get_localScale().x, 0.75f);
    EXPECT_FLOAT_EQ(widget->get_alpha(), 0.5f);
    EXPECT_FLOAT_EQ(panel->get_alpha(), 0.75f);
    EXPECT_FLOAT_EQ(label->get_color().r, 0.5f);
    EXPECT_FLOAT_EQ(label->get_color().g, 0.75f);
    EXPECT_NEAR(spin->get_transform()->get_localEulerAngles().z, 270.0f, 1e-3f);
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_FLOAT_EQ(widget->get_transform()->get_localScale().y, 1.0f);
    EXPECT_FALSE(scale->get_enabled());
    EXPECT_FLOAT_EQ(label->get_color().r, 1.0f) << "ping-pong: back at the start";
    EXPECT_TRUE(colour->get_enabled());
    EXPECT_NEAR(std::remainder(spin->get_transform()->get_localEulerAngles().z, 360.0f), 0.0f, 1e-3f);
    EXPECT_TRUE(spin->get_enabled()) << "the spin never ends";

    // Begin from the present value, over an existing tweener or a new one.
    widget->get_transform()->set_localPosition(Vector3{10.0f, 0.0f, 0.0f});
    Ref<TweenPosition> move = TweenPosition::Begin(widget->get_gameObject(), 0.25f, Vector3{20.0f, 0.0f, 0.0f});
    ASSERT_TRUE(engine::Object::op_Implicit(move));
    EXPECT_EQ(move->from.x, 10.0f);
    Frame();
    EXPECT_FLOAT_EQ(widget->get_transform()->get_localPosition().x, 15.0f);
    EXPECT_TRUE(ReferenceEquals(uikit::TweenScale::Begin(widget->get_gameObject(), 0.0f, Vector3{2.0f, 2.0f, 2.0f}), scale));
    EXPECT_FLOAT_EQ(widget->get_transform()->get_localScale().x, 2.0f) << "a zero duration lands at once";
    EXPECT_FALSE(scale->get_enabled());
    Ref<uikit::TweenAlpha> fade = uikit::TweenAlpha::Begin(widget->get_gameObject(), 0.25f, 1.0f);
    EXPECT_TRUE(ReferenceEquals(fade, alpha));
    EXPECT_FLOAT_EQ(fade->from, 0.0f);
    Ref<uikit::TweenColor> tint = uikit::TweenColor::Begin(widget->get_gameObject(), 0.25f, engine::Color{1, 0, 0, 1});
    ASSERT_TRUE(engine::Object::op_Implicit(tint));
    EXPECT_EQ(tint->style, Style::Once);
    Ref<uikit::TweenRotation> turn = uikit::TweenRotation::Begin(spin->get_gameObject(), 0.25f,
                                                                 engine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    ASSERT_TRUE(engine::Object::op_Implicit(turn));
    EXPECT_NEAR(turn->to.z, 90.0f, 1e-3f);
}

// A rect transform added to a tweened object replaces its transform: the tweeners move the new
// one, where the transform they kept is destroyed.
TEST_F(TweenerTest, TweenersMoveTheRectTransformThatReplacedTheirObjectsTransform)
{
    Ref<TweenPosition> move = MakeMover("Mover");
    move->duration = 1.0f;
    Ref<uikit::TweenScale> scale = Add<uikit::TweenScale>(MakeObject("Grower"));
    scale->from = Vector3{0.0f, 0.0f, 0.0f};
    scale->duration = 1.0f;
    Ref<uikit::TweenRotation> spin = Add<uikit::TweenRotation>(MakeObject("Turner"));
    spin->to = Vector3{0.0f, 0.0f, 90.0f};
    spin->duration = 1.0f;
    Frame();
    for (UITweener* tweener : {static_cast<UITweener*>(move.Get()), static_cast<UITweener*>(scale.Get()),
                               static_cast<UITweener*>(spin.Get())})
        ASSERT_TRUE(engine::Object::op_Implicit(Add<engine::RectTransform>(tweener->get_gameObject().Get())));
    TakeLines();
    Frame();
    Frame();
    EXPECT_EQ(TakeLines(), std::vector<std::string>{});
    ASSERT_NE(tavrec::vm::As<engine::RectTransform>(move->get_transform().Get()).Get(), nullptr);
    EXPECT_FLOAT_EQ(move->get_transform()->get_localPosition().x, 37.5f);
    EXPECT_FLOAT_EQ(scale->get_transform()->get_localScale().x, 0.375f);
    EXPECT_NEAR(spin->get_transform()->get_localEulerAngles().z, 33.75f, 1e-3f);
}

// Bad values are taken in: no crash, no NaN in a transform, no object no tweener.
TEST_F(TweenerTest, BadValuesAreTakenInAndBeginWithoutAnObjectGivesNull)
{
    EXPECT_EQ(TweenPosition::Begin(nullptr, 1.0f, Vector3{}).Get(), nullptr);
    EXPECT_EQ(uikit::TweenAlpha::Begin(nullptr, 1.0f, 0.0f).Get(), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct BadRow
    {
        const char* name;
        float duration;
        float delay;
        float factor;
        float x;
    };
    const BadRow rows[] = {
        {"a NaN duration lands at once", nan, 0.0f, 0.0f, 100.0f},
        {"a negative duration lands at once", -1.0f, 0.0f, 0.0f, 100.0f},
        {"a negative delay is none", 1.0f, -5.0f, 0.0f, 12.5f},
        {"a NaN factor is the start", 1.0f, 0.0f, nan, 12.5f},
        {"a factor past the end is the end", 1.0f, 0.0f, 7.0f, 100.0f},
    };
    for (const BadRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Ref<TweenPosition> tween = MakeMover("Card");
        tween->duration = row.duration;
        tween->delay = row.delay;
        tween->set_tweenFactor(row.factor);
        EXPECT_GE(tween->get_tweenFactor(), 0.0f);
        EXPECT_LE(tween->get_tweenFactor(), 1.0f);
        Frame();
        EXPECT_FLOAT_EQ(tween->get_transform()->get_localPosition().x, row.x);
        engine::Object::DestroyImmediate(tween->get_gameObject());
    }
    // A tweener on an object with nothing to set does nothing.
    Ref<uikit::TweenAlpha> alpha = Add<uikit::TweenAlpha>(MakeObject("Bare"));
    Ref<uikit::TweenColor> colour = Add<uikit::TweenColor>(alpha->get_gameObject());
    alpha->duration = colour->duration = 0.125f;
    Frame();
    EXPECT_EQ(alpha->get_value(), 0.0f);
    EXPECT_FALSE(alpha->get_enabled());
    EXPECT_FALSE(colour->get_enabled());
}

// Scripts set the duration directly, also while the tweener runs: each frame's step follows the
// duration of that frame, whatever durations came before (NaN, none, the same one again).
TEST_F(TweenerTest, ADurationChangedWhileItRunsTakesEffectOnTheNextFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Ref<TweenPosition> tween = MakeMover("Card");
    struct Step
    {
        float duration;
        float x;
        float amountPerDelta;
    };
    const Step steps[] = {{1.0f, 12.5f, 1.0f}, {1.0f, 25.0f, 1.0f}, {0.5f, 50.0f, 2.0f}, {0.25f, 100.0f, 4.0f}};
    for (const Step& step : steps)
    {
        tween->duration = step.duration;
        Frame();
        EXPECT_FLOAT_EQ(tween->get_transform()->get_localPosition().x, step.x) << "duration " << step.duration;
        EXPECT_FLOAT_EQ(tween->get_amountPerDelta(), step.amountPerDelta) << "duration " << step.duration;
    }
    EXPECT_FALSE(tween->get_enabled());
    // The rate of durations that come and go, played in reverse from the end.
    tween->PlayReverse();
    for (auto [duration, amountPerDelta] : {std::pair{nan, -1000.0f}, std::pair{0.0f, -1000.0f}, std::pair{0.5f, -2.0f},
                                            std::pair{nan, -1000.0f}, std::pair{0.5f, -2.0f}})
    {
        tween->duration = duration;
        EXPECT_FLOAT_EQ(tween->get_amountPerDelta(), amountPerDelta) << "duration " << duration;
    }
    Frame();
    EXPECT_FLOAT_EQ(tween->get_transform()->get_localPosition().x, 75.0f);
}

// A script's class derived from a kit tweener keeps its own OnUpdate in every frame, also those
// between the ends, which the kit's own classes take without the slot.
TEST_F(TweenerTest, AScriptsTweenerSubclassGetsItsOwnOnUpdateEveryFrame)
{
    Ref<CountingTweenPosition> tween = Add<CountingTweenPosition>(MakeObject("Card"));
    tween->to = Vector3{100.0f, 0.0f, 0.0f};
    tween->delay = 0.25f;
    const float x[] = {0.0f, 0.0f, 12.5f, 25.0f, 37.5f, 50.0f, 62.5f, 75.0f, 87.5f, 100.0f, 100.0f};
    const int updates[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
    for (size_t frame = 0; frame < std::size(x); ++frame)
    {
        Frame();
        EXPECT_FLOAT_EQ(tween->get_transform()->get_localPosition().x, x[frame]) << "frame " << frame;
        EXPECT_EQ(tween->updates, updates[frame]) << "frame " << frame;
    }
    EXPECT_FALSE(tween->get_enabled());
}

// Adjacent tweeners of one class run through their class's run step: the same values, finish lists
// and switches, in the same order, as each tweener's own update gives them, while the first one's
// finish list acts on a later one in the same pass, and with one on unscaled time among ones on
// the game's clock. Each row runs with the step and with it taken back.
TEST_F(TweenerTest, ARunOfTweenersMovesEachAsItsOwnUpdateWouldWhileAFinishListActsOnThem)
{
    struct Row
    {
        const char* name;
        char act;
        float timeScale;
        // The target's position and switch after the pass in which the first one finished.
        Vector3 targetAtFinish;
        bool targetOnAtFinish;
    };
    const Row rows[] = {
        {"nothing done", '.', 1.0f, {25.0f, 0.0f, 0.0f}, true},
        {"destroyed", 'x', 1.0f, {12.5f, 0.0f, 0.0f}, false},
        {"switched off", 'd', 1.0f, {12.5f, 0.0f, 0.0f}, false},
        {"played in reverse from where it is, to its start", 'r', 1.0f, {0.0f, 0.0f, 0.0f}, false},
        {"reset to the beginning, then on from its start", 'z', 1.0f, {12.5f, 0.0f, 0.0f}, true},
        {"sent elsewhere", 't', 1.0f, {0.0f, 50.0f, 0.0f}, true},
        {"on half time beside one on unscaled time", '.', 0.5f, {12.5f, 0.0f, 0.0f}, true},
    };
    const auto play = [&](const Row& row) {
        GetTimeManager().SetTimeScale(row.timeScale);
        // Joined in this order, they lie next to each other in the update pass: one run.
        Ref<TweenPosition> first = MakeMover("First"), unscaled = MakeMover("Unscaled"), target = MakeMover("Target"),
                           last = MakeMover("Last");
        first->duration = 0.25f;
        unscaled->ignoreTimeScale = true;
        Ref<TweenScript> script = MakeScript("Screen", first);
        script->target = target;
        script->act = char16_t(row.act);
        uikit::EventDelegate::Add(first->onFinished, Call<&TweenScript::ActOnTarget>(script));
        const Ref<TweenPosition> tweens[] = {first, unscaled, target, last};
        Ref<engine::Transform> transforms[std::size(tweens)];
        for (size_t i = 0; i < std::size(tweens); ++i)
            transforms[i] = tweens[i]->get_transform();
        std::ostringstream trace;
        for (int frame = 0; frame < 5; ++frame)
        {
            Frame();
            for (size_t i = 0; i < std::size(tweens); ++i)
            {
                const Vector3 at = transforms[i]->get_localPosition();
                trace << (!engine::Object::op_Implicit(tweens[i]) ? "gone " : tweens[i]->get_enabled() ? "on " : "off ")
                      << at.x << "," << at.y << " ";
            }
            for (const std::string& line : TakeLines())
                trace << line << "; ";
            trace << "\n";
            if (frame == 1)
            {
                const Vector3 at = transforms[2]->get_localPosition();
                EXPECT_NEAR(at.x, row.targetAtFinish.x, 1e-4f);
                EXPECT_NEAR(at.y, row.targetAtFinish.y, 1e-4f);
                EXPECT_EQ(engine::Object::op_Implicit(target) && target->get_enabled(), row.targetOnAtFinish);
                EXPECT_NEAR(transforms[3]->get_localPosition().x, 25.0f * row.timeScale, 1e-4f)
                    << "the run goes on after the target";
                EXPECT_NEAR(transforms[1]->get_localPosition().x, 25.0f, 1e-4f);
            }
        }
        for (const Ref<engine::Transform>& transform : transforms)
            engine::Object::DestroyImmediate(transform->get_gameObject());
        engine::Object::DestroyImmediate(script->get_gameObject());
        GetTimeManager().SetTimeScale(1.0f);
        return trace.str();
    };
    ExpectTheStepToPlayEachRowAsWithout<TweenPosition>(rows, "Screen ActOnTarget", play);
}

// A tweener's setter reaches a script (its widget's change) that switches the tweener off, destroys
// its own object or the next tweener's, and then throws: the exception is logged once, the tweener
// takes no second step in that frame, and the run goes on with the tweeners after it. Each row runs
// with the step and with it taken back.
TEST_F(TweenerTest, ASetterWhoseScriptEndsATweenerAndThrowsIsLoggedAndTheRunGoesOn)
{
    struct Row
    {
        char act;
        const char* name;
    };
    const Row rows[] = {{'.', "nothing done"},
                        {'d', "its tweener switched off"},
                        {'x', "its own object destroyed"},
                        {'o', "the next tweener's object destroyed"}};
    constexpr int kThrowingFrame = 2;
    const auto play = [&](const Row& row) {
        ovrintest::LogCapture log;
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
        const char* const names[] = {"First", "Thrower", "Next", "Last"};
        Ref<uikit::TweenAlpha> tweens[std::size(names)];
        MakeFaders(names, panel->get_gameObject(), tweens);
        // Added after the tweeners, which then lie next to each other in the update pass.
        Ref<ThrowingWidget> widgets[std::size(names)];
        for (size_t i = 0; i < std::size(names); ++i)
            widgets[i] = Add<ThrowingWidget>(tweens[i]->get_gameObject());
        widgets[1]->act = char16_t(row.act);
        widgets[1]->tweener = tweens[1];
        widgets[1]->other = tweens[2]->get_gameObject();
        const auto alphaOf = [&](size_t i) { return engine::Object::op_Implicit(widgets[i]) ? widgets[i]->get_alpha() : -1.0f; };
        std::ostringstream trace;
        for (int frame = 0; frame <= kThrowingFrame + 1; ++frame)
        {
            if (frame == kThrowingFrame)
                widgets[1]->armed = true;
            Frame();
            for (size_t i = 0; i < std::size(names); ++i)
                trace << (!engine::Object::op_Implicit(tweens[i]) ? "gone " : tweens[i]->get_enabled() ? "on " : "off ")
                      << alphaOf(i) << " ";
            for (const std::string& line : TakeLines())
                trace << line << "; ";
            trace << log.CountMessagesContaining("a widget's change threw") << "\n";
            if (frame < kThrowingFrame)
                continue;
            // A frame of 1/8 s of the tweeners' 1 s.
            const float reached = 0.125f * float(frame + 1);
            const float thrower = frame == kThrowingFrame || row.act != 'd' ? reached : reached - 0.125f;
            EXPECT_EQ(log.CountMessagesContaining("a widget's change threw"), 1u) << log.ConsoleText();
            EXPECT_FLOAT_EQ(alphaOf(0), reached);
            EXPECT_FLOAT_EQ(alphaOf(1), row.act == 'x' ? -1.0f : thrower) << "frame " << frame;
            EXPECT_FLOAT_EQ(alphaOf(2), row.act == 'o' ? -1.0f : reached);
            EXPECT_FLOAT_EQ(alphaOf(3), reached) << "the run goes on after the thrower";
            EXPECT_EQ(engine::Object::op_Implicit(tweens[1]) && tweens[1]->get_enabled(), row.act == '.' || row.act == 'o');
        }
        engine::Object::DestroyImmediate(panel->get_gameObject());
        return trace.str();
    };
    ExpectTheStepToPlayEachRowAsWithout<uikit::TweenAlpha>(rows, "Thrower MarkAsChanged", play);
}

// A run's members that do not run alike, and a setter's script that changes the next member within
// the pass (its duration, method, clock or direction, or resets it): each moves as its own update
// would. Each row runs with the step and with it taken back.
TEST_F(TweenerTest, AMemberThatStopsRunningAlikeWithinAPassMovesAsItsOwnUpdateWould)
{
    // At time scale 0.5 a frame is 1/16 s of the game's clock and 1/8 s of the real one; each
    // tweener takes 1 s but the last, which takes 2.
    constexpr int kActingFrame = 2;
    constexpr float kGameStep = 0.0625f;
    struct Row
    {
        char act;
        const char* name;
        // The target's alpha after the acting frame.
        float targetAfter;
    };
    const Row rows[] = {
        {'.', "nothing done", 3 * kGameStep},
        {'u', "its duration halved", 2 * kGameStep + 2 * kGameStep},
        {'0', "its duration taken to none: at its end", 1.0f},
        {'m', "its method changed", 1.0f - std::cos(3 * kGameStep * 3.14159265f * 0.5f)},
        {'s', "moved onto unscaled time", 2 * kGameStep + 0.125f},
        {'r', "played in reverse", 2 * kGameStep - kGameStep},
        {'z', "reset to the beginning", kGameStep},
    };
    const auto play = [&](const Row& row) {
        GetTimeManager().SetTimeScale(0.5f);
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
        const char* const names[] = {"First", "Changer", "Target", "Last"};
        Ref<uikit::TweenAlpha> tweens[std::size(names)];
        MakeFaders(names, panel->get_gameObject(), tweens);
        tweens[3]->duration = 2.0f;
        // Added after the tweeners, which then lie next to each other in the update pass.
        Ref<RetuningWidget> widgets[std::size(names)];
        for (size_t i = 0; i < std::size(names); ++i)
            widgets[i] = Add<RetuningWidget>(tweens[i]->get_gameObject());
        widgets[1]->act = char16_t(row.act);
        widgets[1]->tweener = tweens[2];
        std::ostringstream trace;
        for (int frame = 0; frame <= kActingFrame + 2; ++frame)
        {
            widgets[1]->armed = frame == kActingFrame;
            Frame();
            for (const Ref<RetuningWidget>& widget : widgets)
                trace << widget->get_alpha() << " ";
            for (const std::string& line : TakeLines())
                trace << line << "; ";
            trace << "\n";
            if (frame != kActingFrame)
                continue;
            EXPECT_FLOAT_EQ(widgets[0]->get_alpha(), 3 * kGameStep);
            EXPECT_FLOAT_EQ(widgets[1]->get_alpha(), 3 * kGameStep);
            EXPECT_FLOAT_EQ(widgets[2]->get_alpha(), row.targetAfter);
            EXPECT_FLOAT_EQ(widgets[3]->get_alpha(), 3 * kGameStep / 2) << "the run goes on after the target";
        }
        engine::Object::DestroyImmediate(panel->get_gameObject());
        GetTimeManager().SetTimeScale(1.0f);
        return trace.str();
    };
    ExpectTheStepToPlayEachRowAsWithout<uikit::TweenAlpha>(rows, "Changer MarkAsChanged", play);
}

// At a scripted run's 30 frames a second delays of 0.3 s and 0.5 s are whole numbers of frames, where
// rounding decides: a tweener on either clock leaves its delay on the same frame of its own however
// long the clock ran before it (timed from two float readings of the clock, some began a frame late).
TEST_F(TweenerTest, ADelayEndsOnTheSameFrameWheneverTheTweenerBegins)
{
    GetTimeManager().SetFixedFrameStep(1.0f / 30.0f);
    for (auto [unscaled, delay] : {std::pair{false, 0.5f}, std::pair{true, 0.5f}, std::pair{false, 0.3f}, std::pair{true, 0.3f}})
    {
        SCOPED_TRACE(testing::Message() << (unscaled ? "unscaled " : "scaled ") << delay);
        int first = -1;
        for (int before = 0; before < 48; ++before)
        {
            SCOPED_TRACE(before);
            for (int i = 0; i < before * 11; ++i)
                Frame();
            Ref<TweenPosition> tween = MakeMover("Card");
            tween->ignoreTimeScale = unscaled;
            tween->duration = 1.0f;
            tween->delay = delay;
            int frames = 0;
            while (tween->get_transform()->get_localPosition().x == 0.0f && frames < 40)
            {
                Frame();
                ++frames;
            }
            if (first < 0)
                first = frames;
            EXPECT_EQ(frames, first);
            engine::Object::DestroyImmediate(tween->get_gameObject());
        }
    }
    GetTimeManager().SetFixedFrameStep(kFrame);
}
}
}
