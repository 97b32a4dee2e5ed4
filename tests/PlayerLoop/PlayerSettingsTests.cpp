#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
struct StoredValues
{
    int targetIOSGraphics = -1;
    int targetResolution = 0;
    int renderingPath = 1;
    int colorSpace = 0;
    int screenWidthWeb = 960;
    bool autorotate[4] = {true, true, true, true};
};

// The stored form of player settings, field by field as the layout lists them.
std::vector<uint8_t> StoredPlayerSettings(const StoredValues& v = {})
{
    ByteFixture b;
    b.Bool(false).Align();                                     // AndroidProfiler
    b.Int(4).Int(2).Int(1).Int(v.targetIOSGraphics).Int(v.targetResolution).Int(60).Align();
    b.String("").String("");                                   // company and product names
    b.Int(0).Int(0);                                           // defaultCursor: file ID, path ID
    b.Float(0).Float(0);                                       // cursorHotspot
    b.Int(1024).Int(768).Int(v.screenWidthWeb).Int(600);
    b.Int(v.renderingPath).Int(1).Int(v.colorSpace);
    b.Bool(true).Bool(false).Bool(true).Bool(false).Align();   // MT rendering .. stereoscopic
    b.Int(-1).Int(-1).Int(1);
    for (bool allowed : v.autorotate)
        b.Bool(allowed);
    b.Bool(true).Bool(true).Bool(true).Align();                // OS autorotation, 32-bit colour, 24-bit depth
    b.Bool(true).Bool(true).Bool(false).Bool(false);           // full screen .. single screen
    b.Bool(false).Bool(false);                                 // audio session choices
    b.Bool(true).Bool(true);                                   // statistics, player log
    for (int i = 0; i < 10; ++i)                               // stripPhysics .. visibleInBackground
        b.Bool(false);
    b.Align();
    b.Int(2).Int(1).Bool(false).Align();
    b.Int(0).Bool(false).Bool(false).Align();                  // speech database, head orientation, guest
    b.Int(0);                                                  // videoMemoryForVertexBuffers
    for (int i = 0; i < 5; ++i)                                // the aspect ratios
        b.Bool(true);
    b.Align();
    b.String("com.Company.ProductName");
    b.Bool(false).Bool(false).Align();
    return b.Bytes();
}

class PlayerSettingsTest : public ManagerTest
{
protected:
    void TearDown() override
    {
        SetDeviceSupportsLinearColorSpace(false);
        ManagerTest::TearDown();
    }

    PlayerSettings* Load(const StoredValues& values)
    {
        PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
        LoadFromBytes(*settings, StoredPlayerSettings(values));
        return settings;
    }
};

TEST_F(PlayerSettingsTest, ADefaultObjectWritesTheStoredDefaults)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    EXPECT_EQ(SaveToBytes(*settings), StoredPlayerSettings());
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    EXPECT_TRUE(settings->use32BitDisplayBuffer && settings->use24BitDepthBuffer && settings->enableHWStatistics);
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_TRUE(settings->IsAutorotationAllowed(orientation));
    EXPECT_EQ(settings->iPhoneBundleIdentifier, "com.Company.ProductName");
}

TEST_F(PlayerSettingsTest, OldNumberingsAreMappedOnRead)
{
    struct Case
    {
        int storedGraphics, graphics, storedResolution, resolution;
    };
    const Case cases[] = {{9000, 4, 2, 0}, {3, 3, 1, 6}, {-1, -1, 0, 0}, {4, 4, 5, 5}};
    for (const Case& c : cases)
    {
        StoredValues values;
        values.targetIOSGraphics = c.storedGraphics;
        values.targetResolution = c.storedResolution;
        PlayerSettings* settings = Load(values);
        EXPECT_EQ(settings->targetIOSGraphics, c.graphics);
        EXPECT_EQ(settings->targetResolution, c.resolution);
    }
}

