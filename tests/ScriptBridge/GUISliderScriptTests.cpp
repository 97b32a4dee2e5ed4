// The managed GUI's sliders, scroll bars and scroll views under synthetic events and a fixed clock:
// drags, track clicks, held arrows, wheel steps and the clip a scroll view pushes.

#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Managed/Engine/GUI/SliderHandler.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tests/ScriptBridge/GUIScripts.tav.h"

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;
using tavrec::vm::operator""_managed;

// What the hooks read and write between passes (C++ globals are collector roots).
Ref<engine::GUIStyle> s_Track;
Ref<engine::GUIStyle> s_Thumb;
Ref<engine::GUIStyle> s_Left;
Ref<engine::GUIStyle> s_Right;
Ref<engine::GUISkin> s_Skin;
// Each hook passes this in and stores the result back, so the value carries over from one
// dispatched event to the next.
float s_Value = 0;
engine::Vector2 s_Scroll{0, 0};
engine::Vector2 s_MouseInView{0, 0};

// Writes the sizes straight into the native style behind m_Ptr.
Ref<engine::GUIStyle> FixedStyle(float width, float height)
{
    auto style = New<engine::GUIStyle>();
    style->m_Ptr->m_FixedWidth = width;
    style->m_Ptr->m_FixedHeight = height;
    return style;
}

class GUISliderTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The hot control, the scroll control id and the clock are globals that outlive a test, so
        // each test starts them from known values.
        GetGUIGlobalState().hotControl = 0;
        engine::GUI::scrollControlID = 0;
        engine::SystemClock::fixedNow = 1000;
        s_Track = New<engine::GUIStyle>();
        s_Thumb = FixedStyle(10, 0);
        s_Left = FixedStyle(10, 0);
        s_Right = FixedStyle(10, 0);
        s_Value = 0;
        s_Scroll = {0, 0};
        // GUIProbe calls the installed hook from its OnGUI, which is how the draw functions below
        // get to run.
        AddScript(MakeGameObject("S"), Script("GUIProbe"));
    }
    void TearDown() override
    {
        bridgetest::BridgeHook() = nullptr;
        engine::SystemClock::fixedNow = -1;
        // As collector roots, these globals would keep the styles and the skin alive after the
        // test.
        s_Track = s_Thumb = s_Left = s_Right = nullptr;
        s_Skin = nullptr;
        GetGUIGlobalState().hotControl = 0;
        BridgeTest::TearDown();
    }

    void Dispatch(int32_t type, float x, float y, Vector2f delta = Vector2f(0, 0))
    {
        DispatchGUIEvent(type, x, y, delta);
        // GUIProbe records a line for each OnGUI call. These tests look at values instead, so the
        // lines are drained here.
        TakeEvents();
    }
};

// A horizontal slider (0, 0, 110, 20) from 0 to 100 with a 10-pixel thumb: one value per pixel.
void DrawSlider(engine::MonoBehaviour*, const char*)
{
    // The id is requested on every event with the same hint and in the same order, so the slider
    // that took the mouse on the press is recognised in the drag and the release.
    const int32_t id = engine::GUIUtility::GetControlID(engine::GUI::sliderHash, engine::FocusType::Passive);
    s_Value = engine::GUI::Slider(RectAt(0, 0, 110, 20), s_Value, 0, 0, 100, s_Track, s_Thumb, true, id);
}

TEST_F(GUISliderTest, ADraggedThumbFollowsTheMouseAndATrackClickCentresItThere)
{
    bridgetest::BridgeHook() = &DrawSlider;
    Dispatch(kGUIEventMouseDown, 3, 10); // on the thumb (0 to 10)
    EXPECT_EQ(s_Value, 0);
    // The press at 3 and the drag to 53 are 50 pixels apart, which is 50 in value at one value per
    // pixel. The drag to 500 would give 497 and stops at 100.
    Dispatch(kGUIEventMouseDrag, 53, 10);
    EXPECT_EQ(s_Value, 50);
    Dispatch(kGUIEventMouseDrag, 500, 10);
    EXPECT_EQ(s_Value, 100) << "clamped at the end";
    Dispatch(kGUIEventMouseUp, 500, 10);
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);

    s_Value = 0;
    Dispatch(kGUIEventMouseDown, 80, 10); // in the track: the thumb's centre jumps to the mouse
    // Half of the 10-pixel thumb is taken off the mouse position: 80 - 5 = 75. The drag of 10 more
    // pixels then gives 85.
    EXPECT_EQ(s_Value, 75);
    Dispatch(kGUIEventMouseDrag, 90, 10);
    EXPECT_EQ(s_Value, 85) << "and a drag follows from there";
    Dispatch(kGUIEventMouseUp, 90, 10);
}

TEST_F(GUISliderTest, AThinThumbIsGrabbedWithinItsTwelvePixelSelection)
{
    s_Thumb = FixedStyle(4, 0);
    bridgetest::BridgeHook() = &DrawSlider;
    s_Value = 50; // thumb from 53 to 57 ((110 - 4) / 100 = 1.06 pixels per value)
    // The thumb's centre is at 55, so a 12-pixel selection reaches from 49 to 61 and includes 51.
    // Taken as a track click, the press would centre the thumb on 51 and change the value to (51 -
    // 2) / 1.06, about 46.
    Dispatch(kGUIEventMouseDown, 51, 10);
    EXPECT_EQ(s_Value, 50) << "a press 2 pixels beside it grabs it";
    Dispatch(kGUIEventMouseUp, 51, 10);
}

