/*
 * Skins meshes by bones and blend shapes into a vertex buffer of the renderer's own and draws from
 * it. UpdateAllSkinning walks the list of visible renderers, has each fill a job, runs the
 * Animator-driven matrix jobs, then queues the vertex work on the device; Render skins on the spot
 * when that pass has not served it. Bones come from the renderer's own list or, when that is
 * empty, from a parent Animator bound on first use. Logging can run callbacks that destroy
 * objects, so code after a possible log finds renderers again by instance ID.
 */
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshRenderers/BlendShapeBinding.h"
#include "Runtime/MeshRenderers/MessageForwarding.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)

namespace
{
// A weight has to exceed this for its blend shape to count as active.
constexpr float kActiveBlendShapeWeight = 1e-4f;
constexpr uint32_t kNormalChannelBit = 1u << kVertexChannelNormal;
constexpr uint32_t kTangentChannelBit = 1u << kVertexChannelTangent;
// The channels that skinning rewrites; PrepareSkinningJob reports a first stream that carries
// others.
constexpr uint32_t kSkinnableChannels = (1u << kVertexChannelPosition) | kNormalChannelBit | kTangentChannelBit;
constexpr int kFrequentlyRewrittenStream = 2;
constexpr int kMirroredTransform = 4;
constexpr int kNonUniformScaleTransform = 2;
// Preparation flags.
constexpr uint32_t kSkinIntoCPUBuffer = 2;
// Makes PrepareSkinningJob take away only the root's position, so the skinned vertices keep their
// world orientation. The cloth pass sets it.
constexpr uint32_t kSkinRootTranslationOnly = 4;
constexpr uint32_t kSkinAllowGPU = 8;

// An Animator-driven renderer's skin matrices, left to the animation module's job.
struct PendingSkinMatrices
{
    AnimationSkinRecord record;
    size_t job;         // index into the frame's prepared renderers and jobs
    int32_t animatorID; // the Animator whose pose the record reads
};

// A log callback during a later preparation may have destroyed the renderer, its mesh or the
// Animator, or dropped the binding: then the record points at freed memory.
bool RecordStillValid(const PendingSkinMatrices& entry, int32_t rendererID)
{
    // The renderer is looked up first, because its index list and mesh can be read only if it
    // still exists. An address that differs from the recorded one means the binding or the bind
    // poses were replaced after the record was filled.
    SkinnedMeshRenderer* renderer = ResolveInstanceIDAs<SkinnedMeshRenderer>(rendererID);
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    return mesh != nullptr && ResolveInstanceIDAs<Animator>(entry.animatorID) != nullptr &&
           renderer->GetSkeletonIndices().data() == entry.record.skeletonIndices &&
           mesh->GetBindposes().data() == entry.record.bindPoses;
}

// Runs the animation module's skin-matrix jobs in parallel. Renderers whose record is no longer
// valid, and all of them without a job function, are taken out of prepared (their IDs zeroed).
void RunSkinMatrixJobs(std::vector<int32_t>& prepared, std::vector<PendingSkinMatrices>& pending)
{
    IAnimation* animation = GetIAnimation();
    JobFunction function = animation != nullptr ? animation->GetSkinMatrixJob() : nullptr;
    // These are pointers into pending, so that vector must not grow or shrink until the jobs are
    // done.
    std::vector<AnimationSkinRecord*> runnable;
    for (PendingSkinMatrices& entry : pending)
    {
        // The ID is zeroed rather than erased because prepared and the job list share their
        // indices. The caller later finds no renderer for that entry and frees its job's buffers.
        if (function != nullptr && RecordStillValid(entry, prepared[entry.job]))
            runnable.push_back(&entry.record);
        else
            prepared[entry.job] = 0;
    }
    if (runnable.empty())
        return;
    JobScheduler* scheduler = GetJobScheduler();
    // A group of -1 means there is no scheduler; the loop then runs each record on this thread, as
    // it does for a job the scheduler will not accept.
    const int group = scheduler != nullptr ? scheduler->BeginGroup(int(runnable.size())) : -1;
    for (AnimationSkinRecord* record : runnable)
        if (group < 0 || !scheduler->SubmitJob(group, function, record, nullptr))
            function(record);
    // The records live in the caller's vector and their output is read next by the vertex work, so
    // nothing may still be running on return.
    if (group >= 0)
        scheduler->WaitForGroup(group);
}

List<SkinnedMeshRenderer>& VisibleRenderers()
{
    // Never destroyed: class clean-up and objects dying at exit still reach it after statics go.
    static List<SkinnedMeshRenderer>& renderers = *new List<SkinnedMeshRenderer>;
    return renderers;
}

bool HasBoneInfluences(Mesh& mesh)
{
    return !mesh.GetSkin().empty();
}

void InitializeSkinnedMeshRendererClass()
{
    RegisterRenamedSerializedField("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterRenamedSerializedField("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    // These messages keep the visible list and the cached mesh pointer current; the delete message
    // is what stops m_CachedMesh from outliving its mesh.
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(SkinnedMeshRenderer::kClassID, kMsgOnBecameVisible,
                                  &ForwardMessage<SkinnedMeshRenderer, &SkinnedMeshRenderer::BecameVisible>, 0);
        registry->RegisterHandler(SkinnedMeshRenderer::kClassID, kMsgOnBecameInvisible,
                                  &ForwardMessage<SkinnedMeshRenderer, &SkinnedMeshRenderer::BecameInvisible>, 0);
        registry->RegisterHandler(SkinnedMeshRenderer::kClassID, kMsgOnDidModifyMeshDelete,
                                  &ForwardMessage<SkinnedMeshRenderer, &SkinnedMeshRenderer::OnMeshDeleted>, 0);
        registry->RegisterHandler(SkinnedMeshRenderer::kClassID, kMsgOnDidModifyMesh,
                                  &ForwardMessage<SkinnedMeshRenderer, &SkinnedMeshRenderer::OnMeshChanged>, 0);
    }
}

void PostInitializeSkinnedMeshRendererClass()
{
    RegisterBlendShapeBinding();
}

void CleanupSkinnedMeshRendererClass()
{
    UnregisterBlendShapeBinding();
    // The list itself outlives the class, so its nodes are unlinked here.
    VisibleRenderers().Clear();
}
}

