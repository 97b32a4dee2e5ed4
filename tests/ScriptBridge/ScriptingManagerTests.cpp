// The woken scripting manager's own record is the one the engine reads, and the scripting calls'
// null and length rules.
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptStackTraces.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
class ScriptingManagerRecordTest : public BridgeTest
{
};

TEST_F(ScriptingManagerRecordTest, TheEngineReadsTheWokenManagersRecordAndAFreshManagerHasNone)
{
    ScriptingManager* manager = AccessScriptingManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, AccessMonoManager());
    // The addresses are compared, not the contents: the free function has to answer with the
    // manager's own record, and a copy with equal fields would fail.
    EXPECT_EQ(&GetCommonScriptingClasses(), &manager->GetCommonClasses());
    EXPECT_NE(manager->GetCommonClasses().monoBehaviour, nullptr);

    // This manager is created but neither woken nor put in the manager slot, so its class record
    // is still empty while the woken one's is filled.
    Object* fresh = Object::CreateByClassID(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<MonoManager*>(fresh)->GetCommonClasses().monoBehaviour, nullptr);
    Object::DeleteObject(fresh);
    // Its going leaves the woken manager's record answered and its stack-trace hook in place.
    EXPECT_EQ(&GetCommonScriptingClasses(), &manager->GetCommonClasses());
    // The hook is one for the whole process. A manager that cleared it on deletion without being
    // its owner would cost the remaining manager its stack traces.
    EXPECT_EQ(GetLogEntryHook(), &ExtractScriptingStackTrace);
}

TEST_F(ScriptingManagerRecordTest, ScriptingCallsAnswerNullForNullAndAddressElementsBySize)
{
    EXPECT_EQ(ScriptingObjectAllocate(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(nullptr), nullptr);
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0u);
    EXPECT_NE(ScriptingRootDomain(), nullptr);

    TavrecClass* vector3 = GetCommonScriptingClasses().vector3;
    ASSERT_NE(vector3, nullptr);
    // Allocating from a value type's class gives a boxed object, and that object reports the very
    // class it was made from.
    ScriptingObject* boxed = ScriptingObjectAllocate(vector3);
    EXPECT_EQ(ScriptingObjectGetClass(boxed), vector3);

    TavrecClass* single = GetCommonScriptingClasses().single;
    TavrecArray* array = ScriptingArrayNew(single, sizeof(float), 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptingArrayLength(array), 3u);
    // The caller supplies the element size. Elements 2 and 0 of a float array therefore lie 2 * 4
    // = 8 bytes apart, whatever header comes before the first element.
    EXPECT_EQ(static_cast<char*>(ScriptingArrayElementAddress(array, sizeof(float), 2)) -
                  static_cast<char*>(ScriptingArrayElementAddress(array, sizeof(float), 0)),
              2 * ptrdiff_t(sizeof(float)));

    // The length counts bytes: the string holds those alone.
    EXPECT_EQ(ScriptingStringToUtf8(ScriptingStringNewLength("abcdef", 3)), "abc");
}
}
}
