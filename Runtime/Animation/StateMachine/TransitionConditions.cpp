#include "Runtime/Animation/StateMachine/TransitionConditions.h"

#include <cmath>

namespace corvalt::animation
{
namespace
{
// The slot of a parameter in its section, or false when the store has no such slot.
template <class T>
bool ReadParameterSlot(const BlobArray<T>& section, uint32_t slot, T& out)
{
    if (section.m_Data.IsNull() || slot >= section.m_Count)
        return false;
    out = section[slot];
    return true;
}

// An int or float parameter as a number; false for any other type.
bool ReadOrderedNumber(const ValueConstant& parameter, const ValueArray& values, float& out)
{
    if (parameter.m_Type == kFloatType)
        return ReadParameterSlot(values.m_FloatValues, parameter.m_Index, out);
    int32_t integer = 0;
    if (parameter.m_Type != kIntType || !ReadParameterSlot(values.m_IntValues, parameter.m_Index, integer))
        return false;
    out = float(integer);
    return true;
}

// A time that passes exitTime in this update; beyond the first cycle it fires once, within it in
// every cycle (fractional parts compared, with the loop point between them when the state looped).
bool PassesExitTime(float exitTime, StateTimes times, float& overshoot)
{
    const float previous = times.previous, current = times.current;
    if (exitTime > 1)
    {
        if (!(previous < exitTime && current >= exitTime))
            return false;
        overshoot = current - exitTime;
        return true;
    }
    const float fractionPrevious = std::fmod(previous, 1.0f);
    const float fractionCurrent = std::fmod(current, 1.0f);
    const bool looped = fractionPrevious > fractionCurrent;
    const float firstFrom = looped ? fractionPrevious - 1 : fractionPrevious;
    const float secondTo = looped ? fractionCurrent + 1 : fractionCurrent;
    if (firstFrom < exitTime && fractionCurrent >= exitTime)
    {
        overshoot = fractionCurrent - exitTime;
        return true;
    }
    if (fractionPrevious < exitTime && secondTo >= exitTime)
    {
        overshoot = secondTo - exitTime;
        return true;
    }
    return false;
}
} // namespace

bool ConditionHolds(const ConditionConstant& condition, const ValueArrayConstant& parameters, const ValueArray& values,
                    StateTimes times, float& overshoot)
{
    if (condition.m_ConditionMode == kConditionExitTime)
        return PassesExitTime(condition.m_ExitTime, times, overshoot);
    const int32_t found = parameters.FindValueIndex(condition.m_EventID);
    if (found < 0)
        return false;
    const ValueConstant& parameter = parameters.m_ValueArray[uint32_t(found)];
    const float threshold = condition.m_EventThreshold;
    switch (condition.m_ConditionMode)
    {
    case kConditionIf:
    case kConditionIfNot:
    {
        bool set = false;
        if ((parameter.m_Type != kBoolType && parameter.m_Type != kTriggerType) ||
            !ReadParameterSlot(values.m_BoolValues, parameter.m_Index, set))
            return false;
        return set == (condition.m_ConditionMode == kConditionIf);
    }
    case kConditionGreater:
    case kConditionLess:
    {
        float number = 0;
        if (!ReadOrderedNumber(parameter, values, number))
            return false;
        // An unordered comparison (a NaN on either side) holds for neither.
        return condition.m_ConditionMode == kConditionGreater ? number > threshold : number < threshold;
    }
    case kConditionEquals:
    case kConditionNotEqual:
    {
        int32_t integer = 0;
        if (parameter.m_Type != kIntType || !ReadParameterSlot(values.m_IntValues, parameter.m_Index, integer))
            return false;
        return (float(integer) == threshold) == (condition.m_ConditionMode == kConditionEquals);
    }
    default:
        return false;
    }
}

bool TransitionConditionsHold(const TransitionConstant& transition, const ValueArrayConstant& parameters,
                              const ValueArray& values, StateTimes times, float& overshoot)
{
    overshoot = 0;
    const BlobArray<OffsetPtr<ConditionConstant>>& conditions = transition.m_ConditionConstantArray;
    if (conditions.m_Data.IsNull() || conditions.m_Count == 0)
        return false;
    for (uint32_t i = 0; i < conditions.m_Count; ++i)
    {
        const ConditionConstant* condition = conditions[i].Get();
        if (condition == nullptr || !ConditionHolds(*condition, parameters, values, times, overshoot))
            return false;
    }
    return true;
}
} // namespace corvalt::animation
