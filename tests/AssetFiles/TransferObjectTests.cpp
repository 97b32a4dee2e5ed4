/*
 * Runs whole probe objects through the object-level functions: type tree generation, the two
 * reference walks, copying by serialized state, and reading from a buffer. The fixture makes the
 * probes and deletes them afterwards, so tests just link them by instance ID and set fields. Log
 * captures are opened shortly before the call under test, because several tests compare the entry
 * count exactly. The last test uses no fixture and checks the registry of renamed fields.
 */
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "tests/AssetFiles/TransferObjectTestFixture.h"
#include "tests/Support/SerializeObjectProbe.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace serializetest;

namespace
{
using TransferObjectTest = TransferObjectFixture;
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
    // The position is the field's offset in the live object, not in the written bytes, so it is
    // worked out from the probe's own addresses.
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
    // The strong links form a ring a, b, c, a, so the walk can end only if an ID already collected
    // is not entered again. weakOnly hangs from a and c by weak links alone and must stay out; a
    // itself is part of the result.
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

// What a kept object keeps with it: every reference, not only the strong ones; missing objects
// are left out. (A transform's link up to its parent is the one reference not followed: the level
// loading tests show it.)
TEST_F(TransferObjectTest, CollectKeptWithIDsFollowsEveryReferenceToObjectsInMemory)
{
    SerializeProbe* a = Make<SerializeProbe>();
    SerializeProbe* b = Make<SerializeProbe>();
    SerializeProbe* weakOnly = Make<SerializeProbe>();
    SerializeProbe* unreferenced = Make<SerializeProbe>();
    // The chain changes kind on the way: a to b is strong, b to weakOnly and weakOnly back to a
    // are weak. A walk along strong links alone would stop at b.
    a->m_Strong.instanceID = b->GetInstanceID();
    b->m_Weak.instanceID = weakOnly->GetInstanceID();
    weakOnly->m_Weak.instanceID = a->GetInstanceID();
    weakOnly->m_Strong.instanceID = -999998;

    InstanceIDSet ids;
    CollectKeptWithIDs(*a, ids);
    EXPECT_EQ(ids, (InstanceIDSet{a->GetInstanceID(), b->GetInstanceID(), weakOnly->GetInstanceID()}));
    EXPECT_EQ(ids.count(unreferenced->GetInstanceID()), 0u);
}

TEST_F(TransferObjectTest, CopyCarriesStateAndReferencesThenWakesWithMode4)
{
    SerializeProbe* source = Make<SerializeProbe>();
    SerializeProbe* target = Make<SerializeProbe>();
    SerializeProbe* referenced = Make<SerializeProbe>();
    source->m_Speed = 12;
    source->m_Title = "copied title";
    source->m_Strong.instanceID = referenced->GetInstanceID();
    // Drops calls recorded while the probe was made, so the list checked at the end holds just
    // what the copy caused.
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
    // Same class as script, but this flag adds a field to this one instance, so comparing classes
    // alone would not refuse the copy.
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

    // The counterpart to the refusals: with equal layouts the same target takes the value and is
    // woken, so nothing in the target itself stood in the way before.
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
    // Just m_Value is written, in 4 bytes. The target reads that and then asks for four more, from
    // 4 to 8, which is the 8 > 4 in the message.
    EXPECT_EQ(buffer.size(), 4u);
    ovrintest::LogCapture log;
    ReadObjectFromBuffer(*target, buffer, kTransferObjectCopy);
    EXPECT_EQ(target->m_Value, 3);
    EXPECT_EQ(target->m_Extra, 0) << "zeros past the buffer";
    EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds! 8 > 4]"));
}

TEST(TransferRenamedFields, RegistryKeepsEachRenameOnce)
{
    // A plain TEST has no SetUp to start the runtime, so it is started here before the registry is
    // asked for.
    StartSerializationRuntime();
    ASSERT_NE(RenamedFieldRegistry::Get(), nullptr);
    RegisterRenamedSerializedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedSerializedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedSerializedField("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    // The temporary string gives the name an address different from the registered literal's, so
    // the lookup must compare characters; the temporary lives until Find has returned.
    const RenamedFieldRegistry::OldNames* names =
        RenamedFieldRegistry::Get()->Find("PhysicsManager", std::string("m_BounceThreshold").c_str());
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 1u);
    EXPECT_STREQ(*names->begin(), "m_BounceTreshold");
    // Renames are kept by class: the new name is known for PhysicsManager and gives null for
    // Projector.
    EXPECT_EQ(RenamedFieldRegistry::Get()->Find("Projector", "m_BounceThreshold"), nullptr);
}
