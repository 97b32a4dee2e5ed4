// Materials: the lazily built property sheet, setters and getters, keywords, the hashes that pick
// device state and sort shadow passes, and setting a pass up for drawing.

#include "Runtime/Shaders/Material.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstring>

// Keeps a material's values in two places: the saved maps, which are stored, and the property
// sheet, which passes draw from and most getters read. BuildProperties makes the sheet from the
// shader's defaults and the saved maps, and GetProperties calls it when the sheet is missing. A
// setter writes an existing saved entry, then the sheet, then renews the hashes, which are
// computed from the sheet. The pass methods merge the material's keywords into the global set,
// hand the state hash and sheet to the shader or pass, and restore the set on return.
OVRIN_IMPLEMENT_OBJECT_CLASS(Material)

namespace
{
constexpr int kLinearSpace = 1;

// The material's keywords join the global ones for one pass; the global set comes back after.
class ScopedMaterialKeywords
{
public:
    // The initializer saves the set before the body merges into it. The whole set is kept because
    // taking the material's keywords out again would lose shared ones: with A on globally and a
    // material of A and B, removing both would leave A off.
    explicit ScopedMaterialKeywords(const ShaderKeywordSet& material) : m_Saved(GlobalShaderKeywords())
    {
        GlobalShaderKeywords() |= material;
    }
    ~ScopedMaterialKeywords() { GlobalShaderKeywords() = m_Saved; }
    ScopedMaterialKeywords(const ScopedMaterialKeywords&) = delete;
    ScopedMaterialKeywords& operator=(const ScopedMaterialKeywords&) = delete;

private:
    ShaderKeywordSet m_Saved;
};

// The setters and GetColor ask the same question, so a color converted on the way in is converted
// back on the way out. Vectors the sheet does not mark as colors pass unchanged.
bool ConvertsColor(const Fragmora::PropertySheet& sheet, int32_t id)
{
    return sheet.IsColorProperty(id) && QueryPlayerColorSpace() == kLinearSpace;
}

// Alpha is not a light value and stays as given: (0.5, 0.5, 0.5, 0.5) becomes about (0.214, 0.214,
// 0.214, 0.5).
ColorRGBAf ToLinear(const ColorRGBAf& c)
{
    return {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
}

// The hash depends on the keyword mask as well as the values, so a change to either calls for a
// new one. A shader without the pass hashes to 0.
uint32_t PassValuesHash(const Fragmora::Pass* pass, const ShaderKeywordSet& keywords, const Fragmora::PropertySheet& sheet)
{
    return pass != nullptr ? pass->ComputeProgramValuesHash(keywords.GetMask(), sheet) : 0;
}

// The binary search needs propertyUse.ids in ascending order; in an unsorted list it could miss an
// id and leave a shadow hash stale.
bool PassReads(const Fragmora::Pass* pass, int32_t id)
{
    return pass != nullptr && std::binary_search(pass->propertyUse.ids.begin(), pass->propertyUse.ids.end(), id);
}
} // namespace

// The sheet, keyword set, hashes and owner ID are not stored; AfterLoad makes the first three
// again from what is read here.
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Shader);
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    TRANSFER(m_CustomRenderQueue);
    TRANSFER(m_SavedProperties);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Material)
OVRIN_INSTANTIATE_TRANSFER(Material)

