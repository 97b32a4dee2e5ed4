// The legacy Animation component: states, wrap modes, events, playback, blending and bindings, on
// hand-made clips whose values the tests evaluate from the keys themselves.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The cubic Hermite segment between two keys, as the curves define it.
template <class T>
T HermiteOf(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t)
{
    // Key times must differ, since dt divides here. s runs from 0 at k0 to 1 at k1.
    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // h00 and h01 add up to 1, so two keys of equal value and flat slopes give that value
    // throughout. At s = 0.5 the four weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Slopes are in value per second while s is a fraction of the segment, so each slope term is
    // scaled by dt.
    return k0.value * h00 + k0.outSlope * (h10 * dt) + k1.value * h01 + k1.inSlope * (h11 * dt);
}

// Evaluates a curve independently of the engine's own sampling, so that the tests have a second
// opinion to compare with. It needs at least one key and keys in ascending time. Times outside the
// keys take the nearest end value; nothing is wrapped here, so callers pass a time already inside
// the clip.
template <class T>
T CurveAt(const AnimationCurveTpl<T>& curve, float t)
{
    if (t <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    // The strict comparison puts a time that equals a key into the segment starting there, where s
    // is 0 and the key's value comes out unchanged. It also means a chosen segment has a length
    // above 0, and that the last key's own time falls through to the return below.
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        if (t < curve.GetKey(i + 1).time)
            return HermiteOf(curve.GetKey(i), curve.GetKey(i + 1), t);
    return curve.GetKey(curve.GetKeyCount() - 1).value;
}

Vector3Curve PositionCurve(const Vector3f& from, const Vector3f& to, float length)
{
    Vector3Curve curve;
    KeyframeTpl<Vector3f> first(0, from);
    first.outSlope = Vector3f(1, -2, 0.5f);
    KeyframeTpl<Vector3f> last(length, to);
    last.inSlope = Vector3f(0.25f, 3, -1);
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

// One NaN or infinite component is enough to fail the vector.
bool IsFiniteVector3(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Compares each axis with an absolute tolerance, so one call can report up to three failures and
// the test goes on. A NaN component fails too, because no comparison with it holds.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A copy of what was delivered, holding strings of its own, so an entry stays readable after a
// receiver has destroyed the clip, the state or the component.
struct FiredEvent
{
    std::string function;
    float time;
    // Empty when the event came without a state.
    std::string state;
};
// In order of delivery. The list is global because the fire hook is a plain function; SetUp
// empties it, and tests clear it between steps to look at one update at a time.
std::vector<FiredEvent> g_Events;
// Runs, when set, inside each event delivery: the stand-in of a script receiver.
std::function<void(const AnimationEvent&, AnimationState*, Component*)> g_Receiver;

// The hook that SetUp installs for event delivery. It logs the event and then lets the test's
// receiver act on the component in the middle of its update.
bool RecordEvent(const AnimationEvent& event, AnimationState* state, Component* target)
{
    // Recorded before the receiver runs: the receiver may destroy the objects behind event, state
    // and target, so none of them is read after it.
    g_Events.push_back({event.functionName, event.time, state != nullptr ? state->GetName() : ""});
    if (g_Receiver)
        g_Receiver(event, state, target);
    return true;
}

// Reduces the log to function names, so a test can check both which events fired and their order
// with a single comparison.
std::vector<std::string> EventNames()
{
    std::vector<std::string> names;
    for (const FiredEvent& event : g_Events)
        names.push_back(event.function);
    return names;
}

// Gives each test a root holding the Animation component and one child named "Child". Curves with
// that path move the child, and an empty path means the root. UpdateAnimation takes an absolute
// clock time, not a step, which is why tests begin with an update at 0.0 and then pass growing
// times.
class LegacyAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine has to be up before the scene calls below create objects.
        ovrintest::StartEngineForTests();
        // Both globals outlive a test, so leftovers of an earlier one are dropped before anything
        // can fire.
        g_Events.clear();
        g_Receiver = nullptr;
        SetAnimationEventFireFunction(&RecordEvent);
        root = &scene.MakeActive("Root");
        child = &scene.MakeActive("Child", root);
        animation = &scene.AddComponent<Animation>(*root);
        animationID = animation->GetInstanceID();
    }
    // A receiver usually captures locals of the test body by reference, and those are gone by now.
    // It is dropped before the fixture's members are destroyed, when objects are still being taken
    // down.
    void TearDown() override
    {
        g_Receiver = nullptr;
        SetAnimationEventFireFunction(nullptr);
    }

    // Creates an empty clip and hands it to the sweeper, so tests can hold plain references.
    // Whoever fills in curves or events calls ClipWasModified afterwards.
    AnimationClip& NewClip(const char* name, int wrapMode = 0)
    {
        AnimationClip* clip = sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        clip->SetName(name);
        clip->m_WrapMode = wrapMode;
        return *clip;
    }
    // A clip moving path's position between from and to over length seconds.
    AnimationClip& MovingClip(const char* name, const char* path, const Vector3f& from, const Vector3f& to,
                              float length = 1, int wrapMode = 0)
    {
        AnimationClip& clip = NewClip(name, wrapMode);
        Vector3CurveRecord record;
        record.path = path;
        record.curve = PositionCurve(from, to, length);
        // The record is copied into the clip, so tests read the curve back through
        // m_PositionCurves[0] when they work out expected values.
        clip.m_PositionCurves.push_back(record);
        clip.ClipWasModified();
        return clip;
    }
    // Appends without sorting; the tests add their events in ascending time.
    void AddEvent(AnimationClip& clip, float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        clip.m_Events.push_back(event);
        clip.ClipWasModified();
    }
    // A clip of the name moving the child over 1 s with the events (time, function), added and
    // playing: its state.
    AnimationState& PlayWithEvents(const char* name, int wrapMode,
                                   std::initializer_list<std::pair<float, const char*>> events)
    {
        // The clip gets its curve and all its events before the component receives it. The clip
        // goes in under its own name, which makes the component use this very clip and not a copy,
        // so the name also finds the state at the end.
        AnimationClip& clip = MovingClip(name, "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, wrapMode);
        for (const auto& [time, function] : events)
            AddEvent(clip, time, function);
        animation->AddClip(&clip, name);
        animation->Play(name, kStopAll);
        return *animation->GetState(name);
    }
    Animation* Alive() const { return StillAlive<Animation>(animationID); }
    Transform& ChildTransform() { return *child->FindTransform(); }

    ovrintest::TestScene scene;
    // Declared after the scene and therefore destroyed before it.
    ovrintest::ObjectSweeper sweeper;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Animation* animation = nullptr;
    int32_t animationID = 0;
};
} // namespace

// The end of the range is where the modes differ: a loop maps 1.0 back to 0.0, while ping-pong
// keeps it at 1.0 as its turning point.
TEST(WrapAnimationTime, FollowsTheModesAtAndBeyondTheEnds)
{
    struct Case
    {
        float t;
        float start;
        float end;
        int mode;
        float expected;
    };
    // Loop takes the remainder and lifts negative times into the range, so -0.25 becomes 0.75.
    // Ping-pong repeats every two lengths and mirrors the second half: 1.25 gives 2 - 1.25 = 0.75,
    // and 2.25 gives 0.25. Once clamps at both ends. The default mode and the unlisted mode 3
    // return the time untouched.
    const Case cases[] = {
        {0.5f, 0, 1, kWrapLoop, 0.5f},       {1.0f, 0, 1, kWrapLoop, 0.0f},       {1.25f, 0, 1, kWrapLoop, 0.25f},
        {-0.25f, 0, 1, kWrapLoop, 0.75f},    {1.0f, 0, 1, kWrapPingPong, 1.0f},   {1.25f, 0, 1, kWrapPingPong, 0.75f},
        {2.25f, 0, 1, kWrapPingPong, 0.25f}, {-0.25f, 0, 1, kWrapPingPong, 0.25f}, {1.5f, 0, 1, kWrapOnce, 1.0f},
        {-1.0f, 0, 1, kWrapOnce, 0.0f},      {7.0f, 0, 1, kWrapClampForever, 1.0f}, {7.0f, 0, 1, kWrapDefault, 7.0f},
        {7.0f, 0, 1, 3, 7.0f},
        // A range of length 0 holds at its start instead of dividing by 0.
        {3.0f, 2, 2, kWrapLoop, 2.0f},       {3.0f, 2, 2, kWrapPingPong, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapAnimationTime(c.t, c.start, c.end, c.mode), c.expected)
            << "t " << c.t << " mode " << c.mode;
}

// Weights on a layer are scaled up when nothing lies below to take the rest. A single state of
// weight 0.5 must therefore give the full curve value, not half of it and not a mix with the old
// position.
TEST_F(LegacyAnimationTest, ALoneStateOfHalfWeightDrivesItsPropertyFully)
{
    AnimationClip& clip = MovingClip("Move", "Child", Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    animation->AddClip(&clip, "Move");
    ASSERT_EQ(animation->GetStateCount(), 1);
    AnimationState& state = *animation->GetState("Move");
    animation->Blend(state, 0.5f, 0);
    // The first update sets the starting clock time, so the next one advances the state by exactly
    // 0.25.
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.25);
    // The scaling belongs to the blend alone: the state still reports the weight it was given.
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.5f);
    ExpectNear(ChildTransform().GetLocalPosition(), CurveAt(clip.m_PositionCurves[0].curve, 0.25f), "t 0.25");
    EXPECT_EQ(animation->GetAffectedTransforms(), std::vector<Transform*>{&ChildTransform()});
    EXPECT_EQ(animation->GetTransformChangeMask(), 1u);
}

// Checks how weight is shared out from the highest layer down. A layer may take at most what the
// layers above left, and states whose sum exceeds that are scaled to fit. In the first case 0.7 +
// 0.6 = 1.3, so the shares are about 0.538 and 0.462 and layer 0 gets nothing.
TEST_F(LegacyAnimationTest, LayersTakeWeightFromTheTopAndNormalise)
{
    struct StateSetup
    {
        int layer;
        float weight;
        // When false, the clip is bound to a path that no object has, so its state has weight but
        // no claim on the child's position.
        bool animatesChild;
    };
    struct Case
    {
        const char* what;
        std::vector<StateSetup> states;
        // Runs parallel to states: same order and same length.
        std::vector<float> expectedShares;
    };
    const Case cases[] = {
        {"0.7 and 0.6 over 1 leave nothing below", {{1, 0.7f, true}, {1, 0.6f, true}, {0, 1, true}},
         {0.7f / 1.3f, 0.6f / 1.3f, 0}},
        {"0.25 over 1 mixes", {{1, 0.25f, true}, {0, 1, true}}, {0.25f, 0.75f}},
        {"an upper state without the property leaves it below", {{1, 1, false}, {0, 1, true}}, {0, 1}},
    };
    int clipNumber = 0;
    for (const Case& c : cases)
    {
        // A scene per case keeps positions and states of one case out of the next.
        ovrintest::TestScene caseScene;
        GameObject& caseRoot = caseScene.MakeActive("CaseRoot");
        GameObject& caseChild = caseScene.MakeActive("Child", &caseRoot);
        Animation& caseAnimation = caseScene.AddComponent<Animation>(caseRoot);
        std::vector<AnimationClip*> clips;
        for (size_t i = 0; i < c.states.size(); ++i)
        {
            // Numbered across all cases, because clips of earlier cases are held until the fixture
            // ends and names should not repeat.
            const std::string name = "Clip" + std::to_string(clipNumber++);
            // Each state starts from its own x, so a share given to the wrong state changes the
            // result. In the second case x at 0.5 is 0.25 * 1.09375 + 0.75 * 2.09375 = 1.84375.
            const float base = float(i + 1);
            AnimationClip& clip = MovingClip(name.c_str(), c.states[i].animatesChild ? "Child" : "Elsewhere",
                                             Vector3f(base, 0, 0), Vector3f(base, 10 * base, -base));
            caseAnimation.AddClip(&clip, name);
            clips.push_back(&clip);
        }
        caseAnimation.BuildAnimationStates();
        for (size_t i = 0; i < c.states.size(); ++i)
        {
            AnimationState& state = *caseAnimation.FindStateWithClip(clips[i]);
            state.SetLayer(c.states[i].layer);
            // A blend over 0 seconds sets the goal; the weight itself arrives with the next
            // update.
            caseAnimation.Blend(state, c.states[i].weight, 0);
        }
        caseAnimation.UpdateAnimation(0.0);
        caseAnimation.UpdateAnimation(0.5);
        Vector3f expected(0, 0, 0);
        for (size_t i = 0; i < c.states.size(); ++i)
            if (c.expectedShares[i] != 0)
                expected = expected + CurveAt(clips[i]->m_PositionCurves[0].curve, 0.5f) * c.expectedShares[i];
        ExpectNear(caseChild.FindTransform()->GetLocalPosition(), expected, c.what);
    }
}

// q and -q describe the same rotation, yet their plain sum is 0. The blend has to bring them to
// the same sign before adding. A sum that really is 0 has no direction to normalise and must
// become the identity.
TEST_F(LegacyAnimationTest, OppositeQuaternionsBlendToOneRotationAndAZeroSumGivesTheIdentity)
{
    const Quaternionf q = Normalize(Quaternionf(0.2f, 0.4f, 0.1f, 0.9f));
    const auto rotationClip = [&](const char* name, const Quaternionf& value) -> AnimationClip& {
        AnimationClip& clip = NewClip(name);
        QuaternionCurveRecord record;
        record.path = "Child";
        // Two equal keys one second apart keep the value constant and give the clip a length above
        // 0.
        record.curve.AddKey(KeyframeTpl<Quaternionf>(0, value));
        record.curve.AddKey(KeyframeTpl<Quaternionf>(1, value));
        clip.m_RotationCurves.push_back(record);
        clip.ClipWasModified();
        return clip;
    };
    AnimationClip& positive = rotationClip("Positive", q);
    AnimationClip& negative = rotationClip("Negative", -q);
    AnimationClip& zero = rotationClip("Zero", Quaternionf(0, 0, 0, 0));
    animation->AddClip(&positive, "Positive");
    animation->AddClip(&negative, "Negative");
    animation->AddClip(&zero, "Zero");
    // The zero clip has a state by now but is not blended in, so it has no part in this first
    // result.
    animation->Blend(*animation->GetState("Positive"), 1, 0);
    animation->Blend(*animation->GetState("Negative"), 1, 0);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.1);
    const Quaternionf blended = ChildTransform().GetLocalRotation();
    // The absolute value accepts either sign, since both stand for the expected rotation.
    EXPECT_NEAR(std::fabs(Dot(blended, q)), 1.0f, 1e-5f);

    // Stopping first leaves the zero clip as the sole contributor. The clock goes on from 0.1 to
    // 0.2 because times are absolute.
    animation->Stop();
    animation->Play("Zero", kStopAll);
    animation->UpdateAnimation(0.2);
    const Quaternionf identity = ChildTransform().GetLocalRotation();
    EXPECT_FLOAT_EQ(identity.w, 1.0f);
    EXPECT_FLOAT_EQ(identity.x, 0.0f);
}

