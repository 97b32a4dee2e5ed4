// OvrinEngine.Camera driven from managed code and read back from the engine camera: stored fields
// (bad values unchanged), the viewport rect and aspect, point conversions against the camera's own,
// the main camera lookup, the camera lists, and refusals of bad receivers and arrays.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;
// MakeCamera uses tag 0 unless told otherwise, so cameras in the other tests do not carry this
// tag.
constexpr uint16_t kMainCameraTagValue = 5;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test changes a value on one side, through the managed wrapper or the engine camera, and
// reads it back on the other. MakeCamera supplies the engine side and Managed its wrapper, so both
// names refer to one camera.
class CameraScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The fatal assertion leaves SetUp before the next line can dereference a null manager.
        ASSERT_NE(GetRenderManagerPtr(), nullptr);
        // The expected pixel numbers rest on this window size: half of 640 is 320 and half of 480
        // is 240.
        GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, 640, 480));
    }
    // A camera on a game object of its own, active unless said.
    Camera& MakeCamera(const char* name, bool active = true, uint16_t tag = 0)
    {
        // The tag and the component are both in place before Activate, so activation already sees
        // a tagged object with a camera. With active false the object is left for the caller to
        // activate, which allows further setup first.
        GameObject& gameObject = MakeGameObject(name);
        gameObject.SetTag(tag);
        std::string error;
        auto* camera = static_cast<Camera*>(AddComponentByClassName(gameObject, "Camera", error));
        if (active)
            gameObject.Activate();
        return *camera;
    }
    static engine::Camera* Managed(Camera* camera)
    {
        // Wrappers are compared by address in these tests, so asking twice for the same camera has
        // to give the same managed object.
        return ManagedAs<engine::Camera>(ObjectToScriptingWrapper(camera));
    }
    static Ref<ArrayOf<Ref<engine::Camera>>> Array(int32_t length)
    {
        // Slots that nobody has set read as null, which the array tests rely on when they look at
        // untouched elements.
        return ArrayOf<Ref<engine::Camera>>::New(length);
    }
};

