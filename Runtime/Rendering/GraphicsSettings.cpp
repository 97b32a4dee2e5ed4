/*
 * Serialises the settings' shader list and hooks the render manager's set-up and tear-down onto
 * this class's registration.
 */
#include "Runtime/Rendering/GraphicsSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Shader.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The base class transfers its fields first; one template serves every transfer kind, so the
    // order here holds for them all.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(GraphicsSettings)

void RegisterClassCallbacks_GraphicsSettings()
{
    RegisterClassCallbacks(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass, &InitRenderManager, nullptr,
                           &CleanupRenderManager);
}
