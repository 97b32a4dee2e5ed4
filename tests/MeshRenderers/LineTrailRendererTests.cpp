// Lines and trails: the strip builder against camera-facing ribbons computed with GLM, what a line
// draws through the device's dynamic buffer, and trails ageing out by the monotonic clock.

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshRenderers/LineRenderer.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The ribbon as a GLM user would build it: points in camera space, each pushed sideways across the
// segment direction by half the width at its place along the line.
std::vector<glm::vec3> GlmRibbon(const glm::mat4& view, const std::vector<glm::vec3>& points, float startWidth,
                                 float endWidth)
{
    // Needs at least two points, because t divides by n - 1. Each point yields two vertices, the
    // minus side first, which is the order the strip builder is compared against.
    std::vector<glm::vec3> out;
    const size_t n = points.size();
    // Lives outside the loop so that the last point, which has no next one, reuses the direction
    // of the segment before it.
    glm::vec3 direction(0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        const float t = float(i) / float(n - 1);
        const glm::vec3 v = glm::vec3(view * glm::vec4(points[i], 1.0f));
        if (i + 1 < n)
            direction = v - glm::vec3(view * glm::vec4(points[i + 1], 1.0f));
        // In camera space the eye is at the origin, so v is also the line of sight. The cross
        // product is perpendicular to both that line and the segment, and keeping only x and y
        // moves the vertices sideways without changing their depth.
        const glm::vec3 across = glm::cross(v, direction);
        glm::vec2 side(across.x, across.y);
        // Normalizing a zero vector would give NaN, so coincident points or a segment seen end-on
        // get no sideways push.
        side = glm::length(side) > 0.0f ? glm::normalize(side) : glm::vec2(0.0f);
        // For widths 1 to 3 over four points, the second point has t = 1/3, a width of about 1.667
        // and a half width of about 0.833.
        const float half = 0.5f * glm::mix(startWidth, endWidth, t);
        out.push_back(v - glm::vec3(side * half, 0.0f));
        out.push_back(v + glm::vec3(side * half, 0.0f));
    }
    return out;
}