Material::Material(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Material::~Material()
{
    // Drops the material's own reference; the sheet lives on while another holder still has one.
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
}

Material* Material::NewInstance(int awakeMode)
{
    // Made from code: reset, then awake.
    return CreateObjectFromCode<Material>(kMemBaseObject, awakeMode);
}

// The shader is assigned straight to m_Shader, so the build at the end is what replaces the sheet
// NewInstance made for the default shader. With a null shader the material goes on drawing with
// the default one.
Material* Material::CreateMaterialForShader(Shader* shader, unsigned hideFlags)
{
    Material* material = NewInstance();
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
    {
        material->SetName(shader->GetName());
        material->m_Shader = PPtr<Shader>(shader);
    }
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, unsigned hideFlags)
{
    Material* material = NewInstance();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // Nothing saved yet (the reset's shader declared nothing): the copy's saved values are the
    // source's, which its build gave its shader's defaults.
    const OvrinPropertySheet& fresh = material->m_SavedProperties;
    // Must be read before AddMissingFrom, since fresh refers to the maps that call fills. Entries
    // left by the default shader are kept in the merge, so the copy's maps can then differ from
    // the source's and its sheet has to be built.
    const bool savedNothing = fresh.m_Floats.empty() && fresh.m_Colors.empty() && fresh.m_TexEnvs.empty();
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    // A source built for its shader and without keywords (the copy takes none) holds the sheet and
    // hashes a build of those values would give: they are copied instead of built again, as the UI
    // kit copies a material for every draw call it makes.
    Shader* shader = source.m_Shader.Resolve();
    Fragmora::Shader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (!savedNothing || form == nullptr || source.m_PropertySheet == nullptr || !(source.m_KeywordSet == ShaderKeywordSet()))
    {
        material->BuildProperties();
        return material;
    }
    if (material->m_PropertySheet != nullptr)
        material->m_PropertySheet->Release();
    // The cloned sheet starts with a reference count of its own, held by this material, and
    // SetOwner names the copy as its owner.
    material->m_PropertySheet = new Fragmora::PropertySheet(*source.m_PropertySheet);
    material->m_PropertySheet->SetOwner(material);
    // The hashes come from the shader, the values and the keywords, which match here: both keyword
    // sets are empty.
    material->m_StateHash = source.m_StateHash;
    material->m_ShadowCasterHash = source.m_ShadowCasterHash;
    material->m_ShadowCollectorHash = source.m_ShadowCollectorHash;
    // The state blocks of the source's hash, for the device drawing now.
    form->PrepareRenderStates(static_cast<int32_t>(material->m_StateHash), *material->m_PropertySheet);
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    // Only the ID is kept: a destroyed material is made again.
    static int32_t s_InstanceID = 0;
    if (Material* live = ResolveInstanceIDAs<Material>(s_InstanceID))
        return live;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    Material* material = CreateMaterialForShader(shader != nullptr ? shader : Shader::GetDefault(), 13);
    s_InstanceID = material->GetInstanceID();
    return material;
}

Material* Material::GetBuiltinMaterial()
{
    static int32_t s_InstanceID = 0;
    // Resolving the ID gives null once the material is destroyed, where a kept pointer would
    // dangle.
    if (Material* live = ResolveInstanceIDAs<Material>(s_InstanceID))
        return live;
    Material* material = NewInstance();
    material->SetHideFlags(13);
    s_InstanceID = material->GetInstanceID();
    return material;
}

namespace
{
constexpr int kProceduralMaterialClassID = 185;
Material::InstanceCopier s_ProceduralInstanceCopier = nullptr;
}

void Material::SetProceduralInstanceCopier(InstanceCopier copier)
{
    s_ProceduralInstanceCopier = copier;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object* renderer, bool quiet)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    // No renderer counts as ID 0, the owner of a shared material, which is then returned as it is.
    // For renderer 42 a shared material is copied and the copy gets owner 42; a second call with
    // that copy returns it unchanged, while renderer 57 gets a copy of its own.
    const int32_t rendererID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    if (material->m_OwnerInstanceID == rendererID)
        return material;
    if (!quiet && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          rendererID);
    // Exactly class 185: a class derived from it would be copied as a plain material.
    Material* copy = material->GetCachedClassID() == kProceduralMaterialClassID && s_ProceduralInstanceCopier != nullptr
                         ? s_ProceduralInstanceCopier(*material)
                         : NewInstance();
    // A copier that returns null makes no copy, and the caller goes on with the material it
    // passed.
    if (copy == nullptr)
        return material;
    // The suffix is added without looking for an earlier one: a copy of "Rock (Instance)" is named
    // "Rock (Instance) (Instance)".
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerInstanceID = rendererID;
    if (material->m_PropertySheet != nullptr)
    {
        // Drops the reference to the sheet the new material came with before the pointer is
        // replaced, or that sheet would leak.
        if (copy->m_PropertySheet != nullptr)
            copy->m_PropertySheet->Release();
        copy->m_PropertySheet = new Fragmora::PropertySheet(*material->m_PropertySheet);
        copy->m_PropertySheet->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    // The set and hashes travel with the names and values they were computed from, so nothing is
    // hashed again here.
    copy->m_KeywordSet = material->m_KeywordSet;
    copy->m_StateHash = material->m_StateHash;
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    return copy;
}

// The shader reference survives a reset and the values go back to that shader's defaults. The
// saved maps must be emptied before the build, because the build keeps the saved values it finds.
void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    InvalidatePropertySheet();
    m_SavedProperties = OvrinPropertySheet();
    // With no shader to build for, the sheet stays null and GetProperties tries again on first
    // use.
    if (m_Shader.Resolve() != nullptr || Shader::GetDefault() != nullptr)
    {
        UpdateKeywordSet();
        BuildProperties();
    }
}

