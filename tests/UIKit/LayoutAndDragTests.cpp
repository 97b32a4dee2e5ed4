// Grids lay out their rows, a scroll view moves its clipped panel with momentum and springs back,
// drag-and-drop items lift, move and land, and a sprite animation steps on unscaled time. The
// touch messages are sent by name, as the UI camera sends them.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UIKit/SpringPanel.tav.h"
#include "Managed/UIKit/SpringPosition.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIDragDropContainer.tav.h"
#include "Managed/UIKit/UIDragDropItem.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UIDragScrollView.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UIScrollView.tav.h"
#include "Managed/UIKit/UISpriteAnimation.tav.h"
#include "Managed/UIKit/UITable.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Managed/UIKit/KitStrings.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/UIKit/KitTestScripts.tav.h"
#include "tests/UIKit/UIKitFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Object.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using engine::Vector2;
using engine::Vector3;

template <class T> TavrecObjectHeader* Boxed(T value)
{
    return tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &value);
}

std::string NameOf(engine::Object* object)
{
    return tavrec::vm::String::ToUtf8(object->get_name());
}

class LayoutAndDragTest : public UIKitTest
{
protected:
    void SetUp() override
    {
        UIKitTest::SetUp();
        uikit::UICamera::currentTouchID = -1;
        uikit::UICamera::hoveredObject = nullptr;
    }
    void TearDown() override
    {
        GetTimeManager().SetFixedFrameStep(0.0f);
        UIKitTest::TearDown();
    }
    // One frame of the clock, of so many unscaled seconds (the clock's first frame, and one after
    // a pause, hold it still: those are stepped past).
    static void Step(float seconds)
    {
        GetTimeManager().SetFixedFrameStep(seconds);
        for (int tries = 0; tries < 3; ++tries)
        {
            const double before = GetTimeManager().GetRealtime();
            GetTimeManager().Update();
            if (GetTimeManager().GetRealtime() > before)
                break;
        }
    }
    // A widget of the size with its top left at its origin, as a list's row.
    Ref<uikit::UIWidget> MakeRow(engine::GameObject* parent, const char* name, int width, int height)
    {
        Ref<uikit::UIWidget> row = Add<uikit::UIWidget>(MakeObject(name, parent));
        row->set_pivot(uikit::UIWidget::Pivot::TopLeft);
        row->set_width(width);
        row->set_height(height);
        return row;
    }
    void Send(engine::GameObject* go, const char* message, TavrecObjectHeader* value = nullptr)
    {
        if (value != nullptr)
            go->SendMessage(Text(message), value);
        else
            go->SendMessage(Text(message));
    }
};

// Grid rows: names of the children, which are inactive, the settings, and where each active one lands.
struct GridCase
{
    const char* what;
    std::vector<const char*> children;
    std::vector<const char*> inactive;
    uikit::UIGrid::Arrangement arrangement;
    int maxPerLine;
    bool sorted;
    // (name, x, y) of the active children in cell order.
    std::vector<std::tuple<const char*, float, float>> cells;
};

