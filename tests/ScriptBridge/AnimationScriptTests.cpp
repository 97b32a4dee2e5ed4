// OvrinEngine.Animation, AnimationState, AnimationClip and AnimationEvent as scripts use them: the
// overloads' defaults, the walk over the states, handles of states that are gone, events made by
// scripts and events lent to a receiver for its call; curves and their keys.

#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/AnimationClip.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/Animation/AnimationEvent.h"
#include "Managed/Engine/Animation/AnimationState.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"
#include "tests/ScriptBridge/AnimationEventScripts.tav.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::operator""_managed;
using tavrec::vm::Ref;

// Turns null into "null", so a comparison with "" also proves that the string is not null.
std::string Utf8(tavrec::vm::StringRef text)
{
    return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string("null");
}

// The script constructor is an ordinary method here, so the key is zeroed first and then
// constructed by an explicit call.
engine::Keyframe Key(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
{
    engine::Keyframe key{};
    key.Ctor(time, value, inTangent, outTangent);
    return key;
}

// Holds the same Animation component twice: "managed" is the object scripts see and takes the
// calls under test, while "native" is used to move time forward by hand.
class AnimationScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        animated = &MakeGameObject("animated");
        native = CreateObjectFromCode<::Animation>();
        animated->AddComponentInternal(*native);
        animated->Activate();
        // The wrapper is taken once the component is attached and its game object active, and is
        // then kept in a root.
        managed = static_cast<engine::Animation*>(ToManagedObject(ObjectToScriptingWrapper(native)));
    }
    // A clip of one position curve over [0, 1] s, looping, with the events given.
    engine::AnimationClip* MakeClip(const char* name, std::vector<AnimationEvent> events = {})
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Objects.push_back(clip->GetInstanceID());
        clip->SetName(name);
        clip->m_WrapMode = 2;
        Vector3CurveRecord position;
        position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
        position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(0, 1, 0)));
        clip->m_PositionCurves.push_back(position);
        for (const AnimationEvent& event : events)
            clip->m_Events.push_back(event);
        // Has to follow the pushes above, which change the clip's lists without the clip noticing.
        clip->ClipWasModified();
        return static_cast<engine::AnimationClip*>(ToManagedObject(ObjectToScriptingWrapper(clip)));
    }
    // A receiver on the game object, then a state "Walk" of a clip holding the event at 0.5 s,
    // played 0.6 s: what the receivers recorded.
    Events PlayPastEvent(AnimationEvent event)
    {
        // The receiver has to exist before the clip plays, and what it recorded on being added is
        // dropped.
        AddScript(*animated, Script("AnimationEventReceiver"));
        TakeEvents();
        // The event is a copy, so the caller's time is replaced without touching the caller's
        // event.
        event.time = 0.5f;
        // MakeClip returns a bare pointer, so the clip goes into a root before further managed
        // objects, such as the name strings, are made.
        tavrec::gc::Root<engine::AnimationClip> walk(MakeClip("Walk", {event}));
        managed->AddClip(walk.Get(), u"Walk"_managed);
        managed->Play(u"Walk"_managed);
        const double now = GetPolledTime().GetCurTime();
        // The first update starts the state at time 0 and the second carries it to 0.6 s, past the
        // event at 0.5 s and short of the clip's end.
        native->UpdateAnimation(now);
        native->UpdateAnimation(now + 0.6);
        return TakeEvents();
    }
    GameObject* animated = nullptr;
    ::Animation* native = nullptr;
    // Keeps the managed object alive while just this native fixture refers to it.
    tavrec::gc::Root<engine::Animation> managed;
};

