/*
 * Caches one entry per grid cell and dominant direction in a dense hash map. Insert and Find
 * derive the same 64-bit key through VoxelCellKey and turn away the two keys the table reserves as
 * markers. The key is all that identifies an entry, so both calls must use the same cellSize to
 * meet.
 */
#include "Runtime/ObjectModel/Utilities/VoxelHashMap.h"

#include "Runtime/ObjectModel/Utilities/Hash.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// floor(value) as an int, defined for every float.
int32_t FloorToCell(float value)
{
    float cell = std::floor(value);
    if (std::isnan(cell))
        return 0;
    // Clamped before the cast, because converting a float outside the int range is undefined.
    if (cell <= static_cast<float>(INT_MIN))
        return INT_MIN;
    if (cell >= static_cast<float>(INT_MAX)) // INT_MAX rounds up to 2^31 as a float
        return INT_MAX;
    return static_cast<int32_t>(cell);
}

uint64_t HashCell(const int32_t cell[3])
{
    uint8_t bytes[12];
    for (int i = 0; i < 3; ++i)
    {
        // Written out low byte first, so a cell hashes alike on any host byte order.
        auto value = static_cast<uint32_t>(cell[i]);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(value >> (8 * b));
    }
    return MurmurHash64A(bytes, sizeof(bytes), kVoxelCellHashSeed);
}

uint64_t DirectionIndex(const Vector3f& n)
{
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties go to x, then y. A zero direction lands on index 1, since n.x > 0 fails.
    if (ax >= ay && ax >= az)
        return n.x > 0 ? 0 : 1;
    if (ay >= az)
        return n.y > 0 ? 2 : 3;
    return n.z > 0 ? 4 : 5;
}
}

uint64_t VoxelCellKey(const Vector3f& point, const Vector3f& direction, float cellSize)
{
    // With cellSize 1 the point (2.5, 9, -0.5) falls in cell (2, 2, -1).
    const int32_t cell[3] = {FloorToCell(point.x / cellSize), FloorToCell(point.y / (4 * cellSize)),
                             FloorToCell(point.z / cellSize)};
    // The index, 0 to 5, changes only the low three bits, so the six directions of one cell have
    // six different keys.
    return HashCell(cell) ^ DirectionIndex(direction);
}

uint64_t VoxelHashMap::EmptyKey()
{
    const int32_t cell[3] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    return HashCell(cell);
}

uint64_t VoxelHashMap::DeletedKey()
{
    const int32_t cell[3] = {0, 0, 0};
    return HashCell(cell);
}

VoxelHashMap::VoxelHashMap()
{
    // dense_hash_map needs its empty key before the first insertion, and neither marker may be
    // used as a real key.
    m_Map.set_empty_key(EmptyKey());
    m_Map.set_deleted_key(DeletedKey());
}

int VoxelHashMap::Insert(const Vector3f& point, const Vector3f& direction, const float values[4], int32_t a,
                         int32_t b, float cellSize)
{
    uint64_t key = VoxelCellKey(point, direction, cellSize);
    // The origin cell with a +x direction is such a case: index 0 leaves its hash equal to
    // DeletedKey.
    if (key == EmptyKey() || key == DeletedKey())
        return 0;
    VoxelHashEntry& entry = m_Map[key];
    std::memcpy(entry.values, values, sizeof(entry.values));
    entry.a = a;
    entry.b = b;
    return 1;
}

int VoxelHashMap::Find(const Vector3f& point, const Vector3f& direction, float values[4], int32_t& a,
                       int32_t& b, float cellSize) const
{
    uint64_t key = VoxelCellKey(point, direction, cellSize);
    if (key == EmptyKey() || key == DeletedKey())
        return 0;
    auto found = m_Map.find(key);
    if (found == m_Map.end())
        return 0;
    std::memcpy(values, found->second.values, sizeof(found->second.values));
    a = found->second.a;
    b = found->second.b;
    return 1;
}
