/*
 * Reads and writes the tome format and answers culling queries from it without computing any
 * occlusion. Load turns bytes into a tome whose status must be checked before use; an
 * OcclusionQuery then fills caller-owned index lists from the tome's counts. Portal and
 * static-caster queries list the first indices up to each list's capacity, while the
 * dynamic-caster query tests boxes against the planes that OcclusionShadowCuller::Init copied.
 */
#include "Runtime/Rendering/Occlusion/OcclusionKit.h"

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Intersection.h"

#include <cstring>

namespace
{
constexpr char kTomeMagic[4] = {'O', 'V', 'O', 'T'};
constexpr uint32_t kTomeVersion = 1;
// Four magic bytes and four words: version, objects, gates and clusters.
constexpr size_t kTomeHeaderSize = 20;

uint32_t ReadWord(const uint8_t* bytes)
{
    // Assembled byte by byte, so neither alignment nor the machine's byte order matters: 01 02 00
    // 00 reads as 513.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void AppendWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(word >> shift));
}
}

OcclusionTome* OcclusionTome::Load(const uint8_t* bytes, size_t size)
{
    // A failed check returns a tome with its status set and empty lists, so its counts read as 0.
    // The caller releases it with Free either way.
    auto* tome = new OcclusionTome();
    if (bytes == nullptr || size < kTomeHeaderSize)
    {
        tome->m_Status = kOcclusionTomeTooShort;
        return tome;
    }
    if (std::memcmp(bytes, kTomeMagic, sizeof kTomeMagic) != 0 || ReadWord(bytes + 4) != kTomeVersion)
    {
        tome->m_Status = kOcclusionTomeUnknownFormat;
        return tome;
    }
    const uint64_t objects = ReadWord(bytes + 8);
    const uint64_t gates = ReadWord(bytes + 12);
    // Sizes in 64 bits: no count can wrap the total before it is compared with the bytes given.
    const uint64_t needed = kTomeHeaderSize + 4 * (objects + gates);
    // Two objects and one gate need 20 + 4 * 3 = 32 bytes. A longer input is accepted, and only
    // the needed bytes are copied.
    if (needed > size)
    {
        tome->m_Status = kOcclusionTomeSizeMismatch;
        return tome;
    }
    // Clusters carry no bytes of their own, so their count is bounded instead: culling makes room
    // for each one per camera.
    const uint32_t clusters = ReadWord(bytes + 16);
    if (clusters > kMaxTomeClusters)
    {
        tome->m_Status = kOcclusionTomeSizeMismatch;
        return tome;
    }
    tome->m_ClusterCount = clusters;
    tome->m_Bytes.assign(bytes, bytes + needed);
    const uint8_t* ids = tome->m_Bytes.data() + kTomeHeaderSize;
    tome->m_ObjectUserIDs.resize(size_t(objects));
    for (auto& id : tome->m_ObjectUserIDs)
    {
        id = int32_t(ReadWord(ids));
        ids += 4;
    }
    tome->m_GateUserIDs.resize(size_t(gates));
    for (auto& id : tome->m_GateUserIDs)
    {
        id = int32_t(ReadWord(ids));
        ids += 4;
    }
    tome->m_Status = kOcclusionTomeOK;
    return tome;
}

int OcclusionTome::GetObjectUserID(int index) const
{
    return index >= 0 && index < GetObjectCount() ? m_ObjectUserIDs[size_t(index)] : -1;
}

int OcclusionTome::GetGateUserID(int index) const
{
    return index >= 0 && index < GetGateCount() ? m_GateUserIDs[size_t(index)] : -1;
}

std::vector<uint8_t> OcclusionTome::Write(const std::vector<int32_t>& objectUserIDs,
                                          const std::vector<int32_t>& gateUserIDs, uint32_t clusterCount)
{
    // Must keep the field order that Load reads. The cluster count is written unchecked, though
    // Load refuses one above kMaxTomeClusters. An ID of -1 is stored as four FF bytes and reads
    // back as -1.
    std::vector<uint8_t> out(kTomeMagic, kTomeMagic + sizeof kTomeMagic);
    AppendWord(out, kTomeVersion);
    AppendWord(out, uint32_t(objectUserIDs.size()));
    AppendWord(out, uint32_t(gateUserIDs.size()));
    AppendWord(out, clusterCount);
    for (int32_t id : objectUserIDs)
        AppendWord(out, uint32_t(id));
    for (int32_t id : gateUserIDs)
        AppendWord(out, uint32_t(id));
    return out;
}