// Calls the short overloads and checks the effect of the arguments they leave out, then takes the
// component's plain properties through a write and a read.
TEST_F(AnimationScriptTest, OverloadsPassTheirDefaults)
{
    tavrec::gc::Root<engine::AnimationClip> walk(MakeClip("Walk"));
    managed->AddClip(walk.Get(), u"Walk"_managed);
    EXPECT_EQ(managed->GetClipCount(), 1);
    EXPECT_FLOAT_EQ(walk->get_length(), 1.0f);
    engine::AnimationState* state = managed->get_Item(u"Walk"_managed).Get();
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->get_length(), 1.0f) << "the whole clip";
    EXPECT_EQ(managed->get_Item(u"Missing"_managed).Get(), nullptr);
    // Handles are compared by address: asking twice for one state has to return the same object,
    // not a new wrapper.
    EXPECT_EQ(managed->get_Item(u"Walk"_managed).Get(), state) << "one handle per state";
    EXPECT_EQ(state->get_clip().Get(), walk.Get());

    // Play without a name needs a default clip, and adding one under a name does not make it the
    // default. After set_clip below, the same call returns true.
    EXPECT_FALSE(managed->Play()) << "no default clip";
    {
        LogCapture log;
        EXPECT_TRUE(managed->Play(u"Missing"_managed)) << "true whether or not the state exists";
        EXPECT_EQ(managed->PlayQueued(u"Missing"_managed).Get(), nullptr);
        // One entry from Play and one from PlayQueued. Their results differ for a missing state,
        // true against null, but both log it.
        EXPECT_EQ(log.Entries().size(), 2u) << "not found, each time";
    }
    EXPECT_TRUE(managed->Play(u"Walk"_managed));
    EXPECT_TRUE(managed->get_isPlaying());
    EXPECT_TRUE(managed->IsPlaying(u"Walk"_managed));
    managed->Stop();
    EXPECT_FALSE(managed->get_isPlaying());
    managed->set_clip(walk.Get());
    EXPECT_EQ(managed->get_clip().Get(), walk.Get());
    EXPECT_TRUE(managed->Play());

    // Blend with a name only: towards weight 1 over 0.3 s, so half way after 0.15 s.
    managed->Stop();
    // Blend is given an enabled state at weight 0, so the weight seen later comes from the blend
    // alone.
    state->set_enabled(true);
    state->set_weight(0.0f);
    managed->Blend(u"Walk"_managed);
    const double now = GetPolledTime().GetCurTime();
    // The update at "now" is the start of the blend. After another 0.15 s of the default 0.3 s the
    // weight is 0.15 / 0.3 = 0.5.
    native->UpdateAnimation(now);
    native->UpdateAnimation(now + 0.15);
    EXPECT_NEAR(state->get_weight(), 0.5f, 1e-4f);
    // CrossFade with a name only: in over 0.3 s.
    managed->Stop();
    state->set_weight(0.0f);
    managed->CrossFade(u"Walk"_managed);
    // Stop had switched the state off, so CrossFade must have enabled it itself, unlike the Blend
    // case, where the test did so.
    EXPECT_TRUE(state->get_enabled());
    native->UpdateAnimation(now); // a state enabled again counts from the clock's time
    native->UpdateAnimation(now + 0.15);
    EXPECT_NEAR(state->get_weight(), 0.5f, 1e-4f);

    Ref<engine::AnimationState> queued = managed->PlayQueued(u"Walk"_managed);
    ASSERT_NE(queued.Get(), nullptr);
    // Queueing plays a copy under a name of its own, so the state "Walk" is not the one returned.
    EXPECT_EQ(Utf8(queued->get_name()), "Walk - Queued Clone");
    EXPECT_NE(managed->CrossFadeQueued(u"Walk"_managed, 0.3f, engine::QueueMode::PlayNow).Get(), nullptr);

    managed->AddClip(walk.Get(), u"Part"_managed, 0, 10);
    // The same clip under a second name and with a range makes a separate state.
    EXPECT_NE(managed->get_Item(u"Part"_managed).Get(), nullptr);

    managed->set_wrapMode(engine::WrapMode::PingPong);
    EXPECT_EQ(managed->get_wrapMode(), engine::WrapMode::PingPong);
    managed->set_cullingType(engine::AnimationCullingType::BasedOnUserBounds);
    // This value does not survive the round trip: user bounds are written and renderer bounds are
    // read back.
    EXPECT_EQ(managed->get_cullingType(), engine::AnimationCullingType::BasedOnRenderers);
    managed->set_playAutomatically(false);
    EXPECT_FALSE(managed->get_playAutomatically());
    managed->set_animatePhysics(true);
    EXPECT_TRUE(managed->get_animatePhysics());
    engine::Bounds bounds = managed->get_localBounds();
    EXPECT_EQ(bounds.get_center().x, 0.0f);
    EXPECT_EQ(bounds.get_extents().z, 0.0f);
}

