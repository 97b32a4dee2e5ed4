// The scroll view: drags against the three movement types, coasting and the spring under a
// scripted clock, the wheel's axis rules, normalised positions and the attached scrollbars.

#include "Managed/Engine/Events/Events.tav.h"
#include "Managed/UI/Controls/ScrollRect.tav.h"
#include "Managed/UI/Controls/Scrollbar.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "tests/UIToolkit/ControlTestScripts.h"
#include "tests/UIToolkit/GraphicTestFixture.h"
#include "libtavrec/gc/Root.h"

#include <cmath>
#include <limits>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using ui::ScrollRect;
using ui::Scrollbar;

class ScrollRectTest : public GraphicTest
{
protected:
    // A 400 x 400 view from the origin and a 400 x 1200 content hung from its top-left corner.
    void SetUp() override
    {
        GraphicTest::SetUp();
        // The clock holds a few frames after a reset: every test starts with time passing.
        GetTimeManager().SetFixedFrameStep(1 / 30.0f);
        for (int frame = 0; frame < 5 && GetTimeManager().GetUnscaledDeltaTime() == 0; ++frame)
            GetTimeManager().Update();
        m_Host = MakeObject("EventSystem");
        m_System = Add<EventSystem>(m_Host.Get());
        m_View = MakeRect("view");
        Place(m_View.Get(), {0, 0}, {0, 0}, {400, 400});
        m_Content = MakeRect("content", m_View.Get());
        Place(m_Content.Get(), {0, 1}, {0, 1}, {400, 1200});
        m_Scroll = Add<ScrollRect>(m_View->get_gameObject().Get());
        m_Scroll->set_content(Ref<engine::RectTransform>(m_Content.Get()));
        g_ScrollPositions.clear();
        Ref<PositionListener> listener = Add<PositionListener>(m_View->get_gameObject().Get());
        m_Scroll->get_onValueChanged()->AddListener(ovrinengine::events::OvrinAction1<engine::Vector2>::New<&PositionListener::OnValue>(listener).Get());
        Frame();
    }
    void TearDown() override
    {
        m_Scroll = nullptr;
        m_Content = nullptr;
        m_View = nullptr;
        m_System = nullptr;
        m_Host = nullptr;
        GetTimeManager().SetFixedFrameStep(0);
        GraphicTest::TearDown();
    }
    static void Place(engine::RectTransform* rect, engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 size)
    {
        rect->set_anchorMin(anchor);
        rect->set_anchorMax(anchor);
        rect->set_pivot(pivot);
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition({0, 0});
    }
    Ref<PointerEventData> Pointer(float x, float y, PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get()));
        data->set_button(button);
        data->set_position({x, y});
        return data;
    }
    // A press at (200, 200) dragged to (200 + dx, 200 + dy), still held.
    void DragBy(float dx, float dy)
    {
        m_Scroll->OnInitializePotentialDrag(Pointer(200, 200));
        m_Scroll->OnBeginDrag(Pointer(200, 200));
        m_Scroll->OnDrag(Pointer(200 + dx, 200 + dy));
    }
    // One frame of the given step: the clock, then the engine's late-update pass.
    static void Late(float step)
    {
        GetTimeManager().SetFixedFrameStep(step);
        GetTimeManager().Update();
        GetLateBehaviourManager()->Update();
    }
    engine::Vector2 At() { return m_Content->get_anchoredPosition(); }
    Ref<Scrollbar> MakeScrollbar(const char* name, Scrollbar::Direction direction)
    {
        Ref<PlainGraphic> track = MakeGraphicOf<PlainGraphic>(name, nullptr, 20, 400);
        Ref<Scrollbar> bar = Add<Scrollbar>(track->get_gameObject().Get());
        Ref<engine::RectTransform> handle = MakeRect("handle", track->get_rectTransform().Get());
        handle->set_sizeDelta({0, 0});
        bar->set_handleRect(handle);
        bar->set_direction(direction);
        return bar;
    }

    tavrec::gc::Root<engine::GameObject> m_Host;
    tavrec::gc::Root<EventSystem> m_System;
    tavrec::gc::Root<engine::RectTransform> m_View;
    tavrec::gc::Root<engine::RectTransform> m_Content;
    tavrec::gc::Root<ScrollRect> m_Scroll;
};

