// Control IDs, the event filters, Tab focus and the OnGUI dispatch, with probe behaviours whose
// OnGUI the tests write.

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A behaviour with OnGUI, as the bridge's DoGUI brackets it.
struct GUIProbe
{
    UpdateProbe* behaviour = nullptr;
    // Links the behaviour into the manager's list. AddProbe sets its owner, and the test that
    // destroys a behaviour during a dispatch unlinks it by hand first.
    ListNode<Behaviour> node;
    // Kept between calls and handed to BeginOnGUI each time, which is what lets the layout call
    // and the event call that follows get the same control IDs.
    GUIObjectState objectState;
    // Read by the manager through the third receiver function. With false the probe gets no layout
    // event, and a press reaches it ahead of probes that have layout.
    bool usesLayout = true;
    // Returns nothing; uses the event through the state.
    std::function<void(GUIState&)> onGUI;
    // Filled before onGUI runs, so it holds the type as delivered, not the kGUIEventUsed that
    // onGUI may leave behind.
    std::vector<int32_t> seen; // event types at each call
};

// The receiver functions are given just a Behaviour, so this map leads back to its probe. The
// pointers are borrowed: m_Probes in the fixture owns the probes.
std::map<const Behaviour*, GUIProbe*> s_Probes;

// Stands in for the script call. The clip's bracket encloses the state's bracket, so the two are
// closed in reverse order. at() throws for a behaviour that has been erased from the map, so a
// call to a dead receiver cannot pass unnoticed.
bool ProbeDoGUI(Behaviour& behaviour, int, int)
{
    GUIProbe* probe = s_Probes.at(&behaviour);
    GUIState& state = GetGUIState();
    state.m_Clip.BeginOnGUI(state.GetEvent());
    state.BeginOnGUI(probe->objectState);
    probe->seen.push_back(state.GetEvent().type);
    if (probe->onGUI)
        probe->onGUI(state);
    state.EndOnGUI();
    state.m_Clip.EndOnGUI(state.GetEvent());
    // Reports whether the event is used once both brackets are closed, whoever marked it.
    return state.GetEvent().type == kGUIEventUsed;
}

class GUIDispatchTest : public ::testing::Test
{
protected:
    // Destroys the manager before initializing it, so each test, and each case that calls this by
    // hand, starts without registered behaviours or focus from the one before.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GUIManager::StaticDestroy();
        GUIManager::StaticInitialize();
        // In order: run OnGUI, find the behaviour's object state, and tell whether it wants
        // layout. All three look the behaviour up in s_Probes.
        SetGUIReceiverFunctions({&ProbeDoGUI, [](Behaviour& b) { return &s_Probes.at(&b)->objectState; },
                                 [](const Behaviour& b) { return s_Probes.at(&b)->usesLayout; }});
        GetGUIEventQueue().Clear();
    }
    // Behaviours go first, while the manager and the receiver functions still exist, then the
    // probes with their nodes, then the manager. A null behaviour means the test has already
    // destroyed it. Both containers end up empty, so SetUp may follow directly.
    void TearDown() override
    {
        for (auto& probe : m_Probes)
            if (probe->behaviour != nullptr)
                DestroyObjectImmediate(probe->behaviour);
        m_Probes.clear();
        s_Probes.clear();
        SetGUIReceiverFunctions({});
        GUIManager::StaticDestroy();
        GetGUIEventQueue().Clear();
    }

    // The returned reference stays valid when more probes are added, because the vector holds
    // pointers and growing it moves those, not the probes.
    GUIProbe& AddProbe(std::function<void(GUIState&)> onGUI = {}, bool usesLayout = true)
    {
        auto probe = std::make_unique<GUIProbe>();
        probe->behaviour = CreateObjectFromCode<UpdateProbe>();
        probe->node.SetOwner(probe->behaviour);
        probe->usesLayout = usesLayout;
        probe->onGUI = std::move(onGUI);
        // The map entry is made before the manager learns of the behaviour, since a receiver
        // function called for an unknown one would throw.
        s_Probes[probe->behaviour] = probe.get();
        GetGUIManager().AddBehaviour(probe->node);
        m_Probes.push_back(std::move(probe));
        return *m_Probes.back();
    }

    static InputEvent Event(int32_t type, Vector2f position = Vector2f(10, 10))
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = position;
        return event;
    }

    // Dispatches a local event and returns the type it ends with: kGUIEventUsed if something took
    // it, otherwise the type passed in.
    static int32_t Dispatch(int32_t type, int mode = kGUIDispatchInput)
    {
        InputEvent event = Event(type);
        GetGUIManager().DispatchEventToBehaviours(event, mode);
        return event.type;
    }

    // Leaves other types alone, so the layout event that precedes a press passes through unused.
    static void UseMouseDown(GUIState& state)
    {
        if (state.GetEvent().type == kGUIEventMouseDown)
            state.GetEvent().type = kGUIEventUsed;
    }

    std::vector<std::unique_ptr<GUIProbe>> m_Probes;
};

