// The tween kit under frames of 0.25 s: every ease curve against its closed form, a move to a world
// position under a moving parent, a delay, the time scale and an inactive object, a second move replacing the first, a relative rotation,
// value tweens of integers and floats, completions sent by name to objects with and without the
// method, an object destroyed mid-tween, and the bad hashes.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UIKit/KitEasing.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/TweenKit/TweenKitFixture.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace tweenkittest
{
namespace
{
struct EaseCase
{
    const char* name;
    float at[5]; // at 0, 0.25, 0.5, 0.75 and 1
};
// The closed forms' values, worked out apart from the kit (in double precision).
const EaseCase kEaseCases[] = {
    {"easeInQuad", {0, 0.0625, 0.25, 0.5625, 1}},
    {"easeOutQuad", {0, 0.4375, 0.75, 0.9375, 1}},
    {"easeInOutQuad", {0, 0.125, 0.5, 0.875, 1}},
    {"easeInCubic", {0, 0.015625, 0.125, 0.421875, 1}},
    {"easeOutCubic", {0, 0.578125, 0.875, 0.984375, 1}},
    {"easeInOutCubic", {0, 0.0625, 0.5, 0.9375, 1}},
    {"easeInQuart", {0, 0.00390625, 0.0625, 0.31640625, 1}},
    {"easeOutQuart", {0, 0.68359375, 0.9375, 0.99609375, 1}},
    {"easeInOutQuart", {0, 0.03125, 0.5, 0.96875, 1}},
    {"easeInQuint", {0, 0.0009765625, 0.03125, 0.237304688, 1}},
    {"easeOutQuint", {0, 0.762695312, 0.96875, 0.999023438, 1}},
    {"easeInOutQuint", {0, 0.015625, 0.5, 0.984375, 1}},
    {"easeInSine", {0, 0.0761204675, 0.292893219, 0.617316568, 1}},
    {"easeOutSine", {0, 0.382683432, 0.707106781, 0.923879533, 1}},
    {"easeInOutSine", {0, 0.146446609, 0.5, 0.853553391, 1}},
    {"easeInExpo", {0, 0.00552427173, 0.03125, 0.176776695, 1}},
    {"easeOutExpo", {0, 0.823223305, 0.96875, 0.994475728, 1}},
    {"easeInOutExpo", {0, 0.015625, 0.5, 0.984375, 1}},
    {"easeInCirc", {0, 0.0317541634, 0.133974596, 0.338562172, 1}},
    {"easeOutCirc", {0, 0.661437828, 0.866025404, 0.968245837, 1}},
    {"easeInOutCirc", {0, 0.0669872981, 0.5, 0.933012702, 1}},
    {"linear", {0, 0.25, 0.5, 0.75, 1}},
    {"spring", {0, 0.663336709, 1.0510158, 0.986345141, 1}},
    {"easeInBounce", {0, 0.02734375, 0.234375, 0.52734375, 1}},
    {"easeOutBounce", {0, 0.47265625, 0.765625, 0.97265625, 1}},
    {"easeInOutBounce", {0, 0.1171875, 0.5, 0.8828125, 1}},
    {"easeInBack", {0, -0.0641365625, -0.0876975, 0.182590312, 1}},
    {"easeOutBack", {0, 0.817409688, 1.0876975, 1.06413656, 1}},
    {"easeInOutBack", {0, -0.0996818437, 0.5, 1.09968184, 1}},
    {"easeInElastic", {0, -0.00552427173, -0.015625, 0.0883883476, 1}},
    {"easeOutElastic", {0, 0.911611652, 1.015625, 1.00552427, 1}},
    {"easeInOutElastic", {0, 0.0119694444, 0.5, 0.988030556, 1}},
    {"punch", {0, -0.153093109, -0.0270632939, 0, 0}},
};
static_assert(std::size(kEaseCases) == uikit::kEaseCurveCount, "a row for every curve");

constexpr float kEaseTolerance = 1e-5f;

using TweenKitTable = TweenKitTest;

// Each curve where the kits share it, then through a value tween that names it (its first frame
// is a quarter of the way): the row's number is the enumeration's and its name the enumeration's.
TEST_F(TweenKitTable, EveryEaseMatchesItsClosedFormDirectlyAndThroughAValueTween)
{
    for (int32_t number = 0; number < uikit::kEaseCurveCount; ++number)
    {
        const EaseCase& row = kEaseCases[number];
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(uikit::EvaluateEase(static_cast<uikit::EaseCurve>(number), i * 0.25f), row.at[i], kEaseTolerance)
                << "at " << i * 0.25f;
        Ref<engine::GameObject> go = MakeObject(row.name);
        AddProbe(go);
        g_ProbeFloats.clear();
        iTween::ValueTo(go, iTween::HashOf("from", 0.0f, "to", 1.0f, "time", 1.0f, "easetype", row.name, "onupdate",
                                           "OnUpdateFloat"));
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        ASSERT_EQ(g_ProbeFloats.size(), 4u);
        for (int i = 1; i < 5; ++i)
            EXPECT_NEAR(g_ProbeFloats[i - 1], row.at[i], kEaseTolerance) << "frame " << i;
    }
}

// The ease as the enumeration, its number, or its name in another case: the same values.
TEST_F(TweenKitTable, AnEaseTypeIsReadAsTheEnumerationItsNumberOrItsName)
{
    const char* const forms[] = {"enumeration", "number", "name"};
    for (const char* form : forms)
    {
        SCOPED_TRACE(form);
        ObjectRef ease = form == forms[0]   ? iTween::BoxArgument(iTween::EaseType::easeOutBack)
                         : form == forms[1] ? iTween::BoxArgument(int32_t{27})
                                            : iTween::BoxArgument("EASEOUTBACK");
        Ref<engine::GameObject> go = MakeObject(form);
        AddProbe(go);
        g_ProbeFloats.clear();
        iTween::ValueTo(go, iTween::HashOf("from", 0.0f, "to", 1.0f, "time", 1.0f, "easetype", ease, "onupdate",
                                           "OnUpdateFloat"));
        Frame();
        ASSERT_EQ(g_ProbeFloats.size(), 1u);
        EXPECT_NEAR(g_ProbeFloats[0], 0.817409688f, kEaseTolerance);
        engine::Object::DestroyImmediate(go);
    }
}

// The world position follows the curve from where the move began, whatever the parent does, and
// lands on the target; the completion comes once, in the last frame, and the tween is gone.
TEST_F(TweenKitTable, MoveToReachesAWorldPositionUnderAMovingParent)
{
    Ref<engine::GameObject> parent = MakeObject("parent");
    Ref<engine::GameObject> card = MakeObject("card", parent, {1, 0, 0});
    AddProbe(card);
    const engine::Vector3 target{9, 4, 0};
    iTween::MoveTo(card, iTween::HashOf("position", target, "time", 1.0f, "easetype", "linear", "oncomplete",
                                        "OnComplete"));
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frame();
        const float share = frame * 0.25f;
        ExpectNear(card->get_transform()->get_position(), {1 + 8 * share, 4 * share, 0});
        EXPECT_EQ(g_ProbeLog.size(), frame == 4 ? 1u : 0u) << "frame " << frame;
        parent->get_transform()->set_position(engine::Vector3{0, frame * 2.0f, 0});
    }
    EXPECT_EQ(g_ProbeLog, (std::vector<std::string>{"OnComplete"}));
    EXPECT_EQ(TweensOn(card), 0);
    // Landed while the parent stood at y 6; with the tween gone it rides on with the parent.
    ExpectNear(card->get_transform()->get_localPosition(), {9, -2, 0});
    ExpectNear(card->get_transform()->get_position(), {9, 6, 0});
}

// A rect transform added to a tweened object replaces its transform: the move and the scale go
// on with the new one, where the transform they kept is destroyed, and land.
TEST_F(TweenKitTable, TweensGoOnWithTheRectTransformThatReplacedTheirObjectsTransform)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> card = MakeObject("card");
    iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{4, 0, 0}, "time", 1.0f, "easetype", "linear"));
    iTween::ScaleTo(card, iTween::HashOf("scale", engine::Vector3{3, 3, 3}, "time", 1.0f, "easetype", "linear"));
    Frame();
    ASSERT_TRUE(engine::Object::op_Implicit(card->AddComponent(engine::TypeObjectOf<engine::RectTransform>())));
    for (int frame = 2; frame <= 4; ++frame)
    {
        Frame();
        ExpectNear(card->get_transform()->get_position(), {float(frame), 0, 0});
        EXPECT_NEAR(card->get_transform()->get_localScale().x, 1.0f + 0.5f * float(frame), 1e-5f) << "frame " << frame;
    }
    ASSERT_NE(tavrec::vm::As<engine::RectTransform>(card->get_transform().Get()).Get(), nullptr);
    EXPECT_EQ(TweensOn(card), 0);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