// The values are deliberately unusual: a negative field of view, a far plane of 0.5 set while the
// near plane is at 500, a NaN size. A setter that clamped or reordered them would fail here.
TEST_F(CameraScriptTest, SettersStoreTheValueUncheckedAndGettersReadIt)
{
    Camera& camera = MakeCamera("viewer");
    engine::Camera* managed = Managed(&camera);
    // The three callables let one loop check every float property from both sides. They capture
    // the camera and its wrapper by reference, so they must not outlive this test body.
    struct Case
    {
        const char* name;
        float value;
        std::function<void(float)> set;
        std::function<float()> managedGet;
        std::function<float()> engineGet;
    };
    const Case cases[] = {
        {"fieldOfView", -30.0f, [&](float v) { managed->set_fieldOfView(v); }, [&] { return managed->get_fieldOfView(); },
         [&] { return camera.GetFieldOfView(); }},
        {"nearClipPlane", 500.0f, [&](float v) { managed->set_nearClipPlane(v); },
         [&] { return managed->get_nearClipPlane(); }, [&] { return camera.GetNear(); }},
        {"farClipPlane", 0.5f, [&](float v) { managed->set_farClipPlane(v); }, [&] { return managed->get_farClipPlane(); },
         [&] { return camera.GetFar(); }},
        {"orthographicSize", kNaN, [&](float v) { managed->set_orthographicSize(v); },
         [&] { return managed->get_orthographicSize(); }, [&] { return camera.GetOrthographicSize(); }},
        {"depth", -3.5f, [&](float v) { managed->set_depth(v); }, [&] { return managed->get_depth(); },
         [&] { return camera.GetDepth(); }},
    };
    for (const Case& each : cases)
    {
        each.set(each.value);
        const float got = each.managedGet();
        // NaN compares unequal to itself, so an equality check would fail even when the value was
        // stored correctly. Both getters are tested with isnan instead.
        if (std::isnan(each.value))
            EXPECT_TRUE(std::isnan(got) && std::isnan(each.engineGet())) << each.name;
        else
        {
            EXPECT_EQ(got, each.value) << each.name;
            EXPECT_EQ(each.engineGet(), each.value) << each.name;
        }
    }

    // The managed mask is signed and the engine's is unsigned. The 32 bits pass through unchanged,
    // so -1 becomes 0xFFFFFFFF and reads back as -1.
    managed->set_cullingMask(-1);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(managed->get_cullingMask(), -1);
    managed->set_eventMask(0x20);
    EXPECT_EQ(camera.GetEventMask(), 0x20u);
    EXPECT_EQ(managed->get_eventMask(), 0x20);
    // SolidColor goes in and Color is expected back because the two enumerators share the value 2.
    managed->set_clearFlags(engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_EQ(managed->get_clearFlags(), engine::CameraClearFlags::Color);
    managed->set_clearFlags(static_cast<engine::CameraClearFlags>(77)); // stored unchanged
    EXPECT_EQ(camera.GetClearFlags(), 77u);
    managed->set_transparencySortMode(engine::TransparencySortMode::Orthographic);
    EXPECT_EQ(camera.GetTransparencySortMode(), 2);
    EXPECT_EQ(managed->get_transparencySortMode(), engine::TransparencySortMode::Orthographic);
    managed->set_backgroundColor(engine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));

    // Running true and then false makes the flag change in both directions, so a getter that
    // returned a constant would fail one round. The two managed getters must agree.
    for (bool orthographic : {true, false})
    {
        managed->set_orthographic(orthographic);
        EXPECT_EQ(camera.GetOrthographic(), orthographic);
        EXPECT_EQ(managed->get_orthographic(), orthographic);
        EXPECT_EQ(managed->get_isOrthoGraphic(), orthographic);
    }
}

// The rect is in fractions of the window and the pixel rect is that fraction times the window
// size. Until an aspect is set explicitly, it follows from the pixel width over the pixel height.
TEST_F(CameraScriptTest, TheViewportRectSetsAnImplicitAspectAndThePixelRect)
{
    Camera& camera = MakeCamera("viewer");
    engine::Camera* managed = Managed(&camera);
    managed->set_rect(engine::Rect{0.5f, 0.0f, 0.5f, 0.5f});
    engine::Rect rect = managed->get_rect();
    EXPECT_EQ(rect.get_x(), 0.5f);
    EXPECT_EQ(rect.get_width(), 0.5f);
    // The width is 0.5 * 640 = 320 and the height 0.5 * 480 = 240, so the aspect is about 1.333.
    EXPECT_FLOAT_EQ(managed->get_aspect(), 320.0f / 240.0f);
    engine::Rect pixels = managed->get_pixelRect();
    // The left edge is 0.5 * 640 = 320, so the camera covers the right half of the window's width.
    EXPECT_EQ(pixels.get_x(), 320.0f);
    EXPECT_EQ(pixels.get_y(), 0.0f);
    EXPECT_EQ(pixels.get_width(), 320.0f);
    EXPECT_EQ(pixels.get_height(), 240.0f);

    // No pixel height: the aspect falls back to 1.
    managed->set_rect(engine::Rect{0.0f, 0.0f, 1.0f, 0.0f});
    // The pixel height is 0 * 480 = 0, and 640 / 0 would not be a finite ratio.
    EXPECT_EQ(managed->get_aspect(), 1.0f);
    // An explicit aspect is kept when the rect changes.
    camera.SetAspect(2.0f);
    managed->set_rect(engine::Rect{0.0f, 0.0f, 1.0f, 1.0f});
    // The full window would give 640 / 480, about 1.333, so reading 2 shows that the rect setter
    // did not recompute the aspect.
    EXPECT_EQ(managed->get_aspect(), 2.0f);
}

