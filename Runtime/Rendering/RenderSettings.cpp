#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderSettings)

void RegisterClassCallbacks_RenderSettings()
{
    // Rendering's set-up makes the built-in textures and binds them under their global names.
    RegisterClassCallbacks(
        RenderSettings::kClassID, &RenderSettings::RegisterClass, nullptr,
        []
        {
            CreateBuiltinTextures();
            AssignBuiltinTexturesToDevice();
        },
        &DestroyBuiltinTextures);
}
