#pragma once
// What the message registry tests share: class IDs of the engine's class tree, handlers that record
// their calls, and a fixture that clears the record.

#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace messagetest
{
// Class IDs of the engine's class tree the tests use.
inline constexpr int kComponent = 2;
inline constexpr int kBehaviour = 8;
inline constexpr int kMeshRenderer = 23;
inline constexpr int kRenderer = 25;
inline constexpr int kMonoBehaviour = 114;
inline constexpr int kSkinnedMeshRenderer = 137;
inline constexpr int kCollider = 56;

inline std::string s_Calls;
inline MessageData s_LastTestData;
inline int s_CanHandleAnswer = 0;

inline void ComponentHandler(Object*, int, MessageData&)
{
    s_Calls += "component ";
}
inline void RendererHandler(Object*, int, MessageData&)
{
    s_Calls += "renderer ";
}
inline void SkinnedHandler(Object*, int, MessageData&)
{
    s_Calls += "skinned ";
}
inline void ReplacedHandler(Object*, int, MessageData&)
{
    s_Calls += "replaced ";
}
inline void ScriptHandler(Object*, int messageID, MessageData& data)
{
    s_Calls += "script:" + std::to_string(messageID) + ":" + std::to_string(data.data) + " ";
}
inline int CanHandleTest(Object*, int, MessageData& data)
{
    s_Calls += "test ";
    s_LastTestData = data;
    return s_CanHandleAnswer;
}

class MessageRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        s_Calls.clear();
        s_CanHandleAnswer = 0;
    }
};
}