void Material::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The keyword set comes first because BuildProperties ends by hashing with it. The old sheet
    // is dropped since it holds values from before the load.
    UpdateKeywordSet();
    InvalidatePropertySheet();
    BuildProperties();
}

int Material::GetExtraMemorySize() const
{
    return Super::GetExtraMemorySize() +
           (m_PropertySheet != nullptr ? static_cast<int>(m_PropertySheet->GetMemorySize()) : 0);
}

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Resolve();
    return shader != nullptr ? shader : Shader::GetDefault();
}

// Saved values the new shader does not declare stay in the maps but do not enter its sheet, so
// switching back to the old shader brings them out again.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    if (shader == nullptr)
        return;
    BuildProperties();
    ReleasePassStateCache();
}

int Material::GetRenderQueue() const
{
    // Zero is a valid custom queue, and a negative one means none is set. The reset value of -1
    // therefore gives the active subshader's queue, or 2000 when there is no shader form.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    const Fragmora::Shader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return form != nullptr ? form->GetSubShaderRenderQueue(form->GetActiveSubShaderIndex()) : 2000;
}

int Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const Fragmora::Shader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // The count is tested first because an active subshader can be asked for only when there is
    // one.
    return form != nullptr && form->GetSubShaderCount() > 0 ? form->GetActiveSubShader().GetPassCount() : 0;
}

std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const
{
    const Shader* shader = m_Shader.Resolve();
    const Fragmora::Shader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr)
        return defaultValue;
    // A negative id means the tag was not found and has no string to look up.
    const Fragmora::ShaderTagID value = form->GetTagValue(Fragmora::GetShaderTagID(tag.c_str()), currentSubShaderOnly);
    return value >= 0 ? Fragmora::GetShaderTagString(value) : defaultValue;
}

// The pointer is borrowed: a rebuild, an invalidation or a copy into this material releases the
// sheet, so a caller that keeps it longer needs a reference of its own.
Fragmora::PropertySheet* Material::GetProperties()
{
    if (m_PropertySheet == nullptr)
        BuildProperties();
    return m_PropertySheet;
}

// Leaves the saved maps alone, so the next GetProperties or SetPass builds a new sheet from them.
// Values held by the sheet alone, such as matrices, are lost.
void Material::InvalidatePropertySheet()
{
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    m_PropertySheet = nullptr;
    m_StateDirty = true;
}

void Material::BuildProperties()
{
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    // Cleared before the shader is looked up, so the early return below leaves no pointer to a
    // released sheet.
    m_PropertySheet = nullptr;
    const Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return;
    m_PropertySheet = shader->MakePropertySheet();
    m_PropertySheet->SetOwner(this);
    // Defaults fill the gaps in the saved maps, then the maps are written over the new sheet. For
    // a float declared as 0.5, a saved 0.8 stays 0.8 in both places; with nothing saved, both hold
    // 0.5.
    m_SavedProperties.AddMissingFromSheet(*shader->GetShaderLabShader()->GetDefaultProperties());
    m_SavedProperties.AssignToPropertySheet(*m_PropertySheet);
    UpdateHashes();
}

void Material::UpdateKeywordSet()
{
    // Starts from an empty set so that a name taken off the list is switched off too.
    m_KeywordSet.Reset();
    for (const std::string& name : m_ShaderKeywords)
        m_KeywordSet.Enable(ShaderKeywordMap::GetOrCreate(name));
}

void Material::UpdateHashes()
{
    // Zeroed first so that no hash of an earlier shader remains after the early return. m_Shader
    // is resolved directly, so a material that draws with the default shader because its own is
    // missing has all three at 0.
    m_ShadowCasterHash = m_ShadowCollectorHash = m_StateHash = 0;
    Shader* shader = m_Shader.Resolve();
    Fragmora::Shader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || m_PropertySheet == nullptr)
        return;
    m_ShadowCasterHash = PassValuesHash(shader->GetFirstShadowCasterPass(), m_KeywordSet, *m_PropertySheet);
    m_ShadowCollectorHash = PassValuesHash(shader->GetFirstShadowCollectorPass(), m_KeywordSet, *m_PropertySheet);
    m_StateHash = Fragmora::Pass::ComputeStateValuesHash(form->GetStateProperties(), *m_PropertySheet);
    // The pass methods hand this hash to the shader along with the sheet, so its state blocks are
    // prepared as soon as the hash is known.
    form->PrepareRenderStates(static_cast<int32_t>(m_StateHash), *m_PropertySheet);
}

