// Touch tracking frame by frame (phases, deltas, slots, views, the table's limit) and the mouse
// emulated from it (buttons, position, GUI events).

#include "Runtime/IOSPlatform/MotionSensors.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IOSPlatform/MouseEmulation.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovrintest
{
namespace
{
// Holds the mouse events posted while the fixture's hook is installed. The hook's lambda captures
// nothing, so the list has to live outside the fixture; SetUp empties it for the next test.
std::vector<EmulatedMouseEvent> s_Events;

// Feeds touch events by hand and runs frames. The screen is 2048 by 1536 pixels and the main view
// 1024 by 768 points, so one point is two pixels in the expected values. The addresses of a, b and
// c serve as finger identities; their contents do not matter.
class TouchInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine is started once for all tests of this fixture, whichever of them runs first.
        static bool s_Started = false;
        if (!s_Started)
        {
            s_Started = true;
            InitEngineRuntimeOnce();
            InitializeEngine();
        }
        GetScreenState().currentWidth = 2048;
        GetScreenState().currentHeight = 1536;
        SetMainTouchView(&m_Main);
        StartTouchInput();
        ResetMouseEmulation();
        s_Events.clear();
        SetGUIEventQueueHook([](const EmulatedMouseEvent& event) { s_Events.push_back(event); });
    }
    void TearDown() override
    {
        SetGUIEventQueueHook(nullptr);
        SetMainTouchView(nullptr);
        ResetScreenState();
    }

    PlatformTouch Touching(const void* identity, int32_t phase, float x, float y, float previousX, float previousY,
                           double time = 0.0, const TouchView* view = nullptr)
    {
        return {identity, view != nullptr ? view : &m_Main, phase, x, y, previousX, previousY, 1, time};
    }
    // The second list names the touches that still exist, changed or not. A tracked touch missing
    // from it counts as stale, so a resting finger must be listed too.
    void Event(std::vector<PlatformTouch> changed, std::vector<const void*> all)
    {
        HandleTouchEvent(changed.data(), changed.size(), all.data(), all.size());
    }
    // Advances the touch table by one frame and returns what it reports. It also checks the end of
    // the range: reading at the index equal to the count must give 0.
    std::vector<Touch> Frame()
    {
        UpdateTouchesForFrame();
        std::vector<Touch> touches(GetActiveTouchCount());
        for (unsigned i = 0; i < touches.size(); ++i)
            EXPECT_EQ(GetActiveTouch(i, touches[i]), 1);
        Touch untouched{};
        EXPECT_EQ(GetActiveTouch(static_cast<unsigned>(touches.size()), untouched), 0);
        return touches;
    }

    static InputManager* MakeInput()
    {
        InputManager* input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(1, input);
        input->m_TouchesActAsMouse = true;
        return input;
    }
    static void DropInput(InputManager* input)
    {
        // The slot is cleared before the object is destroyed, so the manager table does not keep a
        // pointer to a dead object.
        SetGameManagerSlot(1, nullptr);
        Object::DestroyByInstanceID(input->GetInstanceID());
    }

    TouchView m_Main{1024, 768};
    int a = 0, b = 0, c = 0;
};
}