// Asks the hints in order and records the IDs of each call.
struct HintAsker
{
    std::vector<int32_t> hints;
    // The Tab test sets 1 here to ask for keyboard controls, which Tab can reach.
    int32_t focusType = 2;
    // One entry per OnGUI call, so an input event to a probe with layout adds two: the layout's
    // IDs, then the event's.
    std::vector<std::vector<int32_t>> calls;
    void operator()(GUIState& state)
    {
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(state.GetControlID(hint, focusType));
        calls.push_back(ids);
    }
};
}

TEST_F(GUIDispatchTest, ControlIDsAreStableAcrossEventsAndRenumberAfterAnInsertion)
{
    // Shared, because std::function copies what it stores: the test must change the hints and read
    // the calls of the same asker the probe runs.
    auto asker = std::make_shared<HintAsker>();
    asker->hints = {1, 2, 3};
    AddProbe([asker](GUIState& state) { (*asker)(state); });
    Dispatch(kGUIEventMouseDown);
    ASSERT_EQ(asker->calls.size(), 2u); // layout, then the event
    EXPECT_EQ(asker->calls[0], asker->calls[1]);
    EXPECT_EQ(asker->calls[0][1], asker->calls[0][0] + 1);
    EXPECT_EQ(asker->calls[0][2], asker->calls[0][0] + 2);

    const std::vector<int32_t> before = asker->calls.back();
    asker->hints = {1, 9, 2, 3};
    asker->calls.clear();
    Dispatch(kGUIEventKeyUp);
    ASSERT_EQ(asker->calls.size(), 2u);
    // Hint 1 stands before the inserted 9 and keeps its ID.
    EXPECT_EQ(asker->calls[0][0], before[0]);
    // If the old IDs were n, n+1 and n+2, then 9, 2 and 3 all get IDs above n+2. Hints 2 and 3 do
    // not find their old IDs again after the insertion.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(asker->calls[0][i], before[2]);
    EXPECT_EQ(asker->calls[1], asker->calls[0]);

    // A used event hands out -1 and records nothing; outside OnGUI every ID is fresh.
    GUIObjectState& objectState = m_Probes[0]->objectState;
    const size_t controls = objectState.GetControls().size();
    GUIState& state = GetGUIState();
    // The state is driven by hand here, without the manager, to begin OnGUI with an event that is
    // already used.
    state.GetEvent().type = kGUIEventUsed;
    state.BeginOnGUI(objectState);
    EXPECT_EQ(state.GetControlID(1, 2), -1);
    state.EndOnGUI();
    EXPECT_EQ(objectState.GetControls().size(), controls);
    // The same hint and focus type asked twice give two different, consecutive IDs, because no
    // object state is there to match them against.
    const int32_t fresh = state.GetControlID(1, 2);
    EXPECT_EQ(state.GetControlID(1, 2), fresh + 1);
}

