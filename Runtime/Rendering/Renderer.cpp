/*
 * Keeps each renderer's entry in the culling scene in step with its game object, and keeps the
 * matrices, bounds and sorting key that drawing reads. Joining the scene is deferred: a state
 * change links the renderer into the shared update list, and RendererUpdateList::UpdateAll later
 * adds it or refreshes its node through UpdateSceneMembership. Leaving is immediate, through
 * RemoveFromCullingScene. m_SceneHandle is the link to the scene node and is -1 while there is
 * none. Several methods run user callbacks that can destroy the renderer, so code after such a
 * call must find it again by instance ID.
 */
#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)

namespace
{
// Set in a game object's supported messages when a script has OnWillRenderObject.
constexpr uint32_t kSupportsWillRenderObject = 16;
constexpr uint32_t kMetaRendererHidden = 1;
constexpr uint32_t kMetaRendererLightmap = 0x800001;

// The unchecked cast relies on the handler being registered for the Renderer class ID, as
// InitializeRendererClass does.
void OnRendererTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->MarkTransformChanged();
}

void OnRendererLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->LayersChanged();
}

void InitializeRendererClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(Renderer::kClassID, kMsgOnTransformChanged, &OnRendererTransformChanged, 0);
        registry->RegisterHandler(Renderer::kClassID, kMsgOnLayersChanged, &OnRendererLayersChanged, 0);
    }
}

void CleanupRendererClass()
{
    RendererUpdateList::Get().Clear();
}
}

List<Renderer>& RendererUpdateList::Get()
{
    // Never destroyed: class clean-up and objects dying at exit still reach it after statics go.
    static List<Renderer>& list = *new List<Renderer>;
    return list;
}

void RendererUpdateList::UpdateAll()
{
    // The walk takes the next node before each update, and a node unlinked meanwhile (its renderer
    // destroyed or taken out) is skipped. A renderer that links itself again goes to the front and
    // waits for the next walk.
    Get().VisitAllowingRemoval([](Renderer* renderer) {
        // Unlinked before the update, because SetInUpdateList(true) ignores a node that is already
        // in a list and a renderer the scene refused has to be able to queue itself again.
        renderer->m_UpdateNode.RemoveFromList();
        renderer->UpdateSceneMembership();
    });
}

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(kRendererTypeUnknown), m_UpdateNode(this)
{
    m_IsSceneRenderer = true;
}

Renderer::~Renderer()
{
    // Normally deactivation took the renderer out; one destroyed without it must not leave its
    // node pointing at freed memory (a deferred removal keeps the slot, emptied, until it runs).
    if (RendererScene* scene = GetRendererScenePtr(); scene != nullptr && IsInScene())
    {
        scene->RemoveRenderer(m_SceneHandle);
        if (m_SceneHandle < scene->GetNodeCount() && scene->GetNode(m_SceneHandle).renderer == this)
            scene->EditNode(m_SceneHandle).renderer = nullptr;
    }
    // This pointer may refer to the owned block, so it is cleared before the block is freed.
    m_CustomProperties = nullptr;
    m_OwnedProperties.reset();
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(*this);
    m_UpdateNode.RemoveFromList();
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaRendererHidden);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kMetaRendererLightmap);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kMetaRendererLightmap);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaRendererHidden);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaRendererHidden);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaRendererHidden);
    // The data holds the layer's unique ID, while sorting uses its 16-bit value. The value is
    // derived on reading only, and AfterLoad then packs it into the sorting key.
    if constexpr (TransferFunction::IsReading())
        m_SortingLayer = int16_t(TagManager::SortingLayerValueFromUniqueID(m_SortingLayerID));
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaRendererHidden);
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Renderer)
OVRIN_INSTANTIATE_TRANSFER(Renderer)

void Renderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Passing the flag its own value changes nothing in it but makes the renderer compare its
    // scene membership with the loaded state.
    if ((mode & 1) == 0)
        SetSceneVisibleFlag(m_VisibleFlag);
    GameObject* gameObject = GetGameObjectPtr();
    // Queues an active renderer even if it is already in the scene, so that the next walk writes
    // the loaded values into its node.
    SetInUpdateList(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // Transfer fills the sorting layer and order directly, without the setter that would rebuild
    // the key.
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    SyncSubsetIndicesWithMaterials();
}

void Renderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
}

void Renderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    RemoveFromCullingScene();
    // A node left queued would have the next walk look at a deactivated renderer again.
    m_UpdateNode.RemoveFromList();
}

void Renderer::SupportedMessagesChanged(uint32_t mask)
{
    Super::SupportedMessagesChanged(mask);
    // Outside the scene there is no node to write to; RefreshSceneNode reads the same bit from the
    // game object once the renderer is added.
    if (RendererScene* scene = GetRendererScenePtr(); scene != nullptr && IsInScene())
        scene->EditNode(m_SceneHandle).needsWillRenderCallback = (mask & kSupportsWillRenderObject) != 0;
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

bool Renderer::ShouldBeInScene() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_VisibleFlag && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Brings the scene in line with ShouldBeInScene: removes the renderer, adds it, or refreshes the
// node it already has. Repeated calls are harmless to the membership, and without a scene a
// renderer that should be in one is left as it is and not queued again.
void Renderer::UpdateSceneMembership()
{
    if (!ShouldBeInScene())
    {
        RemoveFromCullingScene();
        return;
    }
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    if (!IsInScene())
    {
        m_SceneHandle = scene->AddRenderer(*this);
        // Refused while callbacks run: stay queued so that the next walk adds it.
        if (!IsInScene())
        {
            SetInUpdateList(true);
            return;
        }
    }
    RefreshSceneNode();
}

void Renderer::RefreshSceneNode()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || !IsInScene())
        return;
    scene->SetBounds(m_SceneHandle, GetWorldAABB());
    SceneNode& node = scene->EditNode(m_SceneHandle);
    // The bounds were stored just above, so a pending request to recompute them is already met.
    node.dirtyBounds = false;
    GameObject* gameObject = GetGameObjectPtr();
    node.needsWillRenderCallback =
        gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsWillRenderObject) != 0;
    node.layer = GetLayer();
    UpdateSceneLODInfo();
}

void Renderer::UpdateSceneLODInfo()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || !IsInScene())
        return;
    SceneNode& node = scene->EditNode(m_SceneHandle);
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODIndexAndMask(*this, node.lodGroupIndex, node.lodMask);
    else
    {
        // Written even without a group, so that the values of a group the renderer has left do not
        // stay in the node.
        node.lodGroupIndex = 0;
        node.lodMask = 0;
    }
}

void Renderer::RemoveFromCullingScene()
{
    if (!IsInScene())
        return;
    // Read before the removal, so the choice to notify rests on the state the renderer had while
    // still in the scene.
    const bool wasVisible = m_IsVisible;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    // Reset before the notification: callbacks then see a renderer that is out of the scene, and a
    // nested removal returns at the first test.
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // The visible flag stays as it is; the call is made for its comparison of membership with the
    // new enabled state.
    SetSceneVisibleFlag(m_VisibleFlag);
}

void Renderer::SetSceneVisibleFlag(bool visible)
{
    m_VisibleFlag = visible;
    const bool should = ShouldBeInScene();
    // A renderer hidden while queued but not yet added also returns here. It stays in the list,
    // and the walk finds that it should not be in the scene.
    if (should == IsInScene())
        return;
    if (should)
    {
        // Only queued here; the node is made by the next UpdateAll.
        SetInUpdateList(true);
        return;
    }
    RemoveFromCullingScene();
    m_UpdateNode.RemoveFromList();
    InvokeEventCallbacks(kBecameInvisibleEvent);
}

void Renderer::SetInUpdateList(bool add)
{
    if (add == m_UpdateNode.IsInList())
        return;
    // Pushed to the front, behind the point a running walk has reached, so it is not visited twice
    // in one walk.
    if (add)
        RendererUpdateList::Get().PushFront(m_UpdateNode);
    else
        m_UpdateNode.RemoveFromList();
}

void Renderer::MarkDirtyInScene()
{
    // The flag makes UpdateTransformInfo recompute the local box and is set even outside the
    // scene. The call below marks only the scene's node.
    m_BoundsDirty = true;
    if (RendererScene* scene = GetRendererScenePtr(); scene != nullptr && IsInScene())
        scene->MarkBoundsDirty(m_SceneHandle);
}

