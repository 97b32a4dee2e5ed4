// The interactive controls: a selectable's defaults, its states from event sequences and the looks
// that show them, the canvas-group walk, navigation between controls, and the button's click and
// submit.

#include "Managed/Engine/Attributes/Attributes.tav.h"
#include "Managed/Engine/Events/Events.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/Button.tav.h"
#include "Managed/UI/Controls/InputField/InputField.tav.h"
#include "Managed/UI/Controls/ScrollRect.tav.h"
#include "Managed/UI/Controls/Scrollbar.tav.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Controls/Slider.tav.h"
#include "Managed/UI/Controls/Toggle.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/EventTrigger.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"
#include "Managed/UI/EventSystems/PhysicsRaycasters.tav.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.tav.h"
#include "Managed/UI/EventSystems/TouchInputModule.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Masking.tav.h"
#include "Managed/UI/Graphics/RawImage.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "tests/UIToolkit/ControlTestScripts.h"
#include "tests/UIToolkit/GraphicTestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/icalls/MemberLookupCalls.h"
#include "libtavrec/vm/Exception.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using ui::Button;
using ui::ColorBlock;
using ui::Navigation;
using ui::Scrollbar;
using ui::Selectable;
using ui::Slider;
using ui::Toggle;
using ui::ToggleGroup;

constexpr float kHighlighted = 245 / 255.0f;
constexpr float kPressed = 200 / 255.0f;
constexpr float kDisabledAlpha = 128 / 255.0f;

// Base fixture for the control tests: it adds an event system and a clock under the test's control
// to the graphic fixture. Tests build a control with Control(), send it events made by Pointer(),
// Move() or Base() straight through ExecuteEvents, advance time with Step() and read the resulting
// tint with Shown(). No input module takes part, so an event reaches a control just when a test
// sends it.
class ControlTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // With a fixed step the elapsed time depends on the number of Step() calls and not on the
        // machine: a fade of 0.1 s is over after two steps, and the tests allow three or four.
        GetTimeManager().SetFixedFrameStep(0.05f);
        GetTimeManager().SetTimeScale(1);
        for (int i = 0; i < 3; ++i)
            Step();
        m_Host = MakeObject("EventSystem");
        m_System = Add<EventSystem>(m_Host.Get());
    }
    void TearDown() override
    {
        m_System = nullptr;
        m_Host = nullptr;
        // The time manager is shared between tests and several of them end at a time scale of 0,
        // so both settings are put back here. A step or scale left over would change the timing of
        // whatever runs next.
        GetTimeManager().SetTimeScale(1);
        GetTimeManager().SetFixedFrameStep(0);
        GraphicTest::TearDown();
    }
    // One frame of 0.05 s: the clock, then the coroutines' next steps.
    static void Step()
    {
        GetTimeManager().Update();
        // Runs the calls due at the dynamic frame rate and not those waiting for the end of a
        // frame. A test of a coroutine that waits for the latter needs ScrollbarTest::Frame
        // instead.
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
    // A control of class T on a 100 x 50 graphic at x, y; fades are instant unless fade is given.
    template <class T>
    Ref<T> Control(const char* name, float x = 0, float y = 0, float fade = 0, engine::GameObject* parent = nullptr)
    {
        // The graphic is made before the control because nothing here assigns a target graphic:
        // the control takes the one on its own object, and Shown() relies on finding it there.
        Ref<PlainGraphic> graphic = MakeGraphicOf<PlainGraphic>(name, parent, 100, 50, engine::Vector2{0.5f, 0.5f});
        graphic->get_rectTransform()->set_anchoredPosition(engine::Vector2{x, y});
        Ref<T> control = Add<T>(graphic->get_gameObject().Get());
        // The colour block is a local copy, so the new duration counts once set_colors hands the
        // block back. The same get, change, set pattern applies to the navigation settings further
        // down.
        ColorBlock colors = control->get_colors();
        colors.set_fadeDuration(fade);
        control->set_colors(colors);
        return control;
    }
    static engine::Color Shown(Selectable* control)
    {
        // Reads the canvas renderer's colour, which is where a tint ends up, and not the colour
        // set on the graphic. The control must have a target graphic: there is no check for null.
        return Ref<ui::Graphic>(control->get_targetGraphic())->get_canvasRenderer()->GetColor();
    }
    Ref<PointerEventData> Pointer(PointerEventData::InputButton button, engine::GameObject* press)
    {
        // New event data on each call, so nothing carries over from one event to the next. The
        // press argument stands for the object the pointer went down on, and null means that no
        // press is under way. The position is left for the caller to set.
        Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get()));
        data->set_button(button);
        data->set_pointerPress(press);
        return data;
    }
    Ref<AxisEventData> Move(MoveDirection dir)
    {
        // Carries the direction alone; no move vector is filled in, so a handler tested with this
        // data has to work from the direction.
        Ref<AxisEventData> data = tavrec::vm::New<AxisEventData>(Ref<EventSystem>(m_System.Get()));
        data->set_moveDir(dir);
        return data;
    }
    Ref<BaseEventData> Base() { return tavrec::vm::New<BaseEventData>(Ref<EventSystem>(m_System.Get())); }
    Ref<engine::GameObject> Selected() { return m_System->get_currentSelectedGameObject(); }

    // Fields are held as roots while locals are plain Refs. Where a Ref is wanted, a field is
    // passed on in the form Ref<EventSystem>(m_System.Get()).
    tavrec::gc::Root<engine::GameObject> m_Host;
    tavrec::gc::Root<EventSystem> m_System;
};

void ExpectColor(const engine::Color& got, const engine::Color& expected, const std::string& what)
{
    // The tolerance of 1e-5 absorbs float rounding yet is far below one 8-bit step, 1/255 or about
    // 0.0039, so tints that lie one step apart still count as different.
    EXPECT_NEAR(got.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, expected.a, 1e-5f) << what;
}

TEST_F(ControlTest, ANewSelectableHasItsDefaults)
{
    // Built without Control(), which would add a graphic and change the fade duration. Both are
    // among the defaults checked here.
    Ref<Selectable> control = Add<Selectable>(MakeObject("plain").Get());
    ColorBlock colors = control->get_colors();
    ExpectColor(colors.get_normalColor(), {1, 1, 1, 1}, "normal");
    ExpectColor(colors.get_highlightedColor(), {kHighlighted, kHighlighted, kHighlighted, 1}, "highlighted");
    ExpectColor(colors.get_pressedColor(), {kPressed, kPressed, kPressed, 1}, "pressed");
    ExpectColor(colors.get_disabledColor(), {kPressed, kPressed, kPressed, kDisabledAlpha}, "disabled");
    EXPECT_EQ(colors.get_colorMultiplier(), 1);
    EXPECT_FLOAT_EQ(colors.get_fadeDuration(), 0.1f);
    EXPECT_EQ(control->get_navigation().get_mode(), Navigation::Mode::Automatic);
    EXPECT_EQ(control->get_transition(), Selectable::Transition::ColorTint);
    EXPECT_TRUE(control->get_interactable());
    Ref<ui::AnimationTriggers> triggers = control->get_animationTriggers();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(triggers->get_normalTrigger().Get()), "Normal");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(triggers->get_highlightedTrigger().Get()), "Highlighted");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(triggers->get_pressedTrigger().Get()), "Pressed");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(triggers->get_disabledTrigger().Get()), "Disabled");
    EXPECT_EQ(control->get_targetGraphic().Get(), nullptr) << "no graphic on its object";
    // The list is static, shared by all selectables. A count of exactly 1 therefore also shows
    // that no control of an earlier test is still registered. It is an assert because the count
    // after disabling means nothing without it.
    ASSERT_EQ(Selectable::get_allSelectables()->Count(), 1);
    control->set_enabled(false);
    EXPECT_EQ(Selectable::get_allSelectables()->Count(), 0);
}

// The authoring tool's component menu lists the controls, graphics and event components under
// these paths, in this order (0 where none is given).
TEST_F(ControlTest, EachComponentHasItsComponentMenuPathAndOrder)
{
    const struct
    {
        // A pointer to the function that yields the type object, not the object itself, so a type
        // is looked up when its row is checked and not while the table is built.
        tavrec::vm::corlib::SystemType* (*type)();
        const char* path;
        int32_t order;
    } cases[] = {
        {&engine::TypeObjectOf<ui::Button>, "UI/Button", 30},         {&engine::TypeObjectOf<ui::InputField>, "UI/Input Field", 31},
        {&engine::TypeObjectOf<ui::Scrollbar>, "UI/Scrollbar", 32},   {&engine::TypeObjectOf<ui::ScrollRect>, "UI/Scroll Rect", 33},
        {&engine::TypeObjectOf<ui::Slider>, "UI/Slider", 34},         {&engine::TypeObjectOf<ui::Toggle>, "UI/Toggle", 35},
        {&engine::TypeObjectOf<ui::ToggleGroup>, "UI/Toggle Group", 36}, {&engine::TypeObjectOf<Selectable>, "UI/Selectable", 70},
        {&engine::TypeObjectOf<ui::Image>, "UI/Image", 10},           {&engine::TypeObjectOf<ui::Text>, "UI/Text", 11},
        {&engine::TypeObjectOf<ui::RawImage>, "UI/Raw Image", 12},    {&engine::TypeObjectOf<ui::Mask>, "UI/Mask", 13},
        {&engine::TypeObjectOf<EventSystem>, "Event/Event System", 0},
        {&engine::TypeObjectOf<EventTrigger>, "Event/Event Trigger", 0},
        {&engine::TypeObjectOf<StandaloneInputModule>, "Event/Standalone Input Module", 0},
        {&engine::TypeObjectOf<TouchInputModule>, "Event/Touch Input Module", 0},
        {&engine::TypeObjectOf<PhysicsRaycaster>, "Event/Physics Raycaster", 0},
        {&engine::TypeObjectOf<Physics2DRaycaster>, "Event/Physics 2D Raycaster", 0},
        {&engine::TypeObjectOf<ui::GraphicRaycaster>, "Event/Graphic Raycaster", 0},
    };
    for (const auto& c : cases)
    {
        // The lookup is filtered by AddComponentMenu, so a length of 1 means the type has exactly
        // one such attribute. The static cast of element 0 below rests on that filter, and the
        // assert on the length keeps an empty array from being indexed.
        auto found = Ref<tavrec::vm::ArrayOf<TavrecObjectHeader*>>(reinterpret_cast<tavrec::vm::ArrayOf<TavrecObjectHeader*>*>(
            tavrec::icalls::MemberLookupCalls::GetCustomAttributesInternal(c.type(), engine::TypeObjectOf<engine::AddComponentMenu>(), false)));
        ASSERT_EQ(found->Length(), 1) << c.path;
        Ref<engine::AddComponentMenu> menu = static_cast<engine::AddComponentMenu*>(found->Get(0));
        EXPECT_EQ(tavrec::vm::String::ToUtf8(StringRef(menu->m_AddComponentMenu).Get()), c.path);
        EXPECT_EQ(menu->m_Ordering, c.order) << c.path;
    }
}