TEST_F(LayoutAndDragTest, AGridPlacesItsActiveChildrenInCellsLineAfterLine)
{
    using Arrangement = uikit::UIGrid::Arrangement;
    const std::vector<GridCase> cases = {
        {"one line", {"a", "b", "c"}, {}, Arrangement::Horizontal, 0, false, {{"a", 0, 0}, {"b", 100, 0}, {"c", 200, 0}}},
        {"three per row",
         {"a", "b", "c", "d", "e"},
         {},
         Arrangement::Horizontal,
         3,
         false,
         {{"a", 0, 0}, {"b", 100, 0}, {"c", 200, 0}, {"d", 0, -50}, {"e", 100, -50}}},
        {"columns", {"a", "b", "c"}, {}, Arrangement::Vertical, 2, false, {{"a", 0, 0}, {"b", 0, -50}, {"c", 100, 0}}},
        {"vertical one line", {"a", "b"}, {}, Arrangement::Vertical, 0, false, {{"a", 0, 0}, {"b", 0, -50}}},
        {"inactive rows take no cell",
         {"a", "b", "c", "d"},
         {"b", "d"},
         Arrangement::Horizontal,
         3,
         false,
         {{"a", 0, 0}, {"c", 100, 0}}},
        {"ordinal names", {"2", "10", "1", "b", "B"}, {}, Arrangement::Horizontal, 0, true,
         {{"1", 0, 0}, {"10", 100, 0}, {"2", 200, 0}, {"B", 300, 0}, {"b", 400, 0}}},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<engine::GameObject> holder = MakeObject("Grid");
        Ref<uikit::UIGrid> grid = Add<uikit::UIGrid>(holder);
        grid->cellWidth = 100.0f;
        grid->cellHeight = 50.0f;
        grid->arrangement = c.arrangement;
        grid->maxPerLine = c.maxPerLine;
        grid->sorted = c.sorted;
        for (const char* name : c.children)
        {
            Ref<engine::GameObject> child = MakeObject(name, holder);
            child->get_transform()->set_localPosition(Vector3{-7.0f, -7.0f, 3.0f});
            for (const char* off : c.inactive)
                if (std::string(off) == name)
                    child->SetActive(false);
        }
        grid->repositionNow = true;
        grid->Update();
        EXPECT_FALSE(grid->repositionNow);
        Ref<engine::Transform> parent = holder->get_transform();
        std::vector<std::tuple<std::string, float, float>> placed;
        for (int i = 0; i < parent->get_childCount(); ++i)
        {
            Ref<engine::Transform> child = parent->GetChild(i);
            const Vector3 at = child->get_localPosition();
            EXPECT_EQ(at.z, 3.0f) << "a cell keeps the child's depth";
            if (child->get_gameObject()->get_activeSelf())
                placed.emplace_back(NameOf(child), at.x, at.y);
            else
                EXPECT_EQ(at.x, -7.0f) << "an inactive row stays where it was";
        }
        std::vector<std::tuple<std::string, float, float>> expected;
        for (const auto& [name, x, y] : c.cells)
            expected.emplace_back(name, x, y);
        std::sort(placed.begin(), placed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(placed, expected);
    }
}

TEST_F(LayoutAndDragTest, RepositionNowWaitsForTheNextUpdate)
{
    Ref<engine::GameObject> holder = MakeObject("Grid");
    Ref<uikit::UIGrid> grid = Add<uikit::UIGrid>(holder);
    grid->cellWidth = 10.0f;
    grid->Update();
    MakeObject("late", holder);
    MakeObject("later", holder)->get_transform()->set_localPosition(Vector3{5.0f, 5.0f, 0.0f});
    grid->repositionNow = true;
    EXPECT_EQ(holder->get_transform()->GetChild(1)->get_localPosition().x, 5.0f);
    grid->Update();
    EXPECT_EQ(holder->get_transform()->GetChild(1)->get_localPosition().x, 10.0f);
    EXPECT_EQ(holder->get_transform()->GetChild(1)->get_localPosition().y, 0.0f);
}

TEST_F(LayoutAndDragTest, ATablePlacesItsChildrenByTheSizeOfTheirWidgets)
{
    // Rows of 30 by 10, 50 by 20 and 40 by 5, each a widget centred on its child, named so that
    // the ordinal order is the reverse of the child order.
    const char* names[3] = {"c", "b", "a"};
    const int sizes[3][2] = {{30, 10}, {50, 20}, {40, 5}};
    struct Case
    {
        const char* what;
        int columns;
        uikit::UITable::Direction direction;
        bool sorted;
        // Where each child (in child order) lands.
        float at[3][2];
    };
    // Two columns: widths 40 + 2 and 50 + 2, row heights 20 + 4 and 5 + 4; each child at its
    // cell's corner plus padding, moved by half its size as its widget is centred.
    const Case cases[] = {
        {"two columns down", 2, uikit::UITable::Direction::Down, false, {{16.0f, -7.0f}, {68.0f, -12.0f}, {21.0f, -28.5f}}},
        {"two columns up", 2, uikit::UITable::Direction::Up, false, {{16.0f, 7.0f}, {68.0f, 12.0f}, {21.0f, 28.5f}}},
        // One row: widths 32, 52, 42.
        {"one row", 0, uikit::UITable::Direction::Down, false, {{16.0f, -7.0f}, {32.0f + 26.0f, -12.0f}, {84.0f + 21.0f, -4.5f}}},
        // Sorted a, b, c: the 40-wide row first, then the 50-wide, then the 30-wide.
        {"one row sorted", 0, uikit::UITable::Direction::Down, true, {{94.0f + 16.0f, -7.0f}, {42.0f + 26.0f, -12.0f}, {21.0f, -4.5f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<engine::GameObject> holder = MakeObject("Table");
        Ref<uikit::UITable> table = Add<uikit::UITable>(holder);
        table->columns = c.columns;
        table->direction = c.direction;
        table->sorted = c.sorted;
        table->padding = Vector2{1.0f, 2.0f};
        for (int i = 0; i < 3; ++i)
        {
            Ref<uikit::UIWidget> widget = Add<uikit::UIWidget>(MakeObject(names[i], holder));
            widget->set_width(sizes[i][0]);
            widget->set_height(sizes[i][1]);
        }
        table->repositionNow = true;
        table->Update();
        for (int i = 0; i < 3; ++i)
        {
            const Vector3 at = holder->get_transform()->GetChild(i)->get_localPosition();
            EXPECT_FLOAT_EQ(at.x, c.at[i][0]) << i;
            EXPECT_FLOAT_EQ(at.y, c.at[i][1]) << i;
        }
    }
}

// A vertical list of rows 300 by 40 in a panel clipped to 300 by 200 around its centre, the rows'
// tops from the region's top down; the first row drags the view.
class ScrollViewTest : public LayoutAndDragTest
{
protected:
    void MakeList(int rows)
    {
        panel = MakePanel("List", 0);
        panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
        panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 300.0f, 200.0f});
        panel->set_clipSoftness(Vector2{0.0f, 0.0f});
        view = Add<uikit::UIScrollView>(panel->get_gameObject());
        view->movement = uikit::UIScrollView::Movement::Vertical;
        Ref<engine::GameObject> holder = MakeObject("Grid", panel->get_gameObject());
        holder->get_transform()->set_localPosition(Vector3{-150.0f, 100.0f, 0.0f});
        Ref<uikit::UIGrid> grid = Add<uikit::UIGrid>(holder);
        grid->maxPerLine = 1;
        grid->cellHeight = 40.0f;
        for (int i = 0; i < rows; ++i)
        {
            Ref<uikit::UIWidget> row = MakeRow(holder, std::to_string(i).c_str(), 300, 40);
            Add<uikit::UIDragScrollView>(row->get_gameObject())->scrollView = view.Get();
            if (i == 0)
                first = row->get_gameObject();
        }
        grid->Reposition();
        Frame();
    }
    // Sprite rows 300 by 30 straight under the panel, centred every 45 from the region's top down
    // (85, 40, -5, ...), drawn in one call.
    void MakeSpriteRows(int count, tavrec::gc::ScannedVector<uikit::UISprite*>& rows)
    {
        Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"row"});
        for (int i = 0; i < count; ++i)
        {
            Ref<uikit::UISprite> row = MakeSprite(panel->get_gameObject(), atlas, "row", i);
            row->set_width(300);
            row->set_height(30);
            row->get_transform()->set_localPosition(Vector3{0.0f, 85.0f - 45.0f * float(i), 0.0f});
            rows.push_back(row.Get());
        }
    }
    float Y() { return panel->get_transform()->get_localPosition().y; }
    // The panel and its offset moved together: what the region shows moved, not where it is.
    void ExpectRegionInPlace()
    {
        EXPECT_NEAR(panel->get_clipOffset().y, -Y(), 1e-4f);
        EXPECT_NEAR(panel->get_clipOffset().x, -panel->get_transform()->get_localPosition().x, 1e-4f);
    }
    void Drag(float dy)
    {
        Send(first, "OnDrag", Boxed(Vector2{0.0f, dy}));
    }
    // Frames of a 60th of a second through the view's and its spring's updates.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Step(1.0f / 60.0f);
            view->LateUpdate();
            if (Springing())
                SpringOf()->Update();
        }
    }
    Ref<uikit::SpringPanel> SpringOf()
    {
        return engine::ComponentAs<uikit::SpringPanel>(
            panel->get_gameObject()->GetComponent(engine::TypeObjectOf<uikit::SpringPanel>()).Get());
    }
    bool Springing() { return engine::Object::op_Implicit(SpringOf()) && SpringOf()->get_enabled(); }

    tavrec::gc::Root<uikit::UIPanel> panel;
    tavrec::gc::Root<uikit::UIScrollView> view;
    tavrec::gc::Root<engine::GameObject> first;
};

