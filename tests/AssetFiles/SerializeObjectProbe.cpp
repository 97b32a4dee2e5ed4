#include "tests/AssetFiles/SerializeObjectProbe.h"

#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SerializeProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(SerializeScriptProbe)

template <class TransferFunction>
void SerializeProbe::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
        m_LastReadOptions = transfer.GetOptions();
    TRANSFER(m_Speed);
    TRANSFER(m_Title);
    transfer.Align();
    transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
    TRANSFER(m_Weak);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SerializeProbe)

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
void StartSerializationRuntime()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunRuntimeInitEntries();
    SerializeProbe::RegisterClass();
    SerializeScriptProbe::RegisterClass();
    Object::BuildDerivedClassMatrix();
}
}
