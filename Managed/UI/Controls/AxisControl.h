#pragma once
// What the controls that step a value along one axis (the slider, the scrollbar) share: how a move
// event acts on them, when they keep a move from navigation, and the layout flip of a new direction.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/UI/Controls/Selectable.tav.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace ovrinengine::ui
{
enum class AxisMove
{
    Nothing,
    Navigate,
    // Towards the right or the top; the control's sense decides whether its value grows.
    Forward,
    Backward,
};

// Along the control's axis the move steps its value unless navigation finds a control that way.
inline AxisMove AxisMoveOf(Selectable& control, eventsystems::MoveDirection move, bool horizontal)
{
    using eventsystems::MoveDirection;
    switch (move)
    {
    case MoveDirection::Left:
        return horizontal && control.FindSelectableOnLeft().Get() == nullptr ? AxisMove::Backward : AxisMove::Navigate;
    case MoveDirection::Right:
        return horizontal && control.FindSelectableOnRight().Get() == nullptr ? AxisMove::Forward : AxisMove::Navigate;
    case MoveDirection::Up:
        return !horizontal && control.FindSelectableOnUp().Get() == nullptr ? AxisMove::Forward : AxisMove::Navigate;
    case MoveDirection::Down:
        return !horizontal && control.FindSelectableOnDown().Get() == nullptr ? AxisMove::Backward : AxisMove::Navigate;
    default:
        return AxisMove::Nothing;
    }
}

// The change of value a Forward or Backward move makes: reversed controls grow the other way.
inline float AxisStep(AxisMove move, bool reverse, float step)
{
    return (move == AxisMove::Forward) != reverse ? step : -step;
}

// In automatic mode a move along the control's own axis never leaves it.
inline bool KeepsMovesAlong(Selectable& control, bool controlHorizontal, bool moveHorizontal)
{
    return control.get_navigation().get_mode() == Navigation::Mode::Automatic && controlHorizontal == moveHorizontal;
}

// Swaps the layout's axes when the axis changed and mirrors it on the new axis when the sense did.
inline void FlipLayoutForDirection(Component& control, int32_t oldAxis, bool oldReverse, int32_t newAxis, bool newReverse)
{
    tavrec::vm::Ref<RectTransform> own = tavrec::vm::As<RectTransform>(control.get_transform().Get());
    if (newAxis != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    if (newReverse != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(own, newAxis, true, true);
}
}