TEST_F(TouchInputTest, AViewPointMapsToScreenPixelsWithTheOriginAtTheBottomLeft)
{
    float x, y;
    // The view's y grows downwards and the screen's grows upwards, so the top edge at 0 becomes
    // 1536 and the bottom edge at 768 becomes 0.
    ViewPointToScreen(0, 0, m_Main, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1536.0f);
    ViewPointToScreen(1024, 768, m_Main, x, y);
    EXPECT_EQ(x, 2048.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(TouchInputTest, StartingAndInitializingEmptyTheTableAndTheAccelerationEvents)
{
    for (const bool start : {true, false})
    {
        SCOPED_TRACE(start ? "StartTouchInput" : "InitializeTouchInput");
        StartTouchInput();
        Event({Touching(&a, kTouchBegan, 10, 10, 10, 10)}, {&a});
        AddAccelerationEvent({0, 0, -1}, 1.0);
        ASSERT_EQ(GetAccelerationEvents().size(), 1u);
        const uint32_t frame = GetInputFrameNumber();
        start ? StartTouchInput() : InitializeTouchInput();
        EXPECT_TRUE(GetAccelerationEvents().empty());
        // This is where the two calls differ: starting sets the frame number back to 1, while
        // initializing leaves it as it was.
        EXPECT_EQ(GetInputFrameNumber(), start ? 1u : frame);
        EXPECT_TRUE(Frame().empty()) << "the touch that began is gone";
    }
}

TEST_F(TouchInputTest, ATapBetweenTwoFramesIsReportedAsBeganThenEnded)
{
    Event({Touching(&a, kTouchBegan, 10, 10, 10, 10)}, {&a});
    // Both events arrive before a frame has run. The end is held back for the next frame, since
    // reporting it at once would hide the beginning.
    Event({Touching(&a, kTouchEnded, 12, 10, 10, 10)}, {&a});
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    EXPECT_EQ(frame[0].fingerId, 0);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    // The finger ended at x 12 after beginning at 10, but that last step is not reported as a
    // delta.
    EXPECT_EQ(frame[0].positionDeltaX, 0.0f);
    EXPECT_TRUE(Frame().empty());
    // The next event frees the slot: a new touch takes slot 0 again.
    Event({Touching(&b, kTouchBegan, 1, 1, 1, 1)}, {&b});
    EXPECT_EQ(Frame().at(0).fingerId, 0);
}

TEST_F(TouchInputTest, SlotsAreReusedLowestFirstAndMovesAddUpWithinAFrame)
{
    Event({Touching(&a, kTouchBegan, 100, 100, 100, 100), Touching(&b, kTouchBegan, 200, 200, 200, 200)}, {&a, &b});
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].fingerId, 1);
    // A stationary frame, then two moves of 10 points in the next one.
    EXPECT_EQ(Frame().at(0).phase, kTouchStationary);
    // The deltas of one frame are summed: 10 points from 100 to 110 and 10 from 110 to 120. The
    // stationary event between them changes neither the sum nor the phase.
    Event({Touching(&a, kTouchMoved, 110, 100, 100, 100)}, {&a, &b});
    Event({Touching(&a, kTouchStationary, 110, 100, 110, 100)}, {&a, &b});
    Event({Touching(&a, kTouchMoved, 120, 100, 110, 100)}, {&a, &b});
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kTouchMoved) << "a stationary report never overrides a move";
    EXPECT_FLOAT_EQ(frame[0].positionDeltaX, 40.0f) << "20 points are 40 pixels";
    // The raw position stays in view points, unlike the delta above, which is in pixels.
    EXPECT_FLOAT_EQ(frame[0].rawPositionX, 120.0f);
    Event({Touching(&a, kTouchEnded, 120, 100, 120, 100)}, {&a, &b});
    // The ended touch is reported in this frame. The next event then frees its slot, so c gets
    // slot 0 while b keeps slot 1.
    Frame();
    Event({Touching(&c, kTouchBegan, 5, 5, 5, 5)}, {&b, &c});
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0) << "the third touch takes the freed slot 0";
    EXPECT_EQ(frame[0].phase, kTouchBegan);
}

TEST_F(TouchInputTest, IgnoredViewsAndMainRelativeViews)
{
    TouchView toolbar{1024, 48}, banner{320, 50, 100, 700};
    // Registered with 0, a view's touches are ignored; with 1 they are converted to the main
    // view's coordinates.
    RegisterTouchView(&toolbar, 0);
    RegisterTouchView(&banner, 1);
    Event({Touching(&a, kTouchBegan, 10, 10, 10, 10, 0, &toolbar), Touching(&b, kTouchBegan, 0, 0, 0, 0, 0, &banner)}, {&a, &b});
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u) << "the toolbar's touch never enters the table";
    EXPECT_FLOAT_EQ(frame[0].rawPositionX, 100.0f) << "the banner's touch in the main view's points";
    // The banner's origin lies at (100, 700) in the main view, so its own point (0, 0) becomes y
    // 700 from the top. That is (1 - 700 / 768) * 1536 = 136 pixels from the bottom.
    EXPECT_FLOAT_EQ(frame[0].positionY, (1.0f - 700.0f / 768.0f) * 1536.0f);
    // The views are local variables, so they have to leave the registry before the test returns.
    UnregisterTouchView(&toolbar);
    UnregisterTouchView(&banner);
}

