// The native halves of OvrinEngine.Material and OvrinEngine.Shader.

#include "Managed/Engine/Rendering/Material.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace ShaderBindings
{
using Managed = ovrinengine::Shader;

Managed* Find(TavrecString* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(Text(name)) : nullptr;
    return ManagedAs<Managed>(ObjectToScriptingWrapper(shader));
}

int32_t PropertyToID(TavrecString* name)
{
    return name != nullptr ? Fragmora::PropertyID(Text(name).c_str()) : -1;
}

void set_globalMaximumLOD(int32_t lod)
{
    Shader::SetGlobalMaximumLOD(lod);
}

// The global sheet exists once the shader system's globals are made; before that nothing is kept.
void INTERNAL_CALL_SetGlobalColor(int32_t id, ovrinengine::Color* color)
{
    if (color == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetVectorComponents(id, color->r, color->g, color->b, color->a);
}

void SetGlobalFloat(int32_t id, float value)
{
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetFloat(id, value);
}

// A null texture clears the property's texture.
void SetGlobalTexture(int32_t id, ovrinengine::Texture* texture)
{
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetTexture(id, Fragmora::TexEnvTextureOrNull(ScriptingWrapperToTexture(Wrapper(texture))));
}

bool get_isSupported(Managed* self)
{
    return Self<Shader>(self).IsSupported();
}

int32_t get_maximumLOD(Managed* self)
{
    return Self<Shader>(self).GetMaximumLOD();
}

void set_maximumLOD(Managed* self, int32_t lod)
{
    Self<Shader>(self).SetMaximumLOD(lod);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Find>(&Find),
    Bind<Managed::Calls::PropertyToID>(&PropertyToID),
    Bind<Managed::Calls::set_globalMaximumLOD>(&set_globalMaximumLOD),
    Bind<Managed::Calls::INTERNAL_CALL_SetGlobalColor>(&INTERNAL_CALL_SetGlobalColor),
    Bind<Managed::Calls::SetGlobalFloat>(&SetGlobalFloat),
    Bind<Managed::Calls::SetGlobalTexture>(&SetGlobalTexture),
    Bind<Managed::Calls::get_isSupported>(&get_isSupported),
    Bind<Managed::Calls::get_maximumLOD>(&get_maximumLOD),
    Bind<Managed::Calls::set_maximumLOD>(&set_maximumLOD),
};
}

namespace MaterialBindings
{
using Managed = ovrinengine::Material;
using ManagedShader = ovrinengine::Shader;
using ManagedColor = ovrinengine::Color;
using ManagedTexture = ovrinengine::Texture;
using ManagedVector2 = ovrinengine::Vector2;

// mono is the object under construction: never null nor bound from managed code, refused when it is.
void CheckUnbound(Managed* mono)
{
    if (mono == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (ScriptingObjectGetInstanceID(Wrapper(mono)) != 0)
        ScriptingThrowArgumentFormat("The material is bound to an engine object already.");
}

void Internal_CreateWithShader(Managed* mono, ManagedShader* shader)
{
    Shader& source = Self<Shader>(shader);
    CheckUnbound(mono);
    Material* material = Material::CreateMaterialForShader(&source, 0);
    CreateScriptingWrapperFor(Wrapper(mono), material);
    Material::EmptyCreationHook(*material);
}

void Internal_CreateWithMaterial(Managed* mono, Managed* source)
{
    const Material& copied = Self<Material>(source);
    CheckUnbound(mono);
    Material* material = Material::CreateMaterialCopy(copied, 0);
    CreateScriptingWrapperFor(Wrapper(mono), material);
    Material::EmptyCreationHook(*material);
}

ManagedShader* get_shader(Managed* self)
{
    return ManagedAs<ManagedShader>(ObjectToScriptingWrapper(Self<Material>(self).GetShader()));
}

void set_shader(Managed* self, ManagedShader* shader)
{
    Self<Material>(self).SetShader(ScriptingWrapperTo<Shader>(Wrapper(shader)));
}

ManagedColor GetColor(Managed* self, int32_t id)
{
    const ColorRGBAf color = Self<Material>(self).GetColor(id);
    return {color.r, color.g, color.b, color.a};
}

void INTERNAL_CALL_SetColor(Managed* self, int32_t id, ManagedColor* color)
{
    Material& material = Self<Material>(self);
    if (color == nullptr)
        ScriptingThrowNullReference(nullptr);
    material.SetColor(id, ColorRGBAf(color->r, color->g, color->b, color->a));
}

void SetFloat(Managed* self, int32_t id, float value)
{
    Self<Material>(self).SetFloat(id, value);
}

void INTERNAL_CALL_SetMatrix(Managed* self, int32_t id, ovrinengine::Matrix4x4* matrix)
{
    Material& material = Self<Material>(self);
    if (matrix == nullptr)
        ScriptingThrowNullReference(nullptr);
    // Both sides store the matrix column after column.
    material.SetMatrix(id, &matrix->m00);
}

void INTERNAL_CALL_GetMatrix(Managed* self, int32_t id, ovrinengine::Matrix4x4* matrix)
{
    Material& material = Self<Material>(self);
    if (matrix == nullptr)
        ScriptingThrowNullReference(nullptr);
    material.GetMatrix(id, &matrix->m00);
}

ManagedTexture* GetTexture(Managed* self, int32_t id)
{
    return ManagedAs<ManagedTexture>(ObjectToScriptingWrapper(Self<Material>(self).GetTexture(id)));
}

void SetTexture(Managed* self, int32_t id, ManagedTexture* texture)
{
    Self<Material>(self).SetTexture(id, ScriptingWrapperToTexture(Wrapper(texture)));
}

// Offsets and scales name their property; the vector is the caller's local, never null from
// managed code.
ManagedVector2& Vector(ManagedVector2* vector)
{
    if (vector == nullptr)
        ScriptingThrowNullReference(nullptr);
    return *vector;
}

void Internal_GetTextureOffset(Managed* self, TavrecString* name, ManagedVector2* output)
{
    Material& material = Self<Material>(self);
    ManagedVector2& out = Vector(output);
    const Vector2f offset = material.GetTextureOffset(ShaderBindings::PropertyToID(name));
    out = {offset.x, offset.y};
}

void INTERNAL_CALL_SetTextureOffset(Managed* self, TavrecString* name, ManagedVector2* offset)
{
    Material& material = Self<Material>(self);
    const ManagedVector2& value = Vector(offset);
    material.SetTextureOffset(ShaderBindings::PropertyToID(name), Vector2f(value.x, value.y));
}

void INTERNAL_CALL_SetTextureScale(Managed* self, TavrecString* name, ManagedVector2* scale)
{
    Material& material = Self<Material>(self);
    const ManagedVector2& value = Vector(scale);
    material.SetTextureScale(ShaderBindings::PropertyToID(name), Vector2f(value.x, value.y));
}

bool HasProperty(Managed* self, int32_t id)
{
    return Self<Material>(self).HasProperty(id);
}

int32_t get_renderQueue(Managed* self)
{
    return Self<Material>(self).GetRenderQueue();
}

void set_renderQueue(Managed* self, int32_t queue)
{
    Material& material = Self<Material>(self);
    if (material.GetCustomRenderQueue() != queue)
        material.SetCustomRenderQueue(queue);
}

void CopyPropertiesFromMaterial(Managed* self, Managed* other)
{
    Material& material = Self<Material>(self);
    Material* source = ScriptingWrapperToMaterial(Wrapper(other));
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material.CopyPropertiesFromMaterial(*source);
}

void EnableKeyword(Managed* self, TavrecString* keyword)
{
    Self<Material>(self).EnableKeyword(Text(keyword));
}

void DisableKeyword(Managed* self, TavrecString* keyword)
{
    Self<Material>(self).DisableKeyword(Text(keyword));
}

tavrec::vm::ArrayOf<tavrec::vm::StringRef>* get_shaderKeywords(Managed* self)
{
    const std::vector<std::string>& names = Self<Material>(self).GetShaderKeywords();
    auto array = tavrec::vm::ArrayOf<tavrec::vm::StringRef>::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        array->Set(static_cast<int32_t>(i), ScriptingStringNew(names[i].c_str()));
    return array;
}

// A null array clears the keywords; null names are skipped.
void set_shaderKeywords(Managed* self, tavrec::vm::ArrayOf<tavrec::vm::StringRef>* names)
{
    Material& material = Self<Material>(self);
    std::vector<std::string> keywords;
    const int32_t count = names != nullptr ? names->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (TavrecString* name = names->Get(i))
            keywords.push_back(Text(name));
    material.SetShaderKeywords(keywords);
}

int32_t get_passCount(Managed* self)
{
    return Self<Material>(self).GetPassCount();
}

// False, setting nothing up, for a pass the shader's active subshader lacks.
bool SetPass(Managed* self, int32_t pass)
{
    Material& material = Self<Material>(self);
    if (pass < 0 || pass >= material.GetPassCount())
        return false;
    material.SetPass(pass);
    return true;
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_CreateWithShader>(&Internal_CreateWithShader),
    Bind<Managed::Calls::Internal_CreateWithMaterial>(&Internal_CreateWithMaterial),
    Bind<Managed::Calls::get_shader>(&get_shader),
    Bind<Managed::Calls::set_shader>(&set_shader),
    Bind<Managed::Calls::GetColor>(&GetColor),
    Bind<Managed::Calls::INTERNAL_CALL_SetColor>(&INTERNAL_CALL_SetColor),
    Bind<Managed::Calls::SetFloat>(&SetFloat),
    Bind<Managed::Calls::INTERNAL_CALL_SetMatrix>(&INTERNAL_CALL_SetMatrix),
    Bind<Managed::Calls::INTERNAL_CALL_GetMatrix>(&INTERNAL_CALL_GetMatrix),
    Bind<Managed::Calls::GetTexture>(&GetTexture),
    Bind<Managed::Calls::SetTexture>(&SetTexture),
    Bind<Managed::Calls::Internal_GetTextureOffset>(&Internal_GetTextureOffset),
    Bind<Managed::Calls::INTERNAL_CALL_SetTextureOffset>(&INTERNAL_CALL_SetTextureOffset),
    Bind<Managed::Calls::INTERNAL_CALL_SetTextureScale>(&INTERNAL_CALL_SetTextureScale),
    Bind<Managed::Calls::HasProperty>(&HasProperty),
    Bind<Managed::Calls::get_renderQueue>(&get_renderQueue),
    Bind<Managed::Calls::set_renderQueue>(&set_renderQueue),
    Bind<Managed::Calls::CopyPropertiesFromMaterial>(&CopyPropertiesFromMaterial),
    Bind<Managed::Calls::EnableKeyword>(&EnableKeyword),
    Bind<Managed::Calls::DisableKeyword>(&DisableKeyword),
    Bind<Managed::Calls::get_shaderKeywords>(&get_shaderKeywords),
    Bind<Managed::Calls::set_shaderKeywords>(&set_shaderKeywords),
    Bind<Managed::Calls::get_passCount>(&get_passCount),
    Bind<Managed::Calls::SetPass>(&SetPass),
};
}