// "delay" holds the scale tween, which starts from the scale it finds when the delay is over (the
// pop of a pressed card: up, then back down after a delay).
TEST_F(TweenKitTable, DelayHoldsATweenThatStartsFromWhereTheObjectThenIs)
{
    Ref<engine::GameObject> card = MakeObject("card");
    iTween::ScaleTo(card, iTween::HashOf("scale", engine::Vector3{2, 2, 2}, "time", 0.25f, "easetype", "linear"));
    iTween::ScaleTo(card, iTween::HashOf("scale", engine::Vector3{1, 1, 1}, "delay", 0.5f, "time", 0.5f, "easetype",
                                         "linear"));
    const float expected[] = {2.0f, 2.0f, 1.5f, 1.0f, 1.0f};
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame();
        EXPECT_NEAR(card->get_transform()->get_localScale().x, expected[frame], 1e-5f) << "frame " << frame + 1;
    }
    EXPECT_EQ(TweensOn(card), 0);
}

// The second move starts from where the first had taken the object and ends it: only the second's
// completion comes, at its own end.
TEST_F(TweenKitTable, ASecondMoveReplacesTheRunningOne)
{
    Ref<engine::GameObject> card = MakeObject("card");
    AddProbe(card);
    iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{8, 0, 0}, "time", 1.0f, "easetype", "linear",
                                        "oncomplete", "OnComplete"));
    Frame();
    ExpectNear(card->get_transform()->get_position(), {2, 0, 0});
    iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{0, 8, 0}, "time", 0.5f, "easetype", "linear",
                                        "oncomplete", "OnCompleteEnd"));
    // The first moves on once more in this frame before the second begins from there.
    Frame();
    ExpectNear(card->get_transform()->get_position(), {2, 4, 0});
    EXPECT_EQ(TweensOn(card), 1);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    ExpectNear(card->get_transform()->get_position(), {0, 8, 0});
    EXPECT_EQ(g_ProbeLog, (std::vector<std::string>{"OnCompleteEnd"}));
    EXPECT_EQ(TweensOn(card), 0);
}