// Either hook may be null: BonesPerVertex then falls back to 4 and GPU skinning stays off.
SkinningSettingsHooks& GetSkinningSettingsHooks()
{
    static SkinningSettingsHooks hooks;
    return hooks;
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode), m_MeshUserNode(this), m_VisibleNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The record and the buffer were made by the device and can be given back only through it.
    if (GfxDevice* device = CurrentGfxDevice())
    {
        if (m_GPURecord != nullptr)
            device->DeleteGPUSkinningInfo(m_GPURecord);
        if (m_SkinnedBuffer != nullptr)
            device->DeleteVBO(m_SkinnedBuffer);
    }
    // The Animator holds this object's address as callback data, so the callback must be withdrawn
    // before the memory goes.
    ReleaseAnimatorBinding();
    m_MeshUserNode.RemoveFromList();
    m_VisibleNode.RemoveFromList();
}

// Marking the bounds dirty makes the next UpdateTransformInfo work them out again instead of
// keeping the zero box.
void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Mesh = PPtr<Mesh>();
    m_Bones.clear();
    m_RootBone = PPtr<Transform>();
    m_BlendShapeWeights.clear();
    m_AABB = AABB::zero;
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_DirtyAABB = true;
}

// The order of the fields and the alignment points after the small ones form the stored layout, so
// moving one changes how existing data is read.
template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 2048);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::AfterLoad(int mode)
{
    // Loading can happen more than once for an object, so an existing record is kept.
    if (GfxDevice* device = CurrentGfxDevice(); device != nullptr && m_GPURecord == nullptr)
        m_GPURecord = device->CreateGPUSkinningInfo();
    Super::AfterLoad(mode);
    RefreshMesh();
    UpdateVisibleList();
    MarkTransformChanged();
    // This must follow RefreshMesh, which sets the count. With five shapes in the mesh, two stored
    // weights are padded with zeros to five and seven are cut to five.
    m_BlendShapeWeights.resize(size_t(m_BlendShapeCount), 0.0f);
}

// Gives up the list place and the Animator binding. The binding needs no explicit restore, since
// it is made again when bone matrices are next wanted.
void SkinnedMeshRenderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    m_VisibleNode.RemoveFromList();
    ReleaseAnimatorBinding();
}

void SkinnedMeshRenderer::SetSharedMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    RefreshMesh();
}

Mesh* SkinnedMeshRenderer::GetSharedMesh() const
{
    return m_Mesh.Resolve();
}

// Follows a change of the mesh reference. The shape count and the Animator binding are renewed
// even when the pointer is the same, because the contents of the mesh may have changed.
void SkinnedMeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh != m_CachedMesh)
    {
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        MarkTransformChanged();
        // The node can sit in one list at a time, so it leaves the old mesh's user list before
        // joining the new one.
        m_MeshUserNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshUserNode);
    }
    m_BlendShapeCount = mesh != nullptr ? int32_t(mesh->GetBlendShapeData().channels.size()) : 0;
    ReleaseAnimatorBinding();
}

// Keeps the cloth's ID and not its address, so a destroyed cloth simply resolves to null. Swapping
// with an empty vector gives the skinning memory back, which clear() would not do.
void SkinnedMeshRenderer::SetCloth(Object* cloth)
{
    m_ClothID = cloth != nullptr ? cloth->GetInstanceID() : 0;
    if (cloth == nullptr)
        std::vector<uint8_t>().swap(m_CPUSkinBuffer);
}

Object* SkinnedMeshRenderer::GetCloth() const
{
    return ResolveInstanceID(m_ClothID);
}

// Decides which of the two UpdateAllSkinning passes serves the renderer. A cloth counts only while
// the world is playing and the object still exists; otherwise the renderer is skinned in the
// ordinary pass.
bool SkinnedMeshRenderer::InClothGroup() const
{
    return m_ClothID != 0 && IsWorldPlaying() && GetCloth() != nullptr;
}

