// The event records: a pointer record's defaults and its press history, the raycast result's
// validity and clearing, and the rule that turns an axis vector into a move direction.

#include "Managed/UI/EventSystems/BaseInputModule.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/UIToolkit/EventTestScripts.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using EventDataTest = UITest;

// The protected direction rule, reached as a derived class reaches it.
struct DirectionRule : BaseInputModule
{
    static MoveDirection Of(float x, float y, float deadZone) { return DetermineMoveDirection(x, y, deadZone); }
    // Leaves the dead zone to the rule's default argument, so the table of cases below pins that
    // default as well as the rule.
    static MoveDirection Of(float x, float y) { return DetermineMoveDirection(x, y); }
    static RaycastResult First(tavrec::vm::ListOf<RaycastResult> candidates) { return FindFirstRaycast(candidates); }
};

TEST_F(EventDataTest, TheFirstRaycastIsTheFirstWithALiveObject)
{
    // Both objects start alive; one is destroyed later, once the list already refers to it.
    Ref<engine::GameObject> gone = MakeObject("gone");
    Ref<engine::GameObject> live = MakeObject("live");
    auto candidates = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
    // An empty list is valid input: the answer is a default result with no object.
    EXPECT_EQ(DirectionRule::First(candidates).get_gameObject().Get(), nullptr);
    for (engine::GameObject* go : {static_cast<engine::GameObject*>(nullptr), gone.Get(), live.Get()})
    {
        RaycastResult result{};
        result.set_gameObject(go);
        // The depth doubles as the entry's position: the null entry gets 0, gone gets 1 and live
        // gets 2. The last check uses it to prove which entry came back.
        result.depth = static_cast<int32_t>(candidates->Count());
        candidates->Add(result);
    }
    // Destroyed after it was listed, so entry 1 still holds a reference to a dead object. A search
    // that tested for null alone would stop there instead of going on to entry 2.
    engine::Object::DestroyImmediate(gone);
    RaycastResult first = DirectionRule::First(candidates);
    EXPECT_EQ(first.get_gameObject().Get(), live.Get());
    EXPECT_EQ(first.depth, 2);
}

TEST_F(EventDataTest, MoveDirectionFollowsTheDominantAxisOutsideTheDeadZone)
{
    // The dead zone applies to the length of the vector, not to one axis. (0.5, 0.5) has a length
    // of about 0.71 and passes 0.6 although neither part does, while (0.3, 0.3) has about 0.42 and
    // gives None.
    struct Case
    {
        float x, y;
        MoveDirection expected;
    };
    // Default dead zone 0.6: on a diagonal the vertical wins; exactly on the zone's edge is outside.
    for (Case c : {Case{0.5f, 0.5f, MoveDirection::Up}, Case{-0.7f, 0.2f, MoveDirection::Left}, Case{0.3f, 0.3f, MoveDirection::None},
                   Case{0.9f, -0.1f, MoveDirection::Right}, Case{0, -0.6f, MoveDirection::Down}, Case{-0.5f, -0.5f, MoveDirection::Down},
                   Case{0, 0, MoveDirection::None}, Case{0.6f, 0, MoveDirection::Right}})
        EXPECT_EQ(DirectionRule::Of(c.x, c.y), c.expected) << c.x << ", " << c.y;
    EXPECT_EQ(DirectionRule::Of(0.1f, 0, 0), MoveDirection::Right);
    // Zero is not inside a dead zone of zero, so a direction must be chosen. Neither axis
    // dominates, which hands the choice to the vertical, and a y that is not positive reads as
    // Down.
    EXPECT_EQ(DirectionRule::Of(0, 0, 0), MoveDirection::Down);
    EXPECT_EQ(DirectionRule::Of(0.1f, 0.1f, 0.5f), MoveDirection::None);
}

TEST_F(EventDataTest, ANewPointerRecordHasItsDefaults)
{
    // No event system is needed to build a record; null is accepted here.
    Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
    EXPECT_EQ(data->pointerId, -1);
    EXPECT_TRUE(data->useDragThreshold);
    EXPECT_EQ(data->button, PointerEventData::InputButton::Left);
    EXPECT_FALSE(data->get_used());
    EXPECT_FALSE(data->eligibleForClick);
    EXPECT_FALSE(data->dragging);
    EXPECT_EQ(data->clickCount, 0);
    EXPECT_EQ(data->get_pointerPress().Get(), nullptr);
    EXPECT_EQ(data->get_lastPress().Get(), nullptr);
    EXPECT_FALSE(data->IsPointerMoving());
    EXPECT_FALSE(data->IsScrolling());
    EXPECT_EQ(data->get_enterEventCamera().Get(), nullptr);
    // Use raises the flag and Reset lowers it again, so one record can serve several events in
    // turn.
    data->Use();
    EXPECT_TRUE(data->get_used());
    data->Reset();
    EXPECT_FALSE(data->get_used());

    Ref<AxisEventData> axis = tavrec::vm::New<AxisEventData>(nullptr);
    EXPECT_EQ(axis->moveDir, MoveDirection::None);
}

