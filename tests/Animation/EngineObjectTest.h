#pragma once
// A fixture over the started engine whose objects made with New are destroyed after each test.

#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace animationtest
{
template <class Base = ::testing::Test>
class EngineObjectTest : public Base
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    template <class T>
    T& New()
    {
        return *m_Sweeper.Keep(CreateObjectFromCode<T>());
    }
    ovrintest::ObjectSweeper m_Sweeper;
};
} // namespace animationtest
