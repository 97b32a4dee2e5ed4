/*
 * Measures and places the children of horizontal, vertical and grid groups, and lets a layout
 * element carry sizes of its own. A pass has an input step and a placement step for each axis. The
 * horizontal input step must run first, because it gathers the child list and clears the tracker
 * that the later steps use. The horizontal axis has to be finished before the vertical one, since
 * a grid without a constraint derives its rows from the width its rect has by then. Placement
 * reads the totals that the input step stored for the same axis. Property changes store the value
 * and ask LayoutRebuilder for a new pass.
 */
#include "Managed/UI/Layout/LayoutGroups.tav.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/GUI/RectOffset.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Layout/LayoutCore.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ovrinengine::ui
{
using tavrec::vm::Ref;

namespace
{
// Placement writes the anchors, the position and the size of a child, so all three are recorded as
// driven by the group.
constexpr DrivenTransformProperties kPlacedByGroup = static_cast<DrivenTransformProperties>(
    static_cast<int32_t>(DrivenTransformProperties::Anchors) | static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
    static_cast<int32_t>(DrivenTransformProperties::SizeDelta));

// A count of cells from a float: at least 1, and within the int range (NaN gives 1).
int32_t CountAtLeastOne(float count)
{
    // The test is negated because every comparison with NaN is false: NaN lands in this branch as
    // well.
    if (!(count >= 1))
        return 1;
    // INT_MAX as a float rounds up to 2147483648, so each float below it converts without
    // overflow. Infinity, as from a division by 0, gives INT_MAX.
    return count >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int32_t>(count);
}

// Both components by the setter's float equality; either differing is a change.
bool SetVector(Vector2& current, Vector2 next)
{
    // Both are set: no short circuit.
    const bool xChanged = SetPropertyUtility::SetStruct(current.x, next.x);
    const bool yChanged = SetPropertyUtility::SetStruct(current.y, next.y);
    return xChanged || yChanged;
}

// ceil(count / per - 0.001) in floats, as the grid counts rows or columns of a fixed other side.
int32_t CeilCount(int32_t count, int32_t per)
{
    // The small bias keeps a rounding error from adding a line: 6 children by 3 give 1.999 and so
    // 2, while 7 by 3 give 2.332 and so 3. No children give 0.
    return Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(per) - 0.001f);
}
}

// LayoutGroup

void LayoutGroup::CtorBody() {}

Ref<RectOffset> LayoutGroup::get_padding() { return m_Padding; }
void LayoutGroup::set_padding(Ref<RectOffset> value)
{
    // Offsets compare as instances.
    if (m_Padding.Get() == value.Get())
        return;
    // Changing a number inside the offsets already held does not pass through this setter, so
    // nothing here marks the group for that.
    m_Padding = value;
    SetDirty();
}

TextAnchor LayoutGroup::get_childAlignment() { return m_ChildAlignment; }
void LayoutGroup::set_childAlignment(TextAnchor value)
{
    // SetStruct stores the value and tells whether it differed, so assigning the same value again
    // asks for no rebuild. The other setters work the same way.
    if (SetPropertyUtility::SetStruct(m_ChildAlignment, value))
        SetDirty();
}

Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    // The cached rect is tested by the object's own truth value and not by its pointer, so the
    // lookup is repeated once the cached one no longer counts as existing.
    if (!Object::op_Implicit(m_Rect))
        m_Rect = ComponentAs<RectTransform>(GetComponent(TypeObjectOf<RectTransform>()).Get());
    return m_Rect;
}

tavrec::vm::ListOf<RectTransform> LayoutGroup::get_rectChildren() { return m_RectChildren; }