TEST(LineStrip, VerticesAreTheCameraFacingRibbonGlmComputes)
{
    const glm::mat4 view = glm::lookAt(glm::vec3(3, 4, -6), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
    const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 2, 0.5f}, {2, 2, -1}, {4, 0, 0}};
    LineParameters parameters;
    // Sixteen floats copied as they are, which works because both matrix types store them in the
    // same column order.
    std::memcpy(parameters.viewMatrix.GetPtr(), glm::value_ptr(view), 64);
    parameters.startWidth = 1.0f;
    parameters.endWidth = 3.0f;
    parameters.startColor = ColorRGBA32(255, 0, 0, 255);
    parameters.endColor = ColorRGBA32(0, 0, 255, 51);
    std::vector<LineStripVertex> strip(points.size() * 2);
    // Starts inside out, with huge minimums and tiny maximums, so the first point replaces all six
    // values.
    float bounds[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    parameters.outVertices = reinterpret_cast<uint8_t*>(strip.data());
    parameters.boundsAccumulator = bounds;
    std::vector<Vector3f> ours;
    for (const glm::vec3& p : points)
        ours.emplace_back(p.x, p.y, p.z);
    BuildLineStrip(parameters, ours.data(), int(ours.size()));

    const std::vector<glm::vec3> expected = GlmRibbon(view, points, 1.0f, 3.0f);
    for (size_t i = 0; i < strip.size(); ++i)
    {
        EXPECT_NEAR(strip[i].position.x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(strip[i].position.y, expected[i].y, 1e-5) << i;
        EXPECT_NEAR(strip[i].position.z, expected[i].z, 1e-5) << i;
        // The integer division i / 2 gives both vertices of a point the same u: vertices 2 and 3
        // both get 1/3.
        EXPECT_FLOAT_EQ(strip[i].u, float(i / 2) / 3.0f) << i;
        EXPECT_EQ(strip[i].v, i % 2 == 0 ? 1.0f : 0.0f) << i;
    }
    // The half widths run 0.5 to 1.5; colours from red to translucent blue.
    EXPECT_NEAR(glm::distance(expected[0], expected[1]), 1.0f, 1e-5);
    EXPECT_NEAR(glm::distance(expected[6], expected[7]), 3.0f, 1e-5);
    EXPECT_EQ(strip[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(strip[7].color, ColorRGBA32(0, 0, 255, 51));
    // Red is 255 * 2/3 = 170, blue 255 / 3 = 85, and alpha falls by a third of 204, from 255 to
    // 187.
    EXPECT_EQ(strip[2].color, ColorRGBA32(170, 0, 85, 187)) << "a third of the way, rounded";
    // Three minimums, then three maximums, of the points as they were passed in: neither the view
    // transform nor the ribbon's width enters the bounds.
    EXPECT_EQ(std::vector<float>(bounds, bounds + 6), (std::vector<float>{0, 0, -1, 4, 2, 0.5f}));
}

TEST(LineStrip, TheColourTableEndsJustShortOfItsLastColourAndCoincidentPointsGiveNoWidth)
{
    TrailGradient gradient;
    // Red climbs 0, 60, 120, 180, 240 while blue falls by the same steps, so rounding is tested in
    // both directions.
    for (int i = 0; i < 5; ++i)
        gradient.colors[i] = ColorRGBA32(uint8_t(i * 60), 0, uint8_t(240 - i * 60), 255);
    LineParameters parameters;
    parameters.gradientColors = &gradient;
    // The first two points coincide, so only the first section has no direction; the second
    // already takes its direction from the segment to the third point.
    const Vector3f points[3] = {{0, 0, 5}, {0, 0, 5}, {1, 0, 5}};
    LineStripVertex strip[6];
    parameters.outVertices = reinterpret_cast<uint8_t*>(strip);
    BuildLineStrip(parameters, points, 3);
    // t = 1: segment 3, fraction 255: 180 + 60 * 255 / 256.
    EXPECT_EQ(strip[5].color, ColorRGBA32(239, 0, 1, 255));
    EXPECT_EQ(strip[0].color, gradient.colors[0]);
    EXPECT_EQ(strip[0].position, strip[1].position) << "a zero direction gives a zero-width section";
}

class LineTrailTest : public ::testing::Test
{
protected:
    // The render manager has to exist before it can be given a camera. The eye stands at z = -10
    // without rotation, so x and y offsets in the world keep their size in camera space.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
        InitRenderManager();
        GameObject& eye = scene.MakeActive("Eye");
        eye.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, -10));
        camera = &scene.AddComponent<Camera>(eye);
        GetRenderManagerPtr()->SetCurrentCamera(camera);
    }
    // The current camera belongs to the scene, which is destroyed after this, so the manager has
    // to let go of it first.
    void TearDown() override
    {
        GetRenderManagerPtr()->SetCurrentCamera(nullptr);
        SetCurrentGfxDevice(m_Previous);
    }
    // The strip the last draw wrote into the dynamic buffer.
    std::vector<LineStripVertex> Drawn() const
    {
        // Sized by the count from the last release. A draw that is skipped leaves the count and
        // the data as they were, so tests that expect no output reset the count first.
        std::vector<LineStripVertex> strip(device.dynamicVBO.releasedVertices);
        std::memcpy(strip.data(), device.dynamicVBO.vertices.data(), strip.size() * sizeof(LineStripVertex));
        return strip;
    }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;
    Camera* camera = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
};

TEST_F(LineTrailTest, ALineDrawsTwoVerticesAPointAndFollowsItsObjectOnlyInLocalSpace)
{
    GameObject& object = scene.MakeActive("Line");
    LineRenderer& line = scene.AddComponent<LineRenderer>(object);
    // The line's default points are enough for the first draw: four vertices mean two points.
    line.Reset();
    VertexChannelAssigns channels;
    line.Render(0, channels);
    // A strip of the chunk's own vertices: the line writes no indices for an indexed strip to read.
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(),
                         "DynamicVBO::GetChunk 13 4 0 " + std::to_string(kDynamicDrawStrip)),
              1);
    std::vector<LineStripVertex> strip = Drawn();
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_EQ((std::vector<float>{strip[0].u, strip[1].u, strip[2].u, strip[3].u}), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ((std::vector<float>{strip[0].v, strip[1].v, strip[2].v, strip[3].v}), (std::vector<float>{1, 0, 1, 0}));
    // Kept as the reference for the moves below; the camera stays still, so a difference can come
    // only from the object.
    const Vector3f world = strip[0].position;

    object.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 3, 0));
    line.Render(0, channels);
    EXPECT_EQ(Drawn()[0].position, world) << "world-space points stay";
    line.SetUseWorldSpace(false);
    line.Render(0, channels);
    EXPECT_NEAR(Drawn()[0].position.y, world.y + 3, 1e-5) << "local points move with the object";

    line.SetPositions({Vector3f(0, 0, 0)});
    // Without this the four vertices of the previous draw would still be counted and hide the fact
    // that nothing was drawn.
    device.dynamicVBO.releasedVertices = 0;
    line.Render(0, channels);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 0u) << "one point draws nothing";
    device.dynamicVBO.chunkSucceeds = false;
    // Two points again, so a refused chunk is the only reason left for drawing nothing.
    line.SetPositions({Vector3f(0, 0, 0), Vector3f(1, 0, 0)});
    line.Render(0, channels);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 0u) << "a refused chunk draws nothing";
}

