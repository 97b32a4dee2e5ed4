// The trees level (WriteSampleDataFolder --trees, SampleTrees.h) played headless for a short stretch
// of the camera's flight: each frame's line counts the mesh trees, billboards and detail patches
// drawn, the counts change as the camera moves (trees passing from billboards into meshes as it
// nears them), and the shot shows the planted forest under the clear sky.
#include "Game/Sample/SampleTrees.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Shell/ShotShares.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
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
struct TreeFlightLine
{
    int frame = 0;
    float x = 0, y = 0, z = 0;
    int meshTrees = 0, billboards = 0, patches = 0;
};

std::vector<TreeFlightLine> TreeFlightLines(const std::string& output)
{
    std::vector<TreeFlightLine> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        TreeFlightLine l;
        if (std::sscanf(line.c_str(),
                        "TreeFlight: frame %d from (%f, %f, %f) drew %d mesh trees, %d billboards, %d detail patches",
                        &l.frame, &l.x, &l.y, &l.z, &l.meshTrees, &l.billboards, &l.patches) == 7)
            lines.push_back(l);
    }
    return lines;
}
} // namespace

TEST(SampleTrees, EachFrameCountsTheMeshTreesBillboardsAndPatchesDrawnAndTheyChangeAsTheCameraFlies)
{
    TemporaryFolder folder;
    const int frames = 10;
    const GameScriptRun run = RunSampleLevel(folder, "--trees", "-frames " + std::to_string(frames) + " -screenshot trees.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // A line for each frame drawn, logged by the next frame's update.
    const std::vector<TreeFlightLine> lines = TreeFlightLines(run.output);
    ASSERT_EQ(lines.size(), size_t(frames)) << run.output;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const TreeFlightLine& line = lines[i];
        EXPECT_EQ(line.frame, int(i) + 1);
        // Where the flight put the camera for that frame: its start in the first.
        const float t = float(line.frame - 1) / float(kSampleFlightFrames);
        EXPECT_NEAR(line.z, kSampleFlightStart[2] + (kSampleFlightEnd[2] - kSampleFlightStart[2]) * t, 1e-2f);
        EXPECT_NEAR(line.y, kSampleFlightStart[1], 1e-2f);
        // Near trees as meshes, far ones as billboards, grass around the camera; a tree is never both.
        EXPECT_GT(line.meshTrees, 0) << "frame " << line.frame;
        EXPECT_GT(line.billboards, 0) << "frame " << line.frame;
        EXPECT_GT(line.patches, 0) << "frame " << line.frame;
        EXPECT_LE(line.meshTrees + line.billboards, kSampleTreeCount) << "frame " << line.frame;
    }
    // Flying into the forest, more trees come near enough to be meshes and fewer stay billboards.
    EXPECT_GT(lines.back().meshTrees, lines.front().meshTrees);
    EXPECT_LT(lines.back().billboards, lines.front().billboards);

    std::ifstream file(folder.File("trees.png"), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ImageBuffer shot;
    ASSERT_TRUE(DecodePNGImage(png.data(), png.size(), shot)) << "no trees.png";
    const auto clear = [](int r, int g, int b) { return r == 49 && g == 77 && b == 121; };
    const auto green = [](int r, int g, int b) { return g > r + 15 && g > b + 15; };
    // The sky above the forest, the forest's green below: the near trees at the bottom, the far
    // billboards towards the horizon.
    EXPECT_GT(ShareOf(shot, 0.0f, 0.0f, 1.0f, 0.15f, clear), 0.99f);
    EXPECT_GT(ShareOf(shot, 0.0f, 0.45f, 1.0f, 0.6f, green), 0.8f);
    EXPECT_GT(ShareOf(shot, 0.0f, 0.85f, 1.0f, 1.0f, green), 0.8f);
}
} // namespace ovrintest
