// The rect transform utility: screen points against a rectangle as screen pixels and through a
// camera, the ancestors' pixel offset, and points and rectangles snapped to a canvas's pixels.

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/UICanvas/RectTransformUtility.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/UICanvas/UICanvasTestClasses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class RectTransformUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 400.0f, 300.0f));
    }

    RectTransform& MakeElement(const char* name, Transform* parent = nullptr)
    {
        return uicanvastest::MakeElement(m_Scene, name, parent);
    }
    // An element whose rectangle covers screen pixels 100 to 200 across and 50 to 150 up.
    RectTransform& MakeScreenSquare()
    {
        RectTransform& rect = MakeElement("square");
        rect.SetPivot(Vector2f(0, 0));
        rect.SetAnchoredPosition(Vector2f(100, 50));
        return rect;
    }
    // A canvas rect transform whose rectangle starts at whole pixels (-100, -50), at the origin.
    RectTransform& MakeCanvasRect()
    {
        RectTransform& canvas = MakeElement("canvas");
        canvas.SetSizeDelta(Vector2f(200, 100));
        return canvas;
    }

    ovrintest::TestScene m_Scene;
};

TEST_F(RectTransformUtilityTest, ScreenPointsWithoutACameraAreScreenPixels)
{
    RectTransform& square = MakeScreenSquare();
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    const Case cases[] = {
        {{150, 100}, true},  {{100, 70}, true},   {{200, 150}, true},  {{100, 50}, true},
        {{99, 70}, false},   {{150, 151}, false}, {{201, 100}, false}, {{150, 49.9f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectangleContainsScreenPoint(&square, c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    EXPECT_TRUE(RectangleContainsScreenPoint(nullptr, Vector2f(-1e9f, 3), nullptr));

    // Turned 45 degrees about its lower left corner: the box's corner is outside the diamond.
    square.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI) / 4));
    EXPECT_TRUE(RectangleContainsScreenPoint(&square, Vector2f(100, 120), nullptr));
    EXPECT_FALSE(RectangleContainsScreenPoint(&square, Vector2f(165, 60), nullptr));

    // A zero-sized rectangle holds only its own point.
    RectTransform& dot = MakeElement("dot");
    dot.SetSizeDelta(Vector2f(0, 0));
    dot.SetAnchoredPosition(Vector2f(10, 20));
    EXPECT_TRUE(RectangleContainsScreenPoint(&dot, Vector2f(10, 20), nullptr));
    EXPECT_FALSE(RectangleContainsScreenPoint(&dot, Vector2f(10, 21), nullptr));
}

TEST_F(RectTransformUtilityTest, ThroughACameraTheRayMustMeetTheRectangleAhead)
{
    GameObject& cameraObject = m_Scene.MakeActive("camera");
    Camera& camera = m_Scene.AddComponent<Camera>(cameraObject);
    // Two units wide at ten ahead: well inside the view, which is 11.5 high there.
    RectTransform& ahead = MakeElement("ahead");
    ahead.SetSizeDelta(Vector2f(2, 2));
    ahead.SetPosition(Vector3f(0, 0, 10));
    RectTransform& behind = MakeElement("behind");
    behind.SetSizeDelta(Vector2f(2, 2));
    behind.SetPosition(Vector3f(0, 0, -10));
    const Vector2f centre(200, 150);
    EXPECT_TRUE(RectangleContainsScreenPoint(&ahead, centre, &camera));
    EXPECT_FALSE(RectangleContainsScreenPoint(&behind, centre, &camera));
    // The screen's corner looks past the rectangle.
    EXPECT_FALSE(RectangleContainsScreenPoint(&ahead, Vector2f(0, 0), &camera));
}

TEST_F(RectTransformUtilityTest, AncestorsOffPixelsContributeTheirRoundingError)
{
    struct Case
    {
        float ancestorX, scale, offset;
    };
    const Case cases[] = {
        {0.49999f, 1, -0.49999f}, {0.5001f, 1, 0.4999f}, {3.0f, 1, 0.0f}, {0.25f, 2, -0.25f}, {0.3f, 2, 0.2f},
    };
    for (const Case& c : cases)
    {
        // Plain transforms hold the local x exactly as set.
        Transform& ancestor = *m_Scene.MakeActive("ancestor").FindTransform();
        Transform& element = *m_Scene.MakeActive("element", ancestor.GetGameObjectPtr()).FindTransform();
        ancestor.SetLocalPosition(Vector3f(c.ancestorX, 0, 0));
        const Vector3f offset = ComputePixelSnapOffset(element, nullptr, c.scale);
        EXPECT_NEAR(offset.x, c.offset, 1e-5f) << c.ancestorX << " at scale " << c.scale;
        EXPECT_EQ(offset.y, 0.0f);
        // The stop transform and everything above it do not count.
        EXPECT_EQ(ComputePixelSnapOffset(element, &ancestor, c.scale).x, 0.0f);
    }
}

TEST_F(RectTransformUtilityTest, PointsAndRectanglesSnapOnScreenCanvasesOnly)
{
    RectTransform& canvas = MakeCanvasRect();
    RectTransform& element = MakeElement("element", &canvas);
    const CanvasPixelGrid overlay{false, 1.0f, &canvas};
    struct Case
    {
        const char* what;
        CanvasPixelGrid grid;
        Vector2f point, snapped;
    };
    const Case cases[] = {
        {"10.4 rounds down", overlay, {10.4f, 3.2f}, {10, 3}},
        {"10.5 rounds up", overlay, {10.5f, -3.5f}, {11, -3}},
        {"two pixels a unit", {false, 2.0f, &canvas}, {10.3f, 0.2f}, {10.5f, 0}},
        {"world space", {true, 1.0f, &canvas}, {10.4f, 3.2f}, {10.4f, 3.2f}},
        {"scale factor 0", {false, 0.0f, &canvas}, {10.4f, 3.2f}, {10.4f, 3.2f}},
        {"no rect transform", {false, 1.0f, nullptr}, {10.4f, 3.2f}, {10.4f, 3.2f}},
    };
    for (const Case& c : cases)
    {
        const Vector2f got = PixelAdjustPoint(c.point, &element, &c.grid);
        EXPECT_NEAR(got.x, c.snapped.x, 1e-4f) << c.what;
        EXPECT_NEAR(got.y, c.snapped.y, 1e-4f) << c.what;
    }
    EXPECT_EQ(PixelAdjustPoint(Vector2f(1.3f, 2), nullptr, &overlay), Vector2f(1.3f, 2));
    EXPECT_EQ(PixelAdjustPoint(Vector2f(1.3f, 2), &element, static_cast<const CanvasPixelGrid*>(nullptr)),
              Vector2f(1.3f, 2));

    // A rectangle (0.3, 0.3, 10.4, 10.4) at the canvas's origin: its edges land on whole pixels.
    const float pivot = -0.3f / 10.4f;
    element.SetPivot(Vector2f(pivot, pivot));
    element.SetSizeDelta(Vector2f(10.4f, 10.4f));
    const Rectf rect = element.GetRect();
    ASSERT_NEAR(rect.x, 0.3f, 1e-5f);
    const Rectf snapped = PixelAdjustRect(&element, &overlay);
    EXPECT_NEAR(snapped.x, 0, 1e-4f);
    EXPECT_NEAR(snapped.y, 0, 1e-4f);
    EXPECT_NEAR(snapped.width, 11, 1e-4f);
    EXPECT_NEAR(snapped.height, 11, 1e-4f);
    const CanvasPixelGrid world{true, 1.0f, &canvas};
    EXPECT_EQ(PixelAdjustRect(&element, &world).width, rect.width);
    EXPECT_EQ(PixelAdjustRect(nullptr, &overlay).width, 0.0f);
    EXPECT_EQ(PixelAdjustRect(&element, static_cast<Canvas*>(nullptr)).x, rect.x);

    // A canvas answers its own grid; a new one draws in the world, so nothing snaps.
    Canvas& made = m_Scene.AddComponent<Canvas>(*canvas.GetGameObjectPtr());
    const CanvasPixelGrid described = DescribeCanvasPixelGrid(made);
    EXPECT_EQ(described.rectTransform, &canvas);
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.4f, 3.2f), &element, &made), Vector2f(10.4f, 3.2f));
}

// A singular element matrix (scale 0) sends the point through the zero inverse: the zero point.
TEST_F(RectTransformUtilityTest, ADegenerateElementSnapsToTheZeroPoint)
{
    RectTransform& canvas = MakeCanvasRect();
    RectTransform& element = MakeElement("element", &canvas);
    element.SetLocalScale(Vector3f(0, 0, 0));
    const CanvasPixelGrid overlay{false, 1.0f, &canvas};
    const Vector2f got = PixelAdjustPoint(Vector2f(4.4f, 5.6f), &element, &overlay);
    EXPECT_EQ(got, Vector2f(0, 0));
}
}