TEST_F(ScrollViewTest, ARowsDragMovesThePanelAndItsClipOffsetTogether)
{
    MakeList(10);
    Send(first, "OnPress", Boxed(true));
    Drag(30.0f);
    EXPECT_FLOAT_EQ(Y(), 30.0f);
    ExpectRegionInPlace();
    // A vertical view does not move sideways.
    Send(first, "OnDrag", Boxed(Vector2{25.0f, 0.0f}));
    EXPECT_FLOAT_EQ(panel->get_transform()->get_localPosition().x, 0.0f);
    EXPECT_TRUE(view->get_isDragging());
    // A row whose forwarding is off does not drag.
    engine::ComponentAs<uikit::UIDragScrollView>(first->GetComponent(engine::TypeObjectOf<uikit::UIDragScrollView>()).Get())
        ->set_enabled(false);
    Drag(10.0f);
    EXPECT_FLOAT_EQ(Y(), 30.0f);
}

TEST_F(ScrollViewTest, MomentumCarriesOnAfterTheReleaseAndDecays)
{
    MakeList(20);
    Send(first, "OnPress", Boxed(true));
    for (int i = 0; i < 3; ++i)
    {
        Step(1.0f / 60.0f);
        Drag(10.0f);
    }
    Send(first, "OnPress", Boxed(false));
    const float released = Y();
    ASSERT_GT(view->get_currentMomentum().y, 0.0f);
    float last = Y(), lastStep = 1e9f;
    for (int i = 0; i < 30; ++i)
    {
        Frames(1);
        const float step = Y() - last;
        EXPECT_GT(step, 0.0f) << "frame " << i;
        EXPECT_LT(step, lastStep) << "frame " << i;
        lastStep = step;
        last = Y();
    }
    Frames(240);
    EXPECT_LT(std::fabs(view->get_currentMomentum().y), 0.0001f);
    const float settled = Y();
    Frames(10);
    EXPECT_EQ(Y(), settled);
    EXPECT_GT(settled, released + 10.0f);
    ExpectRegionInPlace();
    // A press stops it at once.
    Send(first, "OnPress", Boxed(true));
    Drag(20.0f);
    Send(first, "OnPress", Boxed(true));
    EXPECT_EQ(view->get_currentMomentum().y, 0.0f);
}

// Content larger than the region dragged past either end, and content smaller than it dragged
// either way, come back: the large one to the edge it left, the small one to the region's top.
TEST_F(ScrollViewTest, ReleasedOutsideTheRegionItSpringsBackInside)
{
    struct Case
    {
        const char* what;
        int rows;
        float drag;
        float rest;
    };
    // 10 rows are 400 high in a region 200 high: the panel can go from 0 to 200.
    const Case cases[] = {{"past the top", 10, -60.0f, 0.0f},
                          {"past the bottom", 10, 260.0f, 200.0f},
                          {"small, dragged down", 2, -30.0f, 0.0f},
                          {"small, dragged up", 2, 50.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeList(c.rows);
        Send(first, "OnPress", Boxed(true));
        Drag(c.drag);
        Send(first, "OnPress", Boxed(false));
        EXPECT_TRUE(Springing());
        EXPECT_NE(Y(), c.rest);
        Frames(180);
        EXPECT_NEAR(Y(), c.rest, 0.01f);
        EXPECT_FALSE(Springing());
        ExpectRegionInPlace();
    }
}

TEST_F(ScrollViewTest, PastTheEdgeADragMovesAtHalfPace)
{
    MakeList(10);
    Send(first, "OnPress", Boxed(true));
    Drag(-20.0f);
    EXPECT_FLOAT_EQ(Y(), -20.0f);
    Drag(-20.0f);
    EXPECT_FLOAT_EQ(Y(), -30.0f);
    ExpectRegionInPlace();
}

// A scroll moves the clip region over geometry that stays: no vertex is written again until a
// row leaves the region wholly, when the panel drops it from its call.
TEST_F(ScrollViewTest, AScrollRewritesNoVertexUntilARowLeavesTheRegion)
{
    MakeList(0);
    tavrec::gc::ScannedVector<uikit::UISprite*> rows;
    MakeSpriteRows(8, rows);
    Frame();
    // Rows 30 high every 45 from the region's top down: five reach into it (-100 to 100).
    ASSERT_EQ(CallsOf(panel), (std::vector<std::pair<int, int>>{{3000, 5}}));
    const long before = uikit::UIDrawCall::verticesWritten;
    view->Press(true);
    view->Drag(Vector2{0.0f, 3.0f});
    Frame();
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten, before);
    ExpectRegionInPlace();
    // 40 more: the first row (70 to 100) is wholly above the region's top, now at 57.
    view->Drag(Vector2{0.0f, 40.0f});
    Frame();
    EXPECT_GT(uikit::UIDrawCall::verticesWritten, before);
    EXPECT_EQ(rows[0]->drawCall.Get(), nullptr);
    EXPECT_NE(rows[1]->drawCall.Get(), nullptr);
    view->Press(false);
}