TEST_F(PlayerSettingsTest, RenderingPathAndColourSpaceAreClamped)
{
    struct Case
    {
        int storedPath, path, storedSpace, space;
    };
    const Case cases[] = {{5, 2, 7, 1}, {-3, 0, -1, 0}, {2, 2, 1, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        StoredValues values;
        values.renderingPath = c.storedPath;
        values.colorSpace = c.storedSpace;
        PlayerSettings* settings = Load(values);
        EXPECT_EQ(settings->m_RenderingPath, c.path);
        EXPECT_EQ(settings->m_ActiveColorSpace, c.space);
    }
}

TEST_F(PlayerSettingsTest, StoredValuesSurviveARoundTrip)
{
    StoredValues values;
    values.screenWidthWeb = 1280;
    values.autorotate[0] = values.autorotate[3] = false;
    PlayerSettings* settings = Load(values);
    EXPECT_EQ(settings->defaultScreenWidthWeb, 1280);
    EXPECT_EQ(SaveToBytes(*settings), StoredPlayerSettings(values));
    EXPECT_FALSE(settings->IsAutorotationAllowed(0));
    EXPECT_TRUE(settings->IsAutorotationAllowed(1));
    EXPECT_TRUE(settings->IsAutorotationAllowed(2));
    EXPECT_FALSE(settings->IsAutorotationAllowed(3));
}

TEST_F(PlayerSettingsTest, AnOrientationOutOfRangeIsAnError)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    for (int orientation : {4, -1})
    {
        LogCapture capture;
        EXPECT_FALSE(settings->IsAutorotationAllowed(orientation));
        EXPECT_TRUE(capture.HasMessageContaining("orientation out of range"));
    }
}

TEST_F(PlayerSettingsTest, ColourSpaceFollowsTheDevice)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    StoredValues values;
    values.colorSpace = 1;
    PlayerSettings* settings = Load(values);
    SetGameManagerSlot(kPlayerSettingsSlot, settings);
    EXPECT_EQ(GetActiveColorSpace(), 0);
    SetDeviceSupportsLinearColorSpace(true);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    EXPECT_EQ(&GetPlayerSettings(), settings);
}

TEST_F(PlayerSettingsTest, TheOldWebScreenNamesAreRegistered)
{
    const RenamedFieldRegistry* registry = RenamedFieldRegistry::Get();
    ASSERT_NE(registry, nullptr);
    const RenamedFieldRegistry::OldNames* width = registry->Find("PlayerSettings", "defaultScreenWidthWeb");
    const RenamedFieldRegistry::OldNames* height = registry->Find("PlayerSettings", "defaultScreenHeightWeb");
    ASSERT_TRUE(width != nullptr && height != nullptr);
    EXPECT_EQ(width->count("defaultWebScreenWidth"), 1u);
    EXPECT_EQ(height->count("defaultWebScreenHeight"), 1u);
}

TEST_F(PlayerSettingsTest, TypeTreeNamesTheStoredFields)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(*settings, tree, 0);
    EXPECT_EQ(tree.m_Type, "PlayerSettings");
    EXPECT_EQ(tree.m_Version, 3);
    EXPECT_EQ(tree.m_Children.size(), 61u);
    const TypeTreeNode* hotspot = TypeTreeFindChildByPath(tree, "cursorHotspot");
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(hotspot->m_Type, "Vector2f");
    EXPECT_EQ(hotspot->m_MetaFlags, 0x200000u);
    const TypeTreeNode* cursor = TypeTreeFindChildByPath(tree, "defaultCursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->m_Type, "PPtr<Texture2D>");
    for (const char* name : {"Override IPod Music", "Prepare IOS For Recording", "m_SupportedAspectRatios.Others"})
        EXPECT_NE(TypeTreeFindChildByPath(tree, name), nullptr) << name;
    const TypeTreeNode* profiler = TypeTreeFindChildByPath(tree, "AndroidProfiler");
    ASSERT_NE(profiler, nullptr);
    EXPECT_EQ(profiler->m_MetaFlags & kMetaAlignAfter, kMetaAlignAfter);
}
}
}
