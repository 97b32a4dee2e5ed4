#include "Runtime/Shaders/RegisterShadersTypes.h"

#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void RegisterShadersTypes()
{
    RegisterClassCallbacks_Material();
    RegisterClassCallbacks_Shader();
    RegisterClassCallbacks_ComputeShader();
    RegisterClassCallbacks_ScriptMapper();
    RegisterClassCallbacks_CGProgram();
    Fragmora::InstallTextureEnvironmentHooks();
}
