// The splat database: missing alphamaps made after loading, the weights gathered from the
// alphamaps, the base map blended from the splats at the mip level their tiling asks for, its
// registration on first upload, and the messages for missing or mis-sized textures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct Rgba
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

// A texture of the format with every texel of every level set to the bytes given for that level
// (the last entry repeats for the smaller levels).
Texture2D* MakeTexture(int width, int height, int format, bool mips, const std::vector<Rgba>& levelColours)
{
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    texture->Resize(width, height, format, mips);
    const int levels = mips ? texture->CountDataMipmaps() : 1;
    uint8_t* bytes = texture->GetRawImageData();
    for (int level = 0; level < levels; ++level)
    {
        const Rgba c = levelColours[std::min<size_t>(level, levelColours.size() - 1)];
        const int w = std::max(1, width >> level);
        const int h = std::max(1, height >> level);
        const uint8_t texel[4] = {format == kTexFormatARGB32 ? c.a : c.r, format == kTexFormatARGB32 ? c.r : c.g,
                                  format == kTexFormatARGB32 ? c.g : c.b, format == kTexFormatARGB32 ? c.b : c.a};
        for (int i = 0; i < w * h; ++i)
            std::memcpy(bytes + i * 4, texel, 4);
        bytes += static_cast<size_t>(w) * h * 4;
    }
    texture->UpdateImageDataKeepMips();
    return texture;
}

Rgba TexelAt(const Texture2D& texture, int x, int y)
{
    const uint8_t* p = texture.GetRawImageData() + (static_cast<size_t>(y) * texture.GetDataWidth() + x) * 4;
    return texture.GetTextureFormat() == kTexFormatARGB32 ? Rgba{p[1], p[2], p[3], p[0]} : Rgba{p[0], p[1], p[2], p[3]};
}

// Whether every texel of level 0 has the bytes.
bool AllTexels(const Texture2D& texture, const Rgba& expected)
{
    for (int y = 0; y < texture.GetDataHeight(); ++y)
        for (int x = 0; x < texture.GetDataWidth(); ++x)
            if (!(TexelAt(texture, x, y) == expected))
                return false;
    return true;
}

constexpr Rgba kWhite{255, 255, 255, 255};

class SplatDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        data = CreateObjectFromCode<TerrainData>();
        data->SetName("Meadow");
        data->GetHeightmap().ResetFlat(0);
        // 100 units across: the tiling example's terrain.
        data->GetHeightmap().SetScale(Vector3f(100.0f / 16.0f, 10.0f, 100.0f / 16.0f));
    }
    void TearDown() override
    {
        Object::DeleteObject(data);
        for (Texture2D* texture : textures)
            Object::DeleteObject(texture);
    }

    SplatDatabase& Splats() { return data->GetSplatDatabase(); }
    Texture2D* Keep(Texture2D* texture)
    {
        textures.push_back(texture);
        return texture;
    }
    void AddSplat(Texture2D* texture, Vector2f tileSize = Vector2f(15.0f, 15.0f))
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(texture);
        splat.tileSize = tileSize;
        Splats().GetSplatPrototypes().push_back(splat);
    }
    // An ARGB32 alphamap of the side with every texel the weights (red, green, blue, alpha).
    void AddAlphamap(int width, int height, Rgba weights)
    {
        Splats().GetAlphaTextures().push_back(
            PPtr<Texture2D>(Keep(MakeTexture(width, height, kTexFormatARGB32, true, {weights}))));
    }

    TerrainData* data = nullptr;
    std::vector<Texture2D*> textures;
};
} // namespace

TEST_F(SplatDatabaseTest, WithoutSplatsTheBaseMapIsWhiteAndNoAlphamapIsMade)
{
    Splats().RebuildBaseMap(false);
    ASSERT_FALSE(Splats().NeedsRebuild());
    EXPECT_TRUE(Splats().AfterLoad(1));
    EXPECT_TRUE(Splats().NeedsRebuild());
    EXPECT_TRUE(Splats().GetAlphaTextures().empty());
    EXPECT_TRUE(Splats().RebuildBaseMapIfDirty());
    EXPECT_FALSE(Splats().RebuildBaseMapIfDirty());
    const Texture2D* baseMap = Splats().GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->GetDataWidth(), 512);
    EXPECT_EQ(baseMap->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_TRUE(baseMap->HasMipMap());
    EXPECT_EQ(baseMap->GetStoredColorSpace(), 0);
    EXPECT_TRUE(AllTexels(*baseMap, kWhite));
}

