#include "Platform/System/PlayerPrefs.h"
#include "Platform/System/UserDefaults.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ovrintest
{
namespace
{
struct StoredLevel
{
    std::string name = "Level";
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int antiAliasing = 0;
    int vSyncCount = 0;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
};

// The stored form: current level, the levels, the stripped LOD level.
std::vector<uint8_t> StoredQualitySettings(int current, const std::vector<StoredLevel>& levels, int stripped = 0)
{
    ByteFixture b;
    b.Int(current).Int(static_cast<int32_t>(levels.size()));
    for (const StoredLevel& level : levels)
    {
        b.String(level.name);
        b.Int(2).Int(1).Int(0).Int(1).Int(level.shadowCascades); // pixel lights .. cascades
        b.Float(level.shadowDistance);
        b.Int(level.blendWeights).Int(0).Int(1).Int(level.antiAliasing); // .. anisotropic, antiAliasing
        b.Bool(false).Bool(true).Align();                               // soft particles, soft vegetation
        b.Int(level.vSyncCount).Float(level.lodBias).Int(level.maximumLODLevel).Int(256);
    }
    b.Int(stripped);
    return b.Bytes();
}

struct AppliedValues
{
    int anisotropic = -1;
    int textureLimit = -1;
    float lodBias = -1.0f;
    int maximumLOD = -1;
};
AppliedValues s_Applied;

class RequestRecordingScreen : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override
    {
        ++requests;
        ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    }
    int requests = 0;
};

class QualitySettingsTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        s_Applied = {};
        GetQualitySettingsTargets() = {
            [](int mode) { s_Applied.anisotropic = mode; },
            [](int limit, bool) { s_Applied.textureLimit = limit; },
            [](float bias) { s_Applied.lodBias = bias; },
            [](int level) { s_Applied.maximumLOD = level; },
        };
        GetStandardUserDefaults().Remove(kGraphicsQualityPreference);
    }

    void TearDown() override
    {
        GetQualitySettingsTargets() = {};
        GetStandardUserDefaults().Remove(kGraphicsQualityPreference);
        InitScreenManager();
        ManagerTest::TearDown();
    }

    QualitySettings* Load(const std::vector<uint8_t>& bytes)
    {
        QualitySettings* settings = CreateObjectFromCode<QualitySettings>();
        LoadFromBytes(*settings, bytes);
        return settings;
    }
};

TEST_F(QualitySettingsTest, AManagerFromCodeHasTheSixDefaultLevels)
{
    QualitySettings* settings = CreateObjectFromCode<QualitySettings>();
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(settings->GetLevels()[i].name, names[i]);
    EXPECT_EQ(settings->GetQualityLevel(), 3);
    const QualitySetting& beautiful = settings->GetLevels()[4];
    EXPECT_EQ(beautiful.pixelLightCount, 3);
    EXPECT_EQ(beautiful.shadowResolution, 2);
    EXPECT_EQ(beautiful.shadowProjection, 1);
    EXPECT_EQ(beautiful.shadowDistance, 70.0f);
    EXPECT_EQ(beautiful.blendWeights, 4);
    EXPECT_EQ(beautiful.antiAliasing, 2);
    EXPECT_TRUE(beautiful.softParticles);
    EXPECT_EQ(beautiful.lodBias, 1.5f);
    EXPECT_EQ(beautiful.particleRaycastBudget, 1024);
    EXPECT_EQ(settings->GetLevels()[1].lodBias, 0.4f);
    EXPECT_EQ(settings->GetShadowDistance(), 40.0f);
    // AfterLoad applied the current level.
    EXPECT_EQ(s_Applied.anisotropic, 1);
    EXPECT_EQ(s_Applied.textureLimit, 0);
    EXPECT_EQ(s_Applied.lodBias, 1.0f);
}

TEST_F(QualitySettingsTest, StoredLevelsReadAndWriteBackUnchanged)
{
    StoredLevel five;
    five.name = "Crisp"; // 5 characters: 4 + 8 + 60 bytes
    std::vector<uint8_t> stored = StoredQualitySettings(0, {five});
    EXPECT_EQ(stored.size(), 4u + 4u + (4u + 8u + 60u) + 4u);
    QualitySettings* settings = Load(stored);
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(settings->GetLevels()[0].name, "Crisp");
    EXPECT_TRUE(settings->GetLevels()[0].softVegetation);
    EXPECT_EQ(settings->GetLevels()[0].particleRaycastBudget, 256);
    EXPECT_EQ(SaveToBytes(*settings), stored);
}