TEST_F(GUIDispatchTest, EventFilters)
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetEvent();
    struct Case
    {
        const char* name;
        int32_t enabled;
        bool mouseInside;
        int32_t hot;
        int32_t control;
        int32_t type;
        // Expected from GetFilteredEventType, which is not told about a control.
        int32_t filtered;
        // Expected from GetEventTypeForControl for the control above. It differs from the general
        // filter where being the hot or the keyboard control matters, as when hot control 5 still
        // gets a release outside the clip.
        int32_t forControl;
    };
    const Case cases[] = {
        {"disabled passes layout", 0, true, 0, 5, kGUIEventLayout, kGUIEventLayout, kGUIEventLayout},
        {"disabled passes repaint", 0, true, 0, 5, kGUIEventRepaint, kGUIEventRepaint, kGUIEventRepaint},
        {"disabled ignores a press", 0, true, 0, 5, kGUIEventMouseDown, kGUIEventIgnore, kGUIEventIgnore},
        {"outside ignores a release", 1, false, 0, 5, kGUIEventMouseUp, kGUIEventIgnore, kGUIEventIgnore},
        {"outside passes a drag", 1, false, 0, 5, kGUIEventMouseDrag, kGUIEventMouseDrag, kGUIEventMouseDrag},
        {"hot control gets its release", 1, false, 5, 5, kGUIEventMouseUp, kGUIEventIgnore, kGUIEventMouseUp},
        {"others lose the release", 1, false, 5, 6, kGUIEventMouseUp, kGUIEventIgnore, kGUIEventIgnore},
        {"keyboard control keeps its key", 1, false, 7, 5, kGUIEventKeyDown, kGUIEventKeyDown, kGUIEventKeyDown},
        {"others lose the key", 1, false, 7, 6, kGUIEventKeyDown, kGUIEventKeyDown, kGUIEventIgnore},
        {"disabled with a hot control", 0, true, 5, 5, kGUIEventKeyDown, kGUIEventIgnore, kGUIEventIgnore},
        {"other types pass while disabled", 0, false, 5, 6, kGUIEventExecuteCommand, kGUIEventIgnore,
         kGUIEventExecuteCommand},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Half a million units away puts the mouse outside the clip for the cases that need it
        // there.
        event = Event(c.type, c.mouseInside ? Vector2f(10, 10) : Vector2f(5e5f, 5e5f));
        state.m_Clip.BeginOnGUI(event);
        state.m_Enabled = c.enabled;
        // Control 5 has the keyboard in every case, so in the key cases control 5 is the focused
        // one and control 6 is not, whatever control is hot.
        state.m_KeyboardControl = 5;
        state.m_Global->hotControl = c.hot;
        EXPECT_EQ(state.GetFilteredEventType(event), c.filtered);
        EXPECT_EQ(state.GetEventTypeForControl(event, c.control), c.forControl);
    }
    // Puts the shared state back to no hot control, no focus and an enabled GUI after the last
    // case.
    state.m_Global->hotControl = 0;
    state.m_KeyboardControl = 0;
    state.m_Enabled = 1;
}

