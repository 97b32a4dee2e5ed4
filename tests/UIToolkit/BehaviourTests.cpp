// UIBehaviour: what IsActive and IsDestroyed answer, inside the engine's messages too, and a
// behaviour that overrides nothing takes every message without effect.

#include "Managed/UI/Graphics/UIBehaviour.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIToolkit/UITestFixture.h"

namespace uitest
{
namespace
{
using UIBehaviourTest = UITest;

// Only the first of the four rows, with both flags true, expects an active behaviour; either
// switch alone is enough to turn it off.
TEST_F(UIBehaviourTest, IsActiveNeedsTheBehaviourEnabledAndItsGameObjectActive)
{
    struct Case
    {
        bool enabled;
        bool objectActive;
        bool active;
    };
    for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}, Case{false, false, false}})
    {
        Ref<engine::GameObject> go = MakeObject("probe");
        Ref<ProbeBehaviour> probe = Add<ProbeBehaviour>(go.Get());
        probe->set_enabled(c.enabled);
        go->SetActive(c.objectActive);
        EXPECT_EQ(probe->IsActive(), c.active) << c.enabled << c.objectActive;
        // Switched off is not destroyed: this holds in all four cases.
        EXPECT_FALSE(probe->IsDestroyed());
    }
}

TEST_F(UIBehaviourTest, IsActiveIsTrueInsideOnEnableAndFalseInsideOnDisable)
{
    Ref<engine::GameObject> go = MakeObject("probe");
    Ref<ProbeBehaviour> probe = Add<ProbeBehaviour>(go.Get());
    // Adding the component to an active object has already run its enable message, so the count
    // stands at 1 before the test changes anything.
    EXPECT_EQ(probe->enables, 1);
    EXPECT_TRUE(probe->activeInEnable);
    probe->set_enabled(false);
    EXPECT_EQ(probe->disables, 1);
    EXPECT_FALSE(probe->activeInDisable);
    // Enabled again first, because a behaviour that is already disabled gets no second disable
    // from its object going inactive, and the count would stay at 1.
    probe->set_enabled(true);
    go->SetActive(false);
    EXPECT_EQ(probe->disables, 2);
    EXPECT_FALSE(probe->activeInDisable);
}

TEST_F(UIBehaviourTest, IsDestroyedOnceTheNativeComponentIsGone)
{
    Ref<ProbeBehaviour> probe = Add<ProbeBehaviour>(MakeObject("probe").Get());
    // The native side goes at once while the managed object stays reachable through probe, so it
    // can still be asked.
    engine::Object::DestroyImmediate(probe);
    EXPECT_TRUE(probe->IsDestroyed());
}

TEST_F(UIBehaviourTest, ABehaviourThatOverridesNothingTakesEveryMessage)
{
    Ref<engine::GameObject> go = MakeObject("plain");
    Ref<PlainBehaviour> plain = Add<PlainBehaviour>(go.Get());
    // Capturing starts after the component is added and lasts through its destruction, so the
    // count of 0 covers the messages sent by name as well as the disabling and destroying below.
    ovrintest::LogCapture log;
    for (const char* message : {"OnRectTransformDimensionsChange", "OnBeforeTransformParentChanged", "OnTransformParentChanged",
                                "OnDidApplyAnimationProperties", "OnCanvasGroupChanged", "Start"})
        go->SendMessage(Text(message));
    plain->set_enabled(false);
    engine::Object::DestroyImmediate(plain);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}
}
}
