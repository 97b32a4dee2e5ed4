#pragma once
// What the component-rule, destruction and cloning tests share: a component with a serialized
// reference and number (for cloning), hooks into its deactivation, destruction and wake-up, and
// handlers for two messages that record the receivers; and a scene that destroys what a test left.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameObject;

class ComponentRuleProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ComponentRuleProbe, Component, 179)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    ~ComponentRuleProbe() override;
    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void PrepareForGameObjectDestroy() override;

    PPtr<Object> m_Target;
    int32_t m_Number = 0;

    // Not serialized: what a test wants to happen, and what happened.
    std::function<void(ComponentRuleProbe&)> onDeactivate;
    std::function<void(ComponentRuleProbe&)> onAfterLoad;
    std::vector<int> afterLoadModes;
    std::vector<int> deactivateModes;
    int prepareCount = 0;
};

namespace ovrintest
{
// Registers the probe's callbacks; RegisterObjectModelTestProbes runs it before the registry is
// built, so that its message handlers are part of it.
void RegisterComponentRuleProbe();

// Every event the probes saw, in order: "<game object name>.<what>".
std::vector<std::string>& ProbeEvents();
// Called with each probe that receives a broadcast message (before it is recorded).
std::function<void(ComponentRuleProbe&)>& OnProbeMessage();
// Called with each probe woken with the mode (after it is recorded), for probes a test did not make.
std::function<void(ComponentRuleProbe&, int mode)>& OnProbeAfterLoad();

// Destroys, at its end, every game object (with its hierarchy) and other object still alive that
// was handed to it.
class ObjectSweeper
{
public:
    ObjectSweeper();
    ~ObjectSweeper();
    ObjectSweeper(const ObjectSweeper&) = delete;
    ObjectSweeper& operator=(const ObjectSweeper&) = delete;

    template <class T>
    T* Keep(T* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // A root game object with a Transform, active unless told otherwise.
    GameObject& MakeGameObject(const char* name, bool active = true, GameObject* parent = nullptr);

private:
    std::vector<int32_t> m_Objects;
};
}
