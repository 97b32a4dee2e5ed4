// Raycasts against live physics worlds: the 3D raycaster's hits in order of distance, the 2D
// raycaster's hits with their sprites' sorting, and 3D and 2D colliders in front of a world canvas
// hiding its graphics.

#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"
#include "Managed/UI/EventSystems/PhysicsRaycasters.tav.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycast.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/UIToolkit/GraphicTestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using ovrinengine::ui::GraphicRaycaster;

// Gives each test a live 3D and 2D physics world and places colliders along the +z axis in front
// of a camera at the origin. Names and Centre are the two ends of a test: Centre makes the pointer
// whose ray follows that axis, a raycaster appends to a result list, and Names reads back what was
// hit. The expected distances therefore follow from a collider's z and its depth. SetUp fills
// global manager slots that TearDown has to empty again, so code that uses physics belongs between
// the two.
class PhysicsHitTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // The physics world the player's start-up makes, once for the process.
        if (GetPhysicsSDK() == nullptr)
            InitializePhysicsSDK();
        // A fatal failure here leaves SetUp at once, and googletest then skips the test body.
        ASSERT_NE(GetPhysicsSDK(), nullptr);
        // A manager already in the slot is used as it is. m_Manager is set only for one made here,
        // which is how TearDown knows whether it has something to delete.
        if (PeekPhysicsManager() == nullptr)
        {
            m_Manager = CreateObjectFromCode<PhysicsManager>();
            SetGameManagerSlot(kPhysicsManagerSlot, m_Manager);
        }
        CreatePhysicsRaycast();
        m_Settings2D = CreateObjectFromCode<Physics2DSettings>();
        SetGameManagerSlot(kPhysics2DSettingsSlot, m_Settings2D);
        // The settings are made in code instead of being read from a file, so the step that
        // follows a load is called by hand, once the slot already holds them.
        m_Settings2D->AfterLoad(0);
        // The old screen manager goes first so that the new one decides the size. For a camera
        // covering the whole 800 x 600 screen, Centre gives (400, 300).
        ReleaseScreenManager();
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(800, 600);
        Ref<engine::GameObject> eye = MakeObject("camera");
        m_Camera = Add<engine::Camera>(eye.Get());
    }
    // The base fixture tears down first, while the screen manager and the physics slots are still
    // filled. Each slot is then set to null before its object is deleted, so that no slot points
    // at freed memory.
    void TearDown() override
    {
        GraphicTest::TearDown();
        ReleaseScreenManager();
        SetGameManagerSlot(kPhysics2DSettingsSlot, nullptr);
        ::Object::DeleteObject(m_Settings2D);
        if (m_Manager != nullptr)
        {
            SetGameManagerSlot(kPhysicsManagerSlot, nullptr);
            ::Object::DeleteObject(m_Manager);
        }
    }
    // A 3D box of the default size, one unit deep and centred on z, so its front face is at z -
    // 0.5: a box at 2 is hit at 1.5.
    Ref<engine::GameObject> Box(const char* name, float z)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<engine::Transform>(go->get_transform())->set_position(engine::Vector3{0, 0, z});
        Add<engine::BoxCollider>(go.Get());
        return go;
    }
    // A 2D box of 2 x 2 at (x, 0, z), with a sprite renderer of the sorting order when one is given.
    Ref<engine::GameObject> FlatBox(const char* name, float x, float z, int sortingOrder = -1)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<engine::Transform>(go->get_transform())->set_position(engine::Vector3{x, 0, z});
        GameObject& native = *Native<::GameObject>(go.Get());
        std::string error;
        auto* box = static_cast<BoxCollider2D*>(AddComponentByClassName(native, "BoxCollider2D", error));
        EXPECT_NE(box, nullptr) << error;
        // The box reaches one unit to each side of its position. At x = 0 it spans -1 to 1 and the
        // centre ray passes through it; at x = 50 it spans 49 to 51 and is missed.
        box->SetSize(Vector2f(2, 2));
        // The default of -1 means no renderer at all. An order of 0 still adds one, so a negative
        // sorting order cannot be asked for here.
        if (sortingOrder >= 0)
        {
            auto* renderer = static_cast<SpriteRenderer*>(AddComponentByClassName(native, "SpriteRenderer", error));
            EXPECT_NE(renderer, nullptr) << error;
            renderer->SetSortingOrder(int16_t(sortingOrder));
        }
        return go;
    }
    // The pointer at the centre of the camera's pixels: a ray along +z from the origin.
    Ref<PointerEventData> Centre()
    {
        Ref<PointerEventData> data = tavrec::vm::New<PointerEventData>(nullptr);
        engine::Rect pixels = m_Camera->get_pixelRect();
        data->position = pixels.get_center();
        return data;
    }
    // Starts at index from, so that entries a test put in before the raycast are left out. The
    // order of the list is kept, and a start at or past its end gives an empty vector.
    std::vector<std::string> Names(tavrec::vm::corlib::List<RaycastResult>* results, int32_t from)
    {
        std::vector<std::string> names;
        for (int32_t i = from; i < results->Count(); ++i)
            names.push_back(tavrec::vm::String::ToUtf8(Ref<engine::GameObject>(results->Get(i).m_GameObject)->get_name()));
        return names;
    }

    // Stays null when SetUp found a manager already in its slot.
    PhysicsManager* m_Manager = nullptr;
    Physics2DSettings* m_Settings2D = nullptr;
    // The fixture is a plain C++ object, so the managed camera is held through a root to stay
    // alive between SetUp and the test's last raycast.
    tavrec::gc::Root<engine::Camera> m_Camera;
};