// Renews just the hashes the property can change, which keeps setters cheap: a float read by the
// caster pass alone gives a new m_ShadowCasterHash and leaves the other two.
void Material::UpdateHashesForProperty(int32_t id)
{
    Shader* shader = m_Shader.Resolve();
    Fragmora::Shader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || m_PropertySheet == nullptr)
        return;
    if (PassReads(shader->GetFirstShadowCasterPass(), id))
        m_ShadowCasterHash = PassValuesHash(shader->GetFirstShadowCasterPass(), m_KeywordSet, *m_PropertySheet);
    if (PassReads(shader->GetFirstShadowCollectorPass(), id))
        m_ShadowCollectorHash = PassValuesHash(shader->GetFirstShadowCollectorPass(), m_KeywordSet, *m_PropertySheet);
    const std::vector<int32_t>& stateProperties = form->GetStateProperties();
    if (std::find(stateProperties.begin(), stateProperties.end(), id) != stateProperties.end())
    {
        m_StateHash = Fragmora::Pass::ComputeStateValuesHash(stateProperties, *m_PropertySheet);
        form->PrepareRenderStates(static_cast<int32_t>(m_StateHash), *m_PropertySheet);
    }
}

const VertexChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex)
{
    // Lives until the method returns, so the pass is applied with the material's keywords on and
    // the global set is back before the caller goes on.
    ScopedMaterialKeywords keywords(m_KeywordSet);
    Shader* shader = GetShader();
    if (m_PropertySheet == nullptr)
        BuildProperties();
    if (m_StateDirty)
        ReleasePassStateCache();
    if (shader == nullptr || m_PropertySheet == nullptr)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, static_cast<int32_t>(m_StateHash), *m_PropertySheet);
}

const VertexChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    // Two nulls match as well: a material whose shader is gone, drawn with a null shader, goes to
    // SetPass and so to the default shader. The test stands before the keyword scope because
    // SetPass opens its own.
    if (shader == m_Shader.Resolve())
        return SetPass(passIndex, subShaderIndex);
    ScopedMaterialKeywords keywords(m_KeywordSet);
    // GetProperties is also called for its effect: it builds the m_PropertySheet that is
    // dereferenced below.
    if (shader == nullptr || GetProperties() == nullptr)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, static_cast<int32_t>(m_StateHash), *m_PropertySheet);
}

const VertexChannelAssigns* Material::SetShadowCasterPass(Shader* shader, int subShaderIndex)
{
    ScopedMaterialKeywords keywords(m_KeywordSet);
    // A null shader that matches a missing m_Shader becomes the default shader. Another shader is
    // used as given, with this material's sheet and state hash.
    Shader* drawing = shader == m_Shader.Resolve() ? GetShader() : shader;
    Fragmora::Pass* pass = drawing != nullptr ? drawing->GetShadowCasterPass(subShaderIndex) : nullptr;
    if (pass == nullptr || GetProperties() == nullptr)
        return nullptr;
    return pass->Apply(static_cast<int32_t>(m_StateHash), *m_PropertySheet, drawing);
}

const VertexChannelAssigns* Material::SetShadowCollectorPass(Shader* shader, int subShaderIndex)
{
    ScopedMaterialKeywords keywords(m_KeywordSet);
    // Chosen as in SetShadowCasterPass, so the same argument leads both shadow passes to one
    // shader.
    Shader* drawing = shader == m_Shader.Resolve() ? GetShader() : shader;
    Fragmora::Pass* pass = drawing != nullptr ? drawing->GetShadowCollectorPass(subShaderIndex) : nullptr;
    if (pass == nullptr || GetProperties() == nullptr)
        return nullptr;
    return pass->Apply(static_cast<int32_t>(m_StateHash), *m_PropertySheet, drawing);
}

// The dirty mark is set even when no sheet could be built.
Fragmora::PropertySheet* Material::SheetForChange()
{
    Fragmora::PropertySheet* sheet = GetProperties();
    m_StateDirty = true;
    return sheet;
}

