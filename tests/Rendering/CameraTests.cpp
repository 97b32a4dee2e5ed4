// Camera matrices, rects and conversions against GLM for a table of cameras; loading and saving;
// the consistency repair.

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Pipeline.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// About 84 times the relative step of a float, 1.19e-7, which leaves room for the rounding of a
// chain of float matrix products compared with double results.
constexpr double kRelative = 1e-5;

::testing::AssertionResult NearRelative(double expected, double actual, double scale = 1.0)
{
    // The scale is a floor for the tolerance, so an expected value near zero is not held to an
    // impossible precision. With scale 1024 and 300 expected, 0.01024 is allowed; with the default
    // scale it is 0.003.
    const double tolerance = kRelative * std::max(scale, std::fabs(expected));
    if (std::fabs(expected - actual) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual << " (tolerance "
                                         << tolerance << ")";
}

void ExpectMatrixNear(const glm::dmat4& expected, const Matrix4x4f& actual, const char* what)
{
    // Each element against the largest element of its matrix: the entries are of mixed scales.
    double scale = 1.0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            scale = std::max(scale, std::fabs(expected[c][r]));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(NearRelative(expected[c][r], actual[c * 4 + r], scale)) << what << " [" << c * 4 + r << "]";
}

// One row of the table, read twice: MakeCamera turns it into engine objects and MakeReference into
// GLM results, so the two share nothing but the row and its rotation. The viewport is in fractions
// of the target.
struct CameraCase
{
    const char* name;
    bool orthographic;
    float fov;
    float size;
    float zNear;
    float zFar;
    Rectf viewport;
    int targetWidth; // 0: the window
    int targetHeight;
    glm::dvec3 position;
    // Need not have length 1, as Rotation normalizes it, but must not be zero.
    glm::dvec3 axis;
    double angleDegrees;
};

// A near plane of -5 is possible in the orthographic row because that projection does not divide
// by depth.
const CameraCase kCameraCases[] = {
    {"perspective", false, 60.0f, 5.0f, 0.3f, 1000.0f, Rectf(0, 0, 1, 1), 0, 0, {1, 2, -10}, {0, 1, 0}, 30},
    {"wide perspective", false, 100.0f, 5.0f, 0.01f, 50.0f, Rectf(0, 0, 1, 1), 0, 0, {0, 0, 0}, {1, 1, 0}, -45},
    {"orthographic", true, 60.0f, 4.0f, -5.0f, 20.0f, Rectf(0, 0, 1, 1), 0, 0, {3, -1, 2}, {0, 0, 1}, 90},
    {"off-centre rect", false, 45.0f, 5.0f, 1.0f, 200.0f, Rectf(0.25f, 0.1f, 0.5f, 0.6f), 0, 0, {-4, 5, 6},
     {1, 0, 0}, 20},
    {"half rect orthographic", true, 60.0f, 10.0f, 0.3f, 100.0f, Rectf(0.5f, 0, 0.5f, 1), 0, 0, {0, 10, 0},
     {1, 0, 0}, 90},
    {"render texture", false, 75.0f, 5.0f, 0.5f, 300.0f, Rectf(0, 0, 1, 1), 512, 256, {2, 2, 2}, {0, 1, 1}, 60},
    {"render texture part", false, 30.0f, 5.0f, 0.3f, 80.0f, Rectf(0.1f, 0.2f, 0.5f, 0.5f), 300, 200, {0, 1, -3},
     {0, 1, 0}, 180},
};

glm::dquat Rotation(const CameraCase& c)
{
    return glm::angleAxis(glm::radians(c.angleDegrees), glm::normalize(c.axis));
}

Quaternionf ToEngine(const glm::dquat& q)
{
    // GLM's parts are passed by name, so the order in which GLM stores them does not matter; the
    // engine's constructor takes w last.
    return Quaternionf(float(q.x), float(q.y), float(q.z), float(q.w));
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // MakeReference repeats these 1024 and 768 for cameras without a texture, so the two
        // places have to change together. The rect belongs to the shared render manager, hence the
        // 128 by 128 set in TearDown.
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    }
    void TearDown() override { RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f)); }

    // Sets field of view and orthographic size whichever kind the row asks for; the camera has to
    // ignore the one that does not apply. The aspect is not set, so the camera must work it out
    // from the viewport and the target.
    Camera& MakeCamera(const CameraCase& c)
    {
        GameObject& gameObject = m_Scene.MakeActive(c.name);
        Transform* transform = gameObject.FindTransform();
        transform->SetPosition(Vector3f(float(c.position.x), float(c.position.y), float(c.position.z)));
        transform->SetRotation(ToEngine(Rotation(c)));
        Camera& camera = m_Scene.AddComponent<Camera>(gameObject);
        camera.SetOrthographic(c.orthographic);
        camera.SetFieldOfView(c.fov);
        camera.SetOrthographicSize(c.size);
        camera.SetNear(c.zNear);
        camera.SetFar(c.zFar);
        if (c.targetWidth != 0)
        {
            RenderTexture& texture = m_Scene.MakeDetached<RenderTexture>();
            texture.SetWidth(c.targetWidth);
            texture.SetHeight(c.targetHeight);
            camera.SetTargetTexture(&texture);
        }
        camera.SetNormalizedViewportRect(c.viewport);
        return camera;
    }

    ovrintest::TestScene m_Scene;
};

