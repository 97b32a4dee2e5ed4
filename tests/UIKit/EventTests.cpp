// The UI camera's events: touch sequences against colliders and the messages each receiver gets,
// in order; hits by widget depth; the current touch id; a message method that throws; the input
// script's way to a path's place and a control's value.

#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Runtime/GameManagers/Input/InputScriptHooks.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tests/UIKit/UIEventFixture.h"

namespace uikittest
{
namespace
{
using engine::TouchPhase;

// The class adds nothing to the fixture; it gives these tests a suite name of their own.
class EventTest : public UIEventTest
{
};

// One touch event. The position is in the units the targets are placed in, with the origin at the
// centre of A and B, and id -1 stands for the mouse.
struct Step
{
    int id;
    TouchPhase phase;
    float x, y;
};

struct EventCase
{
    const char* name;
    std::vector<Step> steps;
    // The messages of all three objects in one list, so the order between receivers is checked as
    // well as the order within each. The number after # is the touch id.
    std::vector<std::string> expected;
};

// A: 100 x 100 at the origin, depth 1, nearer the camera; B: 40 x 40 at its centre, depth 5;
// C: 100 x 100 at (200, 0), depth 1.
TEST_F(EventTest, TouchSequencesSendTheirMessagesToTheirReceivers)
{
    // Most presses on A are at (-40, -40) because B covers the middle, from -20 to 20 both ways.
    // Selection moves at the press, not at the click, so the object that loses it hears OnSelect
    // false before the new one hears true. A move of 20 units is still no drag, but it ends at x
    // -60, outside A's edge at -50, so no click follows.
    const std::vector<EventCase> cases = {
        {"press and release on one object",
         {{0, TouchPhase::Began, -40, -40}, {0, TouchPhase::Ended, -40, -40}},
         {"A OnPress true #0", "A OnSelect true", "A OnPress false #0", "A OnClick"}},
        {"press, move out under the threshold, release: no click",
         {{0, TouchPhase::Began, -40, -40}, {0, TouchPhase::Moved, -60, -40}, {0, TouchPhase::Ended, -60, -40}},
         {"A OnPress true #0", "A OnSelect true", "A OnPress false #0"}},
        {"a drag past the threshold: drags, the drop on the object under the finger, no click",
         {{0, TouchPhase::Began, -40, -40}, {0, TouchPhase::Moved, 200, 0}, {0, TouchPhase::Moved, 210, 0},
          {0, TouchPhase::Ended, 210, 0}},
         {"A OnPress true #0", "A OnSelect true", "A OnDragStart", "C OnDragOver A", "A OnDrag", "A OnDrag",
          "A OnPress false #0", "C OnDrop A", "A OnDragEnd"}},
        {"a drag back onto the pressed object: no drop, no click",
         {{0, TouchPhase::Began, -40, -40}, {0, TouchPhase::Moved, 200, 0}, {0, TouchPhase::Moved, -40, -40},
          {0, TouchPhase::Ended, -40, -40}},
         {"A OnPress true #0", "A OnSelect true", "A OnDragStart", "C OnDragOver A", "A OnDrag", "C OnDragOut A",
          "A OnDragOver A", "A OnDrag", "A OnPress false #0", "A OnDragEnd"}},
        {"two fingers at once: a touch id each",
         {{0, TouchPhase::Began, -40, -40}, {1, TouchPhase::Began, 200, 0}, {0, TouchPhase::Ended, -40, -40},
          {1, TouchPhase::Ended, 200, 0}},
         {"A OnPress true #0", "A OnSelect true", "C OnPress true #1", "A OnSelect false", "C OnSelect true",
          "A OnPress false #0", "A OnClick", "C OnPress false #1", "C OnClick"}},
        {"the mouse is touch -1",
         {{-1, TouchPhase::Began, 200, 0}, {-1, TouchPhase::Ended, 200, 0}},
         {"C OnPress true #-1", "C OnSelect true", "C OnPress false #-1", "C OnClick"}},
        {"a collider behind a higher-depth widget's collider: the higher one",
         {{0, TouchPhase::Began, 0, 0}, {0, TouchPhase::Ended, 0, 0}},
         {"B OnPress true #0", "B OnSelect true", "B OnPress false #0", "B OnClick"}},
        {"a touch on nothing: no message", {{0, TouchPhase::Began, -200, 0}, {0, TouchPhase::Ended, -200, 0}}, {}},
        {"a press on nothing takes the selection away",
         {{0, TouchPhase::Began, 200, 0}, {0, TouchPhase::Ended, 200, 0}, {0, TouchPhase::Began, -200, 0},
          {0, TouchPhase::Ended, -200, 0}},
         {"C OnPress true #0", "C OnSelect true", "C OnPress false #0", "C OnClick", "C OnSelect false"}},
        {"a press of an id already down releases the first without a click",
         {{0, TouchPhase::Began, -40, -40}, {0, TouchPhase::Began, 200, 0}, {0, TouchPhase::Ended, 200, 0}},
         {"A OnPress true #0", "A OnSelect true", "A OnPress false #0", "C OnPress true #0", "A OnSelect false",
          "C OnSelect true", "C OnPress false #0", "C OnClick"}},
        {"a cancel: the release without a click",
         {{0, TouchPhase::Began, -40, -40}, {0, TouchPhase::Canceled, -40, -40}},
         {"A OnPress true #0", "A OnSelect true", "A OnPress false #0"}},
        {"moves and releases of a touch never pressed: nothing",
         {{3, TouchPhase::Moved, -40, -40}, {3, TouchPhase::Ended, -40, -40}}, {}},
    };
    // Each case gets new objects and so starts without a selection. One left from the case before
    // would add OnSelect false lines to the next list.
    for (const EventCase& row : cases)
    {
        Ref<engine::GameObject> a = MakeTarget("A", 0, 0, 100, 100, 1, nullptr, -1.0f);
        // B lies behind A as seen from the camera, yet its depth of 5 beats A's 1, so the widget's
        // depth decides the hit and not the distance.
        Ref<engine::GameObject> b = MakeTarget("B", 0, 0, 40, 40, 5);
        Ref<engine::GameObject> c = MakeTarget("C", 200, 0, 100, 100, 1);
        for (const Step& step : row.steps)
            Touch(step.id, step.phase, step.x, step.y);
        EXPECT_EQ(TakeLines(), row.expected) << row.name;
        EXPECT_EQ(uikit::UICamera::get_touchCount(), 0) << row.name;
        // INT32_MIN means that no touch is being handled. It cannot be 0 or -1, which are a finger
        // and the mouse.
        EXPECT_EQ(uikit::UICamera::currentTouchID, INT32_MIN) << row.name << ": outside the messages";
        // The next case puts its targets in the same places, so these have to be gone at once;
        // otherwise the old colliders would be hit too.
        for (engine::GameObject* go : {a.Get(), b.Get(), c.Get()})
            engine::Object::DestroyImmediate(go);
    }
}

TEST_F(EventTest, OnlyTheEventLayersWithinTheCullingMaskReceive)
{
    Ref<engine::GameObject> a = MakeTarget("A", 0, 0, 100, 100, 1);
    // Layer 8 is bit 8 of both masks, the one that the rows below set or clear.
    a->set_layer(8);
    const struct
    {
        // The layer has to be in both masks. -1 has every bit set; ~(1 << 8) lacks just this
        // layer, and lacking it in either mask is enough to lose the hit. The last row shows that
        // the one bit in both masks is enough.
        int cullingMask, eventMask;
        bool hit;
    } rows[] = {{-1, -1, true}, {-1, ~(1 << 8), false}, {~(1 << 8), -1, false}, {1 << 8, 1 << 8, true}};
    for (const auto& row : rows)
    {
        m_Camera->get_cachedCamera()->set_cullingMask(row.cullingMask);
        m_Camera->eventReceiverMask = engine::LayerMask::op_Implicit(row.eventMask);
        EXPECT_EQ(uikit::UICamera::Raycast(ScreenOf(0, 0)).Get() == a.Get(), row.hit) << row.cullingMask << " " << row.eventMask;
    }
}

TEST_F(EventTest, AMessageMethodThatThrowsIsLoggedWithItsPathAndTheOthersStillRun)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> root = MakeObject("UI Root");
    Ref<engine::GameObject> shop = MakeObject("Shop", root);
    Ref<engine::GameObject> buy = MakeTarget("bt_buy", 0, 0, 100, 100, 1, shop);
    // This recorder writes its line first and throws afterwards, so its OnClick still appears in
    // the list below.
    buy->GetComponent<MessageRecorder>()->throwOn = Text("OnClick");
    Add<MessageRecorder>(buy); // a second receiver on the same object
    Tap(0, 0);
    // Every line comes twice because a message goes to both recorders before the next message is
    // sent. The second OnClick shows that the exception did not keep the other receiver from being
    // called.
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"bt_buy OnPress true #0", "bt_buy OnPress true #0",
                                                     "bt_buy OnSelect true", "bt_buy OnSelect true",
                                                     "bt_buy OnPress false #0", "bt_buy OnPress false #0",
                                                     "bt_buy OnClick", "bt_buy OnClick"}));
    // The log names the method and the object's full path from the root, so objects that share a
    // name can be told apart.
    EXPECT_EQ(log.CountMessagesContaining("OnClick of UI Root/Shop/bt_buy: "), 1u);
    EXPECT_EQ(log.CountMessagesContaining("thrown by the test"), 1u);
    // The frame goes on: the next tap is answered.
    Tap(0, 0);
    // Three messages to two recorders make six lines: press, release and click. OnSelect is
    // missing because the object is still selected from the first tap.
    EXPECT_EQ(TakeLines().size(), 6u);
}

