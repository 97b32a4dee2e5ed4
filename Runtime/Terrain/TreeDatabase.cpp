#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <set>

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Terrain/TerrainData.h"

float TreeDatabase::GroundHeightAt(const Vector3f& position) const
{
    if (m_Owner == nullptr)
        return 0.0f;
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const float scaleY = heightmap.GetScale().y;
    return scaleY != 0.0f ? heightmap.GetInterpolatedHeight(position.x, position.z) / scaleY : 0.0f;
}

void TreeDatabase::ValidateTrees()
{
    std::set<int32_t> invalid;
    const int32_t prototypes = static_cast<int32_t>(m_Prototypes.size());
    auto unknown = [&](TreeInstance& tree) {
        tree.position.x = std::clamp(tree.position.x, 0.0f, 1.0f);
        tree.position.y = std::clamp(tree.position.y, 0.0f, 1.0f);
        tree.position.z = std::clamp(tree.position.z, 0.0f, 1.0f);
        if (tree.index >= 0 && tree.index < prototypes)
            return false;
        invalid.insert(tree.index);
        return true;
    };
    m_Instances.erase(std::remove_if(m_Instances.begin(), m_Instances.end(), unknown), m_Instances.end());
    for (int32_t index : invalid)
        ErrorStringFormat("Tree removed: invalid prototype index %d", index);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || tree.index >= static_cast<int32_t>(m_Prototypes.size()))
    {
        ErrorStringFormat("Cannot add tree instance: invalid prototype index %d", tree.index);
        return false;
    }
    m_Instances.push_back(tree);
    m_Instances.back().position.y = GroundHeightAt(tree.position);
    ValidateTrees();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainTreeInstances);
    return true;
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const size_t before = m_Instances.size();
    auto removed = [&](const TreeInstance& tree) {
        if (prototypeIndex != -1 && tree.index != prototypeIndex)
            return false;
        const float dx = tree.position.x - position.x, dz = tree.position.z - position.y;
        return !(dx * dx + dz * dz > radius * radius);
    };
    m_Instances.erase(std::remove_if(m_Instances.begin(), m_Instances.end(), removed), m_Instances.end());
    const int count = static_cast<int>(before - m_Instances.size());
    if (count == 0)
        return 0;
    ValidateTrees();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainTreeInstances);
    return count;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundHeightAt(tree.position);
    ValidateTrees();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainTreeInstances);
}
