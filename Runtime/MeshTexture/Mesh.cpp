/*
 * Keeps a mesh's vertices, 16-bit indices, sub-meshes, skin and bounds in CPU memory and copies
 * them to a device buffer when one is asked for. Vertex setters wait for the render fence,
 * relayout the storage if channels or count change, write, then set dirty flags and message the
 * registered users. GetSharedVBO reads those flags and refills the buffer through
 * CreateOrUpdateVBO. Data derived from the skin is cached on first request. Loading runs Transfer,
 * which checks what it read, and then AfterLoad, which uploads and may give up the CPU copy.
 */
#include "Runtime/MeshTexture/Mesh.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/BatchTransforms.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Utilities/IndexFreeList.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(Mesh)

void RegisterClassCallbacks_Mesh()
{
    RegisterClassCallbacks(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
// The setters refuse vertex counts from here on (the message names the round figure).
constexpr uint32_t kMaxMeshVertexCount = 65536;
// More sub-meshes than a mesh can have vertices has no use; a script's huge count must not try to
// allocate them.
constexpr uint32_t kMaxSubMeshCount = 65536;
// All four bytes are equal, so the value is opaque white in any channel or byte order.
constexpr uint32_t kWhiteColor = 0xFFFFFFFFu;
// A transformed direction no longer than this becomes the zero vector instead of being divided by
// a length near zero.
constexpr float kMinNormalLength = 0.00001f;

uint32_t ChannelBit(int channel) { return 1u << channel; }

// A box that took in no point has no usable centre or extent, so the caller says whether any point
// went in; if none did, the result is the zero box.
AABB BoundsOf(const MinMaxAABB& box, bool any)
{
    return any ? box.ToAABB() : AABB::zero;
}

// The device's colour order: the OpenGL ES devices keep colours as they are.
constexpr bool kDeviceNeedsColorReorder = false;

// The runtime IDs renderers report, 0 meaning none.
IndexFreeList& RuntimeMeshIDs()
{
    // A function-local static is built on first use, so the list exists whenever the first mesh
    // asks for an ID, whatever the order of static initialisation.
    static IndexFreeList ids;
    return ids;
}
}

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // A new mesh has one empty sub-mesh, so indices can be set on sub-mesh 0 without a call to
    // SetSubMeshCount first.
    m_SubMeshes.resize(1);
}

Mesh::~Mesh()
{
    // This has to come before the user list is cleared: the delete message goes out through that
    // list.
    ReleaseOwnedResources();
    m_UserNodes.Clear();
}

// Pointer and ID are reset as they are given back, so a second call, such as the destructor's
// after an explicit one, releases neither twice. The fence wait comes first because the buffer is
// deleted further down.
bool Mesh::ReleaseOwnedResources()
{
    WaitForRenderFence();
    NotifyUsers(kMsgOnDidModifyMeshDelete);
    m_CollisionData.Release();
    if (m_VBO != nullptr)
    {
        // With no device left there is nothing to delete the buffer through, and the pointer is
        // only forgotten.
        if (GfxDevice* device = CurrentGfxDevice())
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    if (m_RuntimeMeshID != 0)
        RuntimeMeshIDs().Release(int32_t(m_RuntimeMeshID));
    m_RuntimeMeshID = 0;
    return true;
}

// Gives null when there are no indices or the sub-mesh starts at or past the end of the buffer, as
// an empty last sub-mesh does: with 12 bytes stored and firstByte 12 there is nothing to point at.
// Only the start is tested here, and the index must name an existing sub-mesh.
const uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t index) const
{
    if (m_IndexBuffer.empty() || m_SubMeshes[index].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[index].firstByte);
}

// The layout follows from the skin and blend shapes, so a change to either takes effect on the
// vertex storage only at the next RelayoutVertices.
VertexStreamMasks Mesh::GetStreamsLayout() const
{
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? SkinnedStreamLayout : SingleStreamLayout;
}

// A device without half-float vertices gets full precision whatever the compression setting says.
// Otherwise 1 selects the half formats, 2 the byte formats, and any other value full precision.
VertexChannelFormats Mesh::GetChannelFormats() const
{
    if (!GetGraphicsCaps().hasVertexHalfFloat)
        return FullPrecisionChannelFormats;
    if (m_StreamCompression == 1)
        return HalfChannelFormats;
    if (m_StreamCompression == 2)
        return ByteChannelFormats;
    return FullPrecisionChannelFormats;
}

// Blocks until the device has passed the recorded fence, then drops the mark so that later calls
// return at once. Code that changes or frees storage calls this first, since work submitted before
// the fence may still use it.
void Mesh::WaitForRenderFence()
{
    if (!m_WaitOnRenderFence)
        return;
    if (GfxDevice* device = CurrentGfxDevice())
        device->WaitOnCPUFence(m_RenderFence);
    m_WaitOnRenderFence = false;
}

// Only the latest fence is kept; the next change to the mesh waits on that one.
void Mesh::SetRenderFence(uint32_t fence)
{
    m_RenderFence = fence;
    m_WaitOnRenderFence = true;
}

// The mesh travels in the message as an integer-sized pointer. A user may unregister while it
// handles the message, which is why the list is walked with the visit that allows removal.
void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    m_UserNodes.VisitAllowingRemoval([&](Object* user) {
        if (user == nullptr)
            return;
        MessageData data = {kClassID, reinterpret_cast<intptr_t>(this), nullptr};
        SendMessageToObject(*user, message, data);
    });
}

// Flags are only added here, never cleared, so several changes before an upload add up. Pass a
// mask of 0 with indicesChanged set when only the indices changed.
void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    m_VerticesDirty |= channelMask != 0;
    m_IndicesDirty |= indicesChanged;
    // Collision data and bone boxes are derived from geometry, so normals, colours or UVs alone
    // leave them valid.
    if ((channelMask & ChannelBit(kVertexChannelPosition)) != 0 || indicesChanged)
    {
        m_CollisionData.MarkDirty();
        std::vector<MinMaxAABB>().swap(m_CachedBoneBounds);
    }
    NotifyUsers(kMsgOnDidModifyMesh);
}

void Mesh::SendBoundsChanged()
{
    NotifyUsers(kMsgOnDidModifyMeshBounds);
}

