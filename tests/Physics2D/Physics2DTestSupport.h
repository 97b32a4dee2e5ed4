#pragma once
// What the 2D physics tests share: the engine started with the 2D module, settings and a time
// manager in their slots for each test, bodies and colliders made on game objects of a test scene,
// and a probe component that records every 2D contact message it receives.

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the six 2D contact messages as "<receiver>.<message>(<other>)".
class Physics2DMessageProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Physics2DMessageProbe, Component, 190)
public:
    using Super::Super;
};

namespace physics2dtest
{
struct ProbeMessage
{
    std::string receiver;
    std::string message;
    std::string other;
    bool hasCollision = false;
    Collision2DView collision{}; // what a collision message's receiver sees
};
std::vector<ProbeMessage>& ProbeMessages();
std::vector<std::string> ProbeMessageNames();
// Runs after a message is recorded; may disable or destroy objects.
std::function<void(Physics2DMessageProbe&, const ProbeMessage&)>& OnProbeMessage();
void RegisterPhysics2DTestProbes();

class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ASSERT_NE(GetPhysics2DWorld(), nullptr);
        manager = GetPhysics2DManager();
        settings = CreateObjectFromCode<Physics2DSettings>();
        SetGameManagerSlot(kPhysics2DSettingsSlot, settings);
        settings->AfterLoad(0);
        time = CreateObjectFromCode<TimeManager>();
        SetGameManagerSlot(kTimeManagerSlot, time);
        ProbeMessages().clear();
        OnProbeMessage() = nullptr;
    }
    void TearDown() override
    {
        OnProbeMessage() = nullptr;
        m_Scene.reset();
        // Contacts of the last step that no report took are dropped with the scene's colliders.
        manager->FixedUpdate();
        SetGameManagerSlot(kTimeManagerSlot, nullptr);
        Object::DeleteObject(time);
        SetGameManagerSlot(kPhysics2DSettingsSlot, nullptr);
        Object::DeleteObject(settings);
    }

    GameObject& Make(const char* name, const Vector3f& position = Vector3f(0, 0, 0), GameObject* parent = nullptr)
    {
        GameObject& gameObject = Scene().MakeActive(name, parent);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        return gameObject;
    }
    // Added as the engine adds a component at run time.
    template <class T>
    T& AddTo(GameObject& gameObject)
    {
        std::string error;
        Component* component = AddComponentByClassName(gameObject, T::GetClassStringStatic(), error);
        EXPECT_NE(component, nullptr) << error;
        Scene().Track(*component);
        return *static_cast<T*>(component);
    }
    // A dynamic box body (with a probe) of the given size.
    Rigidbody2D& AddBoxBody(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1))
    {
        GameObject& gameObject = Make(name, position);
        AddTo<Physics2DMessageProbe>(gameObject);
        Rigidbody2D& body = AddTo<Rigidbody2D>(gameObject);
        AddTo<BoxCollider2D>(gameObject).SetSize(size);
        return body;
    }
    // A static box (with a probe).
    BoxCollider2D& AddStaticBox(const char* name, const Vector3f& position, const Vector2f& size)
    {
        GameObject& gameObject = Make(name, position);
        AddTo<Physics2DMessageProbe>(gameObject);
        BoxCollider2D& box = AddTo<BoxCollider2D>(gameObject);
        box.SetSize(size);
        return box;
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
    static Transform& TransformOf(Component& component) { return *component.QueryComponent<Transform>(); }
    ovrintest::TestScene& Scene()
    {
        if (!m_Scene)
            m_Scene = std::make_unique<ovrintest::TestScene>();
        return *m_Scene;
    }

    Physics2DManager* manager = nullptr;
    Physics2DSettings* settings = nullptr;
    TimeManager* time = nullptr;

private:
    std::unique_ptr<ovrintest::TestScene> m_Scene;
};
}