TEST_F(QualitySettingsTest, OutOfRangeValuesAreClampedOnLoad)
{
    struct Case
    {
        int antiAliasing, expectedAntiAliasing;
        int cascades, expectedCascades;
        int blendWeights, expectedBlendWeights;
        float lodBias, expectedLodBias;
        float distance, expectedDistance;
    };
    const Case cases[] = {
        {3, 2, 3, 2, 3, 2, -1.0f, 0.0f, -5.0f, 0.0f},
        {6, 4, 0, 1, 0, 1, 0.0f, 0.0f, 5.0f, 5.0f},
        {16, 8, 9, 4, 4, 4, 0.5f, 0.5f, 0.0f, 0.0f},
        {1, 0, 2, 2, 2, 2, 2.0f, 2.0f, 100.0f, 100.0f},
        {1, 0, 2, 2, 2, 2, std::nanf(""), 0.0f, std::nanf(""), 0.0f},
        {1, 0, 2, 2, 2, 2, 1.0f, 1.0f, std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases)
    {
        StoredLevel level;
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.blendWeights = c.blendWeights;
        level.lodBias = c.lodBias;
        level.shadowDistance = c.distance;
        const QualitySetting& loaded = Load(StoredQualitySettings(0, {level}))->GetLevels()[0];
        EXPECT_EQ(loaded.antiAliasing, c.expectedAntiAliasing) << c.antiAliasing;
        EXPECT_EQ(loaded.shadowCascades, c.expectedCascades) << c.cascades;
        EXPECT_EQ(loaded.blendWeights, c.expectedBlendWeights) << c.blendWeights;
        EXPECT_EQ(loaded.lodBias, c.expectedLodBias) << c.lodBias;
        EXPECT_EQ(loaded.shadowDistance, c.expectedDistance) << c.distance;
    }
}

TEST_F(QualitySettingsTest, AnEmptyListGetsTheGoodLevel)
{
    QualitySettings* settings = Load(StoredQualitySettings(4, {}));
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(settings->GetLevels()[0].name, "Good");
    EXPECT_EQ(settings->GetQualityLevel(), 0);
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevel)
{
    struct Case
    {
        bool set;
        int preference;
        int stored;
        int expected;
    };
    const Case cases[] = {{true, 9, 3, 5}, {true, -2, 3, 0}, {true, 1, 3, 1}, {false, 0, 4, 4}, {false, 0, 12, 5}};
    const std::vector<StoredLevel> six(6);
    for (const Case& c : cases)
    {
        GetStandardUserDefaults().Remove(kGraphicsQualityPreference);
        if (c.set)
            PlayerPrefsSetInt(kGraphicsQualityPreference, c.preference);
        EXPECT_EQ(Load(StoredQualitySettings(c.stored, six))->GetQualityLevel(), c.expected)
            << c.set << " " << c.preference << " " << c.stored;
    }
}

TEST_F(QualitySettingsTest, WhilePlayingTheStrippedLevelBoundsTheMaximumLOD)
{
    StoredLevel level;
    level.maximumLODLevel = 0;
    Load(StoredQualitySettings(0, {level}, 2));
    EXPECT_EQ(s_Applied.maximumLOD, 2);
    level.maximumLODLevel = 5;
    Load(StoredQualitySettings(0, {level}, 2));
    EXPECT_EQ(s_Applied.maximumLOD, 5);
}

TEST_F(QualitySettingsTest, OnlyAChangeOfMultisamplingOrVerticalSyncReRequestsTheResolution)
{
    auto screen = std::make_unique<RequestRecordingScreen>();
    RequestRecordingScreen* recorder = screen.get();
    InitScreenManager(std::move(screen));
    QualitySettings* settings = CreateObjectFromCode<QualitySettings>();
    settings->m_CurrentQuality = 1;
    settings->ApplySettings(0, true); // Fastest -> Fast: same multisampling and vertical sync
    EXPECT_EQ(recorder->requests, 0);
    settings->m_CurrentQuality = 3;
    settings->ApplySettings(3, false);
    settings->ApplySettings(-1, true);
    EXPECT_EQ(recorder->requests, 0);
    settings->ApplySettings(2, true); // Simple -> Good: vertical sync changes
    EXPECT_EQ(recorder->requests, 1);
}

TEST_F(QualitySettingsTest, TypeTreeMarksSoftVegetation)
{
    QualitySettings* settings = CreateObjectFromCode<QualitySettings>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(*settings, tree, 0);
    EXPECT_EQ(tree.m_Type, "QualitySettings");
    EXPECT_EQ(tree.m_Version, 5);
    const TypeTreeNode* level = TypeTreeFindChildByPath(tree, "m_QualitySettings.Array.data");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Type, "QualitySetting");
    EXPECT_EQ(level->m_Version, 2);
    const TypeTreeNode* vegetation = TypeTreeFindChildByPath(*level, "softVegetation");
    ASSERT_NE(vegetation, nullptr);
    EXPECT_EQ(vegetation->m_MetaFlags, 0x801u | kMetaAlignAfter);
    EXPECT_EQ(TypeTreeFindChildByPath(*level, "vSyncCount")->m_MetaFlags, 0x800u);
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "m_StrippedMaximumLODLevel")->m_MetaFlags, 0u);
}
}
}
