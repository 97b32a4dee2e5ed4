#pragma once
// Our occlusion-culling kit: the operations the renderer scene and camera culling call on baked
// occlusion data. Its tome is a small format of our own that names the static objects and gates by
// user ID; every object, gate and cluster it names is reported visible, so culling with it gives
// the frustum pass's answer for the scene's other renderers and keeps every covered renderer. A
// light's shadow casters likewise: every static object, and the dynamic boxes within the light's
// caster planes.
//
// Tome layout (little-endian): "OVOT", version 1, object count, gate count, cluster count (each a
// uint32), then one int32 user ID per object and one per gate. Load checks the header and the
// counts against the byte count before anything reads them, and refuses more than
// kMaxTomeClusters clusters.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum OcclusionTomeStatus
{
    kOcclusionTomeOK = 0,
    kOcclusionTomeTooShort = 1,
    kOcclusionTomeUnknownFormat = 2,
    kOcclusionTomeSizeMismatch = 3,
};

constexpr uint32_t kMaxTomeClusters = 1u << 20;

// The portal query's answer that makes culling fall back to the frustum pass.
constexpr int kOcclusionQueryUnusable = 5;

class OcclusionTome
{
public:
    // A tome owning a copy of the bytes; its status says whether it can be used. Never null.
    static OcclusionTome* Load(const uint8_t* bytes, size_t size);
    static void Free(OcclusionTome* tome) { delete tome; }

    int GetStatus() const { return m_Status; }
    // Bytes of a usable tome from its start; 0 for one that is not.
    size_t GetSize() const { return m_Status == kOcclusionTomeOK ? m_Bytes.size() : 0; }
    const uint8_t* GetData() const { return m_Bytes.data(); }
    int GetObjectCount() const { return int(m_ObjectUserIDs.size()); }
    // -1 outside the objects.
    int GetObjectUserID(int index) const;
    int GetGateCount() const { return int(m_GateUserIDs.size()); }
    int GetGateUserID(int index) const;
    int GetGateStateBytes() const { return (GetGateCount() + 31) / 32 * 4; }
    int GetClusterCount() const { return int(m_ClusterCount); }

    // The bytes of a tome with these user IDs (for content writers and tests).
    static std::vector<uint8_t> Write(const std::vector<int32_t>& objectUserIDs,
                                      const std::vector<int32_t>& gateUserIDs, uint32_t clusterCount);

private:
    OcclusionTome() = default;
    int m_Status = kOcclusionTomeTooShort;
    std::vector<uint8_t> m_Bytes;
    std::vector<int32_t> m_ObjectUserIDs;
    std::vector<int32_t> m_GateUserIDs;
    uint32_t m_ClusterCount = 0;
};

// One bit per gate over caller memory (GetGateStateBytes bytes).
namespace OcclusionGateStates
{
void Init(uint8_t* states, int byteCount, bool allOpen);
void Set(uint8_t* states, int byteCount, int gate, bool open);
bool IsOpen(const uint8_t* states, int byteCount, int gate);
}