// Hands the skinned vertices in CPU memory to the physics module. Normals and tangents are passed
// as null when the job did not skin them, and the offsets count from the start of the first
// vertex.
void SkinnedMeshRenderer::UpdateCloth(const SkinMeshInfo& job)
{
    IPhysics* physics = GetIPhysics();
    Object* cloth = GetCloth();
    if (physics == nullptr || cloth == nullptr || job.outVertices == nullptr)
        return;
    physics->UpdateClothSource(*cloth, job.outVertices, job.skinNormals ? job.outVertices + job.normalOffset : nullptr,
                               job.skinTangents ? job.outVertices + job.tangentOffset : nullptr, job.outStride);
}

// Bind poses without a bone list mean the bones are to be found by name hash in the Animator's
// skeleton.
bool SkinnedMeshRenderer::UsesAnimatorBones(const Mesh& mesh) const
{
    return m_Bones.empty() && !mesh.GetBindposes().empty();
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object* sender, int eventCode)
{
    (void)sender;
    // An Animator about to be destroyed is let go of as well: the binding holds its address.
    if (eventCode == Animator::kClearedBindingsEvent || eventCode == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ReleaseAnimatorBinding();
}

// Empty skeleton indices are the sign that no binding exists: the methods that need bones test for
// that and call BindToAnimator again.
void SkinnedMeshRenderer::ReleaseAnimatorBinding()
{
    if (m_BoundAnimator != nullptr)
        m_BoundAnimator->RemoveEventCallback(&OnAnimatorEvent, this);
    m_BoundAnimator = nullptr;
    std::vector<uint16_t>().swap(m_SkeletonIndices);
}

// Returns false only when the renderer was destroyed by a log callback. True does not mean a
// binding was made, so callers test m_BoundAnimator themselves.
bool SkinnedMeshRenderer::BindToAnimator()
{
    ReleaseAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (mesh == nullptr || gameObject == nullptr)
        return true;
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (mesh->GetBindposes().size() != hashes.size())
    {
        // The ID is taken before logging, because afterwards this object may be gone and only
        // locals can be used.
        const int32_t id = GetInstanceID();
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return ResolveInstanceIDAs<SkinnedMeshRenderer>(id) != nullptr;
    }
    IAnimation* animation = GetIAnimation();
    Component* found = FindComponentInParents(*gameObject, Animator::kClassID);
    if (animation == nullptr || found == nullptr || hashes.empty())
        return true;
    Animator& animator = static_cast<Animator&>(*found);
    m_SkeletonIndices.resize(hashes.size());
    if (!animation->MapBoneNameHashes(animator, hashes.data(), int(hashes.size()), m_SkeletonIndices.data()))
    {
        // The list is emptied after a failed mapping, so unfinished indices are not taken for a
        // binding and the next use tries again.
        std::vector<uint16_t>().swap(m_SkeletonIndices);
        return true;
    }
    m_BoundAnimator = &animator;
    // The event tells this renderer when the Animator clears its bindings or is about to die,
    // which is the time to drop the stored address.
    animator.AddEventCallback(&OnAnimatorEvent, this);
    return true;
}

// With a count of 0, blend shape reads answer 0 and writes are refused. The m_Mesh reference
// stays, so a later RefreshMesh can resolve it again.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_BlendShapeCount = 0;
}

// Can be called after any change of visibility, enabling or activity: it compares the wanted state
// with the list and adds the node only once.
void SkinnedMeshRenderer::UpdateVisibleList()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Visible && GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        if (!m_VisibleNode.IsInList())
            VisibleRenderers().PushBack(m_VisibleNode);
    }
    else
        m_VisibleNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateSceneMembership()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy() &&
        (m_UpdateWhenOffscreen || !m_RootBone.IsNull()))
    {
        // With these settings the bounds follow bones, which can move while this object's own
        // transform stands still, so the renderer has to be visited for updates.
        SetInUpdateList(true);
        MarkTransformChanged();
    }
    UpdateVisibleList();
    Super::UpdateSceneMembership();
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_Visible = true;
    // Through the scene's bounds mark, as every change of the transform information goes.
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull())
        MarkTransformChanged();
    UpdateVisibleList();
    // The buffer may still hold the pose from before the renderer went out of view. The next
    // preparation clears the request, or Render acts on it if no pass came first.
    m_SkinRequested = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    UpdateVisibleList();
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = m_RootBone.Resolve())
        return root;
    return GetRenderingTransform();
}

