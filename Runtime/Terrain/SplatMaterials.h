#pragma once
// SplatMaterials: the materials one terrain is drawn with — a base-map material for the far
// terrain and one pass material per group of four splats near it — with their shaders taken from
// the terrain's material template or from the terrain engine's own shaders by name.

#include <array>
#include <cstdint>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

class TerrainData;

// A terrain engine shader by name through the script mapper; null when it is missing.
Shader* FindTerrainEngineShader(const char* name);
// The one error every terrain engine piece logs when it falls back to "Diffuse".
void ReportMissingTerrainEngineShaders();

class SplatMaterials
{
public:
    // At most 128 splats are drawn: the passes past the last slot are dropped.
    static constexpr int kMaxPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}
    ~SplatMaterials() { Cleanup(); }
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // Forgets the shaders and the template, and deletes every material made so far.
    void Cleanup();
    // Shaders from the template (its own, its "AddPassShader" and "BaseMapShader" dependencies),
    // else by the fixed names, else "Diffuse"; again only when the template changes or while no
    // base-map shader was found.
    void ResolveShaders(Material* templateMaterial);
    // The base-map material, made again when its base map went away, with the template applied.
    Material* GetBaseMapMaterial(Material* templateMaterial);
    // The pass materials to draw, in order; count is how many. A shader whose passes do not take
    // four splats each ("SplatCount" not "4") draws one pass with the template and base map only.
    Material* const* GetSplatMaterials(Material* templateMaterial, int& count);
    // Channel 0..3 of the material shows splat index (tiled over the terrain), or nothing past the
    // last splat; the normal map too when setNormal.
    void ApplySplatProperties(Material& material, int channel, int splatIndex, bool setNormal);

    Shader* GetBaseMapShader() const { return m_BaseMapShader.Resolve(); }
    Shader* GetFirstPassShader() const { return m_FirstPassShader.Resolve(); }
    Shader* GetAddPassShader() const { return m_AddPassShader.Resolve(); }

private:
    // Objects are held by instance ID: a script or a level unload may destroy any of them.
    PPtr<TerrainData> m_TerrainData;
    PPtr<Shader> m_BaseMapShader;
    PPtr<Shader> m_FirstPassShader;
    PPtr<Shader> m_AddPassShader;
    std::array<PPtr<Material>, kMaxPasses> m_PassMaterials{};
    PPtr<Material> m_BaseMapMaterial;
    PPtr<Material> m_Template;
    bool m_ShadersResolved = false;
    // The pass slots resolved for the caller of GetSplatMaterials.
    std::array<Material*, kMaxPasses> m_DrawnPasses{};
};