TEST_F(ControlTest, OneSelectableOfAnyClassPerGameObject)
{
    Ref<engine::GameObject> go = MakeObject("Controls");
    // The conversion to bool is how a failed add shows: the result of AddComponent converts to
    // false. The first add is asserted, since without a Toggle in place the Button would have
    // nothing to conflict with.
    ASSERT_TRUE(engine::Object::op_Implicit(go->AddComponent(engine::TypeObjectOf<Toggle>())));
    // The capture starts after the Toggle was added, so the message it finds must come from the
    // second add. Toggle and Button are different classes; the limit applies through the
    // Selectable base they share.
    ovrintest::LogCapture log;
    EXPECT_FALSE(engine::Object::op_Implicit(go->AddComponent(engine::TypeObjectOf<Button>())));
    EXPECT_TRUE(log.HasMessageContaining("A GameObject can only contain one 'Selectable' component")) << log.ConsoleText();
}

TEST_F(ControlTest, EventSequencesGiveTheirStates)
{
    enum Event
    {
        Enter,
        Exit,
        Down,
        Up,
        RightDown,
        MiddleDown,
        Deselect,
    };
    const float normal = 1;
    // Two things keep a control highlighted: the pointer over it and its being selected. A left
    // press selects it, so after enter, down, exit, up the pointer is gone but the tint stays at
    // 0.961 until a deselect. With navigation mode None the press does not select, and the same
    // four events end at normal. Right and middle presses neither select nor show the pressed
    // tint.
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        // Red alone tells the states apart here, at 1, 0.961 and 0.784. Disabled shares its red
        // with pressed, but no row disables the control.
        float shown; // the tint's red channel
        bool selectedAfter;
        Navigation::Mode mode = Navigation::Mode::Automatic;
    } cases[] = {
        {"enter", {Enter}, kHighlighted, false},
        {"enter down", {Enter, Down}, kPressed, true},
        {"down, exit while down", {Enter, Down, Exit}, kHighlighted, true},
        {"release outside while selected", {Enter, Down, Exit, Up}, kHighlighted, true},
        {"release outside, deselected", {Enter, Down, Exit, Up, Deselect}, normal, false},
        {"release over it", {Enter, Down, Up}, kHighlighted, true},
        {"enter exit", {Enter, Exit}, normal, false},
        {"right button", {Enter, RightDown}, kHighlighted, false},
        {"middle button", {Enter, MiddleDown}, kHighlighted, false},
        {"press with navigation None", {Enter, Down}, kPressed, false, Navigation::Mode::None},
        {"release outside with navigation None", {Enter, Down, Exit, Up}, normal, false, Navigation::Mode::None},
    };
    for (const Case& c : cases)
    {
        // A new control for each row, so no hover or press state comes over from the row before.
        Ref<Selectable> control = Control<Selectable>(c.name);
        Navigation navigation = control->get_navigation();
        navigation.set_mode(c.mode);
        control->set_navigation(navigation);
        Ref<engine::GameObject> go = control->get_gameObject();
        // Whether the left button is held in this sequence. Enter and exit pass it on as the
        // pointer's pressed object, which lets a control tell a pointer dragged off it from one
        // that is merely passing.
        bool down = false;
        for (Event event : c.events)
        {
            switch (event)
            {
            case Enter:
                ExecuteEvents::Execute<IPointerEnterHandler>(go.Get(), Pointer(PointerEventData::InputButton::Left, down ? go.Get() : nullptr).Get(),
                                                             ExecuteEvents::get_pointerEnterHandler());
                break;
            case Exit:
                ExecuteEvents::Execute<IPointerExitHandler>(go.Get(), Pointer(PointerEventData::InputButton::Left, down ? go.Get() : nullptr).Get(),
                                                            ExecuteEvents::get_pointerExitHandler());
                break;
            case Down:
                // Set before later events are built: in enter, down, exit the exit has to carry
                // this object as the one pressed.
                down = true;
                ExecuteEvents::Execute<IPointerDownHandler>(go.Get(), Pointer(PointerEventData::InputButton::Left, go.Get()).Get(),
                                                            ExecuteEvents::get_pointerDownHandler());
                break;
            case Up:
                down = false;
                // The release names the control as the pressed object even though the flag is
                // already cleared, because an up event goes to the object that got the down event,
                // wherever the pointer is by then.
                ExecuteEvents::Execute<IPointerUpHandler>(go.Get(), Pointer(PointerEventData::InputButton::Left, go.Get()).Get(),
                                                          ExecuteEvents::get_pointerUpHandler());
                break;
            case RightDown:
            case MiddleDown:
                // These leave the flag alone, so an enter or exit added after one of them in a row
                // would report no press.
                ExecuteEvents::Execute<IPointerDownHandler>(
                    go.Get(),
                    Pointer(event == RightDown ? PointerEventData::InputButton::Right : PointerEventData::InputButton::Middle, go.Get()).Get(),
                    ExecuteEvents::get_pointerDownHandler());
                break;
            case Deselect:
                // Goes through the event system and not through a deselect handler, so the
                // recorded selection and the control's own state change together.
                m_System->SetSelectedGameObject(nullptr);
                break;
            }
        }
        EXPECT_NEAR(Shown(control.Get()).r, c.shown, 1e-5f) << c.name;
        EXPECT_EQ(Selected().Get() == go.Get(), c.selectedAfter) << c.name;
        // Clears the selection while the control is still active, then takes the control out of
        // play. Otherwise the next row would start with something selected, and two controls would
        // lie at the same place.
        m_System->SetSelectedGameObject(nullptr);
        control->get_gameObject()->SetActive(false);
    }
}

TEST_F(ControlTest, CanvasGroupsAboveDecideWhetherTheControlMayBeUsed)
{
    struct Group
    {
        int level; // 0 the parent, 1 the grandparent
        bool interactable, ignoreParents;
    };
    // Groups are consulted from the parent upwards. One that is not interactable makes the control
    // unusable, and one that ignores its parents ends the walk after its own flag has counted. So
    // {0, true, true} under a blocking grandparent gives usable, while {0, false, true} gives
    // unusable: ignoring the parents does not cancel the group's own answer.
    struct Case
    {
        const char* name;
        std::vector<Group> groups;
        bool usable;
    } cases[] = {
        {"no groups", {}, true},
        {"a non-interactable parent", {{0, false, false}}, false},
        {"a non-interactable grandparent", {{1, false, false}}, false},
        {"a parent ignoring the grandparent", {{0, true, true}, {1, false, false}}, true},
        {"a non-interactable parent that ignores its parents", {{0, false, true}}, false},
        {"a non-interactable grandparent above an interactable parent", {{0, true, false}, {1, false, false}}, false},
    };
    for (const Case& c : cases)
    {
        Ref<engine::GameObject> grandparent = MakeObject("grandparent");
        Ref<engine::GameObject> parent = MakeObject("parent", grandparent.Get());
        // The control exists, and shows its normal tint, before any group is added. The tint
        // checked at the end of the loop is therefore the result of a change and not of how the
        // control started out.
        Ref<Selectable> control = Control<Selectable>(c.name, 0, 0, 0, parent.Get());
        for (const Group& group : c.groups)
        {
            ::CanvasGroup* native = Native<::CanvasGroup>(Add<engine::CanvasGroup>(group.level == 0 ? parent.Get() : grandparent.Get()).Get());
            // The flags are set on the native group behind the managed component, ignoreParents
            // first, so both hold before the notification below.
            native->SetIgnoreParentGroups(group.ignoreParents);
            native->SetInteractable(group.interactable);
        }
        ::CanvasGroup* any = c.groups.empty() ? nullptr : Native<::CanvasGroup>(
            (c.groups[0].level == 0 ? parent : grandparent)->GetComponent(engine::TypeObjectOf<engine::CanvasGroup>()).Get());
        // One notification after all flags are set, sent from the first group of the row. In the
        // grandparent row it has to travel down two levels to reach the control. Without groups
        // there is nothing to notify.
        if (any != nullptr)
            any->NotifyCanvasGroupChanged();
        EXPECT_EQ(control->IsInteractable(), c.usable) << c.name;
        // The fade is 0, so the tint follows the notification at once and no Step() is needed:
        // alpha is 1 when usable and about 0.502 when not.
        EXPECT_NEAR(Shown(control.Get()).a, c.usable ? 1 : kDisabledAlpha, 1e-5f) << c.name;
    }
}