TEST_F(GUIDispatchTest, TabCyclesAcrossBehavioursBothWaysAndWraps)
{
    // Each probe asks two keyboard controls.
    auto first = std::make_shared<HintAsker>();
    auto second = std::make_shared<HintAsker>();
    first->hints = second->hints = {1, 2};
    first->focusType = second->focusType = 1;
    AddProbe([first](GUIState& state) { (*first)(state); });
    AddProbe([second](GUIState& state) { (*second)(state); });
    // A layout pass alone makes both askers record their IDs, so the expected focus is known
    // before the first Tab is sent.
    Dispatch(kGUIEventLayout, kGUIDispatchRepaint);
    const int32_t a1 = first->calls.back()[0], a2 = first->calls.back()[1];
    const int32_t b1 = second->calls.back()[0], b2 = second->calls.back()[1];

    // Sends one key press through the manager and returns the control focused afterwards. The
    // event is made anew on each call.
    auto tab = [](uint16_t character, int32_t modifiers) {
        InputEvent event;
        event.type = kGUIEventKeyDown;
        event.character = character;
        event.modifiers = modifiers;
        GetGUIManager().DispatchEventToBehaviours(event, kGUIDispatchInput);
        return GetGUIManager().m_KeyboardControl;
    };
    EXPECT_EQ(tab(9, 0), a1); // none focused: the first control
    EXPECT_EQ(tab(9, 0), a2);
    // Character 25 also counts as Tab. Without the shift modifier it moves forward, so the
    // direction comes from the modifier and not from the character.
    EXPECT_EQ(tab(25, 0), b1); // last of its behaviour: first of the next
    EXPECT_EQ(tab(9, 0), b2);
    EXPECT_EQ(tab(9, 0), a1); // wraps
    // Going back from the very first control wraps to the last one of the last behaviour.
    EXPECT_EQ(tab(9, kGUIModifierShift), b2);
    EXPECT_EQ(tab(9, kGUIModifierShift), b1);

    // A used Tab moves nothing.
    m_Probes[0]->onGUI = [](GUIState& state) { state.GetEvent().type = kGUIEventUsed; };
    // The first probe now uses every event it sees, the key press included, so focus stays where
    // the last step left it.
    EXPECT_EQ(tab(9, 0), b1);
    // No keyboard control anywhere: focus becomes 0.
    m_Probes[0]->onGUI = nullptr;
    // With its hints cleared the second probe still runs but asks for no control, and the first
    // has no OnGUI code at all.
    second->hints.clear();
    m_Probes[1]->onGUI = [second](GUIState& state) { (*second)(state); };
    EXPECT_EQ(tab(9, 0), 0);
}

