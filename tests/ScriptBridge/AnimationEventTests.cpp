// Animation events reaching scripts: the argument each parameter takes, the signatures refused,
// every behaviour called in component order, enumerators as coroutines, inactive game objects.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/AnimationEventDelivery.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace ovrintest
{
namespace
{
// Puts two behaviours of the same receiver script on one game object, the second added as
// disabled. A delivered event is therefore expected twice in the record.
class AnimationEventTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        animated = &MakeGameObject("animated");
        first = &AddScript(*animated, Script("AnimationEventReceiver"));
        second = &AddScript(*animated, Script("AnimationEventReceiver"), false);
        // Drops whatever was recorded while the scripts were being added, so the tests see just
        // their own calls.
        TakeEvents();
    }
    // Fills every parameter with a different value, so the recorded text shows which of them was
    // passed. The object reference points at the transform of the same game object.
    AnimationEvent Event(const char* function)
    {
        AnimationEvent event;
        event.functionName = function;
        event.floatParameter = 2.5f;
        event.intParameter = 3;
        event.data = "hello";
        event.objectReferenceParameter.SetInstanceID(animated->QueryComponent<Transform>()->GetInstanceID());
        return event;
    }
    GameObject* animated = nullptr;
    MonoBehaviour* first = nullptr;
    MonoBehaviour* second = nullptr;
};

// Fires one event per parameter type. The choice goes by the method's parameter: the enum takes
// the int, so "TakeMood" records 3.
TEST_F(AnimationEventTest, EachParameterKindTakesItsFieldAndEveryBehaviourIsCalledEnabledOrNot)
{
    struct Case
    {
        const char* function;
        const char* recorded;
    };
    const Case cases[] = {
        {"NoArgument", "animated.NoArgument"},
        {"TakeFloat", "animated.TakeFloat:2.500000"},
        {"TakeInt", "animated.TakeInt:3"},
        {"TakeString", "animated.TakeString:hello"},
        {"TakeMood", "animated.TakeMood:3"},
        {"TakeTransform", "animated.TakeTransform:animated"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(FireAnimationEvent(Event(c.function), nullptr, first));
        // Two equal entries, one per behaviour, show that the disabled one is called as well.
        // TakeEvents is expected to hand over the record and leave it empty for the next row.
        EXPECT_EQ(TakeEvents(), (Events{c.recorded, c.recorded})) << c.function;
    }
    AnimationEvent noObject = Event("TakeTransform");
    // Id 0 refers to nothing; the method is still called, with a null reference.
    noObject.objectReferenceParameter.SetInstanceID(0);
    FireAnimationEvent(noObject, nullptr, first);
    EXPECT_EQ(TakeEvents(), (Events{"animated.TakeTransform:null", "animated.TakeTransform:null"}));
}

TEST_F(AnimationEventTest, UnsupportedSignaturesAreRefusedWithTheErrorAndNoCall)
{
    for (const char* function : {"TakeDouble", "TakeTwo"})
    {
        // A new capture for each function, so the count of two belongs to this function's two
        // behaviours alone.
        LogCapture log;
        FireAnimationEvent(Event(function), nullptr, first);
        EXPECT_TRUE(TakeEvents().empty()) << function;
        ASSERT_EQ(log.Entries().size(), 2u) << "once per behaviour";
        // The message names the function and the class, and the two entries come from the same
        // class, so looking at the first is enough.
        EXPECT_EQ(log.Entries()[0].message,
                  std::string("Failed to call AnimationEvent ") + function +
                      " of class AnimationEventReceiver.\nThe function must have either 0 or 1 parameters and the "
                      "parameter can only be: string, float, int, enum, Object and AnimationEvent.");
    }
}

TEST_F(AnimationEventTest, EnumeratorsRunAsCoroutinesAndInactiveObjectsGetNothing)
{
    // The order is call, first step, call, first step: a behaviour's coroutine has started before
    // the next behaviour is called.
    EXPECT_TRUE(FireAnimationEvent(Event("Routine"), nullptr, first));
    // Each returned enumerator took its first step as a coroutine of its behaviour.
    EXPECT_EQ(TakeEvents(), (Events{"animated.Routine", "animated.step0", "animated.Routine", "animated.step0"}));

    animated->SetActive(false);
    // Nothing is called on an inactive game object, and the result says so. Being disabled, as the
    // second behaviour is, does not have that effect.
    EXPECT_FALSE(FireAnimationEvent(Event("NoArgument"), nullptr, first));
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(AnimationEventTest, AnimationUpdateDeliversClipEventsToTheScripts)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    m_Objects.push_back(clip->GetInstanceID());
    clip->SetName("Bob");
    clip->m_WrapMode = 2;
    Vector3CurveRecord position;
    position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
    position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(0, 1, 0)));
    clip->m_PositionCurves.push_back(position);
    AnimationEvent event = Event("TakeString");
    // The event lies between the two updates below, at 0 and 0.6 s, so the second update passes it
    // exactly once.
    event.time = 0.5f;
    clip->m_Events.push_back(event);
    // Curves and events were added to the clip's lists directly, so this comes after the last of
    // them and before the clip is used.
    clip->ClipWasModified();
    Animation* animation = CreateObjectFromCode<Animation>();
    animated->AddComponentInternal(*animation);
    animation->AddClip(clip, "Bob");
    animation->Play("Bob", 4);
    const double now = GetPolledTime().GetCurTime();
    animation->UpdateAnimation(now);
    animation->UpdateAnimation(now + 0.6);
    // Two entries for two behaviours, so the event itself fired once.
    EXPECT_EQ(TakeEvents(), (Events{"animated.TakeString:hello", "animated.TakeString:hello"}));
}
}
}
