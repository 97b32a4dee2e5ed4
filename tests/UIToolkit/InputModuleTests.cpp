// The input modules driven as the player drives them: keys, mouse and axes through the input
// manager's state, touches through the touch layer, one frame at a time of 0.05 s. A column
// raycaster puts C, D (children of A) and B (beside A, under the root R) under the pointer by x.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.tav.h"
#include "Managed/UI/EventSystems/TouchInputModule.tav.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/UIToolkit/EventTestScripts.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <limits>
#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using Log = std::vector<std::string>;

// Key codes of the input manager (KeyNames.h): the arrows, return, escape and the mouse buttons.
constexpr int kRightArrowKey = 275;
constexpr int kUpArrowKey = 273;
constexpr int kReturnKey = 13;
constexpr int kEscapeKey = 27;
constexpr int kMouse0Key = 323;

class InputModuleTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        g_EventLog.clear();
        g_ClickCounts.clear();
        g_MoveDirections.clear();
        m_Input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(kInputManagerSlot, m_Input);
        GetTimeManager().SetFixedFrameStep(0.05f);
        GetTimeManager().SetTimeScale(1);
        // A new clock holds its first frame and then takes a short step after the pause.
        for (int i = 0; i < 3; ++i)
            GetTimeManager().Update();
        GetScreenState().currentWidth = 400;
        GetScreenState().currentHeight = 400;
        SetMainTouchView(&s_View);
        StartTouchInput();

        m_Host = MakeObject("EventSystem");
        m_System = Add<EventSystem>(m_Host.Get());
        m_R = Receiver("R", nullptr);
        m_A = Receiver("A", m_R.Get());
        Add<DragRecorder>(m_A.Get())->label = Text("A");
        m_C = Receiver("C", m_A.Get());
        m_D = Receiver("D", m_A.Get());
        m_B = Receiver("B", m_R.Get());
        auto raycaster = Add<ColumnRaycaster>(MakeObject("raycaster").Get());
        raycaster->targets = tavrec::vm::ArrayOf<Ref<engine::GameObject>>::New(4);
        raycaster->targets->Set(0, m_C.Get());
        raycaster->targets->Set(1, m_D.Get());
        raycaster->targets->Set(2, m_B.Get());
    }
    void TearDown() override
    {
        UITest::TearDown();
        ResetTouchTable();
        SetMainTouchView(nullptr);
        ResetScreenState();
        GetTimeManager().SetFixedFrameStep(0);
        SetGameManagerSlot(kInputManagerSlot, nullptr);
        ::Object::DeleteObject(m_Input);
    }
    Ref<engine::GameObject> Receiver(const char* name, engine::GameObject* parent)
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Add<EventRecorder>(go.Get())->label = Text(name);
        return go;
    }
    // The x of each column's middle: C, D, B, nothing.
    static float Over(char what) { return what == 'C' ? 50.0f : what == 'D' ? 150.0f : what == 'B' ? 250.0f : 350.0f; }

    // One frame: the input manager's axes, the clock, the event system, then the frame's end.
    void Tick(bool touches = false)
    {
        m_Input->ProcessInput();
        if (touches)
            UpdateTouchesForFrame();
        GetTimeManager().Update();
        m_System->Update();
        m_Input->InputEndFrame();
    }
    // Mouse at (x, 100), a button's key changing to held (1) or up (0) or staying (-1), one frame.
    void Mouse(float x, int button0 = -1)
    {
        m_Input->SetMousePosition(Vector2f(x, 100.0f));
        if (button0 >= 0)
            m_Input->SetKeyState(kMouse0Key, button0);
        Tick();
    }
    // A touch event on the main view (y from the top, in points = pixels here) and one frame.
    void Finger(const int* finger, int32_t phase, float x, std::vector<const void*> all = {})
    {
        if (all.empty())
            all.push_back(finger);
        const PlatformTouch touch{finger, &s_View, phase, x, 300.0f, x, 300.0f, 1, 0.0};
        HandleTouchEvent(&touch, 1, all.data(), all.size());
        Tick(true);
    }
    Ref<StandaloneInputModule> Standalone()
    {
        auto module = Add<StandaloneInputModule>(m_Host.Get());
        module->set_allowActivationOnMobileDevice(true);
        Tick(); // the frame that makes it current does not process
        EXPECT_EQ(m_System->get_currentInputModule().Get(), static_cast<BaseInputModule*>(module.Get()));
        return module;
    }
    Ref<TouchInputModule> TouchModule()
    {
        auto module = Add<TouchInputModule>(m_Host.Get());
        Tick(true);
        EXPECT_EQ(m_System->get_currentInputModule().Get(), static_cast<BaseInputModule*>(module.Get()));
        return module;
    }
    Log Take()
    {
        Log taken = g_EventLog;
        g_EventLog.clear();
        return taken;
    }

    static inline const TouchView s_View{400.0f, 400.0f};
    InputManager* m_Input = nullptr;
    tavrec::gc::Root<engine::GameObject> m_Host, m_R, m_A, m_B, m_C, m_D;
    tavrec::gc::Root<EventSystem> m_System;
};

