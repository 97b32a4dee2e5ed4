/*
 * Makes, caches and fills the materials a terrain is drawn with. Both material getters call
 * ResolveShaders first, which settles three shaders and discards the cached materials when the
 * template changed. Materials are then made on demand and kept between calls, while
 * GetSplatMaterials writes the template's properties and the asset's textures into its passes
 * again on each call. The template goes in before the textures, because its copied properties can
 * cover the same names.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include <algorithm>
#include <string>

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr const char* kSplatFirstPassShaderName = "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass";
constexpr const char* kSplatAddPassShaderName = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass";
constexpr const char* kSplatFallbackShaderName = "Diffuse";
constexpr const char* kSplatPropertyNames[4] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
constexpr const char* kSplatNormalPropertyNames[4] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};

// Interned on each use: the name table may be cleared and filled again between engine runs.
int32_t SplatMainTexID()
{
    return Fragmora::PropertyID("_MainTex");
}

int32_t SplatControlID()
{
    return Fragmora::PropertyID("_Control");
}

void ApplySplatTemplate(Material& material, Material& templateMaterial)
{
    material.CopyPropertiesFromMaterial(templateMaterial);
    material.SetShaderKeywords(templateMaterial.GetShaderKeywords());
}
}

Shader* FindTerrainEngineShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

void ReportMissingTerrainEngineShaders()
{
    ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                "in Graphics settings.");
}

void SplatMaterials::Cleanup()
{
    m_BaseMapShader = PPtr<Shader>();
    m_FirstPassShader = PPtr<Shader>();
    m_AddPassShader = PPtr<Shader>();
    m_ShadersResolved = false;
    for (PPtr<Material>& pass : m_PassMaterials)
    {
        Object::DeleteObject(pass.Resolve());
        pass = PPtr<Material>();
    }
    Object::DeleteObject(m_BaseMapMaterial.Resolve());
    m_BaseMapMaterial = PPtr<Material>();
    m_Template = PPtr<Material>();
    // These raw pointers would dangle after the deletes above; an array handed out earlier by
    // GetSplatMaterials now holds nulls.
    m_DrawnPasses.fill(nullptr);
}

void SplatMaterials::ResolveShaders(Material* templateMaterial)
{
    const PPtr<Material> requested(templateMaterial);
    if (m_ShadersResolved && m_BaseMapShader.Resolve() != nullptr && requested == m_Template)
        return;
    // The cached materials were built from the old template's shaders and go with it. When only
    // the base-map shader was lost, the template still matches and the materials stay. Cleanup
    // also resets m_Template, so the new one is stored after it.
    if (!(requested == m_Template))
    {
        Cleanup();
        m_Template = requested;
    }
    Shader* baseMap = nullptr;
    Shader* firstPass = nullptr;
    Shader* addPass = nullptr;
    // Each shader left null here is filled in separately below. A template shader with an
    // "AddPassShader" dependency but no "BaseMapShader" keeps its own two passes and takes
    // "Diffuse" for the base map.
    if (templateMaterial != nullptr)
    {
        if (Shader* shader = templateMaterial->GetShader())
        {
            firstPass = shader;
            addPass = shader->GetDependencyShader("AddPassShader");
            baseMap = shader->GetDependencyShader("BaseMapShader");
        }
    }
    if (baseMap == nullptr)
        baseMap = FindTerrainEngineShader(kSplatFallbackShaderName);
    if (firstPass == nullptr)
        firstPass = FindTerrainEngineShader(kSplatFirstPassShaderName);
    if (addPass == nullptr)
        addPass = FindTerrainEngineShader(kSplatAddPassShaderName);
    bool fellBack = false;
    // The loop writes through pointers to the two locals, so both passes share one fallback and at
    // most one error per resolve. Using "Diffuse" for the base map above is not reported.
    for (Shader** pass : {&firstPass, &addPass})
    {
        if (*pass != nullptr)
            continue;
        *pass = FindTerrainEngineShader(kSplatFallbackShaderName);
        fellBack = true;
    }
    if (fellBack)
        ReportMissingTerrainEngineShaders();
    m_BaseMapShader = PPtr<Shader>(baseMap);
    m_FirstPassShader = PPtr<Shader>(firstPass);
    m_AddPassShader = PPtr<Shader>(addPass);
    m_ShadersResolved = true;
}

Material* SplatMaterials::GetBaseMapMaterial(Material* templateMaterial)
{
    ResolveShaders(templateMaterial);
    TerrainData* terrainData = m_TerrainData.Resolve();
    Texture2D* baseMap = terrainData != nullptr ? terrainData->GetSplatDatabase().GetBaseMap() : nullptr;
    Material* material = m_BaseMapMaterial.Resolve();
    if (material == nullptr || material->GetTexture(SplatMainTexID()) == nullptr)
    {
        Object::DeleteObject(material);
        material = Material::CreateMaterialForShader(m_BaseMapShader.Resolve(), kHideAndDontSave);
        material->SetTexture(SplatMainTexID(), baseMap);
        m_BaseMapMaterial = PPtr<Material>(material);
    }
    if (templateMaterial != nullptr)
    {
        ApplySplatTemplate(*material, *templateMaterial);
        // The copy may have replaced the main texture with the template's own, so the base map is
        // put back.
        material->SetTexture(SplatMainTexID(), baseMap);
    }
    return material;
}

// The returned array belongs to this object and is rewritten by the next call; slots from count
// onwards are null. With shaders that take four splats each, 6 splats give pass 0 splats 0 to 3
// and pass 1 splats 4 and 5, and count becomes 2.
Material* const* SplatMaterials::GetSplatMaterials(Material* templateMaterial, int& count)
{
    TerrainData* terrainData = m_TerrainData.Resolve();
    ResolveShaders(templateMaterial);
    m_DrawnPasses.fill(nullptr);
    const int splats =
        terrainData != nullptr ? static_cast<int>(terrainData->GetSplatDatabase().GetSplatPrototypes().size()) : 0;
    Texture2D* baseMap = terrainData != nullptr ? terrainData->GetSplatDatabase().GetBaseMap() : nullptr;
    // At least one channel, so a terrain without splats or without an asset still gets its first
    // pass; at most 32 * 4 = 128, which keeps group inside m_PassMaterials.
    const int channels = std::min(std::max(1, splats), kMaxPasses * 4);
    int pass = -1;
    for (int i = 0; i < channels; ++i)
    {
        const int group = i / 4;
        if (group != pass)
        {
            Material* material = m_PassMaterials[static_cast<size_t>(group)].Resolve();
            if (material == nullptr)
            {
                Shader* shader = i <= 3 ? m_FirstPassShader.Resolve() : m_AddPassShader.Resolve();
                material = Material::CreateMaterialForShader(shader, kHideAndDontSave);
                // Each further pass draws after the one below it.
                material->SetCustomRenderQueue(material->GetRenderQueue() + group);
                m_PassMaterials[static_cast<size_t>(group)] = PPtr<Material>(material);
            }
            if (templateMaterial != nullptr)
                ApplySplatTemplate(*material, *templateMaterial);
            if (material->HasProperty(SplatMainTexID()))
                material->SetTexture(SplatMainTexID(), baseMap);
            pass = group;
            m_DrawnPasses[static_cast<size_t>(pass)] = material;
            // The pass is recorded before this test, so it is counted even when the loop stops
            // here. The test runs for each group: a first pass tagged "4" followed by an add pass
            // that is not gives count 2.
            if (material->GetTag("SplatCount", false, std::string()) != "4")
                break;
        }
        Material& material = *m_DrawnPasses[static_cast<size_t>(pass)];
        material.SetTexture(SplatControlID(),
                            splats > 0 && terrainData != nullptr
                                ? terrainData->GetSplatDatabase().GetAlphamapTexture(pass)
                                : nullptr);
        // Splat 6 belongs to pass 1 and goes to channel 6 - 4 * 1 = 2.
        ApplySplatProperties(material, i - 4 * pass, i, true);
    }
    count = pass + 1;
    return m_DrawnPasses.data();
}

void SplatMaterials::ApplySplatProperties(Material& material, int channel, int splatIndex, bool setNormal)
{
    if (channel < 0 || channel > 3)
        return;
    const int32_t splatID = Fragmora::PropertyID(kSplatPropertyNames[channel]);
    const int32_t normalID = Fragmora::PropertyID(kSplatNormalPropertyNames[channel]);
    const bool hasSplat = material.HasProperty(splatID);
    // With setNormal false the normal slot is left as it is, neither set nor cleared.
    const bool hasNormal = setNormal && material.HasProperty(normalID);
    TerrainData* terrainData = m_TerrainData.Resolve();
    const std::vector<SplatPrototype>* splats =
        terrainData != nullptr ? &terrainData->GetSplatDatabase().GetSplatPrototypes() : nullptr;
    if (splats != nullptr && splatIndex >= 0 && static_cast<size_t>(splatIndex) < splats->size())
    {
        const SplatPrototype& splat = (*splats)[static_cast<size_t>(splatIndex)];
        const Vector3f size = terrainData->GetHeightmap().GetSize();
        // The scale is the number of tiles across the terrain, and the y of the tile values goes
        // with the terrain's z. With size.x 1000, tileSize.x 20 and tileOffset.x 5, the scale is
        // 50 and the offset 5 / 1000 * 50 = 0.25, a quarter of a tile.
        const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
        const Vector2f offset(splat.tileOffset.x / size.x * scale.x, splat.tileOffset.y / size.z * scale.y);
        if (hasSplat)
        {
            material.SetTexture(splatID, splat.texture.Resolve());
            material.SetTextureScale(splatID, scale);
            material.SetTextureOffset(splatID, offset);
        }
        if (hasNormal)
            material.SetTexture(normalID, splat.normalMap.Resolve());
        return;
    }
    if (hasSplat)
        material.SetTexture(splatID, nullptr);
    if (hasNormal)
        material.SetTexture(normalID, nullptr);
}
