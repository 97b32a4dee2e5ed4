// Layout groups over children of set sizes, laid out by the frame's layout stage: alignment, force
// expand and one point between minimum and preferred sizes for all; grids by corner and start axis;
// ignored and inactive children; layout elements overriding sizes; a constraint count below 1.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/GUI/RectOffset.tav.h"
#include "Managed/UI/Layout/LayoutCore.h"
#include "Managed/UI/Layout/LayoutGroups.tav.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <functional>


namespace uitest
{
namespace
{
using Corner = ui::GridLayoutGroup::Corner;
using GridAxis = ui::GridLayoutGroup::Axis;
using Constraint = ui::GridLayoutGroup::Constraint;

// Held where the collector looks.
using Children = tavrec::gc::ScannedVector<Ref<engine::RectTransform>>;

// Both values grow inward: a top of 100 lies 100 units below the parent's top edge, although
// anchored y grows upward.
struct Inset
{
    float left, top;
};

class LayoutGroupTest : public UITest
{
protected:
    Ref<engine::RectTransform> MakeGroupRect(engine::Vector2 size)
    {
        Ref<engine::RectTransform> rect = MakeRect("group");
        rect->set_sizeDelta(size);
        return rect;
    }
    // count children of the given minimum and preferred width and height, and no flexible size.
    Children AddChildren(engine::RectTransform* group, int count, float minSize, float preferred)
    {
        Children children;
        for (int i = 0; i < count; ++i)
        {
            Ref<engine::RectTransform> child = MakeRect("child", group);
            Ref<SizedElement> element = Add<SizedElement>(child->get_gameObject().Get());
            element->label = Text("child");
            element->minWidthValue = element->minHeightValue = minSize;
            element->preferredWidthValue = element->preferredHeightValue = preferred;
            children.push_back(child);
        }
        return children;
    }
    // The child's edges from its parent's left and top, as SetInsetAndSizeFromParentEdge placed them.
    static Inset InsetOf(engine::RectTransform* child)
    {
        // The anchored position locates the pivot, so the pivot's share of the size is taken off
        // to reach the edge: a 100 by 100 child with pivot (0.5, 0.5) at (150, -150) has left 150
        // - 50 = 100 and top 150 - 50 = 100. This holds only while both anchors sit at the
        // parent's top-left corner, where the layout puts them.
        const engine::Vector2 position = child->get_anchoredPosition(), size = child->get_sizeDelta(), pivot = child->get_pivot();
        return {position.x - size.x * pivot.x, -position.y - size.y * (1 - pivot.y)};
    }
    template <class T> Ref<T> AddGroup(engine::RectTransform* rect) { return Add<T>(rect->get_gameObject().Get()); }
};

TEST_F(LayoutGroupTest, AHorizontalGroupAlignsOrExpandsItsChildren)
{
    const struct
    {
        bool forceExpand;
        float width;
        // Three preferred widths of 50 take 150 of the 300. Unexpanded, the surplus 150 is split
        // around the centred row, which starts at 75; expanded, each child counts as flexible
        // weight 1 and gains 150 / 3 = 50, which leaves nothing to align.
        float insets[3];
    } cases[] = {{false, 50, {75, 125, 175}}, {true, 100, {0, 100, 200}}};
    for (const auto& c : cases)
    {
        Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{300, 100});
        auto children = AddChildren(rect.Get(), 3, 0, 50);
        Ref<ui::HorizontalLayoutGroup> group = AddGroup<ui::HorizontalLayoutGroup>(rect.Get());
        group->set_childAlignment(engine::TextAnchor::UpperCenter);
        group->set_childForceExpandWidth(c.forceExpand);
        // With height expansion on, the children would be stretched to the group's 100 instead of
        // keeping 50.
        group->set_childForceExpandHeight(false);
        Frame();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).left, c.insets[i]) << c.forceExpand << " child " << i;
            EXPECT_FLOAT_EQ(children[i]->get_sizeDelta().x, c.width) << c.forceExpand << " child " << i;
            EXPECT_FLOAT_EQ(children[i]->get_sizeDelta().y, 50) << "across: the preferred height, not the group's";
            EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).top, 0);
        }
        EXPECT_EQ(group->get_preferredWidth(), 150);
        // Force expand raises each child's flexible width to at least 1, so three children with
        // none of their own add up to 3; the preferred total of 150 is unaffected.
        EXPECT_EQ(group->get_flexibleWidth(), c.forceExpand ? 3 : 0);
    }
}