// Swapping with an empty vector frees the memory, where clear() would keep the capacity. The value
// -1 tells FindBoneIndexRange to scan the skin again.
void Mesh::ClearSkinCaches()
{
    std::vector<MinMaxAABB>().swap(m_CachedBoneBounds);
    std::vector<BoneInfluence2>().swap(m_CachedSkin2);
    std::vector<int32_t>().swap(m_CachedSkin1);
    m_MaxBoneIndex = -1;
}

// Brings the storage to the given count, channels, stream layout and formats, and returns the
// channels that were added. Iterators and pointers taken before the call must be made again,
// because a resize may move the data.
uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const VertexStreamMasks& streams,
                              const VertexChannelFormats& formats)
{
    const uint32_t before = m_VertexData.GetChannelMask();
    // Storage that already matches in all four respects is left untouched, which also spares the
    // wait for the fence.
    const bool unchanged = vertexCount == m_VertexData.GetVertexCount() && channelMask == before &&
                           m_VertexData.ConformsToStreamLayout(streams) &&
                           m_VertexData.ConformsToChannelFormats(formats);
    if (!unchanged)
    {
        WaitForRenderFence();
        // The skin holds one record per vertex, so it follows the vertex count, but only if the
        // vertex resize succeeded.
        if (m_VertexData.Resize(vertexCount, channelMask, streams, formats) && !m_Skin.empty())
            m_Skin.resize(vertexCount, BoneInfluence{});
    }
    return m_VertexData.GetChannelMask() & ~before;
}

uint32_t Mesh::RelayoutVertices(uint32_t vertexCount, uint32_t channelMask)
{
    return ResizeVertices(vertexCount, channelMask, GetStreamsLayout(), GetChannelFormats());
}

// Writes default values into vertices firstVertex up to firstVertex + vertexCount - 1, for
// channels that are both in the mask and present. Elements are written at full size, so the
// channels must be in their full-precision formats.
void Mesh::InitChannelsToDefault(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    const VertexData& data = m_VertexData;
    auto fill = [&](int channel, auto value) {
        if ((channelMask & ChannelBit(channel)) == 0 || !data.HasChannel(channel))
            return;
        auto it = data.MakeStrideIterator<decltype(value)>(channel);
        for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v)
            it[v] = value;
    };
    fill(kVertexChannelPosition, Vector3f::zero);
    fill(kVertexChannelNormal, Vector3f::zero);
    fill(kVertexChannelColor, kWhiteColor);
    fill(kVertexChannelUV, Vector2f(0, 0));
    fill(kVertexChannelTangent, Vector4f(0, 0, 0, 0));
    // UV2 comes after UV because it copies it: if both are being filled, UV already holds its
    // defaults; if UV2 alone is, it takes over the existing UV values.
    if ((channelMask & ChannelBit(kVertexChannelUV2)) != 0 && data.HasChannel(kVertexChannelUV2))
    {
        auto uv2 = data.MakeStrideIterator<Vector2f>(kVertexChannelUV2);
        auto uv = data.MakeStrideIterator<Vector2f>(kVertexChannelUV);
        for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v)
            uv2[v] = data.HasChannel(kVertexChannelUV) ? uv[v] : Vector2f(0, 0);
    }
}

// Replaces the positions and, through them, the vertex count. At most 65535 vertices pass, so each
// index fits in 16 bits. Compressed meshes ignore the call, as their channels may not hold the
// plain elements written here.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    if (count >= kMaxMeshVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Shrinking must not leave an index without its vertex. If the triangles use vertex 5, a count
    // of 5 is refused and 6 is the smallest allowed. The check runs before anything is changed, so
    // a refused call leaves the mesh as it was.
    if (count < oldCount)
    {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
        for (uint32_t i = 0; i < GetIndexCount(); ++i)
            if (indices[i] >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
                return;
            }
    }
    WaitForRenderFence();
    // Growing from 4 to 6 vertices gives vertices 4 and 5 default normals, colours and so on, for
    // the channels the mesh has; their positions are written below.
    if (count != oldCount)
    {
        RelayoutVertices(count, GetAvailableChannels() | ChannelBit(kVertexChannelPosition));
        const uint32_t others = GetAvailableChannels() & ~ChannelBit(kVertexChannelPosition);
        if (oldCount != 0 && oldCount < count && others != 0)
            InitChannelsToDefault(oldCount, count - oldCount, others);
    }
    // The storage may hold fewer vertices than asked for if the resize failed, so the copy is held
    // to what is there.
    const uint32_t copied = std::min(GetVertexCount(), count);
    StrideIterator<Vector3f> out = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    for (uint32_t v = 0; v < copied; ++v)
        out[v] = positions[v];
    SetChannelsDirty(ChannelBit(kVertexChannelPosition), false);
    // Rewriting the same number of vertices leaves the bounds as they are; a caller that moves
    // vertices this way uses RecalculateBounds.
    if (oldCount != copied)
    {
        CalculateBounds();
        SendBoundsChanged();
    }
}

// Returns where to write the channel, or an empty iterator when there is nothing for the caller to
// write: the channel was removed, or the array has the wrong length. The caller tests the pointer,
// writes, and then calls FinishChannelSet.
template <class T>
StrideIterator<T> Mesh::PrepareChannelForSet(int channel, const char* name, const void* source, uint32_t count)
{
    WaitForRenderFence();
    // A null or empty array removes the channel. The users are told here, because the caller stops
    // on the empty iterator and does not reach its own FinishChannelSet.
    if (source == nullptr || count == 0)
    {
        RelayoutVertices(GetVertexCount(), GetAvailableChannels() & ~ChannelBit(channel));
        FinishChannelSet(channel);
        return {};
    }
    if (count != GetVertexCount())
    {
        ErrorStringFormat("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                          "Mesh.vertices array.",
                          name);
        return {};
    }
    // The iterator below is made only after this relayout, which may move the storage.
    if (!m_VertexData.HasChannel(channel))
        RelayoutVertices(count, GetAvailableChannels() | ChannelBit(channel));
    return m_VertexData.MakeStrideIterator<T>(channel);
}

// Either way the vertices become dirty and the users get the modify message; collision data and
// bone boxes do not depend on these channels and are kept.
void Mesh::FinishChannelSet(int channel)
{
    if (channel == kVertexChannelUV || channel == kVertexChannelUV2)
        SetChannelsDirty(ChannelBit(channel), false);
    else
    {
        m_VerticesDirty = true;
        NotifyUsers(kMsgOnDidModifyMesh);
    }
}