// The boxes are made in the order 5, 2, 9, so neither creation order nor its reverse would pass.
// The two blank entries show that the raycaster appends and counts on from them: at2 gets index 2,
// at5 gets 3 and at9 gets 4.
TEST_F(PhysicsHitTest, HitsAreAppendedNearestFirstWithConsecutiveIndices)
{
    Box("at5", 5);
    Box("at2", 2);
    Box("at9", 9);
    Ref<PhysicsRaycaster> raycaster = Add<PhysicsRaycaster>(Ref<engine::GameObject>(m_Camera->get_gameObject()).Get());
    auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
    results->Add(RaycastResult{});
    results->Add(RaycastResult{});
    Ref<PointerEventData> data = Centre();
    raycaster->Raycast(data, results);
    EXPECT_EQ(Names(results, 2), (std::vector<std::string>{"at2", "at5", "at9"}));
    for (int32_t i = 2; i < results->Count(); ++i)
    {
        EXPECT_EQ(results->Get(i).index, static_cast<float>(i));
        EXPECT_EQ(results->Get(i).depth, 0);
        // The comparison starts with the second hit, because the entry before the first one is a
        // blank, not a hit.
        if (i > 2)
            EXPECT_LT(results->Get(i - 1).distance, results->Get(i).distance);
    }
    // The first hit's point and normal: the near box's front face.
    EXPECT_NEAR(engine::Vector3(data->worldPosition).z, 1.5f, 1e-3f);
    EXPECT_NEAR(engine::Vector3(data->worldNormal).z, -1.0f, 1e-3f);
}