// Gives 33 states on one layer the weight 1 each, so every share is 1/33 and the result is the
// plain mean of the curves. The x starts run from 0 to 32 with mean 16, which the slopes raise to
// 16.09375 at 0.5.
TEST_F(LegacyAnimationTest, ThirtyThreeStatesTakeTheGeneralPath)
{
    std::vector<AnimationClip*> clips;
    for (int i = 0; i < 33; ++i)
    {
        const std::string name = "Clip" + std::to_string(100 + i);
        AnimationClip& clip = MovingClip(name.c_str(), "Child", Vector3f(float(i), 0, 0), Vector3f(float(i), 1, 2));
        animation->AddClip(&clip, name);
        clips.push_back(&clip);
    }
    for (AnimationClip* clip : clips)
        animation->Blend(*animation->FindStateWithClip(clip), 1, 0);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.5);
    Vector3f expected(0, 0, 0);
    for (AnimationClip* clip : clips)
        expected = expected + CurveAt(clip->m_PositionCurves[0].curve, 0.5f) * (1.0f / 33);
    const Vector3f actual = ChildTransform().GetLocalPosition();
    // Looser than ExpectNear, since 33 rounded products are summed and x is about 16.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// An additive state contributes its distance from its own first key, on top of the normal result
// and without taking weight from it. Its weight is limited to 1. With x this gives 1.09375 +
// 1.09375 = 2.1875, where an unlimited weight of 2 would give 3.28125.
TEST_F(LegacyAnimationTest, AdditiveStatesAddTheirMotionFromTheFirstKey)
{
    AnimationClip& base = MovingClip("Base", "Child", Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    AnimationClip& offset = MovingClip("Offset", "Child", Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    animation->AddClip(&base, "Base");
    animation->AddClip(&offset, "Offset");
    animation->Play("Base", kStopSameLayer);
    AnimationState& additive = *animation->GetState("Offset");
    additive.SetLayer(1);
    additive.SetBlendMode(kBlendModeAdditive);
    animation->Blend(additive, 2, 0);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.5);
    // The offset's first key is (0, 0, 0), so its difference equals the curve itself. The
    // subtraction is written out to show the rule.
    const Vector3f expected = CurveAt(base.m_PositionCurves[0].curve, 0.5f) +
                              (CurveAt(offset.m_PositionCurves[0].curve, 0.5f) - Vector3f(0, 0, 0));
    ExpectNear(ChildTransform().GetLocalPosition(), expected, "weight 2 adds the difference once");
}

// The end and the start of a loop are the same moment of playback but two event times, and both
// must fire, each once, in the order in which they are crossed.
TEST_F(LegacyAnimationTest, LoopFiresEventsAcrossTheEndsInBothDirections)
{
    AnimationState& state = PlayWithEvents("Loop", kWrapLoop, {{0.0f, "AtStart"}, {0.5f, "Middle"}, {1.0f, "AtEnd"}});
    animation->UpdateAnimation(0.0);
    // An event at time 0 belongs to the first stretch played, so "AtStart" fires although the
    // state begins exactly on it.
    animation->UpdateAnimation(0.75);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"AtStart", "Middle"}));
    g_Events.clear();
    animation->UpdateAnimation(1.25); // across the end: the end, then the start up to 0.25
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"AtEnd", "AtStart"}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.25f, 1e-5f);
    EXPECT_EQ(g_Events[0].state, "Loop");

    g_Events.clear();
    // From 1.25 the time goes back by 0.5 to 0.75, crossing the start in reverse. "Middle" at 0.5
    // is not reached from either side and must stay silent.
    state.SetSpeed(-1);
    animation->UpdateAnimation(1.75); // backward across the start: the start, then the end down to 0.75
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"AtStart", "AtEnd"}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.75f, 1e-5f);
}