// Degrees are added to the rotation the wheel has, by the curve's share each frame, including
// whole turns; a turn made by something else meanwhile adds to it.
TEST_F(TweenKitTable, RotateAddAddsToTheCurrentRotation)
{
    Ref<engine::GameObject> wheel = MakeObject("wheel");
    AddProbe(wheel);
    wheel->get_transform()->set_localEulerAngles(engine::Vector3{0, 0, 30});
    iTween::RotateAdd(wheel, iTween::HashOf("z", 720.0f + 45.0f, "time", 1.0f, "easetype", "linear", "oncomplete",
                                            "OnCompleteEnd"));
    const float expected[] = {30 + 191.25f, 30 + 382.5f, 30 + 573.75f + 10.0f, 30 + 765.0f + 10.0f};
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame();
        const float z = wheel->get_transform()->get_localEulerAngles().z;
        // The difference of the two angles, into -180..180.
        EXPECT_NEAR(std::fmod(z - expected[frame] + 3600.0f + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-2f) << "frame " << frame + 1;
        if (frame == 1)
            wheel->get_transform()->Rotate(engine::Vector3{0, 0, 10});
    }
    EXPECT_EQ(g_ProbeLog, (std::vector<std::string>{"OnCompleteEnd"}));
}

// Game time drives the tweens: none at time scale 0, twice as fast at 2; an inactive object's
// tween waits for it.
TEST_F(TweenKitTable, TweensRunOnTheScaledFrameClockWhileTheirObjectIsActive)
{
    struct Case
    {
        const char* what;
        float timeScale;
        bool active;
        float after[2]; // x after each of two frames
    };
    const Case cases[] = {
        {"time scale 1", 1, true, {1, 2}},
        {"time scale 0", 0, true, {0, 0}},
        {"time scale 2", 2, true, {2, 4}},
        {"inactive", 1, false, {0, 0}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        Ref<engine::GameObject> card = MakeObject(row.what);
        iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{4, 0, 0}, "time", 1.0f, "easetype", "linear"));
        card->SetActive(row.active);
        GetTimeManager().SetTimeScale(row.timeScale);
        for (float x : row.after)
        {
            Frame();
            EXPECT_NEAR(card->get_transform()->get_position().x, x, 1e-5f);
        }
        GetTimeManager().SetTimeScale(1);
        // Active again (or still), it goes on from where it stood to the end.
        card->SetActive(true);
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        EXPECT_NEAR(card->get_transform()->get_position().x, 4, 1e-5f);
        EXPECT_EQ(TweensOn(card), 0);
    }
}