// Helpers the modules keep protected, reached as a script deriving from them would.
struct PointerModuleAccess : PointerInputModule
{
    using BaseInputModule::DetermineMoveDirection;
    using BaseInputModule::FindCommonRoot;
    using PointerInputModule::GetLastPointerEventData;
    using PointerInputModule::HandlePointerExitAndEnter;
    using PointerInputModule::MouseState;
};

TEST(InputModuleRules, MoveDirectionsByDeadZone)
{
    const struct
    {
        float x, y;
        MoveDirection expected;
    } cases[] = {{0.5f, 0.5f, MoveDirection::Up},  {-0.7f, 0.2f, MoveDirection::Left}, {0.3f, 0.3f, MoveDirection::None},
                 {0, -1, MoveDirection::Down},       {0.6f, 0, MoveDirection::Right},      {-0.5f, -0.5f, MoveDirection::Down},
                 {0.59f, 0, MoveDirection::None}};
    for (const auto& c : cases)
        EXPECT_EQ(PointerModuleAccess::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(InputModuleTest, EnterAndExitWalkToTheCommonRoot)
{
    auto module = Add<TouchInputModule>(m_Host.Get());
    auto* access = static_cast<PointerModuleAccess*>(static_cast<PointerInputModule*>(module.Get()));
    EXPECT_EQ(PointerModuleAccess::FindCommonRoot(m_C.Get(), m_D.Get()).Get(), m_A.Get());
    EXPECT_EQ(PointerModuleAccess::FindCommonRoot(m_C.Get(), m_A.Get()).Get(), m_A.Get());
    EXPECT_EQ(PointerModuleAccess::FindCommonRoot(m_C.Get(), nullptr).Get(), nullptr);
    EXPECT_EQ(PointerModuleAccess::FindCommonRoot(m_C.Get(), m_Host.Get()).Get(), nullptr);
    auto pointer = tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get()));
    // Objects by letter; '-' is nothing.
    auto object = [&](char c) -> engine::GameObject* {
        return c == 'C' ? m_C.Get() : c == 'D' ? m_D.Get() : c == 'B' ? m_B.Get() : c == 'A' ? m_A.Get() : nullptr;
    };
    const struct
    {
        char from, to;
        Log events;
    } cases[] = {
        {'C', 'D', {"C:exit", "D:enter"}},
        {'C', '-', {"C:exit", "A:exit", "R:exit"}},
        {'-', 'D', {"D:enter", "A:enter", "R:enter"}},
        {'C', 'B', {"C:exit", "A:exit", "B:enter"}},
        {'C', 'A', {"C:exit"}},
        {'D', 'D', {}},
    };
    for (const auto& c : cases)
    {
        pointer->pointerEnter = object(c.from);
        g_EventLog.clear();
        access->HandlePointerExitAndEnter(pointer, object(c.to));
        EXPECT_EQ(Take(), c.events) << c.from << " to " << c.to;
        EXPECT_EQ(Ref<engine::GameObject>(pointer->pointerEnter).Get(), object(c.to));
    }
}

