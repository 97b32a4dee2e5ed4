// The kit's controls: event delegate lists, buttons, toggle groups and their offsets, sliders and
// progress bars, and text fields, driven from code and through the UI camera's touches.

#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIActivateOnClick.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UIToggledObjects.tav.h"
#include "Managed/UIKit/UIToggledOffset.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/UIEventFixture.h"

#include <cmath>
#include <limits>

namespace uikittest
{
namespace
{
using engine::TouchPhase;
using uikit::EventDelegate;

// Colours are compared as vectors of four floats, so a failed check prints the components. The
// comparison is exact, with no tolerance.
std::vector<float> Rgba(engine::Color colour)
{
    return {colour.r, colour.g, colour.b, colour.a};
}

// Each script gets an object of its own, and that object's name begins the lines it records.
// Expected lists such as "First RemoveOther" therefore tell which script was called.
class ControlTest : public UIEventTest
{
protected:
    Ref<WindowScript> MakeScript(const char* name) { return Add<WindowScript>(MakeObject(name)); }
    // Every call makes a new callback object, even for the same method and script. The tests lean
    // on this: Add and Remove have to recognise an equal callback by its method and target, not by
    // its address.
    template <auto Method> static Ref<EventDelegate::Callback> Call(WindowScript* script)
    {
        return EventDelegate::Callback::New<Method>(script);
    }
};

TEST_F(ControlTest, EventDelegatesAreAddedOnceRemovedSafelyAndRunOverACopy)
{
    ovrintest::LogCapture log;
    auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<EventDelegate>>>();
    Ref<WindowScript> first = MakeScript("First"), second = MakeScript("Second"), third = MakeScript("Third");
    Ref<EventDelegate> added = EventDelegate::Add(list, Call<&WindowScript::OnButton>(first));
    // The second Add gets a different callback object with the same method and target. It hands
    // back the entry already in the list, so the count stays 1.
    EXPECT_EQ(EventDelegate::Add(list, Call<&WindowScript::OnButton>(first)).Get(), added.Get()) << "added twice";
    EXPECT_EQ(list->Count(), 1);
    // A null callback or a null list gives null back and leaves the list as it was.
    EXPECT_EQ(EventDelegate::Add(list, nullptr).Get(), nullptr);
    EXPECT_EQ(EventDelegate::Add(nullptr, Call<&WindowScript::OnButton>(first)).Get(), nullptr);
    EXPECT_EQ(list->Count(), 1);

    // The first removes the second while the list runs: the second is not called, the third is.
    Ref<uikit::UIButton> button = Add<uikit::UIButton>(MakeObject("Button"));
    // Both fields are set before the run because RemoveOther works on them: the button whose list
    // is changed and the script whose callback is taken out.
    first->button = button;
    first->other = second;
    EventDelegate::Add(button->onClick, Call<&WindowScript::RemoveOther>(first));
    EventDelegate::Add(button->onClick, Call<&WindowScript::OnButton>(second));
    EventDelegate::Add(button->onClick, Call<&WindowScript::Throw>(third));
    EventDelegate::Add(button->onClick, Call<&WindowScript::OnButton>(third));
    // Four callbacks are in the list. RemoveOther takes out Second's, Throw raises an exception
    // that Execute catches, and Third's OnButton still runs. It prints "none" because the list is
    // executed directly here and not by a click, so no button is current.
    EventDelegate::Execute(button->onClick);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"First RemoveOther", "Third onClick none"}))
        << "a throwing callback is logged and the rest run";
    EXPECT_EQ(log.CountMessagesContaining("a callback threw"), 1u);
    // Four were added and RemoveOther took one out, so three are left.
    EXPECT_EQ(button->onClick->Count(), 3);
    // Second's callback is already gone, so Remove reports false. The next call finds Third's and
    // reports true, which leaves RemoveOther and Throw, enough for the list to count as valid.
    EXPECT_FALSE(EventDelegate::Remove(button->onClick, Call<&WindowScript::OnButton>(second)));
    EXPECT_TRUE(EventDelegate::Remove(button->onClick, Call<&WindowScript::OnButton>(third)));
    EXPECT_TRUE(EventDelegate::IsValid(button->onClick));
    // Set replaces the whole content: the two entries left become the single one given. That entry
    // targets Second, which the last part of the test destroys.
    EventDelegate::Set(button->onClick, Call<&WindowScript::OnButton>(second));
    EXPECT_EQ(button->onClick->Count(), 1);
    // A null list is accepted by both calls: it is not valid, and executing it does nothing.
    EXPECT_FALSE(EventDelegate::IsValid(nullptr));
    EventDelegate::Execute(nullptr);

    // A destroyed target: skipped, logged once however often the list runs.
    engine::Object::DestroyImmediate(second->get_gameObject());
    // The list still had one entry, but its target is gone, so it has nothing that can be called
    // and no longer counts as valid.
    EXPECT_FALSE(EventDelegate::IsValid(button->onClick));
    for (int i = 0; i < 3; ++i)
        EventDelegate::Execute(button->onClick);
    EXPECT_TRUE(TakeLines().empty());
    // Three runs give one message, so the report is remembered between runs and a list executed
    // often does not flood the log.
    EXPECT_EQ(log.CountMessagesContaining("EventDelegate: the target of OnButton was destroyed"), 1u);
}

