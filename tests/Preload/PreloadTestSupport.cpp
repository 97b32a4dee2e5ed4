/*
 * Starts the engine once for the tests that share it and defines the probe objects whose reads and
 * messages they observe. StartEngineForPreloadTests hands the probe classes to the class
 * registration before InitializeEngine runs; RegisterProbeHandlers, passed along with the
 * component class, routes three application messages to RecordMessage, which appends them to the
 * receiving component. The hooks behind OnAfterLoad and OnRead are shared by all probes, so a test
 * that sets one has to clear it again.
 */
#include "tests/Preload/PreloadTestSupport.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ReferenceProbeAsset)
OVRIN_IMPLEMENT_OBJECT_CLASS(ReferenceProbeComponent)
OVRIN_IMPLEMENT_OBJECT_CLASS(NetworkProbeManager)

template <class TransferFunction>
void ReferenceProbeAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(target);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ReferenceProbeAsset)

void ReferenceProbeAsset::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (OnAfterLoad())
        OnAfterLoad()(*this);
}

std::function<void(ReferenceProbeAsset&)>& ReferenceProbeAsset::OnAfterLoad()
{
    // Built on first use and returned by reference, so assigning to the result changes the hook
    // for every probe, whatever the start-up order of other statics.
    static std::function<void(ReferenceProbeAsset&)> s_OnAfterLoad;
    return s_OnAfterLoad;
}

template <class TransferFunction>
void ReferenceProbeComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(target);
    // Compiled only for transfers that read; target is already filled when the hook runs.
    if constexpr (TransferFunction::IsReading())
        if (OnRead())
            OnRead()();
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ReferenceProbeComponent)

std::function<void()>& ReferenceProbeComponent::OnRead()
{
    static std::function<void()> s_OnRead;
    return s_OnRead;
}

namespace
{
void RecordMessage(Object* receiver, int messageID, MessageData& data)
{
    // The cast is unchecked and relies on the handler being registered for this class ID alone.
    static_cast<ReferenceProbeComponent*>(receiver)->received.push_back(
        std::string(MessageRegistry::Get()->MessageName(messageID)) + " " + std::to_string(data.data));
}

void RegisterProbeHandlers()
{
    for (const MessageIdentifier* message : {&kMsgOnApplicationPause, &kMsgOnApplicationFocus, &kMsgOnLevelWasLoaded})
        MessageRegistry::Get()->RegisterHandler(ReferenceProbeComponent::kClassID, *message, &RecordMessage, 0);
}
}

namespace ovrintest
{
void StartEngineForPreloadTests()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    // Set before the calls below, so a nested call returns at once.
    s_Started = true;
    InitEngineRuntimeOnce();
    // Before the engine starts, so that the probe's handlers are in the registry it builds.
    RegisterClassCallbacks(ReferenceProbeAsset::kClassID, &ReferenceProbeAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ReferenceProbeComponent::kClassID, &ReferenceProbeComponent::RegisterClass,
                           &RegisterProbeHandlers, nullptr, nullptr);
    RegisterClassCallbacks(NetworkProbeManager::kClassID, &NetworkProbeManager::RegisterClass, nullptr, nullptr, nullptr);
    InitializeEngine();
}

void EnsurePersistentManagerForTests()
{
    if (GetPersistentManager() == nullptr)
        CreatePersistentManager();
}
}
