// The sample level's physics check (WriteSampleDataFolder --physics) played headless: each of the
// ten boxes logs its landing on the floor's mesh collider with the first contact point, and the
// walker, moved by the sample's native driver, logs each collider it touches once, stands on the
// step on its way and ends beside the wall, slid along it.
#include "Game/Sample/SamplePhysicsCheck.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
struct Point
{
    float x, y, z;
};

// The lines that begin with prefix.
std::vector<std::string> LinesStarting(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// The first "(x, y, z)" after marker in the line.
bool PointAfter(const std::string& line, const std::string& marker, Point& point)
{
    const size_t at = line.find(marker);
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at + marker.size(), "(%f, %f, %f)", &point.x, &point.y, &point.z) == 3;
}
} // namespace

TEST(SamplePhysics, BoxesLandOnTheMeshFloorAndTheWalkerClimbsTheStepAndSlidesAlongTheWall)
{
    TemporaryFolder folder;
    const std::string bundle = folder.File("bundle");
    int status = -1;
    std::string output = RunCommandOutput("ALSOFT_DRIVERS=null '" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle +
                                              "' --physics",
                                          &status);
    ASSERT_EQ(status, 0) << output;
    output = RunCommandOutput("cd '" + folder.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null " +
                                  KeepGLDriverLoaded() + "OVRIN_BUNDLE_PATH='" + bundle + "' OVRIN_USER_DATA_PATH='" +
                                  folder.File("user") + "' '" + TestBinFolder() + "/OvrinPlayer' -headless -frames 90",
                              &status);
    ASSERT_EQ(status, 0) << output;

    // Each box lands once on the floor, the first contact under it.
    for (int i = 0; i < kSamplePhysicsBoxCount; ++i)
    {
        const std::string box = "Box " + std::to_string(i);
        const std::vector<std::string> landings = LinesStarting(output, "CollisionLog: " + box + " hit Plane at ");
        ASSERT_FALSE(landings.empty()) << box << " never landed:\n" << output;
        Point contact{};
        ASSERT_TRUE(PointAfter(landings[0], " at ", contact)) << landings[0];
        const float x = kSamplePhysicsBoxFirst[0] + kSamplePhysicsBoxSpacing * float(i);
        EXPECT_NEAR(contact.x, x, kSamplePhysicsBoxSize) << landings[0];
        EXPECT_NEAR(contact.y, -1.0f, 0.06f) << landings[0];
        EXPECT_NEAR(contact.z, kSamplePhysicsBoxFirst[2], kSamplePhysicsBoxSize) << landings[0];
    }
    EXPECT_EQ(LinesStarting(output, "CollisionLog: ").size(), LinesStarting(output, "CollisionLog: Box ").size());

    // The walker's hits: the floor, the step's edge and the wall's face, each once.
    struct Hit
    {
        const char* collider;
        float normalX, normalY; // the normal's sign on the axes that tell the faces apart
    };
    const Hit hits[] = {{"Plane", 0.0f, 1.0f}, {"Step", -1.0f, 1.0f}, {"Wall", -1.0f, 0.0f}};
    for (const Hit& hit : hits)
    {
        const std::vector<std::string> lines = LinesStarting(output, std::string("ControllerHitLog: Walker hit ") + hit.collider + " ");
        ASSERT_EQ(lines.size(), 1u) << hit.collider << ":\n" << output;
        Point normal{};
        ASSERT_TRUE(PointAfter(lines[0], "normal ", normal)) << lines[0];
        EXPECT_EQ(normal.x < -0.1f ? -1.0f : 0.0f, hit.normalX) << lines[0];
        EXPECT_EQ(normal.y > 0.1f ? 1.0f : 0.0f, hit.normalY) << lines[0];
    }
    EXPECT_EQ(LinesStarting(output, "ControllerHitLog: ").size(), std::size(hits)) << output;

    // Where the driver took it: on the step at frame 10 (its top 0.25 above the floor), then on the
    // floor against the wall, and past the slide further along +z but no further along +x.
    Point onStep{}, atWall{}, slid{};
    const std::vector<std::string> frame10 = LinesStarting(output, "WalkerDriver: frame 10 at ");
    const std::vector<std::string> frame40 = LinesStarting(output, "WalkerDriver: frame 40 at ");
    const std::vector<std::string> frame60 = LinesStarting(output, "WalkerDriver: frame 60 at ");
    ASSERT_TRUE(!frame10.empty() && !frame40.empty() && !frame60.empty()) << output;
    ASSERT_TRUE(PointAfter(frame10[0], " at ", onStep) && PointAfter(frame40[0], " at ", atWall) &&
                PointAfter(frame60[0], " at ", slid));
    const float floorY = -1.0f + 0.5f * kSampleWalkerHeight;
    EXPECT_NEAR(onStep.y, floorY + kSampleStepSize[1], 0.1f) << frame10[0];
    EXPECT_NEAR(atWall.y, floorY, 0.1f) << frame40[0];
    const float wallFace = kSampleWallCenter[0] - 0.5f * kSampleWallSize[0];
    EXPECT_LT(atWall.x, wallFace - kSampleWalkerRadius + 0.01f) << frame40[0];
    EXPECT_GT(atWall.x, wallFace - kSampleWalkerRadius - 0.15f) << frame40[0];
    EXPECT_LT(slid.x, wallFace - kSampleWalkerRadius + 0.01f) << frame60[0];
    EXPECT_GT(slid.z, atWall.z + 0.5f) << frame60[0] << ": slid along the wall";
}
} // namespace ovrintest
