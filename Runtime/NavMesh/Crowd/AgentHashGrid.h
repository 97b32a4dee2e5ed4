#pragma once
// dtAgentHashGrid: the crowd's broad phase. Items (16-bit ids) are entered into every cell their box
// touches; cells live in a hash table, so the grid has no fixed extent. Cell coordinates are 16-bit:
// coordinates past +-32,767 cells are held at the last cell.

#include <cstdint>

class dtAgentHashGrid
{
public:
    static constexpr int kMaxItems = 65535;

    dtAgentHashGrid() = default;
    ~dtAgentHashGrid();
    dtAgentHashGrid(const dtAgentHashGrid&) = delete;
    dtAgentHashGrid& operator=(const dtAgentHashGrid&) = delete;

    // Room for min(maxItems, 65,535) cell entries; false when the arrays cannot be allocated (the
    // grid then holds none). Clears with cell size 1.
    bool init(int maxItems);
    // Empties the grid and sets the cell size; a size that is not a positive finite number counts as 1.
    void clear(float cellSizeX, float cellSizeZ);
    // Enters id into each cell of the box, row by row; with the pool full the rest is left out.
    void addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // The distinct ids in the cells of the box, at most maxIds. Flag bit 0 walks columns from the
    // box's maximum x down, bit 1 rows from its maximum z down.
    int queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds,
                   unsigned flags = 0) const;

    int getItemCount() const { return m_poolHead; }
    int getPoolSize() const { return m_poolSize; }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };

    static int cellOf(float coordinate, float inverseCellSize);
    int bucketOf(int x, int z) const;
    void release();

    float m_inverseCellSizeX = 1.0f;
    float m_inverseCellSizeZ = 1.0f;
    Item* m_pool = nullptr;
    int m_poolHead = 0;
    int m_poolSize = 0;
    uint16_t* m_buckets = nullptr;
    int m_bucketCount = 0;
    int m_minX = 0, m_minZ = 0, m_maxX = 0, m_maxZ = 0;
};

// Null when memory is exhausted.
dtAgentHashGrid* dtAllocAgentHashGrid();
void dtFreeAgentHashGrid(dtAgentHashGrid* grid);