TEST_F(LayoutGroupTest, BetweenMinimumAndPreferredEveryChildTakesTheSamePoint)
{
    Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{120, 100});
    auto children = AddChildren(rect.Get(), 3, 20, 50);
    Ref<ui::HorizontalLayoutGroup> group = AddGroup<ui::HorizontalLayoutGroup>(rect.Get());
    group->set_childForceExpandWidth(false);
    Frame();
    // Totals 60 and 150: t = (120 - 60) / 90 for all, so each is 20 + 30 × 2/3.
    const float insets[] = {0, 40, 80};
    // Three widths of 40 fill the 120 exactly, so there is no surplus to align and each child
    // starts where the one before it ends.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(children[i]->get_sizeDelta().x, 40) << i;
        EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).left, insets[i]) << i;
    }
}

TEST_F(LayoutGroupTest, AVerticalGroupStacksWithSpacingAndPadding)
{
    Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{100, 300});
    auto children = AddChildren(rect.Get(), 2, 0, 40);
    Ref<ui::VerticalLayoutGroup> group = AddGroup<ui::VerticalLayoutGroup>(rect.Get());
    // The arguments run left, right, top, bottom. Four different values make a mix-up visible: 3 +
    // 4 = 7 goes to the width (40 + 7 = 47) and 5 + 6 = 11 to the height.
    group->set_padding(tavrec::vm::New<engine::RectOffset>(3, 4, 5, 6));
    group->set_spacing(10);
    // Expanded heights would share out the 199 left of the 300 and push the second child below 5 +
    // 40 + 10 = 55.
    group->set_childForceExpandHeight(false);
    Frame();
    EXPECT_EQ(ui::LayoutUtility::GetPreferredHeight(rect), 101) << "40 + 10 + 40 and the padding 11";
    EXPECT_EQ(ui::LayoutUtility::GetPreferredWidth(rect), 47);
    EXPECT_FLOAT_EQ(InsetOf(children[0].Get()).top, 5);
    EXPECT_FLOAT_EQ(InsetOf(children[1].Get()).top, 55);
    EXPECT_FLOAT_EQ(InsetOf(children[1].Get()).left, 3);
    EXPECT_FLOAT_EQ(children[1]->get_sizeDelta().x, 93) << "force expanded across: the inner width";
}

TEST_F(LayoutGroupTest, AGridFillsCellsFromItsStartCornerAlongItsStartAxis)
{
    const struct
    {
        Corner corner;
        GridAxis axis;
        // Cells are 100 by 100, so 250 by 300 holds two columns and three rows. From the upper
        // left along rows, child 2 wraps to (0, 100); from the lower right along columns, children
        // 0 to 2 climb the right column and child 3 starts the left one at the bottom. The spare
        // 50 of the width stays on the right, hence a left of 100 rather than 150.
        Inset insets[5];
    } cases[] = {
        {Corner::UpperLeft, GridAxis::Horizontal, {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {0, 200}}},
        {Corner::LowerRight, GridAxis::Vertical, {{100, 200}, {100, 100}, {100, 0}, {0, 200}, {0, 100}}},
    };
    for (const auto& c : cases)
    {
        Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{250, 300});
        auto children = AddChildren(rect.Get(), 5, 0, 10);
        Ref<ui::GridLayoutGroup> grid = AddGroup<ui::GridLayoutGroup>(rect.Get());
        grid->set_startCorner(c.corner);
        grid->set_startAxis(c.axis);
        Frame();
        EXPECT_EQ(grid->get_minHeight(), 300);
        EXPECT_EQ(grid->get_preferredHeight(), 300);
        // The preferred width does not look at the 250 available: it aims at a roughly square
        // grid, so it asks for three columns although two are placed.
        EXPECT_EQ(grid->get_preferredWidth(), 300) << "ceil(sqrt 5) columns";
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).left, c.insets[i].left) << static_cast<int>(c.corner) << " child " << i;
            EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).top, c.insets[i].top) << static_cast<int>(c.corner) << " child " << i;
            EXPECT_EQ(children[i]->get_sizeDelta().x, 100);
        }
    }
}

