#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"

namespace
{
// The last resort of a dynamic font's glyphs.
Font* BuiltinArialFont()
{
    return dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
}
}

void RegisterPlayerLoopTypes()
{
    RegisterQualitySettingsClass();
    RegisterPlayerSettingsClass();
    RegisterResourceManagerClass();
    GetLevelLoadCompletionHooks() = {&CompleteLevelLoad, &CompleteAdditiveLevelLoad, &CompleteMainDataLoad};
    DynamicFontTextureHooks fontHooks = GetDynamicFontTextureHooks();
    fontHooks.builtinFont = BuiltinArialFont;
    SetDynamicFontTextureHooks(fontHooks);
}