TEST_F(LineTrailTest, ATrailAgesOutByTheClockAndDestroysItsObjectOnceShownAndGone)
{
    // Time moves only through Advance, which makes the ages of the points independent of how fast
    // the test runs.
    ovrintest::ManualClock clock;
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetGameManagerSlot(kTimeManagerSlot, time);
    DelayedCallManager* delayed = CreateObjectFromCode<DelayedCallManager>();
    SetGameManagerSlot(kDelayedCallManagerSlot, delayed);

    GameObject& object = scene.MakeActive("Comet");
    TrailRenderer& trail = scene.AddComponent<TrailRenderer>(object);
    trail.Reset();
    trail.SetTime(1.0f);
    trail.SetAutodestruct(true);
    // Kept as a number because the object is expected to be destroyed, after which only a lookup
    // by ID can tell whether it is gone.
    const int32_t objectID = object.GetInstanceID();
    Transform& transform = *object.QueryComponent<Transform>();
    // The order within a frame matters: the clock advances, the time manager picks it up, the
    // trail adds or drops points by that time, and the delayed calls run last so that a
    // destruction requested by the trail happens in the same frame. The loop that waits for the
    // end checks the object's ID before each call, so this does not run once the trail is gone.
    auto frame = [&](double seconds) {
        ovrintest::ManualClock::Advance(seconds);
        time->Update();
        if (TrailRenderer* alive = ResolveInstanceIDAs<TrailRenderer>(trail.GetInstanceID()))
            alive->UpdateSceneMembership();
        delayed->Update(kRunDynamicFrameRate);
    };
    // Steps of one unit are well above the minimum distance, so each of the three frames leaves a
    // point.
    for (int i = 0; i < 3; ++i)
    {
        transform.SetLocalPosition(Vector3f(float(i), 0, 0));
        frame(0.1);
    }
    EXPECT_EQ(trail.GetPoints().size(), 3u);
    transform.SetLocalPosition(Vector3f(2.05f, 0, 0)); // less than the minimum distance: no point
    frame(0.1);
    ASSERT_EQ(trail.GetPoints().size(), 3u);
    VertexChannelAssigns channels;
    trail.Render(0, channels);
    const std::vector<LineStripVertex> strip = Drawn();
    // Three points give three sections: the head that follows the object takes no section of its
    // own.
    ASSERT_EQ(strip.size(), 6u);
    const Vector3f head = camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(2.05f, 0, 0));
    // The two vertices of a section lie equally far on either side, so their average cancels the
    // width and leaves the centre. The strip is in camera space, hence the matrix applied to the
    // expected head.
    EXPECT_NEAR((strip[0].position.x + strip[1].position.x) / 2, head.x, 1e-5) << "the head sits on the object";
    EXPECT_EQ(strip[0].color, ColorRGBA32(255, 255, 255, 255));

    // Standing still, the points outlive the trail's time one by one; then the object goes.
    for (int i = 0; i < 12 && ResolveInstanceIDAs<GameObject>(objectID) != nullptr; ++i)
        frame(0.1);
    // Twelve frames of 0.1 add up to 1.2 seconds, more than the trail's time of 1, so even the
    // newest point has expired before the loop runs out.
    EXPECT_EQ(ResolveInstanceIDAs<GameObject>(objectID), nullptr);

    // Each slot is emptied before its manager is deleted, so no slot refers to a deleted object.
    SetGameManagerSlot(kDelayedCallManagerSlot, nullptr);
    Object::DeleteObject(delayed);
    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    Object::DeleteObject(time);
}
}