void LayoutGroup::CalculateLayoutInputHorizontalBody()
{
    // The list is emptied in place, so whoever got it from get_rectChildren sees the new children
    // in the same instance.
    m_RectChildren->Clear();
    Ref<RectTransform> rect = get_rectTransform();
    // The children are looked up again at every step: an ignorer may run code that changes them. The
    // search steps over children that are no rect transforms or not active in the hierarchy, which
    // are left out before any ignorer is asked. The children up to the next with an ignorer (most
    // carry none) are added in one call.
    tavrec::vm::ObjectRef into(reinterpret_cast<TavrecObjectHeader*>(m_RectChildren.Get()));
    // The call returns the index of the next child with an ignorer, or a negative number at the
    // end. With an ignorer on child 1 of 3, the first call adds child 0 and returns 1, child 1 is
    // asked below, and the call from 2 adds child 2 and ends the loop.
    for (int32_t i = 0; (i = rect->AddActiveRectChildren(i, TypeObjectOf<ILayoutIgnorer>(), into)) >= 0; ++i)
    {
        Ref<RectTransform> child = As<RectTransform>(rect->GetChild(i).Get());
        Ref<ILayoutIgnorer> ignorer = As<ILayoutIgnorer>(child->GetComponent(TypeObjectOf<ILayoutIgnorer>()).Get());
        // A child whose ignorer is not found is kept like one that has none.
        if (ignorer.Get() == nullptr || !ignorer->get_ignoreLayout())
            m_RectChildren->Add(child);
    }
    // Dropping the records of the last pass frees children that have left the group. The placement
    // steps must therefore track each child again, even one they do not move.
    m_Tracker.Clear();
}

// These six report the totals that the last input step stored and compute nothing themselves.
float LayoutGroup::get_minWidthBody() { return GetTotalMinSize(0); }
float LayoutGroup::get_preferredWidthBody() { return GetTotalPreferredSize(0); }
float LayoutGroup::get_flexibleWidthBody() { return GetTotalFlexibleSize(0); }
float LayoutGroup::get_minHeightBody() { return GetTotalMinSize(1); }
float LayoutGroup::get_preferredHeightBody() { return GetTotalPreferredSize(1); }
float LayoutGroup::get_flexibleHeightBody() { return GetTotalFlexibleSize(1); }
// Lower than the 1 that LayoutElement returns, so the two can be ranked when both sit on one
// object.
int32_t LayoutGroup::get_layoutPriorityBody() { return 0; }

void LayoutGroup::OnTransformChildrenChangedBody() { SetDirty(); }

void LayoutGroup::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    // Changes made while the group was inactive marked nothing, so enabling asks for the pass that
    // picks them up.
    SetDirty();
}

void LayoutGroup::OnDisableBody()
{
    m_Tracker.Clear();
    // Marked directly and not through SetDirty, which does nothing unless the group is active.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisableBody();
}

void LayoutGroup::OnRectTransformDimensionsChangeBody()
{
    UIBehaviour::OnRectTransformDimensionsChangeBody();
    // A nested group gets its size from its parent's placement, so reacting there would ask for
    // another pass because of the pass itself.
    if (get_isRootLayoutGroup())
        SetDirty();
}

// Animation writes the fields without going through the setters, so the group is marked here
// instead.
void LayoutGroup::OnDidApplyAnimationPropertiesBody() { SetDirty(); }

float LayoutGroup::GetTotalMinSize(int32_t axis) { return AxisOf(m_TotalMinSize, axis); }
float LayoutGroup::GetTotalPreferredSize(int32_t axis) { return AxisOf(m_TotalPreferredSize, axis); }
float LayoutGroup::GetTotalFlexibleSize(int32_t axis) { return AxisOf(m_TotalFlexibleSize, axis); }

// Writes one component of each total: axis 0 goes to x, any other to y. The horizontal step thus
// leaves the vertical totals as they were.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    (axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y) = totalMin;
    (axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y) = totalPreferred;
    (axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y) = totalFlexible;
}