TEST_F(SplatDatabaseTest, MissingAlphamapsAreMadeOnePerGroupOfFourSplats)
{
    for (int i = 0; i < 5; ++i)
        AddSplat(nullptr);
    struct Case
    {
        const char* what;
        std::vector<PPtr<Texture2D>> stored;
    };
    const Case cases[] = {
        {"both entries dead", {PPtr<Texture2D>(987654), PPtr<Texture2D>(987655)}},
        // A stored list shorter than the groups is grown; the new entries are named by the grown length.
        {"no entry stored", {}},
    };
    for (const Case& c : cases)
    {
        Splats().GetAlphaTextures() = c.stored;
        ASSERT_TRUE(Splats().AfterLoad(1)) << c.what;
        ASSERT_EQ(Splats().GetAlphaTextures().size(), 2u) << c.what;
        Texture2D* first = Keep(Splats().GetAlphamapTexture(0));
        Texture2D* second = Keep(Splats().GetAlphamapTexture(1));
        ASSERT_NE(first, nullptr) << c.what;
        ASSERT_NE(second, nullptr) << c.what;
        EXPECT_EQ(Splats().GetAlphamapTexture(2), nullptr);
        EXPECT_EQ(Splats().GetAlphamapTexture(-1), nullptr);
        for (Texture2D* texture : {first, second})
        {
            EXPECT_STREQ(texture->GetName(), "SplatAlpha 2") << c.what;
            EXPECT_EQ(texture->GetDataWidth(), 512);
            EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
            EXPECT_TRUE(texture->HasMipMap());
            EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
        }
        // Bytes alpha, red, green, blue: splat 0 fully weighted, the second group empty.
        const uint8_t* bytes = first->GetRawImageData();
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 255, 0, 0})) << c.what;
        EXPECT_TRUE(AllTexels(*first, Rgba{255, 0, 0, 0})) << c.what;
        EXPECT_TRUE(AllTexels(*second, Rgba{0, 0, 0, 0})) << c.what;
        // A second after-load keeps the entries that resolve.
        Splats().AfterLoad(1);
        EXPECT_EQ(Splats().GetAlphamapTexture(0), first);
    }
}

