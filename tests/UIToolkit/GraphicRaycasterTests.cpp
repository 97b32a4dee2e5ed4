// The graphic raycaster: what an overlay, a camera or a world canvas hits under a point, the
// viewport's bounds, undrawn and reversed graphics, a ray along a graphic's plane, and the
// raycaster's priorities.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using ovrinengine::ui::GraphicRaycaster;

// SetUp installs a global screen manager of 800 by 600, the size of the canvas, so on an overlay a
// screen point and a canvas point have the same coordinates. MakeCanvas stores the canvas that
// Graphic() and Draw() then use, so it is called first. Draw() has to follow the graphics and come
// before Hits(), because a graphic without a depth is not hit.
class GraphicRaycasterTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // The manager is a global, so one left from elsewhere is released before the new one goes
        // in.
        ReleaseScreenManager();
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(800, 600);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the screen manager still exists; releasing the
        // manager afterwards leaves none behind for other tests.
        GraphicTest::TearDown();
        ReleaseScreenManager();
    }
    // A canvas of the mode with its raycaster; its rectangle (0, 0, 800, 600) from the origin.
    Ref<GraphicRaycaster> MakeCanvas(RenderMode mode, engine::Vector3 position = engine::Vector3{0, 0, 0})
    {
        Ref<engine::GameObject> go = MakeObject("canvas");
        Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(go->AddComponent(engine::TypeObjectOf<engine::RectTransform>()).Get());
        // Replaces the canvas of an earlier call, so in a loop Graphic() and Draw() work on the
        // newest one.
        m_Canvas = Add<engine::Canvas>(go.Get());
        Native<::Canvas>(m_Canvas.Get())->SetRenderMode(mode);
        // With the pivot in the corner the rectangle extends right and up from its position, which
        // makes its own coordinates run from 0 to 800 and from 0 to 600.
        rect->set_pivot(engine::Vector2{0, 0});
        rect->set_sizeDelta(engine::Vector2{800, 600});
        Ref<engine::Transform>(go->get_transform())->set_position(position);
        return Add<GraphicRaycaster>(go.Get());
    }
    // A graphic of width x height centred on (x, y) of the canvas.
    Ref<PlainGraphic> Graphic(const char* name, float x, float y, float width, float height)
    {
        // MakeGraphicOf anchors at the canvas's corner, so with a centred pivot the anchored
        // position is the graphic's centre: 100 by 100 at (400, 300) covers 350 to 450 across and
        // 250 to 350 up.
        Ref<PlainGraphic> graphic = MakeGraphicOf<PlainGraphic>(name, Ref<engine::GameObject>(m_Canvas->get_gameObject()).Get(),
                                                                width, height, engine::Vector2{0.5f, 0.5f});
        graphic->get_rectTransform()->set_anchoredPosition(engine::Vector2{x, y});
        return graphic;
    }
    // The frame's rebuild, then the canvas's list, which gives each graphic its depth.
    void Draw()
    {
        Frame();
        Native<::Canvas>(m_Canvas.Get())->Prepare();
    }
    tavrec::gc::ScannedVector<RaycastResult> Hits(GraphicRaycaster* raycaster, float x, float y)
    {
        Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
        data->position = engine::Vector2{x, y};
        auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
        results->Add(RaycastResult{}); // what came before: indices go on from it
        raycaster->Raycast(data, results);
        tavrec::gc::ScannedVector<RaycastResult> hits;
        for (int32_t i = 1; i < results->Count(); ++i)
            hits.push_back(results->Get(i));
        return hits;
    }
    static std::string NameOf(const RaycastResult& hit)
    {
        return tavrec::vm::String::ToUtf8(Ref<engine::GameObject>(hit.m_GameObject)->get_name());
    }
    Ref<engine::Camera> MakeCamera(engine::Vector3 position)
    {
        Ref<engine::GameObject> go = MakeObject("camera");
        Ref<engine::Camera> camera = Add<engine::Camera>(go.Get());
        Ref<engine::Transform>(go->get_transform())->set_position(position);
        return camera;
    }

    tavrec::gc::Root<engine::Canvas> m_Canvas;
};