// A screen that closes itself from its own close button: the click list finishes over its copy and
// nothing is sent to the destroyed window.
TEST_F(EventTest, AClickListThatDestroysItsOwnWindowFinishesAndSendsNothingToIt)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> window = MakeObject("Window");
    Ref<engine::GameObject> close = MakeTarget("bt_close", 0, 0, 100, 100, 1, window);
    Ref<uikit::UIButton> button = Add<uikit::UIButton>(close);
    Ref<WindowScript> script = Add<WindowScript>(window);
    // Close destroys the object held in this field, which is the window that carries both the
    // script and the button.
    script->window = window;
    Ref<WindowScript> after = Add<WindowScript>(MakeObject("Other"));
    // The order of the list is the test: Close destroys the window first, then comes a callback
    // whose target has just gone, then one on another window that must still run.
    uikit::EventDelegate::Add(button->onClick, uikit::EventDelegate::Callback::New<&WindowScript::Close>(script));
    uikit::EventDelegate::Add(button->onClick, uikit::EventDelegate::Callback::New<&WindowScript::OnButton>(script));
    uikit::EventDelegate::Add(button->onClick, uikit::EventDelegate::Callback::New<&WindowScript::OnButton>(after));
    // A second click receiver on the button's object, after the button: it must get nothing.
    Add<MessageRecorder>(close);
    Tap(0, 0);
    // The conversion to bool is false for a destroyed object, although the reference itself is
    // still held.
    EXPECT_FALSE(engine::Object::op_Implicit(window));
    // OnClick shows once where the other messages show twice: the first recorder stands before the
    // button and gets it, while the one added after the button comes up when the object is already
    // destroyed.
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"bt_close OnPress true #0", "bt_close OnPress true #0",
                                                     "bt_close OnSelect true", "bt_close OnSelect true",
                                                     "bt_close OnPress false #0", "bt_close OnPress false #0",
                                                     "bt_close OnClick", "Window Close", "Other onClick none"}))
        << "the destroyed window's own callback is skipped; the other window's runs (the destroyed button reads as none)";
    // The current button is cleared even though the button was destroyed while its list ran.
    EXPECT_EQ(uikit::UIButton::current.Get(), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("was destroyed; the callback is skipped"), 1u);
    // The button went with its window, so the second tap hits nothing. The destroyed object was
    // also the selected one, and no OnSelect false is sent to it.
    Tap(0, 0);
    EXPECT_TRUE(TakeLines().empty());
}
}
}