TEST_F(InputModuleTest, MouseStateTracksEachButtonOnce)
{
    auto state = tavrec::vm::New<PointerModuleAccess::MouseState>();
    auto middle = state->GetButtonState(PointerEventData::InputButton::Middle);
    EXPECT_EQ(state->GetButtonState(PointerEventData::InputButton::Middle).Get(), middle.Get());
    state->SetButtonState(PointerEventData::InputButton::Middle, PointerEventData::FramePressState::NotChanged, nullptr);
    EXPECT_FALSE(state->AnyPressesThisFrame());
    state->SetButtonState(PointerEventData::InputButton::Left, PointerEventData::FramePressState::PressedAndReleased, nullptr);
    EXPECT_TRUE(state->AnyPressesThisFrame());
    EXPECT_TRUE(state->AnyReleasesThisFrame());
}

TEST_F(InputModuleTest, AClickOnTheMouseSendsDownUpClickAndCountsQuickClicks)
{
    auto module = Standalone();
    EXPECT_FALSE(m_System->IsPointerOverGameObject());
    // The mouse's first frame makes its records where it is: no movement yet.
    Mouse(Over('B') - 10);
    EXPECT_EQ(Take(), Log{});
    Mouse(Over('B'));
    EXPECT_EQ(Take(), (Log{"B:enter", "R:enter"}));
    EXPECT_TRUE(m_System->IsPointerOverGameObject());
    // Frames of 0.05 s: presses 0.2 s apart count on, 0.35 s apart start again.
    const char* frames = "du..du.....du";
    for (const char* f = frames; *f != 0; ++f)
        Mouse(Over('B'), *f == 'd' ? 1 : *f == 'u' ? 0 : -1);
    EXPECT_EQ(Take(), (Log{"B:down", "B:up", "B:click", "B:down", "B:up", "B:click", "B:down", "B:up", "B:click"}));
    EXPECT_EQ(g_ClickCounts, (std::vector<int>{1, 2, 1}));
    // A still mouse sends nothing at all.
    Mouse(Over('B'));
    Mouse(Over('B'));
    EXPECT_EQ(Take(), Log{});
}

TEST_F(InputModuleTest, ADragStartsAtTheThresholdCancelsTheClickAndDropsWhereItEnds)
{
    auto module = Standalone();
    Add<DragRecorder>(m_B.Get())->label = Text("B");
    Mouse(Over('C') - 10);
    Mouse(Over('C'));
    EXPECT_EQ(Take(), (Log{"C:enter", "A:enter", "R:enter"}));
    // C takes the press; A, above it, the drag.
    Mouse(Over('C'), 1);
    EXPECT_EQ(Take(), (Log{"C:down", "A:potentialdrag"}));
    Mouse(Over('C') + 4);
    EXPECT_EQ(Take(), Log{});
    Mouse(Over('C') + 5);
    EXPECT_EQ(Take(), (Log{"A:begindrag", "C:up", "A:drag"}));
    Mouse(Over('B'));
    EXPECT_EQ(Take(), (Log{"C:exit", "A:exit", "B:enter", "A:drag"}));
    Mouse(Over('B'), 0);
    EXPECT_EQ(Take(), (Log{"B:drop", "A:enddrag"}));
    EXPECT_TRUE(g_ClickCounts.empty());
    // Press on C (no drag handler of its own but A's), release on B without moving past the
    // threshold: up to C, no click, the drop to B.
    Mouse(Over('C'));
    Take();
    Mouse(Over('C'), 1);
    m_Input->SetMousePosition(Vector2f(Over('B'), 100.0f));
    m_Input->SetKeyState(kMouse0Key, 0);
    Tick();
    // The release refreshes what the pointer is over: everything exits, then B's chain enters.
    EXPECT_EQ(Take(), (Log{"C:down", "A:potentialdrag", "C:up", "B:drop", "C:exit", "A:exit", "R:exit", "B:enter", "R:enter"}));
}

