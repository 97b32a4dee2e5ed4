// The kit reading the frame's input as the player fills it: the mouse through the UI camera's
// update, and a selected text field's keys and input-method text on a platform without an
// on-screen keyboard and on one with it. The player's input bindings are not linked here: the calls are answered by
// fakes bound by name, holding what the frame would.

#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/UIKit/UIEventFixture.h"

namespace uikittest
{
namespace
{
using engine::Vector3;

// What the frame's input holds.
struct FrameInput
{
    bool mouseHeld = false, mouseDown = false, mouseUp = false;
    Vector3 mouse{};
    int keyDown = 0;
};
FrameInput s_Frame;
tavrec::gc::Root<TavrecString> s_Composition;
tavrec::gc::Root<TavrecString> s_Typed; // the frame's typed text

int32_t NoTouches() { return 0; }
bool MouseButton(int32_t button) { return button == 0 && s_Frame.mouseHeld; }
bool MouseButtonDown(int32_t button) { return button == 0 && s_Frame.mouseDown; }
bool MouseButtonUp(int32_t button) { return button == 0 && s_Frame.mouseUp; }
Vector3 MousePosition() { return s_Frame.mouse; }
bool KeyDown(int32_t key) { return key != 0 && key == s_Frame.keyDown; }
TavrecString* Composition() { return s_Composition.Get(); }
TavrecString* Typed() { return s_Typed.Get(); }
void CompositionMode(int32_t) {}
// The desktop player's platform (13: no on-screen keyboard) or the device's (8).
int32_t s_Platform = 13;
int32_t Platform() { return s_Platform; }

// The on-screen keyboard: the text the user has typed so far, done once they return.
struct Keyboard
{
    int opened = 0;
    bool active = false, done = false;
};
Keyboard s_Keyboard;
tavrec::gc::Root<TavrecString> s_KeyboardText;
void KeyboardOpen(void*, void*, TavrecString* text, TavrecString*)
{
    ++s_Keyboard.opened;
    s_Keyboard.active = true;
    s_KeyboardText = text;
}
void KeyboardDestroy(void*) {}
TavrecString* KeyboardText(void*) { return s_KeyboardText.Get(); }
bool KeyboardActive(void*) { return s_Keyboard.active; }
void KeyboardSetActive(void*, bool active) { s_Keyboard.active = active; }
bool KeyboardDone(void*) { return s_Keyboard.done; }
bool KeyboardCanceled(void*) { return false; }

void BindFrameInput()
{
    using tavrec::vm::InternalCalls;
    static const bool s_Bound = [] {
        InternalCalls::Add("OvrinEngine.Input::get_touchCount()", reinterpret_cast<const void*>(&NoTouches));
        InternalCalls::Add("OvrinEngine.Input::GetMouseButton(System.Int32)", reinterpret_cast<const void*>(&MouseButton));
        InternalCalls::Add("OvrinEngine.Input::GetMouseButtonDown(System.Int32)", reinterpret_cast<const void*>(&MouseButtonDown));
        InternalCalls::Add("OvrinEngine.Input::GetMouseButtonUp(System.Int32)", reinterpret_cast<const void*>(&MouseButtonUp));
        InternalCalls::Add("OvrinEngine.Input::get_mousePosition()", reinterpret_cast<const void*>(&MousePosition));
        InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)", reinterpret_cast<const void*>(&KeyDown));
        InternalCalls::Add("OvrinEngine.Input::get_compositionString()", reinterpret_cast<const void*>(&Composition));
        InternalCalls::Add("OvrinEngine.Input::get_inputString()", reinterpret_cast<const void*>(&Typed));
        InternalCalls::Add("OvrinEngine.Input::set_imeCompositionMode(OvrinEngine.IMECompositionMode)",
                           reinterpret_cast<const void*>(&CompositionMode));
        InternalCalls::Add("OvrinEngine.Application::get_platform()", reinterpret_cast<const void*>(&Platform));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                           "OvrinEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
                           reinterpret_cast<const void*>(&KeyboardOpen));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::Destroy()", reinterpret_cast<const void*>(&KeyboardDestroy));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::get_text()", reinterpret_cast<const void*>(&KeyboardText));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::get_active()", reinterpret_cast<const void*>(&KeyboardActive));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::set_active(System.Boolean)",
                           reinterpret_cast<const void*>(&KeyboardSetActive));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::get_done()", reinterpret_cast<const void*>(&KeyboardDone));
        InternalCalls::Add("OvrinEngine.TouchScreenKeyboard::get_wasCanceled()", reinterpret_cast<const void*>(&KeyboardCanceled));
        return true;
    }();
    (void)s_Bound;
}

class FrameInputTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        BindFrameInput();
        s_Frame = FrameInput{};
        s_Composition = tavrec::vm::String::New("");
        s_Typed = tavrec::vm::String::New("");
        s_Platform = 13;
        s_Keyboard = Keyboard{};
    }
    // One frame of the mouse at (x, y) in world units.
    void MouseFrame(bool held, bool down, bool up, float x, float y)
    {
        const engine::Vector2 at = ScreenOf(x, y);
        s_Frame = FrameInput{held, down, up, Vector3{at.x, at.y, 0.0f}, 0};
        m_Camera->Update();
    }
};

TEST_F(FrameInputTest, TheUICameraReadsTheMouseAsTouchMinusOne)
{
    Ref<engine::GameObject> button = MakeTarget("bt_buy", 0, 0, 100, 100, 1);
    MouseFrame(false, false, false, 0, 0);
    MouseFrame(true, true, false, 0, 0);
    MouseFrame(true, false, false, 10, 0);
    MouseFrame(false, false, true, 10, 0);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"bt_buy OnPress true #-1", "bt_buy OnSelect true",
                                                     "bt_buy OnPress false #-1", "bt_buy OnClick"}));
    // A second UI camera drawn below the first does not read the frame again.
    Ref<engine::GameObject> other = MakeObject("Other Camera");
    Add<engine::Camera>(other)->set_depth(-1.0f);
    Ref<uikit::UICamera> second = Add<uikit::UICamera>(other);
    s_Frame = FrameInput{true, true, false, Vector3{0, 0, 0}, 0};
    second->Update();
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(uikit::UICamera::get_touchCount(), 0);
}

TEST_F(FrameInputTest, ASelectedFieldTakesBackspaceAndShowsInputMethodTextUntilCommitted)
{
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(MakeObject("input_name"));
    input->label = Add<uikit::UILabel>(MakeObject("label", input->get_gameObject()));
    input->set_value(Text("ab"));
    auto label = [&] { return tavrec::vm::String::ToUtf8(input->label->get_text()); };
    input->Update();
    EXPECT_EQ(label(), "ab") << "not selected: the frame's keys are not its";
    input->set_isSelected(true);
    s_Composition = tavrec::vm::String::New("zh");
    input->Update();
    EXPECT_EQ(label(), "abzh") << "composing: shown after the value";
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "ab");
    // The input method commits its text, which arrives typed, and its composition ends.
    s_Composition = tavrec::vm::String::New("");
    input->Insert(Text("\xE4\xB8\xAD"));
    input->Update();
    EXPECT_EQ(label(), "ab\xE4\xB8\xAD");
    s_Frame.keyDown = 8; // backspace
    input->Update();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "ab");
    input->set_isSelected(false);
    s_Composition = tavrec::vm::String::New("zh");
    input->Update();
    EXPECT_EQ(label(), "ab") << "deselected: no composition shown";
}