namespace uikittest
{
namespace
{
class ScriptPathTest : public UIEventTest
{
protected:
    // The hooks take the engine's native object, while the tests hold the managed one. The leading
    // :: picks the native GameObject over engine::GameObject. The object must be alive, since the
    // result is dereferenced.
    static ::GameObject& Native(engine::GameObject* go)
    {
        return *ScriptingWrapperTo<::GameObject>(ToScriptingObject(go));
    }
};

// An input script's tap finds a path's place from its collider under the UI camera and then takes
// the finger's way: the tap there reaches the object; a path without a collider has no place.
TEST_F(ScriptPathTest, APathsPlaceIsItsCollidersCentreUnderTheUICamera)
{
    Ref<engine::GameObject> root = MakeObject("UI Root");
    Ref<engine::GameObject> shop = MakeObject("Shop", root);
    Ref<engine::GameObject> buy = MakeTarget("bt_buy", 120, -80, 60, 40, 1, shop);
    Ref<engine::GameObject> bare = MakeObject("title", shop);
    InputScriptHooks& hooks = GetInputScriptHooks();
    // An assertion, not an expectation: the test goes on to call through this pointer.
    ASSERT_NE(hooks.screenPosition, nullptr) << "installed by the UI camera";
    float x = 0, y = 0;
    ASSERT_TRUE(hooks.screenPosition(Native(buy), x, y));
    // The target's centre, passed through the fixture's own conversion to the screen, is what the
    // hook should find from the collider alone.
    const engine::Vector2 expected = ScreenOf(120, -80);
    EXPECT_FLOAT_EQ(x, expected.x);
    EXPECT_FLOAT_EQ(y, expected.y);
    // The hook's own x and y are used as the finger's place, so the check covers the whole way
    // round: from the object to the screen and back to the same object.
    uikit::UICamera::ProcessTouch(0, engine::TouchPhase::Began, engine::Vector2{x, y});
    uikit::UICamera::ProcessTouch(0, engine::TouchPhase::Ended, engine::Vector2{x, y});
    // Only the last line matters here; the press, selection and release come before it.
    EXPECT_EQ(TakeLines().back(), "bt_buy OnClick");
    EXPECT_FALSE(hooks.screenPosition(Native(bare), x, y)) << "no collider";
    // The object keeps its collider and place. What changes is that its layer, 9, is the one bit
    // missing from the camera's event mask, and that alone takes its place away.
    buy->set_layer(9);
    m_Camera->eventReceiverMask = engine::LayerMask::op_Implicit(~(1 << 9));
    EXPECT_FALSE(hooks.screenPosition(Native(buy), x, y)) << "no UI camera takes its layer";
}

TEST_F(ScriptPathTest, ScriptsReadTheControlsValuesAndTexts)
{
    Ref<uikit::UISlider> slider = Add<uikit::UISlider>(MakeObject("sl"));
    slider->set_value(0.25f);
    Ref<uikit::UIToggle> toggle = Add<uikit::UIToggle>(MakeObject("tg"));
    // Start is not called in this test, yet the value is expected to read true, so a toggle that
    // has not started answers with startsActive.
    toggle->startsActive = true;
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(MakeObject("input"));
    input->set_value(Text("abc"));
    Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("label"));
    // The colour codes are part of the text that a script reads; they are not stripped.
    label->set_text(Text("[00ff66]Lv.5[-]"));
    Ref<engine::GameObject> music = MakeObject("music");
    // An audio source answers to "value" with its volume. 0.3f has to come out as "0.3", without
    // the digits a float carries beyond that.
    music->AddComponent<engine::AudioSource>()->set_volume(0.3f);
    const struct
    {
        engine::GameObject* go; // managed-pointer-lint: allowed (a table on the test's stack, which is scanned)
        const char* property;
        // False means that the object has no such property, and the string then stays empty. An
        // input field answers to both names, a label only to "text".
        bool shown;
        const char* value;
    } rows[] = {
        {slider->get_gameObject(), "value", true, "0.25"}, {toggle->get_gameObject(), "value", true, "true"},
        {input->get_gameObject(), "value", true, "abc"},   {input->get_gameObject(), "text", true, "abc"},
        {label->get_gameObject(), "text", true, "[00ff66]Lv.5[-]"}, {label->get_gameObject(), "value", false, ""},
        {slider->get_gameObject(), "colour", false, ""}, {music.Get(), "value", true, "0.3"},
    };
    // Kept as a lambda so that the same table can be read twice, before and after the locale
    // changes.
    auto readAll = [&rows] {
        for (const auto& row : rows)
        {
            // A new string for each row, so a row that finds nothing cannot pass or fail on the
            // text of the row before.
            std::string found;
            EXPECT_EQ(GetInputScriptHooks().property(Native(row.go), row.property, found), row.shown) << row.property;
            EXPECT_EQ(found, row.value) << row.property;
        }
    };
    readAll();
    // The script compares numbers in the invariant form: a decimal-comma process locale changes none.
    const ovrintest::DecimalCommaLocale comma;
    // Without the locale the second reading would repeat the first and prove nothing, so the test
    // stops here.
    ASSERT_TRUE(comma.Active()) << "localedef (package locales) made no locale";
    // A conversion that followed the locale would now give "0,25" and "0,3" and fail the rows of
    // the slider and the audio source.
    readAll();
}
}
}
