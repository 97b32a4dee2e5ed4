#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/VersionNumber.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
class BuildSettingsTest : public ManagerTest
{
protected:
    // A stored object with the given levels, the default flags, version and token, and hash pairs.
    static std::vector<uint8_t> Stored(const std::vector<std::string>& levels,
                                       const std::vector<std::pair<int, uint32_t>>& hashes = {},
                                       const std::string& version = "1.6.0")
    {
        ByteFixture bytes;
        bytes.Int(static_cast<int32_t>(levels.size()));
        for (const std::string& level : levels)
            bytes.String(level);
        for (bool flag : {true, true, true, true, false, true, false})
            bytes.Bool(flag);
        bytes.Align().String(version).String("token");
        bytes.Int(static_cast<int32_t>(hashes.size()));
        for (const auto& [classID, hash] : hashes)
            bytes.Int(classID).Int(static_cast<int32_t>(hash));
        return bytes.Bytes();
    }

    BuildSettings* Load(const std::vector<uint8_t>& bytes)
    {
        BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
        LoadFromBytes(*settings, bytes);
        return settings;
    }
};

TEST_F(BuildSettingsTest, ADefaultObjectWritesTheStoredDefaults)
{
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0,                   // no levels
        1, 1, 1, 1, 1, 1, 0, 0,       // seven flags and one byte of padding
        5, 0, 0, 0, '1', '.', '6', '.', '0', 0, 0, 0, // version
        0, 0, 0, 0,                   // empty token
        0, 0, 0, 0,                   // no class hashes
    };
    // As constructed, before the load gives a build without levels its level 0.
    Object* settings = Object::CreateByClassID(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(SaveToBytes(*settings), expected);
}

TEST_F(BuildSettingsTest, StoredDataReadsAndWritesBackUnchanged)
{
    std::vector<uint8_t> stored = Stored({"Levels/Menu.scene", "Levels/Game.scene"}, {{4, 0x1234}, {28, 0}}, "2.6.1f3");
    BuildSettings* settings = Load(stored);
    EXPECT_EQ(SaveToBytes(*settings), stored);
    EXPECT_TRUE(settings->usesOnMouseEvents);
    EXPECT_FALSE(settings->isDebugBuild);
    EXPECT_EQ(settings->m_AuthToken, "token");
    EXPECT_EQ(settings->GetVersionNumber(), VersionStringToNumber("2.6.1f3"));
}

TEST_F(BuildSettingsTest, LevelsResolveByIndexAndByName)
{
    BuildSettings* settings = Load(Stored({"Levels/Menu.scene", "Levels/Game.scene", "Game2.scene", "a.b/Other"}));
    struct Case
    {
        int index;
        const char* fileName;
        const char* name;
    };
    const Case cases[] = {{0, "mainData", "Menu"}, {1, "level0", "Game"}, {2, "level1", "Game2"},
                          {3, "level2", "Other"},  {-1, "", ""},            {4, "", ""}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(settings->GetLevelFileName(c.index), c.fileName) << c.index;
        EXPECT_EQ(settings->GetLevelName(c.index), c.name) << c.index;
    }
    EXPECT_EQ(settings->GetLevelIndex("menu"), 0);
    EXPECT_EQ(settings->GetLevelIndex("GAME"), 1);
    EXPECT_EQ(settings->GetLevelIndex("Game.scene"), -1);
    EXPECT_EQ(settings->GetLevelIndex(""), -1);
}

TEST_F(BuildSettingsTest, ABuildWithoutLevelsHasAnUnnamedLevelZero)
{
    BuildSettings* settings = Load(Stored({}));
    EXPECT_EQ(settings->GetLevelCount(), 1);
    EXPECT_EQ(settings->GetLevelFileName(0), "mainData");
    EXPECT_EQ(settings->GetLevelName(0), "");
    EXPECT_EQ(settings->GetLevelIndex("Menu"), -1);
    EXPECT_EQ(settings->GetLevelIndex(""), 0);
}

TEST_F(BuildSettingsTest, ClassHashesAnswerZeroForUnlistedClasses)
{
    BuildSettings* settings = Load(Stored({}, {{4, 0x1234}, {28, 0}}));
    EXPECT_EQ(settings->FindClassHash(4), 0x1234u);
    EXPECT_EQ(settings->FindClassHash(28), 0u);
    EXPECT_EQ(settings->FindClassHash(43), 0u);
    EXPECT_EQ(settings->FindClassHash(3), 0u);
}

TEST_F(BuildSettingsTest, TypeTreeMarksTheAlignmentAfterTheFlags)
{
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(*settings, tree, 0);
    EXPECT_EQ(tree.m_Type, "BuildSettings");
    EXPECT_EQ(tree.m_Version, 2);
    const TypeTreeNode* oculus = TypeTreeFindChildByPath(tree, "hasOculusPlugin");
    ASSERT_NE(oculus, nullptr);
    EXPECT_EQ(oculus->m_MetaFlags & kMetaAlignAfter, kMetaAlignAfter);
    const TypeTreeNode* levels = TypeTreeFindChildByPath(tree, "levels");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->m_Type, "vector");
    EXPECT_EQ(levels->m_MetaFlags & kMetaAlignAfter, 0u);
    const TypeTreeNode* hashes = TypeTreeFindChildByPath(tree, "runtimeClassHashes");
    ASSERT_NE(hashes, nullptr);
    EXPECT_EQ(hashes->m_Type, "map");
    const TypeTreeNode* second = TypeTreeFindChildByPath(tree, "runtimeClassHashes.Array.data.second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Type, "unsigned int");
}

TEST_F(BuildSettingsTest, PeekAnswersNullUntilTheSlotIsFilled)
{
    EXPECT_EQ(PeekBuildSettings(), nullptr);
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, settings);
    EXPECT_EQ(PeekBuildSettings(), settings);
    EXPECT_EQ(&GetBuildSettings(), settings);
}
}
}