TEST_F(ControlTest, TintsFollowTheMultiplierTheComponentsLifeAndUnscaledTime)
{
    // A multiplier of 2 doubles every channel, alpha too.
    Ref<Selectable> doubled = Control<Selectable>("doubled");
    ColorBlock colors = doubled->get_colors();
    // Chosen so that doubling stays within 1: 0.25, 0.5, 0.125, 0.5 become 0.5, 1, 0.25, 1. No
    // channel would need clamping, and the different values would reveal swapped channels.
    colors.set_normalColor({0.25f, 0.5f, 0.125f, 0.5f});
    colors.set_colorMultiplier(2);
    doubled->set_colors(colors);
    ExpectColor(Shown(doubled.Get()), {0.5f, 1, 0.25f, 1}, "doubled");
    // Disabling shows white at once, whatever the normal tint; enabling shows the tint again at once.
    doubled->set_enabled(false);
    ExpectColor(Shown(doubled.Get()), {1, 1, 1, 1}, "disabled");
    doubled->set_enabled(true);
    ExpectColor(Shown(doubled.Get()), {0.5f, 1, 0.25f, 1}, "enabled again");

    // Enabling a control that cannot be used shows the disabled tint at once, not as a fade.
    Ref<Selectable> off = Control<Selectable>("off", 0, 0, 0.1f);
    // The flag changes while the component is disabled, so the transition can come only from
    // enabling it again. No Step() follows: if enabling began the 0.1 s fade instead of jumping,
    // alpha would not yet have reached 0.502.
    off->set_enabled(false);
    off->set_interactable(false);
    off->set_enabled(true);
    EXPECT_NEAR(Shown(off.Get()).a, kDisabledAlpha, 1e-5f);

    // Setting interactable to false fades over 0.1 s of unscaled time, at a time scale of 0.
    Ref<Selectable> fading = Control<Selectable>("fading", 0, 0, 0.1f);
    // From here scaled time stands still, and a fade that ran on it would never end. Unscaled time
    // still moves by 0.05 s with each Step().
    GetTimeManager().SetTimeScale(0);
    fading->set_interactable(false);
    // Alpha starts at 1 and ends at 0.502; being above 0.602 straight after the call shows that
    // the fade has most of its way still to go.
    EXPECT_GT(Shown(fading.Get()).a, kDisabledAlpha + 0.1f) << "not at once";
    // Four steps make 0.2 s, twice the length of the fade.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_NEAR(Shown(fading.Get()).a, kDisabledAlpha, 1e-5f);

    // Inactive in the hierarchy: a change is recorded and shows nothing until the object is active again.
    Ref<Selectable> hidden = Control<Selectable>("hidden");
    hidden->get_gameObject()->SetActive(false);
    // With a fade of 0 an active control would show the change within this call. Alpha still at 1
    // on the next line is thus down to the inactive object and not to a fade under way.
    hidden->set_interactable(false);
    EXPECT_NEAR(Shown(hidden.Get()).a, 1, 1e-5f);
    hidden->get_gameObject()->SetActive(true);
    EXPECT_NEAR(Shown(hidden.Get()).a, kDisabledAlpha, 1e-5f);
}

TEST_F(ControlTest, OutOfRangeTransitionsShowNothingAndSpriteSwapNeedsAnImage)
{
    Ref<Selectable> odd = Control<Selectable>("odd");
    // 9 is no member of the enum; it stands for a value that can arrive through a cast or stored
    // data. The pointer enter that follows would give a red of 0.961 under a colour tint, while 1
    // means the tint was left alone.
    odd->set_transition(static_cast<Selectable::Transition>(9));
    ExecuteEvents::Execute<IPointerEnterHandler>(odd->get_gameObject().Get(), Pointer(PointerEventData::InputButton::Left, nullptr).Get(), ExecuteEvents::get_pointerEnterHandler());
    EXPECT_NEAR(Shown(odd.Get()).r, 1, 1e-5f) << "no transition";
    // A sprite swap on a graphic that is not an image changes nothing and raises nothing.
    Ref<Selectable> swap = Control<Selectable>("swap");
    // Control() puts a PlainGraphic under the control, which is why get_image returns null here
    // and there is nothing to swap a sprite on.
    swap->set_transition(Selectable::Transition::SpriteSwap);
    ExecuteEvents::Execute<IPointerEnterHandler>(swap->get_gameObject().Get(), Pointer(PointerEventData::InputButton::Left, nullptr).Get(), ExecuteEvents::get_pointerEnterHandler());
    EXPECT_EQ(swap->get_image().Get(), nullptr);
    // An animation transition without an animator does nothing.
    Ref<Selectable> animated = Control<Selectable>("animated");
    // The object was given a graphic and a control but no animator, so the trigger for the
    // highlighted state has no receiver.
    animated->set_transition(Selectable::Transition::Animation);
    ExecuteEvents::Execute<IPointerEnterHandler>(animated->get_gameObject().Get(), Pointer(PointerEventData::InputButton::Left, nullptr).Get(), ExecuteEvents::get_pointerEnterHandler());
    EXPECT_EQ(animated->get_animator().Get(), nullptr);
}

TEST_F(ControlTest, NavigationStepsToTheBestScoredNeighbour)
{
    // Three controls in a row, 100 apart, which is also their width. The list of moves below is
    // one continuous walk along that row.
    Ref<Selectable> a = Control<Selectable>("A", 0);
    Ref<Selectable> b = Control<Selectable>("B", 100);
    Control<Selectable>("C", 200);
    m_System->SetSelectedGameObject(a->get_gameObject());
    // Each row starts from where the one before ended, so rows cannot be reordered. The second
    // move right from B reaches C, and the third finds nothing beyond C and leaves the selection
    // there. The move left from C gives B and not A, since both lie in line and B is nearer.
    const struct
    {
        MoveDirection dir;
        const char* expected;
    } steps[] = {
        {MoveDirection::Right, "B"}, {MoveDirection::Right, "C"}, {MoveDirection::Right, "C"},
        {MoveDirection::Up, "C"},    {MoveDirection::None, "C"},  {MoveDirection::Left, "B"},
    };
    for (const auto& step : steps)
    {
        // Sent to whatever is selected at that moment, since a real move event goes to the current
        // selection and the control there picks its neighbour.
        ExecuteEvents::Execute<IMoveHandler>(Selected().Get(), Move(step.dir).Get(), ExecuteEvents::get_moveHandler());
        EXPECT_EQ(tavrec::vm::String::ToUtf8(Selected()->get_name().Get()), step.expected) << static_cast<int>(step.dir);
    }
    EXPECT_EQ(b->FindSelectableOnUp().Get(), nullptr);
    EXPECT_EQ(a->FindSelectableOnLeft().Get(), nullptr) << "behind the edge point";
}

TEST_F(ControlTest, NavigationScoresModesAndLinks)
{
    // Nearer and slightly above beats farther in line: cosine over distance.
    Ref<Selectable> from = Control<Selectable>("from", 0);
    // Even taken centre to centre the near one wins clearly: its cosine is 150/155 or about 0.97,
    // divided by a distance of 155 this gives about 0.0062, against 1/400 = 0.0025 for the far
    // one.
    Ref<Selectable> farInLine = Control<Selectable>("far", 400);
    Ref<Selectable> nearAbove = Control<Selectable>("near", 150, 40);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), nearAbove.Get());
    // Both leave the search here. Left active, either could be the answer in the steps that
    // follow, whose controls also stand to the right.
    farInLine->get_gameObject()->SetActive(false);
    nearAbove->get_gameObject()->SetActive(false);

    // Equal scores: the one enabled first.
    Ref<Selectable> upper = Control<Selectable>("upper", 150, 30);
    Ref<Selectable> lower = Control<Selectable>("lower", 150, -30);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), upper.Get());
    // Takes the winner out without deactivating it. The search then returns the lower one, and
    // once that has mode None as well neither candidate is left and the result is null.
    upper->set_interactable(false);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), lower.Get()) << "a control that cannot be used is skipped";
    Navigation none = lower->get_navigation();
    none.set_mode(Navigation::Mode::None);
    lower->set_navigation(none);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), nullptr) << "mode None is never found";
    upper->get_gameObject()->SetActive(false);
    lower->get_gameObject()->SetActive(false);

    // Horizontal only: no up or down, yet found by others' vertical search.
    Ref<Selectable> below = Control<Selectable>("below", 0, -100);
    // The mode restricts the searches a control makes itself. It does not hide the control from
    // others, which the search upwards from the control below confirms; mode None is what does
    // that.
    Navigation horizontal = from->get_navigation();
    horizontal.set_mode(Navigation::Mode::Horizontal);
    from->set_navigation(horizontal);
    EXPECT_EQ(from->FindSelectableOnDown().Get(), nullptr);
    EXPECT_EQ(below->FindSelectableOnUp().Get(), from.Get());

    // Explicit with a null link does nothing, even with a control to the right.
    Control<Selectable>("right", 150);
    // In explicit mode the links are the whole answer. The right link stays null although a
    // control stands at 150, where the scored search would have found it.
    Navigation links = from->get_navigation();
    links.set_mode(Navigation::Mode::Explicit);
    links.set_selectOnDown(below);
    from->set_navigation(links);
    EXPECT_EQ(from->FindSelectableOnRight().Get(), nullptr);
    EXPECT_EQ(from->FindSelectableOnDown().Get(), below.Get());
    // Following a link makes no check that its target is usable, unlike the scored search, which
    // passed over the non-interactable control above.
    below->set_interactable(false);
    m_System->SetSelectedGameObject(from->get_gameObject());
    ExecuteEvents::Execute<IMoveHandler>(from->get_gameObject().Get(), Move(MoveDirection::Down).Get(), ExecuteEvents::get_moveHandler());
    EXPECT_EQ(Selected().Get(), below->get_gameObject().Get()) << "an explicit link selects a control that cannot be used";

    // A control turned 90 degrees: its right is the world's up.
    Ref<Selectable> turned = Control<Selectable>("turned", 0, -300);
    Ref<Selectable> above = Control<Selectable>("above", 0, -200);
    Control<Selectable>("beside", 120, -300);
    turned->get_transform()->set_rotation(engine::Quaternion::Euler(0, 0, 90));
    EXPECT_EQ(turned->FindSelectableOnRight().Get(), above.Get());
}

