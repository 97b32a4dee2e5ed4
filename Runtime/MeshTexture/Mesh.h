#pragma once
// Mesh: the geometry asset. Vertices in up to four streams of six channels, a 16-bit index buffer
// split into submeshes, the skin, bind poses, blend shapes and bounds, and the run-time state of a
// drawn mesh: its device buffer and dirty flags, caches derived from the skin, the users told about
// changes and the fence against the render thread. Main thread, except reading.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"
#include "Runtime/MeshTexture/Mesh/CompressedMesh.h"
#include "Runtime/MeshTexture/Mesh/MeshCollisionData.h"
#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

struct MessageIdentifier;

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles; // a VertexTopology
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0; // largest minus smallest index used, plus 1; 0 when empty
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

static_assert(sizeof(SubMesh) == 44, "a submesh is stored as it lies");

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kTransfersItsBytes = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const weights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const bones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], weights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], bones[i]);
    }
};
static_assert(sizeof(BoneInfluence) == 32);

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence2) == 16);

// Flags of Mesh::SetIndicesWithFlags.
enum MeshIndexFlags : uint32_t
{
    kIndices16Bit = 0x01,
    kIndicesMarkCollisionDirty = 0x04,
    kIndicesSizeOnly = 0x08,         // no values: only the range is sized, growing with zeros
    kIndicesWholeMeshSubMesh = 0x10, // submesh 0 takes the whole vertex range and the mesh's bounds
    kIndicesDontRecalculateBounds = 0x20,
};