TEST_F(GraphicRaycasterTest, AnOverlayCanvasHitsItsDrawnGraphicsTopmostFirstAtDistanceZero)
{
    Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeScreenSpaceOverlay);
    Native<::Canvas>(m_Canvas.Get())->SetSortingOrder(3);
    Graphic("back", 400, 300, 400, 300);
    Graphic("front", 400, 300, 100, 100);
    Graphic("aside", 100, 100, 50, 50);
    Draw();
    struct Case
    {
        float x, y;
        std::vector<std::string> names;
    };
    // The graphic back covers 200 to 600 by 150 to 450 and front 350 to 450 by 250 to 350, so
    // (400, 300) lies in both, (300, 200) in back alone and (700, 550) in none.
    for (const Case& c : {Case{400, 300, {"front", "back"}}, Case{300, 200, {"back"}}, Case{100, 100, {"aside"}}, Case{700, 550, {}}})
    {
        tavrec::gc::ScannedVector<RaycastResult> hits = Hits(raycaster, c.x, c.y);
        std::vector<std::string> names;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            names.push_back(NameOf(hits[i]));
            EXPECT_EQ(hits[i].distance, 0);
            // The result that Hits() puts in the list beforehand holds index 0, so the first hit
            // has index 1.
            EXPECT_EQ(hits[i].index, static_cast<float>(i + 1));
            EXPECT_EQ(hits[i].sortingOrder, 3);
            EXPECT_EQ(Ref<BaseRaycaster>(hits[i].module).Get(), raycaster.Get());
        }
        EXPECT_EQ(names, c.names) << c.x << ", " << c.y;
    }
    tavrec::gc::ScannedVector<RaycastResult> both = Hits(raycaster, 400, 300);
    ASSERT_EQ(both.size(), 2u);
    // The graphic front was made after back, so it is drawn later and has the greater depth.
    EXPECT_GT(both[0].depth, both[1].depth);
    EXPECT_EQ(raycaster->get_eventCamera().Get(), nullptr);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), 3);
    EXPECT_EQ(raycaster->get_renderOrderPriority(), m_Canvas->get_renderOrder());
}

TEST_F(GraphicRaycasterTest, TheViewportsEdgesAreInside)
{
    Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeScreenSpaceOverlay);
    // Reaches from -100 to 900 and from -100 to 700, past the viewport on every side, so the
    // misses come from the viewport's bounds and not from the graphic's edge.
    Graphic("all", 400, 300, 1000, 800);
    Draw();
    struct Case
    {
        float x, y;
        size_t hits;
    };
    // NaN is neither below 0 nor above 800, so a check that only rejects such values would let it
    // through; it has to count as a miss.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Case c : {Case{800, 300, 1}, Case{0, 0, 1}, Case{400, 600, 1}, Case{800.5f, 300, 0}, Case{-0.5f, 300, 0}, Case{400, 601, 0},
                   Case{nan, 300, 0}})
        EXPECT_EQ(Hits(raycaster, c.x, c.y).size(), c.hits) << c.x << ", " << c.y;
}

TEST_F(GraphicRaycasterTest, AGraphicTheCanvasHasNotDrawnIsNeverHit)
{
    Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeScreenSpaceOverlay);
    Graphic("drawn", 400, 300, 200, 200);
    Draw();
    Graphic("new", 400, 300, 200, 200);
    // Only the rebuild runs, not the canvas's Prepare(), so the second graphic has no depth yet,
    // though it covers the same area as the first.
    Frame();
    tavrec::gc::ScannedVector<RaycastResult> hits = Hits(raycaster, 400, 300);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(NameOf(hits[0]), "drawn");
}

TEST_F(GraphicRaycasterTest, AReversedGraphicIsSkippedUnlessAllowed)
{
    Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeScreenSpaceOverlay);
    Ref<PlainGraphic> turned = Graphic("turned", 400, 300, 200, 200);
    // The turn is about the graphic's centre, so it still covers the same area and only its facing
    // can cause the miss.
    Ref<engine::Transform>(turned->get_transform())->set_rotation(engine::Quaternion{0, 1, 0, 0}); // 180 degrees about y
    Draw();
    EXPECT_TRUE(raycaster->get_ignoreReversedGraphics());
    EXPECT_EQ(Hits(raycaster, 400, 300).size(), 0u);
    raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(Hits(raycaster, 400, 300).size(), 1u);
}