// The turning point is touched on the way up and left on the way down, which must count as one
// crossing.
TEST_F(LegacyAnimationTest, PingPongTurnsAtTheEndFiringTheEndEventOnce)
{
    AnimationState& state = PlayWithEvents("Ping", kWrapPingPong, {{0.25f, "Quarter"}, {1.0f, "AtEnd"}});
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.5);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Quarter"}));
    g_Events.clear();
    // The time passes 1 and is mirrored: 2 - 1.25 = 0.75.
    animation->UpdateAnimation(1.25);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"AtEnd"}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.75f, 1e-5f);
    g_Events.clear();
    // On the way back, 2 - 1.8 = 0.2, so the event at 0.25 is crossed a second time, now
    // downwards.
    animation->UpdateAnimation(1.8);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Quarter"}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.2f, 1e-5f);
}

// The first half plays without a fade: weight is full until the clip's 2 seconds are over, then
// the state is off. The second half lets the state fade itself out so that it ends together with
// the clip.
TEST_F(LegacyAnimationTest, OnceStopsWithAndWithoutTheAutomaticFade)
{
    AnimationClip& clip = MovingClip("Once", "Child", Vector3f(0, 0, 0), Vector3f(1, 2, 3), 2, kWrapOnce);
    animation->AddClip(&clip, "Once");
    AnimationState& state = *animation->GetState("Once");
    animation->Play("Once", kStopAll);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(1.9);
    EXPECT_TRUE(state.GetEnabled());
    animation->UpdateAnimation(2.1);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.0f);
    // The stopped state's last pose was applied once more: the end of the clip.
    ExpectNear(ChildTransform().GetLocalPosition(), Vector3f(1, 2, 3), "stopped pose");

    // With a 0.3 s fade the weight leaves 1 once time passes 1.7, stepped by the excess and the update.
    animation->CrossFade(state, 0.3f, kStopAll, true); // enabled at the clock's time, 0
    // The state counts from its start at 0, so the times passed begin low again after 2.1. By 0.9
    // the fade-in of 0.3 s is long complete.
    animation->UpdateAnimation(0.9);
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f) << "faded in";
    animation->UpdateAnimation(1.7);
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f) << "not beyond 1.7 yet";
    // The fade-out begins at 2 - 0.3 = 1.7. The time is now 0.1 beyond it, and the update itself
    // took 0.1, so the step is 0.2 / 0.3 and the weight falls to about 0.333.
    animation->UpdateAnimation(1.8);
    EXPECT_NEAR(state.GetWeight(), 1.0f - 0.2f / 0.3f, 1e-4f) << "stepped by 0.1 of excess and 0.1 elapsed";
    EXPECT_TRUE(state.GetEnabled());
    // The time reaches the end of the clip and the weight is used up, which disables the state.
    animation->UpdateAnimation(2.0);
    EXPECT_FALSE(state.GetEnabled());
}