// Gives the inset from the left or top edge at which content of this size starts. With a width of
// 200, paddings of 10 and 10, content of 100 and centred alignment, it is 10 + (200 - 120) * 0.5 =
// 50. Content larger than the rect makes the difference negative, so centred content spills over
// on both sides.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    const float available = AxisOf(get_rectTransform()->get_rect().get_size(), axis);
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // The alignments are numbered row by row, three to a row, so the remainder is the column and
    // the quotient the row. Value 5 gives 2 * 0.5 = 1 across, the right edge, and 1 * 0.5 = 0.5
    // down, the middle.
    const float factor = static_cast<float>(axis == 0 ? alignment % 3 : alignment / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top()) + (available - required) * factor;
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size)
{
    if (!Object::op_Implicit(rect))
        return;
    // Tracked before the range test, so a child counts as driven even when its numbers are not
    // finite and its rect is left alone.
    TrackChild(rect, kPlacedByGroup);
    // The far edge too: a finite inset and size may still sum past the float range.
    if (!std::isfinite(pos) || !std::isfinite(size) || !std::isfinite(pos + size))
        return;
    // On the vertical axis the position is measured from the top edge, so larger values lie
    // further down.
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::ClearTracker() { m_Tracker.Clear(); }

void LayoutGroup::TrackChild(Ref<RectTransform> child, DrivenTransformProperties driven)
{
    m_Tracker.Add(Ref<Object>(this), child, driven);
}

bool LayoutGroup::get_isRootLayoutGroup()
{
    Ref<Transform> parent = get_transform()->get_parent();
    // Only the direct parent is asked: a group further up, with a plain object in between, still
    // leaves this one a root.
    return !Object::op_Implicit(parent) || !Object::op_Implicit(parent->GetComponent(TypeObjectOf<ILayoutGroup>()));
}

// HorizontalOrVerticalLayoutGroup

void HorizontalOrVerticalLayoutGroup::CtorBody() {}

float HorizontalOrVerticalLayoutGroup::get_spacing() { return m_Spacing; }
void HorizontalOrVerticalLayoutGroup::set_spacing(float value)
{
    if (SetPropertyUtility::SetStruct(m_Spacing, value))
        SetDirty();
}
bool HorizontalOrVerticalLayoutGroup::get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
void HorizontalOrVerticalLayoutGroup::set_childForceExpandWidth(bool value)
{
    if (SetPropertyUtility::SetStruct(m_ChildForceExpandWidth, value))
        SetDirty();
}
bool HorizontalOrVerticalLayoutGroup::get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
void HorizontalOrVerticalLayoutGroup::set_childForceExpandHeight(bool value)
{
    if (SetPropertyUtility::SetStruct(m_ChildForceExpandHeight, value))
        SetDirty();
}

// Forced expansion raises the share to at least 1: 0 becomes 1, while 3 stays 3. Measuring and
// placing both go through here, so the shares handed out add up to the stored total.
float HorizontalOrVerticalLayoutGroup::FlexibleOf(Ref<RectTransform> child, int32_t axis)
{
    const float flexible = LayoutUtility::GetFlexibleSize(child, axis);
    return (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight) ? std::max(flexible, 1.0f) : flexible;
}

// Sums the children along the direction of the stack and takes the largest across it. Preferred
// sizes of 50 and 80 with padding 20 and spacing 10 give 20 + 60 + 90 - 10 = 160 along the stack
// and 80 + 20 = 100 across it.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float pad = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // True when the axis lies across the stack: axis 0 of a vertical group or axis 1 of a
    // horizontal one.
    const bool alongOtherAxis = isVertical != (axis == 1);
    tavrec::vm::ListOf<RectTransform> children = m_RectChildren;
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        Ref<RectTransform> child = children->Get(i);
        const float min = LayoutUtility::GetMinSize(child, axis);
        const float preferred = LayoutUtility::GetPreferredSize(child, axis);
        const float flexible = FlexibleOf(child, axis);
        if (alongOtherAxis)
        {
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(preferred + pad, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a spacing after every child, one more than there are gaps. Without children
    // none was added, so none may be taken off.
    if (!alongOtherAxis && children->Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps the preferred total from falling below the minimum, so the range that
    // SetChildrenAlongAxis interpolates over is never reversed.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Across the stack each child is sized and aligned on its own. Along it, the children share the
// rect's size and follow one another from a common start.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = AxisOf(get_rectTransform()->get_rect().get_size(), axis);
    const float pad = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    tavrec::vm::ListOf<RectTransform> children = m_RectChildren;
    if (isVertical != (axis == 1))
    {
        const float inner = size - pad;
        for (int32_t i = 0; i < children->Count(); ++i)
        {
            Ref<RectTransform> child = children->Get(i);
            const float min = LayoutUtility::GetMinSize(child, axis);
            const float preferred = LayoutUtility::GetPreferredSize(child, axis);
            const float flexible = FlexibleOf(child, axis);
            // A child that can grow fills the inner size, others stop at their preferred size.
            // With size 200, padding 20, minimum 50 and preferred 100, the child gets 180 if
            // flexible and 100 if not. An inner size below the minimum gives the minimum.
            const float childSize = Mathf::Clamp(inner, min, flexible > 0 ? size : preferred);
            SetChildAlongAxis(child, axis, GetStartOffset(axis, childSize), childSize);
        }
        return;
    }
    // These totals come from CalcAlongAxis for the same axis, so that must have run since the
    // children or their sizes last changed.
    const float totalMin = GetTotalMinSize(axis), totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // The content starts at the leading padding by default. The aligned start is given the total
    // without padding, because GetStartOffset adds the padding itself.
    float pos = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // Alignment applies only when nothing can grow.
    if (totalFlexible == 0 && totalPreferred < size)
        pos = GetStartOffset(axis, totalPreferred - pad);
    // Tells how far every child moves from its minimum towards its preferred size. Totals of 100
    // and 200 in a size of 150 give 0.5. Equal totals would divide by 0, so they take 0.
    const float minMaxLerp = totalMin == totalPreferred ? 0 : Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    // Space beyond the preferred total is divided by flexible share. A size of 300 with a
    // preferred total of 200 and a flexible total of 4 gives 25 per unit, so a child with a share
    // of 2 gains 50.
    const float itemFlexibleMultiplier = size > totalPreferred && totalFlexible > 0 ? (size - totalPreferred) / totalFlexible : 0;
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        Ref<RectTransform> child = children->Get(i);
        const float min = LayoutUtility::GetMinSize(child, axis);
        const float preferred = LayoutUtility::GetPreferredSize(child, axis);
        const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + FlexibleOf(child, axis) * itemFlexibleMultiplier;
        SetChildAlongAxis(child, axis, pos, childSize);
        pos += childSize + m_Spacing;
    }
}

// Horizontal and vertical groups

void HorizontalLayoutGroup::CtorBody() {}
void HorizontalLayoutGroup::CalculateLayoutInputHorizontalBody()
{
    // The base call has to come first: it fills the child list that CalcAlongAxis walks.
    LayoutGroup::CalculateLayoutInputHorizontalBody();
    CalcAlongAxis(0, false);
}
// Works on the children gathered by the horizontal step and gathers none itself.
void HorizontalLayoutGroup::CalculateLayoutInputVerticalBody() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontalBody() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVerticalBody() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CtorBody() {}
void VerticalLayoutGroup::CalculateLayoutInputHorizontalBody()
{
    LayoutGroup::CalculateLayoutInputHorizontalBody();
    // Axis 0 lies across a vertical stack, so the widest child decides the width here.
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVerticalBody() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontalBody() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVerticalBody() { SetChildrenAlongAxis(1, true); }

// GridLayoutGroup

void GridLayoutGroup::CtorBody() {}

GridLayoutGroup::Corner GridLayoutGroup::get_startCorner() { return m_StartCorner; }
void GridLayoutGroup::set_startCorner(Corner value)
{
    if (SetPropertyUtility::SetStruct(m_StartCorner, value))
        SetDirty();
}
GridLayoutGroup::Axis GridLayoutGroup::get_startAxis() { return m_StartAxis; }
void GridLayoutGroup::set_startAxis(Axis value)
{
    if (SetPropertyUtility::SetStruct(m_StartAxis, value))
        SetDirty();
}
Vector2 GridLayoutGroup::get_cellSize() { return m_CellSize; }
void GridLayoutGroup::set_cellSize(Vector2 value)
{
    // SetVector stores both components, and a change in either one is enough to mark the grid.
    if (SetVector(m_CellSize, value))
        SetDirty();
}
Vector2 GridLayoutGroup::get_spacing() { return m_Spacing; }
void GridLayoutGroup::set_spacing(Vector2 value)
{
    if (SetVector(m_Spacing, value))
        SetDirty();
}
GridLayoutGroup::Constraint GridLayoutGroup::get_constraint() { return m_Constraint; }
void GridLayoutGroup::set_constraint(Constraint value)
{
    if (SetPropertyUtility::SetStruct(m_Constraint, value))
        SetDirty();
}
int32_t GridLayoutGroup::get_constraintCount() { return m_ConstraintCount; }
void GridLayoutGroup::set_constraintCount(int32_t value)
{
    // The value is stored as given, even below 1, and the getter returns it unchanged.
    // UsableConstraintCount raises it where it is used.
    if (SetPropertyUtility::SetStruct(m_ConstraintCount, value))
        SetDirty();
}

int32_t GridLayoutGroup::UsableConstraintCount()
{
    // Below 1 the fixed counts would divide by 0 or go negative.
    return std::max(1, m_ConstraintCount);
}

// A line of n cells has n - 1 gaps, so one spacing is added to the size before dividing. Cells of
// 100 with spacing 10 in a size of 320 give 330.001 / 110 and so 3. The 0.001 keeps an exact fit
// from rounding down to one cell fewer.
int32_t GridLayoutGroup::CellsThatFit(int32_t axis, float size)
{
    const float pad = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    const float spacing = AxisOf(m_Spacing, axis), cell = AxisOf(m_CellSize, axis);
    return CountAtLeastOne(std::floor((size - pad + spacing + 0.001f) / (cell + spacing)));
}

void GridLayoutGroup::CalculateLayoutInputHorizontalBody()
{
    LayoutGroup::CalculateLayoutInputHorizontalBody();
    const int32_t count = m_RectChildren->Count();
    // Without a constraint the grid can shrink to one column and prefers a nearly square shape: 10
    // children have a root of about 3.16 and so prefer 4 columns.
    int32_t minColumns = 1, preferredColumns = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = UsableConstraintCount();
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns = CeilCount(count, UsableConstraintCount());
    else
        preferredColumns = Mathf::CeilToInt(std::sqrt(static_cast<float>(count)));
    const float pad = static_cast<float>(m_Padding->get_horizontal());
    // Each column counts with its spacing, and the spacing after the last one is taken off again.
    // Three columns of 100 with spacing 10 and padding 20 give 20 + 330 - 10 = 340.
    const float step = m_CellSize.x + m_Spacing.x;
    SetLayoutInputForAxis(pad + step * static_cast<float>(minColumns) - m_Spacing.x,
                          pad + step * static_cast<float>(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVerticalBody()
{
    // Without a constraint the rows follow from the columns that fit the current width, so the
    // width must be settled before this step runs.
    const int32_t count = m_RectChildren->Count();
    int32_t minRows;
    if (m_Constraint == Constraint::FixedColumnCount)
        minRows = CeilCount(count, UsableConstraintCount());
    else if (m_Constraint == Constraint::FixedRowCount)
        minRows = UsableConstraintCount();
    else
        minRows = Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(CellsThatFit(0, get_rectTransform()->get_rect().get_width())));
    const float height = static_cast<float>(m_Padding->get_vertical()) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    // Minimum and preferred height are the same, since the number of rows is fixed by this point.
    SetLayoutInputForAxis(height, height, -1, 1);
}

// Sets only the anchors and the size. Positions wait for the vertical step, because the cell
// counts need the rect's size on both axes.
void GridLayoutGroup::SetLayoutHorizontalBody()
{
    tavrec::vm::ListOf<RectTransform> children = m_RectChildren;
    // A cell size that is not finite is never written to a child, though its anchors are still
    // set.
    const bool sizable = std::isfinite(m_CellSize.x) && std::isfinite(m_CellSize.y);
    Vector2 corner{0, 1};
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        Ref<RectTransform> child = children->Get(i);
        if (!Object::op_Implicit(child))
            continue;
        // Comes before the shortcut below, as the tracker was emptied in the input step and an
        // unmoved child must be recorded again.
        TrackChild(child, kPlacedByGroup);
        // A steady grid's children hold their cell already: one question instead of three sets.
        if (sizable && child->IsAnchoredAndSized(corner, corner, m_CellSize))
            continue;
        // With both anchors at one point, the size delta is the size of the child itself.
        child->set_anchorMin(Vector2{0, 1});
        child->set_anchorMax(Vector2{0, 1});
        if (sizable)
            child->set_sizeDelta(m_CellSize);
    }
}

// Settles the cells per line and the lines in use, aligns the filled block as a whole, then gives
// each child its column and row.
void GridLayoutGroup::SetLayoutVerticalBody()
{
    tavrec::vm::ListOf<RectTransform> children = m_RectChildren;
    const int32_t count = children->Count();
    const Vector2 size = get_rectTransform()->get_rect().get_size();
    int32_t cellCountX, cellCountY;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = UsableConstraintCount();
        cellCountY = CeilCount(count, cellCountX);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = UsableConstraintCount();
        cellCountX = CeilCount(count, cellCountY);
    }
    else
    {
        cellCountX = CellsThatFit(0, size.x);
        cellCountY = CellsThatFit(1, size.y);
    }
    // The corners are numbered so that the remainder picks right over left and the quotient picks
    // bottom over top. Value 2 gives 0 and 1, so filling starts at the left of the bottom row.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2, cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis, actualX, actualY;
    if (m_StartAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = cellCountX;
        // Only cells in use count for the alignment: with room for 5 columns and 2 children, the
        // block is 2 wide. Seven children at 3 per row use 3 rows.
        actualX = Mathf::Clamp(cellCountX, 1, count);
        actualY = Mathf::Clamp(cellCountY, 1, Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualY = Mathf::Clamp(cellCountY, 1, count);
        actualX = Mathf::Clamp(cellCountX, 1, Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(cellsPerMainAxis)));
    }
    // A fixed count of 0 children leaves 0 cells per line: nothing is placed then.
    if (cellsPerMainAxis < 1)
        return;
    // Cells and the gaps between them, without padding, as GetStartOffset expects: 3 cells of 100
    // with spacing 10 need 320.
    const float requiredX = static_cast<float>(actualX) * m_CellSize.x + static_cast<float>(actualX - 1) * m_Spacing.x;
    const float requiredY = static_cast<float>(actualY) * m_CellSize.y + static_cast<float>(actualY - 1) * m_Spacing.y;
    const float startX = GetStartOffset(0, requiredX), startY = GetStartOffset(1, requiredY);
    for (int32_t i = 0; i < count; ++i)
    {
        // With 3 cells per line, child 5 lands in column 2 of row 1 when rows are filled first,
        // and in column 1 of row 2 when columns are.
        int32_t posX = m_StartAxis == Axis::Horizontal ? i % cellsPerMainAxis : i / cellsPerMainAxis;
        int32_t posY = m_StartAxis == Axis::Horizontal ? i / cellsPerMainAxis : i % cellsPerMainAxis;
        // Mirrors the index within the columns in use: of 3 columns, index 0 becomes 2.
        if (cornerX == 1)
            posX = actualX - 1 - posX;
        if (cornerY == 1)
            posY = actualY - 1 - posY;
        const float x = startX + (m_CellSize.x + m_Spacing.x) * static_cast<float>(posX);
        const float y = startY + (m_CellSize.y + m_Spacing.y) * static_cast<float>(posY);
        // A steady grid's child is in its cell already: one question instead of two placements.
        Ref<RectTransform> child = children->Get(i);
        if (Object::op_Implicit(child) && std::isfinite(x + m_CellSize.x) && std::isfinite(y + m_CellSize.y) &&
            child->IsPlacedFromLeftAndTop(x, m_CellSize.x, y, m_CellSize.y))
        {
            // This path goes round SetChildAlongAxis, which would have tracked the child, so it is
            // done here.
            TrackChild(child, kPlacedByGroup);
            continue;
        }
        SetChildAlongAxis(children->Get(i), 0, x, m_CellSize.x);
        SetChildAlongAxis(children->Get(i), 1, y, m_CellSize.y);
    }
}

// LayoutElement

void LayoutElement::CtorBody() {}

// Looked up at each call, without a cached field like the group's.
Ref<RectTransform> LayoutElement::OwnRect()
{
    return As<RectTransform>(get_transform().Get());
}

void LayoutElement::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

bool LayoutElement::get_ignoreLayoutBody() { return m_IgnoreLayout; }
void LayoutElement::set_ignoreLayoutBody(bool value)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
        SetDirty();
}
// Nothing to compute in either step: the sizes are plain fields set from outside.
void LayoutElement::CalculateLayoutInputHorizontalBody() {}
void LayoutElement::CalculateLayoutInputVerticalBody() {}

// Makes the getter and setter of one size. The name is pasted into both method names, so it must
// match the declared accessors exactly.
#define OVRIN_LAYOUT_ELEMENT_SIZE(Name, Field)                                                                                \
    float LayoutElement::get_##Name##Body() { return Field; }                                                                \
    void LayoutElement::set_##Name##Body(float value)                                                                        \
    {                                                                                                                        \
        if (SetPropertyUtility::SetStruct(Field, value))                                                                     \
            SetDirty();                                                                                                      \
    }
OVRIN_LAYOUT_ELEMENT_SIZE(minWidth, m_MinWidth)
OVRIN_LAYOUT_ELEMENT_SIZE(minHeight, m_MinHeight)
OVRIN_LAYOUT_ELEMENT_SIZE(preferredWidth, m_PreferredWidth)
OVRIN_LAYOUT_ELEMENT_SIZE(preferredHeight, m_PreferredHeight)
OVRIN_LAYOUT_ELEMENT_SIZE(flexibleWidth, m_FlexibleWidth)
OVRIN_LAYOUT_ELEMENT_SIZE(flexibleHeight, m_FlexibleHeight)
#undef OVRIN_LAYOUT_ELEMENT_SIZE

int32_t LayoutElement::get_layoutPriorityBody() { return 1; }

void LayoutElement::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    SetDirty();
}
// Marks the layout under the new parent. OnBeforeTransformParentChangedBody marks the one being
// left while the element still belongs to it.
void LayoutElement::OnTransformParentChangedBody() { SetDirty(); }
void LayoutElement::OnDisableBody()
{
    // Goes round SetDirty, whose active test could swallow the request while disabling.
    LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
    UIBehaviour::OnDisableBody();
}
void LayoutElement::OnDidApplyAnimationPropertiesBody() { SetDirty(); }
void LayoutElement::OnBeforeTransformParentChangedBody() { SetDirty(); }
}
