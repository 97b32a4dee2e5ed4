// Transfers of the script asset through the file layer's object buffers.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/AssetFiles/TransferObjectTestFixture.h"
#include "tests/Mono/WakeProbes.h"

#include <gtest/gtest.h>

using namespace serializetest;

namespace
{
class TransferObjectTest : public TransferObjectFixture
{
protected:
    // Instead of the fixture's start: the runtime starts once per process, so the script classes
    // must come with the first start.
    void SetUp() override { StartScriptSerializationRuntime(); }
};
}

// One buffer is reused for every length, so leftovers from a longer object would show up when a
// shorter one follows it.
TEST_F(TransferObjectTest, WrittenBuffersHoldExactlyTheObjectsBytesWhateverWasWrittenBefore)
{
    // Short, long, longer than the writer keeps between writes, and short again; each into a buffer
    // that held something else.
    MonoScript* source = Make<MonoScript>();
    // The target is reused as well: its name has to shrink from 200000 characters to 1, and at the
    // end from 70000 to none.
    MonoScript* target = Make<MonoScript>();
    std::vector<uint8_t> buffer(100000, 0xAB);
    for (size_t length : {3u, 5000u, 200000u, 1u, 70000u, 0u})
    {
        const std::string name(length, 'n');
        source->SetName(name.c_str());
        WriteObjectToBuffer(*source, buffer, kTransferObjectCopy);
        // Capacity equal to size means that no slack stays behind, even when the 1-byte name
        // follows the 200000-byte one.
        EXPECT_EQ(buffer.capacity(), buffer.size()) << length;
        ASSERT_GE(buffer.size(), 4 + length) << length;
        // The low three bytes of the little-endian length are enough here: 200000 is 0x030D40,
        // stored as 40 0D 03. The assertion above has to stop the test first if the buffer is too
        // short to index.
        EXPECT_EQ(buffer[0] | buffer[1] << 8 | buffer[2] << 16, int(length));
        // A second destination with different contents and size must end up with the same bytes,
        // so the result depends on the object alone.
        std::vector<uint8_t> again{1, 2, 3};
        WriteObjectToBuffer(*source, again, kTransferObjectCopy);
        EXPECT_EQ(again, buffer) << length;
        ReadObjectFromBuffer(*target, buffer, kTransferObjectCopy);
        EXPECT_EQ(target->GetName(), name) << length;
    }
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
    // Numbers are little-endian, so -5 becomes FB FF FF FF. "Knight" has 6 characters and takes
    // two zero bytes to reach a multiple of 4, while "Game.dll" has 8 and takes none. The last 0
    // is therefore the flag and not padding, and the buffer ends there at 45 bytes.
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
    // The namespace was read as empty, so the check before this covers the name without a dot;
    // setting it now covers the joined form.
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
