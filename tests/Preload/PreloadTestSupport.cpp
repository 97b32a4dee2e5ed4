#include "tests/Preload/PreloadTestSupport.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ReferenceProbeAsset)
OVRIN_IMPLEMENT_OBJECT_CLASS(ReferenceProbeComponent)

template <class TransferFunction>
void ReferenceProbeAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(target);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ReferenceProbeAsset)

template <class TransferFunction>
void ReferenceProbeComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(target);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ReferenceProbeComponent)

namespace ovrintest
{
void StartEngineForPreloadTests()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    InitializeEngine();
    RegisterClassCallbacks(ReferenceProbeAsset::kClassID, &ReferenceProbeAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ReferenceProbeComponent::kClassID, &ReferenceProbeComponent::RegisterClass, nullptr, nullptr,
                           nullptr);
    RunClassRegistrationCallbacks();
}

void EnsurePersistentManagerForTests()
{
    if (GetPersistentManager() == nullptr)
        CreatePersistentManager();
}
}