// Common path for channels whose values are copied unconverted. T must be the channel's
// full-precision element, which is why compressed meshes are turned away.
template <class T>
void Mesh::SetChannel(int channel, const char* name, const T* values, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    StrideIterator<T> out = PrepareChannelForSet<T>(channel, name, values, count);
    if (out.GetPointer() == nullptr)
        return;
    if (channel == kVertexChannelColor)
        m_ColorsInDeviceOrder = kDeviceNeedsColorReorder;
    for (uint32_t v = 0; v < count; ++v)
        out[v] = values[v];
    FinishChannelSet(channel);
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannel(kVertexChannelNormal, "normals", normals, count);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannel(kVertexChannelTangent, "tangents", tangents, count);
}

// Set 0 is the first UV channel; any other number means the second.
void Mesh::SetUV(int set, const Vector2f* uvs, uint32_t count)
{
    SetChannel(set == 0 ? kVertexChannelUV : kVertexChannelUV2, set == 0 ? "uv" : "uv2", uvs, count);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    SetChannel(kVertexChannelColor, "colors", colors, count);
}

// Follows the same steps as SetChannel, but converts each float colour to four bytes on the way,
// so it can't share the plain copy loop.
void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    StrideIterator<ColorRGBA32> out = PrepareChannelForSet<ColorRGBA32>(kVertexChannelColor, "colors", colors, count);
    if (out.GetPointer() == nullptr)
        return;
    m_ColorsInDeviceOrder = kDeviceNeedsColorReorder;
    for (uint32_t v = 0; v < count; ++v)
    {
        const ColorRGBAf& c = colors[v];
        // Clamped to 0..1, NaN as 0 (converting a NaN to a byte is undefined).
        out[v] = ColorRGBA32(ClampedFloatToByte(c.r), ClampedFloatToByte(c.g), ClampedFloatToByte(c.b),
                             ClampedFloatToByte(c.a));
    }
    FinishChannelSet(kVertexChannelColor);
}

namespace
{
// A channel the mesh lacks (a stored mesh may claim vertices without positions) copies as zeros.
template <class T>
void CopyChannel(const VertexData& data, int channel, uint32_t count, T* out)
{
    StrideIterator<T> in = data.MakeStrideIterator<T>(channel);
    for (uint32_t v = 0; v < count; ++v)
        out[v] = in.GetPointer() != nullptr ? in[v] : T::zero;
}
}

void Mesh::CopyVertexPositions(Vector3f* out) const
{
    CopyChannel(m_VertexData, kVertexChannelPosition, GetVertexCount(), out);
}

void Mesh::CopyUVs(int set, Vector2f* out) const
{
    CopyChannel(m_VertexData, set == 0 ? kVertexChannelUV : kVertexChannelUV2, GetVertexCount(), out);
}

// A count of 0 removes the skin; any other count must equal the vertex count. On a mismatch the
// old skin stays, and the caches cleared above are simply filled again when asked for.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    WaitForRenderFence();
    ClearSkinCaches();
    if (count == 0)
        std::vector<BoneInfluence>().swap(m_Skin);
    else if (count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    else
    {
        m_Skin.assign(influences, influences + count);
        NotifyUsers(kMsgOnDidModifyMesh);
    }
    // Having a skin or not decides the stream layout, so the vertices are laid out again after
    // m_Skin has changed.
    RelayoutVertices(GetVertexCount(), GetAvailableChannels());
    m_ColorsInDeviceOrder = kDeviceNeedsColorReorder;
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    m_BindPose.assign(poses, poses + count);
}

// Gives the skin in the form a 1, 2 or 4 bone skinning loop reads, and null for any other number
// or without a skin. The pointer belongs to the mesh and ends when the skin is changed or the
// caches are cleared.
const void* Mesh::GetSkinInfluences(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        // An empty cache means not built yet; the early return for an empty skin keeps the two
        // cases apart.
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                // An influence naming no bind pose counts for nothing; two that weigh nothing give
                // the first bone in full instead of a division by zero.
                BoneInfluence2& out = m_CachedSkin2[v];
                float weights[2];
                for (int i = 0; i < 2; ++i)
                {
                    const bool valid = IsBoneIndexInRange(m_Skin[v].boneIndex[i]);
                    out.boneIndex[i] = valid ? m_Skin[v].boneIndex[i] : 0;
                    weights[i] = valid ? m_Skin[v].weight[i] : 0.0f;
                }
                // Dropping the third and fourth bones leaves weights that need not add up to 1, so
                // they are scaled: 0.5 and 0.3 become 0.625 and 0.375. If the second bone is out
                // of range, the first gets 0.5 / 0.5 = 1.
                const float sum = weights[0] + weights[1];
                out.weight[0] = sum != 0.0f ? weights[0] / sum : 1.0f;
                out.weight[1] = sum != 0.0f ? weights[1] / sum : 0.0f;
            }
        }
        return m_CachedSkin2.data();
    }
    // With one bone no weight is needed, and the record is only the first bone's index, or 0 if
    // that is out of range.
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.empty())
        {
            m_CachedSkin1.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_CachedSkin1[v] = IsBoneIndexInRange(m_Skin[v].boneIndex[0]) ? m_Skin[v].boneIndex[0] : 0;
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

int32_t Mesh::GetMaxBoneIndex()
{
    FindBoneIndexRange();
    return m_MaxBoneIndex;
}

// Tells whether a palette of boneCount matrices covers every index in the skin, negative ones
// included. A boneCount of 0 gives false even without a skin, as the highest index then counts as
// 0.
bool Mesh::AreBoneIndicesBelow(int32_t boneCount)
{
    FindBoneIndexRange();
    return m_MinBoneIndex >= 0 && m_MaxBoneIndex < boneCount;
}

void Mesh::FindBoneIndexRange()
{
    if (m_MaxBoneIndex != -1)
        return;
    // Both ends start at 0, so after a scan the maximum is never -1 and the scan is not repeated
    // until ClearSkinCaches. For indices 3, 7 and 5 the range becomes 0 to 7, not 3 to 7.
    m_MaxBoneIndex = 0;
    m_MinBoneIndex = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int32_t bone : influence.boneIndex)
        {
            m_MaxBoneIndex = std::max(m_MaxBoneIndex, bone);
            m_MinBoneIndex = std::min(m_MinBoneIndex, bone);
        }
}