TEST_F(InputModuleTest, NavigationRepeatsWhileHeldAndSubmitsAndCancels)
{
    Add<DragRecorder>(m_B.Get())->label = Text("B");
    m_System->set_firstSelectedGameObject(m_B.Get());
    auto module = Standalone();
    EXPECT_EQ(Take(), Log{"B:select"});
    // Frames of 0.03 s: held, the move comes at once and then each time 0.1 s have passed.
    GetTimeManager().SetFixedFrameStep(0.03f);
    m_Input->SetKeyState(kRightArrowKey, 1);
    std::string moves;
    for (int frame = 0; frame < 13; ++frame)
    {
        Tick();
        moves += g_EventLog.size() > 1 && g_EventLog.back() == "B:move" ? 'm' : '.';
        g_EventLog.clear();
    }
    EXPECT_EQ(moves, "m...m...m...m");
    EXPECT_EQ(g_MoveDirections, (std::vector<int>(4, static_cast<int>(MoveDirection::Right))));
    // Released, then a fresh press moves at once, whatever the time.
    m_Input->SetKeyState(kRightArrowKey, 0);
    Tick();
    m_Input->SetKeyState(kUpArrowKey, 1);
    Tick();
    EXPECT_EQ(Take(), (Log{"B:update", "B:update", "B:move"}));
    m_Input->SetKeyState(kUpArrowKey, 0);
    GetTimeManager().SetFixedFrameStep(0.05f);
    Tick();
    Tick();
    Take();
    m_Input->SetKeyState(kReturnKey, 1);
    m_Input->SetKeyState(kEscapeKey, 1);
    Tick();
    EXPECT_EQ(Take(), (Log{"B:update", "B:submit", "B:cancel"}));
    m_Input->SetKeyState(kReturnKey, 0);
    m_Input->SetKeyState(kEscapeKey, 0);
    Tick();
    // An update handler that uses its event holds navigation back, not the mouse.
    m_B->GetComponent<DragRecorder>()->useUpdate = true;
    Take();
    m_Input->SetKeyState(kRightArrowKey, 1);
    Mouse(Over('B') - 10);
    Mouse(Over('B'), 1);
    EXPECT_EQ(Take(), (Log{"B:update", "B:enter", "R:enter", "B:update", "B:down", "B:potentialdrag"}));
}

TEST_F(InputModuleTest, AStickInsideTheDeadZoneStillMovesWithNoDirection)
{
    m_System->set_firstSelectedGameObject(m_B.Get());
    auto module = Standalone();
    Take();
    m_Input->SetJoystickAxisValue(1, 0, 0.4f);
    m_Input->SetJoystickAxisValue(1, 1, -0.3f); // the vertical axis is inverted
    Tick();
    EXPECT_EQ(Take(), Log{"B:move"});
    EXPECT_EQ(g_MoveDirections, std::vector<int>{static_cast<int>(MoveDirection::None)});
}

TEST_F(InputModuleTest, ActivationSelectsTheFirstSelectedWhenTheLastSelectionIsGone)
{
    m_System->set_firstSelectedGameObject(m_B.Get());
    Ref<engine::GameObject> gone = Receiver("gone", nullptr);
    m_System->SetSelectedGameObject(gone);
    m_System->SetSelectedGameObject(nullptr);
    engine::Object::DestroyImmediate(gone);
    Take();
    auto module = Standalone();
    EXPECT_EQ(Take(), Log{"B:select"});
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), m_B.Get());
    // Deactivation exits everything the pointer is over and clears the selection.
    Mouse(Over('C') - 10);
    Mouse(Over('C'));
    Take();
    m_System->set_enabled(false);
    // The right and middle buttons' records copied the left one's enter target before it entered C.
    EXPECT_EQ(Take(), (Log{"C:exit", "A:exit", "R:exit", "B:deselect"}));
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), nullptr);
    EXPECT_FALSE(module->IsPointerOverGameObject(PointerInputModule::kMouseLeftId));
}