TEST_F(GraphicRaycasterTest, AWorldCanvasIsHitAtItsDistanceAndNotBehindTheCamera)
{
    struct Case
    {
        float canvasZ;
        size_t hits;
        // Distance from the camera, which stands at z 0, along its axis. The row behind the camera
        // expects no hit, so its 0 is not compared.
        float distance;
    };
    for (Case c : {Case{10, 1, 10}, Case{-10, 0, 0}})
    {
        Ref<engine::Camera> camera = MakeCamera(engine::Vector3{400, 300, 0});
        Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeWorldSpace, engine::Vector3{0, 0, c.canvasZ});
        Native<::Canvas>(m_Canvas.Get())->SetCamera(Native<::Camera>(camera.Get()));
        Graphic("panel", 400, 300, 800, 600);
        Draw();
        EXPECT_EQ(raycaster->get_eventCamera().Get(), camera.Get());
        // For this world canvas the priority is the lowest int, not the sorting order that the
        // overlay test gets.
        EXPECT_EQ(raycaster->get_sortOrderPriority(), std::numeric_limits<int32_t>::min());
        // The centre of the camera's pixels looks straight along its axis.
        engine::Rect pixels = camera->get_pixelRect();
        tavrec::gc::ScannedVector<RaycastResult> hits = Hits(raycaster, pixels.get_center().x, pixels.get_center().y);
        ASSERT_EQ(hits.size(), c.hits) << c.canvasZ;
        // Measured from the ray's origin, on the near plane.
        if (!hits.empty())
            EXPECT_NEAR(hits[0].distance, c.distance - camera->get_nearClipPlane(), 1e-3f);
        // Nothing here destroys this pass's objects, so they are switched off to keep the old
        // raycaster and camera out of the next pass.
        raycaster->set_enabled(false);
        camera->set_enabled(false);
    }
}

TEST_F(GraphicRaycasterTest, ARayAlongTheGraphicsPlaneHitsNothing)
{
    // A world canvas turned edge-on to the camera: the plane's denominator is 0.
    Ref<engine::Camera> camera = MakeCamera(engine::Vector3{400, 300, 0});
    Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeWorldSpace, engine::Vector3{0, 0, 10});
    Native<::Canvas>(m_Canvas.Get())->SetCamera(Native<::Camera>(camera.Get()));
    // With reversed graphics allowed, the facing check cannot drop the edge-on graphic before its
    // plane is considered.
    raycaster->set_ignoreReversedGraphics(false);
    Ref<PlainGraphic> edge = Graphic("edge", 400, 300, 800, 600);
    const float half = std::sqrt(0.5f);
    Ref<engine::Transform>(edge->get_transform())->set_rotation(engine::Quaternion{0, half, 0, half}); // 90 degrees about y
    Draw();
    engine::Rect pixels = camera->get_pixelRect();
    // An empty list passes; a hit with an infinite or NaN distance, as a float division by 0
    // gives, fails.
    for (const RaycastResult& hit : Hits(raycaster, pixels.get_center().x, pixels.get_center().y))
        EXPECT_TRUE(std::isfinite(hit.distance)) << NameOf(hit);
}

TEST_F(GraphicRaycasterTest, WithoutACanvasNothingIsHit)
{
    Ref<GraphicRaycaster> raycaster = MakeCanvas(kRenderModeScreenSpaceOverlay);
    Graphic("g", 400, 300, 200, 200);
    Draw();
    // The graphic was drawn and has its depth, so the miss comes from the lost canvas alone. The
    // raycaster itself stays alive and is asked again.
    engine::Object::DestroyImmediate(m_Canvas.Get());
    EXPECT_EQ(Hits(raycaster, 400, 300).size(), 0u);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), std::numeric_limits<int32_t>::min());
}

TEST_F(GraphicRaycasterTest, TheEventCameraFollowsTheRenderModeAndTheCanvasCamera)
{
    struct Case
    {
        RenderMode mode;
        bool withWorldCamera;
        // An overlay has no event camera even with one set; the other two modes return the camera
        // that was set, and null without it.
        bool expectWorldCamera;
    };
    // Without a world camera a world canvas falls back to the main camera, of which there is none here.
    for (Case c : {Case{kRenderModeScreenSpaceOverlay, true, false}, Case{kRenderModeScreenSpaceCamera, false, false},
                   Case{kRenderModeScreenSpaceCamera, true, true}, Case{kRenderModeWorldSpace, true, true},
                   Case{kRenderModeWorldSpace, false, false}})
    {
        Ref<engine::Camera> camera = MakeCamera(engine::Vector3{0, 0, 0});
        // No graphic and no Draw() take part in this test: the mode and the canvas's camera are
        // enough to settle the event camera.
        Ref<GraphicRaycaster> raycaster = MakeCanvas(c.mode);
        if (c.withWorldCamera)
            Native<::Canvas>(m_Canvas.Get())->SetCamera(Native<::Camera>(camera.Get()));
        EXPECT_EQ(raycaster->get_eventCamera().Get(), c.expectWorldCamera ? camera.Get() : nullptr) << c.mode << c.withWorldCamera;
        raycaster->set_enabled(false);
    }
}
}
}
