/*
 * Resizes a component's own rectangle, either to its content's minimum or preferred size or to a
 * fixed aspect ratio. ContentSizeFitter asks LayoutRebuilder for a rebuild and does its sizing
 * when the horizontal and then the vertical layout call arrive. AspectRatioFitter leaves those
 * calls empty and resizes at once in UpdateRect, whenever a property or the rectangle's dimensions
 * change. Both record the properties they drive in m_Tracker and clear it when disabled.
 */
#include "Managed/UI/Layout/Fitters.tav.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Layout/LayoutCore.h"
#include "Managed/UI/Utility/SetPropertyUtility.tav.h"

#include <cmath>

namespace ovrinengine::ui
{
using tavrec::vm::Ref;

void ContentSizeFitter::CtorBody() {}

ContentSizeFitter::FitMode ContentSizeFitter::get_horizontalFit() { return m_HorizontalFit; }
void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    // SetStruct reports whether the value changed, so assigning the same mode again asks for no
    // rebuild.
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

ContentSizeFitter::FitMode ContentSizeFitter::get_verticalFit() { return m_VerticalFit; }
void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

Ref<RectTransform> ContentSizeFitter::get_rectTransform()
{
    if (!Object::op_Implicit(m_Rect))
        m_Rect = ComponentAs<RectTransform>(GetComponent(TypeObjectOf<RectTransform>()).Get());
    return m_Rect;
}

void ContentSizeFitter::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    SetDirty();
}

void ContentSizeFitter::OnDisableBody()
{
    m_Tracker.Clear();
    // Marked directly, not through SetDirty, which does nothing once IsActive is false. The
    // rebuild lets the surrounding layout settle without this fitter.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisableBody();
}

void ContentSizeFitter::OnRectTransformDimensionsChangeBody()
{
    SetDirty();
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    // Axis 0 is horizontal and 1 vertical, and the cast to RectTransform::Axis below relies on the
    // same numbering.
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
        return;
    Ref<RectTransform> rect = get_rectTransform();
    // The tracker entry is made before the size is known, so the axis counts as driven even when
    // the size is not finite and the rectangle is left as it is. An unconstrained axis gets no
    // entry.
    m_Tracker.Add(Ref<Object>(this), rect, axis == 0 ? DrivenTransformProperties::SizeDeltaX : DrivenTransformProperties::SizeDeltaY);
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
    if (std::isfinite(size))
        rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontalBody()
{
    // The horizontal call comes first in a rebuild, so it alone clears the tracker. Clearing in
    // the vertical call too would drop the entry just made for the width.
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::SetLayoutVerticalBody()
{
    HandleSelfFittingAlongAxis(1);
}

void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void AspectRatioFitter::CtorBody() {}

AspectRatioFitter::AspectMode AspectRatioFitter::get_aspectMode() { return m_AspectMode; }
void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

float AspectRatioFitter::get_aspectRatio() { return m_AspectRatio; }
void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

Ref<RectTransform> AspectRatioFitter::get_rectTransform()
{
    if (!Object::op_Implicit(m_Rect))
        m_Rect = ComponentAs<RectTransform>(GetComponent(TypeObjectOf<RectTransform>()).Get());
    return m_Rect;
}

void AspectRatioFitter::OnEnableBody()
{
    UIBehaviour::OnEnableBody();
    SetDirty();
}

void AspectRatioFitter::OnDisableBody()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisableBody();
}

void AspectRatioFitter::OnRectTransformDimensionsChangeBody()
{
    UpdateRect();
}

void AspectRatioFitter::SetLayoutHorizontalBody() {}
void AspectRatioFitter::SetLayoutVerticalBody() {}

void AspectRatioFitter::SetDirty()
{
    // Unlike ContentSizeFitter, this applies the change immediately instead of queueing a layout
    // rebuild.
    UpdateRect();
}

Vector2 AspectRatioFitter::GetParentSize()
{
    Ref<RectTransform> parent = As<RectTransform>(get_rectTransform()->get_parent().Get());
    // Without a parent rectangle the size is zero, and GetSizeDeltaToProduceSize then returns the
    // requested size itself.
    if (!Object::op_Implicit(parent))
        return Vector2{0, 0};
    Rect area = parent->get_rect();
    return area.get_size();
}

float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    Ref<RectTransform> rect = get_rectTransform();
    // A size delta is measured against the span between the anchors, so that span is taken off. In
    // a parent 200 wide with anchors at 0 and 1, a width of 150 needs a delta of -50; with both
    // anchors at one point the delta is the size.
    return size - AxisOf(GetParentSize(), axis) * (AxisOf(rect->get_anchorMax(), axis) - AxisOf(rect->get_anchorMin(), axis));
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    // Cleared before the ratio check and the switch, so an unusable ratio or a mode that drives
    // nothing leaves no property marked as driven.
    m_Tracker.Clear();
    // The modes divide or multiply by the ratio: one that is not finite and above 0 (NaN too) has no
    // rectangle to give.
    const float ratio = m_AspectRatio;
    if (!(std::isfinite(ratio) && ratio > 0))
        return;
    Ref<RectTransform> rect = get_rectTransform();
    Ref<Object> self(this);
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight: {
        m_Tracker.Add(self, rect, DrivenTransformProperties::SizeDeltaY);
        // The ratio is width over height: a width of 300 at ratio 1.5 gives a height of 200.
        const float height = rect->get_rect().get_width() / ratio;
        if (std::isfinite(height))
            rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
        break;
    }
    case AspectMode::HeightControlsWidth: {
        m_Tracker.Add(self, rect, DrivenTransformProperties::SizeDeltaX);
        const float width = rect->get_rect().get_height() * ratio;
        if (std::isfinite(width))
            rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
        break;
    }
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        m_Tracker.Add(self, rect,
                      static_cast<DrivenTransformProperties>(static_cast<int32_t>(DrivenTransformProperties::Anchors) |
                                                             static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
                                                             static_cast<int32_t>(DrivenTransformProperties::SizeDelta)));
        // The anchors are stretched over the parent before the delta is computed, because
        // GetSizeDeltaToProduceSize reads them back. The axis whose delta stays 0 then matches the
        // parent exactly.
        rect->set_anchorMin(Vector2{0, 0});
        rect->set_anchorMax(Vector2{1, 1});
        rect->set_anchoredPosition(Vector2{0, 0});
        Vector2 sizeDelta{0, 0};
        const Vector2 parentSize = GetParentSize();
        // The comparison asks whether the width that goes with the parent's full height is less
        // than the parent's width; the mode flips the answer. In a 400 by 300 parent at ratio 2
        // that width is 600. Fitting therefore keeps the width and sets the y delta to 200 - 300 =
        // -100, giving 400 by 200. Enveloping keeps the height and sets the x delta to 600 - 400 =
        // 200, giving 600 by 300.
        if ((parentSize.y * ratio < parentSize.x) != (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / ratio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * ratio, 0);
        if (std::isfinite(sizeDelta.x) && std::isfinite(sizeDelta.y))
            rect->set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}
}