TEST_F(ControlTest, AButtonRunsItsListWithCurrentSetAndADisabledOneShowsItAndDoesNothing)
{
    Ref<engine::GameObject> go = MakeTarget("bt_buy", 0, 0, 100, 100, 1);
    go->GetComponent<MessageRecorder>()->get_enabled(); // the recorder stays, its lines are dropped
    Ref<uikit::UIButton> button = Add<uikit::UIButton>(go);
    Ref<uikit::UIWidget> widget = go->GetComponent<uikit::UIWidget>();
    Ref<WindowScript> shop = MakeScript("Shop");
    EventDelegate::Add(button->onClick, Call<&WindowScript::OnButton>(shop));
    // The target's recorder writes lines for the same touches. The prefix keeps just those of the
    // shop script, and taking them empties the record for the next check.
    auto lines = [&] { return TakeLines("Shop "); };
    const engine::Color white{1, 1, 1, 1};
    // The press and the release are sent apart, since the pressed colour can be seen only while
    // the finger is down.
    Touch(0, TouchPhase::Began, 0, 0);
    EXPECT_EQ(Rgba(widget->get_color()), Rgba(button->pressed)) << "pressed";
    Touch(0, TouchPhase::Ended, 0, 0);
    EXPECT_EQ(Rgba(widget->get_color()), Rgba(white));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Shop onClick bt_buy"}));
    // UIButton::current is set only while the list runs. The callback printed bt_buy through it,
    // and afterwards it must be null again, or later code would see a stale button.
    EXPECT_EQ(uikit::UIButton::current.Get(), nullptr) << "none after the list";

    button->set_isEnabled(false);
    EXPECT_FALSE(button->get_isEnabled());
    // Disabling the button also switches its box collider off. That is why the raycast below finds
    // nothing and the tap never reaches the button.
    EXPECT_FALSE(go->GetComponent<engine::BoxCollider>()->get_enabled());
    EXPECT_EQ(Rgba(widget->get_color()), Rgba(button->disabledColor)) << "the disabled look";
    Tap(0, 0);
    EXPECT_TRUE(lines().empty()) << "no click";
    EXPECT_EQ(uikit::UICamera::Raycast(ScreenOf(0, 0)).Get(), nullptr);
    // Enabling undoes both effects: the colour returns to white and the collider takes touches
    // again, so the next tap clicks once.
    button->set_isEnabled(true);
    EXPECT_EQ(Rgba(widget->get_color()), Rgba(white));
    Tap(0, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Shop onClick bt_buy"}));
}

TEST_F(ControlTest, ATogglesGroupKeepsOneOnAndEachChangeIsSentOnce)
{
    Ref<WindowScript> screen = MakeScript("Screen");
    Ref<uikit::UIToggle> toggles[3];
    const char* names[3] = {"tg_a", "tg_b", "tg_c"};
    for (int i = 0; i < 3; ++i)
    {
        // The centres are at -150, 0 and 150 and each target is 100 wide, so 50 units lie between
        // neighbours and a tap on a centre can hit one toggle only.
        Ref<engine::GameObject> go = MakeTarget(names[i], float(i) * 150.0f - 150.0f, 0, 100, 100, 1);
        toggles[i] = Add<uikit::UIToggle>(go);
        // Any number but 0 joins the toggles that share it into one group; 0 leaves a toggle on
        // its own, as the end of this test shows.
        toggles[i]->group = 7;
        toggles[i]->activeSprite = Add<uikit::UIWidget>(MakeObject("check", go));
        EventDelegate::Add(toggles[i]->onChange, Call<&WindowScript::OnToggle>(screen));
    }
    // This has to be set before Start, which turns it into the toggle's first state.
    toggles[1]->startsActive = true;
    for (auto& toggle : toggles)
        toggle->Start();
    auto states = [&] { return std::vector<bool>{toggles[0]->get_value(), toggles[1]->get_value(), toggles[2]->get_value()}; };
    auto changes = [&] { return TakeLines("Screen "); };
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false})) << "startsActive";
    // The check mark follows the state through its alpha: 1 when the toggle is on, 0 when it is
    // off.
    EXPECT_EQ(toggles[1]->activeSprite->get_alpha(), 1.0f);
    EXPECT_EQ(toggles[0]->activeSprite->get_alpha(), 0.0f);
    EXPECT_TRUE(changes().empty()) << "the start sends no change";

    const struct
    {
        const char* name;
        // Each row uses one of the two ways: a tapped index of 0 or more goes through the camera,
        // and -1 means setFromCode and value are used instead.
        int tapped;     // through the camera, or -1
        int setFromCode;
        bool value;
        std::vector<bool> states;
        std::vector<std::string> changes;
    } rows[] = {
        {"tap the one that is on: it stays on", 1, -1, false, {false, true, false}, {}},
        {"tap another: it turns on, the one on turns off", 0, -1, false, {true, false, false},
         {"Screen onChange tg_b off", "Screen onChange tg_a on"}},
        {"value set from code: one change each", -1, 2, true, {false, false, true},
         {"Screen onChange tg_a off", "Screen onChange tg_c on"}},
        {"set to what it is: nothing", -1, 2, true, {false, false, true}, {}},
        {"the one on set off from code: it stays on", -1, 2, false, {false, false, true}, {}},
    };
    // The rows build on one another, so their order matters. The second row starts with tg_b on;
    // tapping tg_a gives the states true, false, false, with the line for tg_b going off ahead of
    // the one for tg_a going on.
    for (const auto& row : rows)
    {
        // The index is turned back into the position used when the toggles were made: 0 gives
        // -150, 1 gives 0.
        if (row.tapped >= 0)
            Tap(float(row.tapped) * 150.0f - 150.0f, 0);
        else
            toggles[row.setFromCode]->set_value(row.value);
        EXPECT_EQ(states(), row.states) << row.name;
        EXPECT_EQ(changes(), row.changes) << row.name;
        // As with buttons, the current toggle is set for the callbacks alone and is null once the
        // change has been sent.
        EXPECT_EQ(uikit::UIToggle::current.Get(), nullptr) << row.name;
    }
    // With optionCanBeNone the one on may turn off; alone (group 0) a tap switches it either way.
    toggles[2]->optionCanBeNone = true;
    // tg_c is the one left on by the last row, so the whole group is now off. Its line is not
    // taken here and comes first in the final list.
    toggles[2]->set_value(false);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    // Out of the group, tg_a no longer has to stay on: the first tap turns it on and the second
    // turns it off, two changes after the one of tg_c.
    toggles[0]->group = 0;
    Tap(-150, 0);
    Tap(-150, 0);
    EXPECT_EQ(changes(), (std::vector<std::string>{"Screen onChange tg_c off", "Screen onChange tg_a on", "Screen onChange tg_a off"}));
}