// Unlike the once mode, passing the end neither disables the state nor drops its weight. Five
// seconds into a clip of one second, the wrapped time stays at 1 and the last key keeps being
// applied.
TEST_F(LegacyAnimationTest, ClampForeverHoldsAtTheEndAndNeverStops)
{
    AnimationClip& clip = MovingClip("Hold", "Child", Vector3f(0, 0, 0), Vector3f(4, 5, 6), 1, kWrapClampForever);
    animation->AddClip(&clip, "Hold");
    animation->Play("Hold", kStopAll);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(5.0);
    AnimationState& state = *animation->GetState("Hold");
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.0f);
    ExpectNear(ChildTransform().GetLocalPosition(), Vector3f(4, 5, 6), "held");
}

// With one key per curve the range begins and ends at the same time, so wrapping would take a
// remainder by 0. The time must settle on the start of the range instead.
TEST_F(LegacyAnimationTest, AOneKeyClipUnderLoopHoldsInsteadOfTurningTimeIntoNaN)
{
    AnimationClip& clip = NewClip("Single", kWrapLoop);
    FloatCurve record;
    record.path = "";
    record.classID = 1;
    record.attribute = "m_IsActive";
    // The value 1 keeps the root active; with 0 the root would be switched off and its playback
    // would end there.
    record.curve.AddKey(Keyframe(0, 1));
    clip.m_FloatCurves.push_back(record);
    Vector3CurveRecord position;
    position.path = "Child";
    position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 1, 1)));
    clip.m_PositionCurves.push_back(position);
    clip.ClipWasModified();
    ASSERT_EQ(clip.GetRange().first, clip.GetRange().second);
    for (int mode : {kWrapLoop, kWrapPingPong})
    {
        // Set before the clip is added, because a new state takes its wrap mode from the clip.
        clip.m_WrapMode = mode;
        animation->AddClip(&clip, "Single");
        AnimationState& state = *animation->GetState("Single");
        animation->Play("Single", kStopAll);
        animation->UpdateAnimation(0.0);
        animation->UpdateAnimation(3.0);
        EXPECT_FLOAT_EQ(state.GetWrappedTime(), clip.GetRange().first) << mode;
        EXPECT_TRUE(IsFiniteVector3(ChildTransform().GetLocalPosition()));
        // Drops the state as well, so the second mode starts with a new one and its clock can
        // begin at 0.0 again.
        animation->RemoveClip(&clip);
    }
}

// Asking for an unknown name is not fatal: it logs one message naming the state and starts
// nothing. Tools and users see this text, so the test pins it in full.
TEST_F(LegacyAnimationTest, PlaybackErrorsNameTheState)
{
    ovrintest::LogCapture log;
    AnimationClip& clip = MovingClip("Walk", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    animation->AddClip(&clip, "Walk");
    animation->Play("Run", kStopSameLayer);
    // Asserted, because the next line indexes the entry.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "The animation state Run could not be played because it couldn't be found!\nPlease attach an "
              "animation clip with the name 'Run' or call this function only for existing animations.");
    EXPECT_EQ(animation->QueueCrossFadeByName("Run", 0, kCompleteOthers, kStopSameLayer), nullptr);
    EXPECT_FALSE(animation->IsPlaying());
}

// Covers the three outcomes of a cross-fade: a fade too short to matter switches within the call,
// a longer one trades weight over several updates, and the stop mode decides which layers are
// affected.
TEST_F(LegacyAnimationTest, CrossFadesSwitchAtOnceOrFade)
{
    AnimationClip& walk = MovingClip("Walk", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapLoop);
    AnimationClip& run = MovingClip("Run", "Child", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1, kWrapLoop);
    AnimationClip& wave = MovingClip("Wave", "Hand", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1, kWrapLoop);
    animation->AddClip(&walk, "Walk");
    animation->AddClip(&run, "Run");
    animation->AddClip(&wave, "Wave");
    AnimationState& walkState = *animation->GetState("Walk");
    AnimationState& runState = *animation->GetState("Run");
    AnimationState& waveState = *animation->GetState("Wave");
    waveState.SetLayer(1);
    animation->Play("Walk", kStopSameLayer);
    animation->Play("Wave", kStopSameLayer);
    // 0.001 s counts as immediate. Both weights are checked before any update has run, so the
    // switch cannot have come from one.
    animation->CrossFadeByName("Run", 0.001f, kStopSameLayer);
    EXPECT_FALSE(walkState.GetEnabled());
    EXPECT_FLOAT_EQ(walkState.GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(runState.GetWeight(), 1.0f);
    EXPECT_TRUE(waveState.GetEnabled()) << "another layer is left alone";

    animation->UpdateAnimation(0.0);
    animation->CrossFadeByName("Walk", 0.3f, kStopSameLayer);
    // Half of the 0.3 s has passed, so the rising and the falling weight are both 0.5.
    animation->UpdateAnimation(0.15);
    EXPECT_NEAR(walkState.GetWeight(), 0.5f, 1e-4f);
    EXPECT_NEAR(runState.GetWeight(), 0.5f, 1e-4f);
    // Past 0.3 s the outgoing state is disabled as well, not just left at weight 0.
    animation->UpdateAnimation(0.31);
    EXPECT_FALSE(runState.GetEnabled());
    EXPECT_FLOAT_EQ(walkState.GetWeight(), 1.0f);

    animation->CrossFadeByName("Run", 0, kStopAll);
    EXPECT_FALSE(waveState.GetEnabled()) << "StopAll reaches every layer";
}

// Queueing does not touch the clip's own state. Each request makes a separate clone that waits for
// its turn, and queries and stops by the clip's name must reach the clones too.
TEST_F(LegacyAnimationTest, QueuedPlaysRunOnNamedClones)
{
    AnimationClip& attack = MovingClip("Attack", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapOnce);
    AnimationClip& idle = MovingClip("Idle", "Child", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1, kWrapOnce);
    animation->AddClip(&attack, "Attack");
    animation->AddClip(&idle, "Idle");
    animation->Play("Attack", kStopSameLayer);
    // Both clones carry the same name, so the returned pointers are what tells them apart.
    AnimationState* first = animation->QueueCrossFadeByName("Idle", 0, kCompleteOthers, kStopSameLayer);
    AnimationState* second = animation->QueueCrossFadeByName("Idle", 0, kCompleteOthers, kStopSameLayer);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), "Idle - Queued Clone");
    EXPECT_EQ(second->GetName(), "Idle - Queued Clone");
    EXPECT_FALSE(first->GetEnabled());
    // Attack, Idle and the two clones.
    EXPECT_EQ(animation->GetStateCount(), 4);
    EXPECT_EQ(animation->GetQueueLength(), 2u);

    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(1.1); // Attack ends: the first clone starts
    EXPECT_TRUE(first->GetEnabled());
    EXPECT_TRUE(animation->IsPlayingByName("Idle")) << "through its clone";
    EXPECT_FALSE(animation->GetState("Idle")->GetEnabled());
    EXPECT_EQ(animation->GetQueueLength(), 1u);

    // Stopping by name ends the running clone and also discards the request still waiting for that
    // name.
    animation->StopByName("Idle");
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    EXPECT_FALSE(animation->IsPlayingByName("Idle"));
    animation->UpdateAnimation(1.2); // the stopped clone that played is removed; the never-played one stays
    // Attack, Idle and the clone that never played are left. The pointer first is dangling from
    // here on and must not be used.
    EXPECT_EQ(animation->GetStateCount(), 3);

    // This mode skips the wait: the clone is enabled before the call returns.
    AnimationState* now = animation->QueueCrossFadeByName("Attack", 0, kPlayNow, kStopSameLayer);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->GetEnabled());
    animation->Stop();
    EXPECT_EQ(animation->GetQueueLength(), 0u);
}

