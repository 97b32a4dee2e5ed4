// The scripting manager's shape: one object behind both accessors in slot 5, made by its class
// record's factory with nothing in it yet, and a common record of its own.
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
class ScriptingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        MonoManager::RegisterClass();
        TimeManager::RegisterClass();
    }
    void TearDown() override
    {
        SetGameManagerSlot(kMonoManagerSlot, nullptr);
        for (Object* object : m_Made)
            Object::DeleteObject(object);
    }
    MonoManager* MakeByFactory()
    {
        Object* object = Object::CreateByClassID(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(object);
        return ObjectCast<MonoManager>(object);
    }
    std::vector<Object*> m_Made;
};

// The names of the record's entries that hold anything.
std::vector<std::string> FilledEntries(const CommonScriptingClasses& record)
{
    std::vector<std::string> filled;
#define OVRIN_FILLED_ENTRY(member, ...)                                                                                 \
    if (record.member != nullptr)                                                                                      \
        filled.push_back(#member);
    OVRIN_COMMON_SCRIPTING_ENTRIES(OVRIN_FILLED_ENTRY, OVRIN_FILLED_ENTRY, OVRIN_FILLED_ENTRY)
#undef OVRIN_FILLED_ENTRY
    if (record.singleArray != nullptr)
        filled.push_back("singleArray");
    return filled;
}

TEST_F(ScriptingManagerTest, TheClassRecordMakesManagersWithTheFactoryUnderGlobalGameManager)
{
    const ClassRecord* record = Object::FindClassRecord(MonoManager::kClassID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->factory, &CreateMonoManager);
    EXPECT_EQ(Object::GetBaseClassID(MonoManager::kClassID), GlobalGameManager::kClassID);
    // The base has no class of its own: a stored manager's chain is unchanged.
    EXPECT_EQ(ScriptingManager::kClassID, GlobalGameManager::kClassID);

    MonoManager* manager = MakeByFactory();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetClassID(), 116);
    EXPECT_TRUE(manager->GetScriptInstanceIDs().empty());
    EXPECT_EQ(FilledEntries(manager->GetCommonClasses()), std::vector<std::string>());
    EXPECT_EQ(manager->ClassIDToScriptingClass(MonoManager::kClassID), nullptr);
    EXPECT_TRUE(manager->GetAssemblyNames().empty());
}

TEST_F(ScriptingManagerTest, BothAccessorsAnswerTheManagerOfSlotFiveAndNothingElse)
{
    EXPECT_EQ(AccessScriptingManager(), nullptr);
    MonoManager* manager = MakeByFactory();
    SetGameManagerSlot(kMonoManagerSlot, manager);
    EXPECT_EQ(AccessScriptingManager(), manager);
    EXPECT_EQ(AccessMonoManager(), manager);

    // Another global manager answers GlobalGameManager's class ID as the base does: it is not one.
    TimeManager* other = CreateObjectFromCode<TimeManager>();
    m_Made.push_back(other);
    SetGameManagerSlot(kMonoManagerSlot, other);
    EXPECT_EQ(AccessScriptingManager(), nullptr);
    EXPECT_EQ(AccessMonoManager(), nullptr);
    SetGameManagerSlot(kMonoManagerSlot, nullptr);
    EXPECT_EQ(AccessScriptingManager(), nullptr);
}

// A manager that goes leaves its answers behind, not its storage.
TEST_F(ScriptingManagerTest, TheAnsweredRecordOutlivesItsOwner)
{
    auto* fakeClass = reinterpret_cast<TavrecClass*>(uintptr_t(0x1000));
    {
        auto owned = std::make_unique<CommonScriptingClasses>();
        owned->monoBehaviour = fakeClass;
        PublishCommonScriptingClasses(*owned);
        EXPECT_EQ(&GetCommonScriptingClasses(), owned.get());
        RetractCommonScriptingClasses(*owned);
        EXPECT_NE(&GetCommonScriptingClasses(), owned.get());
    }
    EXPECT_EQ(GetCommonScriptingClasses().monoBehaviour, fakeClass);
    // Another's retraction leaves the answered record alone.
    CommonScriptingClasses other;
    RetractCommonScriptingClasses(other);
    EXPECT_EQ(GetCommonScriptingClasses().monoBehaviour, fakeClass);

    const CommonScriptingClasses cleared;
    PublishCommonScriptingClasses(cleared);
    RetractCommonScriptingClasses(cleared);
    EXPECT_EQ(FilledEntries(GetCommonScriptingClasses()), std::vector<std::string>());
}
}