TEST_F(EventDataTest, PressingMovesTheFormerPressIntoLastPress)
{
    Ref<engine::GameObject> a = MakeObject("A");
    Ref<engine::GameObject> b = MakeObject("B");
    Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
    // Objects by number: 0 none, 1 A, 2 B.
    tavrec::gc::ScannedVector<engine::GameObject*> objects{nullptr, a.Get(), b.Get()};
    struct Step
    {
        int press, expectedPress, expectedLast;
    };
    // The same object again changes nothing; null after a press moves it into lastPress.
    for (Step s : {Step{1, 1, 0}, Step{1, 1, 0}, Step{2, 2, 1}, Step{0, 0, 2}, Step{0, 0, 2}})
    {
        // The setter has to ignore an equal value. In the last step null follows null; without
        // that check the null would replace B in lastPress and the expected 2 would be 0.
        data->set_pointerPress(objects[s.press]);
        EXPECT_EQ(data->get_pointerPress().Get(), objects[s.expectedPress]);
        EXPECT_EQ(data->get_lastPress().Get(), objects[s.expectedLast]);
    }
}

TEST_F(EventDataTest, AnyMovementOrScrollCounts)
{
    Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
    // The square of 1e-20 is about 1e-40, below the range of normal floats, so this amount also
    // covers a check built on the squared length. The negative amount shows that the sign does not
    // matter.
    for (float amount : {1e-20f, -1e-3f, 40.0f})
    {
        // The movement is on y alone and the scroll on x alone, so a check that read a single axis
        // in both methods would miss one of them.
        data->delta = engine::Vector2{0, amount};
        data->scrollDelta = engine::Vector2{amount, 0};
        EXPECT_TRUE(data->IsPointerMoving()) << amount;
        EXPECT_TRUE(data->IsScrolling()) << amount;
    }
}

TEST_F(EventDataTest, ARaycastResultIsValidWithALiveModuleAndObject)
{
    Ref<engine::GameObject> hit = MakeObject("hit");
    Ref<FixedRaycaster> module = Add<FixedRaycaster>(MakeObject("module").Get());
    RaycastResult result{};
    EXPECT_FALSE(result.get_isValid());
    // The object alone is not enough; the result turns valid when the module is set too.
    result.set_gameObject(hit);
    EXPECT_FALSE(result.get_isValid());
    result.module = module;
    EXPECT_TRUE(result.get_isValid());

    Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
    data->pointerCurrentRaycast = result;
    EXPECT_EQ(data->get_enterEventCamera().Get(), nullptr); // the module's camera, none here
    std::string text = tavrec::vm::String::ToUtf8(result.ToStringBody());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // and the rest of the text is left open.
    EXPECT_EQ(text.rfind("Name: hit\nmodule: \ndistance: 0", 0), 0u) << text;

    // The fields of the result do not change here. Validity is worked out from the live state of
    // the object at the time of the call, so a stored result can become invalid.
    engine::Object::DestroyImmediate(hit);
    EXPECT_FALSE(result.get_isValid());
}

TEST_F(EventDataTest, ClearKeepsTheSortingLayerAndOrder)
{
    RaycastResult result{};
    result.set_gameObject(MakeObject("hit"));
    // Every number gets a value other than zero, so a field that was cleared can be told from one
    // that was kept.
    result.distance = 4;
    result.index = 5;
    result.depth = 2;
    result.sortingLayer = 3;
    result.sortingOrder = 7;
    // A result used again after Clear still carries its former sorting layer and order until they
    // are set anew.
    result.Clear();
    EXPECT_EQ(result.get_gameObject().Get(), nullptr);
    EXPECT_EQ(result.distance, 0);
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(result.depth, 0);
    EXPECT_EQ(result.sortingLayer, 3);
    EXPECT_EQ(result.sortingOrder, 7);
}
}
}
