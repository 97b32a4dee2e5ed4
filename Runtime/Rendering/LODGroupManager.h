#pragma once
// The LOD group manager: one compact entry per registered LOD group with what selection needs (the
// world reference point and, per level, the distance up to which it is used). Once per cull it
// gives each entry a byte: the mask of the levels to draw for that camera. Entry 0 is reserved and
// always gets 0. Main thread only.

#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class LODGroup;

struct LODParameters
{
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    bool isOrthographic = false;
    int cameraPixelHeight = 0;
};

struct LODGroupEntry
{
    Vector3f worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float cullDistanceSquared = 0.0f;
    float distances[8] = {};
    int32_t levelCount = 0;
    float crossFadeWidth = 0.0f;
    LODGroup* group = nullptr;
};

class LODGroupManager
{
public:
    LODGroupManager();

    // A new entry for group (its index stored in the group), filled from its levels.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateReferencePoint(int index, const Vector3f& worldReferencePoint);
    // The last entry moves into the group's slot (its group and renderers follow).
    void RemoveLODGroup(LODGroup& group);
    // One byte per entry into masks (sized GetEntryCount()).
    void CalculateLODMasks(const LODParameters& parameters, uint8_t* masks) const;

    int GetEntryCount() const { return int(m_Entries.size()); }
    const LODGroupEntry& GetEntry(int index) const { return m_Entries[size_t(index)]; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    std::vector<LODGroupEntry> m_Entries;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

LODGroupManager& LODGroupManagerInstance();
// The manager lives with the LOD group class: made at its initialisation, freed at its clean-up.
void InitLODGroupManager();
void CleanupLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();