TEST_F(ScrollRectTest, ANewScrollViewHasItsDefaults)
{
    Ref<ScrollRect> fresh = Add<ScrollRect>(MakeRect("other")->get_gameObject().Get());
    EXPECT_TRUE(fresh->get_horizontal());
    EXPECT_TRUE(fresh->get_vertical());
    EXPECT_EQ(fresh->get_movementType(), ScrollRect::MovementType::Elastic);
    EXPECT_FLOAT_EQ(fresh->get_elasticity(), 0.1f);
    EXPECT_TRUE(fresh->get_inertia());
    EXPECT_FLOAT_EQ(fresh->get_decelerationRate(), 0.135f);
    EXPECT_EQ(fresh->get_scrollSensitivity(), 1);
    EXPECT_FALSE(fresh->IsActive()) << "no content";
    fresh->OnScroll(Pointer(0, 0));
    fresh->LateUpdate();
    EXPECT_EQ(m_Scroll->get_normalizedPosition().y, 1) << "the content's top on the view's";
}

TEST_F(ScrollRectTest, ADragBeyondAnEndFollowsTheMovementType)
{
    struct Case
    {
        ScrollRect::MovementType type;
        float expected;
    } cases[] = {
        // 400 × (1 − 1 / (200 × 0.55 / 400 + 1)) = 86.27 beyond the top.
        {ScrollRect::MovementType::Elastic, -86.2745f},
        {ScrollRect::MovementType::Clamped, 0},
        {ScrollRect::MovementType::Unrestricted, -200},
    };
    for (const Case& c : cases)
    {
        m_Content->set_anchoredPosition({0, 0});
        m_Scroll->set_movementType(c.type);
        DragBy(0, -200);
        EXPECT_NEAR(At().y, c.expected, 1e-3f) << static_cast<int>(c.type);
        EXPECT_EQ(At().x, 0) << "content as wide as the view stays";
        m_Scroll->OnEndDrag(Pointer(200, 0));
    }
    // Inside the range the drag maps one to one; a right-button drag does nothing.
    m_Scroll->set_movementType(ScrollRect::MovementType::Elastic);
    m_Content->set_anchoredPosition({0, 0});
    DragBy(0, 150);
    EXPECT_FLOAT_EQ(At().y, 150);
    m_Scroll->OnDrag(Pointer(200, 350, PointerEventData::InputButton::Right));
    EXPECT_FLOAT_EQ(At().y, 150);
}

TEST_F(ScrollRectTest, AReleasedElasticOverstretchSpringsBackReportingOnlyFramesThatMoved)
{
    DragBy(0, -200);
    m_Scroll->OnEndDrag(Pointer(200, 0));
    m_Scroll->StopMovement();
    g_ScrollPositions.clear();
    float last = At().y;
    for (int frame = 0; frame < 60; ++frame)
    {
        Late(1 / 30.0f);
        EXPECT_GE(At().y, last) << "frame " << frame << ": the spring pulls up, never past";
        last = At().y;
    }
    EXPECT_NEAR(At().y, 0, 0.05f);
    const size_t reports = g_ScrollPositions.size();
    ASSERT_GT(reports, 5u);
    EXPECT_GT(g_ScrollPositions.front().y, 1) << "overstretched above the top";
    // Once a frame moves nothing it is not reported, nor are the frames at rest after it.
    for (int frame = 0; frame < 300; ++frame)
    {
        g_ScrollPositions.clear();
        Late(1 / 30.0f);
        if (g_ScrollPositions.empty())
            break;
    }
    ASSERT_TRUE(g_ScrollPositions.empty()) << "comes to rest";
    for (int frame = 0; frame < 5; ++frame)
        Late(1 / 30.0f);
    EXPECT_TRUE(g_ScrollPositions.empty());
}

