// The physics raycasters without hits to make: which camera they look through, its depth as a
// whole number, the layers they may hit, and nothing appended without any camera.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/PhysicsRaycasters.tav.h"
#include "tests/UIToolkit/UITestFixture.h"

#include <cstdint>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using PhysicsRaycasterTest = UITest;

// Checks what the 3D and 2D physics raycasters derive from the camera on their own object: the
// event camera, the depth and the final layer mask. The cases of the first test tell truncation
// from other roundings: 2.9 gives 2, not 3, and -1.5 gives -1 where rounding down would give -2.
// The last test takes the cameras away and checks the fallback values and an untouched result
// list.
TEST_F(PhysicsRaycasterTest, TheDepthIsTheCamerasTruncatedTowardZero)
{
    struct Case
    {
        float cameraDepth;
        int32_t depth;
    };
    for (Case c : {Case{-1.5f, -1}, Case{2.9f, 2}, Case{0, 0}, Case{-0.4f, 0}})
    {
        Ref<engine::GameObject> go = MakeObject("camera");
        Ref<engine::Camera> camera = Add<engine::Camera>(go.Get());
        camera->set_depth(c.cameraDepth);
        Ref<PhysicsRaycaster> raycaster = Add<PhysicsRaycaster>(go.Get());
        EXPECT_EQ(raycaster->get_depth(), c.depth) << c.cameraDepth;
        EXPECT_EQ(raycaster->get_eventCamera().Get(), camera.Get());
    }
}

TEST_F(PhysicsRaycasterTest, OnlyLayersOfBothMasksCanBeHit)
{
    Ref<engine::GameObject> go = MakeObject("camera");
    Ref<engine::Camera> camera = Add<engine::Camera>(go.Get());
    Ref<Physics2DRaycaster> raycaster = Add<Physics2DRaycaster>(go.Get());
    // A new mask has every bit set, so the camera's culling mask alone decides until another is
    // set.
    EXPECT_EQ(raycaster->get_eventMask().get_value(), -1);
    camera->set_cullingMask((1 << 8) | (1 << 9));
    EXPECT_EQ(raycaster->get_finalEventMask(), (1 << 8) | (1 << 9));
    // Layers 0 and 8 meet the camera's 8 and 9, and only the shared bit 8 is left.
    raycaster->set_eventMask(engine::LayerMask::op_Implicit((1 << 0) | (1 << 8)));
    EXPECT_EQ(raycaster->get_finalEventMask(), 1 << 8);
}

TEST_F(PhysicsRaycasterTest, WithoutAnyCameraNothingIsAppended)
{
    // The required camera is destroyed and the scene has no main camera.
    Ref<engine::GameObject> go = MakeObject("raycaster");
    Ref<engine::Camera> camera = Add<engine::Camera>(go.Get());
    Ref<PhysicsRaycaster> raycaster = Add<PhysicsRaycaster>(go.Get());
    // No camera is added by hand here: adding the raycaster brings one along, which is fetched and
    // destroyed below.
    Ref<Physics2DRaycaster> flat = Add<Physics2DRaycaster>(MakeObject("flat").Get());
    engine::Object::DestroyImmediate(camera);
    engine::Object::DestroyImmediate(flat->GetComponent(engine::TypeObjectOf<engine::Camera>()));
    ASSERT_EQ(engine::Camera::get_main().Get(), nullptr);
    // Without a camera both getters return fixed values instead of failing; the mask of -1 has
    // every layer bit set.
    EXPECT_EQ(raycaster->get_depth(), 16777215);
    EXPECT_EQ(raycaster->get_finalEventMask(), -1);
    auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
    Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
    raycaster->Raycast(data, results);
    flat->Raycast(data, results);
    EXPECT_EQ(results->Count(), 0);
}
}
}