// The count follows the mesh while the weights are resized only on load or on a write, so after a
// mesh change the vector may be shorter. Such a shape reads as 0.
float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    if (index < 0 || index >= m_BlendShapeCount || size_t(index) >= m_BlendShapeWeights.size())
        return 0.0f;
    return m_BlendShapeWeights[size_t(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    // The unsigned comparison refuses negative indices too: -1 becomes 4294967295.
    if (uint32_t(index) >= uint32_t(m_BlendShapeCount))
    {
        ErrorStringFormat("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size()));
        return;
    }
    // After a switch to a mesh with more shapes the vector grows to the full count, with zeros for
    // the shapes not set yet.
    if (size_t(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(size_t(m_BlendShapeCount), 0.0f);
    m_BlendShapeWeights[size_t(index)] = weight;
}

// Fills out with one world matrix per bone, from the bound Animator or from m_Bones. False means
// no usable pose, and it may also mean the renderer was destroyed while binding, so a caller
// checks that before touching members.
bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int count)
{
    if (m_CachedMesh != nullptr && UsesAnimatorBones(*m_CachedMesh))
    {
        if (m_SkeletonIndices.empty() && !BindToAnimator())
            return false; // destroyed: touch nothing more
        IAnimation* animation = GetIAnimation();
        if (m_BoundAnimator == nullptr || animation == nullptr || count <= 0 ||
            size_t(count) > m_SkeletonIndices.size())
            return false;
        return animation->GetBoneWorldMatrices(*m_BoundAnimator, m_SkeletonIndices.data(), count, out);
    }
    if (count <= 0 || size_t(count) > m_Bones.size())
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        // A missing bone gets the identity, so the array has no gaps. With three bones and the
        // middle one missing, entry 1 is the identity and the result is still true; it is false
        // only if none resolves.
        if (Transform* bone = m_Bones[size_t(i)].Resolve())
        {
            bone->GetLocalToWorldMatrix(out[i]);
            any = true;
        }
        else
            out[i].SetIdentity();
    }
    return any;
}

// Joins the mesh's per-bone boxes after moving each by its matrix; the result is in whatever space
// the matrices lead to. The count must cover every bone index the mesh uses.
bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || count <= 0 || !mesh->AreBoneIndicesBelow(count))
        return false;
    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBoneBounds();
    if (boxes.size() < size_t(count))
        return false;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first point taken in sets both its minimum and its
    // maximum.
    out = MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        // A bone box still at these limits encloses nothing, and moving infinite corners would
        // spoil the joined box.
        if (box.GetMin() == Vector3f(kInfinity, kInfinity, kInfinity) ||
            box.GetMax() == Vector3f(-kInfinity, -kInfinity, -kInfinity))
            continue;
        AABB moved;
        TransformAABB(box.ToAABB(), matrices[i], moved);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

// Gives the bounds in the root bone's local space, scale included, so they can be kept and moved
// along with the root later.
bool SkinnedMeshRenderer::CalculateRootBounds(MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    Transform* root = GetActualRootBone();
    if (mesh == nullptr || root == nullptr)
        return false;
    const int count = int(mesh->GetBindposes().size());
    // At least one element is allocated, which keeps the storage valid for a mesh without bind
    // poses; the bone lookup then refuses the count of 0.
    std::vector<Matrix4x4f> matrices(size_t(std::max(count, 1)));
    if (!GetBoneWorldMatrices(matrices.data(), count))
        return false;
    Matrix4x4f worldToRoot;
    root->GetWorldToLocalMatrix(worldToRoot);
    for (Matrix4x4f& matrix : matrices)
        matrix = worldToRoot * matrix;
    return CalculateBoneBounds(matrices.data(), count, out);
}

// The renderer's own quality wins; 0 means the global setting decides.
int SkinnedMeshRenderer::BonesPerVertex() const
{
    if (m_Quality != 0)
        return m_Quality;
    const SkinningSettingsHooks& hooks = GetSkinningSettingsHooks();
    return hooks.qualityBlendWeights != nullptr ? hooks.qualityBlendWeights() : 4;
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    // Binding to an Animator may log, and a log callback may destroy the renderer.
    const int32_t id = GetInstanceID();
    auto destroyed = [id] { return ResolveInstanceIDAs<SkinnedMeshRenderer>(id) == nullptr; };
    Transform* root = GetActualRootBone();
    Mesh* mesh = m_CachedMesh;
    const bool blendShapesOnly = mesh != nullptr && !HasBoneInfluences(*mesh);
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    Matrix4x4f full;
    full.SetIdentity();
    int rootType = 0;
    if (root != nullptr)
    {
        rootType = int(root->GetPositionRotationAndScaleKind(position, rotation));
        root->GetLocalToWorldMatrix(full);
    }
    m_TransformInfo.invScale = 1.0f;
    if (blendShapesOnly && rootType != 0)
    {
        // Without bones the vertices stay in the object's space with its scale unapplied, so the
        // world matrix has to carry the full transform.
        m_TransformInfo.worldMatrix = full;
        float uniformScale = 1.0f;
        m_TransformInfo.transformType = int(full.GetScaleKind(uniformScale, 1e-5f));
        if (m_TransformInfo.transformType == 1 && uniformScale != 0.0f)
            m_TransformInfo.invScale = 1.0f / uniformScale;
    }
    else
    {
        // Bone matrices already bring the scale into the skinned vertices, and PrepareSkinningJob
        // takes them into root space without it. The world matrix therefore holds position and
        // rotation alone, or the scale would count twice.
        m_TransformInfo.worldMatrix.SetTR(position, rotation);
        m_TransformInfo.transformType = rootType & kMirroredTransform;
    }
    // A blend of several bone matrices need not keep lengths even when the root is unscaled, so
    // the flag is added to the kind chosen above.
    if (BonesPerVertex() != 1)
        m_TransformInfo.transformType |= kNonUniformScaleTransform;

    // Bounds are measured from the present pose here: first in world space, then taken back by the
    // root's position and rotation. The stored m_AABB is neither read nor changed on this path.
    if (m_UpdateWhenOffscreen && !blendShapesOnly && mesh != nullptr)
    {
        const int count = int(mesh->GetBindposes().size());
        std::vector<Matrix4x4f> bones(size_t(std::max(count, 1)));
        MinMaxAABB box;
        if (GetBoneWorldMatrices(bones.data(), count) && CalculateBoneBounds(bones.data(), count, box))
        {
            m_TransformInfo.worldAABB = box.ToAABB();
            InverseTransformAABBByPositionRotation(m_TransformInfo.worldAABB, position, rotation,
                                                   m_TransformInfo.localAABB);
            return;
        }
        if (destroyed())
            return;
    }
    // Stored bounds are worked out once, from the mesh when there are no bones and otherwise from
    // the pose of the moment, and then reused until marked dirty.
    if (m_DirtyAABB)
    {
        MinMaxAABB box;
        if (blendShapesOnly)
        {
            m_AABB = mesh->GetBounds();
            m_DirtyAABB = false;
        }
        else if (CalculateRootBounds(box))
        {
            m_AABB = box.ToAABB();
            m_DirtyAABB = false;
        }
        else if (destroyed())
            return;
        else
            m_AABB = AABB::zero; // stays dirty: the bones may resolve later
    }
    if (rootType != 0)
    {
        TransformAABB(m_AABB, full, m_TransformInfo.worldAABB);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        // Undoing position and rotation after the full transform leaves only the scale. For a root
        // at x = 5 with scale 2 and a centred box of extent 1, the world box is centred at 5 with
        // extent 2 and the local one at 0 with extent 2.
        TransformAABB(m_AABB, inverse * full, m_TransformInfo.localAABB);
    }
    else
    {
        // Without scale the root's local space and the space of the world matrix are the same, so
        // the box needs no conversion.
        m_TransformInfo.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, m_TransformInfo.worldAABB);
    }
}

