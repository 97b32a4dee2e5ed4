#pragma once
// Engine objects for the UI kit's content, shared by the writers of the sample's kit levels and the
// game's screens: scripts and behaviours bound to live instances of them (made without waking, so
// writing runs no script message), fields set by name, the kit's shaders, an atlas's sprite list
// and a dynamic font over a face's bytes.

#include "Runtime/Mono/ScriptingAPI.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Font;
class GameObject;
class MonoBehaviour;
class MonoScript;
class Object;
class Shader;

namespace kitcontent
{
// The kit's shaders, each with its soft-clip variant, which clipped panels find by name: the
// coloured one of sprites and textures, the text one of the labels' font, and the one of vertex
// colours alone of the colour rectangles; last the coloured one without blending, of opaque
// textures in unclipped panels, and the same without the colour, of white ones (none clips them, so
// they have no variant).
extern const char* const kKitShaderFiles[8];
extern const char* const kKitShaderNames[8];
constexpr size_t kKitColouredShader = 0, kKitTextShader = 2;

// A script of the class in the assembly ("UIKit.dll"); the caller owns it.
MonoScript* MakeScript(const char* className, const char* assembly, const char* nameSpace = "");
// A behaviour bound to the script, listed on the game object without waking.
MonoBehaviour* AddScriptBehaviour(GameObject& gameObject, MonoScript& script);

template <class T> void SetScriptField(ScriptingObject* instance, const char* name, const T& value)
{
    if (auto* field = static_cast<T*>(ScriptingFieldAddress(instance, name)))
        *field = value;
}

// An engine object's managed wrapper, made from the engine assembly's class of that name: the
// writer's scripting manager is not the one the class-ID lookup reads.
ScriptingObject* EngineWrapper(Object* object, const char* className);

// One sprite of an atlas, in texture pixels from the top left.
struct KitSpriteRect
{
    std::string name;
    int x, y, width, height;
};
// Fills the UIAtlas instance's sprite list (the List's items array and size).
void SetAtlasSprites(ScriptingObject* atlas, const std::vector<KitSpriteRect>& sprites);

// A dynamic font over the face's bytes at the size, drawn with the text shader over a glyph texture
// of its own (sized by the font's first rebuild); every object made is handed to keep.
Font* MakeDynamicFont(const std::string& name, const std::string& faceData, int size, Shader& textShader,
                      const std::function<void(Object*)>& keep);
}