// An id without a saved entry takes its value in the sheet alone and loses it when the sheet is
// next rebuilt.
void Material::SetFloat(int32_t id, float value)
{
    const auto saved = m_SavedProperties.m_Floats.find(id);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (Fragmora::PropertySheet* sheet = SheetForChange())
        sheet->SetFloat(id, value);
    // Must follow the write, since the hash reads the value back from the sheet.
    UpdateHashesForProperty(id);
}

void Material::SetColor(int32_t id, const ColorRGBAf& color)
{
    const auto saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (Fragmora::PropertySheet* sheet = SheetForChange())
    {
        // The saved entry keeps the color as given because AssignToPropertySheet converts it again
        // at each build. Saving the linear 0.214 for a given 0.5 would darken the color at the
        // next one.
        const ColorRGBAf value = ConvertsColor(*sheet, id) ? ToLinear(color) : color;
        sheet->SetVectorComponents(id, value.r, value.g, value.b, value.a);
    }
    UpdateHashesForProperty(id);
}

void Material::SetColorIndexed(int32_t id, int component, float value)
{
    // The saved color is indexed from r below, so a component outside 0 to 3 would write past its
    // four floats.
    if (component < 0 || component > 3)
        return;
    const auto saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    if (Fragmora::PropertySheet* sheet = SheetForChange())
        sheet->SetVectorElement(id, component, ConvertsColor(*sheet, id) ? GammaToLinearSpace(value) : value);
    UpdateHashesForProperty(id);
}

// Matrices have no saved map, so one lives in the sheet alone and must be set again after a
// rebuild, for example after SetShader.
void Material::SetMatrix(int32_t id, const float matrix[16])
{
    if (Fragmora::PropertySheet* sheet = SheetForChange())
        sheet->SetFloatArray(id, 16, matrix);
    UpdateHashesForProperty(id);
}

void Material::SetTexture(int32_t id, Texture* texture)
{
    // The saved entry refers to the texture itself, which GetTexture resolves; the sheet gets the
    // environment view kept for that texture, or null for none.
    const auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    Shader* shader = m_Shader.Resolve();
    if (shader != nullptr && shader->GetShaderLabShader() != nullptr)
        if (Fragmora::PropertySheet* sheet = SheetForChange())
            sheet->SetTexture(id, Fragmora::TexEnvTextureOrNull(texture));
    UpdateHashesForProperty(id);
}

void Material::SetTextureOffset(int32_t id, const Vector2f& offset)
{
    SetTextureScaleOffsetIndexed(id, 2, offset.x);
    SetTextureScaleOffsetIndexed(id, 3, offset.y);
}

void Material::SetTextureScale(int32_t id, const Vector2f& scale)
{
    SetTextureScaleOffsetIndexed(id, 0, scale.x);
    SetTextureScaleOffsetIndexed(id, 1, scale.y);
}

void Material::SetTextureScaleOffsetIndexed(int32_t id, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    const auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Component 3 is not below 2, so it picks m_Offset, and 3 % 2 is 1, so it writes y.
        // Component 0 picks m_Scale and writes x.
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    if (Fragmora::PropertySheet* sheet = SheetForChange())
        sheet->SetTextureScaleOffsetElement(id, component, value);
    UpdateHashesForProperty(id);
}

// Reads the sheet, so a value set without a saved entry is found too. An unknown id gives 0, which
// HasProperty can tell from a stored 0.
float Material::GetFloat(int32_t id)
{
    const Fragmora::PropertySheet* sheet = GetProperties();
    if (sheet == nullptr)
        return 0.0f;
    const auto found = sheet->GetFloats().find(id);
    return found != sheet->GetFloats().end() ? found->second : 0.0f;
}

ColorRGBAf Material::GetColor(int32_t id)
{
    const Fragmora::PropertySheet* sheet = GetProperties();
    if (sheet == nullptr)
        return {0, 0, 0, 0};
    const auto found = sheet->GetVectors().find(id);
    if (found == sheet->GetVectors().end())
        return {0, 0, 0, 0};
    const float* v = found->second.values;
    // Undoes the conversion made in SetColor: about 0.214 in the sheet reads as 0.5. The round
    // trip is not exact to the last bit, so the result should not be compared for equality.
    if (ConvertsColor(*sheet, id))
        return {LinearToGammaSpace(v[0]), LinearToGammaSpace(v[1]), LinearToGammaSpace(v[2]), v[3]};
    return {v[0], v[1], v[2], v[3]};
}

