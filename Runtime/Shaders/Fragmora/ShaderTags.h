#pragma once
// Shader tags as small ids from one process-wide table (names and values share it, compared with
// ASCII letters folded), the render queue names and the pass light modes.

#include <cstdint>
#include <map>
#include <string>

namespace Fragmora
{
using ShaderTagID = int32_t;
// Tag name id to tag value id, as subshaders and passes hold them.
using ShaderTagMap = std::map<ShaderTagID, ShaderTagID>;

// The id of a text, adding it with the next id (the table's size) when absent.
ShaderTagID GetShaderTagID(const char* text);
// The text the id was first interned with, or "<unknown tag>".
std::string GetShaderTagString(ShaderTagID id);
// Empties the table; ids start again at 0.
void ClearShaderTags();

enum RenderQueue : int32_t
{
    kQueueBackground = 1000,
    kQueueGeometry = 2000,
    kQueueAlphaTest = 2450,
    kQueueTransparent = 3000,
    kQueueOverlay = 4000,
};

enum LightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount
};

// True and the queue when the text names one ("Transparent+1" is 3001, "Overlay-5" 3995); false
// with value untouched otherwise.
bool ParseRenderQueue(const char* text, int32_t& value);
// The light mode of a LIGHTMODE value, ignoring ASCII case, or -1 for no light mode name.
int FindLightMode(const char* text);
// The name of a light mode ("ALWAYS" ... "SHADOWCOLLECTOR"), or null.
const char* LightModeName(int mode);
}