// Walks one component through edits of its clip list and checks clips and states after each step.
// The steps build on each other, so their order matters.
TEST_F(LegacyAnimationTest, ComponentEditsItsClipsAndStates)
{
    ovrintest::LogCapture log;
    // A value of 3 is stored as the renderer-based type.
    animation->SetCullingType(3);
    EXPECT_EQ(animation->GetCullingType(), kBasedOnRenderers);
    animation->SetCullingType(kAlwaysAnimate);

    AnimationClip& walk = MovingClip("Walk", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 2);
    // The rate must be set before the cut below, which turns frame numbers into seconds with it.
    walk.m_SampleRate = 10;
    animation->AddClip(&walk, "Walk");
    EXPECT_EQ(animation->GetClips()[0].Resolve(), &walk) << "the whole clip under its own name is the clip itself";
    animation->AddClip(&walk, "Stroll");
    AnimationClip* stroll = animation->GetClips()[1].Resolve();
    ASSERT_NE(stroll, nullptr);
    // AddClip created this copy under the new name, so the test hands it to the sweeper like the
    // clips it makes itself.
    sweeper.Keep(stroll);
    EXPECT_NE(stroll, &walk);
    EXPECT_STREQ(stroll->GetName(), "Stroll");
    // Frames 5 to 15 at 10 per second are 0.5 s to 1.5 s. The cut is moved to start at 0, hence a
    // range ending at 1.0.
    animation->AddClip(&walk, "Stroll", 5, 15);
    ASSERT_EQ(animation->GetClipCount(), 2) << "the same name replaces";
    AnimationClip* cut = animation->GetClips()[1].Resolve();
    sweeper.Keep(cut);
    EXPECT_NEAR(cut->GetRange().second, 1.0f, 1e-5f) << "frames 5 to 15 at 10 per second";

    animation->BuildAnimationStates();
    ASSERT_EQ(animation->GetStateCount(), 2);
    animation->AddClip(&walk, "Walk"); // adds a second reference to the same clip, replacing the first
    animation->SetClips({PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(cut), PPtr<AnimationClip>(&walk)});
    // One call takes out every reference to the clip, both the first and the third entry, and its
    // state with them. What remains is the cut clip.
    animation->RemoveClip(&walk);
    EXPECT_EQ(animation->GetClipCount(), 1);
    EXPECT_EQ(animation->FindStateWithClip(&walk), nullptr);

    AnimationClip& looping = MovingClip("Own", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapPingPong);
    animation->AddClip(&looping, "Own");
    EXPECT_EQ(animation->GetState("Own")->GetWrapMode(), kWrapPingPong);
    // The component's mode reaches states that already exist and replaces the one taken from the
    // clip.
    animation->SetWrapMode(kWrapLoop);
    EXPECT_EQ(animation->GetState("Own")->GetWrapMode(), kWrapLoop);

    AnimationClip& generic = MovingClip("Generic", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    generic.m_AnimationType = AnimationClip::kGeneric;
    // A clip of another animation type gets no state, and the reason is logged with the names of
    // both the clip and the game object.
    animation->AddClip(&generic, "Generic");
    EXPECT_EQ(animation->GetState("Generic"), nullptr);
    ASSERT_FALSE(log.Entries().empty());
    // The last entry is compared, because the earlier steps may have logged as well.
    EXPECT_EQ(log.Entries().back().message,
              "The AnimationClip 'Generic' used by the Animation component 'Root' must be marked as Legacy.");
}

// A component sits in at most one of the manager's two lists, and in none while it has no states.
// Switching the physics flag moves it at once.
TEST_F(LegacyAnimationTest, AnimatePhysicsMovesTheComponentBetweenTheLists)
{
    AnimationClip& clip = MovingClip("Move", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AnimationManager* manager = GetAnimationManager();
    ASSERT_NE(manager, nullptr);
    animation->AddClip(&clip, "Move");
    EXPECT_FALSE(animation->IsInManagerList()) << "no states yet: no cost per frame";
    animation->BuildAnimationStates();
    ASSERT_TRUE(animation->IsInManagerList());
    // The node after the list head. It is this component because the test has made no other that
    // has states.
    EXPECT_EQ(manager->FrameList().next->owner, animation);
    animation->SetAnimatePhysics(true);
    EXPECT_EQ(manager->PhysicsList().next->owner, animation);
    // An unlinked head means the list is empty, so the component was moved and not added twice.
    EXPECT_FALSE(manager->FrameList().IsLinked());

    animation->Play("Move", kStopAll);
    // Driven through the manager, to show that the list entry really leads to the update.
    manager->UpdateList(manager->PhysicsList(), 0.0);
    manager->UpdateList(manager->PhysicsList(), 0.25);
    manager->UpdateList(manager->PhysicsList(), 0.5);
    EXPECT_NEAR(animation->GetState("Move")->GetWrappedTime(), 0.5f, 1e-6f);
    ExpectNear(ChildTransform().GetLocalPosition(), CurveAt(clip.m_PositionCurves[0].curve, 0.5f), "physics list");
}

// Each float curve keeps an entry in the bound list, in the clip's order. One whose target cannot
// be found stays there without a kind, so one bad curve does not spoil the others.
TEST_F(LegacyAnimationTest, BindsActiveStatesAndFieldsAndLeavesUnknownsUnbound)
{
    AnimationClip& clip = NewClip("Props");
    const auto addFloat = [&](const char* path, int classID, const char* attribute, float value = 1) {
        FloatCurve record;
        record.path = path;
        record.classID = classID;
        record.attribute = attribute;
        record.curve.AddKey(Keyframe(0, value));
        record.curve.AddKey(Keyframe(1, value));
        clip.m_FloatCurves.push_back(record);
    };
    addFloat("", 1, "m_IsActive");
    addFloat("Child", 1, "m_IsActive", 0.0005f);
    // The last three curves fail for different reasons: a field the object does not have, a path
    // that leads nowhere, and a blend shape on a child to which the test added no component.
    addFloat("Child", 4, "m_NoSuchField");
    addFloat("Missing", 4, "m_LocalPosition.x");
    addFloat("Child", 137, "blendShape.Smile");
    clip.ClipWasModified();
    animation->AddClip(&clip, "Props");
    animation->Play("Props", kStopAll);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.5);
    const std::vector<LegacyBoundCurve>& bound = animation->GetBoundCurves();
    ASSERT_EQ(bound.size(), 5u);
    EXPECT_EQ(bound[0].Kind(), kBoundGameObjectActive);
    EXPECT_EQ(bound[0].target, root);
    EXPECT_EQ(bound[1].Kind(), kBoundGameObjectActive);
    EXPECT_EQ(bound[1].target, child);
    for (size_t i = 2; i < bound.size(); ++i)
        EXPECT_EQ(bound[i].Kind(), kBoundNone) << i;
    // 0.0005 is within 0.001 of 0: the child goes inactive; 1 keeps the root active.
    EXPECT_TRUE(root->IsSelfActive());
    // Activity is read from a float, so a value has to differ from 0 by more than the tolerance to
    // count as active.
    EXPECT_FALSE(child->IsSelfActive());
}

// The map hands out indices in order of first insertion and returns the old index for a key it
// already holds, without growing.
TEST(LegacyBindingKey, HashesPathAndAttributeAndKeepsTwoAboveTheMarks)
{
    EXPECT_EQ(LegacyBindingKey::ComputeHash("", ""), 4u);
    LegacyBindingMap map;
    LegacyBindingKey a;
    a.path = "Arm";
    a.attribute = "m_LocalPosition";
    a.classID = 4;
    a.hash = LegacyBindingKey::ComputeHash(a.path, a.attribute);
    // The hash covers the path and the attribute but not the class, so a and b have equal hashes.
    // The map must compare the whole key to keep them apart.
    LegacyBindingKey b = a;
    b.classID = 5;
    EXPECT_EQ(map.Insert(a), 0);
    EXPECT_EQ(map.Insert(b), 1) << "keys differing only by class get their own index";
    EXPECT_EQ(map.Insert(a), 0);
    EXPECT_EQ(map.Count(), 2u);
}

// Fires a receiver in the middle of an update and lets it remove things that update is still
// using. "First" at 0.25 and "Second" at 0.5 lie in the same step from 0.0 to 0.75, so what
// happens to "Second" shows whether the walk noticed the change.
TEST_F(LegacyAnimationTest, ReceiversMayDestroyWhatTheUpdateWalks)
{
    enum class Action
    {
        kDestroyComponent,
        kRemoveOwnClip,
        kPlayAnother,
        kDestroyGameObject,
        kDestroyClip,
    };
    for (Action action : {Action::kDestroyComponent, Action::kRemoveOwnClip, Action::kPlayAnother,
                          Action::kDestroyGameObject, Action::kDestroyClip})
    {
        ovrintest::TestScene caseScene;
        GameObject& caseRoot = caseScene.MakeActive("CaseRoot");
        caseScene.MakeActive("Child", &caseRoot);
        Animation& caseAnimation = caseScene.AddComponent<Animation>(caseRoot);
        // Taken while the component exists. Later steps look it up by ID, since two of the actions
        // destroy it and would leave the reference dangling.
        const int32_t id = caseAnimation.GetInstanceID();
        AnimationClip& clip = MovingClip("Evented", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapLoop);
        AddEvent(clip, 0.25f, "First");
        AddEvent(clip, 0.5f, "Second");
        AnimationClip& other = MovingClip("Other", "Child", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1, kWrapLoop);
        AddEvent(other, 0.1f, "OtherEvent");
        caseAnimation.AddClip(&other, "Other");
        caseAnimation.AddClip(&clip, "Evented");
        caseAnimation.Play("Evented", kStopSameLayer);
        g_Events.clear();
        g_Receiver = [&](const AnimationEvent& event, AnimationState*, Component* target) {
            // Acts on the first event alone, so "Second" and "OtherEvent" are recorded without
            // side effects.
            if (event.functionName != "First")
                return;
            Animation* owner = static_cast<Animation*>(target);
            switch (action)
            {
            case Action::kDestroyComponent:
                DestroyObjectImmediate(owner);
                break;
            case Action::kRemoveOwnClip:
                owner->RemoveClip(&clip);
                break;
            case Action::kPlayAnother:
                owner->Play("Other", kStopAll);
                break;
            case Action::kDestroyGameObject:
                DestroyObjectImmediate(&owner->GetGameObject());
                break;
            case Action::kDestroyClip:
                DestroyObjectImmediate(&clip);
                break;
            }
        };
        if (action == Action::kDestroyClip)
            sweeper.Keep(&clip); // the sweeper finds it gone
        // The lookup is repeated before each update because any of them may be the one that
        // destroys the component. Once it is gone, the remaining updates are skipped.
        if (Animation* alive = StillAlive<Animation>(id))
            alive->UpdateAnimation(0.0);
        if (Animation* alive = StillAlive<Animation>(id))
            alive->UpdateAnimation(0.75);
        if (Animation* alive = StillAlive<Animation>(id))
            alive->UpdateAnimation(1.0);
        // The receiver refers to this round's clip and action, so it must be gone before the round
        // ends.
        g_Receiver = nullptr;
        const std::vector<std::string> fired = EventNames();
        ASSERT_FALSE(fired.empty());
        EXPECT_EQ(fired[0], "First");
        if (action == Action::kDestroyComponent || action == Action::kDestroyGameObject)
            EXPECT_EQ(fired.size(), 1u) << "nothing is delivered for a component that is gone";
        // Without its clip, the state has no more events to deliver. For the action that plays
        // another clip, only the first delivery is pinned.
        if (action == Action::kRemoveOwnClip || action == Action::kDestroyClip)
            EXPECT_EQ(std::count(fired.begin(), fired.end(), "Second"), 0);
    }
}

// Runs 5 modes with 4 values each, first as a speed and then as a weight. Whatever the state makes
// of the value, the position written to the transform must stay finite.
TEST_F(LegacyAnimationTest, BadSpeedsAndWeightsWriteNothingNonFinite)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    AnimationClip& clip = MovingClip("Move", "Child", Vector3f(0, 0, 0), Vector3f(1, 2, 3), 1);
    animation->AddClip(&clip, "Move");
    for (int mode : {kWrapDefault, kWrapOnce, kWrapLoop, kWrapPingPong, kWrapClampForever})
        for (float value : {0.0f, kInf, -kInf, kNaN})
        {
            animation->SetWrapMode(mode);
            AnimationState& state = *animation->GetState("Move");
            animation->Play("Move", kStopAll);
            state.SetSpeed(value);
            animation->UpdateAnimation(0.0);
            animation->UpdateAnimation(0.5);
            animation->Blend(state, value, 0);
            animation->UpdateAnimation(1.0);
            // Samples once more outside the normal update, with the bad weight now in place.
            animation->Sample();
            const Vector3f p = ChildTransform().GetLocalPosition();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << mode << " " << value;
            animation->Stop();
            // The state is shared by all rounds, so the speed is restored before the next one
            // starts its clock at 0.0.
            state.SetSpeed(1);
        }
}

