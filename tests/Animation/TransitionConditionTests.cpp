// A transition's conditions: each mode against the parameter types it compares and those it does
// not, missing parameters and slots, unordered comparisons, exit times within and beyond the first
// cycle and across the loop point, and a transition's conditions together.

#include "Runtime/Animation/StateMachine/TransitionConditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;

namespace
{
// The last two fail in different ways: one has a descriptor whose slot is out of range, the other
// has no descriptor.
constexpr uint32_t kBoolID = 10, kTriggerID = 11, kIntID = 20, kFloatID = 30, kBeyondStoreID = 40, kMissingID = 99;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A bool (true), a trigger (unset), an int (3), a float (0.5), and an int whose slot the store lacks.
struct Parameters
{
    // The final entry names int slot 5 while the store holds a single int, so finding the
    // parameter is not enough to read it.
    std::vector<ValueConstant> descriptors{{kBoolID, 0, kBoolType, 0},
                                           {kTriggerID, 0, kTriggerType, 1},
                                           {kIntID, 0, kIntType, 0},
                                           {kFloatID, 0, kFloatType, 0},
                                           {kBeyondStoreID, 0, kIntType, 5}};
    bool bools[2] = {true, false};
    int32_t ints[1] = {3};
    float floats[1] = {0.5f};
    ValueArrayConstant constant;
    ValueArray values;

    // Links the lists to this object's own arrays by hand. Counts and arrays must change together,
    // since the count is what tells the reader how far it may go.
    Parameters()
    {
        constant.m_ValueArray.m_Count = uint32_t(descriptors.size());
        constant.m_ValueArray.m_Data.Set(descriptors.data());
        values.m_BoolValues.m_Count = 2;
        values.m_BoolValues.m_Data.Set(bools);
        values.m_IntValues.m_Count = 1;
        values.m_IntValues.m_Data.Set(ints);
        values.m_FloatValues.m_Count = 1;
        values.m_FloatValues.m_Data.Set(floats);
    }
    // A copy would keep referring to the arrays of the object it was made from.
    Parameters(const Parameters&) = delete;
};

ConditionConstant Condition(uint32_t mode, uint32_t eventID, float threshold = 0, float exitTime = 0)
{
    ConditionConstant condition;
    condition.m_ConditionMode = mode;
    condition.m_EventID = eventID;
    condition.m_EventThreshold = threshold;
    condition.m_ExitTime = exitTime;
    return condition;
}
} // namespace

TEST(TransitionConditions, EachModeComparesOnlyTheTypesItNames)
{
    // The refused cases are chosen to hold if the check were looser: a true bool is above -1, the
    // float does equal 0.5, and a missing parameter read as false would satisfy "if not". The int
    // 3 is below 3.5 only when the threshold is not cut to 3.
    const struct
    {
        const char* name;
        ConditionConstant condition;
        bool holds;
    } cases[] = {
        {"if on a set bool", Condition(kConditionIf, kBoolID), true},
        {"if not on a set bool", Condition(kConditionIfNot, kBoolID), false},
        {"if on an unset trigger", Condition(kConditionIf, kTriggerID), false},
        {"if not on an unset trigger", Condition(kConditionIfNot, kTriggerID), true},
        {"if on an int", Condition(kConditionIf, kIntID), false},
        {"greater on a bool never holds", Condition(kConditionGreater, kBoolID, -1), false},
        {"less on a bool never holds", Condition(kConditionLess, kBoolID, 2), false},
        {"greater on an int above", Condition(kConditionGreater, kIntID, 2), true},
        {"greater on an int equal", Condition(kConditionGreater, kIntID, 3), false},
        {"less on an int", Condition(kConditionLess, kIntID, 3.5f), true},
        {"greater on a float", Condition(kConditionGreater, kFloatID, 0.25f), true},
        {"less on a float", Condition(kConditionLess, kFloatID, 0.25f), false},
        {"greater than NaN", Condition(kConditionGreater, kFloatID, kNaN), false},
        {"less than NaN", Condition(kConditionLess, kFloatID, kNaN), false},
        {"equals on an int", Condition(kConditionEquals, kIntID, 3), true},
        {"not equal on an int", Condition(kConditionNotEqual, kIntID, 3), false},
        {"not equal on an int, another value", Condition(kConditionNotEqual, kIntID, 4), true},
        {"equals on a float", Condition(kConditionEquals, kFloatID, 0.5f), false},
        {"a missing parameter", Condition(kConditionIfNot, kMissingID), false},
        {"a slot the store lacks", Condition(kConditionLess, kBeyondStoreID, 100), false},
        {"mode 0", Condition(0, kBoolID), false},
        {"mode 8", Condition(8, kBoolID), false},
    };
    Parameters parameters;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case could produce -7, so finding it unchanged proves that the call left the
        // overshoot alone.
        float overshoot = -7;
        EXPECT_EQ(ConditionHolds(c.condition, parameters.constant, parameters.values, {0, 0}, overshoot), c.holds);
        EXPECT_EQ(overshoot, -7.0f) << "only an exit time writes the overshoot";
    }
}