TEST_F(LayoutGroupTest, AConstraintCountBelowOneCountsAsOne)
{
    const struct
    {
        Constraint constraint;
        int count;
        // Multiplied by the child's index: with one column child 3 is at top 300, with one row at
        // left 300. Both lie at or past the group's far edge, because a fixed count is not reduced
        // to what fits.
        float step[2]; // the inset step from one child to the next, left and top
    } cases[] = {
        {Constraint::FixedColumnCount, 0, {0, 100}}, {Constraint::FixedColumnCount, -3, {0, 100}},
        {Constraint::FixedRowCount, 0, {100, 0}},    {Constraint::FixedColumnCount, 1, {0, 100}},
    };
    for (const auto& c : cases)
    {
        Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{250, 300});
        auto children = AddChildren(rect.Get(), 4, 0, 10);
        Ref<ui::GridLayoutGroup> grid = AddGroup<ui::GridLayoutGroup>(rect.Get());
        grid->set_constraint(c.constraint);
        grid->set_constraintCount(c.count);
        Frame();
        // The getter hands back 0 or -3 unchanged, so the raising to 1 takes place where the count
        // is used, not in the setter.
        EXPECT_EQ(grid->get_constraintCount(), c.count) << "stored as written";
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).left, c.step[0] * i) << c.count << " child " << i;
            EXPECT_FLOAT_EQ(InsetOf(children[i].Get()).top, c.step[1] * i) << c.count << " child " << i;
        }
        const bool columns = c.constraint == Constraint::FixedColumnCount;
        EXPECT_EQ(grid->get_preferredWidth(), columns ? 100 : 400);
        EXPECT_EQ(grid->get_preferredHeight(), columns ? 400 : 100);
    }
}

TEST_F(LayoutGroupTest, IgnoredAndInactiveChildrenAreNeitherSizedNorCounted)
{
    Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{300, 100});
    auto children = AddChildren(rect.Get(), 4, 0, 50);
    Ref<ui::LayoutElement> ignorer = Add<ui::LayoutElement>(children[1]->get_gameObject().Get());
    ignorer->set_ignoreLayout(true);
    // A disabled element loses its say over sizes but not over being ignored, so the enabled flag
    // must not decide whether ignoreLayout is read.
    ignorer->set_enabled(false); // still asked
    children[2]->get_gameObject()->SetActive(false);
    // This layout would not give a size of 7, so finding it after the frame shows that the group
    // left the child alone.
    children[1]->set_sizeDelta(engine::Vector2{7, 7});
    children[2]->set_sizeDelta(engine::Vector2{7, 7});
    Ref<ui::HorizontalLayoutGroup> group = AddGroup<ui::HorizontalLayoutGroup>(rect.Get());
    Frame();
    // Only children 0 and 3 count: 300 less their 100 leaves 200, and expansion gives each 50 +
    // 100 = 150. Counting all four would give 75.
    EXPECT_EQ(children[0]->get_sizeDelta().x, 150);
    EXPECT_EQ(children[3]->get_sizeDelta().x, 150);
    EXPECT_EQ(InsetOf(children[3].Get()).left, 150);
    EXPECT_EQ(children[1]->get_sizeDelta().x, 7);
    EXPECT_EQ(children[2]->get_sizeDelta().x, 7);
    EXPECT_EQ(group->get_preferredWidth(), 100);
}

// Several ignorers among the children, side by side and apart, one of them not ignoring and one on an
// inactive child: each is asked in its turn and the children between them still count.
TEST_F(LayoutGroupTest, EveryIgnorerAmongManyChildrenIsAskedInItsTurn)
{
    Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{300, 100});
    auto children = AddChildren(rect.Get(), 7, 0, 50);
    // Children 1 and 2 are ignorers side by side, 3 has the component without ignoring, and 4 and
    // 5 are ignorers again. A search that stopped at the first component, or skipped a child
    // merely for having one, would miscount.
    for (int i : {1, 2, 3, 4, 5})
    {
        Ref<ui::LayoutElement> ignorer = Add<ui::LayoutElement>(children[i]->get_gameObject().Get());
        ignorer->set_ignoreLayout(i != 3);
        children[i]->set_sizeDelta(engine::Vector2{7, 7});
    }
    children[4]->get_gameObject()->SetActive(false);
    AddGroup<ui::HorizontalLayoutGroup>(rect.Get());
    Frame();
    const int counted[] = {0, 3, 6};
    for (int slot = 0; slot < 3; ++slot)
    {
        // Three counted children take 50 + 150 / 3 = 100 each. Their insets follow the slot among
        // the counted ones, not the child index, so child 6 starts at 200.
        EXPECT_EQ(children[counted[slot]]->get_sizeDelta().x, 100) << "child " << counted[slot];
        EXPECT_EQ(InsetOf(children[counted[slot]].Get()).left, 100 * slot) << "child " << counted[slot];
    }
    for (int left : {1, 2, 4, 5})
        EXPECT_EQ(children[left]->get_sizeDelta().x, 7) << "child " << left;
}

