/*
 * Moves the fields of two probe objects through one template for reading and writing, and logs
 * their repair and wake-up calls. The hooks and the wake log are function-local statics, so the
 * whole process shares them and what one test leaves there the next one finds.
 * StartSerializationRuntime claims the class registry under a key, registers the classes that
 * belong to the key and builds the class tree last.
 */
#include "tests/Support/SerializeObjectProbe.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "tests/Support/EngineTestSupport.h"

#include <type_traits>

OVRIN_IMPLEMENT_OBJECT_CLASS(SerializeProbe)
OVRIN_IMPLEMENT_OBJECT_CLASS(SerializeScriptProbe)

template <class TransferFunction>
void SerializeProbe::Transfer(TransferFunction& transfer)
{
    // The hook runs once the options are stored but before any field is read, so it still sees the
    // old values.
    if constexpr (TransferFunction::IsReading())
    {
        m_LastReadOptions = transfer.GetOptions();
        if (OnRead())
            OnRead()();
    }
    // The hook gets the object itself, so a field it changes here is written with its new value.
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
        if (OnWrite())
            OnWrite()(*this);
    TRANSFER(m_Speed);
    TRANSFER(m_Title);
    // The title can end at any byte, so the position is aligned before the references. Field order
    // and this step are the stored layout.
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

std::function<void(SerializeProbe&)>& SerializeProbe::OnWrite()
{
    static std::function<void(SerializeProbe&)> s_OnWrite;
    return s_OnWrite;
}

void SerializeProbe::CheckConsistency()
{
    m_Calls.push_back("CheckConsistency");
    // A speed of -3 becomes 0; zero and above stay as they are.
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
    // The flag is not transferred itself: a reading instance needs it set as the writing one had
    // it, or the two disagree on the layout.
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
    // Each set of probes is a class set of its own (see ClaimClassRegistry); every set holds the
    // plain one, which a call without more classes accepts.
    static const void* s_HeldKey = nullptr;
    // The address of registerMore identifies the set; the plain set uses this function's own
    // address.
    const void* key = registerMore != nullptr ? reinterpret_cast<const void*>(registerMore)
                                              : reinterpret_cast<const void*>(&StartSerializationRuntime);
    InitEngineRuntimeOnce();
    // After a call with F, a plain call returns here because F's set is still held, while a call
    // with G goes on to claim the registry anew.
    if (ovrintest::ClassRegistryHolds(key) ||
        (registerMore == nullptr && s_HeldKey != nullptr && ovrintest::ClassRegistryHolds(s_HeldKey)))
        return;
    ovrintest::ClaimClassRegistry(key);
    s_HeldKey = key;
    SerializeProbe::RegisterClass();
    SerializeScriptProbe::RegisterClass();
    AssetBundle::RegisterClass();
    AddProbeRecord<ManagerWakeProbe, GameManager>("ManagerWakeProbe");
    AddProbeRecord<AssetWakeProbe, NamedObject>("AssetWakeProbe");
    // The probe takes the class ID of GameObject itself, so its record hangs under GameObject's
    // base. The Transform probe does the same.
    AddProbeRecord<GameObjectWakeProbe, GameObject::Super>("GameObject");
    AddProbeRecord<TransformWakeProbe, Transform::Super>("Transform");
    if (registerMore != nullptr)
        registerMore();
    // Built after registerMore, so that the classes it adds are in the tree too.
    Object::BuildDerivedClassMatrix();
}
}