TEST_F(TouchInputTest, TheTableHoldsAtMost128TouchesAndStaleTouchesAreCancelled)
{
    // The vector gets its full size before addresses are taken from it; growing it later could
    // move the elements and change the identities.
    std::vector<int> identities(129);
    std::vector<PlatformTouch> began;
    std::vector<const void*> all;
    for (int& identity : identities)
    {
        began.push_back(Touching(&identity, kTouchBegan, 1, 1, 1, 1));
        all.push_back(&identity);
    }
    Event(began, all);
    // The 129th touch finds no free slot and is dropped without disturbing the others.
    EXPECT_EQ(Frame().size(), 128u);
    ResetTouchTable();

    Event({Touching(&a, kTouchBegan, 1, 1, 1, 1)}, {&a});
    Frame();
    LogCapture log;
    Event({Touching(&b, kTouchBegan, 2, 2, 2, 2)}, {&b}); // a vanished without an end
    EXPECT_EQ(log.CountMessagesContaining("Stale touch detected!"), 1u);
    // The cancelled record keeps its old frame, so it is not reported again; its slot is freed.
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // The new touch was placed while the stale one still held slot 0, so it got slot 1. The freed
    // slot goes to the touch that begins next.
    EXPECT_EQ(frame[0].fingerId, 1);
    Event({Touching(&c, kTouchBegan, 3, 3, 3, 3)}, {&b, &c});
    EXPECT_EQ(Frame().at(0).fingerId, 0);
}

TEST_F(TouchInputTest, OneFingerDrivesButtonZeroAndTwoFingersButtonOne)
{
    InputManager* input = MakeInput();
    Event({Touching(&a, kTouchBegan, 512, 384, 512, 384)}, {&a});
    Frame();
    // In these tests keys 323, 324 and 325 answer for mouse buttons 0, 1 and 2.
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 1024.0f);
    EXPECT_FLOAT_EQ(input->GetMouseDelta().x, 1024.0f) << "the first touch moves from (0, 0)";
    ASSERT_EQ(s_Events.size(), 2u);
    EXPECT_EQ(s_Events[0].kind, kInputEventMouseMove);
    EXPECT_FLOAT_EQ(s_Events[0].positionY, 1536.0f - 768.0f) << "GUI events count y from the top";
    EXPECT_EQ(s_Events[1].kind, kInputEventMouseDown);
    EXPECT_EQ(s_Events[1].button, 0);

    s_Events.clear();
    // A move of 10 points is 20 pixels, which takes the pointer from x 1024 to 1044. With the
    // button held it is posted as a drag, not as a move.
    Event({Touching(&a, kTouchMoved, 522, 384, 512, 384)}, {&a});
    Frame();
    ASSERT_EQ(s_Events.size(), 1u);
    EXPECT_EQ(s_Events[0].kind, kInputEventMouseDrag);

    s_Events.clear();
    Event({Touching(&b, kTouchBegan, 0, 0, 0, 0)}, {&a, &b});
    Frame();
    EXPECT_TRUE(input->GetKey(324));
    // The second finger is at x 0, so the pointer jumps to 522, halfway between the two.
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, (1044.0f + 0.0f) / 2) << "the average of both";
    s_Events.clear();
    Event({Touching(&b, kTouchMoved, 10, 0, 0, 0)}, {&a, &b});
    Frame();
    ASSERT_FALSE(s_Events.empty());
    EXPECT_EQ(s_Events[0].kind, kInputEventMouseDrag);
    EXPECT_EQ(s_Events[0].button, 1);

    s_Events.clear();
    Event({Touching(&a, kTouchEnded, 522, 384, 522, 384), Touching(&b, kTouchEnded, 10, 0, 10, 0)}, {&a, &b});
    Frame();
    // No movement; releases of buttons 0 and 1, each followed by the release far away.
    std::vector<int32_t> kinds;
    for (const EmulatedMouseEvent& event : s_Events)
        kinds.push_back(event.kind);
    // For each of the two buttons there is a release at the pointer and then one at the largest
    // float value, in the order 0, 0, 1, 1.
    EXPECT_EQ(kinds, (std::vector<int32_t>{kInputEventMouseUp, kInputEventMouseUp, kInputEventMouseUp, kInputEventMouseUp}));
    EXPECT_EQ(s_Events[0].button, 0);
    EXPECT_EQ(s_Events[1].positionX, std::numeric_limits<float>::max());
    EXPECT_EQ(s_Events[2].button, 1);
    input->InputEndFrame();
    // The key is read after InputEndFrame has closed the frame in which the releases were posted.
    EXPECT_FALSE(input->GetKey(323));
    DropInput(input);
}

