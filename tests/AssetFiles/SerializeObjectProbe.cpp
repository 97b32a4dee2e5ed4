#include "tests/AssetFiles/SerializeObjectProbe.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/UICanvas/Canvas.h"
#include "tests/AssetFiles/WakeProbes.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SerializeProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(SerializeScriptProbe)

template <class TransferFunction>
void SerializeProbe::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
    {
        m_LastReadOptions = transfer.GetOptions();
        if (OnRead())
            OnRead()();
    }
    TRANSFER(m_Speed);
    TRANSFER(m_Title);
    transfer.Align();
    transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
    TRANSFER(m_Weak);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SerializeProbe)

std::function<void()>& SerializeProbe::OnRead()
{
    static std::function<void()> s_OnRead;
    return s_OnRead;
}

void SerializeProbe::CheckConsistency()
{
    m_Calls.push_back("CheckConsistency");
    if (m_Speed < 0)
        m_Speed = 0;
}

void SerializeProbe::AfterLoad(int mode)
{
    m_Calls.push_back("AfterLoad " + std::to_string(mode));
}

template <class TransferFunction>
void SerializeScriptProbe::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Value);
    if (m_HasExtraField)
        TRANSFER(m_Extra);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SerializeScriptProbe)

namespace
{
// A probe's record under its class ID, after its base's.
template <class Probe, class Base>
void AddProbeRecord(const char* name)
{
    if (Object::FindClassRecord(Base::kClassID) == nullptr)
        Base::RegisterClass();
    Object::AddClassRecord(Probe::kClassID, Base::kClassID, name, sizeof(Probe), &ProduceObject<Probe>, false);
}
}

namespace serializetest
{
std::vector<WakeRecord>& WakeLog()
{
    static std::vector<WakeRecord> s_Log;
    return s_Log;
}

void StartSerializationRuntime()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RecordMainThreadID();
    RunRuntimeInitEntries();
    SerializeProbe::RegisterClass();
    SerializeScriptProbe::RegisterClass();
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    AssetBundle::RegisterClass();
    AddProbeRecord<ManagerWakeProbe, GameManager>("ManagerWakeProbe");
    AddProbeRecord<AssetWakeProbe, NamedObject>("AssetWakeProbe");
    AddProbeRecord<RigidbodyWakeProbe, Rigidbody::Super>("Rigidbody");
    AddProbeRecord<CanvasWakeProbe, Canvas::Super>("Canvas");
    AddProbeRecord<GameObjectWakeProbe, GameObject::Super>("GameObject");
    AddProbeRecord<TransformWakeProbe, Transform::Super>("Transform");
    AddProbeRecord<AnimatorWakeProbe, Animator::Super>("Animator");
    AddProbeRecord<TerrainDataWakeProbe, TerrainData::Super>("TerrainData");
    AddProbeRecord<ScriptWakeProbe, MonoBehaviour::Super>("MonoBehaviour");
    Object::BuildDerivedClassMatrix();
}
}