// The provider exposes states as a plain array in the order of the clips, so index 0 is Walk and
// index 1 is Run for both reading and writing.
TEST_F(LegacyAnimationTest, NetworkStatesReadAndWriteEachStateInOrder)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    AnimationClip& walk = MovingClip("Walk", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 2);
    AnimationClip& run = MovingClip("Run", "Child", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 2);
    animation->SetClips({PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&run)});
    EXPECT_EQ(provider->GetStateCount(*animation), 2) << "the states are built first";
    // An object that is not an Animation component has no states, and asking for them is harmless.
    EXPECT_EQ(provider->GetStateCount(*root), 0);
    const AnimationNetworkState written[2] = {{true, 0.75f, 1.5f}, {false, 0.25f, 0.5f}};
    // The array holds two entries while the count says five. Cutting the count to the number of
    // states is what keeps the call from reading beyond it.
    provider->WriteStates(*animation, written, 5); // a count beyond the states is cut to them
    // Zeroed first, so the third entry shows whether ReadStates wrote more than the two states.
    AnimationNetworkState read[3] = {};
    provider->ReadStates(*animation, read, 3);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read[i].enabled, written[i].enabled) << i;
        EXPECT_FLOAT_EQ(read[i].weight, written[i].weight) << i;
        EXPECT_FLOAT_EQ(read[i].time, written[i].time) << i;
    }
    EXPECT_FLOAT_EQ(read[2].weight, 0.0f) << "untouched beyond the states";
    EXPECT_TRUE(animation->GetState("Walk")->GetEnabled());
}