void OcclusionGateStates::Init(uint8_t* states, int byteCount, bool allOpen)
{
    // Works on whole bytes, so opening all gates also sets the spare bits after the last one.
    if (states != nullptr && byteCount > 0)
        std::memset(states, allOpen ? 0xFF : 0, size_t(byteCount));
}

void OcclusionGateStates::Set(uint8_t* states, int byteCount, int gate, bool open)
{
    if (states == nullptr || gate < 0 || gate / 8 >= byteCount)
        return;
    // Gate 10 is bit 2 of byte 1; the other seven gates in the byte keep their state.
    const uint8_t bit = uint8_t(1u << (gate % 8));
    states[gate / 8] = open ? uint8_t(states[gate / 8] | bit) : uint8_t(states[gate / 8] & ~bit);
}

bool OcclusionGateStates::IsOpen(const uint8_t* states, int byteCount, int gate)
{
    // A gate outside the memory reads as closed.
    if (states == nullptr || gate < 0 || gate / 8 >= byteCount)
        return false;
    return (states[gate / 8] >> (gate % 8) & 1) != 0;
}

void OcclusionCamera::SetUserPlanes(const Plane* planes, int count)
{
    // Planes past the fourth are dropped; the rest are copied, so the caller's array need not
    // outlive the call.
    m_UserPlaneCount = count < 4 ? count : 4;
    for (int i = 0; i < m_UserPlaneCount; ++i)
        m_UserPlanes[i] = planes[i];
}

namespace
{
// Fills the list with 0, 1, ... up to count or its capacity.
void FillWithFirstIndices(OcclusionIndexList& list, int count)
{
    // A count of 5 with room for 3 yields 0, 1, 2. A negative count yields an empty list.
    const int size = count < list.GetCapacity() ? count : list.GetCapacity();
    for (int i = 0; i < size; ++i)
        list.GetData()[i] = i;
    list.SetSize(size < 0 ? 0 : size);
}
}

void OcclusionQuery::QueryStaticCasters(const OcclusionShadowCuller& culler,
                                        OcclusionIndexList& objects) const
{
    FillWithFirstIndices(objects, culler.GetTome() != nullptr ? culler.GetTome()->GetObjectCount() : 0);
}

void OcclusionShadowCuller::Init(const OcclusionTome& tome, const OcclusionVisibility& cameraVisibility,
                                 const Plane* lightPlanes, int lightPlaneCount, const Vector3f* boxes,
                                 int boxCount, const OcclusionIndexList& cameraVisibleBoxes)
{
    // The tome, visibility, boxes and visible list are kept by pointer and must outlive the
    // culler's use. Only the planes are copied, at most kMaxPlanes of them: 12 given leaves the
    // first 10.
    m_Tome = &tome;
    m_CameraVisibility = &cameraVisibility;
    m_LightPlaneCount = lightPlaneCount < 0 ? 0 : lightPlaneCount < kMaxPlanes ? lightPlaneCount : kMaxPlanes;
    for (int i = 0; i < m_LightPlaneCount; ++i)
        m_LightPlanes[i] = lightPlanes[i];
    m_Boxes = boxes;
    m_BoxCount = boxCount;
    m_CameraVisibleBoxes = &cameraVisibleBoxes;
}

void OcclusionQuery::QueryDynamicCasters(const OcclusionShadowCuller& culler, OcclusionIndexList& boxes,
                                         const Vector3f* minMax, int count) const
{
    int size = 0;
    for (int i = 0; i < count && size < boxes.GetCapacity(); ++i)
    {
        const Vector3f& min = minMax[2 * i];
        const Vector3f& max = minMax[2 * i + 1];
        // Box i is the pair at 2i and 2i + 1, turned into centre and half-size: 2 to 6 on an axis
        // becomes 4 and 2. The list receives i, not the position in the list.
        if (IntersectAABBPlanes(AABB((min + max) * 0.5f, (max - min) * 0.5f), culler.GetLightPlanes(),
                                culler.GetLightPlaneCount()))
            boxes.GetData()[size++] = i;
    }
    boxes.SetSize(size);
}

int OcclusionQuery::QueryPortalVisibility(int, OcclusionVisibility& visibility, const OcclusionCamera&) const
{
    // Load accepts a tome with no clusters, so that case is caught here. The output lists are not
    // touched, and the caller must not read them after this answer.
    if (m_Tome.GetClusterCount() == 0)
        return kOcclusionQueryUnusable;
    // Either output may be null, and is then skipped.
    if (OcclusionIndexList* objects = visibility.GetOutputObjects())
        FillWithFirstIndices(*objects, m_Tome.GetObjectCount());
    if (OcclusionIndexList* clusters = visibility.GetOutputClusters())
        FillWithFirstIndices(*clusters, m_Tome.GetClusterCount());
    return 0;
}