// Builds one box per bind pose, in that bone's space, around the vertices the bone moves. A bone
// that moves none keeps a freshly constructed box, so callers must expect that.
const std::vector<MinMaxAABB>& Mesh::GetCachedBoneBounds()
{
    // The size serves as the mark for a filled cache. Without bind poses both sizes are 0 and the
    // empty list is returned straight away.
    if (m_CachedBoneBounds.size() == m_BindPose.size())
        return m_CachedBoneBounds;
    m_CachedBoneBounds.assign(m_BindPose.size(), MinMaxAABB());
    const uint32_t vertexCount = std::min<uint32_t>(GetVertexCount(), uint32_t(m_Skin.size()));
    if (!m_VertexData.HasChannel(kVertexChannelPosition))
        return m_CachedBoneBounds;
    StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    // Each vertex's box over its blend-shape offsets: the position itself without them.
    std::vector<Vector3f> lows, highs;
    // Each offset is added to the unmoved position, not to the previous result. A vertex at x = 1
    // with offsets +2 and -3 reaches 3 and -2, so its box runs from -2 to 3.
    if (!m_Shapes.vertices.empty())
    {
        lows.resize(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            lows[v] = positions[v];
        highs = lows;
        for (const BlendShapeVertex& offset : m_Shapes.vertices)
            if (offset.index < vertexCount)
            {
                const Vector3f moved = positions[offset.index] + offset.vertex;
                lows[offset.index] = Min(lows[offset.index], moved);
                highs[offset.index] = Max(highs[offset.index], moved);
            }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (int i = 0; i < 4; ++i)
        {
            const int32_t bone = m_Skin[v].boneIndex[i];
            // Written as a negated comparison so that a NaN weight is skipped together with zero
            // and negative ones.
            if (!(m_Skin[v].weight[i] > 0.0f) || !IsBoneIndexInRange(bone))
                continue;
            const Matrix4x4f& pose = m_BindPose[size_t(bone)];
            if (lows.empty())
                m_CachedBoneBounds[size_t(bone)].Encapsulate(pose.MultiplyPoint3(positions[v]));
            else
            {
                m_CachedBoneBounds[size_t(bone)].Encapsulate(pose.MultiplyPoint3(lows[v]));
                m_CachedBoneBounds[size_t(bone)].Encapsulate(pose.MultiplyPoint3(highs[v]));
            }
        }
    return m_CachedBoneBounds;
}

// Checks everything first and changes the mesh only afterwards, so a false result leaves indices
// and sub-meshes as they were. The flags say whether the source is 16 or 32 bits wide, whether
// only the size is set, and how ranges and bounds are obtained.
bool Mesh::SetIndicesWithFlags(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology,
                               uint32_t flags)
{
    WaitForRenderFence();
    const bool sizeOnly = (flags & kIndicesSizeOnly) != 0;
    if (indices == nullptr && count != 0 && !sizeOnly)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // Each index must be below the vertex count: with 4 vertices, 3 passes and 4 is refused.
    // Vertices therefore have to be set before the triangles that use them. A size-only call has
    // no values to check.
    if (!sizeOnly)
    {
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = (flags & kIndices16Bit) != 0 ? static_cast<const uint16_t*>(indices)[i]
                                                                 : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }
    SetIndexRange(subMesh, count, indices, topology, flags);
    // With this flag the range and box are taken from the mesh as a whole, which saves scanning
    // the indices.
    if ((flags & kIndicesWholeMeshSubMesh) != 0)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        // The vertex range is found from the indices just stored, so it can't move above
        // SetIndexRange.
        UpdateSubMeshVertexRange(subMesh);
        if ((flags & kIndicesDontRecalculateBounds) == 0)
        {
            CalculateSubMeshBounds(subMesh);
            SendBoundsChanged();
        }
    }
    // This relies on the vertex range set above as its quick test, so it has to come after it.
    if (!sizeOnly)
        NoteWhetherEveryVertexIsUsed();
    if ((flags & kIndicesMarkCollisionDirty) != 0)
        m_CollisionData.MarkDirty();
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, uint32_t subMesh, int32_t topology)
{
    return SetIndicesWithFlags(indices, count, subMesh, topology, kIndicesMarkCollisionDirty);
}

// Resizes one sub-mesh's part of the shared index buffer, moves the later sub-meshes along and
// copies the new indices in. Sub-meshes must lie back to back in order. Arguments are not checked
// here; SetIndicesWithFlags does that before calling.
void Mesh::SetIndexRange(uint32_t subMesh, uint32_t count, const void* indices, int32_t topology, uint32_t flags)
{
    ForgetWhetherEveryVertexIsUsed();
    SubMesh& target = m_SubMeshes[subMesh];
    // Offsets are in bytes, two per index. With sub-meshes of 6 and 3 indices starting at bytes 0
    // and 12, setting the first to 9 inserts 6 zero bytes at byte 12, and the loop below moves the
    // second to byte 18.
    const uint32_t old = target.indexCount;
    if (count > old)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + target.firstByte + 2 * old, size_t(2) * (count - old), 0);
    else if (count < old)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + target.firstByte,
                            m_IndexBuffer.begin() + target.firstByte + size_t(2) * (old - count));
    target.indexCount = count;
    target.topology = topology;
    // Each start is worked out from the sub-mesh before it, so the loop has to run upwards and
    // after the new count is stored.
    for (size_t k = subMesh + 1; k < m_SubMeshes.size(); ++k)
        m_SubMeshes[k].firstByte = m_SubMeshes[k - 1].firstByte + 2 * m_SubMeshes[k - 1].indexCount;
    if ((flags & kIndicesSizeOnly) != 0 || count == 0)
        return;
    // The pointer is taken only now, because the insert above may have moved the buffer.
    uint16_t* out = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + target.firstByte);
    if ((flags & kIndices16Bit) != 0)
        std::memcpy(out, indices, size_t(2) * count);
    else
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint16_t(static_cast<const uint32_t*>(indices)[i]);
}

// Finds the lowest and highest vertex the sub-mesh names. Vertices in between count as part of the
// range even if no index uses them.
void Mesh::UpdateSubMeshVertexRange(uint32_t subMesh)
{
    SubMesh& target = m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    if (target.indexCount == 0 || indices == nullptr)
    {
        target.firstVertex = target.vertexCount = 0;
        return;
    }
    const auto [low, high] = std::minmax_element(indices, indices + target.indexCount);
    target.firstVertex = *low;
    // Both ends are included: indices 2, 5 and 3 give firstVertex 2 and vertexCount 5 - 2 + 1 = 4.
    target.vertexCount = uint32_t(*high) - *low + 1;
}