// Integers in, integers out (rounded); a float at either end gives floats. The last value is "to".
TEST_F(TweenKitTable, ValueToHandsEachStepsValueToItsReceiver)
{
    struct Case
    {
        const char* what;
        float from, to;
        bool fromIsInt, toIsInt;
        const char* receiver;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"integers", 0, 1000, true, true, "OnUpdateInt",
         {"OnUpdateInt 250", "OnUpdateInt 500", "OnUpdateInt 750", "OnUpdateInt 1000", "OnComplete"}},
        {"floats", 0.5f, 1.5f, false, false, "OnUpdateFloat",
         {"OnUpdateFloat 0.750000", "OnUpdateFloat 1.000000", "OnUpdateFloat 1.250000", "OnUpdateFloat 1.500000",
          "OnComplete"}},
        {"an integer and a float", 1, 2, true, false, "OnUpdateFloat",
         {"OnUpdateFloat 1.250000", "OnUpdateFloat 1.500000", "OnUpdateFloat 1.750000", "OnUpdateFloat 2.000000",
          "OnComplete"}},
        {"integers rounded", 0, 3, true, true, "OnUpdateInt",
         {"OnUpdateInt 1", "OnUpdateInt 2", "OnUpdateInt 2", "OnUpdateInt 3", "OnComplete"}},
    };
    const auto boxed = [](float value, bool isInt) {
        return isInt ? iTween::BoxArgument(static_cast<int32_t>(value)) : iTween::BoxArgument(value);
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        Ref<engine::GameObject> label = MakeObject(row.what);
        AddProbe(label);
        g_ProbeLog.clear();
        iTween::ValueTo(label, iTween::HashOf("from", boxed(row.from, row.fromIsInt), "to", boxed(row.to, row.toIsInt),
                                              "time", 1.0f, "easetype", "linear", "onupdate", row.receiver,
                                              "oncomplete", "OnComplete"));
        for (int frame = 0; frame < 6; ++frame)
            Frame();
        EXPECT_EQ(g_ProbeLog, row.log);
    }
}

// Sent by name without needing a receiver: an object without the method gets nothing, no error.
TEST_F(TweenKitTable, ACompletionOnAnObjectWithoutTheMethodDoesNothing)
{
    Ref<engine::GameObject> plain = MakeObject("plain");
    ovrintest::LogCapture log;
    iTween::MoveTo(plain, iTween::HashOf("position", engine::Vector3{1, 0, 0}, "time", 0.25f, "oncomplete", "OnComplete",
                                         "onupdate", "OnUpdateFloat"));
    iTween::ValueTo(plain, iTween::HashOf("from", 0, "to", 1, "time", 0.25f, "onupdate", "Missing", "oncomplete",
                                          "AlsoMissing"));
    Frame();
    Frame();
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    EXPECT_EQ(TweensOn(plain), 0);
    ExpectNear(plain->get_transform()->get_position(), {1, 0, 0});
}

// The tween's own update is a method of the object too: a message of that name does not run the
// tween again from inside its step.
TEST_F(TweenKitTable, AMessageNamedAfterTheTweensOwnUpdateDoesNotReenterIt)
{
    Ref<engine::GameObject> counter = MakeObject("counter");
    Ref<engine::GameObject> card = MakeObject("card");
    ovrintest::LogCapture log;
    iTween::ValueTo(counter, iTween::HashOf("from", 0, "to", 4, "time", 0.5f, "onupdate", "Update", "oncomplete",
                                            "Update"));
    iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{2, 0, 0}, "time", 0.5f, "easetype", "linear",
                                        "oncomplete", "Update"));
    Frame();
    ExpectNear(card->get_transform()->get_position(), {1, 0, 0});
    Frame();
    Frame();
    ExpectNear(card->get_transform()->get_position(), {2, 0, 0});
    EXPECT_EQ(TweensOn(counter), 0);
    EXPECT_EQ(TweensOn(card), 0);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