// On the desktop the frame's typed text joins a selected field's value, frame by frame, and no
// other field's.
TEST_F(FrameInputTest, OnTheDesktopTheFramesTypedTextJoinsTheSelectedField)
{
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(MakeObject("input_name"));
    Ref<uikit::UIInput> other = Add<uikit::UIInput>(MakeObject("input_other"));
    input->set_isSelected(true);
    struct Frame
    {
        const char* typed;
        const char* value;
    };
    for (const Frame& frame : {Frame{"abc", "abc"}, Frame{"", "abc"}, Frame{"\xE5\x8F\x96\xE6\xB6\x88", "abc\xE5\x8F\x96\xE6\xB6\x88"},
                               Frame{"\xF0\x9F\x98\x80", "abc\xE5\x8F\x96\xE6\xB6\x88\xF0\x9F\x98\x80"}})
    {
        s_Typed = tavrec::vm::String::New(frame.typed);
        input->Update();
        other->Update();
        EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), frame.value) << "typed \"" << frame.typed << '"';
    }
    EXPECT_EQ(tavrec::vm::String::ToUtf8(other->get_value()), "") << "not selected: the typing is not its";
    EXPECT_EQ(s_Keyboard.opened, 0);
}

// On the device a tap on the field opens the on-screen keyboard with its value; what the user types
// there becomes the value frame by frame, and returning submits and closes it.
TEST_F(FrameInputTest, OnTheDeviceATappedFieldTypesThroughTheOnScreenKeyboard)
{
    s_Platform = 8;
    Ref<WindowScript> screen = Add<WindowScript>(MakeObject("Screen"));
    Ref<engine::GameObject> field = MakeTarget("input_name", 0, 0, 200, 40, 1);
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(field);
    input->set_value(Text("Ann"));
    uikit::EventDelegate::Add(input->onSubmit, uikit::EventDelegate::Callback::New<&WindowScript::OnInput>(screen));
    Tap(0, 0);
    EXPECT_TRUE(input->get_isSelected());
    EXPECT_EQ(s_Keyboard.opened, 1);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(s_KeyboardText.Get()), "Ann") << "opened with the value";
    TakeLines();
    s_KeyboardText = tavrec::vm::String::New("abc\xE4\xB8\xAD\xE6\x96\x87");
    input->Update();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "abc\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_TRUE(TakeLines("Screen ").empty()) << "not submitted yet";
    s_Keyboard.done = true;
    input->Update();
    EXPECT_FALSE(input->get_isSelected());
    EXPECT_FALSE(s_Keyboard.active) << "closed";
    EXPECT_EQ(TakeLines("Screen "), (std::vector<std::string>{"Screen onInput abc\xE4\xB8\xAD\xE6\x96\x87"}));
}

// A field whose keyboard returned gives up the UI camera's selection, so the next tap on it selects
// it and opens the keyboard again, with the value typed so far.
TEST_F(FrameInputTest, AFieldTappedAgainAfterItsKeyboardReturnedOpensItAgain)
{
    s_Platform = 8;
    Ref<engine::GameObject> field = MakeTarget("input_name", 0, 0, 200, 40, 1);
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(field);
    Tap(0, 0);
    s_KeyboardText = tavrec::vm::String::New("abc");
    s_Keyboard.done = true;
    input->Update();
    EXPECT_FALSE(input->get_isSelected());
    EXPECT_FALSE(engine::Object::op_Implicit(uikit::UICamera::get_selectedObject()));
    s_Keyboard = Keyboard{};
    Tap(0, 0);
    EXPECT_TRUE(input->get_isSelected());
    EXPECT_EQ(s_Keyboard.opened, 1);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(s_KeyboardText.Get()), "abc");
}

// A tap on a button (the search next to the field) may come in the frame the keyboard returned,
// before the field's update has read it: the typed text is the field's value all the same, so the
// button's click finds it.
TEST_F(FrameInputTest, TextTypedOnTheKeyboardStaysWhenATapElsewhereTakesTheSelectionFirst)
{
    s_Platform = 8;
    Ref<engine::GameObject> field = MakeTarget("input_name", 0, 0, 200, 40, 1);
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(field);
    MakeTarget("bt_search", 300, 0, 100, 40, 1);
    Tap(0, 0);
    s_KeyboardText = tavrec::vm::String::New("Bish");
    s_Keyboard.done = true;
    Tap(300, 0);
    EXPECT_FALSE(input->get_isSelected());
    EXPECT_FALSE(s_Keyboard.active) << "closed";
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "Bish");
    input->Update();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "Bish") << "kept once deselected";
}

