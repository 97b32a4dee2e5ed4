#pragma once
// What the scene tests share: a component class that handles the scene messages and records what
// reaches it, a scene that owns the game objects a test makes and destroys them afterwards, and
// transfers of one object over memory.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
// Registers the scene probe classes' callbacks; RegisterObjectModelTestProbes runs it before the
// registry is built, so that their message handlers are part of it.
void RegisterSceneTestClasses();

// Every call the probes saw, in order: "<game object name>.<what>[:<value>]".
std::vector<std::string>& SceneEvents();

// Runs, when set, after a probe recorded a message or a deactivation, with the message name or
// "Deactivate": a stand-in for script handlers that change the scene.
using SceneHandlerHook = std::function<void(Component& receiver, const std::string& what)>;
SceneHandlerHook& SceneHandler();

// Game objects made through it are destroyed with their components when it goes.
class TestScene
{
public:
    TestScene();
    ~TestScene();
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    // An inactive game object with a transform (unless withTransform is false).
    GameObject& MakeGameObject(const char* name, bool withTransform = true);
    // An active game object with a transform under parent (null for a root).
    GameObject& MakeActive(const char* name, GameObject* parent = nullptr);
    // Made from code and attached with AddComponentInternal.
    template <class T>
    T& AddComponent(GameObject& gameObject)
    {
        T* component = CreateObjectFromCode<T>();
        Track(*component);
        gameObject.AddComponentInternal(*component);
        return *component;
    }
    // A component that belongs to no game object yet; destroyed with the scene.
    template <class T>
    T& MakeDetached()
    {
        T* component = CreateObjectFromCode<T>();
        Track(*component);
        return *component;
    }
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

private:
    std::vector<int32_t> m_Objects;
};

// Binary transfers of one object over memory.
std::vector<uint8_t> WriteObject(Object& object, uint32_t options = 0);
void ReadObject(Object& object, const std::vector<uint8_t>& bytes, uint32_t options = 0);
}

// Handles the scene messages and records them, its wake-ups and deactivations.
class SceneProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(SceneProbe, Component, 176)
public:
    using Super::Super;
    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void SupportedMessagesChanged(uint32_t mask) override;

    std::function<void()> onDeactivate;
};

// Handles nothing, so it never listens to transform changes.
class SilentProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(SilentProbe, Component, 177)
public:
    using Super::Super;
};

// Joins the update list (and the fixed one when asked) with its queue index and records its runs.
class UpdateProbe : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(UpdateProbe, Behaviour, 178)
public:
    UpdateProbe(MemoryLabel label, ObjectCreationMode mode);
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    int queueIndex = 0;
    bool joinsFixedUpdate = false;
    std::function<void()> onUpdate;
    std::function<void()> onFixedUpdate;
    BehaviourListNode updateNode;
    BehaviourListNode fixedNode;
};