// Each case lists what both probes see. The second's layout event arrives even when the first
// takes the press, because layout runs as a pass of its own before the input event is handed out.
// In the last case the first probe has no layout, so it sees the press alone.
TEST_F(GUIDispatchTest, DispatchOrderUsedEventsAndKeyboardControl)
{
    struct Case
    {
        const char* name;
        bool firstLayout;
        bool firstUses;
        bool secondUses;
        std::vector<int32_t> firstSees;
        std::vector<int32_t> secondSees;
        int32_t result;
        // The focus starts at 42. A press that somebody uses leaves it there; one that nobody uses
        // clears it to 0.
        int32_t keyboardAfter;
    };
    const Case cases[] = {
        {"nobody uses", true, false, false, {kGUIEventLayout, kGUIEventMouseDown},
         {kGUIEventLayout, kGUIEventMouseDown}, kGUIEventMouseDown, 0},
        {"the first in depth order takes it", true, true, true, {kGUIEventLayout, kGUIEventMouseDown},
         {kGUIEventLayout}, kGUIEventUsed, 42},
        {"the second takes it", true, false, true, {kGUIEventLayout, kGUIEventMouseDown},
         {kGUIEventLayout, kGUIEventMouseDown}, kGUIEventUsed, 42},
        {"a behaviour without layout goes first and alone", false, true, true, {kGUIEventMouseDown},
         {kGUIEventLayout}, kGUIEventUsed, 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Run by hand to give each case a new manager and new probes. The fixture's own TearDown
        // then cleans up after the last case.
        TearDown();
        SetUp();
        // Registered second, so order comes from layout, not registration, when it has none.
        GUIProbe& second = AddProbe(c.secondUses ? &UseMouseDown : std::function<void(GUIState&)>());
        // Without a use the function is empty, and ProbeDoGUI then just records the event type.
        GUIProbe& first = AddProbe(c.firstUses ? &UseMouseDown : std::function<void(GUIState&)>(), c.firstLayout);
        if (c.firstLayout)
        {
            // Registration order is the order of equal depths: put first in front.
            GetGUIManager().AddBehaviour(second.node);
        }
        // Any value other than 0 would do, as it must be told apart from a cleared focus.
        GetGUIManager().m_KeyboardControl = 42;
        EXPECT_EQ(Dispatch(kGUIEventMouseDown), c.result);
        EXPECT_EQ(first.seen, c.firstSees);
        EXPECT_EQ(second.seen, c.secondSees);
        EXPECT_EQ(GetGUIManager().m_KeyboardControl, c.keyboardAfter);
        EXPECT_EQ(GetGUIManager().GetMouseUsed(), c.result == kGUIEventUsed);
    }
}

TEST_F(GUIDispatchTest, WithoutBehavioursOnlyMouseUsedClears)
{
    // With a behaviour registered, an unused press would clear this to 0. Without one the dispatch
    // leaves it at 7.
    GetGUIManager().m_KeyboardControl = 7;
    EXPECT_EQ(Dispatch(kGUIEventMouseDown), kGUIEventMouseDown);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(GetGUIManager().m_KeyboardControl, 7);
}

TEST_F(GUIDispatchTest, RepaintGoesBackToFrontWithTheLastMousePosition)
{
    std::vector<std::string> order;
    // Neither expected position is (-1, -1), so a repaint that did not reach the probe fails the
    // check.
    Vector2f repaintPosition(-1, -1);
    // Registered first, so at equal depth this probe is in front. It gets input first and is
    // repainted last.
    AddProbe([&order, &repaintPosition](GUIState& state) {
        if (state.GetEvent().type == kGUIEventRepaint)
            order.push_back("front"), repaintPosition = state.GetEvent().mousePosition;
    });
    AddProbe([&order](GUIState& state) {
        if (state.GetEvent().type == kGUIEventRepaint)
            order.push_back("back");
    });
    GetGUIManager().SendRepaintEvent();
    EXPECT_EQ(repaintPosition, Vector2f(0, 0)); // before the first event ever

    GetGUIEventQueue().QueueEvent(Event(kGUIEventMouseUp, Vector2f(3, 4)));
    // A move is not passed to OnGUI, yet the repaint position below comes from it and not from the
    // release at (3, 4).
    GetGUIEventQueue().QueueEvent(Event(kGUIEventMouseMove, Vector2f(30, 40)));
    GUIEventDispatcher();
    // Drops the entries of the first repaint, so the comparison covers one repaint.
    order.clear();
    GetGUIManager().SendRepaintEvent();
    EXPECT_EQ(order, (std::vector<std::string>{"back", "front"}));
    EXPECT_EQ(repaintPosition, Vector2f(30, 40));
}

TEST_F(GUIDispatchTest, TheDispatcherErasesUsedEventsAndSkipsMoves)
{
    GUIProbe& probe = AddProbe([](GUIState& state) {
        if (state.GetEvent().type == kGUIEventKeyUp)
            state.GetEvent().type = kGUIEventUsed;
    });
    GUIEventQueue& queue = GetGUIEventQueue();
    // The x coordinates 1 to 4 serve as names, to tell which events are left in the queue.
    queue.QueueEvent(Event(kGUIEventKeyDown, Vector2f(1, 0)));
    queue.QueueEvent(Event(kGUIEventKeyUp, Vector2f(2, 0)));
    queue.QueueEvent(Event(kGUIEventMouseMove, Vector2f(3, 0)));
    queue.QueueEvent(Event(kGUIEventMouseDrag, Vector2f(4, 0)));
    GUIEventDispatcher();
    // The used release with x 2 is gone. The others stay in their order, including the move that
    // no probe saw.
    ASSERT_EQ(queue.GetSize(), 3u);
    EXPECT_EQ(queue.GetEvent(0).mousePosition.x, 1);
    EXPECT_EQ(queue.GetEvent(1).mousePosition.x, 3);
    EXPECT_EQ(queue.GetEvent(2).mousePosition.x, 4);
    for (int32_t type : probe.seen)
        EXPECT_NE(type, kGUIEventMouseMove);
}

TEST_F(GUIDispatchTest, AReceiverDestroyedByAnEarlierOneIsSkipped)
{
    GUIProbe* victim = nullptr;
    // Registered first, so it sees the press first, when the victim has had its layout event and
    // is still waiting for the press.
    GUIProbe& killer = AddProbe([&victim](GUIState& state) {
        if (state.GetEvent().type == kGUIEventMouseDown && victim->behaviour != nullptr)
        {
            UpdateProbe* doomed = victim->behaviour;
            // Cleared so that a second press does nothing here and TearDown does not destroy the
            // behaviour again.
            victim->behaviour = nullptr;
            s_Probes.erase(doomed);
            // Unlinked before the behaviour dies, so the manager's list does not keep a node whose
            // owner is gone, even though a dispatch is under way.
            victim->node.RemoveFromList();
            DestroyObjectImmediate(doomed);
        }
    });
    // The lambda above holds victim by reference and runs first in Dispatch, so setting it now is
    // early enough.
    victim = &AddProbe();
    // The killer leaves the press unused, so the victim misses it because it is gone, not because
    // the event was taken.
    EXPECT_EQ(Dispatch(kGUIEventMouseDown), kGUIEventMouseDown);
    EXPECT_EQ(killer.seen, (std::vector<int32_t>{kGUIEventLayout, kGUIEventMouseDown}));
    EXPECT_EQ(victim->seen, (std::vector<int32_t>{kGUIEventLayout}));
    // A later dispatch must not find it either: its one recorded event is still the layout.
    Dispatch(kGUIEventRepaint, kGUIDispatchRepaint);
    EXPECT_EQ(victim->seen.size(), 1u);
}

namespace
{
// Window functions by window ID; a reference is the window ID itself, counted while held.
std::map<int32_t, std::function<void(GUIState&)>> s_WindowFunctions;
// Retain adds one and release takes one away, so 0 means balanced. Declare passes 100 + id, so
// window 2 is counted under 102.
std::map<GUIScriptReference, int> s_HeldReferences;
// Window IDs in the order of their calls, layout and other events alike. Tests clear it just
// before the dispatch they examine.
std::vector<int32_t> s_WindowCalls;

class GUIWindowsTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        GUIWindowScriptHooks hooks;
        // The comma operator counts the reference, then returns it unchanged as the handle to
        // hold.
        hooks.retain = [](GUIScriptReference r) { return ++s_HeldReferences[r], r; };
        hooks.release = [](GUIScriptReference r) { --s_HeldReferences[r]; };
        hooks.callWindowFunction = [](const GUIWindow& window) {
            const int32_t id = window.id;
            s_WindowCalls.push_back(id);
            // A window without an entry is fine: its call is recorded and nothing more happens.
            if (auto found = s_WindowFunctions.find(id); found != s_WindowFunctions.end() && found->second)
                found->second(GetGUIState());
        };
        SetGUIWindowScriptHooks(hooks);
        s_WindowFunctions.clear();
        s_HeldReferences.clear();
        s_WindowCalls.clear();
    }
    // The base goes first, so the hooks are still set while the manager is destroyed and a release
    // made then is still counted.
    void TearDown() override
    {
        GUIDispatchTest::TearDown();
        SetGUIWindowScriptHooks({});
    }

    // Declares during layout only. A window that a layout pass leaves out is removed at its end,
    // so skipping one call is how a test closes a window.
    static void Declare(GUIState& state, int32_t id, const Rectf& rect)
    {
        if (state.GetEvent().type == kGUIEventLayout)
            GUIWindows::DoWindow(state, id, rect, static_cast<GUIScriptReference>(100 + id), GUIContent(), 0, 0,
                                 false);
    }

    // Front window first. Empty while the manager has no window list.
    static std::vector<int32_t> Order()
    {
        std::vector<int32_t> ids;
        if (GUIWindowList* list = GetGUIManager().m_Windows)
            for (const auto& window : list->windows)
                ids.push_back(window->id);
        return ids;
    }

    static int32_t Send(int32_t type, Vector2f position)
    {
        InputEvent event = Event(type, position);
        GetGUIManager().DispatchEventToBehaviours(event, type == kGUIEventRepaint ? 0 : 1);
        return event.type;
    }
};
}