// The touch layer's finger ids of the frame's touches, in order.
std::vector<int> FingerIds()
{
    std::vector<int> ids;
    for (int32_t i = 0; i < engine::Input::get_touchCount(); ++i)
        ids.push_back(engine::Input::GetTouch(i).get_fingerId());
    return ids;
}

TEST_F(InputModuleTest, ATapEntersPressesClicksAndLeavesByTheNearestExitHandler)
{
    auto module = TouchModule();
    const int finger = 0;
    for (int tap = 0; tap < 2; ++tap)
    {
        Finger(&finger, kTouchBegan, Over('B'));
        Finger(&finger, kTouchEnded, Over('B'));
        EXPECT_EQ(Take(), (Log{"B:enter", "R:enter", "B:down", "B:up", "B:click", "B:exit"})) << tap;
        Tick(true);
        EXPECT_EQ(engine::Input::get_touchCount(), 0);
    }
    // Each tap is a new finger's record: quick taps count 1 each.
    EXPECT_EQ(g_ClickCounts, (std::vector<int>{1, 1}));
    EXPECT_FALSE(module->ShouldActivateModule());
}

// Without touch support the mouse's left button is the one finger: it keeps the mouse's record,
// so quick taps count on where real fingers' taps count 1 each; a hovering mouse enters nothing.
TEST_F(InputModuleTest, FakedTouchesCountQuickTapsAsTheMouseDoes)
{
    auto module = Add<FakedTouchModule>(m_Host.Get());
    Tick();
    ASSERT_EQ(m_System->get_currentInputModule().Get(), static_cast<BaseInputModule*>(module.Get()));
    Mouse(Over('D'));
    Mouse(Over('B'));
    EXPECT_EQ(Take(), Log{});
    // Frames of 0.05 s: the taps 0.2 s apart.
    for (const char* f = "du..du"; *f != 0; ++f)
        Mouse(Over('B'), *f == 'd' ? 1 : *f == 'u' ? 0 : -1);
    EXPECT_EQ(Take(), (Log{"B:enter", "R:enter", "B:down", "B:up", "B:click", "B:exit", "B:enter", "R:enter", "B:down", "B:up",
                           "B:click", "B:exit"}));
    EXPECT_EQ(g_ClickCounts, (std::vector<int>{1, 2}));
}

TEST_F(InputModuleTest, ASecondFingerHasItsOwnRecordAndPress)
{
    auto module = TouchModule();
    const int first = 0, second = 0;
    Finger(&first, kTouchBegan, Over('C'));
    EXPECT_EQ(Take(), (Log{"C:enter", "A:enter", "R:enter", "C:down", "A:potentialdrag"}));
    Finger(&second, kTouchBegan, Over('B'), {&first, &second});
    EXPECT_EQ(Take(), (Log{"B:enter", "R:enter", "B:down"}));
    const std::vector<int> ids = FingerIds();
    ASSERT_EQ(ids.size(), 2u);
    auto* access = static_cast<PointerModuleAccess*>(static_cast<PointerInputModule*>(module.Get()));
    EXPECT_EQ(access->GetLastPointerEventData(ids[0])->get_pointerPress().Get(), m_C.Get());
    EXPECT_EQ(access->GetLastPointerEventData(ids[1])->get_pointerPress().Get(), m_B.Get());
    EXPECT_TRUE(module->IsPointerOverGameObject(ids[1]));
    const std::string text = tavrec::vm::String::ToUtf8(module->ToString());
    EXPECT_EQ(text.rfind("Input: Touch\n[", 0), 0u) << text;
    EXPECT_NE(text.find("<b>pointerPress</b>: B"), std::string::npos) << text;
    Finger(&second, kTouchEnded, Over('B'), {&first, &second});
    EXPECT_EQ(Take(), (Log{"B:up", "B:click", "B:exit"}));
    EXPECT_EQ(access->GetLastPointerEventData(ids[1]).Get(), nullptr);
    EXPECT_EQ(access->GetLastPointerEventData(ids[0])->get_pointerPress().Get(), m_C.Get());
}