// The curve has no path and therefore targets the root, the object that carries the component.
// Applying it turns off the component that is doing the sampling.
TEST_F(LegacyAnimationTest, ACurveThatDeactivatesItsOwnGameObjectEndsTheSample)
{
    AnimationClip& clip = NewClip("Vanish");
    FloatCurve active;
    active.classID = 1;
    active.attribute = "m_IsActive";
    active.curve.AddKey(Keyframe(0, 0));
    active.curve.AddKey(Keyframe(1, 0));
    clip.m_FloatCurves.push_back(active);
    Vector3CurveRecord position;
    position.path = "Child";
    // A second curve gives the sample further work besides the one that switches the root off.
    position.curve = PositionCurve(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1);
    clip.m_PositionCurves.push_back(position);
    clip.ClipWasModified();
    animation->AddClip(&clip, "Vanish");
    animation->Play("Vanish", kStopAll);
    // One update is enough, since the value is 0 from the first key on.
    animation->UpdateAnimation(0.0);
    // Deactivation stopped the states and dropped the bindings amid the writes.
    EXPECT_FALSE(root->IsSelfActive());
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_TRUE(animation->GetBoundCurves().empty());
}

// The queued state starts early enough for its fade to overlap the end of the one ahead: as soon
// as the time left is shorter than the fade.
TEST_F(LegacyAnimationTest, AQueuedPlayStartsWhenTheClipAheadHasItsFadeLeft)
{
    AnimationClip& attack = MovingClip("Attack", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapOnce);
    AnimationClip& loop = MovingClip("Spin", "Child", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1, kWrapLoop);
    AnimationClip& idle = MovingClip("Idle", "Child", Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1, kWrapOnce);
    animation->AddClip(&attack, "Attack");
    animation->AddClip(&loop, "Spin");
    animation->AddClip(&idle, "Idle");
    animation->Play("Attack", kStopSameLayer);
    AnimationState* clone = animation->QueueCrossFadeByName("Idle", 0.25f, kCompleteOthers, kStopSameLayer);
    ASSERT_NE(clone, nullptr);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.7); // 0.3 left
    EXPECT_FALSE(clone->GetEnabled());
    animation->UpdateAnimation(0.76); // 0.24 left: starts with a 0.25 cross-fade
    EXPECT_TRUE(clone->GetEnabled());
    // Enabled, but still fading in.
    EXPECT_LT(clone->GetWeight(), 1.0f);

    // Behind a looping clip it waits until the loop stops.
    animation->Stop();
    // Stop also emptied the queue, so this part begins afresh.
    animation->Play("Spin", kStopSameLayer);
    AnimationState* waiting = animation->QueueCrossFadeByName("Idle", 0.25f, kCompleteOthers, kStopSameLayer);
    // A loop has no end to count down to, so even five seconds do not release the queue.
    animation->UpdateAnimation(5.0);
    EXPECT_FALSE(waiting->GetEnabled());
    animation->GetState("Spin")->Stop();
    animation->UpdateAnimation(5.1);
    EXPECT_TRUE(waiting->GetEnabled());
}

// An event may change the speed of the state that is firing it. The state must then stay at the
// event's time and drop the rest of the step, or it would run past events it should meet later.
TEST_F(LegacyAnimationTest, ReceiversThatPauseOrReverseMoveTheCursorOn)
{
    AnimationState& state = PlayWithEvents("Walk", kWrapLoop, {{0.25f, "Pause"}, {0.5f, "Reverse"}});
    g_Receiver = [&](const AnimationEvent& event, AnimationState* firing, Component*) {
        if (event.functionName == "Pause")
            firing->SetSpeed(0);
        else if (event.functionName == "Reverse")
            firing->SetSpeed(-1);
    };
    animation->UpdateAnimation(0.0);
    // The step would reach 0.4, but the receiver sets the speed to 0 at 0.25 and the time stays
    // there.
    animation->UpdateAnimation(0.4);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Pause"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.25f) << "paused on the event";
    EXPECT_EQ(state.GetCursorState(), AnimationState::kCursorPausedOnEvent);
    g_Events.clear();
    // This receiver no longer pauses, so "Pause" can be crossed later without stopping the state.
    g_Receiver = [&](const AnimationEvent& event, AnimationState* firing, Component*) {
        if (event.functionName == "Reverse")
            firing->SetSpeed(-1);
    };
    state.SetSpeed(1); // on past the paused event: it does not fire again
    // 0.3 s on from 0.25 would be 0.55. "Reverse" at 0.5 comes first and turns the state round
    // there.
    animation->UpdateAnimation(0.7);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Reverse"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f) << "time moved to the reversing event";
    g_Events.clear();
    // The step runs from 0.5 down to 0.2. The mark that kept "Pause" from firing twice must be
    // gone by now.
    animation->UpdateAnimation(1.0); // backward from 0.5: the paused event at 0.25 fires
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Pause"}));
}

// Once a state has mixing transforms, its transform curves outside them are ignored. The clip
// moves root, child and grandchild alike, so the difference in the result comes from the mixing
// alone.
TEST_F(LegacyAnimationTest, MixingTransformsRestrictTransformCurvesToTheirBranch)
{
    GameObject& grandchild = scene.MakeActive("Hand", child);
    AnimationClip& clip = NewClip("Wave");
    for (const char* path : {"", "Child", "Child/Hand"})
    {
        Vector3CurveRecord record;
        record.path = path;
        record.curve = PositionCurve(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1);
        clip.m_PositionCurves.push_back(record);
    }
    clip.ClipWasModified();
    animation->AddClip(&clip, "Wave");
    AnimationState& state = *animation->GetState("Wave");
    state.AddMixingTransform(&ChildTransform(), true);
    // If this call replaced the first, the grandchild would no longer follow.
    state.AddMixingTransform(&ChildTransform(), false); // the first flag stays
    animation->Play("Wave", kStopAll);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.5);
    const Vector3f expected = CurveAt(clip.m_PositionCurves[0].curve, 0.5f);
    // The curve gives (0.59375, -0.125, 0.6875) at 0.5, so staying at the origin proves that it
    // was not applied.
    EXPECT_EQ(root->FindTransform()->GetLocalPosition(), Vector3f(0, 0, 0)) << "outside the branch";
    ExpectNear(ChildTransform().GetLocalPosition(), expected, "the mixed transform");
    ExpectNear(grandchild.FindTransform()->GetLocalPosition(), expected, "below it, recursive");

    // Capturing starts here so that the one entry expected is the complaint about the root, which
    // was never added.
    ovrintest::LogCapture log;
    state.RemoveMixingTransform(root->FindTransform());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "RemoveMixingTransform couldn't find transform 'Root' in a list of mixing transforms. You can only "
              "remove transforms that have been added through AddMixingTransform");
}