// The canvas crosses the ray at z = 10, and its graphic is hit only if no collider of a blocking
// kind is nearer. A 3D box at 4 has its front at 3.5 and hides the graphic; one at 12 starts at
// 11.5 and does not.
TEST_F(PhysicsHitTest, AColliderInFrontOfAWorldCanvasHidesItsGraphics)
{
    struct Case
    {
        float boxZ;
        GraphicRaycaster::BlockingObjects blocking;
        // 1 when the graphic is reported, 0 when the collider hides it.
        size_t hits;
        bool flat; // a 2D box, which the ray starts inside (so at distance 0) when it lies under the pointer
        float boxX;
    };
    // Fields left out of a case are zero, so most boxes are 3D and lie at x = 0. The flat cases
    // show that TwoD blocks, that ThreeD ignores a flat box and that a box at x = 50 is off the
    // ray. The last case is a 3D box, which TwoD ignores.
    for (Case c : {Case{4, GraphicRaycaster::BlockingObjects::ThreeD, 0}, Case{12, GraphicRaycaster::BlockingObjects::ThreeD, 1},
                   Case{4, GraphicRaycaster::BlockingObjects::None, 1}, Case{4, GraphicRaycaster::BlockingObjects::All, 0},
                   Case{4, GraphicRaycaster::BlockingObjects::TwoD, 0, true}, Case{4, GraphicRaycaster::BlockingObjects::ThreeD, 1, true},
                   Case{4, GraphicRaycaster::BlockingObjects::TwoD, 1, true, 50}, Case{4, GraphicRaycaster::BlockingObjects::TwoD, 1}})
    {
        Ref<engine::GameObject> box = c.flat ? FlatBox("box", c.boxX, c.boxZ) : Box("box", c.boxZ);
        Ref<engine::GameObject> go = MakeObject("canvas");
        Ref<engine::RectTransform> rect =
            engine::ComponentAs<engine::RectTransform>(go->AddComponent(engine::TypeObjectOf<engine::RectTransform>()).Get());
        Ref<engine::Canvas> canvas = Add<engine::Canvas>(go.Get());
        Native<::Canvas>(canvas.Get())->SetRenderMode(kRenderModeWorldSpace);
        Native<::Canvas>(canvas.Get())->SetCamera(Native<::Camera>(m_Camera.Get()));
        rect->set_sizeDelta(engine::Vector2{100, 100});
        Ref<engine::Transform>(go->get_transform())->set_position(engine::Vector3{0, 0, 10});
        Ref<GraphicRaycaster> raycaster = Add<GraphicRaycaster>(go.Get());
        raycaster->set_blockingObjects(c.blocking);
        Ref<PlainGraphic> graphic = MakeGraphicOf<PlainGraphic>("panel", go.Get(), 100, 100, engine::Vector2{0.5f, 0.5f});
        graphic->get_rectTransform()->set_anchorMin(engine::Vector2{0.5f, 0.5f});
        graphic->get_rectTransform()->set_anchorMax(engine::Vector2{0.5f, 0.5f});
        Frame();
        Native<::Canvas>(canvas.Get())->Prepare();
        auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
        raycaster->Raycast(Centre(), results);
        EXPECT_EQ(static_cast<size_t>(results->Count()), c.hits) << c.boxZ << " " << static_cast<int>(c.blocking) << " " << c.flat;
        // Nothing may linger into the next case: the first box, at z = 4, would also hide the
        // graphic of the second case, whose own box is at 12.
        raycaster->set_enabled(false);
        go->SetActive(false);
        box->SetActive(false);
    }
}

TEST_F(PhysicsHitTest, FlatHitsCarryTheirSpritesSortingAndTheirDistanceFromTheCamera)
{
    FlatBox("sprite", 0, 5, 2);
    FlatBox("plain", 0, 9);
    FlatBox("aside", 50, 5, 3);
    Ref<Physics2DRaycaster> raycaster = Add<Physics2DRaycaster>(Ref<engine::GameObject>(m_Camera->get_gameObject()).Get());
    auto results = tavrec::vm::New<tavrec::vm::corlib::List<RaycastResult>>();
    results->Add(RaycastResult{});
    raycaster->Raycast(Centre(), results);
    // One blank and two hits: the box at x = 50 is off the ray.
    ASSERT_EQ(results->Count(), 3);
    std::vector<std::string> names = Names(results, 1);
    // Sorted because the order of the flat hits is not part of this check. The loop below
    // therefore recognises each hit by name, not by place.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "sprite"}));
    for (int32_t i = 1; i < results->Count(); ++i)
    {
        RaycastResult hit = results->Get(i);
        const bool sprite = tavrec::vm::String::ToUtf8(Ref<engine::GameObject>(hit.m_GameObject)->get_name()) == "sprite";
        EXPECT_EQ(hit.index, static_cast<float>(i));
        // The box without a sprite renderer reports 0 for its sorting.
        EXPECT_EQ(hit.sortingOrder, sprite ? 2 : 0);
        EXPECT_EQ(hit.sortingLayer, 0);
        EXPECT_EQ(hit.depth, 0);
        // The ray runs straight along z, so the distance equals the object's z: 5 for the sprite
        // and 9 for the plain box.
        EXPECT_NEAR(hit.distance, sprite ? 5.0f : 9.0f, 1e-4f);
    }
}
}
}