TEST_F(ControlTest, AButtonClicksOnceOnTheLeftButtonAndWhileUsable)
{
    Ref<Button> button = Control<Button>("button");
    // The counter sits on an object of its own, so the button's object carries no handler apart
    // from the button's.
    Ref<ClickCounter> counter = Add<ClickCounter>(MakeObject("counter").Get());
    button->get_onClick()->AddListener(ovrinengine::events::OvrinAction::New<&ClickCounter::OnClick>(counter).Get());
    Ref<engine::GameObject> go = button->get_gameObject();
    const struct
    {
        PointerEventData::InputButton pressed;
        bool interactable;
        int clicks;
    } cases[] = {
        {PointerEventData::InputButton::Left, true, 1},
        {PointerEventData::InputButton::Right, true, 0},
        {PointerEventData::InputButton::Middle, true, 0},
        {PointerEventData::InputButton::Left, false, 0},
    };
    for (const auto& c : cases)
    {
        // Reset for each row, as the same counter and button serve them all; the expected numbers
        // are clicks per row and not a running total.
        counter->clicks = 0;
        button->set_interactable(c.interactable);
        // The click is sent without a press and release before it. The result thus depends on two
        // things alone, the button named in the event and whether the control is usable.
        ExecuteEvents::Execute<IPointerClickHandler>(go.Get(), Pointer(c.pressed, go.Get()).Get(), ExecuteEvents::get_pointerClickHandler());
        EXPECT_EQ(counter->clicks, c.clicks) << static_cast<int>(c.pressed) << c.interactable;
    }
}

TEST_F(ControlTest, ASubmitClicksShowsPressedAndReturnsAfterTheFadeInUnscaledTime)
{
    Ref<Button> button = Control<Button>("button", 0, 0, 0.1f);
    Ref<ClickCounter> counter = Add<ClickCounter>(MakeObject("counter").Get());
    button->get_onClick()->AddListener(ovrinengine::events::OvrinAction::New<&ClickCounter::OnClick>(counter).Get());
    Ref<engine::GameObject> go = button->get_gameObject();
    // At a scale of 0 the wait and the fade back must run on unscaled time, or the button would
    // keep its pressed look for as long as the game is paused.
    GetTimeManager().SetTimeScale(0);
    ExecuteEvents::Execute<ISubmitHandler>(go.Get(), tavrec::vm::New<BaseEventData>(Ref<EventSystem>(m_System.Get())).Get(),
                                           ExecuteEvents::get_submitHandler());
    EXPECT_EQ(counter->clicks, 1);
    // No Step() has run, so the first part of the fade is already applied within the submit. The
    // target is a red of 0.784, and anything below 0.95 shows it is on the way.
    EXPECT_LT(Shown(button.Get()).r, 0.95f) << "fading toward pressed";
    // 0.2 s in all, room for a fade of 0.1 s to the pressed tint and another of 0.1 s back.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_NEAR(Shown(button.Get()).r, 1, 1e-5f) << "back to normal at a time scale of 0";

    // At a fade of 0 the return comes within the submit.
    ColorBlock instant = button->get_colors();
    instant.set_fadeDuration(0);
    button->set_colors(instant);
    // Puts the pointer over the button, so the state to return to is highlighted, with a red of
    // 0.961. A return that went to normal regardless would give 1, and one that never came 0.784.
    ExecuteEvents::Execute<IPointerEnterHandler>(go.Get(), Pointer(PointerEventData::InputButton::Left, nullptr).Get(), ExecuteEvents::get_pointerEnterHandler());
    ExecuteEvents::Execute<ISubmitHandler>(go.Get(), Base().Get(), ExecuteEvents::get_submitHandler());
    EXPECT_NEAR(Shown(button.Get()).r, kHighlighted, 1e-5f) << "the state current then";

    // A listener that makes the button non-interactable prevents the pressed look.
    counter->makeNonInteractable = button;
    ExecuteEvents::Execute<ISubmitHandler>(go.Get(), Base().Get(), ExecuteEvents::get_submitHandler());
    // One click from each of the three submits in this test, the last of which also turned the
    // button off.
    EXPECT_EQ(counter->clicks, 3);
    // Alpha is the channel to look at: pressed and disabled have the same red, and only the
    // disabled tint has an alpha of 0.502. The click event runs before the pressed look, so the
    // listener's change is in force when the button decides whether to show it.
    EXPECT_NEAR(Shown(button.Get()).a, kDisabledAlpha, 1e-5f);
}

// Each submit runs its own return to the current state: a second within the first's fade stops
// nothing, and both end.
TEST_F(ControlTest, TwoSubmitsRunTwoReturns)
{
    Ref<Button> button = Control<Button>("button", 0, 0, 0.1f);
    GetTimeManager().SetTimeScale(0);
    ::MonoBehaviour* behaviour = Native<::MonoBehaviour>(button.Get());
    // The coroutine list is read from the native behaviour, as that is where running coroutines
    // are kept; without it the counts below could not be taken.
    ASSERT_NE(behaviour, nullptr);
    Ref<engine::GameObject> go = button->get_gameObject();
    ExecuteEvents::Execute<ISubmitHandler>(go.Get(), Base().Get(), ExecuteEvents::get_submitHandler());
    ExecuteEvents::Execute<ISubmitHandler>(go.Get(), Base().Get(), ExecuteEvents::get_submitHandler());
    // Counted before any step, while both returns are still waiting. A count of 1 would mean that
    // the second submit replaced or stopped the first one's return.
    EXPECT_EQ(behaviour->CoroutineList().size(), 2u);
    // 0.2 s at a time scale of 0, after which the list must be empty: a return that waited on
    // scaled time would still be in it.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_TRUE(behaviour->CoroutineList().empty());
    EXPECT_NEAR(Shown(button.Get()).r, 1, 1e-5f) << "back to normal";
}

// Fixture for toggles and their group. Toggles from MakeToggle report into one shared log under
// their own names, so a single comparison covers which toggles changed, to what value and in which
// order.
class ToggleTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The log is global and nothing else empties it between tests; entries from an earlier
        // test would otherwise show up in the first comparison.
        g_ToggleLog.clear();
        m_Group = Add<ToggleGroup>(MakeObject("group").Get());
    }
    void TearDown() override
    {
        m_Group = nullptr;
        ControlTest::TearDown();
    }
    // A toggle in the test's group (or none), logging its values under its name.
    Ref<Toggle> MakeToggle(const char* name, bool on, bool inGroup = true)
    {
        Ref<Toggle> toggle = Control<Toggle>(name);
        // The value is set before the toggle joins the group and before its listener is attached,
        // so setting it leaves no entry. Joining can still make entries: a toggle that is on turns
        // the others in the group off, and their listeners are already attached. Tests that build
        // such a mix empty the log before they compare.
        toggle->set_isOn(on);
        if (inGroup)
            toggle->set_group(Ref<ToggleGroup>(m_Group.Get()));
        Ref<ToggleListener> listener = Add<ToggleListener>(toggle->get_gameObject().Get());
        // The label is what the listener puts in front of the value, giving entries such as
        // "A:true".
        listener->label = Text(name);
        Ref<Toggle::ToggleEvent>(toggle->onValueChanged)
            ->AddListener(ovrinengine::events::OvrinAction1<bool>::New<&ToggleListener::OnValue>(listener).Get());
        return toggle;
    }
    void Click(Toggle* toggle, PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        // Names the toggle as the pressed object and sends the click alone, with no press or
        // release around it.
        ExecuteEvents::Execute<IPointerClickHandler>(toggle->get_gameObject().Get(), Pointer(button, toggle->get_gameObject().Get()).Get(),
                                                     ExecuteEvents::get_pointerClickHandler());
    }
    static std::vector<std::string> Log()
    {
        // Returns the entries and empties the log, so each comparison covers what happened since
        // the previous call. A bare call with its result unused discards what the setup produced.
        std::vector<std::string> log = g_ToggleLog;
        g_ToggleLog.clear();
        return log;
    }

    tavrec::gc::Root<ToggleGroup> m_Group;
};

using Lines = std::vector<std::string>;

TEST_F(ToggleTest, AGroupTurnsTheOthersOffFirstAndKeepsTheLastOneOn)
{
    Ref<Toggle> a = MakeToggle("A", true);
    Ref<Toggle> b = MakeToggle("B", false);
    // B coming on makes the group turn A off. A's event comes first, so a listener that hears B is
    // on can count on A being off already.
    b->set_isOn(true);
    EXPECT_EQ(Log(), (Lines{"A:false", "B:true"}));
    // The click asks for off, but the group does not allow all toggles to be off and B is the last
    // one on. The value stays true, yet the event is still sent, hence the single "B:true".
    Click(b.Get());
    EXPECT_TRUE(b->get_isOn()) << "the only toggle on stays on";
    EXPECT_EQ(Log(), (Lines{"B:true"}));
    b->set_isOn(true);
    EXPECT_EQ(Log(), Lines{}) << "an unchanged value fires nothing";
    Click(b.Get(), PointerEventData::InputButton::Right);
    // Both inputs are covered by one comparison. Had the right click acted on B, the log would
    // hold a further entry before the pair from the submit.
    ExecuteEvents::Execute<ISubmitHandler>(a->get_gameObject().Get(), Base().Get(), ExecuteEvents::get_submitHandler());
    EXPECT_EQ(Log(), (Lines{"B:false", "A:true"})) << "a right click does nothing, a submit toggles";

    // With the flag set the same kind of click that left B on above now turns the last toggle off.
    m_Group->set_allowSwitchOff(true);
    Click(a.Get());
    EXPECT_FALSE(a->get_isOn());
    EXPECT_FALSE(m_Group->AnyTogglesOn());
}

