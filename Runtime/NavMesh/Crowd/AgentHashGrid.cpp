// dtAgentHashGrid: a pool of cell entries chained per hash bucket.

#include "Runtime/NavMesh/Crowd/AgentHashGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"

namespace
{
// Ends a bucket chain. init caps the pool at 65,535 entries, so the highest index is 65,534 and no
// entry's index equals this mark.
const uint16_t kAgentGridEnd = 0xFFFF;
// The widest range that the 16-bit x and z of an entry hold with both signs.
const int kAgentGridCellLimit = 32767;
// Lies beyond each possible cell, so after clear the minimum exceeds the maximum and a query on
// the empty grid ends at its range test.
const int kAgentGridEmptyBound = 65535;

float agentGridInverse(float cellSize)
{
    return std::isfinite(cellSize) && cellSize > 0.0f ? 1.0f / cellSize : 1.0f;
}

bool agentGridHasId(const uint16_t* ids, int count, uint16_t id)
{
    return std::find(ids, ids + count, id) != ids + count;
}
} // namespace

dtAgentHashGrid* dtAllocAgentHashGrid()
{
    return dtNew<dtAgentHashGrid>();
}

void dtFreeAgentHashGrid(dtAgentHashGrid* grid)
{
    dtDelete(grid);
}

dtAgentHashGrid::~dtAgentHashGrid()
{
    release();
}

void dtAgentHashGrid::release()
{
    dtFree(m_pool);
    dtFree(m_buckets);
    m_pool = nullptr;
    m_buckets = nullptr;
    m_poolSize = 0;
    m_bucketCount = 0;
    m_poolHead = 0;
}

bool dtAgentHashGrid::init(int maxItems)
{
    release();
    const int poolSize = std::max(0, std::min(maxItems, kMaxItems));
    // bucketOf masks with the count minus one, which needs a power of two of at least 1. A pool of
    // 100 gets 128 buckets.
    const int bucketCount = static_cast<int>(std::max<uint32_t>(1, dtNextPow2(static_cast<uint32_t>(poolSize))));
    m_pool = static_cast<Item*>(dtAlloc(sizeof(Item) * static_cast<size_t>(std::max(poolSize, 1))));
    m_buckets = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(bucketCount)));
    if (m_pool == nullptr || m_buckets == nullptr)
    {
        // One of the two arrays may exist, so both are let go and the grid is left with no room.
        release();
        return false;
    }
    // The sizes must be set before clear, which fills m_bucketCount buckets.
    m_poolSize = poolSize;
    m_bucketCount = bucketCount;
    clear(1.0f, 1.0f);
    return true;
}

void dtAgentHashGrid::clear(float cellSizeX, float cellSizeZ)
{
    // Old pool entries need no erasing: with the chain heads reset and the pool head at 0, nothing
    // reaches them.
    std::fill(m_buckets, m_buckets + m_bucketCount, kAgentGridEnd);
    m_poolHead = 0;
    m_minX = m_minZ = kAgentGridEmptyBound;
    m_maxX = m_maxZ = -kAgentGridEmptyBound;
    m_inverseCellSizeX = agentGridInverse(cellSizeX);
    m_inverseCellSizeZ = agentGridInverse(cellSizeZ);
}

int dtAgentHashGrid::cellOf(float coordinate, float inverseCellSize)
{
    // floor keeps cells equally wide across zero: at cell size 1, -0.5 belongs to cell -1, where a
    // plain cast would give 0. The clamp comes before the cast, since a float outside the int
    // range cannot be cast.
    const float cell = std::floor(coordinate * inverseCellSize);
    // NaN goes to the lowest cell, as dtClamp does.
    return static_cast<int>(dtClamp(cell, -kAgentGridCellLimit, kAgentGridCellLimit));
}

int dtAgentHashGrid::bucketOf(int x, int z) const
{
    // Unsigned arithmetic makes negative cells and overflow wrap in a defined way. Different cells
    // can share a bucket, so entries carry their x and z for visitCell to compare.
    const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
    return static_cast<int>(hash & static_cast<uint32_t>(m_bucketCount - 1));
}

