#include "Runtime/Shaders/RegisterShadersTypes.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsResources.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// What the shader system holds of a device that goes: its passes' objects and the sheets'
// companions in its built-in slots.
void ReleaseShaderObjectsOfDevice(uint64_t serial, GfxDevice* working)
{
    Fragmora::ReleasePassObjectsOfDevice(serial, working);
    Fragmora::PropertySheet::ForgetBuiltinCompanionsOfDevice(serial);
}
}

void RegisterShadersTypes()
{
    RegisterClassCallbacks_Material();
    RegisterClassCallbacks_Shader();
    RegisterClassCallbacks_ComputeShader();
    RegisterClassCallbacks_ScriptMapper();
    RegisterClassCallbacks_CGProgram();
    // The shader system's globals once graphics are up; every shader parsed again after the
    // device is made again.
    GetGlobalCallbacks()[kGlobalCallbacksGraphicsInitialized].Register(&Fragmora::InitializeGlobals);
    SetRecreateAllGpuProgramsHook(&Shader::RecreateAllGpuPrograms);
    SetGfxDeviceReleaseHook(&ReleaseShaderObjectsOfDevice);
    Fragmora::InstallTextureEnvironmentHooks();
    Fragmora::SetDefaultTextureIDHook(&GetDefaultTextureIdForDimension);
}