// States on a synced layer share one normalised time, weighted by their weights, and their speeds
// are adjusted to keep it so although their lengths differ.
TEST_F(LegacyAnimationTest, SyncedLayersRunInStep)
{
    AnimationClip& walk = MovingClip("Walk", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapLoop);
    AnimationClip& run = MovingClip("Run", "Child", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 2, kWrapLoop);
    animation->AddClip(&walk, "Walk");
    animation->AddClip(&run, "Run");
    animation->SyncLayer(0);
    // Repeated on purpose: syncing a layer that is already synced changes nothing.
    animation->SyncLayer(0);
    AnimationState& walkState = *animation->GetState("Walk");
    AnimationState& runState = *animation->GetState("Run");
    animation->Blend(walkState, 1, 0);
    animation->Blend(runState, 1, 0);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.1); // the fades arrive: both weights 1, both times 0.1
    runState.SetTime(1.0f);          // normalised 0.5 against walk's 0.1
    // The same clock time again, so nothing advances and the change comes from the syncing alone.
    // Walk lands on 0.3 of 1 s, and run on the same fraction of its 2 s, which is 0.6.
    animation->UpdateAnimation(0.1);
    EXPECT_NEAR(walkState.GetTime() / walkState.GetLength(), runState.GetTime() / runState.GetLength(), 1e-5);
    EXPECT_NEAR(walkState.GetTime(), 0.3, 1e-5) << "the mean of 0.1 and 0.5, times walk's length";
    // Equal speed per length keeps the states together: run, twice as long, has to play twice as
    // fast as walk.
    EXPECT_NEAR(walkState.GetEffectiveSpeed() / walkState.GetLength(),
                runState.GetEffectiveSpeed() / runState.GetLength(), 1e-5);
}

// Writes a component, reads it into another and compares the fields. Playing automatically and the
// physics flag are set opposite to what a new component has, so a field that was skipped would
// show.
TEST_F(LegacyAnimationTest, StoredFormRoundTripsAndACullingTypeOfClipOrUserBoundsReadsAsRenderers)
{
    AnimationClip& walk = MovingClip("Walk", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    animation->SetClip(PPtr<AnimationClip>(&walk));
    animation->SetClips({PPtr<AnimationClip>(&walk), PPtr<AnimationClip>()});
    animation->SetWrapMode(kWrapPingPong);
    animation->SetPlayAutomatically(false);
    animation->SetAnimatePhysics(true);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(*animation);
    // The loop below overwrites the last 4 bytes, so the form must be at least that long.
    ASSERT_GE(bytes.size(), 4u);
    // Belongs to no game object: reading the stored form needs none.
    Animation& copy = scene.MakeDetached<Animation>();
    ovrintest::ReadObject(copy, bytes);
    EXPECT_EQ(copy.GetClip().Resolve(), &walk);
    ASSERT_EQ(copy.GetClipCount(), 2) << "a null reference is kept";
    EXPECT_TRUE(copy.GetClips()[1].IsNull());
    EXPECT_EQ(copy.GetWrapMode(), kWrapPingPong);
    EXPECT_FALSE(copy.GetPlayAutomatically());
    EXPECT_TRUE(copy.GetAnimatePhysics());
    for (int32_t stored : {2, 3})
    {
        // The culling type is the last word of the form.
        std::memcpy(bytes.data() + bytes.size() - 4, &stored, 4);
        ovrintest::ReadObject(copy, bytes);
        EXPECT_EQ(copy.GetCullingType(), kBasedOnRenderers) << stored;
    }
}

// Pins name, type, one flag bit and order of the component's own fields, which stored data depends
// on.
TEST_F(LegacyAnimationTest, TypeTreeListsTheFieldsInStoredOrder)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(*animation, tree, 0);
    std::vector<std::string> fields;
    for (const TypeTreeNode& node : tree.m_Children)
        fields.push_back(node.m_Name + " " + node.m_Type + " " + std::to_string(node.m_MetaFlags & 0x800));
    // The last six children are the component's own; what comes before them is not checked here.
    // The tree must have at least six.
    const std::vector<std::string> tail(fields.end() - 6, fields.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"m_Animation PPtr<AnimationClip> 2048", "m_Animations vector 2048",
                                              "m_WrapMode int 0", "m_PlayAutomatically bool 2048",
                                              "m_AnimatePhysics bool 0", "m_CullingType int 0"}));
    EXPECT_EQ(tree.m_Version, 3);
}

// Switching the game object off discards playback, the queue and the place in the manager's list.
// Switching it on again starts the default clip, Idle, and does not resume Wave, which was playing
// before.
TEST_F(LegacyAnimationTest, DeactivationStopsAndReactivationPlaysTheDefaultClipAgain)
{
    AnimationClip& idle = MovingClip("Idle", "Child", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, kWrapLoop);
    AnimationClip& wave = MovingClip("Wave", "Child", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1, kWrapOnce);
    animation->AddClip(&idle, "Idle");
    animation->AddClip(&wave, "Wave");
    animation->SetClip(PPtr<AnimationClip>(&idle));
    animation->Play("Wave", kStopAll);
    animation->QueueCrossFadeByName("Idle", 0, kCompleteOthers, kStopSameLayer);
    root->SetActive(false);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    EXPECT_FALSE(animation->IsInManagerList());
    root->SetActive(true);
    EXPECT_TRUE(animation->GetState("Idle")->GetEnabled()) << "played automatically";
    EXPECT_TRUE(animation->IsInManagerList());

    // A blend over 0 seconds arrives at the next update and leaves the other states alone.
    animation->Blend(*animation->GetState("Wave"), 0.5f, 0);
    // Read before any update, so the new weight has not arrived yet.
    EXPECT_FLOAT_EQ(animation->GetState("Wave")->GetWeight(), 0.0f);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.1);
    EXPECT_FLOAT_EQ(animation->GetState("Wave")->GetWeight(), 0.5f);
    // A blend changes the weight of its own state; a cross-fade would have faded Idle out.
    EXPECT_FLOAT_EQ(animation->GetState("Idle")->GetWeight(), 1.0f);
    EXPECT_TRUE(animation->GetState("Idle")->GetEnabled());
}

// Class numbers come from clip data and may be anything, including negative ones and the extremes
// of the type. They must not be used for a lookup unchecked; such curves stay in the bound list
// without a kind.
TEST_F(LegacyAnimationTest, ClassIDsOutsideTheRegistryBindNothing)
{
    AnimationClip& clip = NewClip("Odd");
    for (int classID : {-5, 0, 236, 100000, INT32_MAX, INT32_MIN})
    {
        FloatCurve record;
        record.classID = classID;
        record.attribute = "m_Enabled";
        record.curve.AddKey(Keyframe(0, 1));
        // The value falls from 1 to 0, so a curve that did get bound would have something to
        // change.
        record.curve.AddKey(Keyframe(1, 0));
        clip.m_FloatCurves.push_back(record);
    }
    clip.ClipWasModified();
    animation->AddClip(&clip, "Odd");
    animation->Play("Odd", kStopAll);
    animation->UpdateAnimation(0.0);
    animation->UpdateAnimation(0.5);
    ASSERT_EQ(animation->GetBoundCurves().size(), 6u);
    for (const LegacyBoundCurve& bound : animation->GetBoundCurves())
        EXPECT_EQ(bound.Kind(), kBoundNone);
}
