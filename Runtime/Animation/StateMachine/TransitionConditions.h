#pragma once
// Whether a transition may start: its conditions against the controller's parameter values and the
// source state's normalized time in this update. A condition names its parameter by ID; one whose
// parameter is missing, or of a type its mode does not compare, never holds.

#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

namespace corvalt::animation
{
// The source state's normalized time before and after this update.
struct StateTimes
{
    float previous = 0;
    float current = 0;
};

// overshoot is written only by an exit-time condition that holds: how far the time went past it.
bool ConditionHolds(const ConditionConstant& condition, const ValueArrayConstant& parameters, const ValueArray& values,
                    StateTimes times, float& overshoot);
// Every condition holds, tested in order up to the first that fails; a transition without any
// never starts. overshoot starts at 0.
bool TransitionConditionsHold(const TransitionConstant& transition, const ValueArrayConstant& parameters,
                              const ValueArray& values, StateTimes times, float& overshoot);
} // namespace corvalt::animation