void Material::GetMatrix(int32_t id, float matrix[16])
{
    const Fragmora::PropertySheet* sheet = GetProperties();
    int count = 0;
    const float* values = sheet != nullptr ? sheet->FindFloatArray(id, count) : nullptr;
    // i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal. An array of fewer than 16 floats
    // counts as no matrix, so nothing is read past its end.
    for (int i = 0; i < 16; ++i)
        matrix[i] = values != nullptr && count >= 16 ? values[i] : (i % 5 == 0 ? 1.0f : 0.0f);
}

Texture* Material::GetTexture(int32_t id)
{
    // Called for its effect: a build adds the textures the shader declares to the saved map
    // searched next.
    GetProperties();
    const auto saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.Resolve() : nullptr;
}

Vector2f Material::GetTextureOffset(int32_t id)
{
    const Fragmora::PropertySheet* sheet = GetProperties();
    const Fragmora::PropertySheet::TexEnvEntry* entry = sheet != nullptr ? sheet->FindTexEnvEntry(id) : nullptr;
    // An entry without scaleOffset has no values in the sheet, so the saved ones answer; an id
    // found in neither gives a zero offset.
    if (entry != nullptr && entry->scaleOffset != nullptr)
        return {entry->scaleOffset[2], entry->scaleOffset[3]};
    const auto saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0, 0);
}

Vector2f Material::GetTextureScale(int32_t id)
{
    const Fragmora::PropertySheet* sheet = GetProperties();
    const Fragmora::PropertySheet::TexEnvEntry* entry = sheet != nullptr ? sheet->FindTexEnvEntry(id) : nullptr;
    if (entry != nullptr && entry->scaleOffset != nullptr)
        return {entry->scaleOffset[0], entry->scaleOffset[1]};
    // The last fallback is 1 and not 0, as a scale of 1 leaves texture coordinates unchanged.
    const auto saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1, 1);
}

bool Material::HasProperty(int32_t id)
{
    const Fragmora::PropertySheet* sheet = GetProperties();
    return sheet != nullptr && sheet->HasProperty(id);
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    // Compares the shaders drawn with, so a material with a missing shader and one that names the
    // default shader count as having the same one. This material's shader reference, keywords and
    // queue stay as they are on both paths.
    const Shader* ours = GetShader();
    const Shader* theirs = other.GetShader();
    if (ours != theirs)
    {
        // Another shader's material: ours keeps what its own shader declares and takes from the other only
        // the properties both shaders declare (the other's sheet would bring the other shader's set).
        other.GetProperties(); // its saved maps gain its shader's declared defaults
        const Fragmora::Shader* ourForm = ours != nullptr ? ours->GetShaderLabShader() : nullptr;
        const Fragmora::Shader* theirForm = theirs != nullptr ? theirs->GetShaderLabShader() : nullptr;
        if (ourForm != nullptr && theirForm != nullptr)
            m_SavedProperties.TakeSharedFrom(other.m_SavedProperties, *ourForm->GetDefaultProperties(),
                                             *theirForm->GetDefaultProperties());
        m_StateDirty = true;
        BuildProperties();
        return;
    }
    m_SavedProperties = other.m_SavedProperties;
    Fragmora::PropertySheet* source = other.GetProperties();
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    m_PropertySheet = source != nullptr ? new Fragmora::PropertySheet(*source) : nullptr;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetOwner(this);
    m_StateDirty = true;
    // The other's hashes cannot be taken over: the keywords here may differ, and they enter the
    // shadow hashes.
    UpdateHashes();
}

void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    m_ShaderKeywords = names;
    UpdateKeywordSet();
    // The shadow hashes include the keyword mask, so new keywords make them stale though no value
    // has changed.
    UpdateHashes();
}

void Material::EnableKeyword(const std::string& name)
{
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(name);
    UpdateKeywordSet();
    UpdateHashes();
}

void Material::DisableKeyword(const std::string& name)
{
    const auto found = std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name);
    if (found == m_ShaderKeywords.end())
        return;
    // The set is then rebuilt from the names left, so the list stays the source and the mask
    // follows it.
    m_ShaderKeywords.erase(found);
    UpdateKeywordSet();
    UpdateHashes();
}

void RegisterClassCallbacks_Material()
{
    RegisterClassCallbacks(Material::kClassID, &Material::RegisterClass, nullptr, nullptr, nullptr);
}