TEST_F(TouchInputTest, OneFingerReachesTheGUIQueueAsMoveDownDragUpAndTheFarAwayUp)
{
    InputManager* input = MakeInput();
    // This replaces the fixture's hook, so the events enter the real GUI queue and s_Events stays
    // empty. TearDown removes the hook again.
    SetGUIEventQueueHook(&QueueEmulatedMouseEventForGUI);
    GUIEventQueue& queue = GetGUIEventQueue();
    // The queue outlives a test, so it is emptied before use and again at the end.
    queue.Clear();
    Event({Touching(&a, kTouchBegan, 512, 384, 512, 384)}, {&a});
    Frame();
    Event({Touching(&a, kTouchMoved, 522, 384, 512, 384)}, {&a});
    Frame();
    Event({Touching(&a, kTouchEnded, 522, 384, 522, 384)}, {&a});
    Frame();
    std::vector<int32_t> types;
    for (size_t i = 0; i < queue.GetSize(); ++i)
        types.push_back(queue.GetEvent(i).type);
    EXPECT_EQ(types, (std::vector<int32_t>{kGUIEventMouseMove, kGUIEventMouseDown, kGUIEventMouseDrag, kGUIEventMouseUp,
                                           kGUIEventMouseUp}));
    ASSERT_EQ(queue.GetSize(), 5u);
    EXPECT_FLOAT_EQ(queue.GetEvent(1).mousePosition.y, 1536.0f - 768.0f);
    EXPECT_EQ(queue.GetEvent(1).pressure, 1.0f);
    EXPECT_EQ(queue.GetEvent(1).clickCount, 1);
    EXPECT_EQ(queue.GetEvent(4).mousePosition.x, std::numeric_limits<float>::max());
    queue.Clear();
    DropInput(input);
}

TEST_F(TouchInputTest, ThreeFingersPressButtonTwoWithoutGUIEventsAndTinyMovesPostNothing)
{
    InputManager* input = MakeInput();
    Event({Touching(&a, kTouchBegan, 1, 1, 1, 1), Touching(&b, kTouchBegan, 1, 1, 1, 1), Touching(&c, kTouchBegan, 1, 1, 1, 1)},
          {&a, &b, &c});
    Frame();
    EXPECT_TRUE(input->GetKey(325));
    // The third button changes the key state alone: no event for button 2 may appear among those
    // posted.
    for (const EmulatedMouseEvent& event : s_Events)
        EXPECT_NE(event.button, 2);
    s_Events.clear();
    input->SetMouseDelta(Vector2f(0.0005f, 0));
    input->SetScrollDelta(Vector2f(0, 0));
    // Called directly, without a touch frame, so the deltas set just above are the ones it sees.
    QueueEmulatedMouseEvents(true, true);
    EXPECT_TRUE(s_Events.empty()) << "a squared length of 0.00000025 is no movement";
    DropInput(input);
}
}
