#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/AssetFiles/SerializeObjectProbe.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace serializetest;

namespace
{
// Engine objects made from code for one test and destroyed after it.
class TransferObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerializationRuntime(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
    }
    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }

private:
    std::vector<Object*> m_Objects;
};
}

TEST_F(TransferObjectTest, ObjectTypeTreeHasTheClassAsRootAndFieldPositions)
{
    SerializeProbe* probe = Make<SerializeProbe>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(*probe, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "SerializeProbe");
    EXPECT_EQ(tree.m_BytePosition, 0);
    const TypeTreeNode* speed = TypeTreeFindChildByPath(tree, "m_Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->m_BytePosition, int32_t(reinterpret_cast<char*>(&probe->m_Speed) - reinterpret_cast<char*>(probe)));
    const TypeTreeNode* strong = TypeTreeFindChildByPath(tree, "m_Strong.m_PathID");
    ASSERT_NE(strong, nullptr);
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "m_Strong")->m_Type, "PPtr<SerializeProbe>");
}

TEST_F(TransferObjectTest, CollectReferencedIDsFollowsStrongReferencesThroughCycles)
{
    SerializeProbe* a = Make<SerializeProbe>();
    SerializeProbe* b = Make<SerializeProbe>();
    SerializeProbe* c = Make<SerializeProbe>();
    SerializeProbe* weakOnly = Make<SerializeProbe>();
    a->m_Strong.instanceID = b->GetInstanceID();
    b->m_Strong.instanceID = c->GetInstanceID();
    c->m_Strong.instanceID = a->GetInstanceID();
    a->m_Weak.instanceID = weakOnly->GetInstanceID();
    c->m_Weak.instanceID = weakOnly->GetInstanceID();

    InstanceIDSet ids;
    CollectReferencedIDs(*a, ids);
    EXPECT_EQ(ids, (InstanceIDSet{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));
}

TEST_F(TransferObjectTest, CollectReferencedIDsSkipsMissingObjects)
{
    SerializeProbe* a = Make<SerializeProbe>();
    a->m_Strong.instanceID = -999998;
    InstanceIDSet ids;
    CollectReferencedIDs(*a, ids);
    EXPECT_EQ(ids, InstanceIDSet{a->GetInstanceID()});
}

TEST_F(TransferObjectTest, CopyCarriesStateAndReferencesThenWakesWithMode4)
{
    SerializeProbe* source = Make<SerializeProbe>();
    SerializeProbe* target = Make<SerializeProbe>();
    SerializeProbe* referenced = Make<SerializeProbe>();
    source->m_Speed = 12;
    source->m_Title = "copied title";
    source->m_Strong.instanceID = referenced->GetInstanceID();
    target->m_Calls.clear();

    ovrintest::LogCapture log;
    CopyObjectSerializedState(*source, *target);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(target->m_Speed, 12);
    EXPECT_EQ(target->m_Title, "copied title");
    EXPECT_EQ(target->m_Strong.instanceID, referenced->GetInstanceID());
    EXPECT_EQ(target->m_Calls, std::vector<std::string>{"AfterLoad 4"});
}

TEST_F(TransferObjectTest, CopyRefusesOtherClassesAndOtherPerInstanceLayouts)
{
    SerializeProbe* probe = Make<SerializeProbe>();
    SerializeScriptProbe* script = Make<SerializeScriptProbe>();
    script->m_Value = 5;
    {
        ovrintest::LogCapture log;
        CopyObjectSerializedState(*probe, *script);
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Source and Destination Types do not match");
        EXPECT_EQ(script->m_Value, 5);
    }

    SerializeScriptProbe* withExtra = Make<SerializeScriptProbe>();
    withExtra->m_HasExtraField = true;
    withExtra->m_Value = 9;
    {
        ovrintest::LogCapture log;
        CopyObjectSerializedState(*withExtra, *script);
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Source and Destination Types do not match");
        EXPECT_EQ(script->m_Value, 5);
        EXPECT_EQ(script->m_AfterLoadMode, 0) << "not woken again";
    }

    SerializeScriptProbe* sameLayout = Make<SerializeScriptProbe>();
    sameLayout->m_Value = 7;
    ovrintest::LogCapture log;
    CopyObjectSerializedState(*sameLayout, *script);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(script->m_Value, 7);
    EXPECT_EQ(script->m_AfterLoadMode, 4);
}

TEST_F(TransferObjectTest, ReadingPastTheBufferIsReported)
{
    // The destination reads an extra field the source did not write.
    SerializeScriptProbe* source = Make<SerializeScriptProbe>();
    SerializeScriptProbe* target = Make<SerializeScriptProbe>();
    source->m_Value = 3;
    target->m_HasExtraField = true;
    target->m_Extra = 8;
    std::vector<uint8_t> buffer;
    WriteObjectToBuffer(*source, buffer, kTransferObjectCopy);
    EXPECT_EQ(buffer.size(), 4u);
    ovrintest::LogCapture log;
    ReadObjectFromBuffer(*target, buffer, kTransferObjectCopy);
    EXPECT_EQ(target->m_Value, 3);
    EXPECT_EQ(target->m_Extra, 0) << "zeros past the buffer";
    EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds! 8 > 4]"));
}