TEST_F(ToggleTest, AllOffKeepsTheFlagEvenWhenAListenerThrows)
{
    Ref<Toggle> a = MakeToggle("A", true);
    Ref<Toggle> b = MakeToggle("B", false);
    Log();
    // Turning off the last toggle goes against the rule that one stays on, so the group has to
    // lift that rule for the walk. The flag reads false again afterwards, which shows the lift is
    // temporary.
    m_Group->SetAllTogglesOff();
    EXPECT_FALSE(a->get_isOn());
    EXPECT_EQ(Log(), (Lines{"A:false"}));
    EXPECT_FALSE(m_Group->get_allowSwitchOff());

    // B is turned on before throwOnValue is set, because the listener throws on any value and
    // would already throw on this one.
    b->set_isOn(true);
    Log();
    Ref<ToggleListener>(ovrinengine::ComponentAs<ToggleListener>(b->get_gameObject()->GetComponent(engine::TypeObjectOf<ToggleListener>()).Get()))
        ->throwOnValue = true;
    // The exception from B's listener leaves through the group's walk. What matters is the flag on
    // the next line: if it stayed raised, the group would from then on let its last toggle go off.
    EXPECT_THROW(m_Group->SetAllTogglesOff(), TavrecExceptionWrapper);
    EXPECT_FALSE(m_Group->get_allowSwitchOff()) << "restored on the exception's way out too";
}

// A toggle whose listener disables it once off leaves the group's list during the walk: the
// toggles after it are still each turned off once.
TEST_F(ToggleTest, AllOffReachesEveryToggleWhenOneLeavesTheGroupOnceOff)
{
    // All start off, so joining the group turns nothing off; they are switched on one at a time in
    // the loop.
    Ref<Toggle> toggles[] = {MakeToggle("A", false), MakeToggle("B", false), MakeToggle("C", false)};
    for (Ref<Toggle>& toggle : toggles)
    {
        // Set on while disabled and enabled again: the group keeps every one on.
        toggle->set_enabled(false);
        // While disabled the toggle is not registered with the group, so switching it on does not
        // turn the others off, and enabling it again does not either. This gives three toggles on
        // at once, which plain set_isOn calls on enabled toggles could not. Each one goes to the
        // end of the list in turn, so the order is A, B, C again.
        toggle->set_isOn(true);
        toggle->set_enabled(true);
    }
    // The middle toggle is the telling one. It leaves the list at index 1 during the walk, which
    // moves C from index 2 to index 1; a walk by index over the live list would go on at 2 and
    // miss C.
    Ref<ToggleListener>(ovrinengine::ComponentAs<ToggleListener>(
                            toggles[1]->get_gameObject()->GetComponent(engine::TypeObjectOf<ToggleListener>()).Get()))
        ->disableWhenOff = toggles[1];
    Log();
    m_Group->SetAllTogglesOff();
    // Compares the whole log, so a toggle reached twice would fail as surely as one that was
    // missed.
    EXPECT_EQ(Log(), (Lines{"A:false", "B:false", "C:false"}));
    for (Ref<Toggle>& toggle : toggles)
        EXPECT_FALSE(toggle->get_isOn());
    EXPECT_FALSE(m_Group->AnyTogglesOn());
}

TEST_F(ToggleTest, JoiningAGroupAndDrivingAnUnregisteredToggle)
{
    Ref<Toggle> a = MakeToggle("A", true);
    // A toggle that is on, assigned to the group while active, turns the others off.
    Ref<Toggle> c = MakeToggle("C", true, false);
    Log();
    // The opposite order to MakeToggle's default use: C is already on when it joins, and the
    // newcomer wins over the toggle that was on.
    c->set_group(Ref<ToggleGroup>(m_Group.Get()));
    EXPECT_FALSE(a->get_isOn());
    EXPECT_TRUE(c->get_isOn());
    // A disabled toggle set on keeps both on when it is enabled again in the same group.
    a->set_enabled(false);
    // Setting the value directly on a disabled toggle bypasses the group, and enabling does not
    // apply the rule afterwards. Both toggles stay on until a later change of value.
    a->set_isOn(true);
    a->set_enabled(true);
    EXPECT_TRUE(a->get_isOn());
    EXPECT_TRUE(c->get_isOn());

    Ref<Toggle> outsider = MakeToggle("outsider", false, false);
    try
    {
        m_Group->NotifyToggleOn(outsider);
        // Reached only when the call returned normally. It records a failure and does not throw,
        // so the handler below is not entered by way of it.
        ADD_FAILURE() << "no error";
    }
    catch (const TavrecExceptionWrapper& error)
    {
        const std::string message = tavrec::vm::String::ToUtf8(tavrec::vm::Exception::MessageOf(error.GetException()));
        // Looks for the two names in separate parts, "outsider" for the toggle and "group" for the
        // object made in SetUp, without tying the test to the exact punctuation of the message.
        EXPECT_NE(message.find("Toggle outsider"), std::string::npos) << message;
        EXPECT_NE(message.find("is not part of ToggleGroup group"), std::string::npos) << message;
    }
}

TEST_F(ToggleTest, TheCheckMarkFadesOrJumps)
{
    // Outside the group, so it can be switched off again freely; in the group the last toggle on
    // would stay on.
    Ref<Toggle> toggle = MakeToggle("T", false, false);
    Ref<PlainGraphic> mark = MakeGraphicOf<PlainGraphic>("mark", toggle->get_gameObject().Get(), 10, 10);
    toggle->graphic = mark;
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    // On and then off, so the alpha of 0 is the outcome of a change. No Step() runs in between:
    // with no transition both changes have to show at once.
    toggle->set_isOn(true);
    toggle->set_isOn(false);
    EXPECT_EQ(mark->get_canvasRenderer()->GetColor().a, 0) << "a jump";
    toggle->toggleTransition = Toggle::ToggleTransition::Fade;
    toggle->set_isOn(true);
    EXPECT_LT(mark->get_canvasRenderer()->GetColor().a, 1) << "a fade";
    GetTimeManager().SetTimeScale(0);
    // 0.15 s against a fade of 0.1 s. The comparison after it is exact, so the fade must end on
    // its target value and not merely come close.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(mark->get_canvasRenderer()->GetColor().a, 1) << "after 0.1 s of unscaled time";
}

// The values a control's event sent since the last call, in order.
std::vector<float> Values()
{
    std::vector<float> values = g_SliderValues;
    g_SliderValues.clear();
    return values;
}

// The controls of a value: the slider and the scrollbar.
class ValueControlTest : public ControlTest
{
protected:
    // Every value the event sends goes to Values().
    template <class Event>
    void ListenForValues(Event* event, engine::GameObject* host)
    {
        // The list is global, so values of an earlier test are dropped here. The fixtures call
        // this last in their SetUp, once the handle is in place, so arranging the control reports
        // nothing.
        g_SliderValues.clear();
        Ref<ValueListener> listener = Add<ValueListener>(host);
        event->AddListener(ovrinengine::events::OvrinAction1<float>::New<&ValueListener::OnValue>(listener).Get());
    }
};

// Fixture for a slider on a 200 wide body. The handle area fills the body, so an anchor of 0.75 on
// the handle corresponds to x = 150, and the tests can go between values, anchors and pointer
// positions with simple sums.
class SliderTest : public ValueControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // A 200 x 20 slider from the origin, a handle area filling it and a 20 wide handle.
        Ref<PlainGraphic> body = MakeGraphicOf<PlainGraphic>("slider", nullptr, 200, 20);
        m_Slider = Add<Slider>(body->get_gameObject().Get());
        Ref<engine::RectTransform> area = MakeRect("handle area", body->get_rectTransform().Get());
        // Anchors at the parent's corners with a size delta of 0 make the area exactly as large as
        // the body. Any other size delta would shift the relation between pointer position and
        // value.
        area->set_anchorMin({0, 0});
        area->set_anchorMax({1, 1});
        area->set_sizeDelta({0, 0});
        m_Handle = MakeRect("handle", area.Get());
        // 20 wide by its size delta. Along the axis both anchors coincide at the value, so they
        // give the handle its place but not its width.
        m_Handle->set_sizeDelta({20, 0});
        m_Slider->set_handleRect(Ref<engine::RectTransform>(m_Handle.Get()));
        ListenForValues(m_Slider->get_onValueChanged().Get(), body->get_gameObject().Get());
    }
    void TearDown() override
    {
        m_Slider = nullptr;
        m_Handle = nullptr;
        ControlTest::TearDown();
    }
    void Press(float x, bool drag = false)
    {
        Ref<PointerEventData> data = Pointer(PointerEventData::InputButton::Left, nullptr);
        // y = 10 is the middle of the 20 high body. A drag is sent without a press of its own and
        // goes on from the grab that the last press left.
        data->set_position({x, 10});
        if (drag)
            ExecuteEvents::Execute<IDragHandler>(m_Slider->get_gameObject().Get(), data.Get(), ExecuteEvents::get_dragHandler());
        else
            ExecuteEvents::Execute<IPointerDownHandler>(m_Slider->get_gameObject().Get(), data.Get(), ExecuteEvents::get_pointerDownHandler());
    }

    tavrec::gc::Root<Slider> m_Slider;
    tavrec::gc::Root<engine::RectTransform> m_Handle;
};