// What a scroll reads of its rows without placing them again follows a row's new size and place:
// the bounds at once, the clip test in the next frame.
TEST_F(ScrollViewTest, ARowsNewSizeOrPlaceReachesTheBoundsAndTheClipTest)
{
    MakeList(0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"row"});
    tavrec::gc::ScannedVector<uikit::UISprite*> rows;
    for (int i = 0; i < 2; ++i)
    {
        Ref<uikit::UISprite> row = MakeSprite(panel->get_gameObject(), atlas, "row", i);
        row->set_width(300);
        row->set_height(30);
        row->get_transform()->set_localPosition(Vector3{0.0f, i == 0 ? 85.0f : -85.0f, 0.0f});
        rows.push_back(row.Get());
    }
    Frame();
    EXPECT_FLOAT_EQ(view->get_bounds().get_height(), 200.0f);
    // Taller before any frame: from -110 to -60.
    rows[1]->set_height(50);
    EXPECT_FLOAT_EQ(view->get_bounds().get_height(), 210.0f);
    Frame();
    // Scrolled by 40 the region shows -140 to 60: the top row (70 to 100) leaves it.
    view->MoveRelative(Vector3{0.0f, 40.0f, 0.0f});
    Frame();
    EXPECT_EQ(rows[0]->drawCall.Get(), nullptr);
    EXPECT_NE(rows[1]->drawCall.Get(), nullptr);
    // Grown from 55 to 115 it reaches in again; the other row moved below -140 leaves.
    rows[0]->set_height(60);
    rows[1]->get_transform()->set_localPosition(Vector3{0.0f, -200.0f, 0.0f});
    EXPECT_FLOAT_EQ(view->get_bounds().get_height(), 340.0f);
    Frame();
    EXPECT_NE(rows[0]->drawCall.Get(), nullptr);
    EXPECT_EQ(rows[1]->drawCall.Get(), nullptr);
}

// A scroll tests no row while the region's edges stay short of every row's edge, but steps that
// are each short of one add up: the row leaves on the step that takes the region past it, and
// comes back on the step back. A row moved by code in a scroll's frame, before the scroll or
// after it, is placed again.
TEST_F(ScrollViewTest, ScrollStepsAddUpAndARowMovedBesideAScrollIsPlacedAgain)
{
    MakeList(0);
    tavrec::gc::ScannedVector<uikit::UISprite*> rows;
    MakeSpriteRows(3, rows);
    // A collider hears every move of its row (as a row that drags its list has one) and moves
    // nothing: the scroll still places no row anew.
    Add<engine::BoxCollider>(rows[1]->get_gameObject());
    Frame();
    Frame();
    // The first row spans 70 to 100 at the region's top: a scroll of 30 takes the top down to 70.
    for (int step = 1; step <= 30; ++step)
    {
        view->MoveRelative(Vector3{0.0f, 1.0f, 0.0f});
        EXPECT_TRUE(uikit::UIPanel::PlacementsCurrent()) << "step " << step;
        Frame();
        EXPECT_EQ(rows[0]->drawCall.Get() != nullptr, step < 30) << "step " << step;
    }
    view->MoveRelative(Vector3{0.0f, -1.0f, 0.0f});
    Frame();
    EXPECT_NE(rows[0]->drawCall.Get(), nullptr);
    ExpectRegionInPlace();

    const auto placedY = [&](int row) { return rows[size_t(row)]->mLastPose.MultiplyPoint3x4(Vector3{0.0f, 0.0f, 0.0f}).y; };
    for (const bool movedFirst : {true, false})
    {
        SCOPED_TRACE(movedFirst ? "moved before the scroll" : "moved after the scroll");
        const float to = movedFirst ? -20.0f : -25.0f;
        if (movedFirst)
            rows[2]->get_transform()->set_localPosition(Vector3{0.0f, to, 0.0f});
        view->MoveRelative(Vector3{0.0f, 2.0f, 0.0f});
        if (!movedFirst)
            rows[2]->get_transform()->set_localPosition(Vector3{0.0f, to, 0.0f});
        Frame();
        EXPECT_FLOAT_EQ(placedY(2), to);
        EXPECT_FLOAT_EQ(placedY(1), 40.0f) << "a row that stayed keeps its place in the panel";
        EXPECT_FLOAT_EQ(view->get_bounds().get_yMin(), to - 15.0f);
    }
}