// Records that the single sub-mesh uses all vertices, which lets CalculateBounds reuse the mesh's
// box for it. The cheap tests come first: the range must span the whole mesh, and there must be at
// least as many indices as vertices.
void Mesh::NoteWhetherEveryVertexIsUsed()
{
    ForgetWhetherEveryVertexIsUsed();
    const uint32_t vertexCount = GetVertexCount();
    const uint16_t* indices = GetSubMeshCount() == 1 ? GetSubMeshIndexPointer(0) : nullptr;
    if (indices == nullptr || vertexCount == 0 || m_SubMeshes[0].firstVertex != 0 ||
        m_SubMeshes[0].vertexCount != vertexCount || m_SubMeshes[0].indexCount < vertexCount)
        return;
    // A full range alone proves nothing: the indices 0 1 3 0 1 3 span 4 vertices but never name
    // vertex 2. So each vertex is ticked off once, and the loop ends as soon as none is left.
    std::vector<bool> used(vertexCount);
    uint32_t unused = vertexCount;
    for (uint32_t i = 0; i < m_SubMeshes[0].indexCount && unused != 0; ++i)
        if (indices[i] < vertexCount && !used[indices[i]])
        {
            used[indices[i]] = true;
            --unused;
        }
    if (unused == 0)
        m_EveryVertexUsedCount = vertexCount;
}

// Stores values the caller has already worked out, without checking them or telling the users. The
// sub-mesh must exist.
void Mesh::SetSubMeshVertexRangeAndBounds(uint32_t subMesh, uint32_t firstVertex, uint32_t vertexCount,
                                          const AABB& bounds)
{
    SubMesh& target = m_SubMeshes[subMesh];
    target.firstVertex = firstVertex;
    target.vertexCount = vertexCount;
    target.localAABB = bounds;
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    if (count > kMaxSubMeshCount)
    {
        ErrorStringFormat("Mesh.subMeshCount can't be set to %u: a mesh has at most %u sub-meshes", count,
                          kMaxSubMeshCount);
        return;
    }
    WaitForRenderFence();
    ForgetWhetherEveryVertexIsUsed();
    const uint32_t current = GetSubMeshCount();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        // Sub-meshes lie in order, so everything from the first dropped one's start to the end of
        // the buffer belongs to dropped ones.
        m_IndexBuffer.resize(m_SubMeshes[count].firstByte);
        m_SubMeshes.resize(count);
    }
    else if (count > current)
    {
        // New sub-meshes start at the end of the buffer, which keeps the back-to-back order that
        // SetIndexRange needs when it later fills them.
        SubMesh empty;
        empty.firstByte = uint32_t(m_IndexBuffer.size());
        m_SubMeshes.resize(count, empty);
        if (recalculateBounds)
        {
            CalculateBounds();
            SendBoundsChanged();
        }
    }
}

// Adds to the end of the list without clearing it, so GetAllTriangles can collect several
// sub-meshes in one. Values are vertex numbers of the whole mesh. Lines and points log an error
// and add nothing.
void Mesh::AppendTriangles(std::vector<uint32_t>& triangles, uint32_t subMesh) const
{
    if (subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& source = m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    switch (source.topology)
    {
    case kPrimitiveTriangles:
        if (indices != nullptr)
            triangles.insert(triangles.end(), indices, indices + source.indexCount);
        break;
    case kPrimitiveTriangleStripDeprecated:
        if (indices != nullptr)
            DestripifyToVector(indices, source.indexCount, triangles);
        break;
    // Each quad is split along its first diagonal: 4 5 6 7 becomes 4 5 6 and 4 6 7. One or more
    // indices left over after the last full quad are ignored.
    case kPrimitiveQuads:
        if (indices != nullptr)
            for (uint32_t q = 0; q + 4 <= source.indexCount; q += 4)
            {
                const uint16_t* quad = indices + q;
                triangles.insert(triangles.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
            }
        break;
    default: ErrorString("Failed getting triangles. Submesh topology is lines or points."); break;
    }
}

void Mesh::GetAllTriangles(std::vector<uint32_t>& triangles) const
{
    triangles.clear();
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(triangles, s);
}

// The count is raised to at least 0 before the cast, since a negative one would turn into a huge
// unsigned number.
uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
        total += uint32_t(std::max(0, ::GetPrimitiveCount(int(subMesh.indexCount), subMesh.topology)));
    return total;
}

// Only the mesh's own box is replaced; the sub-meshes keep theirs.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    SendBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    CalculateBounds();
    SendBoundsChanged();
}

// Sets the box of the mesh and then those of its sub-meshes. It sends no message: callers follow
// it with SendBoundsChanged.
void Mesh::CalculateBounds()
{
    MinMaxAABB box;
    const uint32_t vertexCount = GetVertexCount();
    if (m_VertexData.HasChannel(kVertexChannelPosition))
    {
        StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Encapsulate(positions[v]);
        // Each blend-shape vertex is an offset from its base position and widens the box by the
        // place it leads to. Offsets for vertices the mesh doesn't have are skipped.
        for (const BlendShapeVertex& offset : m_Shapes.vertices)
            if (offset.index < vertexCount)
                box.Encapsulate(positions[offset.index] + offset.vertex);
    }
    m_LocalAABB = BoundsOf(box, vertexCount != 0 && m_VertexData.HasChannel(kVertexChannelPosition));
    // A submesh naming every vertex encloses what the mesh does, blend shapes aside.
    if (vertexCount != 0 && m_EveryVertexUsedCount == vertexCount && m_Shapes.vertices.empty() &&
        m_VertexData.HasChannel(kVertexChannelPosition) && GetSubMeshIndexPointer(0) != nullptr)
    {
        // The condition compares the recorded count with the current one, so a record made for a
        // different vertex count isn't used. It also tests that count before touching sub-mesh 0,
        // which needn't exist.
        m_SubMeshes[0].localAABB = m_LocalAABB;
        return;
    }
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
        CalculateSubMeshBounds(s);
}

// Visits vertices through the indices, so a shared vertex is taken in more than once, which
// doesn't change the box. Without positions or usable indices the result is the zero box.
void Mesh::CalculateSubMeshBounds(uint32_t subMesh)
{
    SubMesh& target = m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    MinMaxAABB box;
    bool any = false;
    if (indices != nullptr && m_VertexData.HasChannel(kVertexChannelPosition))
    {
        StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        for (uint32_t i = 0; i < target.indexCount; ++i)
            if (indices[i] < GetVertexCount())
            {
                box.Encapsulate(positions[indices[i]]);
                any = true;
            }
    }
    target.localAABB = BoundsOf(box, any);
}