// Once the object goes, nothing more is sent: destroyed between frames, or at once by its own
// receiver in the middle of a step.
TEST_F(TweenKitTable, AnObjectDestroyedMidTweenReceivesNothingAfter)
{
    Ref<engine::GameObject> counter = MakeObject("counter");
    AddProbe(counter);
    iTween::ValueTo(counter, iTween::HashOf("from", 0, "to", 4, "time", 1.0f, "easetype", "linear", "onupdate",
                                            "OnUpdateInt", "oncomplete", "OnComplete"));
    Frame();
    engine::Object::Destroy(counter);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(g_ProbeLog, (std::vector<std::string>{"OnUpdateInt 1"}));
    EXPECT_FALSE(engine::Object::op_Implicit(counter));

    g_ProbeLog.clear();
    Ref<engine::GameObject> selfDestroying = MakeObject("self-destroying");
    AddProbe(selfDestroying)->destroyOnUpdate = true;
    iTween::ValueTo(selfDestroying, iTween::HashOf("from", 0, "to", 4, "time", 0.25f, "easetype", "linear", "onupdate",
                                                   "OnUpdateInt", "oncomplete", "OnComplete"));
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(g_ProbeLog, (std::vector<std::string>{"OnUpdateInt 4"}));
    EXPECT_FALSE(engine::Object::op_Implicit(selfDestroying));
}

// Tweens started together run one after another in a pass: a completion that destroys or
// deactivates the object of one yet to run in the same pass stops it there, and the ones after it
// still move in that pass; the deactivated one goes on from where it stood once active again.
TEST_F(TweenKitTable, ACompletionThatEndsALaterTweenInThePassStopsOnlyThatOne)
{
    for (const bool destroys : {true, false})
    {
        SCOPED_TRACE(destroys ? "destroyed" : "deactivated");
        g_ProbeLog.clear();
        Ref<engine::GameObject> first = MakeObject("first");
        Ref<engine::GameObject> second = MakeObject("second");
        Ref<engine::GameObject> third = MakeObject("third");
        Ref<TweenProbe> probe = AddProbe(first);
        (destroys ? probe->destroyOnComplete : probe->deactivateOnComplete) = second;
        iTween::MoveTo(first, iTween::HashOf("position", engine::Vector3{4, 0, 0}, "time", 0.5f, "easetype", "linear",
                                             "oncomplete", "OnComplete"));
        for (engine::GameObject* later : {second.Get(), third.Get()})
            iTween::MoveTo(later, iTween::HashOf("position", engine::Vector3{4, 0, 0}, "time", 1.0f, "easetype", "linear"));
        Frame();
        Frame();
        EXPECT_EQ(g_ProbeLog, std::vector<std::string>{"OnComplete"});
        ExpectNear(first->get_transform()->get_position(), {4, 0, 0});
        ExpectNear(third->get_transform()->get_position(), {2, 0, 0});
        EXPECT_EQ(engine::Object::op_Implicit(second), !destroys);
        if (destroys)
            continue;
        ExpectNear(second->get_transform()->get_position(), {1, 0, 0});
        second->SetActive(true);
        Frame();
        ExpectNear(second->get_transform()->get_position(), {2, 0, 0});
        ExpectNear(third->get_transform()->get_position(), {3, 0, 0});
    }
}