// Recomputes the local box at once and marks the scene's copy as out of date. The result refers to
// the member itself, so later updates change what the caller sees.
const AABB& Renderer::FitLocalAABB()
{
    UpdateLocalAABB();
    MarkDirtyInScene();
    return m_TransformInfo.localAABB;
}

void Renderer::MarkTransformChanged()
{
    m_TransformDirty = true;
    MarkDirtyInScene();
}

void Renderer::LayersChanged()
{
    if (RendererScene* scene = GetRendererScenePtr(); scene != nullptr && IsInScene())
        scene->EditNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::RendererBecameVisible()
{
    const int32_t id = GetInstanceID();
    // Set before the callbacks, so that they already see the renderer as visible.
    m_IsVisible = true;
    InvokeEventCallbacks(kBecameVisibleEvent);
    // The callbacks may have destroyed the renderer.
    if (Renderer* alive = ResolveInstanceIDAs<Renderer>(id))
    {
        MessageData data = {};
        alive->SendMessageToGameObject(kMsgOnBecameVisible, data);
    }
}

// Runs in the opposite order to RendererBecameVisible: the game object's message goes first, then
// the event callbacks. Either may destroy the renderer, hence the lookup by the ID taken at the
// start.
void Renderer::RendererBecameInvisible()
{
    const int32_t id = GetInstanceID();
    m_IsVisible = false;
    MessageData data = {};
    SendMessageToGameObject(kMsgOnBecameInvisible, data);
    if (Renderer* alive = ResolveInstanceIDAs<Renderer>(id))
        alive->InvokeEventCallbacks(kBecameInvisibleEvent);
}

void Renderer::RefreshWorldMatrix(Transform* transform)
{
    m_TransformInfo.invScale = 1.0f;
    if (transform != nullptr)
        m_TransformInfo.transformType = int32_t(transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix));
    else
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        // Type 0 makes UpdateTransformInfo skip its scale step, which needs a transform.
        m_TransformInfo.transformType = 0;
    }
}

// Refreshes matrix, local box and world box in that order, each from the one before. The scale
// step then replaces the matrix and may fold scale into the local box, so matrix and local box
// must be used as a pair.
void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderingTransform();
    if (m_TransformDirty)
        RefreshWorldMatrix(transform);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Must come before the scale step, while the matrix and the local box still belong together.
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    if (m_TransformInfo.transformType != 0 && transform != nullptr)
    {
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        const int kind = int(transform->GetWorldMatrixAndScaleKind(m_TransformInfo.worldMatrix, scaleMatrix, uniformScale));
        // A uniform scale of 2 gives 0.5.
        m_TransformInfo.invScale = 1.0f / uniformScale;
        if ((kind & 2) != 0)
        {
            // Starts again from an unscaled box, since the member may hold the scaled one from an
            // earlier call. Otherwise a scale of 2 would turn an extent of 1 into 2, then into 4
            // on the next update.
            UpdateLocalAABB();
            AABB scaled;
            TransformAABB(m_TransformInfo.localAABB, scaleMatrix, scaled);
            m_TransformInfo.localAABB = scaled;
        }
    }
}

Transform* Renderer::GetRenderingTransform() const
{
    // A statically batched renderer whose root is gone draws with the identity (null here).
    if (!m_SubsetIndices.empty())
        return m_StaticBatchRoot.Resolve();
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// An empty list stands for material i drawing submesh i and is left empty. A filled one must stay
// as long as the material list.
void Renderer::SyncSubsetIndicesWithMaterials()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // New entries map to their own index: {5, 6} grown to four materials becomes {5, 6, 2, 3}.
    // When shrinking, the tail is dropped and the loop does not run.
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    MarkDirtyInScene();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    // Added slots are empty references. Shrinking drops the last ones.
    m_Materials.resize(size_t(count));
    SyncSubsetIndicesWithMaterials();
    MarkDirtyInScene();
}

Material* Renderer::GetInstantiatedMaterial(int index, bool quiet)
{
    Material* shared = index >= 0 && index < GetMaterialCount() ? m_Materials[size_t(index)].Resolve() : nullptr;
    Material* copy = Material::GetInstantiatedMaterial(shared, this, quiet);
    const int32_t copyID = copy != nullptr ? copy->GetInstanceID() : 0;
    // The slot is written only if the copy differs from what it holds. An index past the end grows
    // the list: index 2 with one material makes three slots, the middle one empty.
    if (index >= 0 && (index >= GetMaterialCount() || m_Materials[size_t(index)].GetInstanceID() != copyID))
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        m_Materials[size_t(index)] = PPtr<Material>(copyID);
    }
    return copy;
}

