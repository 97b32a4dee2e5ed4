#pragma once
// The engine object tests' fixture.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace ovrintest
{
class BaseObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartEngineForTests(); }

    // Objects are made through the registry and destroyed through the destruction operations only.
    static Object* Make(int classID)
    {
        return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    }
};
}