// A group whose toggles all start off (the team screen's slots) stays all off: a tap on the first
// then turns it on and sends its change.
TEST_F(ControlTest, AToggleGroupThatStartsAllOffStaysOffUntilATap)
{
    Ref<WindowScript> screen = MakeScript("Screen");
    Ref<uikit::UIToggle> toggles[2];
    const char* names[2] = {"tg_a", "tg_b"};
    for (int i = 0; i < 2; ++i)
    {
        toggles[i] = Add<uikit::UIToggle>(MakeTarget(names[i], float(i) * 150.0f - 150.0f, 0, 100, 100, 1));
        toggles[i]->group = 8;
        EventDelegate::Add(toggles[i]->onChange, Call<&WindowScript::OnToggle>(screen));
    }
    // No toggle has startsActive set, and Start must not pick one on its own to fill the group.
    for (auto& toggle : toggles)
        toggle->Start();
    EXPECT_FALSE(toggles[0]->get_value());
    EXPECT_FALSE(toggles[1]->get_value());
    Tap(-150, 0);
    EXPECT_TRUE(toggles[0]->get_value());
    // There is just one line: no toggle was on before the tap, so none had to go off.
    EXPECT_EQ(TakeLines("Screen "), (std::vector<std::string>{"Screen onChange tg_a on"}));
}

