#pragma once
// The object transfer tests' fixture, for the file layer's probes and, in the scripting bridge's
// tests, the script asset.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "tests/Support/SerializeObjectProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace serializetest
{
// Engine objects made from code for one test and destroyed after it.
class TransferObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartSerializationRuntime(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
    }
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }

private:
    std::vector<Object*> m_Objects;
};
}