// Under a root that scales and offsets the screen, as every screen's root does, a scroll leaves
// each row's place in the panel as it was (read again through world space it differs in the last
// bits, and the panel was redrawn every frame); a row that moves itself, or whose holder moves, is
// placed again.
TEST_F(ScrollViewTest, UnderAScaledRootAScrollRewritesNoVertexAndMovedRowsArePlacedAgain)
{
    Ref<engine::GameObject> root = MakeObject("Root");
    root->get_transform()->set_localScale(Vector3{2.0f / 720.0f, 2.0f / 720.0f, 2.0f / 720.0f});
    root->get_transform()->set_localPosition(Vector3{0.3f, -0.2f, 0.0f});
    MakeList(0);
    panel->get_transform()->SetParent(root->get_transform(), false);
    Ref<engine::GameObject> holder = MakeObject("Holder", panel->get_gameObject());
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"row"});
    tavrec::gc::ScannedVector<uikit::UISprite*> rows;
    for (int i = 0; i < 4; ++i)
    {
        // The last row is under a holder, the others straight under the panel.
        Ref<uikit::UISprite> row = MakeSprite(i == 3 ? holder.Get() : panel->get_gameObject().Get(), atlas, "row", i);
        row->set_width(300);
        row->set_height(30);
        row->get_transform()->set_localPosition(Vector3{0.0f, 85.0f - 45.0f * float(i), 0.0f});
        rows.push_back(row.Get());
    }
    Frame();
    const auto placedY = [&](int row) { return rows[size_t(row)]->mLastPose.MultiplyPoint3x4(Vector3{0.0f, 0.0f, 0.0f}).y; };
    const long before = uikit::UIDrawCall::verticesWritten;
    for (int i = 0; i < 10; ++i)
    {
        view->MoveRelative(Vector3{0.0f, 0.37f, 0.0f});
        Frame();
    }
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten, before);
    ExpectRegionInPlace();
    rows[1]->get_transform()->set_localPosition(Vector3{0.0f, 30.0f, 0.0f});
    holder->get_transform()->set_localPosition(Vector3{0.0f, 10.0f, 0.0f});
    Frame();
    EXPECT_GT(uikit::UIDrawCall::verticesWritten, before);
    EXPECT_NEAR(placedY(0), 85.0f, 1e-3f);
    EXPECT_NEAR(placedY(1), 30.0f, 1e-3f);
    EXPECT_NEAR(placedY(3), -40.0f, 1e-3f);
}

// Two cards in a grid slot row, a drag-and-drop root and a container to drop on.
class DragDropTest : public LayoutAndDragTest
{
protected:
    void MakeBoard()
    {
        Ref<uikit::UIPanel> board = MakePanel("Board", 0);
        slots = MakeObject("Slots", board->get_gameObject());
        grid = Add<uikit::UIGrid>(slots);
        grid->cellWidth = 100.0f;
        for (const char* name : {"A", "B"})
        {
            Ref<uikit::UIWidget> card = MakeRow(slots, name, 80, 80);
            Add<uikit::UIDragDropItem>(card->get_gameObject());
        }
        grid->Reposition();
        dragRoot = MakeObject("Drag Root", board->get_gameObject());
        dragRoot->get_transform()->set_localPosition(Vector3{0.0f, 0.0f, -5.0f});
        Add<uikit::UIDragDropRoot>(dragRoot);
        target = MakeObject("Target", board->get_gameObject());
        target->get_transform()->set_localPosition(Vector3{300.0f, -200.0f, 0.0f});
        Add<uikit::UIDragDropContainer>(target);
        surface = MakeObject("Surface", target);
    }
    Ref<engine::GameObject> Card(const char* name)
    {
        for (int i = 0; i < slots->get_transform()->get_childCount(); ++i)
            if (NameOf(slots->get_transform()->GetChild(i)) == name)
                return slots->get_transform()->GetChild(i)->get_gameObject();
        return nullptr;
    }
    static Ref<uikit::UIDragDropItem> ItemOf(engine::GameObject* go)
    {
        return engine::ComponentAs<uikit::UIDragDropItem>(go->GetComponent(engine::TypeObjectOf<uikit::UIDragDropItem>()).Get());
    }

    tavrec::gc::Root<engine::GameObject> slots, dragRoot, target, surface;
    tavrec::gc::Root<uikit::UIGrid> grid;
};