// Fills a job from the mesh, the bones and the weights. On true the job owns buffers that the
// caller must queue or release; on false nothing is left to free. A record is filled only when an
// Animator pose is to be turned into matrices by a later job, and the vertex work must wait for
// that.
bool SkinnedMeshRenderer::PrepareSkinningJob(SkinMeshInfo& job, uint32_t flags, AnimationSkinRecord* record)
{
    m_SkinRequested = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;
    const size_t weights = std::min(m_BlendShapeWeights.size(), size_t(m_BlendShapeCount));
    int activeBlendShapes = 0;
    // Keeps the last active index plus one, since weights are passed as a leading run: 0, 50, 0,
    // 20, 0 gives 4.
    for (size_t i = 0; i < weights; ++i)
        if (m_BlendShapeWeights[i] > kActiveBlendShapeWeight)
            activeBlendShapes = int(i) + 1;
    const int boneCount = int(mesh->GetBindposes().size());
    bool withBones = false;
    // A mesh with shapes but no bones is skinned even with all weights at 0, because its buffer
    // still has to be filled. With bones, shapes are included only when one is active.
    bool withBlendShapes = m_BlendShapeCount != 0;
    if (boneCount >= 1)
    {
        // Stored indices are signed: every slot must name a bind pose, not only the largest.
        if (!mesh->AreBoneIndicesBelow(boneCount))
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        // A skin shorter than the vertices would be read past its end.
        if (HasBoneInfluences(*mesh) && mesh->GetSkin().size() >= mesh->GetVertexCount())
        {
            withBones = true;
            withBlendShapes = activeBlendShapes > 0;
        }
    }
    const SkinningSettingsHooks& hooks = GetSkinningSettingsHooks();
    // The GPU path is for bones alone: active shapes or an assigned cloth put the renderer on the
    // CPU path.
    const bool gpu = m_GPURecord != nullptr && m_ClothID == 0 && (flags & kSkinAllowGPU) != 0 &&
                     hooks.gpuSkinning != nullptr &&
                     hooks.gpuSkinning() && withBones && !withBlendShapes;
    m_ChannelMask = mesh->GetAvailableChannels();
    // Comes before the job's buffers are allocated, so a failure here leaves nothing to release.
    if (!EnsureSkinnedBuffer(withBones, withBlendShapes, gpu))
        return false;
    job.gpu = gpu;

    job.boneCount = withBones ? boneCount : 0;
    job.blendShapeWeightCount = withBlendShapes ? activeBlendShapes : 0;
    job.vertexCount = int32_t(mesh->GetVertexCount());
    // The call takes no arguments, so the counts above must already be in the job.
    job.AllocateBuffers();
    if (withBones)
    {
        job.bonesPerVertex = BonesPerVertex();
        job.influences = mesh->GetSkinInfluences(job.bonesPerVertex);
        Transform* root = GetActualRootBone();
        Matrix4x4f rootMatrix;
        rootMatrix.SetIdentity();
        // With translation only, a root at (3, 0, 0) turned by any angle just shifts the vertices
        // by -3 along x.
        if (root != nullptr && (flags & kSkinRootTranslationOnly) != 0)
            rootMatrix.SetTranslate(-root->GetPosition());
        else if (root != nullptr)
            root->GetWorldToLocalMatrixNoScale(rootMatrix);
        const std::vector<Matrix4x4f>& bindPoses = mesh->GetBindposes();
        const void* pose = nullptr;
        // Without a record, as in SkinNow, the matrices are computed in this call even for
        // Animator bones.
        if (record != nullptr && UsesAnimatorBones(*mesh))
        {
            if (m_SkeletonIndices.empty() && !BindToAnimator())
            {
                job.ReleaseBuffers(); // the renderer is gone: touch nothing more
                return false;
            }
            IAnimation* animation = GetIAnimation();
            if (m_BoundAnimator == nullptr || animation == nullptr || m_SkeletonIndices.size() < size_t(boneCount))
            {
                job.ReleaseBuffers();
                return false;
            }
            pose = animation->GetSkeletonPose(*m_BoundAnimator);
        }
        if (pose != nullptr)
        {
            // The animation module's job writes the skin matrices before the vertex jobs run.
            record->skeletonPose = pose;
            // These pointers are borrowed from the renderer and the mesh, so neither list may
            // change until the matrix job has run; RecordStillValid checks this just before the
            // start.
            record->skeletonIndices = m_SkeletonIndices.data();
            record->rootMatrix = rootMatrix;
            record->boneCount = boneCount;
            record->bindPoses = bindPoses.data();
            record->output = job.boneMatrices;
        }
        else
        {
            std::vector<Matrix4x4f> bones(static_cast<size_t>(boneCount));
            if (!GetBoneWorldMatrices(bones.data(), boneCount))
            {
                job.ReleaseBuffers();
                return false;
            }
            for (int i = 0; i < boneCount; ++i)
            {
                // Read from the right: the bind pose takes a vertex from mesh space to bone space,
                // the bone takes it to the world, and the root matrix into the root's space.
                const Matrix4x4f skin = rootMatrix * bones[size_t(i)] * bindPoses[size_t(i)];
                // Each matrix takes 16 floats, so bone 3 starts at float 48.
                std::copy(skin.GetPtr(), skin.GetPtr() + 16, job.boneMatrices + i * 16);
            }
        }
    }
    if (job.blendShapeWeightCount > 0)
    {
        // The weights are copied, so setting one later does not affect the queued job; the shape
        // data itself is only pointed at and stays with the mesh.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + job.blendShapeWeightCount,
                  job.blendShapeWeights);
        job.blendShapes = &mesh->GetBlendShapeData();
    }
    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    // Only the first vertex stream is skinned. Input and output share one stride, so the channel
    // offsets hold for both.
    job.inVertices = vertices.GetDataPointer() + stream.offset;
    job.inStride = job.outStride = stream.stride;
    // A normal or tangent kept in another stream lies outside the data the job reads, so it is
    // treated as not skinned.
    auto inStream0 = [&](int channel) {
        const ChannelInfo& info = vertices.GetChannel(channel);
        return info.dimension != 0 && info.stream == 0;
    };
    job.skinNormals = inStream0(kVertexChannelNormal);
    job.normalOffset = job.skinNormals ? vertices.GetChannel(kVertexChannelNormal).offset : 0;
    job.skinTangents = inStream0(kVertexChannelTangent);
    job.tangentOffset = job.skinTangents ? vertices.GetChannel(kVertexChannelTangent).offset : 0;
    if ((flags & kSkinIntoCPUBuffer) != 0 && !job.gpu)
    {
        // One whole vertex is reserved for each input vertex: 1000 vertices with a stride of 24
        // need 24000 bytes.
        m_CPUSkinBuffer.resize(size_t(job.outStride) * size_t(job.vertexCount));
        job.outVertices = m_CPUSkinBuffer.data();
    }
    if (job.gpu)
        PrepareGPUSkinning(job);
    // Told last: the job is whole, and the skinning loops keep to the stream's real stride.
    if ((stream.channelMask & ~kSkinnableChannels) != 0)
        ErrorStringFormat("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
                          stream.channelMask);
    return true;
}

