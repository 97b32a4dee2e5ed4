// Named objects' names, stored and described, on a mesh: a named asset of the mesh and texture area,
// whose stored form starts with its name.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each test renames one engine-made mesh through its NamedObject pointer and checks what the
// getter, the written bytes or the type tree then report. The mesh can be created only once the
// engine is started, and TearDown deletes it, so a test that makes a second object has to delete
// that one itself.
class NamedObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        asset = CreateObjectFromCode<Mesh>();
    }
    void TearDown() override { Object::DeleteObject(asset); }

    NamedObject* asset = nullptr;
};

TEST_F(NamedObjectTest, SettingTheSameNameKeepsTheStringAndANewNameReplacesIt)
{
    EXPECT_STREQ(asset->GetName(), "");
    asset->SetName("Rock");
    const char* text = asset->GetName();
    asset->SetName("Rock");
    // This compares pointers, not text: setting an equal name must leave the stored string where
    // it was.
    EXPECT_EQ(asset->GetName(), text);
    asset->SetName("Stone");
    EXPECT_STREQ(asset->GetName(), "Stone");
    asset->SetName(nullptr);
    EXPECT_STREQ(asset->GetName(), "");
}

TEST_F(NamedObjectTest, NameIsLengthBytesAndPaddingToFour)
{
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The five characters of "abcde" end at byte 9 and take three zeros to reach 12; "abcd" ends
    // at 8 and takes none.
    const Row rows[] = {{"", {0, 0, 0, 0}},
                        {"abcde", {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
                        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}}};
    for (const Row& row : rows)
    {
        asset->SetName(row.name);
        const std::vector<uint8_t> bytes = ovrintest::WriteObject(*asset);
        // Fatal on failure, because the range built next would run past the end of a shorter
        // buffer. Only the front is compared, since the mesh's own fields follow the name.
        ASSERT_GE(bytes.size(), row.bytes.size()) << row.name;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(row.bytes.size())), row.bytes)
            << row.name;
        Mesh* copy = CreateObjectFromCode<Mesh>();
        ovrintest::ReadObject(*copy, bytes);
        EXPECT_STREQ(copy->GetName(), row.name);
        Object::DeleteObject(copy);
    }
}

TEST_F(NamedObjectTest, TypeTreeAlignsInsideTheName)
{
    TypeTreeNode root;
    GenerateObjectTypeTree(*asset, root, 0);
    ASSERT_EQ(root.m_Children.size(), 17u); // the name, then the mesh's own fields
    const TypeTreeNode& name = root.m_Children.front();
    EXPECT_EQ(name.m_Name, "m_Name");
    EXPECT_EQ(name.m_Type, "string");
    EXPECT_EQ(name.m_MetaFlags, uint32_t(kMetaHidden | kMetaAnyChildAligned));
    ASSERT_EQ(name.m_Children.size(), 1u);
    EXPECT_EQ(name.m_Children.front().m_MetaFlags, uint32_t(kMetaHidden | kMetaAlignAfter));
}
}