// A value tween's update or its completion, sent by name, destroys its own object, the object of
// a tween that ran before it in the pass or of one yet to run: the pass goes on with the others,
// and nothing more reaches the destroyed one.
TEST_F(TweenKitTable, ACallbackThatDestroysATweensObjectMidPassLeavesTheOthersMoving)
{
    enum Victim
    {
        kOwn,
        kEarlier,
        kLater
    };
    struct Row
    {
        const char* name;
        bool byCompletion;
        Victim victim;
    };
    const Row rows[] = {{"its own object by its update", false, kOwn},
                        {"an earlier tween's object by its update", false, kEarlier},
                        {"a later tween's object by its update", false, kLater},
                        {"its own object by its completion", true, kOwn}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ovrintest::LogCapture log;
        g_ProbeLog.clear();
        // Tweened one after another, they lie next to each other in the update pass.
        Ref<engine::GameObject> earlier = MakeObject("earlier");
        Ref<engine::GameObject> counter = MakeObject("counter");
        Ref<engine::GameObject> later = MakeObject("later");
        Ref<engine::GameObject> last = MakeObject("last");
        for (engine::GameObject* mover : {earlier.Get(), later.Get(), last.Get()})
            iTween::MoveTo(mover, iTween::HashOf("position", engine::Vector3{8, 0, 0}, "time", 2.0f, "easetype", "linear"));
        Ref<TweenProbe> probe = AddProbe(counter);
        iTween::ValueTo(counter, iTween::HashOf("from", 0, "to", 4, "time", 1.0f, "easetype", "linear", "onupdate",
                                                "OnUpdateInt", "oncomplete", "OnComplete"));
        Ref<engine::GameObject> victim = row.victim == kOwn ? counter : row.victim == kEarlier ? earlier : later;
        Frame(); // the first frame of each begins it
        (row.byCompletion ? probe->destroyOnComplete : probe->destroyOnNextUpdate) = victim;
        for (int frame = 2; frame <= 5; ++frame)
        {
            Frame();
            for (engine::GameObject* mover : {earlier.Get(), later.Get(), last.Get()})
                if (engine::Object::op_Implicit(mover))
                    ExpectNear(mover->get_transform()->get_position(), {float(frame), 0, 0});
        }
        EXPECT_FALSE(engine::Object::op_Implicit(victim));
        EXPECT_TRUE(engine::Object::op_Implicit(last));
        const std::vector<std::string> all{"OnUpdateInt 1", "OnUpdateInt 2", "OnUpdateInt 3", "OnUpdateInt 4", "OnComplete"};
        EXPECT_EQ(g_ProbeLog, row.victim == kOwn && !row.byCompletion ? std::vector<std::string>(all.begin(), all.begin() + 2) : all);
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    }
}

// A move's setter reaches a change handler that runs a script, which switches the tween off,
// destroys its own object or the next tween's, and then throws: the exception is logged as a
// script update's, and the pass goes on with the tweens after it.
TEST_F(TweenKitTable, AChangeHandlerThatEndsATweenAndThrowsIsLoggedAndThePassGoesOn)
{
    struct Row
    {
        char act;
        bool throwerMovesOn;
        bool nextMovesOn;
    };
    for (const Row& row : {Row{'.', true, true}, Row{'d', false, true}, Row{'x', false, true}, Row{'o', true, false}})
    {
        SCOPED_TRACE(row.act);
        ovrintest::LogCapture log;
        g_ProbeLog.clear();
        // Tweened one after another, they lie next to each other in the update pass.
        Ref<engine::GameObject> movers[] = {MakeObject("first"), MakeObject("thrower"), MakeObject("next"), MakeObject("last")};
        for (engine::GameObject* mover : movers)
            iTween::MoveTo(mover, iTween::HashOf("position", engine::Vector3{4, 0, 0}, "time", 1.0f, "easetype", "linear"));
        Ref<TweenProbe> probe = AddProbe(movers[1]);
        probe->act = char16_t(row.act);
        probe->other = movers[2];
        ::GameObject* thrower = ScriptingWrapperTo<::GameObject>(ToScriptingObject(movers[1].Get()));
        thrower->AddComponentInternal(*CreateObjectFromCode<SceneProbe>());
        bool armed = false;
        ovrintest::SceneHandler() = [&](Component&, const std::string& what) {
            if (what != "OnTransformChanged" || !armed)
                return;
            armed = false;
            probe->ActThenThrow();
        };
        Frame(); // the first frame of each begins its move
        armed = true;
        Frame();
        ovrintest::SceneHandler() = nullptr;
        EXPECT_EQ(g_ProbeLog, (std::vector<std::string>{std::string("ActThenThrow ") + row.act}));
        EXPECT_EQ(log.CountMessagesContaining("a change handler threw"), 1u) << log.ConsoleText();
        ExpectNear(movers[0]->get_transform()->get_position(), {2, 0, 0});
        ExpectNear(movers[3]->get_transform()->get_position(), {2, 0, 0});
        EXPECT_EQ(engine::Object::op_Implicit(movers[1]), row.act != 'x');
        EXPECT_EQ(engine::Object::op_Implicit(movers[2]), row.act != 'o');
        Frame();
        ExpectNear(movers[3]->get_transform()->get_position(), {3, 0, 0});
        if (row.throwerMovesOn)
            ExpectNear(movers[1]->get_transform()->get_position(), {3, 0, 0});
        else if (engine::Object::op_Implicit(movers[1]))
            ExpectNear(movers[1]->get_transform()->get_position(), {2, 0, 0});
        if (row.nextMovesOn)
            ExpectNear(movers[2]->get_transform()->get_position(), {3, 0, 0});
        EXPECT_EQ(log.CountMessagesContaining("a change handler threw"), 1u);
    }
}