// Writes through the managed handle and checks through it or through the native state of the same
// name, which shows that the handle works on the state itself.
TEST_F(AnimationScriptTest, TheStateHandleReadsAndWritesTheState)
{
    tavrec::gc::Root<engine::AnimationClip> walk(MakeClip("Walk"));
    managed->AddClip(walk.Get(), u"Walk"_managed);
    tavrec::gc::Root<engine::AnimationState> state(managed->get_Item(u"Walk"_managed).Get());
    ::AnimationState* record = native->GetState("Walk");
    state->set_time(0.25f);
    EXPECT_FLOAT_EQ(state->get_time(), 0.25f);
    // The clip is one second long, so time and normalized time are the same number here: 0.25
    // either way.
    EXPECT_FLOAT_EQ(state->get_normalizedTime(), 0.25f);
    state->set_normalizedTime(0.5f);
    EXPECT_FLOAT_EQ(state->get_time(), 0.5f);
    state->set_speed(2.0f);
    EXPECT_FLOAT_EQ(state->get_speed(), 2.0f);
    // Taken after set_speed, which may move it, so the later comparison covers the normalized
    // speed alone.
    const float stopTime = record->GetStopTime();
    state->set_normalizedSpeed(-1.0f);
    EXPECT_FLOAT_EQ(state->get_speed(), -1.0f);
    EXPECT_FLOAT_EQ(state->get_normalizedSpeed(), -1.0f);
    EXPECT_EQ(record->GetStopTime(), stopTime) << "a normalized speed leaves the stop time";
    state->set_layer(3);
    EXPECT_EQ(state->get_layer(), 3);
    state->set_blendMode(engine::AnimationBlendMode::Additive);
    EXPECT_EQ(state->get_blendMode(), engine::AnimationBlendMode::Additive);
    state->set_wrapMode(engine::WrapMode::ClampForever);
    EXPECT_EQ(state->get_wrapMode(), engine::WrapMode::ClampForever);
    // The name is changed on the native record too. The handle stays usable under the new name, as
    // the next calls show.
    state->set_name(u"Stroll"_managed);
    EXPECT_EQ(record->GetName(), "Stroll");
    state->set_enabled(true);
    EXPECT_TRUE(state->get_enabled());

    GameObject& child = MakeGameObject("child");
    // The child has to be in the animated hierarchy to be a mixing transform, and having a parent
    // there lets the test see that mixing does not spread upwards.
    child.QueryComponent<Transform>()->SetParent(animated->QueryComponent<Transform>());
    auto* childTransform =
        static_cast<engine::Transform*>(ToManagedObject(ObjectToScriptingWrapper(child.QueryComponent<Transform>())));
    state->AddMixingTransform(childTransform);
    EXPECT_TRUE(record->ShouldMixTransform(*child.QueryComponent<Transform>()));
    // Once a mixing transform is set, transforms outside it are left out, including the parent of
    // the one chosen.
    EXPECT_FALSE(record->ShouldMixTransform(*animated->QueryComponent<Transform>()));
    state->RemoveMixingTransform(childTransform);
    std::string message;
    // A null transform raises an exception that the script can catch.
    EXPECT_EQ(ThrownBy([&] { state->AddMixingTransform(nullptr); }, &message), "NullReferenceException");
}

TEST_F(AnimationScriptTest, TheWalkOverTheStatesReadsTheCountAtEachStep)
{
    // Walks the states as a script's loop would and collects their names, starting with a new
    // enumerator on each call.
    auto visit = [&] {
        std::vector<std::string> names;
        Ref<tavrec::vm::corlib::IEnumerator> states = managed->GetEnumerator();
        while (states->MoveNext())
            names.push_back(Utf8(tavrec::vm::As<engine::AnimationState>(states->get_Current())->get_name()));
        return names;
    };
    // Without states the first MoveNext is already false, so nothing is read from the enumerator.
    EXPECT_TRUE(visit().empty());
    tavrec::gc::Root<engine::AnimationClip> walk(MakeClip("Walk"));
    for (auto name : {u"A"_managed, u"B"_managed, u"C"_managed})
        managed->AddClip(walk.Get(), name);
    // One clip under three names gives three states, visited in the order they were added.
    EXPECT_EQ(visit(), (std::vector<std::string>{"A", "B", "C"}));

    std::string message;
    // Valid indices are 0 to 2. 3 is the first one past the end, and the two negative values make
    // sure that a check of the upper bound alone is not enough.
    for (int32_t index : {-1, 3, INT_MIN})
    {
        EXPECT_EQ(ThrownBy([&] { managed->GetStateAtIndex(index); }, &message), "OvrinException") << index;
        EXPECT_EQ(message, "Animation State out of bounds!");
    }
}

