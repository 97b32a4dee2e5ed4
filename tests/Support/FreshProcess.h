#pragma once
// Checks of what start-up leaves, which earlier tests of the same program may have changed (handle
// tables, heap size): they run in a fresh run of this program that runs the current test alone.

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ovrintest
{
template <class Check>
void ExpectInAFreshProcess(Check check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            check();
            EndChildProcess(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
}
