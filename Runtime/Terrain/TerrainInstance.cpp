/*
 * Keeps one set of renderers per camera for a terrain and brings them in step with its asset.
 * GetRenderers makes a set on a camera's first use, and CollectUnusedRenderers drops the idle
 * ones. Change notices enter through OnTerrainChanged, which acts on two flags at once and queues
 * the others until ApplyDelayedChanges. The asset, the game object and the cameras are looked up
 * by reference or ID because they may be gone, while neighbours are raw pointers, cleared by the
 * destructor through a list of live instances.
 */
#include "Runtime/Terrain/TerrainInstance.h"

#include <algorithm>

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Every live instance, so that one going away is unlinked from its neighbours.
std::vector<TerrainInstance*>& LiveTerrainInstances()
{
    static std::vector<TerrainInstance*> s_Live;
    return s_Live;
}
} // namespace

TerrainInstance::TerrainInstance(GameObject* gameObject)
    : m_GameObjectID(gameObject != nullptr ? gameObject->GetInstanceID() : 0)
{
    LiveTerrainInstances().push_back(this);
}

TerrainInstance::~TerrainInstance()
{
    Flush();
    std::vector<TerrainInstance*>& live = LiveTerrainInstances();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Links are one-sided, as SetNeighbors does not touch the other terrain. This terrain's own
    // four links therefore do not tell who points at it, and every live one is searched.
    for (TerrainInstance* other : live)
        for (TerrainInstance** link : {&other->m_Left, &other->m_Right, &other->m_Top, &other->m_Bottom})
            if (*link == this)
                *link = nullptr;
}

GameObject* TerrainInstance::GetGameObject() const
{
    return ResolveInstanceIDAs<GameObject>(m_GameObjectID);
}

TerrainData* TerrainInstance::GetTerrainData() const
{
    return m_TerrainData.Resolve();
}

// SetTerrainData does not move this registration, so the asset is to be swapped between OnDisable
// and OnEnable; otherwise OnDisable looks for the user in the new asset.
void TerrainInstance::OnEnable()
{
    if (TerrainData* data = GetTerrainData())
        data->AddUser(GetGameObject());
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(GetGameObject());
}

void TerrainInstance::Flush()
{
    m_Renderers.clear();
}

void TerrainInstance::DropAllDetailPatches()
{
    ++m_DetailPatchDrops;
    for (CameraRenderers& entry : m_Renderers)
        entry.details->DropAllPatches();
}

bool TerrainInstance::IsOnLayerOf(uint32_t cullingMask) const
{
    const GameObject* gameObject = GetGameObject();
    // The layer is compared with 32 first because shifting a 32-bit value by 32 or more is
    // undefined. Layer 8 passes when the mask has the bit of value 256.
    return gameObject != nullptr && gameObject->GetLayer() < 32 && (cullingMask & (1u << gameObject->GetLayer())) != 0;
}

// The result points into m_Renderers: making another camera's entry, a flush or a collection can
// invalidate it.
TerrainInstance::CameraRenderers* TerrainInstance::GetRenderers(Camera& camera, int frame)
{
    if (!IsOnLayerOf(camera.GetCullingMask()))
        return nullptr;
    for (CameraRenderers& entry : m_Renderers)
    {
        if (entry.cameraID != camera.GetInstanceID())
            continue;
        if (entry.heightmap->GetTerrainData() != nullptr)
        {
            entry.lastUsedFrame = frame;
            return &entry;
        }
        Flush();
        // Flush has emptied the vector being walked, so the loop must end here; a fresh entry is
        // then made if m_TerrainData still resolves.
        break;
    }
    if (GetTerrainData() == nullptr)
        return nullptr;
    CameraRenderers entry;
    entry.cameraID = camera.GetInstanceID();
    entry.heightmap = std::make_unique<TerrainRenderer>(m_TerrainData, GetPosition(), lightmapIndex);
    entry.trees = std::make_unique<TreeRenderer>(m_TerrainData, GetPosition(), lightmapIndex);
    // The cast keeps the low eight bits: the default index -1 becomes 255.
    entry.details = std::make_unique<DetailRenderer>(m_TerrainData, GetPosition(), uint8_t(lightmapIndex));
    entry.lastUsedFrame = frame;
    m_Renderers.push_back(std::move(entry));
    return &m_Renderers.back();
}

TerrainRenderer* TerrainInstance::FindTerrainRenderer(const Camera& camera) const
{
    if (!IsOnLayerOf(camera.GetCullingMask()))
        return nullptr;
    for (const CameraRenderers& entry : m_Renderers)
        if (entry.cameraID == camera.GetInstanceID())
            return entry.heightmap.get();
    return nullptr;
}