TEST_F(SliderTest, ValuesAreClampedRoundedAndReportedOnlyOnAChange)
{
    EXPECT_EQ(m_Slider->get_value(), 1) << "a new slider stands at its maximum";
    EXPECT_EQ(m_Slider->get_minValue(), 0);
    EXPECT_EQ(m_Slider->get_direction(), Slider::Direction::LeftToRight);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Halves round up: 2.5 gives 3, where rounding to even would give 2. Normalized rows set a
    // share of the range, so 0.5 in 10 to 20 is 15, and 2 and -1 clamp to the ends, 20 and 10. NaN
    // and infinity leave the old value alone, and so the infinity row expects 5 and not the
    // maximum of 10.
    struct Case
    {
        float min, max;
        bool whole;
        float set, expected;
        bool normalized = false;
    } cases[] = {
        {0, 10, true, 3.5f, 4},   {0, 10, true, 2.5f, 3},      {0, 10, false, 12, 10},        {0, 10, false, -1, 0},
        {10, 20, false, 0.5f, 15, true}, {10, 20, false, 2, 20, true}, {10, 20, false, -1, 10, true},
        {0, 10, false, nan, 5},   {0, 10, false, inf, 5},     {10, 20, false, nan, 15, true},
    };
    for (const Case& c : cases)
    {
        // Rounding is switched off and the range widened before the starting value is set, or the
        // settings of the previous row would round or clamp it.
        m_Slider->set_wholeNumbers(false);
        m_Slider->set_minValue(-100);
        m_Slider->set_maxValue(100);
        // The starting value matters in the non-finite rows, where it has to survive. It is 15 for
        // the normalized one, since 5 would be raised to 10 when the minimum becomes 10.
        m_Slider->set_value(c.normalized && !std::isfinite(c.set) ? 15 : 5);
        m_Slider->set_minValue(c.min);
        m_Slider->set_maxValue(c.max);
        m_Slider->set_wholeNumbers(c.whole);
        Values();
        if (c.normalized)
            m_Slider->set_normalizedValue(c.set);
        else
            m_Slider->set_value(c.set);
        EXPECT_FLOAT_EQ(m_Slider->get_value(), c.expected) << c.set;
        // Checked for every row, as a NaN passed on to an anchor would spoil the handle's layout
        // even when the value itself reads correctly.
        EXPECT_TRUE(std::isfinite(m_Handle->get_anchorMin().x)) << c.set;
    }
    Values();
    m_Slider->set_value(m_Slider->get_value());
    m_Slider->set_value(nan);
    EXPECT_EQ(Values(), std::vector<float>{}) << "no change, no event";
    // The last row left a range of 10 to 20 and a value of 15, so the new maximum of 12 forces a
    // change and brings exactly one event.
    m_Slider->set_maxValue(12);
    EXPECT_EQ(Values(), std::vector<float>{12}) << "a lowered maximum pulls the value down and reports it";
}

TEST_F(SliderTest, MovesStepAlongTheAxisAndTheHandleFollows)
{
    m_Slider->set_maxValue(10);
    // In a range of 0 to 10 one move is worth 1, with or without whole numbers. A reversed
    // direction turns the sign: right on a right-to-left slider gives 5 to 4, as does up on a
    // top-to-bottom one. A move across the axis leaves the value alone, and a move past the end
    // stays at 0.
    const struct
    {
        bool whole;
        Slider::Direction direction;
        float from;
        MoveDirection move;
        float expected;
    } cases[] = {
        {true, Slider::Direction::LeftToRight, 5, MoveDirection::Right, 6},
        {false, Slider::Direction::LeftToRight, 5, MoveDirection::Right, 6},
        {false, Slider::Direction::LeftToRight, 0, MoveDirection::Left, 0},
        {false, Slider::Direction::RightToLeft, 5, MoveDirection::Right, 4},
        {false, Slider::Direction::LeftToRight, 5, MoveDirection::Up, 5},
        {false, Slider::Direction::BottomToTop, 5, MoveDirection::Up, 6},
        {false, Slider::Direction::TopToBottom, 5, MoveDirection::Up, 4},
    };
    for (const auto& c : cases)
    {
        m_Slider->set_wholeNumbers(c.whole);
        m_Slider->set_direction(c.direction);
        m_Slider->set_value(c.from);
        ExecuteEvents::Execute<IMoveHandler>(m_Slider->get_gameObject().Get(), Move(c.move).Get(), ExecuteEvents::get_moveHandler());
        EXPECT_FLOAT_EQ(m_Slider->get_value(), c.expected) << static_cast<int>(c.direction) << " " << static_cast<int>(c.move);
    }
    // Right to left at the minimum: the handle at the right end.
    m_Slider->set_direction(Slider::Direction::RightToLeft);
    m_Slider->set_value(0);
    // The reversed axis puts the handle at 1 - 0 = 1. Minimum and maximum anchor agree along x,
    // while along y they stay at 0 and 1 so that the handle spans the full thickness.
    EXPECT_EQ(m_Handle->get_anchorMin().x, 1);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 1);
    EXPECT_EQ(m_Handle->get_anchorMin().y, 0);
    EXPECT_EQ(m_Handle->get_anchorMax().y, 1);
}

TEST_F(SliderTest, APressBesideTheHandleJumpsAndAGrabStaysUnderThePointer)
{
    m_Slider->set_value(0);
    Values();
    // The handle is centred at x = 0, so 150 misses it and the value becomes 150/200 = 0.75.
    Press(150);
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.75f) << "jumps to the pointer";
    // The handle is centred at x = 150: a grab 5 to its right keeps the value, then follows.
    Press(155);
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.75f);
    // The grab at 155 was 5 off the handle's centre, and that offset is taken away: (175 - 5)/200
    // = 0.85. Without it the value would be 0.875, and the grab itself would already have moved
    // the value to 0.775.
    Press(175, true);
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.85f);
    ExecuteEvents::Execute<IPointerDownHandler>(m_Slider->get_gameObject().Get(), Pointer(PointerEventData::InputButton::Right, nullptr).Get(),
                                                ExecuteEvents::get_pointerDownHandler());
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.85f) << "the right button does nothing";
}

TEST_F(SliderTest, AStoredNonFiniteValueNeverReachesTheHandle)
{
    m_Slider->set_maxValue(10);
    m_Slider->set_value(4);
    m_Slider->get_gameObject()->SetActive(false);
    // Written straight to the field while the object is inactive, so the checks in set_value never
    // see it, as when bad stored data is loaded. Enabling is then the point where it must be
    // caught; the result is the minimum and not the earlier 4.
    m_Slider->m_Value = std::numeric_limits<float>::quiet_NaN();
    m_Slider->get_gameObject()->SetActive(true);
    EXPECT_EQ(m_Slider->get_value(), 0) << "the minimum";
    EXPECT_EQ(m_Handle->get_anchorMin().x, 0);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 0);
}

TEST_F(SliderTest, NonFiniteBoundsNeverReachTheHandle)
{
    m_Slider->set_maxValue(10);
    m_Slider->set_value(5);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Both bounds are refused separately, so after each round the range is still 0 to 10 and the
    // value of 5 keeps the handle at 0.5.
    for (float bound : {nan, inf, -inf})
    {
        m_Slider->set_minValue(bound);
        m_Slider->set_maxValue(bound);
        EXPECT_EQ(m_Slider->get_minValue(), 0) << bound << " keeps the old minimum";
        EXPECT_EQ(m_Slider->get_maxValue(), 10) << bound << " keeps the old maximum";
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().x, 0.5f) << bound;
    }
    // Stored ones read as the minimum.
    m_Slider->get_gameObject()->SetActive(false);
    m_Slider->m_MaxValue = nan;
    m_Slider->get_gameObject()->SetActive(true);
    // With a NaN maximum no share of the range can be worked out, so it reads as 0 and the handle
    // goes to the start.
    EXPECT_EQ(m_Slider->get_normalizedValue(), 0);
    EXPECT_EQ(m_Handle->get_anchorMin().x, 0);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 0);
}

TEST_F(SliderTest, SetDirectionFlipsTheLayout)
{
    Ref<engine::RectTransform> own = tavrec::vm::As<engine::RectTransform>(m_Slider->get_transform().Get());
    // The second argument asks for the layout to follow. Going from a horizontal to a vertical
    // direction swaps width and height, 200 x 20 to 20 x 200.
    m_Slider->SetDirection(Slider::Direction::BottomToTop, true);
    EXPECT_EQ(own->get_sizeDelta().x, 20);
    EXPECT_EQ(own->get_sizeDelta().y, 200) << "the axes swap";
    m_Slider->SetDirection(Slider::Direction::TopToBottom, false);
    EXPECT_EQ(own->get_sizeDelta().y, 200) << "without the layouts only the direction changes";
    m_Slider->set_direction(static_cast<Slider::Direction>(7));
    // The range is still 0 to 1. At the minimum an anchor of 0 along x means horizontal and not
    // reversed; a reversed reading would give 1.
    m_Slider->set_value(0);
    EXPECT_EQ(m_Handle->get_anchorMin().x, 0) << "out of range reads as horizontal, not reversed";
}

