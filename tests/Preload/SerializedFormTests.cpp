/*
 * Pins down the stored form of PreloadData and ResourceManager. The first test renders their
 * generated type trees as text and compares them with the expected dump; the second writes a
 * preload list to a buffer, checks the raw words and reads them back into a new object. A
 * deliberate change to the transferred fields of either class has to be matched in the expected
 * trees here.
 */
#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "tests/Preload/PreloadTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ovrintest
{
namespace
{
// Renders the generated tree as text, one node a line, so a failed comparison shows which node
// changed.
std::string TypeTreeOf(Object& object)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(object, tree, kTransferNoOptions);
    return tree.Dump();
}
}

// The trees stored files carry for the preload list and the resource table; a changed field name,
// type or order makes every existing file unreadable.
TEST(PreloadSerializedForm, TypeTreesOfThePreloadListAndTheResourceTable)
{
    StartEngineForPreloadTests();
    PreloadData* preloadData = CreateObjectFromCode<PreloadData>();
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    // Index numbers the nodes from top to bottom through the whole tree, so an inserted field
    // shifts every index after it. Size is -1 where the length depends on the content; a PPtr has
    // size 8 because it holds two 4-byte integers. The comparison is exact, down to the two spaces
    // of indent per level and the final line break.
    EXPECT_EQ(TypeTreeOf(*preloadData), R"(PreloadData Base // size -1 index 0 flags 0x8000
  string m_Name // size -1 index 1 flags 0x8001
    Array Array // size -1 index 2 flags 0x4001 array
      int size // size 4 index 3 flags 0x1
      char data // size 1 index 4 flags 0x1
  vector m_Assets // size -1 index 5 flags 0x0
    Array Array // size -1 index 6 flags 0x0 array
      int size // size 4 index 7 flags 0x0
      PPtr<Object> data // size 8 index 8 flags 0x0
        int m_FileID // size 4 index 9 flags 0x1
        int m_PathID // size 4 index 10 flags 0x1
)");
    // The map is stored as an array of pairs, path first and reference second, and the dependency
    // records follow it.
    EXPECT_EQ(TypeTreeOf(*resources), R"(ResourceManager Base // size -1 index 0 flags 0x8000
  map m_Container // size -1 index 1 flags 0x8000
    Array Array // size -1 index 2 flags 0x8000 array
      int size // size 4 index 3 flags 0x0
      pair data // size -1 index 4 flags 0x8000
        string first // size -1 index 5 flags 0x8000
          Array Array // size -1 index 6 flags 0x4001 array
            int size // size 4 index 7 flags 0x1
            char data // size 1 index 8 flags 0x1
        PPtr<Object> second // size 8 index 9 flags 0x0
          int m_FileID // size 4 index 10 flags 0x1
          int m_PathID // size 4 index 11 flags 0x1
  vector m_DependentAssets // size -1 index 12 flags 0x0
    Array Array // size -1 index 13 flags 0x0 array
      int size // size 4 index 14 flags 0x0
      ResourceManager_Dependency data // size -1 index 15 flags 0x0
        PPtr<Object> m_Object // size 8 index 16 flags 0x0
          int m_FileID // size 4 index 17 flags 0x1
          int m_PathID // size 4 index 18 flags 0x1
        vector m_Dependencies // size -1 index 19 flags 0x0
          Array Array // size -1 index 20 flags 0x0 array
            int size // size 4 index 21 flags 0x0
            PPtr<Object> data // size 8 index 22 flags 0x0
              int m_FileID // size 4 index 23 flags 0x1
              int m_PathID // size 4 index 24 flags 0x1
)");
    Object::DeleteObject(preloadData);
    Object::DeleteObject(resources);
}

// Without reference conversion an element is its instance ID followed by 0; reading keeps file order.
TEST(PreloadSerializedForm, PreloadListKeepsItsAssetsInOrder)
{
    StartEngineForPreloadTests();
    PreloadData* preloadData = CreateObjectFromCode<PreloadData>();
    // The values are in neither rising nor falling order, so sorting them on the way would show.
    // No objects are created for them; the list only carries the identities.
    for (int32_t id : {40, -6, 12})
        preloadData->m_Assets.emplace_back(id);
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(*preloadData, bytes, kTransferObjectCopy);
    // The count 3 comes first, then two words for each asset: 7 words, or 28 bytes.
    const std::vector<int32_t> words = {3, 40, 0, -6, 0, 12, 0};
    // Checked first because the unsigned subtraction below would wrap if the buffer were shorter
    // than 28 bytes.
    ASSERT_GE(bytes.size(), words.size() * 4);
    std::vector<int32_t> tail(words.size());
    // Only the end of the buffer is compared, since the object's name is stored ahead of the list.
    std::memcpy(tail.data(), bytes.data() + bytes.size() - words.size() * 4, words.size() * 4);
    EXPECT_EQ(tail, words);

    PreloadData* copy = CreateObjectFromCode<PreloadData>();
    ReadObjectFromBuffer(*copy, bytes, kTransferObjectCopy);
    std::vector<int32_t> ids;
    for (const PPtr<Object>& asset : copy->m_Assets)
        ids.push_back(asset.GetInstanceID());
    EXPECT_EQ(ids, (std::vector<int32_t>{40, -6, 12}));
    Object::DeleteObject(preloadData);
    Object::DeleteObject(copy);
}
}