void dtAgentHashGrid::addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    if (m_pool == nullptr || id == kAgentGridEnd)
        return;
    const int ix0 = cellOf(minX, m_inverseCellSizeX), iz0 = cellOf(minZ, m_inverseCellSizeZ);
    const int ix1 = cellOf(maxX, m_inverseCellSizeX), iz1 = cellOf(maxZ, m_inverseCellSizeZ);
    // The bounds grow before the pool is checked, so they may include cells that got no entry.
    // Queries use them only to narrow their box.
    m_minX = std::min(m_minX, ix0);
    m_maxX = std::max(m_maxX, ix1);
    m_minZ = std::min(m_minZ, iz0);
    m_maxZ = std::max(m_maxZ, iz1);
    for (int z = iz0; z <= iz1; ++z)
        for (int x = ix0; x <= ix1; ++x)
        {
            if (m_poolHead >= m_poolSize)
                return;
            const int index = m_poolHead++;
            const int bucket = bucketOf(x, z);
            // The entry links to the old head and becomes the new one, so a chain runs from the
            // newest entry to the oldest.
            m_pool[index] = {id, m_buckets[bucket], static_cast<int16_t>(x), static_cast<int16_t>(z)};
            m_buckets[bucket] = static_cast<uint16_t>(index);
        }
}

int dtAgentHashGrid::queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds,
                                unsigned flags) const
{
    if (m_pool == nullptr || ids == nullptr || maxIds <= 0)
        return 0;
    // Clipping to the occupied bounds keeps a huge query box from walking empty space; a box
    // wholly outside them becomes inverted and finds nothing.
    const int ix0 = std::max(cellOf(minX, m_inverseCellSizeX), m_minX);
    const int iz0 = std::max(cellOf(minZ, m_inverseCellSizeZ), m_minZ);
    const int ix1 = std::min(cellOf(maxX, m_inverseCellSizeX), m_maxX);
    const int iz1 = std::min(cellOf(maxZ, m_inverseCellSizeZ), m_maxZ);
    if (ix1 < ix0 || iz1 < iz0)
        return 0;
    int count = 0;
    // In one cell an item appears once: no search of the output.
    const bool oneCell = ix0 == ix1 && iz0 == iz1;
    // Appends the ids of one cell; true when the output is full.
    auto visitCell = [&](int x, int z) {
        for (uint16_t i = m_buckets[bucketOf(x, z)]; i != kAgentGridEnd; i = m_pool[i].next)
        {
            const Item& item = m_pool[i];
            // Skips entries of other cells that hash here, and ids already found through another
            // cell of the box.
            if (item.x != x || item.z != z || (!oneCell && agentGridHasId(ids, count, item.id)))
                continue;
            ids[count++] = item.id;
            if (count == maxIds)
                return true;
        }
        return false;
    };
    // When maxIds cuts the result short, the walking direction decides which ids are kept.
    const int stepX = (flags & 1) != 0 ? -1 : 1, stepZ = (flags & 2) != 0 ? -1 : 1;
    // 64 bits are needed: 65,535 columns by 65,535 rows make 4,294,836,225 cells, too many for an
    // int.
    const int64_t columns = ix1 - ix0 + 1, rows = iz1 - iz0 + 1;
    // With 9 entries a 3 by 3 box is walked cell by cell, while a 4 by 4 box takes the entry scan
    // below.
    if (columns * rows <= m_poolHead)
    {
        const int firstX = stepX > 0 ? ix0 : ix1, firstZ = stepZ > 0 ? iz0 : iz1;
        for (int64_t row = 0, z = firstZ; row < rows; ++row, z += stepZ)
            for (int64_t column = 0, x = firstX; column < columns; ++column, x += stepX)
                if (visitCell(static_cast<int>(x), static_cast<int>(z)))
                    return count;
        return count;
    }
    // A box of more cells than there are entries (far-apart items, a huge box): visit only the
    // occupied cells, in the same order, each found as the next one after the last in walking order.
    auto walkKey = [&](int x, int z) { return (int64_t(z) * stepZ + 65536) * 131072 + int64_t(x) * stepX + 65536; };
    // The column part of a key lies between 32,769 and 98,303, below the row factor 131,072, so
    // rows order first and columns within them. This start value is below each key.
    int64_t last = INT64_MIN;
    for (;;)
    {
        int64_t next = INT64_MAX;
        int nextX = 0, nextZ = 0;
        for (int i = 0; i < m_poolHead; ++i)
        {
            const Item& item = m_pool[i];
            if (item.x < ix0 || item.x > ix1 || item.z < iz0 || item.z > iz1)
                continue;
            const int64_t key = walkKey(item.x, item.z);
            // Entries of one cell share a key, so the strict comparison with last visits that cell
            // once.
            if (key > last && key < next)
            {
                next = key;
                nextX = item.x;
                nextZ = item.z;
            }
        }
        // next is still INT64_MAX when no occupied cell is left in the box.
        if (next == INT64_MAX || visitCell(nextX, nextZ))
            return count;
        last = next;
    }
    return count;
}