// Makes sure a buffer of the right kind exists and holds the mesh's data before skinned vertices
// go into it. False means there is nothing to skin, no device, or a failed upload.
bool SkinnedMeshRenderer::EnsureSkinnedBuffer(bool withBones, bool withBlendShapes, bool gpu)
{
    GfxDevice* device = CurrentGfxDevice();
    if ((!withBones && !withBlendShapes) || device == nullptr)
        return false;
    // A buffer made for the other kind of skinning is made again.
    if (m_SkinnedBuffer != nullptr && m_SkinnedBufferIsGPUOutput != gpu)
    {
        device->DeleteVBO(m_SkinnedBuffer);
        m_SkinnedBuffer = nullptr;
        // The record must not keep pointing at the deleted buffer; a null destination also makes
        // PrepareGPUSkinning set everything up again.
        if (m_GPURecord != nullptr)
            m_GPURecord->SetDestVBO(nullptr);
    }
    const bool created = m_SkinnedBuffer == nullptr;
    if (created)
    {
        m_SkinnedBuffer = device->CreateVBO();
        m_SkinnedBufferIsGPUOutput = gpu;
        if (!gpu)
        {
            // The first stream is rewritten at each skinning while the indices stay as uploaded,
            // so only the stream gets the frequent-write mode.
            m_SkinnedBuffer->SetVertexStreamMode(0, kFrequentlyRewrittenStream);
            m_SkinnedBuffer->SetIndicesDynamic(false);
        }
    }
    if (created || m_MeshChanged || m_SkinnedBuffer->IsVertexBufferLost())
    {
        if (!m_CachedMesh->UploadToVBO(m_ChannelMask, *m_SkinnedBuffer))
            return false;
        // The GPU set-up still needs to know the mesh changed, to hand over its source again.
        if (!gpu)
            m_MeshChanged = false;
    }
    return true;
}