void Renderer::SetSubsetIndex(int materialIndex, int subMesh)
{
    if (m_SubsetIndices.empty())
    {
        // The first override writes out the one-to-one mapping the empty list stood for. With
        // three materials, setting index 1 to submesh 7 gives {0, 7, 2}. From then on
        // GetRenderingTransform uses the batch root instead of the game object's transform.
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subMesh);
    MarkDirtyInScene();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    MarkDirtyInScene();
    // With the list empty, the matrix comes from the game object's own transform instead of the
    // batch root, so the cached one is out of date.
    m_TransformDirty = true;
}

// Makes the owned block on first use. Asking for it also puts it in effect, in place of whatever
// block was set before. The renderer keeps ownership, so the reference must not outlive it.
PropertyOverrideBlock& Renderer::GetPropertyBlockForEdit()
{
    if (m_OwnedProperties == nullptr)
        m_OwnedProperties = std::make_unique<PropertyOverrideBlock>();
    m_CustomProperties = m_OwnedProperties.get();
    return *m_OwnedProperties;
}

Vector3f Renderer::GetLightProbePosition(const Vector3f& fallback) const
{
    if (Transform* anchor = m_LightProbeAnchor.Resolve())
        return anchor->GetPosition();
    return fallback;
}

uint32_t Renderer::GetSortingLayerID() const
{
    // Value 0 is answered as ID 0 without asking the tag manager.
    return m_SortingLayer == 0 ? 0 : TagManager::SortingLayerUserIDFromValue(m_SortingLayer);
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

void Renderer::UpdateSortingKey()
{
    // The layer takes the low 16 bits and the order the high 16: layer 2 with order 1 gives
    // 0x00010002. Going through uint16_t keeps a negative layer's sign bits out of the order half.
    m_SortingKey = int32_t(uint32_t(uint16_t(m_SortingLayer)) | uint32_t(uint16_t(m_SortingOrder)) << 16);
}

// The first renderer of the game object that draws: a disabled or hidden one before it (a switched-off
// level of detail, an outline) must not hide the one that does.
static Renderer* FindDrawingRenderer(const GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        // The class test is what makes the cast below valid, as the list holds components of every
        // kind.
        if (component == nullptr || !IsDerivedFromClassID(component->GetClassID(), Renderer::kClassID))
            continue;
        auto* renderer = static_cast<Renderer*>(component);
        if (renderer->GetEnabled() && renderer->GetSceneVisibleFlag())
            return renderer;
    }
    return nullptr;
}

bool GetGameObjectRendererBounds(GameObject& gameObject, AABB& bounds)
{
    // Set first, so a caller that gets false is left with a zero box at the origin.
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Transform* transform = gameObject.FindTransform();
    Renderer* renderer = gameObject.IsActiveInHierarchy() ? FindDrawingRenderer(gameObject) : nullptr;
    if (transform != nullptr && renderer != nullptr)
    {
        const TransformInfo& info = renderer->GetUpdatedTransformInfo();
        Matrix4x4f worldToLocal;
        transform->GetWorldToLocalMatrix(worldToLocal);
        // The box is in the space of the matrix drawing uses, which can be a batch root's or have
        // its scale split off. Going to world and back into the object's local space covers those
        // cases; where both matrices match, the product is the identity and the box is unchanged.
        TransformAABB(info.localAABB, worldToLocal * info.worldMatrix, bounds);
        return true;
    }
    // Nothing drawing: what the object would draw, its mesh filter's mesh, already in local space.
    MeshFilter* filter = gameObject.QueryComponent<MeshFilter>();
    Mesh* mesh = filter != nullptr ? filter->GetSharedMeshPPtr().Resolve() : nullptr;
    if (mesh == nullptr)
        return false;
    bounds = mesh->GetBounds();
    return true;
}

void RegisterClassCallbacks_Renderer()
{
    RegisterClassCallbacks(Renderer::kClassID, &Renderer::RegisterClass, &InitializeRendererClass, nullptr,
                           &CleanupRendererClass);
}