TEST_F(ControlTest, AToggledOffsetPutsItsObjectAtTheOffsetOfItsToggleState)
{
    Ref<engine::GameObject> tab = MakeTarget("tg_tab", 0, 0, 100, 100, 1);
    Ref<uikit::UIToggle> toggle = Add<uikit::UIToggle>(tab);
    toggle->Start();
    Ref<uikit::UIToggledOffset> offset = Add<uikit::UIToggledOffset>(tab);
    offset->activateOffset = engine::Vector3{21, -65, 0};
    offset->deactivateOffset = engine::Vector3{0, -65, 0};
    // The object starts at (0, 0). Turning the toggle on puts it at x 21, and turning it off puts
    // it at x 0.
    toggle->set_value(true);
    EXPECT_EQ(tab->get_transform()->get_localPosition().x, 21.0f);
    toggle->set_value(false);
    EXPECT_EQ(tab->get_transform()->get_localPosition().x, 0.0f);
    // The offset is the position itself and is not added to the old one. Adding would have left x
    // at 21 and brought y to -130 after the two changes.
    EXPECT_EQ(tab->get_transform()->get_localPosition().y, -65.0f);
}

// Tabs of one group, each showing its page: the start state shows the page of the tab that starts
// on, and turning another on shows its page alone; a deactivate list goes the other way.
TEST_F(ControlTest, ToggledObjectsShowTheSelectedTabsPageAlone)
{
    Ref<engine::GameObject> tabs[2], pages[2];
    Ref<uikit::UIToggle> toggles[2];
    Ref<engine::GameObject> hint = MakeObject("hint", nullptr);
    for (int i = 0; i < 2; ++i)
    {
        tabs[i] = MakeTarget(i == 0 ? "tg_a" : "tg_b", 0, -65.0f * float(i), 100, 60, 1);
        pages[i] = MakeObject(i == 0 ? "page_a" : "page_b", nullptr);
        toggles[i] = Add<uikit::UIToggle>(tabs[i]);
        toggles[i]->group = 7;
        // Only tg_a starts on, so page_a is the page expected after Start.
        toggles[i]->startsActive = i == 0;
        Ref<uikit::UIToggledObjects> shows = Add<uikit::UIToggledObjects>(tabs[i]);
        // The activate list follows the toggle: its objects are active while the toggle is on and
        // inactive while it is off.
        shows->activate->Add(pages[i]);
        // The hint hangs on tg_b in the opposite sense: it is shown while tg_b is off and hidden
        // while tg_b is on.
        if (i == 1)
            shows->deactivate->Add(hint);
        // Enabled again once its lists are filled, as a prefab's fields are before it wakes.
        shows->set_enabled(false);
        shows->set_enabled(true);
    }
    // Start runs once both tabs have their lists, so the first state reaches the pages as well as
    // the toggles.
    for (auto toggle : toggles)
        toggle->Start();
    auto shown = [&] {
        return std::vector<bool>{pages[0]->get_activeSelf(), pages[1]->get_activeSelf(), hint->get_activeSelf()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    // Only tg_b is touched. The group turns tg_a off, and that change hides page_a, so a page is
    // hidden without a call of its own.
    toggles[1]->set_value(true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    toggles[0]->set_value(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
}

// A window's close button hides the window at every tap, however often it is shown again; one set
// to show its target shows it, and a destroyed target is no fault.
TEST_F(ControlTest, AnActivateOnClickSetsItsTargetAtEveryTap)
{
    Ref<engine::GameObject> window = MakeObject("ui_rank", nullptr);
    // The close button is not a child of the window, so it can still be tapped after the window is
    // hidden.
    Ref<engine::GameObject> close = MakeTarget("bt_exitRank", 0, 0, 48, 48, 1);
    Add<uikit::UIButton>(close);
    Ref<uikit::UIActivateOnClick> hides = Add<uikit::UIActivateOnClick>(close);
    // The state field is left alone here, and its default hides the target.
    hides->target = window;
    // The second pass shows that the component does not stop after its first click: the window is
    // made active again and the next tap has to hide it again.
    for (int shown = 0; shown < 2; ++shown)
    {
        window->SetActive(true);
        Tap(0, 0);
        EXPECT_FALSE(window->get_activeSelf()) << "tap " << shown + 1;
    }
    Ref<engine::GameObject> opener = MakeTarget("bt_rank", 200, 0, 48, 48, 1);
    Ref<uikit::UIActivateOnClick> shows = Add<uikit::UIActivateOnClick>(opener);
    shows->target = window;
    // With state true the same click activates the target. The window is hidden at this point,
    // after the loop, so the check sees a real change.
    shows->state = true;
    Tap(200, 0);
    EXPECT_TRUE(window->get_activeSelf());
    engine::Object::DestroyImmediate(window);
    // Both components now hold a destroyed target. Nothing is checked after these taps; they only
    // have to return.
    Tap(0, 0);
    Tap(200, 0);
}

TEST_F(ControlTest, ASliderClampsItsValueAndFollowsTheFinger)
{
    Ref<WindowScript> screen = MakeScript("Screen");
    // A bar 200 wide centred at the origin; the foreground is a plain widget drawn to the value.
    Ref<engine::GameObject> go = MakeTarget("sl_exp", 0, 0, 200, 20, 1);
    Ref<uikit::UISlider> slider = Add<uikit::UISlider>(go);
    slider->backgroundWidget = go->GetComponent<uikit::UIWidget>();
    Ref<uikit::UIWidget> fill = Add<uikit::UIWidget>(MakeObject("fill", go));
    // The fill starts at 200, the full length of the bar, and its width is then drawn from the
    // value: 0.5 gives 100 and 0.25 gives 50. At value 0 the table expects 2, not 0.
    fill->set_width(200);
    slider->foregroundWidget = fill;
    EventDelegate::Add(slider->onChange, Call<&WindowScript::OnBar>(screen));
    auto changes = [&] { return TakeLines("Screen "); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float set, expected;
        int width;
        std::vector<std::string> changes;
    } rows[] = {
        {0.5f, 0.5f, 100, {"Screen onChange sl_exp 0.5"}},
        {1.7f, 1.0f, 200, {"Screen onChange sl_exp 1"}},
        {1.7f, 1.0f, 200, {}},
        {-1.0f, 0.0f, 2, {"Screen onChange sl_exp 0"}},
        {nan, 0.0f, 2, {}},
        {0.25f, 0.25f, 50, {"Screen onChange sl_exp 0.25"}},
    };
    // The rows run in order, and a change is sent only when the stored value moves. 1.7 is clamped
    // to 1 and sends a change once; the same 1.7 again sends none. NaN reads back as 0, which the
    // row before had already set, so it sends none either.
    for (const auto& row : rows)
    {
        slider->set_value(row.set);
        EXPECT_EQ(slider->get_value(), row.expected) << row.set;
        EXPECT_EQ(fill->get_width(), row.width) << row.set;
        EXPECT_EQ(changes(), row.changes) << row.set;
        EXPECT_EQ(uikit::UIProgressBar::current.Get(), nullptr);
    }
    // The finger: pressed at three quarters, dragged past the end, then before the start.
    Touch(0, TouchPhase::Began, 50, 0);
    // The bar runs from -100 to 100, so x 50 is (50 + 100) / 200 = 0.75. The press alone sets the
    // value, before any move.
    EXPECT_FLOAT_EQ(slider->get_value(), 0.75f);
    Touch(0, TouchPhase::Moved, 400, 0);
    EXPECT_FLOAT_EQ(slider->get_value(), 1.0f) << "a drag past the end clamps";
    // x -400 works out at (-400 + 100) / 200 = -1.5, which is clamped to 0.
    Touch(0, TouchPhase::Moved, -400, 0);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.0f);
    Touch(0, TouchPhase::Ended, -400, 0);
    // Four touch events give three changes, because the release happens where the value is already
    // 0.
    EXPECT_EQ(changes(), (std::vector<std::string>{"Screen onChange sl_exp 0.75", "Screen onChange sl_exp 1",
                                                   "Screen onChange sl_exp 0"}));
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1. The value 0.3 is 1.2 quarters, and the nearest
    // step is 0.25.
    slider->numberOfSteps = 5;
    slider->set_value(0.3f);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.25f) << "five steps";
}

TEST_F(ControlTest, AProgressBarFillsAFilledSprite)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"bar"});
    Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), atlas, "bar", 0);
    // With a filled sprite in front, the bar drives the fill amount and not the width.
    sprite->set_type(uikit::UISprite::Type::Filled);
    Ref<uikit::UIProgressBar> bar = Add<uikit::UIProgressBar>(MakeObject("proBar"));
    bar->foregroundWidget = sprite;
    // Filling from the right is done by inverting the sprite's fill, which the last check reads
    // back.
    bar->fillDirection = uikit::UIProgressBar::FillDirection::RightToLeft;
    bar->set_value(3.0f);
    EXPECT_EQ(bar->get_value(), 1.0f);
    bar->set_value(0.4f);
    EXPECT_FLOAT_EQ(sprite->get_fillAmount(), 0.4f);
    EXPECT_TRUE(sprite->get_invert());
}