TEST_F(GUIWindowsTest, ClicksFocusAndRaiseWindowsAndRepaintDrawsBackToFront)
{
    bool declareSecond = true;
    AddProbe([&declareSecond](GUIState& state) {
        Declare(state, 1, Rectf(0, 0, 100, 100));
        if (declareSecond)
            Declare(state, 2, Rectf(50, 50, 100, 100));
    });
    Send(kGUIEventRepaint, Vector2f(0, 0));
    EXPECT_EQ(Order().size(), 2u);
    // The first dispatch created the windows, so the calls are counted from a second one, where
    // both exist from the start.
    s_WindowCalls.clear();
    Send(kGUIEventRepaint, Vector2f(0, 0));
    EXPECT_EQ(s_WindowCalls.size(), 4u); // layout front to back, then repaint back to front
    // The calls run front, back, back, front: the second and third are the same window, where
    // layout ends and repaint begins.
    EXPECT_EQ(s_WindowCalls[2], s_WindowCalls[1]);

    // A press on the overlap goes to the front window; a press on the back one raises it.
    const int32_t back = Order().back();
    // Window 1 covers 0 to 100 and window 2 covers 50 to 150 on both axes, so (10, 10) lies in
    // window 1 alone and (140, 140) in window 2 alone.
    const Vector2f onlyBack = back == 1 ? Vector2f(10, 10) : Vector2f(140, 140);
    s_WindowCalls.clear();
    Send(kGUIEventMouseDown, onlyBack);
    EXPECT_EQ(Order().front(), back);
    EXPECT_EQ(GetGUIManager().m_Windows->focusedWindowID, back);
    EXPECT_EQ(std::count(s_WindowCalls.begin(), s_WindowCalls.end(), back), 2); // layout and the press

    // A press on empty space clears the focus; the next key reaches no window.
    Send(kGUIEventMouseDown, Vector2f(500, 500));
    EXPECT_EQ(GetGUIManager().m_Windows->focusedWindowID, -1);
    s_WindowCalls.clear();
    Send(kGUIEventKeyDown, Vector2f(0, 0));
    EXPECT_EQ(s_WindowCalls.size(), 2u) << "layout only";

    // Undeclared, a window goes at the end of that layout pass, and with it the focus.
    Send(kGUIEventMouseDown, Vector2f(140, 140));
    EXPECT_EQ(GetGUIManager().m_Windows->focusedWindowID, 2);
    declareSecond = false;
    // This dispatch's layout no longer declares window 2, which is enough to remove it.
    Send(kGUIEventRepaint, Vector2f(0, 0));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1}));
    EXPECT_EQ(GetGUIManager().m_Windows->focusedWindowID, -1);
    // Every reference is released at the end of each dispatch.
    for (const auto& [reference, count] : s_HeldReferences)
        EXPECT_EQ(count, 0) << reference;
}