TEST_F(SplatDatabaseTest, TheBaseMapBlendsSplatsByTheirWeights)
{
    struct Case
    {
        const char* what;
        Rgba weights;          // of splats 0 to 3
        std::vector<Rgba> splatColours;
        Rgba expected;
    };
    const Case cases[] = {
        // The weight-times-colour shift loses one step on full white; the base map's alpha is 0.
        {"one splat over white", {255, 0, 0, 0}, {kWhite}, {254, 254, 254, 0}},
        {"half weight", {128, 0, 0, 0}, {{200, 100, 50, 255}}, {100, 50, 25, 0}},
        {"two splats share", {128, 127, 0, 0}, {{255, 0, 0, 255}, {0, 0, 255, 255}}, {127, 0, 126, 0}},
        // Each channel saturates at 255; unclamped sums (508) would carry a bit into green.
        {"two full weights over white", {255, 255, 0, 0}, {kWhite, kWhite}, {255, 255, 255, 0}},
        {"four full weights", {255, 255, 255, 255}, {{255, 0, 0, 255}, kWhite, {0, 0, 255, 255}, kWhite},
         {255, 255, 255, 0}},
        {"no weight", {0, 0, 0, 0}, {kWhite}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Splats().GetSplatPrototypes().clear();
        Splats().GetAlphaTextures().clear();
        for (const Rgba& colour : c.splatColours)
            AddSplat(Keep(MakeTexture(64, 64, kTexFormatRGBA32, true, {colour})));
        AddAlphamap(512, 512, c.weights);
        ovrintest::LogCapture log;
        Splats().RebuildBaseMap(false);
        EXPECT_EQ(log.EntryCount(), 0u) << c.what << log.ConsoleText();
        const Texture2D& baseMap = *Splats().GetBaseMap();
        EXPECT_EQ(TexelAt(baseMap, 0, 0), c.expected) << c.what;
        EXPECT_EQ(TexelAt(baseMap, 511, 511), c.expected) << c.what;
        EXPECT_TRUE(AllTexels(baseMap, c.expected)) << c.what;
    }
}

TEST_F(SplatDatabaseTest, EachSplatIsReadAtTheMipItsTilingAsksFor)
{
    // Terrain 100 wide, tile 15, base map 512 and a 512 texture: px 76, q 45, mip 2 (128 x 128).
    const std::vector<Rgba> levels = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}};
    struct Case
    {
        const char* what;
        Vector2f tileSize;
        int baseMapResolution;
        uint8_t levelRed; // the red of the level expected to be read
    };
    const Case cases[] = {
        {"the tiling example", {15.0f, 15.0f}, 512, 30},
        // One tile over the whole terrain: every texel of level 0 is wanted.
        {"one tile", {100.0f, 100.0f}, 512, 10},
        // 100 tiles on a base map of 128: px 1, q 262144, mip 9, the last level.
        {"heavily tiled", {1.0f, 1.0f}, 128, 40},
    };
    for (const Case& c : cases)
    {
        Splats().GetSplatPrototypes().clear();
        Splats().GetAlphaTextures().clear();
        Splats().SetBaseMapResolution(c.baseMapResolution);
        AddSplat(Keep(MakeTexture(512, 512, kTexFormatRGBA32, true, levels)), c.tileSize);
        AddAlphamap(512, 512, {255, 0, 0, 0});
        Splats().RebuildBaseMap(false);
        const uint8_t red = static_cast<uint8_t>((c.levelRed * 255) >> 8);
        EXPECT_EQ(TexelAt(*Splats().GetBaseMap(), 7, 9).r, red) << c.what;
        EXPECT_EQ(Splats().GetBaseMap()->GetDataWidth(), c.baseMapResolution) << c.what;
    }
}

TEST_F(SplatDatabaseTest, TheTilingPatternRepeatsAcrossTheTerrain)
{
    // A 2 x 1 texture, black then white, tiled once per 50 units over the 100-unit terrain: the
    // base map shows four columns of alternating colour, starting half a step in.
    Texture2D* stripes = Keep(NewTexture2DObject(0, kMemTexture));
    stripes->Resize(2, 1, kTexFormatRGBA32, false);
    const uint8_t bytes[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(stripes->GetRawImageData(), bytes, 8);
    AddSplat(stripes, Vector2f(50.0f, 50.0f));
    AddAlphamap(512, 512, {255, 0, 0, 0});
    Splats().SetBaseMapResolution(16);
    Splats().RebuildBaseMap(false);
    std::string row;
    for (int x = 0; x < 16; ++x)
        row += TexelAt(*Splats().GetBaseMap(), x, 3).r == 0 ? '.' : '#';
    EXPECT_EQ(row, "....####....####");
}

TEST_F(SplatDatabaseTest, AlphamapsOfTheWrongSizeAreReportedWithTheAsset)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> alphamaps; // width, height; 0 for a null entry
        int splats;
        std::vector<std::pair<int, const char*>> messages; // level, text
        int resolutionAfter;
        uint8_t red; // of the base map, splat 0 white
    };
    const Case cases[] = {
        {"first alphamap smaller",
         {{256, 256}},
         1,
         {{kLogModeWarning, "splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: "
                            "please resave the terrain asset."}},
         256,
         254},
        {"not square",
         {{512, 256}},
         1,
         {{kLogModeError, "splatdatabase alphamap 0 is invalid"}},
         512,
         0},
        {"second alphamap of another size",
         {{512, 512}, {256, 256}},
         5,
         {{kLogModeError, "splatdatabase alphamap 1 texture size doesn't match to other alphamap textures."},
          {kLogModeError, "splatdatabase alphamap 1 is invalid"}},
         512,
         254},
        {"null entry",
         {{0, 0}},
         1,
         {{kLogModeError, "splatdatabase alphamap 0 is null"}, {kLogModeError, "splatdatabase alphamap 0 is invalid"}},
         512,
         0},
    };
    for (const Case& c : cases)
    {
        Splats().GetSplatPrototypes().clear();
        Splats().GetAlphaTextures().clear();
        Splats().SetAlphamapResolution(512);
        for (int i = 0; i < c.splats; ++i)
            AddSplat(Keep(MakeTexture(8, 8, kTexFormatRGBA32, true, {kWhite})));
        for (const auto& [width, height] : c.alphamaps)
        {
            if (width == 0)
                Splats().GetAlphaTextures().push_back(PPtr<Texture2D>());
            else
                AddAlphamap(width, height, {255, 0, 0, 0});
        }
        {
            ovrintest::LogCapture log;
            Splats().RebuildBaseMap(false);
            const auto entries = log.Entries();
            ASSERT_EQ(entries.size(), c.messages.size()) << c.what << log.ConsoleText();
            for (size_t i = 0; i < entries.size(); ++i)
            {
                EXPECT_EQ(entries[i].message, c.messages[i].second) << c.what;
                EXPECT_NE(entries[i].mode & c.messages[i].first, 0) << c.what;
                EXPECT_EQ(entries[i].instanceID, data->GetInstanceID()) << c.what;
            }
        }
        EXPECT_EQ(Splats().GetAlphamapResolution(), c.resolutionAfter) << c.what;
        EXPECT_EQ(TexelAt(*Splats().GetBaseMap(), 5, 5).r, c.red) << c.what;
        // The size warning is given once: the resolution now matches.
        if (c.resolutionAfter != 512)
        {
            ovrintest::LogCapture log;
            Splats().RebuildBaseMap(false);
            EXPECT_EQ(log.EntryCount(), 0u) << c.what << log.ConsoleText();
        }
    }
}