TEST_F(ControlTest, ATextFieldTakesTypingBackspacesPasteAndInputMethodText)
{
    Ref<WindowScript> screen = MakeScript("Screen");
    Ref<uikit::UIInput> input = Add<uikit::UIInput>(MakeObject("input_name"));
    input->label = Add<uikit::UILabel>(MakeObject("label", input->get_gameObject()));
    EventDelegate::Add(input->onChange, Call<&WindowScript::OnInput>(screen));
    const struct
    {
        const char* name;
        const char* typed;
        // 0 means no limit.
        int limit;
        // The literals are split after a hex escape because letters such as "ab" are hex digits
        // too and would otherwise be read as part of the escape.
        const char* value;
    } rows[] = {
        {"typing", "abc", 0, "abc"},
        {"a code point outside the BMP", "\xF0\x9F\x98\x80", 0, "abc\xF0\x9F\x98\x80"},
        {"backspace removes it whole", "\b", 0, "abc"},
        {"backspaces past the start", "\b\b\b\b\b", 0, ""},
        {"input method text, committed", "\xE4\xB8\xAD\xE6\x96\x87", 0, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"a paste: line breaks and control characters dropped", "\bab\ncd\x01\te", 0, "\xE4\xB8\xAD" "ab" "cde"},
        {"the limit cuts the rest", "fghij", 8, "\xE4\xB8\xAD" "abcdefg"},
        {"the limit never halves a code point", "\b\xF0\x9F\x98\x80", 8, "\xE4\xB8\xAD" "abcdef"},
    };
    // Each row types into the text left by the row before. The limit counts UTF-16 units: in the
    // last row the backspace leaves seven, the typed code point needs two, and nine is over 8, so
    // it is dropped whole.
    for (const auto& row : rows)
    {
        input->characterLimit = row.limit;
        input->Insert(Text(row.typed));
        EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), row.value) << row.name;
        EXPECT_EQ(tavrec::vm::String::ToUtf8(input->label->get_text()), row.value) << row.name;
    }
    // One Insert sends one change, however many characters it adds or removes, so eight rows give
    // eight lines.
    EXPECT_EQ(TakeLines().size(), std::size(rows)) << "a change each";
    input->characterLimit = 0;
    // A value set from code is cleaned like typed text: the line break is dropped.
    input->set_value(Text("from\ncode"));
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "fromcode");
    // Null is taken as the empty text and still sends a change, which is why the last expected
    // line ends right after "onInput ".
    input->set_value(nullptr);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(input->get_value()), "");
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Screen onInput fromcode", "Screen onInput "}));
}
}
}