// The shake stays within its reach, less as it goes, and puts the object back where it was.
TEST_F(TweenKitTable, ShakePositionStaysWithinItsAmountAndComesToRest)
{
    Ref<engine::GameObject> screen = MakeObject("screen", nullptr, {5, 5, 0});
    iTween::ShakePosition(screen, iTween::HashOf("amount", engine::Vector3{0.1f, 0.1f, 0}, "time", 1.0f));
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frame();
        const engine::Vector3 at = screen->get_transform()->get_position();
        const float reach = 0.1f * (1 - frame * 0.25f) + 1e-6f;
        EXPECT_LE(std::fabs(at.x - 5), reach) << "frame " << frame;
        EXPECT_LE(std::fabs(at.y - 5), reach) << "frame " << frame;
        EXPECT_EQ(at.z, 0) << "frame " << frame;
    }
    ExpectNear(screen->get_transform()->get_position(), {5, 5, 0}, 0);
    EXPECT_EQ(TweensOn(screen), 0);
}

// A bad hash is an error naming the call, and no tween; an unknown key is ignored; a negative time
// is 0 (the tween ends in its first frame).
TEST_F(TweenKitTable, BadHashesAreClearErrorsAndMakeNoTween)
{
    struct Case
    {
        const char* what;
        const char* call;
        const char* error; // in the message; null for none
        int tweens;        // on the object after the call
    };
    Ref<engine::GameObject> card = MakeObject("card");
    auto nonStringKey = tavrec::vm::New<tavrec::vm::corlib::Hashtable>();
    nonStringKey->set_Item(iTween::BoxArgument("time"), iTween::BoxArgument(1.0f));
    nonStringKey->set_Item(iTween::BoxArgument(int32_t{7}), iTween::BoxArgument(1.0f));
    const std::function<void()> calls[] = {
        [&] { iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{1, 1, 1}, "time")); },
        [&] { iTween::MoveTo(card, iTween::HashOf("time", 1.0f, 3, 4.0f)); },
        [&] { iTween::MoveTo(card, nonStringKey); },
        [&] { iTween::ValueTo(card, nullptr); },
        [&] { iTween::ScaleTo(nullptr, iTween::HashOf("time", 1.0f)); },
        [&] { iTween::RotateAdd(card, iTween::HashOf("z", 90.0f, "colour", "red", "TIME", 1.0f)); },
        [&] { iTween::MoveTo(card, iTween::HashOf("position", "here")); },
    };
    const Case cases[] = {
        {"an odd count", "iTween.Hash", "odd number of arguments (3)", 0},
        {"a number as a key", "iTween.Hash", "argument 2 is a key and not a string", 0},
        {"a hash with a number as a key", "iTween.MoveTo", "every key of the hash must be a string", 0},
        {"no hash", "iTween.ValueTo", "no hash", 0},
        {"no object", "iTween.ScaleTo", "no game object", 0},
        {"an unknown key, and a known one in capitals", nullptr, nullptr, 1},
        {"a value of the wrong type", "iTween.MoveTo", "\"position\" is not a Vector3", 1},
    };
    static_assert(std::size(calls) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        ovrintest::LogCapture log;
        calls[i]();
        if (cases[i].error == nullptr)
            EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        else
        {
            EXPECT_TRUE(log.HasMessageContaining(cases[i].call)) << log.ConsoleText();
            EXPECT_TRUE(log.HasMessageContaining(cases[i].error)) << log.ConsoleText();
        }
        EXPECT_EQ(TweensOn(card), cases[i].tweens);
        for (int frame = 0; frame < 5; ++frame)
            Frame();
    }
    // A negative time is 0: the move lands in its first frame.
    iTween::MoveTo(card, iTween::HashOf("position", engine::Vector3{3, 0, 0}, "time", -2.0f));
    Frame();
    ExpectNear(card->get_transform()->get_position(), {3, 0, 0});
    EXPECT_EQ(TweensOn(card), 0);
}
}
}