// Fixture for a scrollbar on a 200 wide track. With the default size of 0.2 the handle is 40 wide
// and has 160 left to move in, the two numbers behind the pointer positions in the tests.
class ScrollbarTest : public ValueControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // A 200 x 20 track from the origin and a handle on it whose anchors alone give its place.
        Ref<PlainGraphic> track = MakeGraphicOf<PlainGraphic>("scrollbar", nullptr, 200, 20);
        m_Scrollbar = Add<Scrollbar>(track->get_gameObject().Get());
        m_Handle = MakeRect("handle", track->get_rectTransform().Get());
        m_Handle->set_sizeDelta({0, 0});
        m_Handle->set_anchoredPosition({0, 0});
        m_Scrollbar->set_handleRect(Ref<engine::RectTransform>(m_Handle.Get()));
        ListenForValues(m_Scrollbar->get_onValueChanged().Get(), track->get_gameObject().Get());
    }
    void TearDown() override
    {
        m_Scrollbar = nullptr;
        m_Handle = nullptr;
        ControlTest::TearDown();
    }
    // One frame, its end-of-frame coroutine steps included.
    static void Frame()
    {
        Step();
        // Step() covers the dynamic-rate calls alone. Without this second update a coroutine
        // waiting for the end of the frame would never go on, and a held press would appear to
        // stop after its first step.
        GetDelayedCallManager().Update(kEndOfFrame);
    }
    Ref<PointerEventData> At(float x, float y = 10)
    {
        Ref<PointerEventData> data = Pointer(PointerEventData::InputButton::Left, nullptr);
        data->set_position({x, y});
        return data;
    }
    engine::GameObject* Target() { return m_Scrollbar->get_gameObject().Get(); }
    // The handle's extent along x, from its anchors.
    std::pair<float, float> HandleX() { return {m_Handle->get_anchorMin().x, m_Handle->get_anchorMax().x}; }

    tavrec::gc::Root<Scrollbar> m_Scrollbar;
    tavrec::gc::Root<engine::RectTransform> m_Handle;
};

TEST_F(ScrollbarTest, ValuesAreClampedSteppedAndReportedOnlyOnAChange)
{
    EXPECT_EQ(m_Scrollbar->get_value(), 1) << "a new scrollbar stands at 1";
    EXPECT_FLOAT_EQ(m_Scrollbar->get_size(), 0.2f);
    EXPECT_EQ(m_Scrollbar->get_numberOfSteps(), 0);
    EXPECT_EQ(m_Scrollbar->get_direction(), Scrollbar::Direction::LeftToRight);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // n steps leave n - 1 intervals. With 3 the values are 0, 0.5 and 1: 0.74 * 2 = 1.48 rounds to
    // 1 and gives 0.5, while 0.75 * 2 = 1.5 rounds up to 2 and gives 1. With 11, 0.33 becomes 0.3.
    // Step counts of 0 and 1 do no rounding. The last row keeps its old 0.6, which reads as 0.5 in
    // three steps.
    struct Case
    {
        int steps;
        float set;
        float expected;
    } cases[] = {
        {3, 0.74f, 0.5f}, {3, 0.75f, 1}, {3, 0.25f, 0.5f}, {0, 0.37f, 0.37f}, {1, 0.37f, 0.37f}, {11, 0.33f, 0.3f},
        {0, -1, 0},       {0, 2, 1},     {0, nan, 0.6f},   {0, inf, 0.6f},    {3, -inf, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Stepping is off while 0.6 is stored, so the non-finite rows find exactly that value
        // underneath.
        m_Scrollbar->set_numberOfSteps(0);
        m_Scrollbar->set_value(0.6f);
        m_Scrollbar->set_numberOfSteps(c.steps);
        m_Scrollbar->set_value(c.set);
        EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), c.expected) << c.steps << " " << c.set;
    }
    // A non-finite value neither fires nor reaches the handle.
    m_Scrollbar->set_numberOfSteps(0);
    m_Scrollbar->set_value(0.5f);
    Values();
    m_Scrollbar->set_value(nan);
    m_Scrollbar->set_size(nan);
    EXPECT_TRUE(Values().empty());
    // The handle starts at the value times the free share, 0.5 * (1 - 0.2) = 0.4, and ends 0.2
    // later at 0.6. Both calls with NaN must leave these as they were.
    EXPECT_FLOAT_EQ(HandleX().first, 0.4f);
    EXPECT_FLOAT_EQ(HandleX().second, 0.6f);
    // The old stored value against the new stepped one.
    m_Scrollbar->set_numberOfSteps(3);
    Values();
    // Compared as the stored 0.5 against the stepped form of 0.6, which is 0.5 too, so no event is
    // sent; 0.6 is stored all the same.
    m_Scrollbar->set_value(0.6f);
    EXPECT_TRUE(Values().empty()) << "rounds to the stored 0.5: silent";
    // Now the stored 0.6 differs from the stepped 0.5 and the event fires, although get_value gave
    // 0.5 before and after. The repeat below finds 0.5 stored and is silent.
    m_Scrollbar->set_value(0.5f);
    EXPECT_EQ(Values(), std::vector<float>{0.5f}) << "the stepped value did not change, the stored one did";
    m_Scrollbar->set_value(0.5f);
    EXPECT_TRUE(Values().empty());
    m_Scrollbar->set_size(1.5f);
    EXPECT_EQ(m_Scrollbar->get_size(), 1);
}

TEST_F(ScrollbarTest, TheHandleCoversSizeAtValueByDirection)
{
    // The start is value * 0.8 and the end lies 0.2 further on. Reversed directions mirror that,
    // so 0 to 0.2 becomes 0.8 to 1 for right to left at 0. A direction outside the enum behaves as
    // left to right.
    struct Case
    {
        Scrollbar::Direction direction;
        float value;
        float min;
        float max;
    } cases[] = {
        {Scrollbar::Direction::LeftToRight, 0.5f, 0.4f, 0.6f},
        {Scrollbar::Direction::LeftToRight, 0, 0, 0.2f},
        {Scrollbar::Direction::RightToLeft, 0, 0.8f, 1},
        {Scrollbar::Direction::BottomToTop, 1, 0.8f, 1},
        {Scrollbar::Direction::TopToBottom, 0, 0.8f, 1},
        {static_cast<Scrollbar::Direction>(9), 0, 0, 0.2f},
    };
    for (const Case& c : cases)
    {
        m_Scrollbar->set_direction(c.direction);
        m_Scrollbar->set_value(c.value);
        // Picks the axis on which the anchors carry the value; on the other one they must stay at
        // 0 and 1 whatever the value is. The value 9 counts as horizontal here as well.
        const bool vertical = c.direction == Scrollbar::Direction::BottomToTop || c.direction == Scrollbar::Direction::TopToBottom;
        const engine::Vector2 min = m_Handle->get_anchorMin();
        const engine::Vector2 max = m_Handle->get_anchorMax();
        EXPECT_FLOAT_EQ(vertical ? min.y : min.x, c.min) << static_cast<int>(c.direction);
        EXPECT_FLOAT_EQ(vertical ? max.y : max.x, c.max) << static_cast<int>(c.direction);
        EXPECT_EQ(vertical ? min.x : min.y, 0) << "the full thickness";
        EXPECT_EQ(vertical ? max.x : max.y, 1) << "the full thickness";
    }
}

TEST_F(ScrollbarTest, AGrabStaysUnderThePointerAndOneBesideTheHandleCentresIt)
{
    // A begin and a single drag event, with no end. The offset of the grab is worked out at the
    // begin, so each call starts afresh.
    auto drag = [&](float begin, float to) {
        ExecuteEvents::Execute<IBeginDragHandler>(Target(), At(begin).Get(), ExecuteEvents::get_beginDragHandler());
        ExecuteEvents::Execute<IDragHandler>(Target(), At(to).Get(), ExecuteEvents::get_dragHandler());
    };
    // At 0 the handle spans x 0 to 40; the remaining length is 160.
    m_Scrollbar->set_value(0);
    // Grabbed at 30, 10 right of the centre at 20. At 110 the centre belongs at 100 and the handle
    // starts at 80, and 80/160 = 0.5.
    drag(30, 110);
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.5f) << "grabbed 10 right of its centre, the handle spans 80 to 120";
    // The handle spans 80 to 120, so a begin at 190 misses it and leaves no offset. With the
    // centre at 150 it starts at 130, hence 130/160.
    drag(190, 150);
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 130 / 160.0f) << "beside the handle: its centre comes under the pointer";
    m_Scrollbar->set_direction(Scrollbar::Direction::RightToLeft);
    m_Scrollbar->set_value(0);
    // Right to left at 0 the handle lies at 160 to 200, so 100 is beside it. Centred there it
    // starts at 80, and the mirrored share is 1 - 80/160 = 0.5.
    drag(100, 100);
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.5f);
    // The free length becomes 200 * (1 - 1) = 0, which a position cannot be divided by; the value
    // has to stay as it is.
    m_Scrollbar->set_size(1);
    drag(10, 190);
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.5f) << "a handle covering the track cannot be dragged";
    // Back to a handle that can move, so the next drag is refused because of its button and not
    // because of the size.
    m_Scrollbar->set_size(0.2f);
    ExecuteEvents::Execute<IDragHandler>(Target(), Pointer(PointerEventData::InputButton::Right, nullptr).Get(), ExecuteEvents::get_dragHandler());
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.5f) << "the right button does nothing";
}