TEST_F(SplatDatabaseTest, MissingSplatTexturesAreWhiteAndReported)
{
    AddSplat(nullptr);
    AddAlphamap(64, 64, {255, 0, 0, 0});
    Splats().SetAlphamapResolution(64);
    ovrintest::LogCapture log;
    Splats().RebuildBaseMap(false);
    ASSERT_EQ(log.EntryCount(), 1u) << log.ConsoleText();
    EXPECT_EQ(log.Entries()[0].message, "Terrain splat 0 is null.");
    EXPECT_NE(log.Entries()[0].mode & kLogModeError, 0);
    EXPECT_EQ(log.Entries()[0].instanceID, data->GetInstanceID());
    EXPECT_TRUE(AllTexels(*Splats().GetBaseMap(), Rgba{254, 254, 254, 0}));
}

TEST_F(SplatDatabaseTest, ALinearSplatMakesTheBaseMapLinear)
{
    Texture2D* linear = Keep(MakeTexture(8, 8, kTexFormatRGBA32, true, {kWhite}));
    linear->SetColorSpaceNoApply(1);
    AddSplat(Keep(MakeTexture(8, 8, kTexFormatRGBA32, true, {kWhite})));
    AddSplat(linear);
    AddAlphamap(512, 512, {255, 0, 0, 0});
    Splats().RebuildBaseMap(false);
    EXPECT_EQ(Splats().GetBaseMap()->GetStoredColorSpace(), 1);
}

TEST_F(SplatDatabaseTest, TheBaseMapIsRegisteredOnItsFirstUploadOnly)
{
    // The fixture's asset woke up and built its own already: a database of the same owner that has not.
    SplatDatabase splats(data);
    splats.RebuildBaseMap(false);
    Texture2D* baseMap = splats.GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->GetInstanceID(), 0);
    splats.UploadBaseMap();
    const int id = baseMap->GetInstanceID();
    EXPECT_NE(id, 0);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), baseMap);
    EXPECT_EQ(baseMap->GetHideFlags(), unsigned{kHideAndDontSave});
    EXPECT_EQ(baseMap->GetSettings().m_WrapMode, 1);
    // A rebuild keeps the object; a later upload re-uses its ID.
    splats.SetBaseMapResolution(64);
    splats.RebuildBaseMap(true);
    EXPECT_EQ(splats.GetBaseMap(), baseMap);
    EXPECT_EQ(baseMap->GetInstanceID(), id);
    EXPECT_EQ(baseMap->GetDataWidth(), 64);
    // Destroyed from outside (a level's clean-up): the database forgets it and builds a new one.
    Object::DestroyByInstanceID(id);
    EXPECT_EQ(splats.GetBaseMap(), nullptr);
    splats.RebuildBaseMap(true);
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    EXPECT_NE(splats.GetBaseMap()->GetInstanceID(), id);
}