// The platform has one on-screen keyboard, whose text every keyboard object reads. A field selected
// while another types on it takes it over: the other lets go with what it had typed, reads nothing
// more, submits nothing and, switched off later, does not close the new field's keyboard.
TEST_F(FrameInputTest, TwoFieldsTakeTheOneKeyboardInTurnAndEachKeepsItsOwnText)
{
    s_Platform = 8;
    Ref<WindowScript> screen = Add<WindowScript>(MakeObject("Screen"));
    Ref<uikit::UIInput> first = Add<uikit::UIInput>(MakeObject("input_first"));
    Ref<uikit::UIInput> second = Add<uikit::UIInput>(MakeObject("input_second"));
    first->set_value(Text("Ann"));
    second->set_value(Text("Bo"));
    for (const Ref<uikit::UIInput>& input : {first, second})
        uikit::EventDelegate::Add(input->onSubmit, uikit::EventDelegate::Callback::New<&WindowScript::OnInput>(screen));
    first->set_isSelected(true);
    s_KeyboardText = tavrec::vm::String::New("Anna");
    second->set_isSelected(true);
    EXPECT_FALSE(first->get_isSelected());
    EXPECT_EQ(tavrec::vm::String::ToUtf8(first->get_value()), "Anna") << "what it had typed";
    EXPECT_EQ(s_Keyboard.opened, 2);
    EXPECT_TRUE(s_Keyboard.active);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(s_KeyboardText.Get()), "Bo") << "opened with the new field's value";

    s_KeyboardText = tavrec::vm::String::New("Bob");
    first->Update();
    second->Update();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(first->get_value()), "Anna");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(second->get_value()), "Bob");
    first->get_gameObject()->SetActive(false);
    EXPECT_TRUE(s_Keyboard.active) << "the first field's switch-off leaves the second's keyboard open";
    s_Keyboard.done = true;
    first->Update();
    second->Update();
    EXPECT_EQ(TakeLines("Screen "), (std::vector<std::string>{"Screen onInput Bob"}));
    EXPECT_FALSE(s_Keyboard.active);
}

// A change handler that destroys its field, on the device and on the desktop: the frame's remaining
// steps (the submit the keyboard or the return key asked for, the selection given back) are not run
// for the destroyed field, and nothing throws.
TEST_F(FrameInputTest, AFieldDestroyedByItsChangeHandlerRunsNoFurtherStep)
{
    for (const int32_t platform : {8, 13})
    {
        s_Platform = platform;
        s_Keyboard = Keyboard{};
        Ref<WindowScript> screen = Add<WindowScript>(MakeObject("Screen"));
        Ref<engine::GameObject> field = MakeTarget("input_name", 0, 0, 200, 40, 1);
        Ref<uikit::UIInput> input = Add<uikit::UIInput>(field);
        screen->window = field;
        uikit::EventDelegate::Add(input->onChange, uikit::EventDelegate::Callback::New<&WindowScript::OnInput>(screen));
        uikit::EventDelegate::Add(input->onChange, uikit::EventDelegate::Callback::New<&WindowScript::Close>(screen));
        uikit::EventDelegate::Add(input->onSubmit, uikit::EventDelegate::Callback::New<&WindowScript::OnButton>(screen));
        Tap(0, 0);
        TakeLines();
        // Typed and returned in one frame.
        s_KeyboardText = tavrec::vm::String::New("Bish");
        s_Keyboard.done = true;
        s_Typed = tavrec::vm::String::New("Bish");
        s_Frame.keyDown = 13;
        input->Update();
        EXPECT_FALSE(engine::Object::op_Implicit(field)) << platform;
        EXPECT_EQ(TakeLines("Screen "), (std::vector<std::string>{"Screen onInput Bish", "Screen Close"})) << platform;
        EXPECT_FALSE(s_Keyboard.active) << platform;
        s_Typed = tavrec::vm::String::New("");
        s_Frame = FrameInput{};
    }
}
}
}
