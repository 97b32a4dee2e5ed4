#include "tests/Support/SerializeObjectProbe.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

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

namespace serializetest
{
std::vector<WakeRecord>& WakeLog()
{
    static std::vector<WakeRecord> s_Log;
    return s_Log;
}

void StartSerializationRuntime(void (*registerMore)())
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RecordMainThreadID();
    RunRuntimeInitEntries();
    SerializeProbe::RegisterClass();
    SerializeScriptProbe::RegisterClass();
    AssetBundle::RegisterClass();
    AddProbeRecord<ManagerWakeProbe, GameManager>("ManagerWakeProbe");
    AddProbeRecord<AssetWakeProbe, NamedObject>("AssetWakeProbe");
    AddProbeRecord<GameObjectWakeProbe, GameObject::Super>("GameObject");
    AddProbeRecord<TransformWakeProbe, Transform::Super>("Transform");
    if (registerMore != nullptr)
        registerMore();
    Object::BuildDerivedClassMatrix();
}
}
