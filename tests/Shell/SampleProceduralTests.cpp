// The sample's procedural level (WriteSampleDataFolder --procedural, SampleProcedural.h) played
// headless twice on one user folder: the first run generates the bricks at load and again as
// "$time" moves, and writes the disk cache; the second reads its first output from that cache.
// Each run's last frame shows the mortar's grey for the "$time" of the last output it traced.
#include "Game/Sample/SampleProcedural.h"
#include "Platform/Graphics/PNGFile.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
struct TracedOutput
{
    int frame = 0;
    bool fromCache = false;
    float time = 0.0f;
};

// The trace's lines of the bricks' texture, in order; a line of another form fails the test.
std::vector<TracedOutput> TracedOutputs(const std::string& output)
{
    std::vector<TracedOutput> traced;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("ProceduralTrace: ", 0) != 0)
            continue;
        TracedOutput entry;
        char rest[64] = {};
        if (std::sscanf(line.c_str(), "ProceduralTrace: frame %d Bricks Diffuse arrived ($time %f)", &entry.frame,
                        &entry.time) == 2)
            traced.push_back(entry);
        else if (std::sscanf(line.c_str(), "ProceduralTrace: frame %d Bricks Diffuse came from the %63s", &entry.frame,
                             rest) == 2 &&
                 std::string(rest) == "cache")
        {
            entry.fromCache = true;
            traced.push_back(entry);
        }
        else
            ADD_FAILURE() << "unexpected trace line: " << line;
    }
    return traced;
}

struct Shot
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The shot's pixel at (x, y) is the colour (0 to 1 per channel) within 3 of 255.
void ExpectColorAt(const Shot& shot, int x, int y, const float (&color)[3], const char* what)
{
    const uint8_t* pixel = shot.At(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pixel[c], std::floor(color[c] * 255.0f + 0.5f), 3.0) << what << " at (" << x << ", " << y << "), channel " << c;
}

// One headless run of `frames` frames in the folder, its trace and its last frame checked: outputs
// arrive in order, at later "$time"s, the last late in the run; the screen's centre (the mortar
// between the rows) shows the last output's grey and the quad's four quarter points its bricks.
std::vector<TracedOutput> RunAndCheckBricks(const TemporaryFolder& folder, int frames)
{
    const std::string shotFile = "bricks-" + std::to_string(frames) + ".png";
    const GameScriptRun run =
        RunSampleLevel(folder, "--procedural", "-frames " + std::to_string(frames) + " -screenshot " + shotFile);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<TracedOutput> traced = TracedOutputs(run.output);
    if (traced.empty())
    {
        ADD_FAILURE() << "no output traced:\n" << run.output;
        return traced;
    }
    for (size_t i = 1; i < traced.size(); ++i)
    {
        EXPECT_GT(traced[i].frame, traced[i - 1].frame) << run.output;
        EXPECT_FALSE(traced[i].fromCache) << "only the load's output may come from the cache";
        EXPECT_GT(traced[i].time, traced[i - 1].time) << run.output;
    }
    const float runTime = static_cast<float>(frames) / 30.0f;
    EXPECT_GT(traced.back().time, 0.5f * runTime) << "the mortar follows \"$time\":\n" << run.output;
    EXPECT_LE(traced.back().time, runTime) << run.output;

    Shot shot;
    std::string error;
    if (!ReadPNGFile(folder.File(shotFile), shot.width, shot.height, shot.rgba, error))
    {
        ADD_FAILURE() << error;
        return traced;
    }
    // The quad's half side on the screen: the camera's 60-degree field of view over the quad's distance.
    const float distance = kSampleBricksQuadPosition[2];
    const float half = 0.5f * kSampleBricksQuadSize / (distance * std::tan(30.0f / 180.0f * 3.1415927f)) * 0.5f * shot.height;
    const int centerX = shot.width / 2, centerY = shot.height / 2, quarter = static_cast<int>(0.5f * half);
    const float grey = traced.back().fromCache ? 0.0f : SampleMortarGrey(traced.back().time);
    const float mortar[3] = {grey, grey, grey};
    ExpectColorAt(shot, centerX, centerY, mortar, "mortar");
    for (int dx : {-quarter, quarter})
        for (int dy : {-quarter, quarter})
            ExpectColorAt(shot, centerX + dx, centerY + dy, kSampleBrickColor, "brick");
    return traced;
}
} // namespace

TEST(SampleProcedural, TheBricksMortarFollowsTimeAndTheSecondRunReadsTheCache)
{
    TemporaryFolder folder;
    // The first run: the load waits for the bricks, generated at "$time" 0, then "$time" moves them.
    const std::vector<TracedOutput> first = RunAndCheckBricks(folder, 30);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(first.front().fromCache);
    EXPECT_EQ(first.front().time, 0.0f);
    EXPECT_EQ(first.front().frame, 1) << "shown on the first frame: the load waited for it";

    // The second run, over the cache the first wrote: the load's output is read, not computed.
    const std::vector<TracedOutput> second = RunAndCheckBricks(folder, 90);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(second.front().fromCache);
    EXPECT_EQ(second.front().frame, 1);
    EXPECT_GT(second.size(), 1u) << "animated after the cached output";
}
} // namespace ovrintest
