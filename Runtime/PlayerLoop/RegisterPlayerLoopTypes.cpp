#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Shader* LoadBuiltinShaderResource(const char* name)
{
    return static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, name));
}
} // namespace

void RegisterPlayerLoopTypes()
{
    RegisterQualitySettingsClass();
    RegisterPlayerSettingsClass();
    RegisterResourceManagerClass();
    GetLevelLoadCompletionHooks() = {&CompleteLevelLoad, &CompleteAdditiveLevelLoad, &CompleteMainDataLoad};
    // The shaders' default shader comes from the default resources; listed shaders reset each frame.
    SetBuiltinShaderLoader(&LoadBuiltinShaderResource);
    GetPlayerLoopEngineSteps().DeleteAllParsedShaders = &Shader::DeleteAllParsedShaders;
}