// The references GLM gives for a case, in double precision.
struct Reference
{
    glm::dmat4 projection;
    glm::dmat4 view;
    glm::dvec4 viewport; // rounded pixel rect
    glm::dvec3 position;
    glm::dvec3 forward;
};

// Computes what the camera should return from the row alone; the camera itself is asked just for
// its aspect, which is checked, not used.
Reference MakeReference(const CameraCase& c, Camera& camera)
{
    Reference ref;
    const double width = c.targetWidth != 0 ? c.targetWidth : 1024.0;
    const double height = c.targetWidth != 0 ? c.targetHeight : 768.0;
    // The pixel rect: the viewport fractions of the target, clipped to it.
    const double x0 = std::max(0.0, double(c.viewport.x) * width);
    const double y0 = std::max(0.0, double(c.viewport.y) * height);
    const double x1 = std::min(width, double(c.viewport.x + c.viewport.width) * width);
    const double y1 = std::min(height, double(c.viewport.y + c.viewport.height) * height);
    // Taken from the rect before rounding. The off-centre row gives 512 / 460.8 = 1.1111, while
    // the rounded 512 / 461 = 1.1106 would miss the tolerance.
    const double aspect = (x1 - x0) / (y1 - y0);
    EXPECT_TRUE(NearRelative(aspect, camera.GetAspect()));
    // The orthographic size is half the height: size 4 at an aspect of 4 / 3 spans -4 to 4
    // vertically and -5.33 to 5.33 horizontally. For a perspective camera the field of view is the
    // vertical angle, as GLM takes it.
    if (c.orthographic)
        ref.projection = glm::ortho(-c.size * aspect, c.size * aspect, -double(c.size), double(c.size), double(c.zNear),
                                    double(c.zFar));
    else
        ref.projection = glm::perspective(glm::radians(double(c.fov)), aspect, double(c.zNear), double(c.zFar));
    const glm::dmat4 model = glm::translate(glm::dmat4(1.0), c.position) * glm::mat4_cast(Rotation(c));
    // The engine's camera looks along its local +z, GLM's projections along -z, so z is flipped
    // after the world has been brought into camera space. A point 5 ahead gets view z = -5.
    ref.view = glm::scale(glm::dmat4(1.0), glm::dvec3(1, 1, -1)) * glm::inverse(model);
    // The edges are rounded, not the size, and the size is their difference. In the off-centre row
    // y runs from 76.8 to 537.6, giving 77 and 538 - 77 = 461.
    const double rx = std::floor(x0 + 0.5), ry = std::floor(y0 + 0.5);
    ref.viewport = glm::dvec4(rx, ry, std::floor(x1 + 0.5) - rx, std::floor(y1 + 0.5) - ry);
    ref.position = c.position;
    ref.forward = glm::mat3_cast(Rotation(c)) * glm::dvec3(0, 0, 1);
    return ref;
}
}