// Removes states in two ways, by taking out their clip and by destroying the component, and checks
// that handles a script still holds raise an exception instead of reaching freed memory.
TEST_F(AnimationScriptTest, AHandleOfAStateThatIsGoneRaisesGetRef)
{
    tavrec::gc::Root<engine::AnimationClip> walk(MakeClip("Walk"));
    managed->AddClip(walk.Get(), u"Walk"_managed);
    // The root keeps the handle object alive after its state is gone; that is the situation a
    // script is in when it holds on to a state.
    tavrec::gc::Root<engine::AnimationState> state(managed->get_Item(u"Walk"_managed).Get());
    managed->RemoveClip(walk.Get());
    EXPECT_EQ(managed->GetClipCount(), 0);
    const std::vector<std::function<void()>> calls = {
        [&] { state->get_weight(); },
        [&] { state->set_time(1.0f); },
        [&] { state->get_name(); },
        [&] { state->get_clip(); },
    };
    // A read, a write, a string and an object getter all have to fail alike, so each goes through
    // the same check of the handle.
    for (const auto& call : calls)
    {
        std::string message;
        EXPECT_EQ(ThrownBy(call, &message), "NullReferenceException");
        EXPECT_EQ(message, "GetRef");
    }
    // A new state of the same clip has a handle of its own.
    managed->AddClip(walk.Get(), u"Walk"_managed);
    // The old handle is still rooted and its address cannot have been reused, so different
    // addresses do mean different objects.
    EXPECT_NE(managed->get_Item(u"Walk"_managed).Get(), state.Get());

    // Destroying the component takes its states' handles with it.
    tavrec::gc::Root<engine::AnimationState> again(managed->get_Item(u"Walk"_managed).Get());
    // From here on both the state's handle and the component's own managed object outlive what
    // they stood for, and both have to raise.
    DestroyObjectImmediate(native);
    EXPECT_EQ(ThrownBy([&] { again->get_speed(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->GetClipCount(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->Play(u"Walk"_managed); }), "NullReferenceException");
}

// Follows an event made by a script from its defaults through its properties to its finaliser,
// with no clip or state involved.
TEST_F(AnimationScriptTest, AnEventAScriptMakesOwnsItsRecord)
{
    auto event = tavrec::vm::New<engine::AnimationEvent>();
    tavrec::gc::Root<engine::AnimationEvent> kept(event.Get());
    // 1 means that the event frees its record when finalised. An event lent to a receiver has 0
    // here, as a later test checks.
    EXPECT_EQ(event->m_OwnsData, 1);
    EXPECT_EQ(event->get_time(), 0.0f);
    // Strings nobody has set read as empty and not as null, whereas the object reference and the
    // state do read as null.
    EXPECT_EQ(Utf8(event->get_functionName()), "");
    EXPECT_EQ(Utf8(event->get_stringParameter()), "");
    EXPECT_EQ(event->get_objectReferenceParameter().Get(), nullptr);
    EXPECT_EQ(event->get_floatParameter(), 0.0f);
    EXPECT_EQ(event->get_intParameter(), 0);
    EXPECT_EQ(event->get_messageOptions(), engine::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(event->get_animationState().Get(), nullptr);

    event->set_data(u"first"_managed);
    // data and stringParameter are two names for one value: what is written through either is read
    // through the other.
    EXPECT_EQ(Utf8(event->get_stringParameter()), "first");
    event->set_stringParameter(u"second"_managed);
    EXPECT_EQ(Utf8(event->get_data()), "second");
    event->set_functionName(u"OnStep"_managed);
    EXPECT_EQ(Utf8(event->get_functionName()), "OnStep");
    event->set_time(0.75f);
    event->set_floatParameter(1.5f);
    event->set_intParameter(-4);
    event->set_messageOptions(engine::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(event->get_time(), 0.75f);
    EXPECT_EQ(event->get_floatParameter(), 1.5f);
    EXPECT_EQ(event->get_intParameter(), -4);
    EXPECT_EQ(event->get_messageOptions(), engine::SendMessageOptions::DontRequireReceiver);
    auto* transform =
        static_cast<engine::Object*>(ToManagedObject(ObjectToScriptingWrapper(animated->QueryComponent<Transform>())));
    event->set_objectReferenceParameter(transform);
    EXPECT_EQ(event->get_objectReferenceParameter().Get(), transform);
    // Null is accepted and clears the reference.
    event->set_objectReferenceParameter(nullptr);
    EXPECT_EQ(event->get_objectReferenceParameter().Get(), nullptr);

    // The finaliser frees the record once; the event is then out of scope.
    event->FinalizeBody();
    // The second call finds the record already given up and must not free it again.
    event->FinalizeBody();
    std::string message;
    EXPECT_EQ(ThrownBy([&] { event->get_time(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "Animation Event is out of scope");
}

// Keeps the event beyond the receiver's call and checks that every use of it then fails, as the
// record behind it belongs to the clip.
TEST_F(AnimationScriptTest, AReceiverIsLentTheEventForItsCallOnly)
{
    AnimationEvent event;
    event.functionName = "TakeEvent";
    event.data = "step";
    event.intParameter = 7;
    // The recorded text runs function, string, int and state name, so "Walk" at the end shows that
    // the state could be reached during the call.
    EXPECT_EQ(PlayPastEvent(event), (Events{"animated.TakeEvent:TakeEvent:step:7:Walk"}));

    tavrec::gc::Root<engine::AnimationEvent> kept(bridgetest::AnimationEventReceiver::kept.Get());
    ASSERT_NE(kept.Get(), nullptr);
    // The event does not own its record, so it has nothing to free.
    EXPECT_EQ(kept->m_OwnsData, 0);
    std::string message;
    EXPECT_EQ(ThrownBy([&] { kept->get_time(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "Animation Event is out of scope");
    // Writing is refused like reading; otherwise a script could change the clip's event long after
    // it was delivered.
    EXPECT_EQ(ThrownBy([&] { kept->set_data(u"x"_managed); }), "NullReferenceException");
    kept->FinalizeBody(); // frees nothing: the record was the clip's
    // The reference is static, so it would otherwise stay set for the tests that follow.
    bridgetest::AnimationEventReceiver::kept = nullptr;
}

// The receiver removes the clip in the middle of its own event. The update has to survive that,
// and the event must report no state for the rest of the call.
TEST_F(AnimationScriptTest, AReceiverThatRemovesTheFiringStateSeesNoStateAfterwards)
{
    AnimationEvent event;
    event.functionName = "RemoveOwnClip";
    EXPECT_EQ(PlayPastEvent(event), (Events{"animated.RemoveOwnClip:no state"}));
    EXPECT_EQ(managed->GetClipCount(), 0);
    // The clip's only state goes with it, so both counts drop to 0.
    EXPECT_EQ(managed->GetStateCount(), 0);
}

TEST_F(AnimationScriptTest, ACurveSortsItsKeysAddsNewTimesAndCopiesItsKeysOut)
{
    // Filled with nines first, so that the zero tangents checked below must have been written by
    // the two-argument constructor.
    engine::Keyframe plain{9.0f, 9.0f, 9.0f, 9.0f};
    plain.Ctor(1.0f, 5.0f);
    EXPECT_EQ(plain.m_Time, 1.0f);
    EXPECT_EQ(plain.get_value(), 5.0f);
    EXPECT_EQ(plain.m_InTangent, 0.0f);
    EXPECT_EQ(plain.m_OutTangent, 0.0f);

    auto empty = tavrec::vm::New<engine::AnimationCurve>();
    tavrec::gc::Root<engine::AnimationCurve> emptyRoot(empty.Get());
    // A curve without keys gives an array of length 0, never null, and evaluates to 0 at the time
    // tried.
    ASSERT_NE(empty->get_keys().Get(), nullptr);
    EXPECT_EQ(empty->get_keys()->Length(), 0);
    EXPECT_EQ(empty->Evaluate(3.0f), 0.0f);

    auto keys = tavrec::vm::ArrayOf<engine::Keyframe>::New(3);
    // The keys are given out of order, at 2, 0 and 1, and just the key at 1 has tangents, so the
    // test can see that they move along with their key.
    keys->Data()[0] = Key(2.0f, 20.0f);
    keys->Data()[1] = Key(0.0f, 0.0f);
    keys->Data()[2] = Key(1.0f, 10.0f, 10.0f, 10.0f);
    auto curve = tavrec::vm::New<engine::AnimationCurve>(keys);
    tavrec::gc::Root<engine::AnimationCurve> curveRoot(curve.Get());
    auto sorted = curve->get_keys();
    ASSERT_EQ(sorted->Length(), 3);
    EXPECT_EQ(sorted->Data()[0].m_Time, 0.0f);
    EXPECT_EQ(sorted->Data()[1].m_Time, 1.0f);
    EXPECT_EQ(sorted->Data()[1].m_InTangent, 10.0f);
    EXPECT_EQ(sorted->Data()[2].m_Value, 20.0f);
    // The engine's own curve of the same keys evaluates alike.
    ::AnimationCurve reference;
    // Rebuilds the curve in the native type from the sorted keys, copying the tangents into the
    // slopes, to have something to compare against.
    for (const engine::Keyframe& key : *sorted)
    {
        ::AnimationCurve::Keyframe native(key.m_Time, key.m_Value);
        native.inSlope = key.m_InTangent;
        native.outSlope = key.m_OutTangent;
        reference.AddKey(native);
    }
    // Covers a time before the first key, one on a key, two between keys and one after the last.
    // The results must be exactly equal, with no tolerance.
    for (float time : {-1.0f, 0.25f, 1.0f, 1.5f, 3.0f})
        EXPECT_EQ(curve->Evaluate(time), reference.Evaluate(time)) << time;

    // The return value is the index at which the key was put: among 0, 0.5, 1 and 2 the new key is
    // number 1.
    EXPECT_EQ(curve->AddKey(Key(0.5f, 5.0f)), 1);
    EXPECT_EQ(curve->AddKey(Key(1.0f, 99.0f)), -1) << "a key of that time exists";
    EXPECT_EQ(curve->get_keys()->Length(), 4);
    // The key at time 1 has moved from index 1 to 2 and still holds 10, so the refused key did not
    // overwrite it with 99.
    EXPECT_EQ(curve->get_keys()->Data()[2].m_Value, 10.0f);

    // Times that are not numbers sort last rather than breaking the sort.
    auto odd = tavrec::vm::ArrayOf<engine::Keyframe>::New(3);
    // NaN compares false with every number, so a sort by plain "less than" has no consistent order
    // to work with. It has to be treated as larger than the rest, which puts the times at 0, 1,
    // NaN.
    odd->Data()[0] = Key(std::nanf(""), 1.0f);
    odd->Data()[1] = Key(1.0f, 2.0f);
    odd->Data()[2] = Key(0.0f, 3.0f);
    auto oddCurve = tavrec::vm::New<engine::AnimationCurve>(odd);
    tavrec::gc::Root<engine::AnimationCurve> oddRoot(oddCurve.Get());
    EXPECT_EQ(oddCurve->get_keys()->Data()[0].m_Time, 0.0f);
    EXPECT_TRUE(std::isnan(oddCurve->get_keys()->Data()[2].m_Time));

    curve->FinalizeBody();
    // Finalising twice must do no harm; the first call has already released the native curve.
    curve->FinalizeBody();
    std::string message;
    // After that the managed object still exists but has no curve behind it, so evaluating,
    // reading keys and adding one must all raise the same error.
    const std::vector<std::function<void()>> calls = {
        [&] { curve->Evaluate(0.0f); },
        [&] { curve->get_keys(); },
        [&] { curve->AddKey(Key(4.0f, 0.0f)); },
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(ThrownBy(call, &message), "NullReferenceException");
        EXPECT_EQ(message, "GetRef");
    }
}
}
}
