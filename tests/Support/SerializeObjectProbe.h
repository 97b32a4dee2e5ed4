#pragma once
// Engine classes of the serialization tests, registered on a started runtime.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace serializetest
{
inline constexpr char kProbeName[] = "SerializeProbe";
using ProbeReference = samplecontent::TestReference<kProbeName>;

// Runs the runtime initialisation list and registers the probe classes, the core's wake probes and
// the asset bundle's class, then those of registerMore when given (the tests of a higher area's
// classes), then builds the class tree. Later calls do nothing while the registry holds that set
// (or, without registerMore, any set of this function).
void StartSerializationRuntime(void (*registerMore)() = nullptr);

// Wake-ups of the wake probes, in order: instance ID, after-load mode, and whether the object had
// been repaired (CheckConsistency) before.
struct WakeRecord
{
    int32_t instanceID;
    int mode;
    bool repaired;
    bool operator==(const WakeRecord&) const = default;
};
std::vector<WakeRecord>& WakeLog();

// The probe's record under its class ID, after its base's (registered first when it has none yet).
template <class Probe, class Base>
void AddProbeRecord(const char* name)
{
    if (Object::FindClassRecord(Base::kClassID) == nullptr)
        Base::RegisterClass();
    Object::AddClassRecord(Probe::kClassID, Base::kClassID, name, sizeof(Probe), &ProduceObject<Probe>, false);
}
}

// An engine object with fields of several kinds and two references, one strong. It records the
// order of its repair and wake-up calls.
class SerializeProbe : public Object
{
public:
    // While set, called at the start of every read transfer (on the reading thread).
    static std::function<void()>& OnRead();
    // While set, called at the start of every binary write transfer, before any field is written.
    static std::function<void(SerializeProbe&)>& OnWrite();

private:
    OVRIN_DECLARE_OBJECT_CLASS(SerializeProbe, Object, 200)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    SerializeProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    // Clamps a negative speed, as class repairs do.
    void CheckConsistency() override;
    void AfterLoad(int mode) override;

    int32_t m_Speed = 0;
    std::string m_Title;
    serializetest::ProbeReference m_Strong;
    serializetest::ProbeReference m_Weak;
    std::vector<std::string> m_Calls;
    uint32_t m_LastReadOptions = 0;
};

// The same fields per class but laid out per instance, as script behaviours are.
class SerializeScriptProbe : public Object
{
    OVRIN_DECLARE_OBJECT_CLASS(SerializeScriptProbe, Object, 201)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    SerializeScriptProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    bool IsScriptBehaviour() const override { return true; }

    bool m_HasExtraField = false;
    int32_t m_Value = 0;
    int32_t m_Extra = 0;
    int m_AfterLoadMode = -1;
    void AfterLoad(int mode) override { m_AfterLoadMode = mode; }
};

// Stands under the class ID of Real (or its own ID) so that the wake order of each kind of object
// can be observed; casts to Real stay valid.
template <class Real, int ClassIDValue>
class WakeProbe : public Real
{
public:
    static constexpr int kClassID = ClassIDValue;
    WakeProbe(MemoryLabel label, ObjectCreationMode mode) : Real(label, mode) {}
    int GetClassID() const override { return ClassIDValue; }
    void CheckConsistency() override { m_Repaired = true; }
    void AfterLoad(int mode) override
    {
        serializetest::WakeLog().push_back({this->GetInstanceID(), mode, m_Repaired});
    }

private:
    bool m_Repaired = false;
};

// The core's classes the awake order distinguishes.
using ManagerWakeProbe = WakeProbe<GameManager, 202>;
using AssetWakeProbe = WakeProbe<NamedObject, 203>;
using GameObjectWakeProbe = WakeProbe<GameObject, GameObject::kClassID>;
using TransformWakeProbe = WakeProbe<Transform, Transform::kClassID>;