TEST_F(TransferObjectTest, WrittenBuffersHoldExactlyTheObjectsBytesWhateverWasWrittenBefore)
{
    // Short, long, longer than the writer keeps between writes, and short again; each into a buffer
    // that held something else.
    MonoScript* source = Make<MonoScript>();
    MonoScript* target = Make<MonoScript>();
    std::vector<uint8_t> buffer(100000, 0xAB);
    for (size_t length : {3u, 5000u, 200000u, 1u, 70000u, 0u})
    {
        const std::string name(length, 'n');
        source->SetName(name.c_str());
        WriteObjectToBuffer(*source, buffer, kTransferObjectCopy);
        EXPECT_EQ(buffer.capacity(), buffer.size()) << length;
        ASSERT_GE(buffer.size(), 4 + length) << length;
        EXPECT_EQ(buffer[0] | buffer[1] << 8 | buffer[2] << 16, int(length));
        std::vector<uint8_t> again{1, 2, 3};
        WriteObjectToBuffer(*source, again, kTransferObjectCopy);
        EXPECT_EQ(again, buffer) << length;
        ReadObjectFromBuffer(*target, buffer, kTransferObjectCopy);
        EXPECT_EQ(target->GetName(), name) << length;
    }
}

TEST(TransferRenamedFields, RegistryKeepsEachRenameOnce)
{
    StartSerializationRuntime();
    ASSERT_NE(RenamedFieldRegistry::Get(), nullptr);
    RegisterRenamedSerializedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedSerializedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedSerializedField("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    const RenamedFieldRegistry::OldNames* names =
        RenamedFieldRegistry::Get()->Find("PhysicsManager", std::string("m_BounceThreshold").c_str());
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 1u);
    EXPECT_STREQ(*names->begin(), "m_BounceTreshold");
    EXPECT_EQ(RenamedFieldRegistry::Get()->Find("Projector", "m_BounceThreshold"), nullptr);
}

TEST_F(TransferObjectTest, ScriptAssetsStoreTheirNamesOrderAndHashInTheirLayout)
{
    MonoScript* source = Make<MonoScript>();
    source->SetName("Hero");
    source->SetExecutionOrder(-5);
    source->SetPropertiesHash(0xA1B2C3D4);
    source->SetScriptClassName("Knight");
    source->SetAssemblyName("Game.dll");
    std::vector<uint8_t> buffer;
    WriteObjectToBuffer(*source, buffer, kTransferObjectCopy);
    const std::vector<uint8_t> expected = {
        4, 0, 0, 0, 'H', 'e', 'r', 'o',                        // m_Name
        0xFB, 0xFF, 0xFF, 0xFF,                                // m_ExecutionOrder
        0xD4, 0xC3, 0xB2, 0xA1,                                // m_PropertiesHash
        6, 0, 0, 0, 'K', 'n', 'i', 'g', 'h', 't', 0, 0,        // m_ClassName, padded to 4
        0, 0, 0, 0,                                            // m_Namespace, empty
        8, 0, 0, 0, 'G', 'a', 'm', 'e', '.', 'd', 'l', 'l', 0, // m_AssemblyName, m_IsEditorScript
    };
    EXPECT_EQ(buffer, expected);

    MonoScript* target = Make<MonoScript>();
    ReadObjectFromBuffer(*target, buffer, kTransferObjectCopy);
    EXPECT_EQ(target->GetExecutionOrder(), -5);
    EXPECT_EQ(target->GetPropertiesHash(), 0xA1B2C3D4u);
    EXPECT_EQ(target->GetScriptClassName(), "Knight");
    EXPECT_EQ(target->GetAssemblyName(), "Game.dll");
    EXPECT_EQ(target->GetFullClassName(), "Knight") << "no namespace, no dot";
    target->SetNameSpace("Game.Units");
    EXPECT_EQ(target->GetFullClassName(), "Game.Units.Knight");

    TypeTreeNode tree;
    GenerateObjectTypeTree(*source, tree, 0);
    EXPECT_EQ(tree.m_Type, "MonoScript");
    EXPECT_EQ(tree.m_Version, 4);
    const TypeTreeNode* hash = TypeTreeFindChildByPath(tree, "m_PropertiesHash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->m_Type, "unsigned int");
}