// An index list over caller memory.
class OcclusionIndexList
{
public:
    void Init(int32_t* buffer, int capacity, int size)
    {
        m_Data = buffer;
        m_Capacity = capacity;
        m_Size = size < capacity ? size : capacity;
    }
    int GetSize() const { return m_Size; }
    int GetCapacity() const { return m_Capacity; }
    int32_t* GetData() const { return m_Data; }
    void SetSize(int size) { m_Size = size < m_Capacity ? size : m_Capacity; }

private:
    int32_t* m_Data = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

class OcclusionCamera
{
public:
    void Init() { m_UserPlaneCount = 0; }
    void SetTransform(const Matrix4x4f& worldToClip, const Vector3f& position)
    {
        m_WorldToClip = worldToClip;
        m_Position = position;
    }
    void SetUserPlanes(const Plane* planes, int count);

private:
    Matrix4x4f m_WorldToClip;
    Vector3f m_Position;
    Plane m_UserPlanes[4];
    int m_UserPlaneCount = 0;
};

// What a camera sees of the baked data: the visible static objects and clusters.
class OcclusionBuffer
{
public:
    void Init() {}
    // Every box is visible to our kit.
    bool IsAABBVisible(const Vector3f&, const Vector3f&) const { return true; }
};

class OcclusionVisibility
{
public:
    void Init(OcclusionIndexList* objects, OcclusionBuffer* buffer)
    {
        m_Objects = objects;
        m_Buffer = buffer;
    }
    void SetOutputClusters(OcclusionIndexList* clusters) { m_Clusters = clusters; }
    OcclusionIndexList* GetOutputObjects() const { return m_Objects; }
    OcclusionBuffer* GetOutputBuffer() const { return m_Buffer; }
    OcclusionIndexList* GetOutputClusters() const { return m_Clusters; }

private:
    OcclusionIndexList* m_Objects = nullptr;
    OcclusionBuffer* m_Buffer = nullptr;
    OcclusionIndexList* m_Clusters = nullptr;
};

// What the kit knows of one light's shadow casters: the camera's visibility, the light's caster
// planes (its shadow culling data) and the dynamic boxes (min-max pairs, over caller memory) with
// the ones the camera sees.
class OcclusionShadowCuller
{
public:
    static constexpr int kMaxPlanes = 10;
    void Init(const OcclusionTome& tome, const OcclusionVisibility& cameraVisibility,
              const Plane* lightPlanes, int lightPlaneCount, const Vector3f* boxes, int boxCount,
              const OcclusionIndexList& cameraVisibleBoxes);
    const OcclusionTome* GetTome() const { return m_Tome; }
    const OcclusionVisibility* GetCameraVisibility() const { return m_CameraVisibility; }
    const Plane* GetLightPlanes() const { return m_LightPlanes; }
    int GetLightPlaneCount() const { return m_LightPlaneCount; }
    const Vector3f* GetBoxes() const { return m_Boxes; }
    int GetBoxCount() const { return m_BoxCount; }
    const OcclusionIndexList* GetCameraVisibleBoxes() const { return m_CameraVisibleBoxes; }

private:
    const OcclusionTome* m_Tome = nullptr;
    const OcclusionVisibility* m_CameraVisibility = nullptr;
    Plane m_LightPlanes[kMaxPlanes];
    int m_LightPlaneCount = 0;
    const Vector3f* m_Boxes = nullptr;
    int m_BoxCount = 0;
    const OcclusionIndexList* m_CameraVisibleBoxes = nullptr;
};

class OcclusionQuery
{
public:
    explicit OcclusionQuery(const OcclusionTome& tome) : m_Tome(tome) {}
    void SetGateStates(const uint8_t* states) { m_GateStates = states; }
    void SetCullingValue(int value) { m_CullingValue = value; }
    // Fills the visible objects (all of them) and clusters; kOcclusionQueryUnusable for a tome
    // without clusters, whose data cannot answer the query.
    int QueryPortalVisibility(int flags, OcclusionVisibility& visibility,
                              const OcclusionCamera& camera) const;
    // The static objects that may cast into the view: every object of the culler's tome, as far as
    // the list holds them.
    void QueryStaticCasters(const OcclusionShadowCuller& culler, OcclusionIndexList& objects) const;
    // The dynamic boxes that may cast into the view: those of the count within the light's caster
    // planes (as the frustum pass finds them), as far as the list holds them.
    void QueryDynamicCasters(const OcclusionShadowCuller& culler, OcclusionIndexList& boxes,
                             const Vector3f* minMax, int count) const;
    const OcclusionTome& GetTome() const { return m_Tome; }

private:
    const OcclusionTome& m_Tome;
    const uint8_t* m_GateStates = nullptr;
    int m_CullingValue = 0;
};