// Pressed, dragged by one touch, released over a surface: where the card ends up.
TEST_F(DragDropTest, ADraggedCardLiftsUnderTheRootAndLandsOnItsContainerOrBackHome)
{
    enum class Over
    {
        Container,
        Nothing,
        DragRoot,
    };
    struct Case
    {
        const char* what;
        Over over;
        const char* parentAfter;
        // The touch's release ends the drag, with no drag end before it.
        bool byReleaseAlone;
    };
    const Case cases[] = {{"on a container's surface", Over::Container, "Target", false},
                          {"on nothing", Over::Nothing, "Slots", false},
                          {"on the drag-and-drop root, no container", Over::DragRoot, "Slots", false},
                          {"on a container's surface, by the release alone", Over::Container, "Target", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeBoard();
        Ref<engine::GameObject> card = Card("A");
        Ref<uikit::UIDragDropItem> item = ItemOf(card);
        uikit::UICamera::currentTouchID = 3;
        Send(card, "OnPress", Boxed(true));
        Send(card, "OnDrag", Boxed(Vector2{6.0f, 0.0f}));
        // Lifted: under the root where it was on the screen, at local z 0, its touch noted, the
        // row it left closing up in the next update.
        ASSERT_EQ(NameOf(card->get_transform()->get_parent()), "Drag Root");
        EXPECT_EQ(card->get_transform()->get_localPosition().x, 0.0f);
        EXPECT_EQ(card->get_transform()->get_localPosition().z, 0.0f);
        EXPECT_EQ(item->mTouchID, 3);
        EXPECT_TRUE(grid->repositionNow);
        grid->Update();
        EXPECT_EQ(Card("B")->get_transform()->get_localPosition().x, 0.0f);
        // Moves with its own touch only.
        Send(card, "OnDrag", Boxed(Vector2{5.0f, 7.0f}));
        uikit::UICamera::currentTouchID = 4;
        Send(card, "OnDrag", Boxed(Vector2{50.0f, 50.0f}));
        Send(card, "OnDragEnd");
        EXPECT_EQ(card->get_transform()->get_localPosition().x, 5.0f);
        EXPECT_EQ(card->get_transform()->get_localPosition().y, 7.0f);
        uikit::UICamera::currentTouchID = 3;
        uikit::UICamera::hoveredObject = c.over == Over::Container ? surface.Get() : c.over == Over::DragRoot ? dragRoot.Get() : nullptr;
        if (c.byReleaseAlone)
            Send(card, "OnPress", Boxed(false));
        else
            Send(card, "OnDragEnd");
        // A release after the drag end changes nothing more.
        Send(card, "OnPress", Boxed(false));
        EXPECT_EQ(NameOf(card->get_transform()->get_parent()), c.parentAfter);
        EXPECT_EQ(item->mTouchID, INT32_MIN);
        if (c.over != Over::Container)
        {
            EXPECT_TRUE(grid->repositionNow);
            grid->Update();
            // Back in the row, which sorts by child order: B first, A after it.
            EXPECT_EQ(card->get_transform()->get_localPosition().x, 100.0f);
        }
        // Released, the next drag lifts it again.
        Send(card, "OnDrag", Boxed(Vector2{6.0f, 0.0f}));
        EXPECT_EQ(NameOf(card->get_transform()->get_parent()), "Drag Root");
        Send(card, "OnDragEnd");
    }
}

TEST_F(DragDropTest, ACloneOnDragCardStaysWhileItsCopyIsDraggedAndDropped)
{
    MakeBoard();
    Ref<engine::GameObject> card = Card("A");
    ItemOf(card)->cloneOnDrag = true;
    card->get_transform()->set_localScale(Vector3{2.0f, 2.0f, 1.0f});
    uikit::UICamera::currentTouchID = 0;
    Send(card, "OnPress", Boxed(true));
    Send(card, "OnDrag", Boxed(Vector2{6.0f, 0.0f}));
    EXPECT_EQ(NameOf(card->get_transform()->get_parent()), "Slots");
    ASSERT_EQ(dragRoot->get_transform()->get_childCount(), 1);
    Ref<engine::Transform> copy = dragRoot->get_transform()->GetChild(0);
    EXPECT_EQ(copy->get_localScale().x, 2.0f);
    Send(card, "OnDrag", Boxed(Vector2{10.0f, 0.0f}));
    EXPECT_EQ(copy->get_localPosition().x, 10.0f);
    EXPECT_EQ(card->get_transform()->get_localPosition().x, 0.0f);
    uikit::UICamera::hoveredObject = surface.Get();
    Send(card, "OnDragEnd");
    // The copy is gone from the tree (destroyed at the frame's end); the card never moved.
    EXPECT_EQ(dragRoot->get_transform()->get_childCount(), 0);
    EXPECT_EQ(target->get_transform()->get_childCount(), 1);
    EXPECT_EQ(slots->get_transform()->get_childCount(), 2);
    EXPECT_EQ(ItemOf(card)->mTouchID, INT32_MIN);
}

// A rect transform added to a dragged card replaces the transform the item kept: the drag moves
// the new one on from where the old one was.
TEST_F(DragDropTest, ACardWhoseTransformWasReplacedMidDragMovesItsRectTransform)
{
    MakeBoard();
    Ref<engine::GameObject> card = Card("A");
    uikit::UICamera::currentTouchID = 0;
    Send(card, "OnPress", Boxed(true));
    Send(card, "OnDrag", Boxed(Vector2{6.0f, 0.0f}));
    Send(card, "OnDrag", Boxed(Vector2{5.0f, 7.0f}));
    ASSERT_TRUE(engine::Object::op_Implicit(Add<engine::RectTransform>(card)));
    Ref<engine::Transform> replaced = card->get_transform();
    ASSERT_NE(tavrec::vm::As<engine::RectTransform>(replaced.Get()).Get(), nullptr);
    const Vector3 before = replaced->get_localPosition();
    ItemOf(card)->OnDragDropMove(Vector3{4.0f, -2.0f, 0.0f});
    EXPECT_EQ(replaced->get_localPosition().x, before.x + 4.0f);
    EXPECT_EQ(replaced->get_localPosition().y, before.y - 2.0f);
    ItemOf(card)->OnDragDropMove(Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_EQ(card->get_transform()->get_localPosition().x, before.x + 5.0f);
    Send(card, "OnDragEnd");
}

// A card on a scrolled list: the press drags the list until the card lifts, when the list lets go
// and the card's forwarding is off until it lands.
TEST_F(DragDropTest, ALiftedCardLetsGoOfItsList)
{
    MakeBoard();
    Ref<engine::GameObject> card = Card("A");
    Ref<uikit::UIScrollView> view = Add<uikit::UIScrollView>(slots->get_transform()->get_parent()->get_gameObject());
    Ref<uikit::UIDragScrollView> forward = Add<uikit::UIDragScrollView>(card);
    forward->scrollView = view;
    ItemOf(card)->restriction = uikit::UIDragDropItem::Restriction::Horizontal;
    Send(card, "OnPress", Boxed(true));
    Send(card, "OnDrag", Boxed(Vector2{0.0f, 8.0f}));
    EXPECT_TRUE(view->get_isDragging());
    EXPECT_EQ(NameOf(card->get_transform()->get_parent()), "Slots");
    Send(card, "OnDrag", Boxed(Vector2{30.0f, 0.0f}));
    EXPECT_EQ(NameOf(card->get_transform()->get_parent()), "Drag Root");
    EXPECT_FALSE(view->get_isDragging());
    EXPECT_FALSE(forward->get_enabled());
    Send(card, "OnPress", Boxed(false));
    EXPECT_TRUE(forward->get_enabled());
    EXPECT_EQ(NameOf(card->get_transform()->get_parent()), "Slots");
}

// What the controls meet when what they work with is missing: nothing laid out, no panel, no
// drag-and-drop root, a home parent destroyed during the drag, a sprite without an atlas.
TEST_F(DragDropTest, MissingPartsLeaveTheControlsQuiet)
{
    Add<uikit::UIGrid>(MakeObject("Empty grid"))->Reposition();
    Ref<uikit::UIScrollView> loose = Add<uikit::UIScrollView>(MakeObject("No panel"));
    loose->Press(true);
    loose->Drag(Vector2{5.0f, 5.0f});
    loose->LateUpdate();
    EXPECT_FALSE(loose->RestrictWithinBounds(true));
    EXPECT_EQ(loose->get_transform()->get_localPosition().y, 0.0f);

    // Without a drag-and-drop root the card is dragged where it is.
    Ref<engine::GameObject> home = MakeObject("Home");
    Ref<engine::GameObject> card = MakeObject("Card", home);
    Add<uikit::UIDragDropItem>(card);
    Send(card, "OnDrag", Boxed(Vector2{8.0f, 0.0f}));
    EXPECT_EQ(NameOf(card->get_transform()->get_parent()), "Home");
    Send(card, "OnDrag", Boxed(Vector2{4.0f, 0.0f}));
    EXPECT_EQ(card->get_transform()->get_localPosition().x, 4.0f);
    Send(card, "OnDragEnd");

    // Its home destroyed while it is lifted, it stays under the root.
    MakeBoard();
    Ref<engine::GameObject> lifted = Card("A");
    Send(lifted, "OnDrag", Boxed(Vector2{8.0f, 0.0f}));
    ASSERT_EQ(NameOf(lifted->get_transform()->get_parent()), "Drag Root");
    engine::Object::DestroyImmediate(slots.Get());
    Send(lifted, "OnDragEnd");
    EXPECT_EQ(NameOf(lifted->get_transform()->get_parent()), "Drag Root");

    Ref<uikit::UISpriteAnimation> animation = Add<uikit::UISpriteAnimation>(MakeObject("No sprite"));
    animation->set_namePrefix(nullptr);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(animation->get_namePrefix()), "");
    Step(0.1f);
    animation->Update();
    EXPECT_EQ(animation->get_frames(), 0);
    EXPECT_EQ(animation->mIndex, 0);
}

// A restricted drag lifts the card only once the press has dragged or waited as the rule says.
TEST_F(DragDropTest, TheRestrictionHoldsTheDragBack)
{
    using Restriction = uikit::UIDragDropItem::Restriction;
    struct Case
    {
        const char* what;
        Restriction restriction;
        Vector2 drag;
        float held;
        bool lifted;
    };
    const Case cases[] = {
        {"horizontal, dragged sideways", Restriction::Horizontal, {8.0f, 3.0f}, 0.0f, true},
        {"horizontal, dragged up", Restriction::Horizontal, {3.0f, 8.0f}, 0.0f, false},
        {"vertical, dragged up", Restriction::Vertical, {3.0f, 8.0f}, 0.0f, true},
        {"vertical, dragged sideways", Restriction::Vertical, {8.0f, 3.0f}, 0.0f, false},
        {"press and hold, held long enough", Restriction::PressAndHold, {8.0f, 0.0f}, 0.6f, true},
        {"press and hold, too soon", Restriction::PressAndHold, {8.0f, 0.0f}, 0.2f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeBoard();
        Ref<engine::GameObject> card = Card("A");
        ItemOf(card)->restriction = c.restriction;
        ItemOf(card)->pressAndHoldDelay = 0.5f;
        Step(0.01f);
        Send(card, "OnPress", Boxed(true));
        if (c.held > 0.0f)
            Step(c.held);
        Send(card, "OnDrag", Boxed(c.drag));
        EXPECT_EQ(NameOf(card->get_transform()->get_parent()), c.lifted ? "Drag Root" : "Slots");
        Send(card, "OnDragEnd");
    }
}

// A spring position moves its object to the target in local or world space, arrives, turns off;
// begun again, it takes the new target.
TEST_F(LayoutAndDragTest, ASpringPositionArrivesAndTurnsItselfOff)
{
    for (const bool world : {false, true})
    {
        SCOPED_TRACE(world ? "world" : "local");
        Ref<engine::GameObject> parent = MakeObject("Parent");
        parent->get_transform()->set_position(Vector3{100.0f, 0.0f, 0.0f});
        Ref<engine::GameObject> line = MakeObject("Line", parent);
        Ref<uikit::SpringPosition> spring = uikit::SpringPosition::Begin(line, Vector3{0.0f, -50.0f, 0.0f}, 15.0f);
        ASSERT_TRUE(engine::Object::op_Implicit(spring));
        spring->worldSpace = world;
        spring->ignoreTimeScale = true;
        float last = 1e9f;
        Ref<engine::Transform> transform = line->get_transform();
        auto at = [&] { return world ? transform->get_position() : transform->get_localPosition(); };
        for (int frame = 0; frame < 600 && spring->get_enabled(); ++frame)
        {
            Step(1.0f / 60.0f);
            spring->Update();
            const float left = std::fabs(at().y + 50.0f);
            EXPECT_LE(left, last);
            last = left;
        }
        EXPECT_FALSE(spring->get_enabled());
        EXPECT_EQ(at().y, -50.0f);
        EXPECT_EQ(at().x, 0.0f);
        EXPECT_TRUE(ReferenceEquals(uikit::SpringPosition::Begin(line, Vector3{0.0f, 10.0f, 0.0f}, 15.0f), spring));
        EXPECT_TRUE(spring->get_enabled());
        EXPECT_EQ(spring->target.y, 10.0f);
    }
    EXPECT_EQ(uikit::SpringPosition::Begin(nullptr, Vector3{}, 1.0f).Get(), nullptr);
}

// 30 frames a second: each update advances at most one frame and keeps what is left of its time.
TEST_F(LayoutAndDragTest, ASpriteAnimationStepsOneFrameAnUpdateAndKeepsTheSurplus)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"walk_2", "idle", "walk_10", "walk_1"});
    Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), atlas, "idle", 0);
    Ref<uikit::UISpriteAnimation> animation = Add<uikit::UISpriteAnimation>(sprite->get_gameObject());
    animation->set_namePrefix(Text("walk_"));
    ASSERT_EQ(animation->mSpriteNames->Count(), 3);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(animation->mSpriteNames->Get(0)), "walk_1");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(animation->mSpriteNames->Get(1)), "walk_10");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(animation->mSpriteNames->Get(2)), "walk_2");
    struct Row
    {
        float frame;
        int index;
        float delta;
        const char* shown;
    };
    const float rate = 1.0f / 30.0f;
    const Row rows[] = {
        {0.1f, 1, 0.1f - rate, "walk_10"},          // a long frame: one step, the surplus kept
        {0.01f, 2, 0.11f - 2 * rate, "walk_2"},     // the surplus alone makes the next step
        {0.01f, 0, 0.12f - 3 * rate, "walk_1"},     // wrapped to the first
        {0.01f, 0, 0.13f - 3 * rate, "walk_1"},     // short of a frame: nothing
        {0.01f, 1, 0.14f - 4 * rate, "walk_10"},
    };
    for (const Row& row : rows)
    {
        Step(row.frame);
        animation->Update();
        EXPECT_EQ(animation->mIndex, row.index) << row.frame;
        EXPECT_NEAR(animation->mDelta, row.delta, 1e-5f);
        EXPECT_EQ(tavrec::vm::String::ToUtf8(sprite->get_spriteName()), row.shown);
    }
    EXPECT_TRUE(animation->get_isPlaying());
    // Without looping it stops at the end, on its last frame.
    animation->set_loop(false);
    for (int i = 0; i < 3; ++i)
    {
        Step(0.05f);
        animation->Update();
    }
    EXPECT_FALSE(animation->get_isPlaying());
    EXPECT_EQ(tavrec::vm::String::ToUtf8(sprite->get_spriteName()), "walk_2");
}