TEST_F(ScrollRectTest, CoastingKeepsTheDecelerationRatePerSecondAtAnyFrameRate)
{
    m_Scroll->set_movementType(ScrollRect::MovementType::Unrestricted);
    struct Run
    {
        float velocity, moved;
    };
    auto coast = [&](int framesPerSecond) {
        m_Content->set_anchoredPosition({0, 0});
        m_Scroll->set_velocity({0, 1000});
        for (int frame = 0; frame < framesPerSecond; ++frame)
            Late(1.0f / static_cast<float>(framesPerSecond));
        return Run{m_Scroll->get_velocity().y, At().y};
    };
    const Run slow = coast(30), fast = coast(120);
    EXPECT_NEAR(slow.velocity, 135, 0.05f) << "13.5 % left after a second";
    EXPECT_NEAR(fast.velocity, slow.velocity, 0.05f);
    // Each frame moves by its own end speed: the two rates agree within the step's share.
    EXPECT_NEAR(fast.moved, slow.moved, slow.moved * 0.03f);
    EXPECT_NEAR(fast.moved, 1000 * (1 - 0.135f) / -std::log(0.135f), 5) << "the continuous coast";

    // Below 1 unit per second the movement stops; a press stops it at once.
    m_Scroll->set_velocity({0, 1.01f});
    Late(0.1f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 0);
    m_Scroll->set_velocity({0, 500});
    m_Scroll->OnInitializePotentialDrag(Pointer(0, 0, PointerEventData::InputButton::Right));
    const float before = At().y;
    Late(1 / 30.0f);
    EXPECT_EQ(At().y, before);
}

