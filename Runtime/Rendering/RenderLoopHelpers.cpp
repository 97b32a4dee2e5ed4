/*
 * Applies per-draw state for the render loops and draws meshes at once. The lightmap and scale
 * functions write into the current device's built-in shader values and switch global keywords, so
 * they must run before the draw that reads them. The mesh functions form a chain: a pose becomes a
 * world matrix, DrawMeshNow sets and later restores the device's matrices, DrawMeshSubset fetches
 * the vertex buffer, and DrawMeshSubsetRange issues the draw. BuiltinShaderMaterial caches a
 * material through an instance ID that the caller stores.
 */
#include "Runtime/Rendering/RenderLoopHelpers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

void SetDeviceWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}

bool HasLightmapTexture(const LightmapSettings* settings, int lightmapIndex)
{
    // The range test comes before the row is read: index 255 with a two-row table fails at 255 <
    // 2. The first texture alone decides; the other two of a row may be missing.
    return settings != nullptr && lightmapIndex >= 0 && size_t(lightmapIndex) < settings->GetTextureIdTable().size() &&
           settings->GetTextureIdTable()[size_t(lightmapIndex)].ids[0] != 0;
}

bool ApplyLightmapState(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset,
                        bool setMatrix)
{
    static const int kLightmapOff = ShaderKeywordMap::GetOrCreate("LIGHTMAP_OFF");
    static const int kLightmapOn = ShaderKeywordMap::GetOrCreate("LIGHTMAP_ON");
    static const int kDirLightmapOff = ShaderKeywordMap::GetOrCreate("DIRLIGHTMAP_OFF");
    static const int kDirLightmapOn = ShaderKeywordMap::GetOrCreate("DIRLIGHTMAP_ON");
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    GfxDevice* device = CurrentGfxDevice();
    // The keywords come in off/on pairs and both branches write all four, so no choice is left
    // over from the previous pass. This branch leaves the built-in textures and vector as they
    // were.
    if (device == nullptr || !HasLightmapTexture(settings, lightmapIndex))
    {
        keywords.Enable(kLightmapOff);
        keywords.Enable(kDirLightmapOff);
        keywords.Disable(kLightmapOn);
        keywords.Disable(kDirLightmapOn);
        return false;
    }
    const LightmapSettings::TextureIDs* row = &settings->GetTextureIdTable()[size_t(lightmapIndex)];
    const bool directional = settings->m_LightmapsMode == kDirectionalLightmapsMode;
    keywords.Enable(kLightmapOn);
    keywords.Disable(kLightmapOff);
    keywords.Enable(directional ? kDirLightmapOn : kDirLightmapOff);
    keywords.Disable(directional ? kDirLightmapOff : kDirLightmapOn);

    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // Looked up once. The loop below reaches the other two textures by adding the slot to this
    // index, so the three must stay consecutive among the built-in textures.
    static const int kFirstLightmapTexture = []
    {
        int index = -1;
        BuiltinShaderParams::FindTextureParam("ovrin_Lightmap", index);
        return index;
    }();
    for (int slot = 0; slot < 3; ++slot)
    {
        Fragmora::BuiltinTexEnv& texture = values.textures[kFirstLightmapTexture + slot];
        // Slot 0 has a texture here, since HasLightmapTexture tested it; black stands in for a
        // missing slot 1 or 2.
        texture.textureID = row->ids[slot] != 0 ? row->ids[slot] : GetBlackTextureID();
        texture.dimension = Fragmora::kTexDim2D;
    }
    static const int kLightmapST = FindBuiltinShaderVector("ovrin_LightmapST");
    values.vectors[kLightmapST] = scaleOffset;
    if (setMatrix)
    {
        static const int kLightmapMatrix = []
        {
            int index = -1;
            BuiltinShaderParams::FindMatrixParam("ovrin_LightmapMatrix", index);
            return index;
        }();
        // Elements 0 and 5 scale, 12 and 13 translate: with (0.5, 0.5, 0.25, 0), u = 0.4 becomes
        // 0.4 * 0.5 + 0.25 = 0.45.
        Matrix4x4f& matrix = values.matrices[kLightmapMatrix];
        matrix.SetIdentity();
        matrix[0] = scaleOffset.x;
        matrix[5] = scaleOffset.y;
        matrix[12] = scaleOffset.z;
        matrix[13] = scaleOffset.w;
    }
    return true;
}

void ApplyObjectScaleAndLODFade(GfxDevice& device, float lodFade, float invScale)
{
    Vector4f& scale = device.GetBuiltinParamValues().objectVector;
    scale = Vector4f(0.0f, 0.0f, lodFade, invScale);
    // 0.999 is the value that means "no cross-fade in progress".
    static const int keyword = ShaderKeywordMap::GetOrCreate("ENABLE_LOD_FADE");
    // The comparison is exact, so a fade of 1.0 turns the keyword on.
    if (lodFade == 0.999f)
        GlobalShaderKeywords().Disable(keyword);
    else
        GlobalShaderKeywords().Enable(keyword);
}

void DrawMeshSubsetRange(VBO& vbo, const Mesh& mesh, const VertexChannelAssigns& channels, int subMeshIndex)
{
    // A negative index, or any index of a mesh without sub-meshes, names nothing to draw; only an
    // index past the last one falls back to the last.
    const uint32_t count = mesh.GetSubMeshCount();
    if (subMeshIndex < 0 || count == 0)
        return;
    // After the test above neither the cast nor count - 1 can wrap: with three sub-meshes, index 7
    // becomes min(7, 2) = 2.
    const SubMesh& subMesh = mesh.GetSubMesh(std::min(uint32_t(subMeshIndex), count - 1));
    vbo.DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, subMesh.topology, subMesh.firstVertex,
                subMesh.vertexCount);
}

void DrawMeshSubset(const VertexChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    if (VBO* vbo = mesh.GetSharedVBO(channels.sourceMask))
        DrawMeshSubsetRange(*vbo, mesh, channels, subMeshIndex);
}

void DrawMeshNow(const VertexChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
                 int transformType)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // Without a manager or a current camera the device's present view stays in use.
    if (RenderManager* manager = GetRenderManagerPtr())
        if (Camera* camera = manager->GetCurrentCamera())
            device->SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetDeviceWorldMatrixAndType(matrix, transformType);
    // Only -1 means the whole mesh; another negative index, such as -2, goes on to
    // DrawMeshSubsetRange, which draws nothing.
    if (subMeshIndex == -1)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(channels, mesh, int(i));
    }
    else
        DrawMeshSubset(channels, mesh, subMeshIndex);
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

void DrawMeshNowAtPose(const VertexChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                       const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNow(channels, mesh, matrix, subMeshIndex, 0);
}

// shaderName is read only when a material has to be made, so an instanceID variable must stay with
// one shader name: passed with another, it would still return the first shader's material.
Material* BuiltinShaderMaterial(int32_t& instanceID, const char* shaderName)
{
    Material* material = ResolveInstanceIDAs<Material>(instanceID);
    // A material whose shader went (a level of built-ins unloaded) is made again: asked for its
    // shader it would answer the default one and draw the error colour.
    if (material != nullptr && material->GetShaderPPtr().Resolve() == nullptr)
    {
        Object::DeleteObject(material);
        material = nullptr;
    }
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
        material = shader != nullptr ? Material::CreateMaterialForShader(shader, kHideAndDontSave) : nullptr;
        // A failed lookup stores 0, so the next call tries again.
        instanceID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}