TEST_F(CameraTest, MatricesRectsAndConversionsMatchGLMForEachCamera)
{
    for (const CameraCase& c : kCameraCases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(c);
        const Reference ref = MakeReference(c, camera);
        ExpectMatrixNear(ref.projection, camera.GetProjectionMatrix(), "projection");
        ExpectMatrixNear(ref.view, camera.GetWorldToCameraMatrix(), "world to camera");
        ExpectMatrixNear(glm::inverse(ref.view), camera.GetCameraToWorldMatrix(), "camera to world");
        ExpectMatrixNear(ref.projection * ref.view, camera.GetWorldToClipMatrix(), "world to clip");
        Matrix4x4f clipToWorld;
        ASSERT_TRUE(camera.GetWorldToClipMatrix().InvertGeneral(clipToWorld));
        ExpectMatrixNear(glm::inverse(ref.projection * ref.view), clipToWorld, "clip to world");

        const RectInt pixels = RoundRectToIntRect(camera.ComputePixelRect(true));
        EXPECT_EQ(pixels, (RectInt{int(ref.viewport.x), int(ref.viewport.y), int(ref.viewport.z), int(ref.viewport.w)}));

        // Points in front of the camera, projected and brought back.
        const glm::dvec3 up = glm::mat3_cast(Rotation(c)) * glm::dvec3(0, 1, 0);
        const glm::dvec3 right = glm::mat3_cast(Rotation(c)) * glm::dvec3(1, 0, 0);
        // Offsets run along the camera's right, up and forward, so z is the distance along the
        // view whatever the rotation; the three z values are positive and thus in front.
        for (const glm::dvec3 offset : {glm::dvec3(0, 0, 5), glm::dvec3(1, -0.5, 7), glm::dvec3(-2, 1.5, 12)})
        {
            const glm::dvec3 world = ref.position + right * offset.x + up * offset.y + ref.forward * offset.z;
            const glm::dvec3 window = glm::project(world, ref.view, ref.projection, ref.viewport);
            const Vector3f screen = camera.WorldToScreenPoint(Vector3f(float(world.x), float(world.y), float(world.z)));
            EXPECT_TRUE(NearRelative(window.x, screen.x, 1024.0));
            EXPECT_TRUE(NearRelative(window.y, screen.y, 1024.0));
            // The engine returns the distance along the view as z, not the 0 to 1 depth that
            // glm::project gives.
            EXPECT_TRUE(NearRelative(offset.z, screen.z));

            const Vector3f viewport = camera.WorldToViewportPoint(Vector3f(float(world.x), float(world.y), float(world.z)));
            const Rectf rect = camera.ComputePixelRect(true);
            // Screen positions use the rounded rect and viewport fractions the unrounded one; in
            // the off-centre row the height divided by is 460.8, not 461.
            EXPECT_TRUE(NearRelative((window.x - rect.x) / rect.width, viewport.x));
            EXPECT_TRUE(NearRelative((window.y - rect.y) / rect.height, viewport.y));

            // Back from the screen at the same distance: GLM unprojects the window point at the depth
            // the camera uses, and the distance along the view gives the point.
            const glm::dvec3 onPlane = glm::unProject(glm::dvec3(window.x, window.y, (0.95 + 1.0) / 2.0), ref.view,
                                                      ref.projection, ref.viewport);
            const glm::dvec3 v = onPlane - ref.position;
            const double along = glm::dot(ref.forward, v);
            // The unprojected point lies on the right line but at another distance. Orthographic
            // lines run parallel to the view, so the point is slid along forward; perspective
            // lines meet at the camera, so the vector from it is scaled. With along = 4 and an
            // offset of 5 the factor is 1.25.
            const glm::dvec3 expected = c.orthographic ? onPlane + ref.forward * (offset.z - along)
                                                       : ref.position + v * (offset.z / along);
            const Vector3f back = camera.ScreenToWorldPoint(Vector3f(float(window.x), float(window.y), float(offset.z)));
            // Indexes x, y and z as consecutive floats, which relies on the vector's layout. Scale
            // 20 allows at least 0.0002 units.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_TRUE(NearRelative(expected[axis], (&back.x)[axis], 20.0)) << "axis " << axis;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_TRUE(NearRelative(world[axis], (&back.x)[axis], 20.0)) << "round trip axis " << axis;
        }

        // A ray through the rect's centre starts on the near plane and runs along the view.
        const glm::dvec3 nearPoint = glm::unProject(
            glm::dvec3(ref.viewport.x + ref.viewport.z / 2, ref.viewport.y + ref.viewport.w / 2, 0.975), ref.view,
            ref.projection, ref.viewport);
        const Ray ray = camera.ScreenPointToRay(float(ref.viewport.x + ref.viewport.z / 2),
                                                float(ref.viewport.y + ref.viewport.w / 2));
        const glm::dvec3 direction = c.orthographic ? ref.forward : glm::normalize(nearPoint - ref.position);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(NearRelative(direction[axis], (&ray.direction.x)[axis])) << "ray axis " << axis;
        const double nearAlong = glm::dot(ref.forward, nearPoint - ref.position);
        // Slides the unprojected point along its ray until its distance along the view is zNear.
        // In the orthographic row with near -5 the ray starts 5 units behind the camera.
        const glm::dvec3 origin = c.orthographic ? nearPoint + ref.forward * (double(c.zNear) - nearAlong)
                                                 : ref.position + (nearPoint - ref.position) * (double(c.zNear) / nearAlong);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(NearRelative(origin[axis], (&ray.origin.x)[axis], 20.0)) << "ray origin " << axis;

        // Each frustum plane holds the four corners GLM unprojects onto it, and its normal points in.
        Plane planes[kPlaneFrustumCount];
        ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
        const glm::dmat4 clipToWorldRef = glm::inverse(ref.projection * ref.view);
        // The inverse of a perspective projection leaves w different from 1, so the division is
        // needed to return to world space.
        auto corner = [&](double x, double y, double z) {
            const glm::dvec4 p = clipToWorldRef * glm::dvec4(x, y, z, 1.0);
            return glm::dvec3(p) / p.w;
        };
        const glm::dvec3 inside = corner(0.1, -0.1, 0.0);
        for (int plane = 0; plane < kPlaneFrustumCount; ++plane)
        {
            // Relies on the planes coming in pairs by axis, the -1 side first: plane 3 has axis 1
            // and side +1, the top.
            const int axis = plane / 2;
            const double side = plane % 2 == 0 ? -1.0 : 1.0;
            const Plane& p = planes[plane];
            for (double a : {-1.0, 1.0})
                for (double b : {-1.0, 1.0})
                {
                    glm::dvec3 ndc;
                    // Fixes the plane's own axis and spreads a and b over the other two. For plane
                    // 3 that is y = 1, z = a, x = b.
                    ndc[axis] = side;
                    ndc[(axis + 1) % 3] = a;
                    ndc[(axis + 2) % 3] = b;
                    const glm::dvec3 w = corner(ndc.x, ndc.y, ndc.z);
                    const double distance = p.normal.x * w.x + p.normal.y * w.y + p.normal.z * w.z + p.distance;
                    // The far plane is the difference of two nearly equal rows of a float matrix:
                    // its precision is about 1e-4 of the far distance, whatever computes it.
                    const double scale = std::max({1.0, std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)}) *
                                         (plane == kPlaneFrustumFar ? 100.0 : 1.0);
                    // The far plane's extra factor of 100 allows a thousandth of the corner's
                    // largest coordinate, the other planes a hundred-thousandth.
                    EXPECT_TRUE(NearRelative(0.0, distance, scale)) << "plane " << plane;
                }
            // Positive on the inner side: a plane with all its signs reversed would pass the
            // corner test above and is caught here.
            EXPECT_GT(p.normal.x * inside.x + p.normal.y * inside.y + p.normal.z * inside.z + p.distance, 0.0f)
                << "plane " << plane;
        }
    }
}