// A horizontal scroller (0, 0, 120, 20) with 10-pixel arrows, a page of 10 over 0 to 100.
void DrawScroller(engine::MonoBehaviour*, const char*)
{
    // The arrows cover x from 0 to 10 and from 110 to 120, so a press at 5 or 115 lands on an
    // arrow and the trough lies between them.
    s_Value = engine::GUI::Scroller(RectAt(0, 0, 120, 20), s_Value, 10, 0, 100, s_Track, s_Thumb, s_Left, s_Right,
                                    true);
}

TEST_F(GUISliderTest, AHeldArrowStepsAtOnceThenAfter250MsThenAtMostEvery30Ms)
{
    bridgetest::BridgeHook() = &DrawScroller;
    Dispatch(kGUIEventMouseDown, 115, 10); // the right arrow
    // The press only arms the arrow. The first step comes with the repaint that follows.
    EXPECT_EQ(s_Value, 0);
    struct Step
    {
        double now;
        float value;
    };
    // The step at 1000 sets the next one for 1250, so 1249 still reads 10. From then on the gap is
    // 30: 1250 allows 1280, and 1280 allows 1310. The repaints at 1260 and 1290 come too early and
    // change nothing.
    const Step steps[] = {{1000, 10}, {1100, 10}, {1249, 10}, {1250, 20}, {1260, 20}, {1280, 30}, {1290, 30}, {1310, 40}};
    for (const Step& step : steps)
    {
        engine::SystemClock::fixedNow = step.now;
        Dispatch(kGUIEventRepaint, 115, 10);
        EXPECT_EQ(s_Value, step.value) << "at " << step.now;
    }
    // The release lies outside the bar at x = 300 and still ends the hold, since the pressed
    // control owns the mouse.
    Dispatch(kGUIEventMouseUp, 300, 10);
    EXPECT_EQ(engine::GUI::scrollControlID, 0) << "a used release ends the repetition";
    engine::SystemClock::fixedNow = 2000;
    Dispatch(kGUIEventRepaint, 115, 10);
    EXPECT_EQ(s_Value, 40);
}

TEST_F(GUISliderTest, AReversedScrollerStepsTheOtherWayAndPagesTowardTheMouse)
{
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        // The range runs from 100 down to 0, so the left end stands for the high value and its
        // arrow takes 50 to 60.
        s_Value = engine::GUI::Scroller(RectAt(0, 0, 120, 20), s_Value, 10, 100, 0, s_Track, s_Thumb, s_Left, s_Right,
                                        true);
    };
    s_Value = 50;
    Dispatch(kGUIEventMouseDown, 5, 10); // the left arrow of a reversed bar raises the value
    Dispatch(kGUIEventRepaint, 5, 10);
    EXPECT_EQ(s_Value, 60);
    Dispatch(kGUIEventMouseUp, 5, 10);

    // A press in the trough pages by 0.9 of the page toward the mouse.
    bridgetest::BridgeHook() = &DrawScroller;
    s_Value = 0;
    Dispatch(kGUIEventMouseDown, 100, 10);
    // One page step is 0.9 * 10 = 9, although the mouse is much further along the trough. The
    // comparison allows for rounding because 0.9 has no exact float form.
    EXPECT_FLOAT_EQ(s_Value, 9);
    Dispatch(kGUIEventMouseUp, 100, 10);
}

// A 100 x 100 view of 100 x 300 content, drawn in the skin's bars; records the mouse in the view.
void DrawScrollView(engine::MonoBehaviour*, const char*)
{
    engine::GUI::set_skin(s_Skin);
    s_Scroll = engine::GUI::BeginScrollView(RectAt(0, 0, 100, 100), s_Scroll, RectAt(0, 0, 100, 300), false, false,
                                            s_Skin->get_horizontalScrollbar(), s_Skin->get_verticalScrollbar(),
                                            engine::GUIStyle::get_none());
    // Read between the begin and end calls, while the view's clip is in force. Outside them the
    // position would not be in content coordinates.
    s_MouseInView = engine::Event::get_current()->get_mousePosition();
    engine::GUI::EndScrollView(true);
}

TEST_F(GUISliderTest, AWheelStepScrollsTheViewAtTheNextFrameAndTheClipFollows)
{
    auto* skin = static_cast<engine::GUISkin*>(engine::ScriptableObject::CreateInstanceFromType(
        tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ClassOf<engine::GUISkin>()))).Get());
    ASSERT_NE(skin, nullptr);
    // The skin has a native object of its own, so its id joins m_Objects with the other objects
    // the tests create.
    if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin)))
        m_Objects.push_back(native->GetInstanceID());
    s_Skin = skin;
    skin->get_verticalScrollbar()->m_Ptr->m_FixedWidth = 15;
    bridgetest::BridgeHook() = &DrawScrollView;

    Dispatch(kGUIEventScrollWheel, 50, 50, Vector2f(0, 3));
    EXPECT_EQ(s_Scroll.y, 0) << "applied at the next BeginScrollView";
    Dispatch(kGUIEventRepaint, 50, 50);
    // A wheel delta of 3 scrolls 60 pixels, 20 for each unit. The mouse at 50 in the window is
    // then at 50 + 60 = 110 in the content.
    EXPECT_EQ(s_Scroll.y, 60);
    EXPECT_EQ(s_MouseInView.y, 110) << "inside the view the mouse is in content coordinates";
    // Each wheel event needs a following pass to be applied. Five more steps would reach 60 + 5 *
    // 60 = 360, but the content ends 300 - 100 = 200 below the view's top.
    for (int i = 0; i < 5; ++i)
    {
        Dispatch(kGUIEventScrollWheel, 50, 50, Vector2f(0, 3));
        Dispatch(kGUIEventRepaint, 50, 50);
    }
    EXPECT_EQ(s_Scroll.y, 200) << "clamped to the content below the view";
}
}
}
