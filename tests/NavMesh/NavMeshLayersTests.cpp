// NavMeshLayers: the 32 layers, their reset, stored form and type tree, and the slot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManagerTestSupport.h"

namespace ovrintest
{
namespace
{
// Each test gets a newly created, unregistered NavMeshLayers, so edits in one test cannot reach
// another.
class NavMeshLayersTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the object is created in the environment it prepares.
        ManagerTest::SetUp();
        m_Layers = CreateObjectFromCode<NavMeshLayers>();
    }
    // The stored form of 32 layers: name, cost, edit mask each.
    static std::vector<uint8_t> Stored(const std::vector<NavMeshLayerData>& layers)
    {
        ByteFixture bytes;
        for (const NavMeshLayerData& layer : layers)
            bytes.String(layer.name).Float(layer.cost).Int(layer.editType);
        return bytes.Bytes();
    }
    static std::vector<NavMeshLayerData> ResetTable()
    {
        // The third value is a bit mask of what may be edited: 1 for the name and 2 for the cost.
        // Mask 2 opens only the cost, 0 opens nothing and 3 opens both.
        std::vector<NavMeshLayerData> layers = {{"Default", 1.0f, 2}, {"Not Walkable", 1.0f, 0}, {"Jump", 2.0f, 2}};
        // Resizing keeps the three built-in rows and fills the other 29 with copies of the unnamed
        // user layer.
        layers.resize(NavMeshLayers::kLayerCount, {"", 1.0f, 3});
        return layers;
    }
    NavMeshLayers* m_Layers = nullptr;
};
} // namespace

TEST_F(NavMeshLayersTest, ResetGivesTheBuiltInLayersAndKeepsUserNames)
{
    // Nothing has been loaded or reset by hand yet, so creation alone must give the reset state.
    EXPECT_EQ(SaveToBytes(*m_Layers), Stored(ResetTable()));

    std::vector<NavMeshLayerData> edited = ResetTable();
    // Name, cost and mask all differ from the reset row, so the later reset shows which of them
    // survive.
    edited[3] = {"Water", 5.0f, 0};
    edited[31] = {"Lava", 9.5f, 1};
    edited[2].cost = 3.0f;
    LoadFromBytes(*m_Layers, Stored(edited));
    EXPECT_EQ(m_Layers->GetLayer(3)->name, "Water");
    EXPECT_EQ(m_Layers->GetLayerCost(31), 9.5f);
    EXPECT_EQ(SaveToBytes(*m_Layers), Stored(edited)) << "the stored form round-trips";

    m_Layers->Reset();
    // For user layers only the name is kept: layer 3 stays "Water", but its cost returns from 5 to
    // 1 and its mask from 0 to 3. Built-in layer 2 gets its cost of 2 back.
    std::vector<NavMeshLayerData> reset = ResetTable();
    reset[3].name = "Water";
    reset[31].name = "Lava";
    EXPECT_EQ(SaveToBytes(*m_Layers), Stored(reset));
}

TEST_F(NavMeshLayersTest, LayerCostsAndTheirBounds)
{
    EXPECT_EQ(m_Layers->GetLayerCost(0), 1.0f);
    EXPECT_EQ(m_Layers->GetLayerCost(2), 2.0f);
    EXPECT_EQ(m_Layers->GetLayerCost(31), 1.0f);
    // 32 is the first index past the end. This lookup answers with null, while the cost lookup
    // below returns 0 and logs a message.
    EXPECT_EQ(m_Layers->GetLayer(32), nullptr);
    // The capture has to exist before the call whose message it should catch.
    LogCapture log;
    EXPECT_EQ(m_Layers->GetLayerCost(32), 0.0f);
    EXPECT_TRUE(log.HasMessageContaining("Index out of bounds"));
}

TEST_F(NavMeshLayersTest, TheTypeTreeNamesTheStoredLayersAndMarksWhatMayNotBeEdited)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(*m_Layers, tree, 0);
    EXPECT_EQ(tree.m_Type, "NavMeshLayers");
    ASSERT_EQ(tree.m_Children.size(), NavMeshLayers::kLayerCount);
    // Pointers are collected so that a layer can be picked by its index. They hold as long as the
    // tree is not changed.
    std::vector<const TypeTreeNode*> layers;
    for (const TypeTreeNode& child : tree.m_Children)
        layers.push_back(&child);
    struct Case
    {
        int index;
        const char* storedName;
        uint32_t nameFlags, costFlags;
    };
    // User layers count from 0 after the three built-in ones, so layer 31 is user layer 31 - 3 =
    // 28. The flag 0x10 appears where the edit mask lacks the matching bit.
    const Case cases[] = {
        {0, "Built-in Layer 0", 0x10, 0},  {1, "Built-in Layer 1", 0x10, 0x10}, {2, "Built-in Layer 2", 0x10, 0},
        {3, "User Layer 0", 0, 0},         {31, "User Layer 28", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.storedName);
        const TypeTreeNode& layer = *layers[c.index];
        EXPECT_EQ(layer.m_Name, c.storedName);
        EXPECT_EQ(layer.m_Type, "NavMeshLayerData");
        ASSERT_EQ(layer.m_Children.size(), 3u);
        auto child = layer.m_Children.begin();
        EXPECT_EQ(child->m_Name, "name");
        EXPECT_EQ(child->m_Type, "string");
        EXPECT_EQ(child->m_MetaFlags & 0x10, c.nameFlags);
        ++child;
        EXPECT_EQ(child->m_Name, "cost");
        EXPECT_EQ(child->m_Type, "float");
        EXPECT_EQ(child->m_MetaFlags & 0x10, c.costFlags);
        ++child;
        EXPECT_EQ(child->m_Name, "editType");
        EXPECT_EQ(child->m_Type, "int");
        // Unlike the two checks above, this one requires both bits, 0x10 and 0x01, on every layer.
        EXPECT_EQ(child->m_MetaFlags & 0x11, 0x11u);
    }
}

TEST_F(NavMeshLayersTest, TheManagerLivesInGlobalSlot15)
{
    // Creating the object in the set-up does not register it, so the slot is empty until it is
    // set.
    EXPECT_EQ(GetNavMeshLayers(), nullptr);
    SetGameManagerSlot(kNavMeshLayersSlot, m_Layers);
    EXPECT_EQ(GetNavMeshLayers(), m_Layers);
    EXPECT_STREQ(GetManagerSlotClassName(kNavMeshLayersSlot), "NavMeshLayers");
    EXPECT_EQ(GetManagerSlotClassID(kNavMeshLayersSlot), 126);
}
} // namespace ovrintest
