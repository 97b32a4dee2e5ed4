#pragma once
// What the physics tests share: the engine started with the physics module, a physics manager in its
// slot for each test, and colliders made on game objects of a test scene.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/GameObjects/ComponentRequirement.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace physicstest
{
// A scene of the engine's SDK that the test owns.
class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        sdk = PhysicsKit::GetSdk();
        ASSERT_NE(sdk, nullptr);
        scene = sdk->CreateScene(PhysicsKit::SceneDesc{});
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        if (scene != nullptr)
            sdk->ReleaseScene(*scene);
    }

    PhysicsKit::Actor* AddBox(const PhysicsKit::Vec3& position, const PhysicsKit::Vec3& halfExtents, uint16_t group = 0,
                              const PhysicsKit::Quat& rotation = {0, 0, 0, 1}, const PhysicsKit::BodyDesc* body = nullptr)
    {
        PhysicsKit::BoxShapeDesc box;
        box.dimensions = halfExtents;
        box.group = group;
        PhysicsKit::ActorDesc actor;
        actor.body = body;
        actor.globalPose = PhysicsKit::Pose{rotation, position};
        actor.shapes.push_back(&box);
        return scene->CreateActor(actor);
    }

    PhysicsKit::Sdk* sdk = nullptr;
    PhysicsKit::Scene* scene = nullptr;
};

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // Built on the first component added, it reports the classes this binary lacks: built here,
        // so that the reports stay out of a test's own log capture.
        BuildComponentRequirementTable();
        ASSERT_NE(GetPhysicsSDK(), nullptr);
        manager = CreateObjectFromCode<PhysicsManager>();
        SetGameManagerSlot(kPhysicsManagerSlot, manager);
        manager->AfterLoad(0);
    }
    void TearDown() override
    {
        m_Scene.reset();
        SetGameManagerSlot(kPhysicsManagerSlot, nullptr);
        Object::DeleteObject(manager);
    }

    // An active game object at position with a component of the class added as the engine adds one.
    template <class T>
    T& Add(const char* name, const Vector3f& position = Vector3f(0, 0, 0), GameObject* parent = nullptr)
    {
        GameObject& gameObject = Scene().MakeActive(name, parent);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        return AddTo<T>(gameObject);
    }
    template <class T>
    T& AddTo(GameObject& gameObject)
    {
        std::string error;
        Component* component = AddComponentByClassName(gameObject, T::GetClassStringStatic(), error);
        EXPECT_NE(component, nullptr) << error;
        Scene().Track(*component);
        return *static_cast<T*>(component);
    }
    BoxCollider& AddBox(const char* name, const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1),
                        uint32_t layer = 0)
    {
        BoxCollider& box = Add<BoxCollider>(name, position);
        box.GetGameObject().SetLayer(layer);
        box.SetSize(size);
        return box;
    }
    // Destroys the scene's game objects.
    void ClearScene() { m_Scene.reset(); }
    ovrintest::TestScene& Scene()
    {
        if (!m_Scene)
            m_Scene = std::make_unique<ovrintest::TestScene>();
        return *m_Scene;
    }

    PhysicsManager* manager = nullptr;

private:
    std::unique_ptr<ovrintest::TestScene> m_Scene;
};
}