TEST_F(LayoutGroupTest, ALayoutElementOverridesSizesUntilDisabled)
{
    Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{300, 100});
    auto children = AddChildren(rect.Get(), 2, 0, 50);
    Ref<ui::HorizontalLayoutGroup> group = AddGroup<ui::HorizontalLayoutGroup>(rect.Get());
    group->set_childForceExpandWidth(false);
    Ref<ui::LayoutElement> unset = Add<ui::LayoutElement>(children[1]->get_gameObject().Get());
    Frame();
    EXPECT_EQ(children[1]->get_sizeDelta().x, 50) << "an element of nothing set changes nothing";
    // No rebuild is marked by hand in this test: adding the element and setting its values has to
    // be enough for the next Frame() to lay the group out again, and so does disabling it.
    Ref<ui::LayoutElement> element = Add<ui::LayoutElement>(children[0]->get_gameObject().Get());
    element->set_preferredWidth(80);
    element->set_flexibleWidth(1);
    Frame();
    // The preferred 80 replaces the SizedElement's 50. That leaves 300 - 80 - 50 = 170, all of it
    // for child 0, since child 1 has no flexible weight.
    EXPECT_EQ(children[0]->get_sizeDelta().x, 250) << "80 and the surplus 170 by its flexible weight";
    EXPECT_EQ(InsetOf(children[1].Get()).left, 250);
    element->set_enabled(false);
    Frame();
    EXPECT_EQ(children[0]->get_sizeDelta().x, 50);
    EXPECT_EQ(element->get_layoutPriority(), 1);
}

// A grid laid out again finds most children in their cells already; one moved, resized,
// re-anchored or re-pivoted by hand between the layouts is put back.
TEST_F(LayoutGroupTest, AGridLaidOutAgainPutsBackOnlyTheChildrenThatLeftTheirCells)
{
    Ref<engine::RectTransform> rect = MakeGroupRect(engine::Vector2{250, 300});
    auto children = AddChildren(rect.Get(), 5, 0, 10);
    Ref<ui::GridLayoutGroup> grid = AddGroup<ui::GridLayoutGroup>(rect.Get());
    Frame();
    // Child 3 sits in column 1, row 1, at insets (100, 100). Its x is kept so that one edit can
    // change y alone.
    const engine::Vector2 placed = children[3]->get_anchoredPosition();
    // Some edits leave part of the placement right, such as a correct width with a height of 3, so
    // a check of a single coordinate or anchor would take the child as still in its cell.
    const struct
    {
        const char* edit;
        std::function<void(engine::RectTransform*)> run;
    } cases[] = {
        {"moved", [](engine::RectTransform* child) { child->set_anchoredPosition(engine::Vector2{7, 7}); }},
        {"moved on y only", [&](engine::RectTransform* child) { child->set_anchoredPosition(engine::Vector2{placed.x, 7}); }},
        {"resized", [](engine::RectTransform* child) { child->set_sizeDelta(engine::Vector2{100, 3}); }},
        {"re-anchored", [](engine::RectTransform* child) { child->set_anchorMax(engine::Vector2{0.5f, 1}); }},
        {"re-pivoted", [](engine::RectTransform* child) { child->set_pivot(engine::Vector2{0, 0}); }},
    };
    for (const auto& c : cases)
    {
        c.run(children[3].Get());
        // The rebuild is asked for outright, so the result does not depend on whether an edit
        // queues one by itself.
        ui::LayoutRebuilder::MarkLayoutForRebuild(rect);
        Frame();
        EXPECT_EQ(children[3]->get_anchorMin().x, 0) << c.edit;
        EXPECT_EQ(children[3]->get_anchorMax().x, 0) << c.edit;
        EXPECT_EQ(children[3]->get_anchorMax().y, 1) << c.edit;
        EXPECT_EQ(children[3]->get_sizeDelta().y, 100) << c.edit;
        EXPECT_FLOAT_EQ(InsetOf(children[3].Get()).left, 100) << c.edit;
        EXPECT_FLOAT_EQ(InsetOf(children[3].Get()).top, 100) << c.edit;
        for (int i : {0, 1, 2, 4})
            EXPECT_EQ(children[i]->get_sizeDelta().x, 100) << c.edit << " child " << i;
    }
}
}
}