TEST_F(InputModuleTest, ATouchFirstSeenEndedPressesReleasesAndClicksInOneFrame)
{
    // The module becomes current in the frame the touch begins, which it does not process.
    Add<TouchInputModule>(m_Host.Get());
    const int finger = 0;
    const PlatformTouch tap[] = {{&finger, &s_View, kTouchBegan, Over('B'), 300.0f, Over('B'), 300.0f, 1, 0.0},
                                 {&finger, &s_View, kTouchEnded, Over('B'), 300.0f, Over('B'), 300.0f, 1, 0.0}};
    const void* all[] = {&finger};
    HandleTouchEvent(&tap[0], 1, all, 1);
    HandleTouchEvent(&tap[1], 1, all, 1);
    Tick(true);
    EXPECT_EQ(Take(), Log{});
    Tick(true);
    EXPECT_EQ(Take(), (Log{"B:enter", "R:enter", "B:down", "B:up", "B:click", "B:exit"}));
}

TEST_F(InputModuleTest, AFingerSlidingFromCToBDragsAAndDropsOnB)
{
    auto module = TouchModule();
    Add<DragRecorder>(m_B.Get())->label = Text("B");
    const int finger = 0;
    Finger(&finger, kTouchBegan, Over('C'));
    Take();
    Finger(&finger, kTouchMoved, Over('B'));
    EXPECT_EQ(Take(), (Log{"C:exit", "A:exit", "B:enter", "A:begindrag", "C:up", "A:drag"}));
    Finger(&finger, kTouchEnded, Over('B'));
    EXPECT_EQ(Take(), (Log{"B:drop", "A:enddrag", "B:exit"}));
    EXPECT_TRUE(g_ClickCounts.empty());
}

TEST_F(InputModuleTest, AFingerThatLandsAgainWithoutItsEndIsLiftedFirst)
{
    auto module = TouchModule();
    const int finger = 0;
    Finger(&finger, kTouchBegan, Over('B'));
    EXPECT_EQ(Take(), (Log{"B:enter", "R:enter", "B:down"}));
    // The platform lost the end: the same finger begins again, elsewhere.
    Finger(&finger, kTouchBegan, Over('D'));
    EXPECT_EQ(Take(), (Log{"B:up", "B:exit", "D:enter", "A:enter", "R:enter", "D:down", "A:potentialdrag"}));
    EXPECT_TRUE(g_ClickCounts.empty());
}

TEST_F(InputModuleTest, AScrollGoesToTheNearestScrollHandlerAndAPressWithoutDragHandlerDropsNothing)
{
    auto module = Standalone();
    Mouse(Over('C') - 10);
    Mouse(Over('C'));
    Take();
    // C has no scroll handler: A, its parent, takes the scroll.
    m_Input->SetScrollDelta(Vector2f(0, 1));
    Mouse(Over('C'));
    m_Input->SetScrollDelta(Vector2f(0, 0));
    EXPECT_EQ(Take(), Log{"A:scroll"});
    // B handles neither drag nor drop, and no ancestor of it drags: press on B, release on D.
    Mouse(Over('B'));
    Take();
    Mouse(Over('B'), 1);
    m_Input->SetMousePosition(Vector2f(Over('D'), 100.0f));
    m_Input->SetKeyState(kMouse0Key, 0);
    Tick();
    EXPECT_EQ(Take(), (Log{"B:down", "B:up", "B:exit", "R:exit", "D:enter", "A:enter", "R:enter"}));
    EXPECT_TRUE(g_ClickCounts.empty());
}
}
}