// The expected values come from the engine camera itself, not from numbers worked out here, so the
// test checks that the bindings pass points through unaltered and leaves the projection maths to
// the engine.
TEST_F(CameraScriptTest, ConversionsAreTheCamerasOwn)
{
    Camera& camera = MakeCamera("viewer");
    // Moving the camera off the origin makes its translation count, so a conversion that ignored
    // the transform could not match by luck.
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, -10));
    engine::Camera* managed = Managed(&camera);
    // The same points serve as world, screen and viewport input. In screen terms (320, 240) is the
    // middle of the window, and in viewport terms (0.25, 0.75) lies inside the 0 to 1 range.
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(3, -1, 5), Vector3f(320, 240, 10), Vector3f(0.25f, 0.75f, 2)};
    // Exact equality is intended, since both sides should run the same arithmetic. A NaN component
    // would make this false even if both results held it, so the points above must give finite
    // answers.
    auto same = [](engine::Vector3 got, const Vector3f& expected) {
        return got.x == expected.x && got.y == expected.y && got.z == expected.z;
    };
    for (const Vector3f& p : points)
    {
        const engine::Vector3 in{p.x, p.y, p.z};
        EXPECT_TRUE(same(managed->WorldToScreenPoint(in), camera.WorldToScreenPoint(p)));
        EXPECT_TRUE(same(managed->WorldToViewportPoint(in), camera.WorldToViewportPoint(p)));
        EXPECT_TRUE(same(managed->ViewportToWorldPoint(in), camera.ViewportToWorldPoint(p)));
        EXPECT_TRUE(same(managed->ScreenToWorldPoint(in), camera.ScreenToWorldPoint(p)));
        EXPECT_TRUE(same(managed->ScreenToViewportPoint(in), camera.ScreenToViewportPoint(p)));
    }
    // A round trip through the screen comes back.
    const engine::Vector3 world{3, -1, 5};
    // The trip projects and then inverts in single precision, so the result is compared within a
    // tolerance and not exactly.
    const engine::Vector3 back = managed->ScreenToWorldPoint(managed->WorldToScreenPoint(world));
    EXPECT_NEAR(back.x, 3, 1e-3);
    EXPECT_NEAR(back.y, -1, 1e-3);
    EXPECT_NEAR(back.z, 5, 1e-3);

    // The ray ignores z and starts on the near plane.
    engine::Ray near = managed->ScreenPointToRay(engine::Vector3{100, 50, 0});
    engine::Ray far = managed->ScreenPointToRay(engine::Vector3{100, 50, 1000});
    // Comparing the bytes covers the whole ray, origin and direction together, and allows no
    // rounding difference between z = 0 and z = 1000.
    EXPECT_EQ(std::memcmp(&near, &far, sizeof near), 0);
    const engine::Vector3 direction = near.get_direction();
    // The length of the direction is 1, so a distance along the ray is in world units.
    EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z), 1, 1e-5);

    // NaN in: an answer, no crash.
    managed->WorldToScreenPoint(engine::Vector3{kNaN, 0, 0});
    managed->ScreenPointToRay(engine::Vector3{kNaN, kNaN, 0});
    managed->ViewportToWorldPoint(engine::Vector3{0, 0, kNaN});
}