TEST_F(CameraTest, PixelRectFollowsTheViewportWithinTheWindow)
{
    Camera& camera = m_Scene.AddComponent<Camera>(m_Scene.MakeActive("camera"));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(camera.ComputePixelRect(true), Rectf(512.0f, 0.0f, 512.0f, 768.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 512.0f / 768.0f);
    // Spans -512 to 512 before clipping; the part left of the window is cut off, leaving 0 to 512.
    camera.SetNormalizedViewportRect(Rectf(-0.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera.ComputePixelRect(true), Rectf(0.0f, 0.0f, 512.0f, 768.0f));

    // The window's offset counts unless asked to leave it out; a new window size reaches the aspect.
    RenderManagerInstance().SetWindowRect(Rectf(10.0f, 20.0f, 400.0f, 100.0f));
    // The viewport still starts at -0.5: of -200 to 200 the right half remains, and the window's
    // 10 and 20 are added after clipping. The aspect follows as 200 / 100.
    EXPECT_EQ(camera.ComputePixelRect(false), Rectf(10.0f, 20.0f, 200.0f, 100.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    // A set aspect no longer follows the window; computed, it would be 400 / 100 = 4 after the
    // next resize.
    camera.SetAspect(3.0f);
    RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 100.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 3.0f);
}

// A script may destroy the render texture whose buffers a camera draws into: the camera then
// measures and draws by the window, as with no buffers of a texture.
TEST_F(CameraTest, ACameraWhoseBufferTextureWasDestroyedFallsBackToTheWindow)
{
    Camera& camera = m_Scene.AddComponent<Camera>(m_Scene.MakeActive("camera"));
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetWidth(64);
    texture->SetHeight(32);
    void* color = nullptr;
    camera.SetTargetBuffers(texture, 1, &color, nullptr);
    EXPECT_EQ(camera.ComputePixelRect(true), Rectf(0.0f, 0.0f, 64.0f, 32.0f));
    Object::DeleteObject(texture);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_EQ(camera.ComputePixelRect(true), Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    camera.SetCurrentTargetTexture(nullptr);
    EXPECT_EQ(camera.ComputeTargetPixelRect(), Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
}

TEST_F(CameraTest, ExplicitMatricesStayUntilReset)
{
    Camera& camera = m_Scene.AddComponent<Camera>(m_Scene.MakeActive("camera"));
    Matrix4x4f custom;
    custom.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 2.0f, 9.0f);
    camera.SetProjectionMatrix(custom);
    // Has no effect on the explicit matrix but is remembered: the projection computed after the
    // reset uses 20 degrees.
    camera.SetFieldOfView(20.0f);
    EXPECT_TRUE(camera.GetProjectionMatrix().ApproximatelyEqual(custom, 1e-7f));
    // The planes are recovered from the matrix, 2 and 9, not from the camera's own near and far.
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-5f);
    EXPECT_NEAR(camera.GetProjectionFar(), 9.0f, 1e-4f);
    camera.ResetProjectionMatrix();
    Matrix4x4f expected;
    expected.SetPerspective(20.0f, camera.GetAspect(), camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(camera.GetProjectionMatrix().ApproximatelyEqual(expected, 1e-6f));
}

TEST_F(CameraTest, PointInTheCameraPlaneHasNoScreenPosition)
{
    GameObject& gameObject = m_Scene.MakeActive("camera");
    Camera& camera = m_Scene.AddComponent<Camera>(gameObject);
    bool inFront = true;
    // With z = 0 the point lies in the plane through the camera, where a perspective divide would
    // be by zero; the call reports it through inFront and returns a zero vector.
    const Vector3f screen = camera.WorldToScreenPoint(Vector3f(3.0f, 2.0f, 0.0f), &inFront);
    EXPECT_FALSE(inFront);
    EXPECT_EQ(screen, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraTest, ConsistencyRepairsNearFarAndPath)
{
    struct Case
    {
        bool orthographic;
        float zNear, zFar;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // A perspective near is raised to 0.01 and an orthographic one kept. A far plane not beyond
    // the near becomes near + 0.01, so 0.3 and 0 give 0.31. Paths are clamped to -1 through 2, so
    // 7 becomes 2 and -5 becomes -1.
    const Case cases[] = {
        {false, 0.001f, 100.0f, 7, 0.01f, 100.0f, 2},
        {true, 0.001f, 100.0f, -5, 0.001f, 100.0f, -1},
        {false, 0.3f, 0.0f, 1, 0.3f, 0.31f, 1},
        {true, 5.0f, 1.0f, 0, 5.0f, 5.01f, 0},
    };
    for (const Case& c : cases)
    {
        Camera& camera = m_Scene.MakeDetached<Camera>();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.zNear);
        camera.SetFar(c.zFar);
        camera.SetRenderingPathSetting(c.path);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar);
        EXPECT_EQ(camera.GetRenderingPathSetting(), c.expectedPath);
    }
}

TEST_F(CameraTest, SavesAndLoadsEveryFieldInItsLayout)
{
    Camera& source = m_Scene.MakeDetached<Camera>();
    source.SetClearFlags(kCameraClearSolidColor);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNear(0.5f);
    source.SetFar(500.0f);
    source.SetFieldOfView(45.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.0f);
    source.SetDepth(-3.0f);
    source.SetCullingMask(0x00FF00FFu);
    source.SetRenderingPathSetting(2);
    source.SetTargetDisplay(1);
    source.SetHDR(true);
    source.SetUseOcclusionCulling(false);
    source.SetStereoConvergence(4.0f);
    source.SetStereoSeparation(0.5f);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(source);
    // Behaviour (game object reference, enabled byte, alignment), then the camera body.
    const size_t behaviour = ovrintest::WriteObject(m_Scene.MakeDetached<Pipeline>()).size() + 4;
    // The camera's terms add up to 92 bytes, so a field added, dropped or left unaligned shows
    // here even when writing and reading agree with each other.
    EXPECT_EQ(bytes.size(), behaviour + 4 + 16 + 16 + 12 + 4 + 8 + 4 + 4 + 8 + 4 + 4 + 8);

    Camera& loaded = m_Scene.MakeDetached<Camera>();
    ovrintest::ReadObject(loaded, bytes);
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    EXPECT_EQ(loaded.GetClearFlags(), uint32_t(kCameraClearSolidColor));
    EXPECT_EQ(loaded.GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(loaded.GetOrthographic());
    EXPECT_EQ(loaded.GetCullingMask(), 0x00FF00FFu);
    EXPECT_FALSE(loaded.GetUseOcclusionCulling());
    EXPECT_FLOAT_EQ(loaded.GetStereoSeparation(), 0.5f);

    // Data written under the old name of "orthographic" is read into it.
    const RenamedFieldRegistry::OldNames* old = RenamedFieldRegistry::Get()->Find("Camera", "orthographic");
    ASSERT_NE(old, nullptr);
    // The spaces belong to the old name, which has to stay exactly as it is for data stored under
    // it to match.
    EXPECT_EQ(old->count("is ortho graphic"), 1u);
}

TEST_F(CameraTest, ATargetDisplayThatDoesNotExistDisablesTheCamera)
{
    GameObject& gameObject = m_Scene.MakeGameObject("camera");
    Camera& camera = m_Scene.AddComponent<Camera>(gameObject);
    // Set before the object is activated, so that activation is what meets the display; no call
    // here switches the camera off.
    camera.SetTargetDisplay(1);
    gameObject.Activate();
    EXPECT_FALSE(camera.GetEnabled());
}
