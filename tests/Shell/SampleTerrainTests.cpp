// The terrain level (WriteSampleDataFolder --terrain, SampleTerrain.h) played headless: the ball
// dropped onto the valley's flat floor comes to rest on the terrain collider at the height the
// managed Terrain.SampleHeight gives under it plus its radius, and the shot shows the lit hill in
// both splats over the clear colour.
#include "Game/Sample/SampleTerrain.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Shell/ShotShares.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
struct TerrainRest
{
    int frame = 0;
    float x = 0, y = 0, z = 0, terrainY = 0, below = 0, rest = 0;
};

std::vector<TerrainRest> TerrainRestLines(const std::string& output)
{
    std::vector<TerrainRest> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        TerrainRest r;
        if (std::sscanf(line.c_str(), "TerrainRestLog: frame %d at (%f, %f, %f), terrain %f + %f below, rest height %f over it",
                        &r.frame, &r.x, &r.y, &r.z, &r.terrainY, &r.below, &r.rest) == 7)
            lines.push_back(r);
    }
    return lines;
}
} // namespace

TEST(SampleTerrain, TheBallRestsAtTheSampledHeightAndTheShotShowsTheLitTexturedHill)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunSampleLevel(folder, "--terrain", "-frames 30 -screenshot terrain.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<TerrainRest> rests = TerrainRestLines(run.output);
    ASSERT_EQ(rests.size(), 3u) << run.output;
    const TerrainRest& last = rests.back();
    EXPECT_EQ(last.frame, 30);
    // Still over the valley's floor where it was dropped, the terrain where the writer put it, and
    // the height under the ball the one the writer generated there.
    EXPECT_NEAR(last.x, kSampleValleyCenter[0], 0.01f);
    EXPECT_NEAR(last.z, kSampleValleyCenter[1], 0.01f);
    EXPECT_FLOAT_EQ(last.terrainY, kSampleTerrainOrigin[1]);
    EXPECT_NEAR(last.below, SampleTerrainHeight(last.x, last.z) * kSampleTerrainSize[1], 1e-3f);
    EXPECT_NEAR(last.y, last.terrainY + last.below + kSampleTerrainSphereRadius, 0.01f) << "at rest on the terrain";
    EXPECT_NEAR(last.rest, kSampleTerrainSphereRadius, 0.01f);
    // Dropped from just above, it has landed by the second line and stays.
    EXPECT_NEAR(rests[1].y, last.y, 0.002f);

    std::ifstream file(folder.File("terrain.png"), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ImageBuffer shot;
    ASSERT_TRUE(DecodePNGImage(png.data(), png.size(), shot)) << "no terrain.png";
    // The hill's summit (above the scene's shapes) is rock, its foot left of the cube grass; neither
    // shows the clear colour.
    const auto rock = [](int r, int g, int b) { return r > g + 25 && r > b + 25; };
    const auto grass = [](int r, int g, int b) { return g > r + 25 && g > b + 25; };
    const auto clear = [](int r, int g, int b) { return r == 49 && g == 77 && b == 121; };
    const float summit[4] = {0.33f, 0.40f, 0.45f, 0.46f};
    const float foot[4] = {0.0f, 0.6f, 0.2f, 0.7f};
    EXPECT_GT(ShareOf(shot, summit[0], summit[1], summit[2], summit[3], rock), 0.8f);
    EXPECT_GT(ShareOf(shot, foot[0], foot[1], foot[2], foot[3], grass), 0.8f);
    EXPECT_EQ(ShareOf(shot, summit[0], summit[1], summit[2], summit[3], clear), 0.0f);
    EXPECT_EQ(ShareOf(shot, foot[0], foot[1], foot[2], foot[3], clear), 0.0f);
    // Above the hill, the clear colour.
    EXPECT_GT(ShareOf(shot, 0.0f, 0.0f, 1.0f, 0.2f, clear), 0.99f);
}
} // namespace ovrintest
