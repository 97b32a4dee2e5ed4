#include "tools/ContentWriter/Kit/KitObjects.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"

#include "libtavrec/vm/Object.h"

#include <cstdint>
#include <vector>

namespace kitcontent
{
const char* const kKitShaderFiles[8] = {"Unlit-TransparentColored.shader", "Unlit-TransparentColoredSoftClip.shader",
                                        "Font.shader", "Font-SoftClip.shader",
                                        "Unlit-TransparentVertexColored.shader", "Unlit-TransparentVertexColoredSoftClip.shader",
                                        "Unlit-OpaqueColored.shader", "Unlit-OpaqueTexture.shader"};
const char* const kKitShaderNames[8] = {"Unlit/Transparent Colored", "Unlit/Transparent Colored (SoftClip)",
                                        "GUI/Text Shader", "GUI/Text Shader (SoftClip)",
                                        "Unlit/Transparent Vertex Colored", "Unlit/Transparent Vertex Colored (SoftClip)",
                                        "Unlit/Opaque Colored", "Unlit/Opaque Texture"};

namespace
{
template <class T> T* MakeUnawakened(const std::function<void(Object*)>& keep)
{
    Object* object = Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    keep(object);
    return static_cast<T*>(object);
}
}

MonoScript* MakeScript(const char* className, const char* assembly, const char* nameSpace)
{
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    script->SetName(className);
    script->SetScriptClassName(className);
    script->SetNameSpace(nameSpace);
    script->SetAssemblyName(assembly);
    return script;
}

MonoBehaviour* AddScriptBehaviour(GameObject& gameObject, MonoScript& script)
{
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    script.AfterLoad(0);
    behaviour->SetScript(&script);
    gameObject.AddComponentToList(*behaviour);
    return behaviour;
}

ScriptingObject* EngineWrapper(Object* object, const char* className)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* cached = object->GetCachedScriptObject())
        return cached;
    TavrecClass* klass = ScriptingFindClass("OvrinEngine", className);
    return klass != nullptr ? CreateScriptingWrapperFor(MonoManager::NewObjectOfClass(ScriptingClassFor(klass)), object) : nullptr;
}

void SetAtlasSprites(ScriptingObject* atlas, const std::vector<KitSpriteRect>& sprites)
{
    TavrecClass* dataClass = ScriptingFindClass("", "UISpriteData");
    auto* list = static_cast<ScriptingObject**>(ScriptingFieldAddress(atlas, "mSprites"));
    if (dataClass == nullptr || list == nullptr || *list == nullptr)
        return;
    // The List holds its array first, and each sprite goes into the array as soon as it is made:
    // every one is reachable by the collector from the atlas's instance all along.
    const std::vector<uintptr_t> empty(sprites.size(), 0);
    TavrecArray* items = ScriptingArrayFromWrappers(reinterpret_cast<ScriptingObject* const*>(empty.data()),
                                                    int32_t(sprites.size()), dataClass);
    SetScriptField(*list, "_items", items);
    auto** slots = reinterpret_cast<TavrecObjectHeader**>(reinterpret_cast<char*>(items) + tavrec::vm::kArrayDataOffset);
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        ScriptingObject* data = MonoManager::NewObjectOfClass(ScriptingClassFor(dataClass));
        slots[i] = ToManagedObject(data);
        SetScriptField(data, "name", ScriptingStringNew(sprites[i].name.c_str()));
        SetScriptField(data, "x", int32_t(sprites[i].x));
        SetScriptField(data, "y", int32_t(sprites[i].y));
        SetScriptField(data, "width", int32_t(sprites[i].width));
        SetScriptField(data, "height", int32_t(sprites[i].height));
    }
    SetScriptField(*list, "_size", int32_t(sprites.size()));
}

Font* MakeDynamicFont(const std::string& name, const std::string& faceData, int size, Shader& textShader,
                      const std::function<void(Object*)>& keep)
{
    auto* glyphs = MakeUnawakened<Texture2D>(keep);
    glyphs->SetName((name + " Texture").c_str());
    glyphs->InitTexture(16, 16, kTexFormatARGB32, 0, 1, 0);
    glyphs->SetWrapMode(1);
    auto* material = MakeUnawakened<Material>(keep);
    material->SetName(name.c_str());
    material->SetShader(&textShader);
    material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture = PPtr<Texture>(glyphs);
    auto* font = MakeUnawakened<Font>(keep);
    font->SetName(name.c_str());
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->GetFontData().Assign(faceData.data(), faceData.data() + faceData.size());
    font->GetFontNames() = {"Liberation Sans"};
    font->SetFontSize(size);
    // A blank texel around each glyph inside its quad: a label drawn at a scale samples it at the
    // quad's edges instead of the neighbouring glyph.
    font->SetCharacterPadding(1);
    font->SetTexture(PPtr<Texture>(glyphs));
    font->SetMaterial(PPtr<Material>(material));
    return font;
}
}