// Computes normals from the triangles of all sub-meshes, adding the channel if it is missing. The
// users are told even when there was nothing to compute.
void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitForRenderFence();
    if (GetVertexCount() != 0 && m_VertexData.HasChannel(kVertexChannelPosition))
    {
        // The relayout must precede the iterators made below, for both positions and normals, as
        // it may move the data.
        RelayoutVertices(GetVertexCount(), GetAvailableChannels() | ChannelBit(kVertexChannelNormal));
        std::vector<uint32_t> triangles;
        GetAllTriangles(triangles);
        CalculateVertexNormals(m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition), triangles.data(),
                               GetVertexCount(), uint32_t(triangles.size() / 3),
                               m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelNormal));
    }
    m_VerticesDirty = true;
    NotifyUsers(kMsgOnDidModifyMesh);
}

// Empties the mesh but leaves it usable, with one empty sub-mesh as after construction. With
// keepVertexLayout the channels survive at zero vertices, so a refill can use the same layout. The
// channel mask is read first, because it tells SetChannelsDirty at the end what went away.
void Mesh::Clear(bool keepVertexLayout)
{
    WaitForRenderFence();
    const uint32_t channels = GetAvailableChannels();
    m_SubMeshes.assign(1, SubMesh());
    ForgetWhetherEveryVertexIsUsed();
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            RelayoutVertices(0, channels);
        else
        {
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    std::vector<BoneInfluence>().swap(m_Skin);
    m_ColorsInDeviceOrder = false;
    ClearSkinCaches();
    SetChannelsDirty(channels, true);
}

void Mesh::CopyTransformedFrom(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& from = source.m_VertexData;
    const uint32_t count = from.GetVertexCount();
    // The destination holds every channel as full-precision elements, whatever this mesh's own
    // compression would choose: the source's channels are widened into it, then transformed there.
    ResizeVertices(count, from.GetChannelMask(), GetStreamsLayout(), FullPrecisionChannelFormats);
    const VertexData& to = m_VertexData;
    if (from.GetDataPointer() != nullptr && to.GetDataPointer() != nullptr)
        CopyVertexChannels(count, from.GetChannelMask() & to.GetChannelMask(), from.GetStreams(), from.GetChannels(),
                           from.GetDataPointer(), to.GetStreams(), to.GetChannels(), to.GetDataPointer());
    if (to.HasChannel(kVertexChannelPosition))
    {
        // Source and destination are the same memory: the points were copied above and are now
        // transformed in place.
        const StrideIterator<Vector3f> positions = to.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        TransformPointsStrided(matrix, positions.GetPointer(), positions.GetStride(), positions.GetPointer(),
                               positions.GetStride(), int(count));
    }
    // Normals take the inverse transpose so that they stay perpendicular under uneven scaling.
    // Scaling x by 2 turns the direction (1, 1, 0) into (0.5, 1, 0), which is then brought back to
    // length 1, about (0.447, 0.894, 0).
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    auto transformDirection = [&](const Vector3f& direction) {
        const Vector3f turned = normalMatrix.MultiplyVector3(direction);
        const float length = Magnitude(turned);
        return length > kMinNormalLength ? turned / length : Vector3f::zero;
    };
    if (to.HasChannel(kVertexChannelNormal))
    {
        const StrideIterator<Vector3f> normals = to.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        for (uint32_t v = 0; v < count; ++v)
            normals[v] = transformDirection(normals[v]);
    }
    if (to.HasChannel(kVertexChannelTangent))
    {
        const StrideIterator<Vector4f> tangents = to.MakeStrideIterator<Vector4f>(kVertexChannelTangent);
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector3f xyz = transformDirection(Vector3f(tangents[v].x, tangents[v].y, tangents[v].z));
            tangents[v] = Vector4f(xyz.x, xyz.y, xyz.z, tangents[v].w);
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    // The record can be taken over because indices and vertex count are the source's too.
    m_EveryVertexUsedCount = source.m_EveryVertexUsedCount;
    m_Skin = source.m_Skin;
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(from.GetChannelMask(), true);
    ClearSkinCaches();
}

// Returns the mesh's buffer, creating or refreshing it only if something is dirty or a channel is
// asked for that it was not built with. Null is possible, for example without indices or a device.
// The early return matters for a mesh that gave up its indices: CreateOrUpdateVBO would take the
// empty index buffer as a reason to delete the buffer.
VBO* Mesh::GetSharedVBO(uint32_t channelMask)
{
    if (channelMask == 0)
        channelMask = ChannelBit(kVertexChannelPosition);
    // The CPU copy may be gone: the buffer stays as it was uploaded, and rebuilds itself after a
    // lost context from the copy it retained.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    // Buffers keep no copy of what they upload: after a lost context the mesh gives its vertices again.
    if (m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    if ((channelMask & ~m_VBOChannels) != 0 || m_VerticesDirty || m_IndicesDirty)
        CreateOrUpdateVBO(channelMask);
    return m_VBO;
}

// Uploads only the half that changed, vertices or indices, unless the buffer is new and needs
// both. Flags and name are set once, at creation.
void Mesh::CreateOrUpdateVBO(uint32_t channelMask)
{
    GfxDevice* device = CurrentGfxDevice();
    // Without indices there is nothing to draw, so an existing buffer is deleted rather than left
    // with old contents.
    if (m_IndexBuffer.empty() || device == nullptr)
    {
        if (m_VBO != nullptr && device != nullptr)
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        return;
    }
    // A new buffer has no vertices, whatever the dirty flag says.
    const bool created = m_VBO == nullptr;
    if (created)
    {
        m_VBO = device->CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_VBO->SetFlags(m_DeviceBufferFlag ? 1 : 0);
        m_VBO->SetName(GetName());
    }
    // Channels asked for earlier stay in the set. Otherwise two users with different needs would
    // make the mesh upload again at each turn.
    const uint32_t want = m_VBOChannels | channelMask;
    if (created || m_VerticesDirty || want != m_VBOChannels)
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, 2);
        VertexBufferData vertices;
        FillVertexBufferData(vertices, want);
        m_VBO->UpdateVertexData(vertices);
    }
    if (created || m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        FillIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    // Cleared only after the uploads. If creating the buffer fails, the function has returned
    // before this point and the next request tries again.
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    m_VBOChannels = want;
}

// Fills a buffer the caller owns. The mesh's own buffer and dirty flags are left alone, so this
// doesn't count as its upload.
bool Mesh::UploadToVBO(uint32_t channelMask, VBO& buffer)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    FillVertexBufferData(vertices, channelMask);
    buffer.UpdateVertexData(vertices);
    IndexBufferData indices;
    FillIndexBufferData(indices);
    buffer.UpdateIndexData(indices);
    return true;
}

// Describes the mesh's vertices for an upload without copying them: data.buffer points into
// m_VertexData and is good only until that storage changes. Default colours must come first, since
// adding them changes the channel tables and may move the data.
void Mesh::FillVertexBufferData(VertexBufferData& data, uint32_t channelMask)
{
    AddDefaultColorsIfNeeded(channelMask);
    std::memcpy(data.channels, m_VertexData.GetChannels(), sizeof data.channels);
    std::memcpy(data.streams, m_VertexData.GetStreams(), sizeof data.streams);
    ChannelInfo& uv = data.channels[kVertexChannelUV];
    ChannelInfo& uv2 = data.channels[kVertexChannelUV2];
    // A mesh with a single UV set offers it as the second one too, by pointing both channels at
    // the same bytes. The stream's mask has to name the extra channel as well.
    if (uv2.dimension == 0 && uv.dimension != 0)
    {
        uv2 = uv;
        data.streams[uv.stream].channelMask |= ChannelBit(kVertexChannelUV2);
    }
    data.buffer = m_VertexData.GetDataPointer();
    data.dataSize = int(m_VertexData.GetDataSize());
    data.vertexCount = int(m_VertexData.GetVertexCount());
}

void Mesh::FillIndexBufferData(IndexBufferData& data) const
{
    data.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    data.count = int(GetIndexCount());
    data.topologyMask = 0;
    // One bit is set per topology in use, so topologies 0 and 2 give the mask 5. The range test is
    // needed because shifting a 32-bit value by 32 or more, or by a negative number, is undefined.
    for (const SubMesh& subMesh : m_SubMeshes)
        if (subMesh.topology >= 0 && subMesh.topology < 32)
            data.topologyMask |= 1u << subMesh.topology;
}

// Gives the mesh white vertex colours when the upload asks for colours it lacks. The new channel
// stays in the mesh afterwards. Nothing happens once the vertex data has been given up.
void Mesh::AddDefaultColorsIfNeeded(uint32_t channelMask)
{
    if (m_VertexData.GetDataPointer() == nullptr || (channelMask & ChannelBit(kVertexChannelColor)) == 0 ||
        m_VertexData.HasChannel(kVertexChannelColor))
        return;
    RelayoutVertices(GetVertexCount(), GetAvailableChannels() | ChannelBit(kVertexChannelColor));
    InitChannelsToDefault(0, GetVertexCount(), ChannelBit(kVertexChannelColor));
}

// Brings the vertices into their final layout, uploads them, and for an unreadable mesh frees the
// CPU copies it needn't keep. Calling it with markNotReadable is one-way here: no path in it sets
// m_IsReadable again.
void Mesh::UploadMeshData(bool markNotReadable)
{
    if (markNotReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    RelayoutVertices(GetVertexCount(), GetAvailableChannels());
    m_ColorsInDeviceOrder = kDeviceNeedsColorReorder;
    if (m_IsReadable)
    {
        if (m_Skin.empty())
            CreateOrUpdateVBO(GetAvailableChannels());
        return;
    }
    // A skinned mesh keeps its vertices and indices in memory and gets no buffer from this method.
    if (!m_Skin.empty())
        return;
    // Colours are asked for now if the vertices are about to go, because AddDefaultColorsIfNeeded
    // can't add them once the data is gone.
    CreateOrUpdateVBO(GetAvailableChannels() | (m_KeepVertices ? 0u : ChannelBit(kVertexChannelColor)));
    if (!m_KeepVertices && m_VBO != nullptr && !m_VBO->IsUsingSourceVertices())
    {
        // No one could give the vertices again after a lost context: the buffer retains them.
        VertexBufferData vertices;
        FillVertexBufferData(vertices, m_VBOChannels);
        // The description in vertices points into m_VertexData, so the buffer has to take its copy
        // before the storage is freed.
        m_VBO->UnloadSourceVertices();
        m_VBO->RetainVertexData(vertices);
        m_VertexData.Deallocate();
    }
    if (!m_KeepIndices && m_VBO != nullptr && !m_VBO->IsUsingSourceIndices())
    {
        std::vector<uint8_t>().swap(m_IndexBuffer);
        ForgetWhetherEveryVertexIsUsed();
    }
}

// Returns a mesh that belongs to this owner alone: the given one if it already does, otherwise a
// clone or a new empty mesh. The stored owner ID makes repeated calls return the same mesh instead
// of cloning again. Null comes back only if cloning fails.
Mesh* Mesh::InstantiateForOwner(Mesh* mesh, const Object* owner)
{
    const int32_t ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (mesh != nullptr && mesh->m_Owner == ownerID)
        return mesh;
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          ownerID);
    // Without vertex data (none, or an unreadable mesh's given up after upload) there is nothing to
    // copy: the owner gets a new empty mesh. The shared one is left alone, since resetting it would
    // empty it for every other user.
    if (mesh == nullptr || mesh->GetVertexData().GetDataPointer() == nullptr)
    {
        Mesh* own = CreateObjectFromCode<Mesh>();
        own->Reset();
        own->SetName(owner != nullptr ? owner->GetName() : "");
        own->m_Owner = ownerID;
        own->AfterLoad(4); // made from code
        return own;
    }
    TempRemapTable table;
    Mesh* copy = static_cast<Mesh*>(CloneObjectsAndRemap(*mesh, table));
    if (copy == nullptr)
        return nullptr;
    copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
    // The owner is written after cloning, since the clone has to carry the new owner's ID and not
    // the source's, and before the copy is woken.
    copy->m_Owner = ownerID;
    AwakeClonedObjects(table);
    return copy;
}

// Runs after the fields are in place. An unreadable mesh may lose its CPU copy in the upload, so
// the collision data is told first. The runtime ID is allocated once and kept through later calls
// until the resources are released.
void Mesh::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_CollisionData.OnMeshModified(mode);
    UploadMeshData(!m_IsReadable);
    if (m_RuntimeMeshID == 0)
        m_RuntimeMeshID = uint32_t(RuntimeMeshIDs().Allocate());
}

