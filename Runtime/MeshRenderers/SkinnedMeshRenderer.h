#pragma once
// SkinnedMeshRenderer: draws a mesh deformed by bone transforms and blend-shape weights. It owns a
// device buffer with its own copy of the mesh's vertices, which the frame's skinning rewrites (one
// CPU job per visible renderer, run by the device's job group), keeps its bounds in its root
// bone's space and hands the renderer base a world matrix without scale when it skins with bones.
// Without bone transforms its bones are the skeleton of the nearest Animator up the hierarchy,
// bound by the mesh's bone name hashes through the animation module.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Rendering/Renderer.h"

#include <cstdint>
#include <vector>

class Animator;
struct AnimationSkinRecord;
class Mesh;
class Transform;
struct GPUSkinningInfo;
class VBO;
struct SkinMeshInfo;

// What skinning reads of settings that live above this area; installed by the player.
struct SkinningSettingsHooks
{
    int (*qualityBlendWeights)() = nullptr; // bones per vertex when a renderer asks for 0; 4 without
    bool (*gpuSkinning)() = nullptr;        // the player allows skinning on the GPU; no without
};
SkinningSettingsHooks& GetSkinningSettingsHooks();

class SkinnedMeshRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void UpdateTransformInfo() override;
    void UpdateSceneMembership() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;

    void SetSharedMesh(Mesh* mesh);
    Mesh* GetSharedMesh() const;
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    Transform* GetActualRootBone() const;
    int GetQuality() const { return m_Quality; }
    void SetQuality(int bonesPerVertex) { m_Quality = bonesPerVertex; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    const AABB& GetLocalAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }
    void MarkAABBDirty() { m_DirtyAABB = true; }

    // 0 for an index outside the channels or the weights.
    float GetBlendShapeWeight(int index) const;
    // Logs "Array index (%d) is out of bounds (size=%d)" for an index outside the mesh's channels.
    void SetBlendShapeWeight(int index, float weight);
    int GetBlendShapeCount() const { return m_BlendShapeCount; }
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // The first count bones' world matrices (identity for a missing transform); false when count
    // is 0 or above the bones, or no bone resolved. Without bone transforms (and with bind poses)
    // the bound Animator's skeleton nodes, binding first.
    bool GetBoneWorldMatrices(Matrix4x4f* out, int count);
    // Maps the mesh's bone name hashes to the skeleton of the Animator on the game object or a
    // parent and listens to it; leaves no binding when that fails. False when the failure's
    // message ran a log callback that destroyed the renderer.
    bool BindToAnimator();
    void ReleaseAnimatorBinding();
    Animator* GetBoundAnimator() const { return m_BoundAnimator; }
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    // Bounds of the mesh's per-bone boxes under matrices (one per bind pose).
    bool CalculateBoneBounds(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const;
    // Bounds in the root bone's local space.
    bool CalculateRootBounds(MinMaxAABB& out);

    void BecameVisible();
    void BecameInvisible();
    bool IsInVisibleList() const { return m_VisibleNode.IsInList(); }

    // Skins every visible renderer of this frame without a cloth as one group of device jobs.
    static void UpdateAllSkinning();
    // clothGroup 1: as above; 0: the renderers with a cloth (the physics layer's cloth pass), into
    // their CPU skin buffers, by their root's position only, each then handed to its cloth.
    // prepared, when given, receives the instance IDs of the renderers prepared.
    static void UpdateAllSkinning(int clothGroup, std::vector<int32_t>* prepared);
    // After a cloth pass: each renderer's CPU skin buffer into its device buffer.
    static void CopySkinnedVerticesToVBOs(const std::vector<int32_t>& renderers);
    // Skins this renderer at once (at draw time, before the frame's skinning reached it).
    bool SkinNow();
    VBO* GetSkinnedBuffer() const { return m_SkinnedBuffer; }
    bool IsSkinnedOnGPU() const { return m_SkinnedBuffer != nullptr && m_SkinnedBufferIsGPUOutput; }

    // The physics layer's cloth that takes this renderer's skinned vertices; null for none.
    void SetCloth(Object* cloth);
    Object* GetCloth() const;
    const std::vector<uint8_t>& GetCPUSkinBuffer() const { return m_CPUSkinBuffer; }

    // Mesh messages.
    void OnMeshDeleted();
    void OnMeshChanged() { m_MeshChanged = true; }

private:
    void RefreshMesh();
    void UpdateVisibleList();
    int BonesPerVertex() const;
    // Flags: kSkinAllowGPU lets a job with bones and no blend shapes skin on the GPU.
    // With a record, Animator-driven bones leave their skin matrices to the animation module's job.
    bool PrepareSkinningJob(SkinMeshInfo& job, uint32_t flags, AnimationSkinRecord* record);
    bool UsesAnimatorBones(const Mesh& mesh) const;
    static void OnAnimatorEvent(void* userData, Object* sender, int eventCode);
    bool EnsureSkinnedBuffer(bool withBones, bool withBlendShapes, bool gpu);
    void PrepareGPUSkinning(SkinMeshInfo& job);
    void QueueSkinning(SkinMeshInfo& job, uint32_t fence, bool lastGPUJob, uint32_t flags);
    bool InClothGroup() const;
    void UpdateCloth(const SkinMeshInfo& job);

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    int32_t m_BlendShapeCount = 0;
    std::vector<float> m_BlendShapeWeights;
    AABB m_AABB = AABB::zero;
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_Visible = false;
    VBO* m_SkinnedBuffer = nullptr;
    bool m_SkinnedBufferIsGPUOutput = false;
    GPUSkinningInfo* m_GPURecord = nullptr; // null when the device cannot skin on the GPU
    uint32_t m_ChannelMask = 0;
    std::vector<uint16_t> m_SkeletonIndices; // per bind pose, its node in the bound Animator's skeleton
    Animator* m_BoundAnimator = nullptr;
    int32_t m_ClothID = 0;                // by ID: the cloth component may go first
    std::vector<uint8_t> m_CPUSkinBuffer; // a cloth pass's skinned vertices
    bool m_MeshChanged = false;
    bool m_SkinRequested = false;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_VisibleNode;
};

void RegisterClassCallbacks_SkinnedMeshRenderer();