TEST_F(ScrollRectTest, AClampedViewStopsCoastingAtTheEnd)
{
    m_Scroll->set_movementType(ScrollRect::MovementType::Clamped);
    m_Scroll->set_velocity({0, 3000});
    for (int frame = 0; frame < 90; ++frame)
        Late(1 / 30.0f);
    EXPECT_FLOAT_EQ(At().y, 800) << "the content's bottom on the view's";
    EXPECT_FLOAT_EQ(m_Scroll->get_verticalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, ADragInAFrameOfNoTimeKeepsTheVelocityFinite)
{
    DragBy(0, 100);
    Late(1 / 30.0f);
    const engine::Vector2 measured = m_Scroll->get_velocity();
    m_Scroll->OnDrag(Pointer(200, 320));
    GetTimeManager().ResetTime();
    ASSERT_EQ(GetTimeManager().GetUnscaledDeltaTime(), 0);
    m_Scroll->LateUpdate();
    EXPECT_TRUE(std::isfinite(m_Scroll->get_velocity().x) && std::isfinite(m_Scroll->get_velocity().y));
    EXPECT_EQ(m_Scroll->get_velocity().y, measured.y) << "no step, no new measure";
    m_Scroll->OnEndDrag(Pointer(200, 320));
    // The clock reports no time for a few frames after a reset.
    for (int frame = 0; frame < 5 && GetTimeManager().GetUnscaledDeltaTime() == 0; ++frame)
    {
        Late(1 / 30.0f);
        EXPECT_TRUE(std::isfinite(At().y));
    }
    ASSERT_GT(GetTimeManager().GetUnscaledDeltaTime(), 0);
    // A stored rate that has no power gives no NaN either.
    m_Scroll->set_decelerationRate(-1);
    m_Scroll->set_velocity({0, 100});
    Late(1 / 30.0f);
    EXPECT_TRUE(std::isfinite(At().y));
    EXPECT_EQ(m_Scroll->get_velocity().y, 0);
}

TEST_F(ScrollRectTest, TheWheelDrivesAOneAxisViewByItsStrongerAxis)
{
    struct Case
    {
        bool horizontal, vertical;
        engine::Vector2 wheel, moved;
    } cases[] = {
        {true, true, {0, -1}, {0, 1}},    // down turns move the content up
        {true, true, {2, 1}, {2, -1}},
        {false, true, {3, 1}, {0, 3}},    // the stronger horizontal drives the vertical view
        {false, true, {1, 1}, {0, -1}},   // a tie goes to the view's own axis
        {true, false, {1, -3}, {3, 0}},
        {true, false, {2, 2}, {2, 0}},
    };
    m_Scroll->set_movementType(ScrollRect::MovementType::Unrestricted);
    m_Scroll->set_scrollSensitivity(10);
    for (const Case& c : cases)
    {
        m_Content->set_anchoredPosition({0, 0});
        m_Scroll->set_horizontal(c.horizontal);
        m_Scroll->set_vertical(c.vertical);
        Ref<PointerEventData> wheel = Pointer(0, 0);
        wheel->set_scrollDelta(c.wheel);
        m_Scroll->OnScroll(wheel);
        EXPECT_FLOAT_EQ(At().x, c.moved.x * 10) << c.wheel.x << "," << c.wheel.y;
        EXPECT_FLOAT_EQ(At().y, c.moved.y * 10) << c.wheel.x << "," << c.wheel.y;
        EXPECT_EQ(m_Scroll->get_velocity().y, 0) << "the wheel never sets a velocity";
    }
    // Clamped, the wheel stops at the top.
    m_Scroll->set_movementType(ScrollRect::MovementType::Clamped);
    m_Content->set_anchoredPosition({0, 0});
    Ref<PointerEventData> wheel = Pointer(0, 0);
    wheel->set_scrollDelta({0, 5});
    m_Scroll->OnScroll(wheel);
    EXPECT_EQ(At().y, 0);
}

TEST_F(ScrollRectTest, NormalisedPositionsPlaceTheContentPastSmallChangesAndSwitchedOffAxes)
{
    m_Scroll->set_normalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(At().y, 800) << "bottom edges together";
    m_Scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(At().y, 400);
    m_Scroll->set_verticalNormalizedPosition(0.5f - 0.009f / 800);
    EXPECT_FLOAT_EQ(At().y, 400) << "0.01 units or less changes nothing";
    m_Scroll->set_verticalNormalizedPosition(0.5f - 0.02f / 800);
    EXPECT_NEAR(At().y, 400.02f, 1e-3f);
    m_Scroll->set_vertical(false);
    m_Scroll->set_velocity({0, 50});
    m_Scroll->set_verticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(At().y, 0) << "the axis switch plays no part";
    EXPECT_EQ(m_Scroll->get_velocity().y, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        m_Scroll->set_verticalNormalizedPosition(bad);
        EXPECT_FLOAT_EQ(At().y, 0) << bad;
    }

    // Content smaller than the view, hung top-left: padded down and right to the view's box, whose
    // lower edges then meet the view's (neither axis overstretched reads 0).
    m_Content->set_sizeDelta({100, 100});
    m_Content->set_anchoredPosition({0, 0});
    EXPECT_EQ(m_Scroll->get_normalizedPosition().x, 0);
    EXPECT_EQ(m_Scroll->get_normalizedPosition().y, 0);
    m_Content->set_anchoredPosition({0, -1});
    EXPECT_EQ(m_Scroll->get_normalizedPosition().y, 1) << "below its place: the view's bottom above the box's";
    m_Scroll->set_vertical(true);
    DragBy(50, -50);
    m_Scroll->OnEndDrag(Pointer(250, 150));
    m_Scroll->StopMovement();
    for (int frame = 0; frame < 120; ++frame)
        Late(1 / 30.0f);
    EXPECT_NEAR(At().x, 0, 0.05f) << "springs back to the top-left";
    EXPECT_NEAR(At().y, 0, 0.05f);
}

TEST_F(ScrollRectTest, AnAttachedScrollbarShowsTheVisibleFractionAndTakesTheEndOnce)
{
    Ref<Scrollbar> bar = MakeScrollbar("bar", Scrollbar::Direction::BottomToTop);
    m_Scroll->set_verticalScrollbar(bar);
    // Enabling again queues the post-layout rebuild that pushes the first size and value.
    m_Scroll->set_enabled(false);
    m_Scroll->set_enabled(true);
    Frame();
    EXPECT_FLOAT_EQ(bar->get_size(), 400 / 1200.0f) << "view over content";
    EXPECT_EQ(bar->get_value(), 1);
    m_Scroll->set_verticalNormalizedPosition(0.25f);
    Late(1 / 30.0f);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.25f) << "the value follows the position";
    bar->set_value(0.75f);
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 0.75f, 1e-5f) << "and the scrollbar moves the content";

    // Coasting past the top: the first frame beyond pushes 1, which places the content at the end
    // once and stops the velocity; the spring then has nothing to pull back.
    m_Scroll->set_velocity({0, -6000});
    int ends = 0;
    std::vector<float> values;
    for (int frame = 0; frame < 10; ++frame)
    {
        const float before = bar->get_value();
        Late(1 / 30.0f);
        values.push_back(bar->get_value());
        ends += bar->get_value() == 1 && before != 1;
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(bar->get_value(), 1);
    EXPECT_NEAR(At().y, 0, 0.05f);

    // Detached, the old scrollbar no longer moves the content.
    m_Scroll->set_verticalScrollbar(nullptr);
    bar->set_value(0.1f);
    EXPECT_NEAR(At().y, 0, 0.05f);
}
}
}