// Reads and writes through the same sequence of calls, so their order is the stored layout:
// moving, adding or removing one changes the format for both directions.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Colours travel in their stored order: the mark is clear while the transfer runs.
    const bool colorsWereInDeviceOrder = m_ColorsInDeviceOrder;
    m_ColorsInDeviceOrder = false;
    if constexpr (TransferFunction::IsRemapping())
    {
        m_ColorsInDeviceOrder = colorsWereInDeviceOrder;
        return; // a mesh holds no object references
    }
    else
    {
        transfer.SetVersion(8);
        // The indices may be replaced below, and the record describes the old ones.
        ForgetWhetherEveryVertexIsUsed();
        transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaHidden);
        transfer.Transfer(m_Shapes, "m_Shapes", kMetaHidden);
        transfer.Transfer(m_BindPose, "m_BindPose", kMetaHidden);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaHidden);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaHidden);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaHidden);
        transfer.Transfer(m_StreamCompression, "m_StreamCompression", kMetaHidden);
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaHidden);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaHidden);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaHidden);
        transfer.Align();

        // A compressed mesh stores its geometry only in the compressed form, unless it is cloned.
        const bool compressed = m_MeshCompression != 0 && (transfer.GetOptions() & kTransferObjectCopy) == 0;
        // For a compressed mesh these empty locals go through in place of the members. Writing
        // therefore stores empty arrays, and reading leaves the members for Decompress to fill.
        // m_MeshCompression has to be transferred earlier, as it decides this.
        std::vector<uint8_t> noIndices;
        std::vector<BoneInfluence> noSkin;
        VertexData noVertices;
        transfer.Transfer(compressed ? noIndices : m_IndexBuffer, "m_IndexBuffer", kMetaHidden);
        transfer.Align();
        transfer.Transfer(compressed ? noSkin : m_Skin, "m_Skin", kMetaHidden);
        transfer.Transfer(compressed ? noVertices : m_VertexData, "m_VertexData", kMetaHidden);
        transfer.Align();

        CompressedMesh compressedMesh;
        if constexpr (TransferFunction::IsWriting())
            if (compressed)
                compressedMesh.Compress(*this, m_MeshCompression);
        transfer.Transfer(compressedMesh, "m_CompressedMesh", kMetaHidden);
        // Decompression is skipped if the reader has already failed. A fault it finds itself is
        // kept until the remaining fields have been read, and is then handled with the others.
        const char* expansionFault = nullptr;
        if constexpr (TransferFunction::IsReading())
            if (compressed && !transfer.GetCachedReader().IsCorrupt())
                expansionFault = compressedMesh.Decompress(*this);
        transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaHidden);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaHidden);

        if constexpr (TransferFunction::IsReading())
        {
            // The first fault found decides the message, and the stream is judged before its
            // contents. Only a mesh that passes has its blend-shape channels compared with its
            // data, since a cleared one has none left.
            if (transfer.GetCachedReader().IsCorrupt())
                ClearAfterCorruptRead("the file ends inside it or claims more than it holds");
            else if (expansionFault != nullptr)
                ClearAfterCorruptRead(expansionFault);
            else if (const char* fault = FindInconsistency())
                ClearAfterCorruptRead(fault);
            else
                m_Shapes.DropChannelsOutsideData(GetVertexCount(), GetName());
            // Cooked data of the collision forms, made on the reading thread; clones share nothing.
            if ((transfer.GetOptions() & kTransferObjectCopy) == 0)
                m_CollisionData.HandleMeshEvent(*this);
        }
        m_ColorsInDeviceOrder = colorsWereInDeviceOrder;
    }
}