TEST_F(CameraScriptTest, BadReceiversRaiseNullReferenceWithAnEmptyMessage)
{
    Camera& camera = MakeCamera("gone");
    // The wrapper is fetched while the camera still exists, and the Ref holds on to it after the
    // native object has been destroyed.
    Ref<engine::Camera> destroyed(Managed(&camera));
    // Destroying the game object takes its camera with it, so the reference named camera must not
    // be used after this line.
    DestroyObjectImmediate(camera.GetGameObjectPtr());
    // A wrapper of another engine class reaching the camera bindings.
    GameObject& other = MakeGameObject("other");
    // The cast only gets a Transform wrapper past the C++ type check. It is handed to the bindings
    // as a receiver and never used as a camera here.
    auto* wrongClass = reinterpret_cast<engine::Camera*>(ToManagedObject(ObjectToScriptingWrapper(other.QueryComponent<Transform>())));
    engine::Vector3 point{1, 2, 3};
    engine::Rect rect{};
    engine::Color color{};
    using C = engine::Camera::Calls;
    // The receiver is an ordinary argument of Call, so null can be passed without calling a member
    // on a null pointer.
    engine::Camera* const receivers[] = {nullptr, destroyed.Get(), wrongClass};
    for (engine::Camera* receiver : receivers)
    {
        // The list mixes plain getters and setters with calls that pass structs by pointer, so
        // both shapes of binding meet each bad receiver.
        const std::function<void()> calls[] = {
            [&] { C::get_fieldOfView::Call(receiver); },
            [&] { C::set_depth::Call(receiver, 1.0f); },
            [&] { C::get_aspect::Call(receiver); },
            [&] { C::set_cullingMask::Call(receiver, 1); },
            [&] { C::INTERNAL_set_backgroundColor::Call(receiver, &color); },
            [&] { C::INTERNAL_get_rect::Call(receiver, &rect); },
            [&] { C::INTERNAL_get_pixelRect::Call(receiver, &rect); },
            [&] { C::get_targetTexture::Call(receiver); },
            [&] { C::INTERNAL_CALL_WorldToScreenPoint::Call(receiver, &point); },
            [&] { C::INTERNAL_CALL_ScreenPointToRay::Call(receiver, &point); },
            // The camera is converted before the value is read.
            [&] { C::INTERNAL_CALL_ScreenToWorldPoint::Call(receiver, nullptr); },
        };
        for (size_t i = 0; i < std::size(calls); ++i)
        {
            // Starting from a non-empty text means that an empty message afterwards was really
            // written by the throw.
            std::string message = "unset";
            EXPECT_EQ(ThrownBy(calls[i], &message), "NullReferenceException") << i;
            EXPECT_EQ(message, "") << i;
        }
    }
    // A live camera with a null value pointer is refused too.
    Camera& live = MakeCamera("live");
    // The receiver is valid this time, so the exception can only come from the null value pointer.
    EXPECT_EQ(ThrownBy([&] { C::INTERNAL_set_rect::Call(Managed(&live), nullptr); }), "NullReferenceException");
}

// The candidates fail for different reasons: one camera is disabled, one object is never activated
// and one has no main tag. Only a camera that passes all three checks is returned.
TEST_F(CameraScriptTest, MainIsTheFirstActivatedTaggedObjectsEnabledCamera)
{
    // With no camera made yet the lookup answers null and does not throw.
    EXPECT_EQ(engine::Camera::get_main().Get(), nullptr);
    Camera& disabled = MakeCamera("first", true, kMainCameraTagValue);
    disabled.SetEnabled(false);
    MakeCamera("inactive", false, kMainCameraTagValue);
    Camera& second = MakeCamera("second", true, kMainCameraTagValue);
    MakeCamera("untagged");
    // The object activated first carries the tag, but its camera is disabled, so the search moves
    // on to the second.
    EXPECT_EQ(engine::Camera::get_main().Get(), Managed(&second));
    // Two lookups in a row return the same wrapper and not a fresh one each time.
    EXPECT_EQ(engine::Camera::get_main().Get(), engine::Camera::get_main().Get());
    disabled.SetEnabled(true);
    // Enabling the camera again puts it back in front, because the order follows the activation of
    // the objects and not the moment a camera was enabled.
    EXPECT_EQ(engine::Camera::get_main().Get(), Managed(&disabled));
}