class Mesh : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Mesh, NamedObject, 43)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;
    // Waits for the render thread, tells the users, frees the device buffer; answers true.
    bool ReleaseOwnedResources() override;

    // Queries.
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
    // Null when the buffer is empty or the submesh starts at or past its end.
    const uint16_t* GetSubMeshIndexPointer(uint32_t index) const;
    bool GetIsReadable() const { return m_IsReadable; }
    VertexStreamMasks GetStreamsLayout() const;
    VertexChannelFormats GetChannelFormats() const;
    const VertexData& GetVertexData() const { return m_VertexData; }
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    // One hash per bone, naming its node in an animator's skeleton.
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    MeshCollisionData& GetCollisionData() { return m_CollisionData; }
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }
    int GetStreamCompression() const { return m_StreamCompression; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = uint8_t(level); }
    void SetStreamCompression(int compression) { m_StreamCompression = uint8_t(compression); }

    // Change bookkeeping shared by every mutation.
    void WaitForRenderFence();
    // The code that hands the mesh's data to the render thread records the device's fence here.
    void SetRenderFence(uint32_t fence);
    void NotifyUsers(const MessageIdentifier& message);
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    void AddUser(ListNode<Object>& node) { m_UserNodes.PushBack(node); }

    // Vertex data. ResizeVertices answers the channels it added.
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const VertexStreamMasks& streams,
                            const VertexChannelFormats& formats);
    uint32_t RelayoutVertices(uint32_t vertexCount, uint32_t channelMask);
    void InitChannelsToDefault(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUV(int set, const Vector2f* uvs, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    void CopyVertexPositions(Vector3f* out) const;
    void CopyUVs(int set, Vector2f* out) const;

    // Skin and bind poses.
    bool SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    // The skin with 4, 2 or 1 bones per vertex; null when empty or for another count. Influences
    // naming a bone outside the bind poses are left out of the reduced forms.
    const void* GetSkinInfluences(int bonesPerVertex);
    int32_t GetMaxBoneIndex();
    // Every influence, in all four slots, names a bone in 0..boneCount-1 (indices are signed in
    // stored data, so the largest alone does not tell).
    bool AreBoneIndicesBelow(int32_t boneCount);
    const std::vector<MinMaxAABB>& GetCachedBoneBounds();

    // Indices and submeshes.
    bool SetIndicesWithFlags(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags);
    bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t subMesh, int32_t topology);
    void SetIndexRange(uint32_t subMesh, uint32_t count, const void* indices, int32_t topology, uint32_t flags);
    void UpdateSubMeshVertexRange(uint32_t subMesh);
    // Notes whether the one submesh's indices name every vertex, after they were set; any other
    // change of the indices or submeshes forgets it.
    void NoteWhetherEveryVertexIsUsed();
    void ForgetWhetherEveryVertexIsUsed() { m_EveryVertexUsedCount = 0; }
    // The vertex range and bounds of a sub-mesh whose writer knows them (its indices reach exactly
    // that range), without a pass over its indices.
    void SetSubMeshVertexRangeAndBounds(uint32_t subMesh, uint32_t firstVertex, uint32_t vertexCount,
                                        const AABB& bounds);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void GetAllTriangles(std::vector<uint32_t>& triangles) const;
    void AppendTriangles(std::vector<uint32_t>& triangles, uint32_t subMesh) const;
    uint32_t GetPrimitiveCount() const;

    // Bounds and normals.
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void CalculateBounds();
    void CalculateSubMeshBounds(uint32_t subMesh);
    void RecalculateNormals();

    // Device buffers. The shared buffer holds at least the channels asked for (0: positions); none
    // without indices. A second request with nothing changed makes no device call.
    VBO* GetSharedVBO(uint32_t channelMask);
    void CreateOrUpdateVBO(uint32_t channelMask);
    // Fills a buffer someone else owns; false, the buffer untouched, without indices.
    bool UploadToVBO(uint32_t channelMask, VBO& buffer);
    // The records hold pointers into the mesh; uv2 absent and uv present: uv2 is described as uv.
    void FillVertexBufferData(VertexBufferData& data, uint32_t channelMask);
    void FillIndexBufferData(IndexBufferData& data) const;
    // A request for colours on a mesh without them gives it opaque white ones.
    void AddDefaultColorsIfNeeded(uint32_t channelMask);
    void MarkDynamic() { m_IsDynamic = true; }
    // The load step's upload: a mesh that is not readable and has no skin gives up the CPU copies
    // its device buffer no longer needs.
    void UploadMeshData(bool markNotReadable);
    void AfterLoad(int mode) override;
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void SetDeviceBufferFlag(bool flag) { m_DeviceBufferFlag = flag; }
    uint32_t GetRuntimeMeshID() const { return m_RuntimeMeshID; }

    // Collision forms, through the physics layer.
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    void* GetCookedTriangleMesh() { return m_CollisionData.GetTriangleMesh(*this); }
    void* GetCookedConvexMesh() { return m_CollisionData.GetConvexMesh(*this); }

    // Whole mesh. Clear(true) keeps the channel set with no vertices.
    void Clear(bool keepVertexLayout);
    void CopyTransformedFrom(const Mesh& source, const Matrix4x4f& matrix);
    // The owner's own mesh: mesh itself when the owner already owns it; else a copy of it named
    // "<name> Instance", or, for no mesh or one without vertex data, a new empty mesh named after the
    // owner. The owner is null for none.
    static Mesh* InstantiateForOwner(Mesh* mesh, const Object* owner);
    int32_t GetOwnerInstanceID() const { return m_Owner; }

private:
    friend struct CompressedMesh;
    // A read that went corrupt leaves no part of the mesh it read.
    void ClearAfterCorruptRead(const char* fault);
    // What of a read mesh its operations could not trust, or null.
    const char* FindInconsistency() const;
    void SendBoundsChanged();
    void ClearSkinCaches();
    void FindBoneIndexRange();
    // Removes the channel, or checks the count and adds it; null when the setter stops there.
    template <class T>
    StrideIterator<T> PrepareChannelForSet(int channel, const char* name, const void* source, uint32_t count);
    void FinishChannelSet(int channel);
    // The family of channel setters: refusals, then the elements copied as they are.
    template <class T>
    void SetChannel(int channel, const char* name, const T* values, uint32_t count);
    bool IsBoneIndexInRange(int32_t bone) const { return bone >= 0 && uint32_t(bone) < m_BindPose.size(); }

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_RuntimeMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    // The vertex count at which the one submesh's indices named every vertex; 0 when not known. Its
    // bounds are then the mesh's, so recalculating them takes no pass over the indices.
    uint32_t m_EveryVertexUsedCount = 0;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_CachedBoneBounds;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_CachedSkin2;
    std::vector<int32_t> m_CachedSkin1;
    int32_t m_MaxBoneIndex = -1; // -1 until found, with m_MinBoneIndex
    int32_t m_MinBoneIndex = 0;
    AABB m_LocalAABB = AABB::zero;
    MeshCollisionData m_CollisionData;
    List<Object> m_UserNodes;
    uint32_t m_RenderFence = 0;
    bool m_WaitOnRenderFence = false;
    int32_t m_Owner = 0;
    VBO* m_VBO = nullptr;
    uint32_t m_VBOChannels = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    bool m_DeviceBufferFlag = false;
    bool m_ColorsInDeviceOrder = false;
};

void RegisterClassCallbacks_Mesh();
