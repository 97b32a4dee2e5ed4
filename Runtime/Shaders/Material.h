#pragma once
// Material: the asset every draw binds. It names a shader, keeps its saved property values and
// keywords, and draws from a property sheet built lazily from the shader's defaults and those
// values. A missing or dead shader draws as the default shader.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdint>
#include <string>
#include <vector>

class Shader;
struct VertexChannelAssigns;
namespace Fragmora
{
class PropertySheet;
}

class Material : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Material, NamedObject, 21)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    int GetExtraMemorySize() const override;

    // Made from code: reset, then awake (which builds its properties for the default shader).
    static Material* NewInstance(int awakeMode = 4);
    static Material* CreateMaterialForShader(Shader* shader, unsigned hideFlags);
    // The source's shader, name and saved values (not its keywords or queue).
    static Material* CreateMaterialCopy(const Material& source, unsigned hideFlags);
    // Called once a script has made a material; the player has nothing more to do for one.
    static void EmptyCreationHook(Material&) {}
    // The material of the shader named "Diffuse" (the default shader when none), made again when
    // the last one was destroyed.
    static Material* GetDefaultDiffuseMaterial();
    // A material without a shader, drawing with the default shader; made again when destroyed.
    static Material* GetBuiltinMaterial();
    // The renderer's own copy of a shared material (the default diffuse one for null): the material
    // itself when it already is that renderer's copy, else a new " (Instance)" with its values,
    // keywords, queue and hashes. Outside play an unquiet call logs that the copy leaks.
    static Material* GetInstantiatedMaterial(Material* material, const Object* renderer, bool quiet);
    // Makes the per-renderer copy of a procedural material (class 185), whose area sits above this
    // one and installs it; without one such a material is copied as a plain material.
    using InstanceCopier = Material* (*)(Material& source);
    static void SetProceduralInstanceCopier(InstanceCopier copier);
    // The renderer the material was instantiated for; 0 for a shared material.
    int32_t GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    // The shader, or the default shader when it is missing or dead.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    // Null only clears the reference.
    void SetShader(Shader* shader);
    int GetRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetPassCount() const;
    // The tag's text in the material's own shader (the default shader does not count), else
    // defaultValue.
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const;

    // Sets the pass up on the device with the material's values and keywords; the vertex channels
    // the pass's programs read.
    const VertexChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0);
    const VertexChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const VertexChannelAssigns* SetShadowCasterPass(Shader* shader, int subShaderIndex);
    const VertexChannelAssigns* SetShadowCollectorPass(Shader* shader, int subShaderIndex);

    // Setters change the saved value only when it exists; the sheet always.
    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, const ColorRGBAf& color);
    void SetColorIndexed(int32_t id, int component, float value);
    void SetMatrix(int32_t id, const float matrix[16]);
    void SetTexture(int32_t id, Texture* texture);
    void SetTextureOffset(int32_t id, const Vector2f& offset);
    void SetTextureScale(int32_t id, const Vector2f& scale);
    void SetTextureScaleOffsetIndexed(int32_t id, int component, float value);
    float GetFloat(int32_t id);
    ColorRGBAf GetColor(int32_t id);
    // The 16 floats set for the id, column after column; the identity when the sheet has none.
    void GetMatrix(int32_t id, float matrix[16]);
    Texture* GetTexture(int32_t id);
    Vector2f GetTextureOffset(int32_t id);
    Vector2f GetTextureScale(int32_t id);
    bool HasProperty(int32_t id);

    // The other's values: with the same shader its saved properties and sheet; with another shader, only
    // the properties both shaders declare, over this material's own values.
    void CopyPropertiesFromMaterial(Material& other);
    void SetShaderKeywords(const std::vector<std::string>& names);
    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    const ShaderKeywordSet& GetKeywordSet() const { return m_KeywordSet; }

    // The sheet, built when missing (null when even the default shader has no form).
    Fragmora::PropertySheet* GetProperties();
    void InvalidatePropertySheet();
    void UpdateHashes();
    void UpdateHashesForProperty(int32_t id);
    uint32_t GetStateHash() const { return m_StateHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    const OvrinPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    OvrinPropertySheet& GetSavedProperties() { return m_SavedProperties; }

    // Set by every property change (and by texture environments when their scale or mip bias
    // change); the next SetPass clears it.
    void SetPropertiesChanged(bool changed = true) { m_StateDirty = changed; }
    bool ArePropertiesChanged() const { return m_StateDirty; }

private:
    void BuildProperties();
    void UpdateKeywordSet();
    void ReleasePassStateCache() { m_StateDirty = false; }
    // The sheet for a setter: built when missing, the state marked dirty.
    Fragmora::PropertySheet* SheetForChange();

    PPtr<Shader> m_Shader;
    Fragmora::PropertySheet* m_PropertySheet = nullptr;
    bool m_StateDirty = false;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerInstanceID = 0;
    OvrinPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_KeywordSet;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateHash = 0;
};

void RegisterClassCallbacks_Material();