TEST_F(GUIWindowsTest, DraggingMovesTheWindowAndTheNextDeclarationReturnsTheNewPlace)
{
    // The script keeps the rectangle it gets back and declares with it.
    Rectf returned(10, 10, 100, 50);
    AddProbe([&returned](GUIState& state) {
        if (state.GetEvent().type == kGUIEventLayout)
            returned = GUIWindows::DoWindow(state, 1, returned, 101, GUIContent(), 0, 0, false);
    });
    // The handle is a strip 20 high at the window's top, in the window's own coordinates. With the
    // window at (10, 10), the press at (20, 15) is at (10, 5) inside it and hits the strip.
    s_WindowFunctions[1] = [](GUIState& state) { GUIWindows::DragWindow(state, Rectf(0, 0, 100, 20)); };
    EXPECT_EQ(Send(kGUIEventMouseDown, Vector2f(20, 15)), kGUIEventUsed);
    // The press takes the hot control, and the release below gives it back.
    EXPECT_NE(GetGUIGlobalState().hotControl, 0);
    // The drag leaves the window and still reaches it through the hot control.
    EXPECT_EQ(Send(kGUIEventMouseDrag, Vector2f(320, 215)), kGUIEventUsed);
    EXPECT_EQ(Send(kGUIEventMouseUp, Vector2f(320, 215)), kGUIEventUsed);
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
    Send(kGUIEventRepaint, Vector2f(0, 0));
    // The mouse went from (20, 15) to (320, 215), by (300, 200), so the window goes from (10, 10)
    // to (310, 210) with its size unchanged.
    EXPECT_EQ(returned.x, 310);
    EXPECT_EQ(returned.y, 210);
    EXPECT_EQ(returned.width, 100);

    // Made just here, so the count covers the one call outside a window function.
    ovrintest::LogCapture log;
    GUIWindows::DragWindow(GetGUIState(), Rectf(0, 0, 1, 1));
    EXPECT_EQ(log.CountMessagesContaining("Dragwindow can only be called within a window callback"), 1u);
}

