// Raycasts against a live physics world: the 3D raycaster's hits in order of distance, and 3D
// colliders in front of a world canvas hiding its graphics.

#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/GraphicRaycaster.tav.h"
#include "Managed/UI/EventSystems/PhysicsRaycasters.tav.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycast.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/UIToolkit/GraphicTestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using ovrinengine::ui::GraphicRaycaster;

class PhysicsHitTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // The physics world the player's start-up makes, once for the process.
        if (GetPhysicsSDK() == nullptr)
            InitializePhysicsSDK();
        ASSERT_NE(GetPhysicsSDK(), nullptr);
        if (PeekPhysicsManager() == nullptr)
        {
            m_Manager = CreateObjectFromCode<PhysicsManager>();
            SetGameManagerSlot(kPhysicsManagerSlot, m_Manager);
        }
        CreatePhysicsRaycast();
        ReleaseScreenManager();
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(800, 600);
        Ref<engine::GameObject> eye = MakeObject("camera");
        m_Camera = Add<engine::Camera>(eye.Get());
    }
    void TearDown() override
    {
        GraphicTest::TearDown();
        ReleaseScreenManager();
        if (m_Manager != nullptr)
        {
            SetGameManagerSlot(kPhysicsManagerSlot, nullptr);
            ::Object::DeleteObject(m_Manager);
        }
    }
    Ref<engine::GameObject> Box(const char* name, float z)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<engine::Transform>(go->get_transform())->set_position(engine::Vector3{0, 0, z});
        Add<engine::BoxCollider>(go.Get());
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
    std::vector<std::string> Names(tavrec::vm::corlib::List<RaycastResult>* results, int32_t from)
    {
        std::vector<std::string> names;
        for (int32_t i = from; i < results->Count(); ++i)
            names.push_back(tavrec::vm::String::ToUtf8(Ref<engine::GameObject>(results->Get(i).m_GameObject)->get_name()));
        return names;
    }

    PhysicsManager* m_Manager = nullptr;
    tavrec::gc::Root<engine::Camera> m_Camera;
};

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
        if (i > 2)
            EXPECT_LT(results->Get(i - 1).distance, results->Get(i).distance);
    }
    // The first hit's point and normal: the near box's front face.
    EXPECT_NEAR(engine::Vector3(data->worldPosition).z, 1.5f, 1e-3f);
    EXPECT_NEAR(engine::Vector3(data->worldNormal).z, -1.0f, 1e-3f);
}

TEST_F(PhysicsHitTest, AColliderInFrontOfAWorldCanvasHidesItsGraphics)
{
    struct Case
    {
        float boxZ;
        GraphicRaycaster::BlockingObjects blocking;
        size_t hits;
    };
    for (Case c : {Case{4, GraphicRaycaster::BlockingObjects::ThreeD, 0}, Case{12, GraphicRaycaster::BlockingObjects::ThreeD, 1},
                   Case{4, GraphicRaycaster::BlockingObjects::None, 1}, Case{4, GraphicRaycaster::BlockingObjects::All, 0}})
    {
        Ref<engine::GameObject> box = Box("box", c.boxZ);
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
        EXPECT_EQ(static_cast<size_t>(results->Count()), c.hits) << c.boxZ << " " << static_cast<int>(c.blocking);
        raycaster->set_enabled(false);
        go->SetActive(false);
        box->SetActive(false);
    }
}
}
}