// The scroll bars show where the region stands over the content after every move, the view's own
// (a drag, a spring) and a script's that sets the panel's place and clip offset itself, as the
// tutorial scrolls a list to its entry. 10 rows are 400 high in a region 200 high: the panel
// travels from 0 (the top row at the region's top) to 200.
TEST_F(ScrollViewTest, TheScrollBarsFollowTheRegionWhoeverMovesThePanel)
{
    MakeList(10);
    Ref<uikit::UIProgressBar> vertical = Add<uikit::UIProgressBar>(MakeObject("Vertical"));
    Ref<uikit::UIProgressBar> horizontal = Add<uikit::UIProgressBar>(MakeObject("Horizontal"));
    view->verticalScrollBar = vertical.Get();
    view->horizontalScrollBar = horizontal.Get();
    vertical->set_value(0.4f);
    Frames(1);
    EXPECT_FLOAT_EQ(vertical->get_value(), 0.0f) << "at rest the top row is at the region's top";
    EXPECT_FLOAT_EQ(horizontal->get_value(), 0.0f) << "the rows fit the region's width";

    struct Case
    {
        const char* what;
        float y; // the panel's place, set as a script sets it
        float shown;
    };
    const Case cases[] = {{"a quarter down", 50.0f, 0.25f}, {"half way", 100.0f, 0.5f}, {"at the bottom", 200.0f, 1.0f},
                          {"past the bottom", 260.0f, 1.0f}, {"past the top", -40.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        panel->get_transform()->set_localPosition(Vector3{0.0f, c.y, 0.0f});
        panel->set_clipOffset(Vector2{0.0f, -c.y});
        Frames(1);
        EXPECT_FLOAT_EQ(vertical->get_value(), c.shown);
    }

    // A drag past the bottom springs back to it, the bar at 1 all the way.
    panel->get_transform()->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
    panel->set_clipOffset(Vector2{0.0f, 0.0f});
    view->Press(true);
    Drag(120.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(vertical->get_value(), 0.6f);
    Drag(140.0f);
    view->Press(false);
    Frames(180);
    EXPECT_NEAR(Y(), 200.0f, 0.01f);
    EXPECT_NEAR(vertical->get_value(), 1.0f, 1e-3f);

    // A bar whose change list destroys the view leaves the rest of the frame alone.
    Ref<WindowScript> script = Add<WindowScript>(MakeObject("Closer"));
    Ref<engine::GameObject> holder = panel->get_gameObject();
    script->window = holder;
    uikit::EventDelegate::Add(vertical->onChange, uikit::EventDelegate::Callback::New<&WindowScript::Close>(script.Get()));
    view->MoveRelative(Vector3{0.0f, -100.0f, 0.0f});
    view->LateUpdate();
    EXPECT_FALSE(engine::Object::op_Implicit(holder));
}

// Rows that fit the region (two, 80 high in 200) moved so that the first is partly above it: the
// bar reads the end, so that a hint of more above shows; moved down, nothing is hidden.
TEST_F(ScrollViewTest, RowsThatFitReadTheEndOnceSomeOfThemIsHiddenBefore)
{
    MakeList(2);
    Ref<uikit::UIProgressBar> vertical = Add<uikit::UIProgressBar>(MakeObject("Vertical"));
    view->verticalScrollBar = vertical.Get();
    for (const auto& [y, shown] : {std::pair{20.0f, 1.0f}, std::pair{-50.0f, 0.0f}, std::pair{0.0f, 0.0f}})
    {
        SCOPED_TRACE(y);
        panel->get_transform()->set_localPosition(Vector3{0.0f, y, 0.0f});
        panel->set_clipOffset(Vector2{0.0f, -y});
        Frames(1);
        EXPECT_FLOAT_EQ(vertical->get_value(), shown);
    }
}
}
}