void SkinnedMeshRenderer::PrepareGPUSkinning(SkinMeshInfo& job)
{
    GfxDevice* device = CurrentGfxDevice();
    // The source vertices and influences are handed over only for a new destination or a changed
    // mesh; otherwise a frame needs just new bone poses.
    if (m_GPURecord->GetDestVBO() == nullptr || m_MeshChanged)
    {
        const StreamInfo& stream = m_CachedMesh->GetVertexData().GetStream(0);
        m_GPURecord->SetVertexCount(job.vertexCount);
        m_GPURecord->SetChannelMap(stream.channelMask);
        m_GPURecord->SetStride(job.outStride);
        m_GPURecord->SetDestVBO(m_SkinnedBuffer);
        m_GPURecord->SetBonesPerVertex(job.bonesPerVertex);
        device->UpdateSkinSourceData(m_GPURecord, job.inVertices, job.influences, m_MeshChanged);
    }
    job.gpuRecord = m_GPURecord;
    // Cleared only after the update above has read it, as EnsureSkinnedBuffer leaves the flag set
    // on the GPU path.
    m_MeshChanged = false;
}

// Passes a prepared job to the device. The renderer and its cached mesh must still exist, which
// callers check beforehand.
void SkinnedMeshRenderer::QueueSkinning(SkinMeshInfo& job, uint32_t fence, bool lastGPUJob, uint32_t flags)
{
    GfxDevice* device = CurrentGfxDevice();
    if (job.gpu)
    {
        device->UpdateSkinBonePoses(job.gpuRecord, job.boneCount, reinterpret_cast<const Matrix4x4f*>(job.boneMatrices));
        // The bone matrices live in these buffers, so they are released only after the poses have
        // been handed over.
        job.ReleaseBuffers();
        device->SkinOnGPU(job.gpuRecord, lastGPUJob);
        return;
    }
    // The fence is the one inserted after the batch, so it marks the end of the work that reads
    // this mesh's data.
    m_CachedMesh->SetRenderFence(fence);
    // A null destination leaves the result in the job's CPU memory, where the cloth update picks
    // it up.
    device->QueueSkinningJob(job, (flags & kSkinIntoCPUBuffer) != 0 ? nullptr : m_SkinnedBuffer);
}

// Any group other than 0 is the ordinary pass, which serves the visible renderers without an
// active cloth.
void SkinnedMeshRenderer::UpdateAllSkinning()
{
    UpdateAllSkinning(1, nullptr);
}

void SkinnedMeshRenderer::UpdateAllSkinning(int clothGroup, std::vector<int32_t>* preparedOut)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    const bool clothPass = clothGroup == 0;
    const uint32_t flags = clothPass ? kSkinIntoCPUBuffer | kSkinRootTranslationOnly : kSkinAllowGPU;
    // Both vectors grow together, so one index names a renderer's ID and its job throughout;
    // pending refers to them by that index.
    std::vector<int32_t> prepared;
    std::vector<SkinMeshInfo> jobs;
    std::vector<PendingSkinMatrices> pending;
    // Preparing a renderer can log, and a callback may take renderers off this list during the
    // walk.
    VisibleRenderers().VisitAllowingRemoval([&](SkinnedMeshRenderer* renderer) {
        if (renderer->InClothGroup() != clothPass)
            return;
        SkinMeshInfo job;
        AnimationSkinRecord record;
        const int32_t id = renderer->GetInstanceID();
        if (renderer->PrepareSkinningJob(job, flags, &record))
        {
            prepared.push_back(id);
            jobs.push_back(job);
            if (record.skeletonPose != nullptr)
                pending.push_back({record, jobs.size() - 1, renderer->m_BoundAnimator->GetInstanceID()});
        }
    });
    if (preparedOut != nullptr)
        *preparedOut = prepared;
    if (prepared.empty())
        return;
    // The matrices must be finished before the queueing below reads them, for GPU poses and CPU
    // jobs alike.
    if (!pending.empty())
        RunSkinMatrixJobs(prepared, pending);
    // A log callback during preparation may have destroyed a renderer (and its mesh).
    auto stillQueued = [&](size_t i) -> SkinnedMeshRenderer* {
        SkinnedMeshRenderer* renderer = ResolveInstanceIDAs<SkinnedMeshRenderer>(prepared[i]);
        return renderer != nullptr && renderer->m_CachedMesh != nullptr ? renderer : nullptr;
    };
    // The GPU queue runs at its last job: the last one still to be queued.
    size_t lastGPUJob = SIZE_MAX;
    // If jobs 0, 2 and 3 are for the GPU and the renderer of 3 is gone, job 2 is the last. Marking
    // 3 instead would leave the queue without a last job.
    for (size_t i = 0; i < prepared.size(); ++i)
        if (jobs[i].gpu && stillQueued(i) != nullptr)
            lastGPUJob = i;
    const uint32_t fence = device->GetNextCPUFence();
    device->BeginSkinningJobs(int(prepared.size()));
    for (size_t i = 0; i < prepared.size(); ++i)
    {
        // A job whose renderer has gone is not queued, so its buffers have to be freed here.
        if (SkinnedMeshRenderer* renderer = stillQueued(i))
            renderer->QueueSkinning(jobs[i], fence, i == lastGPUJob, flags);
        else
            jobs[i].ReleaseBuffers();
    }
    device->EndSkinningJobs();
    device->InsertCPUFence();
    if (!clothPass)
        return;
    // Cloth reads the skinned vertices, so this comes after the batch has been ended. Each
    // renderer is looked up again on its turn.
    for (size_t i = 0; i < prepared.size(); ++i)
        if (SkinnedMeshRenderer* renderer = stillQueued(i)) // a cloth's update may destroy any of them
            renderer->UpdateCloth(jobs[i]);
}