// Returns null if the loaded data fits together, or else a text for the log. Other methods use
// indices, channels and skin without repeating these checks, so they have to hold before the mesh
// is used.
const char* Mesh::FindInconsistency() const
{
    // The mesh's operations read each channel in the element of one of its three format sets.
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_VertexData.GetChannel(c);
        if (channel.dimension == 0)
            continue;
        bool known = false;
        for (const VertexChannelFormats* formats : {&FullPrecisionChannelFormats, &HalfChannelFormats, &ByteChannelFormats})
            known |= formats->channels[c].format == channel.format && formats->channels[c].dimension == channel.dimension;
        if (!known)
            return "a vertex channel has a format no mesh uses";
    }
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        // Computed in 64 bits because the sum can wrap in 32: a start of 4294967294 with one index
        // would come to 0 and pass. An odd start is refused since the bytes are read as 16-bit
        // values. The loop below relies on this test to stay inside the buffer.
        if (subMesh.firstByte % 2 != 0 || uint64_t(subMesh.firstByte) + 2 * uint64_t(subMesh.indexCount) > m_IndexBuffer.size())
            return "a submesh's indices lie outside the index buffer";
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
            if (indices[subMesh.firstByte / 2 + i] >= GetVertexCount())
                return "an index names no vertex";
    }
    // The skin is read by vertex number, so it must be either absent or exactly as long as the
    // vertex list.
    if (!m_Skin.empty() && m_Skin.size() != GetVertexCount())
        return "the skin does not have one record per vertex";
    return nullptr;
}

// Replaces whatever was read with an empty mesh that still has its one sub-mesh, so loading can go
// on with AfterLoad. Geometry, skin, bind poses and bounds go together, because keeping some of
// them would leave parts that refer to missing ones.
void Mesh::ClearAfterCorruptRead(const char* fault)
{
    ErrorStringFormat("The mesh '%s' is corrupt (%s) and loads empty", GetName(), fault);
    VertexData empty;
    m_VertexData.Swap(empty);
    std::vector<uint8_t>().swap(m_IndexBuffer);
    m_SubMeshes.assign(1, SubMesh());
    ForgetWhetherEveryVertexIsUsed();
    m_Shapes = BlendShapeData();
    std::vector<Matrix4x4f>().swap(m_BindPose);
    std::vector<uint32_t>().swap(m_BoneNameHashes);
    std::vector<BoneInfluence>().swap(m_Skin);
    ClearSkinCaches();
    m_LocalAABB = AABB::zero;
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Mesh)
OVRIN_INSTANTIATE_TRANSFER(Mesh)