TEST_F(GUIWindowsTest, AWindowFunctionDeclaringAWindowDoesNotDisturbTheWalk)
{
    AddProbe([](GUIState& state) { Declare(state, 1, Rectf(0, 0, 10, 10)); });
    // Adds 38 windows to the list while the manager is going through it for window 1's layout
    // call, enough to make the list grow during the walk.
    s_WindowFunctions[1] = [](GUIState& state) {
        for (int32_t id = 2; id < 40; ++id)
            Declare(state, id, Rectf(0, 0, 1, 1));
    };
    Send(kGUIEventRepaint, Vector2f(0, 0));
    // Window 1 and windows 2 to 39. Declare does nothing during the repaint, so the count comes
    // from layout alone.
    EXPECT_EQ(Order().size(), 39u);
    Send(kGUIEventRepaint, Vector2f(0, 0));
    EXPECT_GE(Order().size(), 1u);
}

TEST_F(GUIWindowsTest, TabInsideTheFocusedWindowCyclesItsControls)
{
    AddProbe([](GUIState& state) { Declare(state, 1, Rectf(0, 0, 100, 100)); });
    auto ids = std::make_shared<std::vector<int32_t>>();
    // Keeps the IDs of the latest call only; focus type 1 makes both controls reachable by Tab.
    s_WindowFunctions[1] = [ids](GUIState& state) {
        ids->clear();
        ids->push_back(state.GetControlID(5, 1));
        ids->push_back(state.GetControlID(6, 1));
    };
    // The press focuses the window, and Tab then goes through its controls. The probe has none of
    // its own.
    Send(kGUIEventMouseDown, Vector2f(10, 10));
    InputEvent tab = Event(kGUIEventKeyDown);
    tab.character = 9;
    GetGUIManager().DispatchEventToBehaviours(tab, 1);
    EXPECT_EQ(GetGUIManager().m_KeyboardControl, (*ids)[0]);
    // The same event is sent again and moves the focus on by one control.
    GetGUIManager().DispatchEventToBehaviours(tab, 1);
    EXPECT_EQ(GetGUIManager().m_KeyboardControl, (*ids)[1]);
}