void TerrainInstance::CollectUnusedRenderers(int frame)
{
    // An entry last used in frame 50 is kept through frame 150 and dropped at 151; one whose
    // camera is gone is dropped at any age.
    auto unused = [frame](const CameraRenderers& entry) {
        return ResolveInstanceIDAs<Camera>(entry.cameraID) == nullptr ||
               frame - entry.lastUsedFrame > kUnusedRendererFrames;
    };
    m_Renderers.erase(std::remove_if(m_Renderers.begin(), m_Renderers.end(), unused), m_Renderers.end());
}

void TerrainInstance::OnTerrainChanged(int32_t flags)
{
    if ((flags & kTerrainRemoveDirtyDetailsImmediately) != 0)
    {
        ++m_DirtyDetailRemovals;
        for (CameraRenderers& entry : m_Renderers)
            entry.details->DropChangedPatches();
    }
    // The flushed entries are built anew on the next use, so the other bits are not queued. Bits
    // queued by earlier notices stay pending.
    if ((flags & kTerrainFlushEverythingImmediately) != 0)
    {
        Flush();
        return;
    }
    // Bits add up until they are applied: notices 1 and 4 leave 5, and repeated height changes
    // cause one reload.
    m_PendingChangedFlags |= flags;
}

void TerrainInstance::ApplyDelayedChanges()
{
    // Taken and cleared first, so that a notice arriving during the work below is kept for the
    // next call.
    const int32_t pending = m_PendingChangedFlags;
    m_PendingChangedFlags = 0;
    if ((pending & kTerrainDelayedHeightmapUpdate) != 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.heightmap->RefreshPrecomputedErrors();
    // Height changes count here as well. Pending 2 reloads just the trees; pending 1 reloads the
    // trees, drops the detail patches and reloads the height field.
    if ((pending & (kTerrainHeightmap | kTerrainTreeInstances)) != 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.trees->ReloadTrees();
    if ((pending & kTerrainHeightmap) != 0)
    {
        DropAllDetailPatches();
        for (CameraRenderers& entry : m_Renderers)
            entry.heightmap->ReloadAll();
    }
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    std::vector<int> changed;
    data->GetHeightmap().RecomputeInvalidPatches(changed);
    if (changed.empty())
        return;
    data->GetTreeDatabase().RecalculateTreePositions();
    // The notice above may have run handlers: look the entries up afresh.
    for (CameraRenderers& entry : m_Renderers)
    {
        entry.heightmap->RefreshPrecomputedErrors();
        entry.heightmap->RefreshBounds();
    }
    DropAllDetailPatches();
}

void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right,
                                   TerrainInstance* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

void TerrainInstance::SetLightmapIndex(int index)
{
    lightmapIndex = index;
    for (CameraRenderers& entry : m_Renderers)
    {
        entry.heightmap->SetLightmapIndex(index);
        entry.trees->SetLightmapIndex(index);
        entry.details->SetLightmapIndex(uint8_t(index));
    }
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    // Written so that NaN reads as 0.
    const float clamped = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    // Compared after clamping, so setting 3.0 on a density of 1.0 changes nothing and keeps the
    // detail patches.
    if (clamped == detailObjectDensity)
        return;
    detailObjectDensity = clamped;
    DropAllDetailPatches();
}

Vector3f TerrainInstance::GetPosition() const
{
    const GameObject* gameObject = GetGameObject();
    const Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

float TerrainInstance::SampleHeight(const Vector3f& worldPosition) const
{
    const TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return 0.0f;
    const Vector3f origin = GetPosition();
    const Vector3f size = data->GetHeightmap().GetSize();
    // The height field is read at fractions of the terrain's size: with the origin at x 100 and a
    // width of 500, a world x of 350 reads at 0.5.
    return data->GetHeightmap().GetInterpolatedHeight((worldPosition.x - origin.x) / size.x,
                                                      (worldPosition.z - origin.z) / size.z);
}

bool TerrainInstance::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return false;
    // Read before AddTree, which would make the set non-empty.
    const bool wasEmpty = data->GetTreeDatabase().GetInstances().empty();
    if (!data->GetTreeDatabase().AddTree(tree))
        return false;
    // The notice of the addition may have run handlers: the entries are read afresh.
    for (CameraRenderers& entry : m_Renderers)
    {
        if (wasEmpty)
        {
            // Resetting first destroys the old renderer before the new one is constructed;
            // assignment alone would have both alive for a moment.
            entry.trees.reset();
            entry.trees = std::make_unique<TreeRenderer>(m_TerrainData, GetPosition(), lightmapIndex);
        }
        else
            entry.trees->InjectTree();
    }
    return true;
}

int TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = GetTerrainData();
    const int removed = data != nullptr ? data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) : 0;
    if (removed > 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.trees->ReloadTrees();
    return removed;
}