TEST_F(SplatDatabaseTest, TheAssetBuildsItsBaseMapOnceWhereverItWasRead)
{
    // An asset as the reader makes it: constructed, not yet woken.
    Object::DeleteObject(data);
    data = ObjectCast<TerrainData>(
        Object::CreateByClassID(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    ASSERT_NE(data, nullptr);
    data->GetHeightmap().ResetFlat(0);
    AddSplat(Keep(MakeTexture(8, 8, kTexFormatRGBA32, true, {kWhite})));
    AddAlphamap(512, 512, {255, 0, 0, 0});
    EXPECT_EQ(Splats().GetBaseMap(), nullptr);

    // Read on the loading thread: built there unregistered, only uploaded on the main thread.
    data->AfterLoadThreaded();
    Texture2D* prepared = Splats().GetBaseMap();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->GetInstanceID(), 0);
    EXPECT_FALSE(Splats().NeedsRebuild());
    // Mark the built image: an upload that rebuilt it would overwrite the mark.
    prepared->GetRawImageData()[0] = 7;
    data->AfterLoad(3);
    EXPECT_EQ(prepared->GetRawImageData()[0], 7);
    EXPECT_NE(prepared->GetInstanceID(), 0);
    EXPECT_FALSE(Splats().NeedsRebuild());

    // Read on the main thread or cloned: built and uploaded on the main thread.
    for (int mode : {1, 4})
    {
        prepared->GetRawImageData()[0] = 7;
        data->AfterLoad(mode);
        EXPECT_EQ(prepared->GetRawImageData()[0], 254) << mode;
        EXPECT_FALSE(Splats().NeedsRebuild()) << mode;
    }
}

TEST_F(SplatDatabaseTest, ResolutionsOutOfRangeAreRefusedWithTheAssetNamed)
{
    struct Case
    {
        const char* what;
        int alphamap, baseMap;
    };
    const Case cases[] = {{"zero base map", 512, 0},
                          {"negative alphamap", -512, 512},
                          {"huge base map", 512, 1 << 20},
                          {"both wrong", 0, -1}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Degenerate tiling and offsets must still blend inside the texture.
    SplatPrototype odd;
    odd.texture = PPtr<Texture2D>(Keep(MakeTexture(8, 8, kTexFormatRGBA32, true, {kWhite})));
    odd.tileSize = Vector2f(0.0f, nan);
    odd.tileOffset = Vector2f(nan, 1e30f);
    Splats().GetSplatPrototypes().push_back(odd);
    for (const Case& c : cases)
    {
        Splats().SetAlphamapResolution(c.alphamap);
        Splats().SetBaseMapResolution(c.baseMap);
        ovrintest::LogCapture log;
        Splats().RebuildBaseMap(false);
        EXPECT_TRUE(log.HasMessageContaining("'Meadow'")) << c.what << log.ConsoleText();
        EXPECT_EQ(Splats().GetAlphamapResolution(), 512) << c.what;
        EXPECT_EQ(Splats().GetBaseMapResolution(), 512) << c.what;
        EXPECT_EQ(Splats().GetBaseMap()->GetDataWidth(), 512) << c.what;
    }
}

TEST_F(SplatDatabaseTest, TooManySplatsToBlendLeaveTheBaseMapWhite)
{
    // 257 splats over 1024 x 1024 alphamaps would take 257 MiB of weights.
    Splats().GetSplatPrototypes().resize(257);
    Splats().SetAlphamapResolution(1024);
    Splats().SetBaseMapResolution(8);
    ovrintest::LogCapture log;
    Splats().RebuildBaseMap(false);
    ASSERT_EQ(log.EntryCount(), 1u) << log.ConsoleText();
    EXPECT_TRUE(log.HasMessageContaining("'Meadow' has 257 splats")) << log.ConsoleText();
    EXPECT_EQ(log.Entries()[0].instanceID, data->GetInstanceID());
    EXPECT_TRUE(AllTexels(*Splats().GetBaseMap(), kWhite));
    EXPECT_FALSE(Splats().NeedsRebuild());
}
