/*
 * Turns each group's screen heights into switch distances when the group is added or updated, so
 * that the mask pass for a camera only has to compare numbers. A group and its table entry refer
 * to each other, the group by index and the entry by pointer, and removal keeps both sides
 * matching while it closes the gap. The one manager exists from InitLODGroupManager to
 * CleanupLODGroupManager, and the accessor that returns a reference may be used only in between.
 */
#include "Runtime/Rendering/LODGroupManager.h"

#include "Runtime/Rendering/LODGroup.h"

#include <algorithm>
#include <cmath>

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;
}

void InitLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = new LODGroupManager();
}

void CleanupLODGroupManager()
{
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}

LODGroupManager& LODGroupManagerInstance()
{
    return *s_LODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

LODGroupManager::LODGroupManager()
{
    m_Entries.emplace_back();
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_Entries.size());
    m_Entries.emplace_back();
    group.SetManagerIndex(index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                               float worldSize)
{
    LODGroupEntry& entry = m_Entries[size_t(index)];
    const std::vector<LOD>& lods = group.GetLODs();
    entry.worldReferencePoint = worldReferencePoint;
    entry.group = &group;
    entry.levelCount = int32_t(std::min(lods.size(), size_t(LODGroup::kMaximumLODLevels)));
    float largest = 0.0f;
    for (int i = 0; i < entry.levelCount; ++i)
    {
        // A size of 2 with heights 0.5 and 0.1 gives distances 4 and 20, and so a squared cull
        // distance of 400.
        entry.distances[i] = worldSize / lods[size_t(i)].screenRelativeHeight;
        largest = std::max(largest, entry.distances[i]);
    }
    entry.cullDistanceSquared = largest * largest;
    const float transition = group.GetScreenRelativeTransitionHeight();
    // The width is how much farther the first level would reach if its height were lowered by the
    // transition: size 2, height 0.5 and transition 0.1 give 2 / 0.4 - 2 / 0.5 = 1. All levels
    // share it.
    entry.crossFadeWidth = transition > 1e-5f && entry.levelCount > 0
                               ? worldSize / (lods[0].screenRelativeHeight - transition) - worldSize / lods[0].screenRelativeHeight
                               : 0.0f;
}

void LODGroupManager::UpdateReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    m_Entries[size_t(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetManagerIndex();
    if (index < 1 || index >= int(m_Entries.size()))
        return;
    LODGroupEntry& last = m_Entries.back();
    // The moved group learns its new index before the copy. When the group being removed is itself
    // the last one, this writes its old index again, which is why its index is cleared only at the
    // end.
    last.group->SetManagerIndex(index);
    m_Entries[size_t(index)] = last;
    m_Entries.pop_back();
    group.SetManagerIndex(LODGroup::kNotRegistered);
}

void LODGroupManager::CalculateLODMasks(const LODParameters& parameters, uint8_t* masks) const
{
    float factor;
    if (parameters.isOrthographic)
        factor = 2.0f * parameters.orthographicSize;
    else
    {
        const float halfAngle = ((parameters.fieldOfView / 360.0f) * 2.0f) * 3.1415927f * 0.5f;
        factor = 2.0f * float(std::tan(double(halfAngle)));
    }
    // A bias of 2 halves the factor, so every level lasts twice as far.
    factor /= m_LODBias;
    const float factorSquared = factor * factor;
    masks[0] = 0;
    const int first = m_MaximumLODLevel;
    const uint32_t firstBit = first < 32 ? 1u << first : 0u;
    const Vector3f& camera = parameters.cameraPosition;
    for (size_t e = 1; e < m_Entries.size(); ++e)
    {
        const LODGroupEntry& entry = m_Entries[e];
        uint32_t mask = 0;
        if (parameters.isOrthographic)
        {
            for (int i = first; i < entry.levelCount; ++i)
            {
                if (factor < entry.distances[i])
                {
                    const uint32_t bit = firstBit << (i - first);
                    mask = entry.distances[i] - factor < entry.crossFadeWidth ? bit | bit << 1 : bit;
                    break;
                }
            }
        }
        else
        {
            const Vector3f d = entry.worldReferencePoint - camera;
            // The field of view scales the distance, not the table: at 60 degrees and bias 1 the
            // factor is about 1.155, so a group 10 away compares as 11.55.
            const float distanceSquared = (d.x * d.x + d.y * d.y + d.z * d.z) * factorSquared;
            if (distanceSquared <= entry.cullDistanceSquared)
            {
                for (int i = first; i < entry.levelCount; ++i)
                {
                    if (distanceSquared < entry.distances[i] * entry.distances[i])
                    {
                        const uint32_t bit = firstBit << (i - first);
                        mask = bit;
                        // The square root is taken only for entries that fade. Within the fade
                        // width the next level's bit is set too, so level 0 gives 3 instead of 1.
                        if (entry.crossFadeWidth != 0.0f && entry.distances[i] - std::sqrt(distanceSquared) < entry.crossFadeWidth)
                            mask = bit | bit << 1;
                        break;
                    }
                }
            }
        }
        masks[e] = uint8_t(mask);
    }
}
