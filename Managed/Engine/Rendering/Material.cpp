/*
 * Lets scripts read and change shaders and materials through engine calls. For most properties, a
 * string name is first turned into an integer ID by Shader::PropertyToID, and the ID then reaches
 * the engine. Vectors travel as colours and integers as floats, so those setters share an existing
 * path. Texture offset and scale differ in that they hand the name itself to the engine. The main
 * texture avoids the string conversion through one cached ID shared by the materials.
 */
#include "Managed/Engine/Rendering/Material.h"

#include "Runtime/ShaderNames/FastPropertyName.h"

#include <atomic>

namespace ovrinengine
{
namespace
{
// The ID of "_MainTex", interned once rather than converted and hashed on every main-texture call
// (what batching reads for each widget). Kept with the name table's cleanup count: shutdown frees
// the table and a restarted engine fills it again under new IDs. One word holds both, so a reader
// never pairs an ID with another table's count.
int32_t MainTextureID()
{
    // The cleanup count plus one in the high half (zero: not interned yet), the ID in the low half.
    static std::atomic<uint64_t> s_Interned{0};
    // Adding one keeps the first table, whose count is 0, apart from the empty word: it is tagged
    // 1, and the table after one cleanup is tagged 2.
    const uint32_t table = Fragmora::FastPropertyName::CleanupCount() + 1u;
    // Relaxed order is enough to keep the pair consistent, because both halves arrive in a single
    // atomic load.
    const uint64_t interned = s_Interned.load(std::memory_order_relaxed);
    if (uint32_t(interned >> 32) == table)
        return int32_t(uint32_t(interned));
    // Threads that miss together may each intern the name, and the last store stands. The count
    // was read before this step, so if a cleanup falls in between, the stored tag is out of date
    // and the next call interns again.
    const int32_t id = Fragmora::PropertyID("_MainTex");
    // With count 0 and ID 37 the word is 0x0000000100000025. The ID passes through uint32_t
    // because widening a negative int32_t directly would spread its sign bits over the count.
    s_Interned.store(uint64_t(table) << 32 | uint32_t(id), std::memory_order_relaxed);
    return id;
}
}

Ref<Shader> Shader::FindBody(StringRef name)
{
    return Calls::Find::Call(name);
}
int32_t Shader::PropertyToIDBody(StringRef name)
{
    return Calls::PropertyToID::Call(name);
}
void Shader::set_globalMaximumLOD(int32_t value)
{
    // No shader is passed, so this limit is the global one; set_maximumLOD below sends the shader
    // it was called on.
    Calls::set_globalMaximumLOD::Call(value);
}
void Shader::SetGlobalColorBody(StringRef propertyName, Color color)
{
    // The name is converted on every call. Code that sets a property often can call PropertyToID
    // once and use the ID overload, as long as the ID is not kept past a cleanup of the name
    // table.
    SetGlobalColor(PropertyToID(propertyName), color);
}
void Shader::SetGlobalColorBody(int32_t nameID, Color color)
{
    INTERNAL_CALL_SetGlobalColor(nameID, color);
}
void Shader::INTERNAL_CALL_SetGlobalColorBody(int32_t nameID, Color& color)
{
    Calls::INTERNAL_CALL_SetGlobalColor::Call(nameID, &color);
}
void Shader::SetGlobalVectorBody(StringRef propertyName, Vector4 vec)
{
    // Components are carried over in order and without clamping: a vector of 1, 2, 3, 4 becomes a
    // colour of 1, 2, 3, 4.
    SetGlobalColor(propertyName, Color{vec.x, vec.y, vec.z, vec.w});
}
void Shader::SetGlobalFloatBody(StringRef propertyName, float value)
{
    SetGlobalFloat(PropertyToID(propertyName), value);
}
void Shader::SetGlobalFloatBody(int32_t nameID, float value)
{
    Calls::SetGlobalFloat::Call(nameID, value);
}
void Shader::SetGlobalTextureBody(StringRef propertyName, Ref<Texture> tex)
{
    SetGlobalTexture(PropertyToID(propertyName), tex);
}
void Shader::SetGlobalTextureBody(int32_t nameID, Ref<Texture> tex)
{
    Calls::SetGlobalTexture::Call(nameID, tex);
}
bool Shader::get_isSupported()
{
    return Calls::get_isSupported::Call(this);
}
int32_t Shader::get_maximumLOD()
{
    return Calls::get_maximumLOD::Call(this);
}
void Shader::set_maximumLOD(int32_t value)
{
    Calls::set_maximumLOD::Call(this, value);
}

void Material::CtorBody(Ref<Shader> shader)
{
    // The new managed object passes itself along, so that the engine call can set up the material
    // behind it; the copying constructor does the same with a source material.
    Internal_CreateWithShader(this, shader);
}
void Material::CtorBody(Ref<Material> source)
{
    Internal_CreateWithMaterial(this, source);
}
void Material::Internal_CreateWithShaderBody(Ref<Material> mono, Ref<Shader> shader)
{
    Calls::Internal_CreateWithShader::Call(mono, shader);
}
void Material::Internal_CreateWithMaterialBody(Ref<Material> mono, Ref<Material> source)
{
    Calls::Internal_CreateWithMaterial::Call(mono, source);
}
Ref<Shader> Material::get_shader()
{
    return Calls::get_shader::Call(this);
}
void Material::set_shader(Ref<Shader> value)
{
    Calls::set_shader::Call(this, value);
}
Color Material::get_color()
{
    // The colour is simply the property called _Color, so a shader that names its tint differently
    // is not reached this way. The name is converted on each call, unlike the main texture's.
    return GetColor(u"_Color"_managed);
}
void Material::set_color(Color value)
{
    SetColor(u"_Color"_managed, value);
}
Color Material::GetColor(StringRef propertyName)
{
    return GetColor(Shader::PropertyToID(propertyName));
}
Color Material::GetColor(int32_t nameID)
{
    return Calls::GetColor::Call(this, nameID);
}
void Material::SetColor(StringRef propertyName, Color color)
{
    SetColor(Shader::PropertyToID(propertyName), color);
}
void Material::SetColor(int32_t nameID, Color color)
{
    INTERNAL_CALL_SetColor(this, nameID, color);
}
void Material::INTERNAL_CALL_SetColorBody(Ref<Material> self, int32_t nameID, Color& color)
{
    Calls::INTERNAL_CALL_SetColor::Call(self, nameID, &color);
}
void Material::SetVector(StringRef propertyName, Vector4 vector)
{
    // Sent by the colour route, component for component, so a vector and a colour set under one
    // name overwrite each other.
    SetColor(propertyName, Color{vector.x, vector.y, vector.z, vector.w});
}
void Material::SetFloat(StringRef propertyName, float value)
{
    SetFloat(Shader::PropertyToID(propertyName), value);
}
void Material::SetFloat(int32_t nameID, float value)
{
    Calls::SetFloat::Call(this, nameID, value);
}
void Material::SetInt(StringRef propertyName, int32_t value)
{
    // The engine receives a float, which holds integers exactly only up to 16777216 in magnitude:
    // 16777217 arrives as 16777216.
    SetFloat(propertyName, static_cast<float>(value));
}
void Material::SetMatrix(StringRef propertyName, Matrix4x4 matrix)
{
    INTERNAL_CALL_SetMatrix(this, Shader::PropertyToID(propertyName), matrix);
}
void Material::INTERNAL_CALL_SetMatrixBody(Ref<Material> self, int32_t nameID, Matrix4x4& matrix)
{
    Calls::INTERNAL_CALL_SetMatrix::Call(self, nameID, &matrix);
}
Matrix4x4 Material::GetMatrix(StringRef propertyName)
{
    // Zeroed first, so the result is a zero matrix rather than stray memory if the call writes
    // nothing.
    Matrix4x4 matrix{};
    INTERNAL_CALL_GetMatrix(this, Shader::PropertyToID(propertyName), matrix);
    return matrix;
}
void Material::INTERNAL_CALL_GetMatrixBody(Ref<Material> self, int32_t nameID, Matrix4x4& matrix)
{
    Calls::INTERNAL_CALL_GetMatrix::Call(self, nameID, &matrix);
}
Ref<Texture> Material::get_mainTexture()
{
    // Goes straight to the ID overload with the cached ID, so no managed string is converted.
    return GetTexture(MainTextureID());
}
void Material::set_mainTexture(Ref<Texture> value)
{
    SetTexture(MainTextureID(), value);
}
Ref<Texture> Material::GetTexture(StringRef propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}
Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return Calls::GetTexture::Call(this, nameID);
}
void Material::SetTexture(StringRef propertyName, Ref<Texture> texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}
void Material::SetTexture(int32_t nameID, Ref<Texture> texture)
{
    Calls::SetTexture::Call(this, nameID, texture);
}
Vector2 Material::get_mainTextureOffset()
{
    // The offset and scale calls take a name and not an ID, so the cached main texture ID cannot
    // serve here.
    return GetTextureOffset(u"_MainTex"_managed);
}
void Material::set_mainTextureOffset(Vector2 value)
{
    SetTextureOffset(u"_MainTex"_managed, value);
}
void Material::set_mainTextureScale(Vector2 value)
{
    SetTextureScale(u"_MainTex"_managed, value);
}
Vector2 Material::GetTextureOffset(StringRef propertyName)
{
    Vector2 offset{};
    Internal_GetTextureOffset(this, propertyName, offset);
    return offset;
}
void Material::Internal_GetTextureOffsetBody(Ref<Material> mat, StringRef name, Vector2& output)
{
    Calls::Internal_GetTextureOffset::Call(mat, name, &output);
}
void Material::SetTextureOffset(StringRef propertyName, Vector2 offset)
{
    INTERNAL_CALL_SetTextureOffset(this, propertyName, offset);
}
void Material::INTERNAL_CALL_SetTextureOffsetBody(Ref<Material> self, StringRef propertyName, Vector2& offset)
{
    Calls::INTERNAL_CALL_SetTextureOffset::Call(self, propertyName, &offset);
}
void Material::SetTextureScale(StringRef propertyName, Vector2 scale)
{
    INTERNAL_CALL_SetTextureScale(this, propertyName, scale);
}
void Material::INTERNAL_CALL_SetTextureScaleBody(Ref<Material> self, StringRef propertyName, Vector2& scale)
{
    Calls::INTERNAL_CALL_SetTextureScale::Call(self, propertyName, &scale);
}
bool Material::HasProperty(StringRef propertyName)
{
    return HasProperty(Shader::PropertyToID(propertyName));
}
bool Material::HasProperty(int32_t nameID)
{
    return Calls::HasProperty::Call(this, nameID);
}
int32_t Material::get_renderQueue()
{
    return Calls::get_renderQueue::Call(this);
}
void Material::set_renderQueue(int32_t value)
{
    Calls::set_renderQueue::Call(this, value);
}
void Material::CopyPropertiesFromMaterial(Ref<Material> mat)
{
    // This material is the destination and mat the source.
    Calls::CopyPropertiesFromMaterial::Call(this, mat);
}
void Material::EnableKeyword(StringRef keyword)
{
    Calls::EnableKeyword::Call(this, keyword);
}
void Material::DisableKeyword(StringRef keyword)
{
    Calls::DisableKeyword::Call(this, keyword);
}
Ref<ArrayOf<StringRef>> Material::get_shaderKeywords()
{
    return Calls::get_shaderKeywords::Call(this);
}
void Material::set_shaderKeywords(Ref<ArrayOf<StringRef>> value)
{
    Calls::set_shaderKeywords::Call(this, value);
}
int32_t Material::get_passCount()
{
    return Calls::get_passCount::Call(this);
}
bool Material::SetPass(int32_t pass)
{
    // The pass index is not compared with get_passCount here; the engine's own answer is returned.
    return Calls::SetPass::Call(this, pass);
}
}
