// The sample's physics levels, and its carving level at the end, played headless. The 3D check
// (WriteSampleDataFolder --physics): each of the ten boxes logs its landing on the floor's mesh
// collider with the first contact point, and the walker, moved by the sample's native driver, logs
// each collider it touches once, stands on the step on its way and ends beside the wall, slid along
// it.
#include "Game/Sample/SamplePhysics2D.h"
#include "Game/Sample/SamplePhysicsCheck.h"
#include "Game/Sample/SampleJoints.h"
#include "Game/Sample/SampleNavCarving.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The first "(x, y)" after marker in the line.
bool PointAfter(const std::string& line, const std::string& marker, float& x, float& y)
{
    const size_t at = line.find(marker);
    return at != std::string::npos && std::sscanf(line.c_str() + at + marker.size(), "(%f, %f)", &x, &y) == 2;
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

// The 2D level (WriteSampleDataFolder --physics-2d, SamplePhysics2D.h) for 90 frames: each body logs
// each contact it begins once, both sides of each pair, at the contact's place (the bottom box on
// the floor before the boxes above land on it; the wheels on the floor; the cart, held above it by
// its hinged wheels, touching nothing); the probe's ray hits the top box every frame, first where it
// starts and last on the settled stack; the last frame's shot shows the sprites where the bodies are.
TEST(SamplePhysics2D, TheStackAndTheCartLandAndTheShotShowsTheirSprites)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunSampleLevel(folder, "--physics-2d", "-frames 90 -screenshot physics-2d.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const float box = kSample2DBoxSize, floorY = kSample2DFloorY;
    // Box2D keeps touching shapes about a skin apart: each polygon's radius of 0.01.
    const float skin = 0.02f;
    struct Contact
    {
        const char* body;
        const char* other;
        float x, y; // where the first contact lies: a box's within half a box in x, a wheel's under its centre
    };
    const float cartX = kSample2DCartCenter[0], wheelX = kSample2DWheelOffset[0];
    const Contact contacts[] = {
        {"Box 0", "Floor", kSample2DStackX, floorY},
        {"Box 0", "Box 1", kSample2DStackX, floorY + box},
        {"Box 1", "Box 0", kSample2DStackX, floorY + box},
        {"Box 1", "Box 2", kSample2DStackX, floorY + 2.0f * box},
        {"Box 2", "Box 1", kSample2DStackX, floorY + 2.0f * box},
        {"Wheel 0", "Floor", cartX - wheelX, floorY},
        {"Wheel 1", "Floor", cartX + wheelX, floorY},
    };
    for (const Contact& contact : contacts)
    {
        const std::vector<std::string> lines =
            LinesStarting(run.output, std::string("CollisionLog2D: ") + contact.body + " hit " + contact.other + " at ");
        ASSERT_EQ(lines.size(), 1u) << contact.body << " and " << contact.other << ":\n" << run.output;
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(PointAfter(lines[0], " at ", x, y)) << lines[0];
        const bool wheel = std::string(contact.body).compare(0, 5, "Wheel") == 0;
        EXPECT_NEAR(x, contact.x, wheel ? 0.02f : 0.5f * box + 0.01f) << lines[0];
        EXPECT_NEAR(y, contact.y, 2.0f * skin) << lines[0];
    }
    EXPECT_EQ(LinesStarting(run.output, "CollisionLog2D: ").size(), std::size(contacts)) << run.output;
    // The bottom box lands first, then the boxes above it, from the bottom up.
    const size_t landed = run.output.find("CollisionLog2D: Box 0 hit Floor");
    const size_t second = run.output.find("CollisionLog2D: Box 1 hit Box 0");
    const size_t third = run.output.find("CollisionLog2D: Box 2 hit Box 1");
    EXPECT_LT(landed, second);
    EXPECT_LT(second, third);

    const std::vector<std::string> probes = LinesStarting(run.output, "GroundProbe2D: frame ");
    ASSERT_GE(probes.size(), 90u) << run.output; // the player's first update comes before its counted frames
    for (size_t i = 0; i < probes.size(); ++i)
        ASSERT_EQ(probes[i].rfind("GroundProbe2D: frame " + std::to_string(i + 1) + " hit Box 2 at ", 0), 0u) << probes[i];
    float x = 0.0f, firstTop = 0.0f, lastTop = 0.0f;
    ASSERT_TRUE(PointAfter(probes.front(), " at ", x, firstTop) && PointAfter(probes.back(), " at ", x, lastTop));
    EXPECT_FLOAT_EQ(x, kSample2DStackX);
    const float startTop = kSample2DStackBottomY + float(kSample2DBoxCount - 1) * (box + kSample2DStackGap) + 0.5f * box;
    EXPECT_NEAR(firstTop, startTop, 0.02f) << probes.front();
    // Four contacts below the top, each at most a skin apart.
    EXPECT_GE(lastTop, floorY + 3.0f * box - 0.01f) << probes.back();
    EXPECT_LE(lastTop, floorY + 3.0f * box + 4.0f * skin) << probes.back();

    const std::string mismatch =
        MatchOrWriteGolden(folder.File("physics-2d.png"), SourceDir() + "/tests/Shell/golden/physics-2d.png", folder);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
} // namespace ovrintest

namespace ovrintest
{
// The joints level (WriteSampleDataFolder --joints, SampleJoints.h) for 200 frames: the pushed door's
// hinge breaks once, its script hearing the force (an impulse of at least the break force over one
// fixed step); the car settles on its four wheels at their rest height over the ramp, rolls down it
// and on along the ground at the same height, all four wheels grounded throughout its first 90
// frames; the last frame's shot shows the flag draped from its pole.
TEST(SampleJoints, TheDoorBreaksOffItsHingeAndTheCarRollsDownTheRamp)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunSampleLevel(folder, "--joints", "-frames 200 -screenshot joints.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<std::string> breaks = LinesStarting(run.output, "JointBreakLog: ");
    ASSERT_EQ(breaks.size(), 1u) << run.output;
    float force = 0.0f;
    const std::string prefix = "JointBreakLog: Door broke its joint with force ";
    ASSERT_EQ(breaks[0].rfind(prefix, 0), 0u) << breaks[0];
    ASSERT_EQ(std::sscanf(breaks[0].c_str() + prefix.size(), "%f", &force), 1) << breaks[0];
    EXPECT_GE(force, kSampleDoorBreakForce * 0.02f * 0.999f) << breaks[0];

    std::vector<Point> places;
    for (int frame = 10; frame <= 90; frame += 10)
    {
        const std::vector<std::string> lines =
            LinesStarting(run.output, "CarLog: frame " + std::to_string(frame) + " at ");
        ASSERT_EQ(lines.size(), 1u) << run.output;
        Point at{};
        ASSERT_TRUE(PointAfter(lines[0], " at ", at)) << lines[0];
        EXPECT_NE(lines[0].find(", 4 wheels grounded"), std::string::npos) << lines[0];
        places.push_back(at);
    }
    // On the ramp at frame 20: the car's height over its surface, along the surface's normal.
    const float angle = kSampleRampDegrees / 180.0f * 3.1415927f;
    const float upY = std::cos(angle), upZ = std::sin(angle);
    const float surfaceY = kSampleRampCenter[1] + upY * 0.5f * kSampleRampSize[1];
    const float surfaceZ = kSampleRampCenter[2] + upZ * 0.5f * kSampleRampSize[1];
    const Point onRamp = places[1];
    const float rest = kSampleWheelRadius + kSampleWheelTarget * kSampleWheelTravel;
    EXPECT_NEAR((onRamp.y - surfaceY) * upY + (onRamp.z - surfaceZ) * upZ, rest, 0.03f) << "settled on the ramp";
    // Down the ramp towards -z and on along the ground, riding at the rest height; never sideways.
    const Point last = places.back();
    EXPECT_NEAR(last.y, kSampleGroundCenter[1] + 0.5f * kSampleGroundSize[1] + rest, 0.03f);
    EXPECT_LT(last.z, onRamp.z - 3.0f) << "rolled down";
    for (size_t i = 1; i < places.size(); ++i)
        EXPECT_LT(places[i].z, places[i - 1].z) << "frame " << 10 * (i + 1);
    EXPECT_NEAR(last.x, kSampleRampCenter[0], 0.05f);

    const std::string mismatch =
        MatchOrWriteGolden(folder.File("joints.png"), SourceDir() + "/tests/Shell/golden/joints.png", folder);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
} // namespace ovrintest

namespace ovrintest
{
// The carving level (WriteSampleDataFolder --nav-carving, SampleNavCarving.h): walker A's first leg
// leaves its lane to pass the carving box (a crowd that ignored the hole would walk straight through
// it); once the box has moved off the lane the tile is whole again and the way back is straight.
// Walker B takes the off-mesh link over the trench, the only way to its goal.
TEST(SampleNavigation, AWalkerGoesRoundTheCarvingBoxThenStraightBackAndAnotherCrossesTheLink)
{
    TemporaryFolder folder;
    const GameScriptRun run =
        RunSampleLevel(folder, "--nav-carving", "-frames " + std::to_string(kSampleNavCarvingFrames));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Where the log (its driver's name) puts who (a walker's name, none for the box) every ten frames.
    const auto placesOf = [&](const std::string& log, const std::string& who) {
        std::vector<Point> places;
        for (int frame = kSampleNavLogFrames; frame <= kSampleNavCarvingFrames; frame += kSampleNavLogFrames)
        {
            const std::string prefix = log + ": frame " + std::to_string(frame) + who + " at ";
            const std::vector<std::string> lines = LinesStarting(run.output, prefix);
            Point at{};
            EXPECT_TRUE(lines.size() == 1 && PointAfter(lines[0], " at ", at)) << prefix;
            places.push_back(at);
        }
        return places;
    };
    const std::vector<Point> walkerA = placesOf("NavWalker", std::string(" ") + kSampleWalkerAName);
    const std::vector<Point> walkerB = placesOf("NavWalker", std::string(" ") + kSampleWalkerBName);
    const std::vector<Point> box = placesOf("CarveBoxMover", "");
    ASSERT_FALSE(HasFailure()) << run.output;

    const size_t returnAt = kSampleWalkerAReturnFrame / kSampleNavLogFrames - 1;
    const float lane = kSampleWalkerALane[0][2];
    // The box's hole reaches its half size and the agent's radius from the lane.
    const float blocked = kSampleCarveBoxHalfSize + kSampleNavWalkerRadius;
    float widest = 0.0f;
    for (size_t i = 0; i < returnAt; ++i)
    {
        if (int(i + 1) * kSampleNavLogFrames <= kSampleCarveBoxMoveFrame)
            EXPECT_NEAR(box[i].z, kSampleCarveBoxStart[2], 1e-4f) << "the box blocks the lane on the way out";
        if (std::fabs(walkerA[i].x - kSampleCarveBoxStart[0]) < blocked)
            widest = std::fmax(widest, std::fabs(walkerA[i].z - lane));
    }
    EXPECT_GT(widest, blocked) << run.output;
    EXPECT_NEAR(walkerA[returnAt].x, kSampleWalkerALane[1][0], 0.05f);
    EXPECT_NEAR(walkerA[returnAt].z, kSampleWalkerALane[1][2], 0.05f);
    EXPECT_NEAR(box[returnAt].z, kSampleCarveBoxStart[2] + kSampleCarveBoxStep * kSampleCarveBoxMoveFrames, 1e-3f);
    bool passedTheBox = false;
    for (size_t i = returnAt + 1; i < walkerA.size(); ++i)
    {
        EXPECT_NEAR(walkerA[i].z, lane, 0.05f) << "straight back, frame " << (i + 1) * kSampleNavLogFrames;
        passedTheBox |= std::fabs(walkerA[i].x - kSampleCarveBoxStart[0]) < blocked;
    }
    EXPECT_TRUE(passedTheBox) << run.output;
    EXPECT_NEAR(walkerA.back().x, kSampleWalkerALane[0][0], 0.05f);

    const std::string onLink = std::string(" ") + kSampleWalkerBName + " steps onto the link at ";
    size_t crossings = 0;
    for (const std::string& line : LinesStarting(run.output, "NavWalker: frame "))
        crossings += line.find(onLink) != std::string::npos ? 1 : 0;
    EXPECT_EQ(crossings, 1u) << run.output;
    EXPECT_NEAR(walkerB.back().x, kSampleWalkerBRoute[1][0], 0.05f);
    EXPECT_NEAR(walkerB.back().z, kSampleWalkerBRoute[1][2], 0.05f);
}
} // namespace ovrintest
