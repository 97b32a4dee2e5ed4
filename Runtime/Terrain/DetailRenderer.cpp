/*
 * Draws a terrain's detail patches for one camera, building their meshes on demand and keeping
 * them between calls. Render drives it: it readies the materials and prototypes, has AcquirePatch
 * build or refresh the record of each patch and mode it visits, marks the visible ones and hands
 * the camera a renderer for each. The records live in one map per mode, keyed by patch index, and
 * a render counter stamped on them tells which have gone unused. Since a camera may still hold a
 * renderer of a patch, meshes are deleted through DeletePatchMesh, which detaches those renderers
 * first.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <cmath>

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Indexed by DetailPrototype::RenderMode, so the order must follow that enum.
constexpr const char* kDetailShaderNames[DetailRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

// Position in patches, rounded to the nearest whole number. With 16 patches over 160 units, 34
// gives 3.9 and so 3, while 36 gives 4.1 and so 4. The cast truncates toward zero, so negatives
// are first lowered by almost 1: -8 gives -0.3, then about -1.3, then -1 instead of 0.
int DetailWindowCentre(float relative, float size, int patchCount)
{
    float a = relative * float(patchCount) / size + 0.5f;
    if (a < 0.0f)
        a += -0.99999994f;
    // Far outside the terrain the window is clamped anyway: keep the conversion in range.
    return int(std::fmax(std::fmin(a, 1.0e9f), -1.0e9f));
}

// The distance in patches, rounded up, plus one that covers the rounding of the centre. With 16
// patches over 160 units, a distance of 25 gives 2.5, then 3, then 4.
int DetailWindowRadius(float distance, float size, int patchCount)
{
    const float radius = std::ceil(distance * float(patchCount) / size) + 1.0f;
    return int(std::fmax(std::fmin(radius, 1.0e9f), 0.0f));
}

Vector3f DetailUnitOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.00001f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition, uint8_t lightmapIndex)
    : m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex), m_TerrainPosition(terrainPosition)
{
}

void DetailRenderer::EnsureMaterials()
{
    if (m_MaterialsMade)
        return;
    // Set before the work, so the shaders are looked up once and a missing one is reported once,
    // until ReleaseResources clears the flag.
    m_MaterialsMade = true;
    bool missing = false;
    const int32_t cutoffID = Fragmora::PropertyID("_Cutoff");
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = FindTerrainEngineShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            // The mode still gets a material to draw with; the report waits until the loop is
            // over, so that several missing shaders make one report.
            shader = FindTerrainEngineShader("Diffuse");
            missing = true;
        }
        Material* material = Material::CreateMaterialForShader(shader, kHideAndDontSave);
        if (material != nullptr)
            material->SetFloat(cutoffID, kDetailCutoff);
        m_Materials[mode] = PPtr<Material>(material);
    }
    if (missing)
        ReportMissingTerrainEngineShaders();
}

DetailRenderer::~DetailRenderer()
{
    ReleaseResources();
    DropAllPatches();
}

Material* DetailRenderer::GetMaterial(int mode) const
{
    return mode >= 0 && mode < kModeCount ? m_Materials[mode].Resolve() : nullptr;
}

void DetailRenderer::DeletePatchMesh(DetailRenderPatch& patch)
{
    Mesh* mesh = patch.mesh.Get();
    if (mesh == nullptr)
        return;
    // A draw of it may still wait in a camera's list (a script between culling and drawing).
    for (TreeBillboardRenderer* renderer : m_Submitted)
        if (renderer->GetMesh() == mesh)
            renderer->Detach();
    // Detached renderers no longer have a mesh, which is how they are recognised here. They go
    // only after the loop above, as erasing inside it would upset its iteration.
    std::erase_if(m_Submitted, [](TreeBillboardRenderer* renderer) { return renderer->GetMesh() == nullptr; });
    patch.mesh.Destroy();
}

void DetailRenderer::ErasePatch(DetailPatchMap<DetailRenderPatch>& map, DetailPatchMap<DetailRenderPatch>::iterator it)
{
    DeletePatchMesh(it->second);
    map.erase(it);
}

void DetailRenderer::DropAllPatches()
{
    for (DetailPatchMap<DetailRenderPatch>& map : m_Patches)
    {
        for (auto& [index, patch] : map)
            DeletePatchMesh(patch);
        map.clear();
    }
}

// Goes by the x and z kept in each record and not by the map key, whose meaning changes with the
// patch count: key 18 is patch (2, 1) in a grid of 16 but (2, 2) in a grid of 8. The grid test
// must come first, because PatchNeedsReload indexes the patches unchecked. The dirty flags are
// read here and left as they are.
void DetailRenderer::DropChangedPatches()
{
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr)
        return;
    DetailDatabase& database = data->GetDetailDatabase();
    for (DetailPatchMap<DetailRenderPatch>& map : m_Patches)
        for (auto it = map.begin(); it != map.end();)
        {
            const DetailRenderPatch& patch = it->second;
            const bool inGrid = patch.x >= 0 && patch.z >= 0 && patch.x < database.GetPatchCount() &&
                                patch.z < database.GetPatchCount();
            // A patch the grid no longer has is dropped too.
            if (!inGrid || database.PatchNeedsReload(patch.x, patch.z))
                ErasePatch(map, it++);
            else
                ++it;
        }
}

// Frees the materials and meshes but keeps the patch records. Clearing built makes the next
// AcquirePatch build the mesh again, and EnsureMaterials likewise starts over at the next Render.
void DetailRenderer::ReleaseResources()
{
    for (PPtr<Material>& material : m_Materials)
    {
        Object::DeleteObject(material.Resolve());
        material = PPtr<Material>();
    }
    m_MaterialsMade = false;
    for (DetailPatchMap<DetailRenderPatch>& map : m_Patches)
        for (auto& [index, patch] : map)
        {
            DeletePatchMesh(patch);
            patch.built = false;
        }
}

// Finds or creates the record and builds its mesh when needed. A patch without instances of the
// mode is remembered as empty, so it is not tried again at each call. Terrain size and density
// matter only while building; a mesh that already exists keeps the values it was made with.
DetailRenderPatch& DetailRenderer::AcquirePatch(int x, int z, int mode, float density)
{
    TerrainData* data = m_TerrainData.Resolve();
    const int patchCount = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    DetailRenderPatch& patch = m_Patches[mode][uint32_t(x + z * patchCount)];
    // A mesh destroyed by another is made again.
    if (!patch.built || (!patch.empty && patch.mesh.Get() == nullptr))
    {
        patch.mesh.Reset(data != nullptr ? data->GetDetailDatabase().MakePatchMesh(x, z, m_TerrainSize, mode, density)
                                         : nullptr);
        patch.empty = patch.mesh.Get() == nullptr;
        patch.x = x;
        patch.z = z;
        patch.built = true;
    }
    patch.lastUsed = m_RenderCounter;
    return patch;
}

// The range of patches around the camera, both ends inclusive and clamped to the grid; patchCount
// must be at least 1. In a grid of 16, centre 3 and radius 4 give -1 to 7, clamped to 0 to 7. A
// camera far off the terrain still gets the nearest edge row or column, which the distance test in
// Render then rejects.
DetailRenderer::Window DetailRenderer::ComputeWindow(const Vector3f& rel, const Vector3f& size, int patchCount,
                                                     float detailDistance)
{
    Window window{};
    window.centreX = DetailWindowCentre(rel.x, size.x, patchCount);
    window.centreZ = DetailWindowCentre(rel.z, size.z, patchCount);
    window.radiusX = DetailWindowRadius(detailDistance, size.x, patchCount);
    window.radiusZ = DetailWindowRadius(detailDistance, size.z, patchCount);
    auto clampToGrid = [patchCount](long long value) {
        return int(std::min<long long>(std::max<long long>(value, 0), patchCount - 1));
    };
    window.minX = clampToGrid((long long)window.centreX - window.radiusX);
    window.maxX = clampToGrid((long long)window.centreX + window.radiusX);
    window.minZ = clampToGrid((long long)window.centreZ - window.radiusZ);
    window.maxZ = clampToGrid((long long)window.centreZ + window.radiusZ);
    return window;
}

void DetailRenderer::Render(Camera& camera, float detailDistance, int layer, float density, bool collectPatches)
{
    // Written so that NaN reads as 0.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    // Reset ahead of the early returns, so a call that draws nothing reports zeros.
    m_LastStats = DetailRenderStats{};
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr)
        return;
    DetailDatabase& database = data->GetDetailDatabase();
    if (const TimeManager* time = PeekTimeManager(); time != nullptr && IsWorldPlaying())
        m_WaveTime += time->GetDeltaTime() * database.GetWavingGrassStrength() * 0.05f;
    // Raised before any patch is acquired: records stamped in this call carry the new value and
    // the others a lower one.
    ++m_RenderCounter;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int patchCount = database.GetPatchCount();
    // PatchHasNoObjects indexes the patches without a check, so the whole square grid has to be
    // there.
    if (patchCount <= 0 || database.GetPatches().size() < size_t(patchCount) * size_t(patchCount))
        return;

    EnsureMaterials();
    // Has to precede the meshes, whose texture coordinates already point into the atlas, and the
    // material loop below, which needs the atlas this may replace.
    database.EnsurePrototypesCurrent();
    // Preparing the prototypes may have run code: look everything up again.
    data = m_TerrainData.Resolve();
    if (data == nullptr || &data->GetDetailDatabase() != &database)
        return;
    const int32_t mainTexID = Fragmora::PropertyID("_MainTex");
    for (int mode = 0; mode < kModeCount; ++mode)
        if (Material* material = GetMaterial(mode); material != nullptr && material->HasProperty(mainTexID))
            material->SetTexture(mainTexID, database.GetAtlas());

    const GameObject* cameraObject = camera.GetGameObjectPtr();
    const Transform* cameraTransform = cameraObject != nullptr ? cameraObject->FindTransform() : nullptr;
    if (cameraTransform == nullptr)
        return;
    const Vector3f cameraPosition = cameraTransform->GetPosition();
    const Vector3f rel = cameraPosition - m_TerrainPosition;
    const Window window = ComputeWindow(rel, m_TerrainSize, patchCount, detailDistance);
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    const Material* billboardMaterial = GetMaterial(0);
    const bool billboardsAllowed = billboardMaterial != nullptr && billboardMaterial->GetShader() != nullptr &&
                                   billboardMaterial->GetShader()->IsSupported();
    const float squaredDistance = detailDistance * detailDistance;

    auto visit = [&](int x, int z) {
        if (database.PatchHasNoObjects(x, z))
            return;
        ++m_LastStats.visitedPatches;
        // Makes a difference only when the whole grid is walked. Patches beyond the window are
        // then acquired, and so have their meshes built, but are not shown.
        const bool outside = x > window.maxX || z > window.maxZ || x < window.minX || z < window.minZ;
        for (int mode = 0; mode < kModeCount; ++mode)
        {
            if (mode == DetailPrototype::kBillboardGrass && !billboardsAllowed)
                continue;
            DetailRenderPatch& patch = AcquirePatch(x, z, mode, density);
            patch.visible = false;
            const Mesh* mesh = patch.mesh.Get();
            if (patch.empty || outside || mesh == nullptr)
                continue;
            const AABB& bounds = mesh->GetBounds();
            // Patch meshes are in terrain space, so the distance is measured from the camera's
            // terrain-space position to the nearest point of the bounds. The frustum planes are in
            // world space, hence the shift by the terrain position below.
            if (SqrDistancePointAABB(rel, bounds) > squaredDistance)
                continue;
            patch.visible = IntersectAABBFrustum(AABB(bounds.GetCenter() + m_TerrainPosition, bounds.GetExtent()), planes);
        }
    };
    if (collectPatches)
    {
        for (int z = window.minZ; z <= window.maxZ; ++z)
            for (int x = window.minX; x <= window.maxX; ++x)
                visit(x, z);
    }
    else
        for (int z = 0; z < patchCount; ++z)
            for (int x = 0; x < patchCount; ++x)
                visit(x, z);

    // Billboard axes: up is the part of world up that lies in the camera's view plane, found by
    // dropping its local z, and right is perpendicular to it and the view axis. An unrotated
    // camera gives right (1, 0, 0) and up (0, 1, 0). Looking straight down leaves nothing of up,
    // and both axes become zero.
    const Vector3f worldUp(0.0f, 1.0f, 0.0f);
    Vector3f up = cameraTransform->InverseTransformDirection(worldUp);
    up.z = 0.0f;
    up = cameraTransform->TransformDirection(up);
    const Vector3f forward = cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // Taken before up is normalised; only the direction counts, as the result is normalised
    // itself.
    const Vector3f right = DetailUnitOrZero(Cross(forward, up));
    up = DetailUnitOrZero(up);
    Matrix4x4f matrix;
    matrix.SetTranslate(m_TerrainPosition);

    const int32_t maxDistanceID = Fragmora::PropertyID("_maxDistanceSqr");
    const int32_t cameraPositionID = Fragmora::PropertyID("_CameraPosition");
    const int32_t waveID = Fragmora::PropertyID("_WaveAndDistance");
    const int32_t tintID = Fragmora::PropertyID("_WavingTint");
    const int32_t rightID = Fragmora::PropertyID("_CameraRight");
    const int32_t upID = Fragmora::PropertyID("_CameraUp");
    const ColorRGBAf& tint = database.GetWavingGrassTint();
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        PropertyOverrideBlock block;
        block.AddFloat(maxDistanceID, squaredDistance);
        const float cameraValue[4] = {rel.x, rel.y, rel.z, 1.0f / squaredDistance};
        block.AddVector(cameraPositionID, cameraValue);
        // Time, speed, amount and squared distance. With the default settings speed is 0.5 * 0.4 =
        // 0.2 and amount 0.5 * 6 = 3; mesh details get amount 0.
        const float wave[4] = {m_WaveTime, database.GetWavingGrassSpeed() * 0.4f,
                               mode == DetailPrototype::kVertexLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f,
                               squaredDistance};
        block.AddVector(waveID, wave);
        block.AddColor(tintID, QueryPlayerColorSpace() == 1 ? GammaToLinearColor(tint) : tint);
        const float rightValue[4] = {right.x, right.y, right.z, 0.0f};
        block.AddVector(rightID, rightValue);
        const float upValue[4] = {up.x, up.y, up.z, 0.0f};
        block.AddVector(upID, upValue);
        for (auto& [index, patch] : m_Patches[mode])
        {
            Mesh* mesh = patch.mesh.Get();
            if (!patch.visible || mesh == nullptr)
                continue;
            // Given m_Submitted, the list DeletePatchMesh searches when the mesh has to go before
            // the camera has drawn it.
            auto* renderer = new TreeBillboardRenderer(m_Submitted);
            renderer->Initialize(matrix, mesh, mesh->GetBounds(), m_Materials[mode], layer, false, true, 0);
            camera.GetIntermediateRenderers().Add(renderer, layer);
            // Assigned into the renderer's own block, since the local one ends with this mode's
            // turn of the loop.
            renderer->GetEmbeddedPropertyBlock() = block;
            renderer->UseEmbeddedPropertyBlock();
            renderer->SetLightmapIndex(m_LightmapIndex);
            ++m_LastStats.drawnPatches;
        }
    }

    // Drops the records this call did not acquire, such as patches that left the window, together
    // with their meshes. The iterator is advanced before the erase, which invalidates only the
    // erased position. Without collectPatches the records stay for later calls.
    if (collectPatches)
        for (DetailPatchMap<DetailRenderPatch>& map : m_Patches)
            for (auto it = map.begin(); it != map.end();)
            {
                if (it->second.lastUsed < m_RenderCounter)
                    ErasePatch(map, it++);
                else
                    ++it;
            }
}