// Second half of the cloth path: brings vertices from CPU memory into the buffers that Render
// draws from. Renderers that are gone, or that have no CPU data or no buffer, are passed over.
void SkinnedMeshRenderer::CopySkinnedVerticesToVBOs(const std::vector<int32_t>& renderers)
{
    for (int32_t id : renderers)
    {
        SkinnedMeshRenderer* renderer = ResolveInstanceIDAs<SkinnedMeshRenderer>(id);
        if (renderer == nullptr || renderer->m_CPUSkinBuffer.empty() || renderer->m_SkinnedBuffer == nullptr)
            continue;
        VertexStreamData stream = {};
        if (!renderer->m_SkinnedBuffer->MapVertexStream(stream, 0))
            continue;
        // Never more than the mapped stream holds: the mesh may have changed since the pass.
        const size_t mapped = size_t(stream.stride) * size_t(stream.vertexCount);
        std::memcpy(stream.buffer, renderer->m_CPUSkinBuffer.data(), std::min(mapped, renderer->m_CPUSkinBuffer.size()));
        renderer->m_SkinnedBuffer->UnmapVertexStream(0);
    }
}

// Skins this renderer alone, as a batch of one on the CPU path with its own buffer as the
// destination.
bool SkinnedMeshRenderer::SkinNow()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return false;
    const uint32_t fence = device->GetNextCPUFence();
    device->BeginSkinningJobs(1);
    SkinMeshInfo job;
    const int32_t id = GetInstanceID();
    bool prepared = PrepareSkinningJob(job, 0, nullptr);
    // Preparation can succeed and still end with a log that destroys the renderer. The job is a
    // local and can be released, but QueueSkinning would touch members.
    if (prepared && ResolveInstanceIDAs<SkinnedMeshRenderer>(id) == nullptr)
    {
        job.ReleaseBuffers();
        prepared = false;
    }
    if (prepared)
        QueueSkinning(job, fence, false, 0);
    // The batch is closed and the fence inserted even when nothing was queued, because both were
    // begun before the outcome was known.
    device->EndSkinningJobs();
    device->InsertCPUFence();
    return prepared;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const VertexChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (!HasBoneInfluences(*mesh) && m_BlendShapeCount == 0)
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    // Skins on demand when the pass has not served this renderer since it became visible, or when
    // the buffer is missing, lost or older than the mesh.
    if (m_SkinRequested || m_MeshChanged || m_SkinnedBuffer == nullptr || m_SkinnedBuffer->IsVertexBufferLost())
    {
        // Skinning may log, and a log callback may destroy the renderer.
        const int32_t id = GetInstanceID();
        const bool skinned = SkinNow();
        if (ResolveInstanceIDAs<SkinnedMeshRenderer>(id) == nullptr || !skinned)
            return;
    }
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || m_SkinnedBuffer == nullptr)
        return;
    if (PropertyOverrideBlock* block = GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    VertexChannelAssigns prepared = channels;
    // A cloth's vertices carry normals the pass may not ask for.
    const uint32_t requested = channels.sourceMask | (m_ClothID != 0 ? kNormalChannelBit : 0u);
    // Only channels the mesh really has are drawn. With positions and normals in the mesh and a
    // pass asking for positions and texture coordinates, positions remain, and a cloth adds
    // normals.
    prepared.sourceMask = m_ChannelMask & requested;
    // The vertices come from the skinned buffer, while the mesh is passed along to tell which
    // range the subset covers.
    DrawMeshSubsetRange(*m_SkinnedBuffer, *mesh, prepared, subsetIndex);
}

void RegisterClassCallbacks_SkinnedMeshRenderer()
{
    RegisterClassCallbacks(SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::RegisterClass,
                           &InitializeSkinnedMeshRendererClass, &PostInitializeSkinnedMeshRendererClass,
                           &CleanupSkinnedMeshRendererClass);
}