TEST_F(ScrollbarTest, AHeldPressStepsBySizeEachFrameTowardsThePointer)
{
    // A press beside the handle moves the value by the size, 0.2, until the handle lies under the
    // pointer. For a press at 150 the handle at 0.6 covers 96 to 136 and misses, and at 0.8 it
    // covers 128 to 168 and stops. Right to left the same value of 0.8 puts it at 32 to 72, which
    // holds the 50.
    struct Case
    {
        Scrollbar::Direction direction;
        float from;
        float x;
        std::vector<float> steps;
    } cases[] = {
        // Left to right from 0, pressed at 150: the handle reaches it at 0.8 (128 to 168).
        {Scrollbar::Direction::LeftToRight, 0, 150, {0.2f, 0.4f, 0.6f, 0.8f}},
        {Scrollbar::Direction::LeftToRight, 1, 10, {0.8f, 0.6f, 0.4f, 0.2f, 0}},
        // Right to left the value grows towards the left.
        {Scrollbar::Direction::RightToLeft, 0, 50, {0.2f, 0.4f, 0.6f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        m_Scrollbar->set_direction(c.direction);
        m_Scrollbar->set_value(c.from);
        Values();
        // The same event data serves the press and its release, as one pointer would carry it
        // through both.
        Ref<PointerEventData> press = At(c.x);
        ExecuteEvents::Execute<IPointerDownHandler>(Target(), press.Get(), ExecuteEvents::get_pointerDownHandler());
        EXPECT_EQ(Values().size(), 1u) << "the first step runs within the press";
        // More frames than any row has steps left, so a repeat that ran on past the pointer would
        // add values and break the comparison of lengths.
        for (int i = 0; i < 8; ++i)
            Frame();
        std::vector<float> got = Values();
        // The check of the first step has already emptied the list, so that step's expected value
        // is put back in front to line up the two lists.
        got.insert(got.begin(), c.steps.front());
        ASSERT_EQ(got.size(), c.steps.size()) << static_cast<int>(c.direction) << " from " << c.from;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.steps[i], 1e-5f) << i;
        ExecuteEvents::Execute<IPointerUpHandler>(Target(), press.Get(), ExecuteEvents::get_pointerUpHandler());
    }
    // A release ends the repeat at the next step.
    m_Scrollbar->set_direction(Scrollbar::Direction::LeftToRight);
    m_Scrollbar->set_value(0);
    // At 190 the handle would be reached only at a value of 1. The press and one frame bring it to
    // 0.4, so there are steps left for the release to prevent.
    Ref<PointerEventData> press = At(190);
    ExecuteEvents::Execute<IPointerDownHandler>(Target(), press.Get(), ExecuteEvents::get_pointerDownHandler());
    Frame();
    ExecuteEvents::Execute<IPointerUpHandler>(Target(), press.Get(), ExecuteEvents::get_pointerUpHandler());
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.4f);
    // So does the start of a drag.
    m_Scrollbar->set_value(0);
    ExecuteEvents::Execute<IPointerDownHandler>(Target(), press.Get(), ExecuteEvents::get_pointerDownHandler());
    // The press has made its step to 0.2; from here on the pointer belongs to the drag, and
    // stepping on would work against it.
    ExecuteEvents::Execute<IBeginDragHandler>(Target(), press.Get(), ExecuteEvents::get_beginDragHandler());
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.2f) << "only the step within the press";
    ExecuteEvents::Execute<IPointerUpHandler>(Target(), press.Get(), ExecuteEvents::get_pointerUpHandler());
    // Two presses without a release between them run one repeat, not two.
    m_Scrollbar->set_value(0);
    Values();
    ExecuteEvents::Execute<IPointerDownHandler>(Target(), press.Get(), ExecuteEvents::get_pointerDownHandler());
    ExecuteEvents::Execute<IPointerDownHandler>(Target(), press.Get(), ExecuteEvents::get_pointerDownHandler());
    // The two presses step at once, to 0.2 and 0.4, and the frame adds one more for 0.6. Two
    // repeats side by side would have reached 0.8.
    Frame();
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.6f);
    ExecuteEvents::Execute<IPointerUpHandler>(Target(), press.Get(), ExecuteEvents::get_pointerUpHandler());
}

TEST_F(ScrollbarTest, MovesStepAlongTheAxisAndNavigateAcrossIt)
{
    // Without steps a move is worth 0.1; with 3 steps it is one interval, 1/(3 - 1) = 0.5.
    // Reversed directions turn the sign, and a move across the axis leaves the value alone.
    struct Case
    {
        int steps;
        Scrollbar::Direction direction;
        float from;
        MoveDirection move;
        float expected;
    } cases[] = {
        {0, Scrollbar::Direction::LeftToRight, 0.5f, MoveDirection::Right, 0.6f},
        {0, Scrollbar::Direction::LeftToRight, 0.5f, MoveDirection::Left, 0.4f},
        {3, Scrollbar::Direction::LeftToRight, 0, MoveDirection::Right, 0.5f},
        {0, Scrollbar::Direction::RightToLeft, 0.5f, MoveDirection::Right, 0.4f},
        {0, Scrollbar::Direction::LeftToRight, 0.5f, MoveDirection::Up, 0.5f},
        {0, Scrollbar::Direction::BottomToTop, 0.5f, MoveDirection::Up, 0.6f},
        {0, Scrollbar::Direction::TopToBottom, 0.5f, MoveDirection::Up, 0.4f},
        {0, Scrollbar::Direction::TopToBottom, 0.5f, MoveDirection::Down, 0.6f},
    };
    for (const Case& c : cases)
    {
        // The number of steps comes before the value, so the value is stored under the rounding of
        // its own row and not that of the row before.
        m_Scrollbar->set_numberOfSteps(c.steps);
        m_Scrollbar->set_direction(c.direction);
        m_Scrollbar->set_value(c.from);
        ExecuteEvents::Execute<IMoveHandler>(Target(), Move(c.move).Get(), ExecuteEvents::get_moveHandler());
        EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), c.expected) << c.steps << " " << static_cast<int>(c.direction) << " " << static_cast<int>(c.move);
    }
    // An up move on a horizontal scrollbar navigates to the control above.
    m_Scrollbar->set_numberOfSteps(0);
    m_Scrollbar->set_direction(Scrollbar::Direction::LeftToRight);
    m_Scrollbar->set_value(0.5f);
    // Centred at x = 100 over the middle of the 200 wide track, so it lies straight up from the
    // scrollbar. In the rows above there was no control to go to, and an up move changed nothing
    // at all.
    Ref<Button> above = Control<Button>("above", 100, 200);
    // Makes the scrollbar the current selection, so that the move is seen to take the selection
    // away from it.
    m_Scrollbar->Select();
    ExecuteEvents::Execute<IMoveHandler>(Target(), Move(MoveDirection::Up).Get(), ExecuteEvents::get_moveHandler());
    EXPECT_EQ(Selected().Get(), above->get_gameObject().Get());
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.5f);
}

TEST_F(ScrollbarTest, WithoutAHandleTheValueStillChangesAndNothingIsDriven)
{
    m_Scrollbar->set_handleRect(nullptr);
    m_Scrollbar->set_value(0.3f);
    EXPECT_EQ(Values(), std::vector<float>{0.3f}) << "the event still fires";
    // Read after the handle was detached. The comparison at the end thus shows that neither the
    // drag nor the press reached it through an old reference.
    const engine::Vector2 anchorBefore = m_Handle->get_anchorMin();
    ExecuteEvents::Execute<IBeginDragHandler>(Target(), At(150).Get(), ExecuteEvents::get_beginDragHandler());
    ExecuteEvents::Execute<IDragHandler>(Target(), At(150).Get(), ExecuteEvents::get_dragHandler());
    Ref<PointerEventData> press = At(190);
    // 190 lies beyond where the handle last stood, so with a handle this press would step the
    // value; the frame gives a repeat the chance to run too.
    ExecuteEvents::Execute<IPointerDownHandler>(Target(), press.Get(), ExecuteEvents::get_pointerDownHandler());
    Frame();
    ExecuteEvents::Execute<IPointerUpHandler>(Target(), press.Get(), ExecuteEvents::get_pointerUpHandler());
    Frame();
    EXPECT_FLOAT_EQ(m_Scrollbar->get_value(), 0.3f) << "no drag and no click steps without a handle to measure against";
    EXPECT_EQ(m_Handle->get_anchorMin().x, anchorBefore.x) << "the former handle is no longer driven";
    // A handle with no parent drives nothing either.
    Ref<engine::RectTransform> loose = MakeRect("loose");
    m_Scrollbar->set_handleRect(loose);
    m_Scrollbar->set_value(0.9f);
    // Still the anchor it was made with. Anchors are shares of a parent's rectangle, so without a
    // parent a value of 0.9 has no place to be turned into.
    EXPECT_EQ(loose->get_anchorMin().x, 0.5f);
}

TEST_F(ScrollbarTest, AStoredNonFiniteValueOrSizeNeverReachesTheHandle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_Scrollbar->set_value(0);
    Values();
    m_Scrollbar->get_gameObject()->SetActive(false);
    // As stored data read into a disabled scrollbar would leave them.
    m_Scrollbar->m_Value = nan;
    m_Scrollbar->m_Size = std::numeric_limits<float>::infinity();
    m_Scrollbar->get_gameObject()->SetActive(true);
    EXPECT_EQ(m_Scrollbar->get_value(), 1) << "a new scrollbar's value";
    EXPECT_FLOAT_EQ(m_Scrollbar->get_size(), 0.2f) << "and size";
    // Value 1 with size 0.2 starts the handle at 1 * (1 - 0.2) = 0.8. Had the infinite size been
    // used, no finite anchors could come out.
    EXPECT_FLOAT_EQ(HandleX().first, 0.8f);
    EXPECT_FLOAT_EQ(HandleX().second, 1);
    EXPECT_TRUE(Values().empty()) << "enabling reports nothing";
}

TEST_F(ScrollbarTest, SetDirectionFlipsTheLayout)
{
    Ref<engine::RectTransform> own = tavrec::vm::As<engine::RectTransform>(m_Scrollbar->get_transform().Get());
    m_Scrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    EXPECT_EQ(own->get_sizeDelta().x, 20);
    EXPECT_EQ(own->get_sizeDelta().y, 200) << "the axes swap";
    m_Scrollbar->SetDirection(Scrollbar::Direction::TopToBottom, false);
    EXPECT_EQ(own->get_sizeDelta().y, 200) << "without the layouts only the direction changes";
    EXPECT_EQ(own->get_pivot().y, 0) << "and the pivot stays";
    // The axis is the same as before, so width and height are not swapped again. Just the sense
    // turns round, and the pivot goes from 0 to 1 - 0 = 1.
    m_Scrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    EXPECT_EQ(own->get_pivot().y, 1) << "a change of sense mirrors the pivot";
}
}
}