TEST(TransitionConditions, AnExitTimeHoldsInTheUpdateThatPassesIt)
{
    // An exit time holds when previous < exit <= current, so starting on it does not count but
    // landing on it does. Up to 1 it is tested in each cycle: 1.4 to 1.6 passes 0.5 again. Across
    // a loop, 0.7 to 1.2 passes 0.75 with an overshoot of 1.2 - 0.75 = 0.45. Above 1 it is
    // compared with the whole time and so passed once.
    const struct
    {
        const char* name;
        float exitTime, previous, current;
        bool holds;
        float overshoot;
    } cases[] = {
        {"passed in the first cycle", 0.5f, 0.4f, 0.6f, true, 0.1f},
        {"already past before the update", 0.5f, 0.5f, 0.6f, false, 0},
        {"reached exactly", 0.5f, 0.4f, 0.5f, true, 0},
        {"passed again in a later cycle", 0.5f, 1.4f, 1.6f, true, 0.1f},
        {"looped without passing it", 0.5f, 0.9f, 1.1f, false, 0},
        {"looped, passed after the loop point", 0.05f, 0.9f, 1.1f, true, 0.05f},
        {"looped, passed before the loop point", 0.95f, 0.9f, 1.1f, true, 0.15f},
        {"looped, the second pair carries the overshoot", 0.75f, 0.7f, 1.2f, true, 0.45f},
        {"an exit time of 1 at a wrap", 1.0f, 0.9f, 1.1f, true, 0.1f},
        {"an exit time of 1 at the next wrap", 1.0f, 1.9f, 2.05f, true, 0.05f},
        {"an exit time of 1 inside a cycle", 1.0f, 1.1f, 1.6f, false, 0},
        {"beyond the first cycle, passed", 2.5f, 2.4f, 2.6f, true, 0.1f},
        {"beyond the first cycle, fires once", 2.5f, 3.4f, 3.6f, false, 0},
        {"a time that is not a number", 0.5f, kNaN, kNaN, false, 0},
    };
    Parameters parameters;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at 0, so the cases that do not hold expect it back untouched.
        float overshoot = 0;
        // The id belongs to no parameter, which shows that an exit time is decided from the times
        // alone.
        const ConditionConstant condition = Condition(kConditionExitTime, kMissingID, 0, c.exitTime);
        EXPECT_EQ(ConditionHolds(condition, parameters.constant, parameters.values, {c.previous, c.current}, overshoot),
                  c.holds);
        EXPECT_NEAR(overshoot, c.overshoot, 1e-6f);
    }
}

TEST(TransitionConditions, ATransitionNeedsConditionsAndAllOfThem)
{
    Parameters parameters;
    // The bool condition holds, the exit time depends on the times passed in, and the last one
    // fails for the int 3. Raising the count below brings them in one after another.
    std::vector<ConditionConstant> conditions{Condition(kConditionIf, kBoolID),
                                              Condition(kConditionExitTime, 0, 0, 0.5f),
                                              Condition(kConditionGreater, kIntID, 5)};
    // The transition refers to its conditions through these links, so neither vector may grow once
    // they are set.
    std::vector<OffsetPtr<ConditionConstant>> links(conditions.size());
    for (size_t i = 0; i < conditions.size(); ++i)
        links[i].Set(&conditions[i]);
    TransitionConstant transition;
    // Begins at -1 to show that the call itself resets the overshoot to 0, even when there is
    // nothing to test.
    float overshoot = -1;
    EXPECT_FALSE(TransitionConditionsHold(transition, parameters.constant, parameters.values, {0.4f, 0.6f}, overshoot))
        << "a transition without conditions never starts";
    EXPECT_EQ(overshoot, 0.0f);

    transition.m_ConditionConstantArray.m_Data.Set(links.data());
    // With two conditions, the step from 0.4 to 0.6 passes 0.5 and hands on the overshoot 0.1.
    // From 0.6 to 0.7 the bool still holds but the exit time does not, which is enough to refuse.
    transition.m_ConditionConstantArray.m_Count = 2;
    EXPECT_TRUE(TransitionConditionsHold(transition, parameters.constant, parameters.values, {0.4f, 0.6f}, overshoot));
    EXPECT_NEAR(overshoot, 0.1f, 1e-6f);
    EXPECT_FALSE(TransitionConditionsHold(transition, parameters.constant, parameters.values, {0.6f, 0.7f}, overshoot));
    transition.m_ConditionConstantArray.m_Count = 3; // the int is 3, not above 5
    EXPECT_FALSE(TransitionConditionsHold(transition, parameters.constant, parameters.values, {0.4f, 0.6f}, overshoot));
}