// Changes to depth and enabled state are followed by ApplyPendingCameraChanges before the lists
// are read, so the checks look at a settled order.
TEST_F(CameraScriptTest, AllCamerasListsOnScreenThenOffScreenInDepthOrder)
{
    Camera& zero = MakeCamera("zero");
    Camera& minusOne = MakeCamera("minus one");
    minusOne.SetDepth(-1);
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    m_Objects.push_back(texture->GetInstanceID());
    texture->SetWidth(64);
    texture->SetHeight(32);
    // The object stays inactive until the texture is assigned, so the camera is already an
    // off-screen one when it is activated.
    Camera& offscreen = MakeCamera("offscreen", false);
    offscreen.SetTargetTexture(texture);
    offscreen.GetGameObject().Activate();
    Camera& disabled = MakeCamera("disabled");
    disabled.SetEnabled(false);
    GetRenderManagerPtr()->ApplyPendingCameraChanges();

    // The three are zero, minus one and offscreen. The disabled camera is not counted.
    EXPECT_EQ(engine::Camera::get_allCamerasCount(), 3);
    EXPECT_EQ(Managed(&offscreen)->get_targetTexture().Get(), ToManagedObject(ObjectToScriptingWrapper(texture)));
    EXPECT_EQ(Managed(&zero)->get_targetTexture().Get(), nullptr);
    // A declared property: reflection and calls by name see its getter.
    bool reflected = false;
    // The cookie holds the position of the walk between calls: null starts it, and a null method
    // ends the loop.
    void* cookie = nullptr;
    while (const TavrecMethod* method = tavrec::api::ClassNextMethod(tavrec::vm::ClassOf<engine::Camera>(), &cookie))
        reflected = reflected || std::strcmp(tavrec::api::MethodName(method), "get_targetTexture") == 0;
    EXPECT_TRUE(reflected);
    // The width comes from the 64 pixel target and not from the 640 pixel window.
    EXPECT_EQ(Managed(&offscreen)->get_pixelRect().get_width(), 64.0f);

    auto exact = Array(3);
    EXPECT_EQ(engine::Camera::GetAllCameras(exact), 3);
    // Depth -1 comes before depth 0, and the off-screen camera follows both.
    EXPECT_EQ(exact->Get(0).Get(), Managed(&minusOne));
    EXPECT_EQ(exact->Get(1).Get(), Managed(&zero));
    EXPECT_EQ(exact->Get(2).Get(), Managed(&offscreen));

    auto larger = Array(5);
    // The spare slots are filled beforehand, so finding null in them shows that the call clears
    // the tail of a larger array.
    larger->Set(3, Managed(&disabled));
    larger->Set(4, Managed(&disabled));
    EXPECT_EQ(engine::Camera::GetAllCameras(larger), 3);
    EXPECT_EQ(larger->Get(2).Get(), Managed(&offscreen));
    EXPECT_EQ(larger->Get(3).Get(), nullptr);
    EXPECT_EQ(larger->Get(4).Get(), nullptr);

    auto shorter = Array(2);
    // This marker shows whether a refused call has already written to the array. It must still be
    // there after the exception.
    shorter->Set(0, Managed(&disabled));
    std::string message;
    EXPECT_EQ(ThrownBy([&] { engine::Camera::GetAllCameras(shorter); }, &message), "ArgumentException");
    EXPECT_EQ(message, "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                       "Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(shorter->Get(0).Get(), Managed(&disabled));
    EXPECT_EQ(shorter->Get(1).Get(), nullptr);
    EXPECT_EQ(ThrownBy([&] { engine::Camera::GetAllCameras(nullptr); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "(null)");

    // A disabled camera's depth is stored without joining the list.
    Managed(&disabled)->set_depth(-5);
    GetRenderManagerPtr()->ApplyPendingCameraChanges();
    EXPECT_EQ(engine::Camera::get_allCamerasCount(), 3);
    // An enabled one's moves it in the list.
    Managed(&zero)->set_depth(-2);
    GetRenderManagerPtr()->ApplyPendingCameraChanges();
    EXPECT_EQ(engine::Camera::GetAllCameras(exact), 3);
    EXPECT_EQ(exact->Get(0).Get(), Managed(&zero));
}
}
}
