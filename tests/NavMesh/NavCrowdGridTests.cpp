// The agent hash grid: cells of items found by box, in a walking order set by the flags, each item
// once, and a pool that fills up.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/NavMesh/Crowd/AgentHashGrid.h"

namespace
{
using Ids = std::vector<uint16_t>;

Ids query(const dtAgentHashGrid& grid, float minX, float minZ, float maxX, float maxZ, int maxIds = 32,
          unsigned flags = 0)
{
    Ids ids(static_cast<size_t>(maxIds > 0 ? maxIds : 1));
    ids.resize(static_cast<size_t>(grid.queryItems(minX, minZ, maxX, maxZ, ids.data(), maxIds, flags)));
    return ids;
}

struct Grid
{
    explicit Grid(int maxItems = 64, float cellSize = 2.0f)
    {
        EXPECT_TRUE(grid.init(maxItems));
        grid.clear(cellSize, cellSize);
    }
    // A point item in cell (x, z) of 2-unit cells.
    void addInCell(uint16_t id, int x, int z) { grid.addItem(id, x * 2 + 0.5f, z * 2 + 0.5f, x * 2 + 1.5f, z * 2 + 1.5f); }
    dtAgentHashGrid grid;
};

TEST(NavAgentGrid, SingleCellGivesReverseInsertionOrder)
{
    Grid g;
    for (uint16_t id = 1; id <= 4; ++id)
        g.addInCell(id, 3, -2);
    EXPECT_EQ(query(g.grid, 6.2f, -3.9f, 7.8f, -2.1f), (Ids{4, 3, 2, 1}));
    EXPECT_EQ(query(g.grid, 6.2f, -3.9f, 7.8f, -2.1f, 2), (Ids{4, 3}));
}

TEST(NavAgentGrid, ItemAcrossCellsIsFoundOnce)
{
    Grid g;
    // Across four cells.
    g.grid.addItem(7, 1.0f, 1.0f, 3.0f, 3.0f);
    EXPECT_EQ(g.grid.getItemCount(), 4);
    EXPECT_EQ(query(g.grid, 0.0f, 0.0f, 5.0f, 5.0f), Ids{7});
    // Each of its cells alone still holds it.
    EXPECT_EQ(query(g.grid, 2.5f, 2.5f, 2.6f, 2.6f), Ids{7});
}

TEST(NavAgentGrid, BoxOutsideTheUsedCellsGivesNothing)
{
    Grid g;
    g.addInCell(1, 0, 0);
    EXPECT_TRUE(query(g.grid, 10.0f, 10.0f, 12.0f, 12.0f).empty());
    EXPECT_TRUE(query(g.grid, -9.0f, 0.0f, -5.0f, 1.0f).empty());
    // An inverted box across cells is empty too.
    EXPECT_TRUE(query(g.grid, 3.0f, 3.0f, 0.0f, 0.0f).empty());
    g.grid.clear(2.0f, 2.0f);
    EXPECT_TRUE(query(g.grid, 0.0f, 0.0f, 2.0f, 2.0f).empty());
}

struct OrderCase
{
    unsigned flags;
    Ids all;
};

TEST(NavAgentGrid, FlagsChooseTheCornerTheWalkStartsFrom)
{
    // Cells (0,0) -> 1, (1,0) -> 3, (0,1) -> 4, (1,1) -> 2; 5 and 6 lie outside the boxes.
    Grid g;
    g.addInCell(1, 0, 0);
    g.addInCell(2, 1, 1);
    g.addInCell(3, 1, 0);
    g.addInCell(4, 0, 1);
    g.addInCell(5, 5, 5);
    g.addInCell(6, -3, -3);
    const OrderCase cases[] = {{0, {1, 3, 4, 2}}, {1, {3, 1, 2, 4}}, {2, {4, 2, 1, 3}}, {3, {2, 4, 3, 1}}};
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(query(g.grid, 0.0f, 0.0f, 3.9f, 3.9f, 32, c.flags), c.all);
        EXPECT_EQ(query(g.grid, 0.0f, 0.0f, 3.9f, 3.9f, 1, c.flags), Ids{c.all[0]});
        // A box of more cells than entries walks only the occupied ones, in the same order.
        EXPECT_EQ(query(g.grid, -1.0f, -1.0f, 5.9f, 5.9f, 32, c.flags), c.all);
    }
}

TEST(NavAgentGrid, FullPoolLeavesLaterItemsOut)
{
    Grid g(3);
    g.grid.addItem(1, 0.5f, 0.5f, 2.5f, 0.6f); // cells (0,0), (1,0)
    g.grid.addItem(2, 0.5f, 2.5f, 2.5f, 2.6f); // only (0,1) fits
    g.grid.addItem(3, 6.5f, 6.5f, 6.6f, 6.6f); // nothing fits
    EXPECT_EQ(g.grid.getItemCount(), 3);
    EXPECT_EQ(query(g.grid, 0.0f, 0.0f, 3.9f, 1.9f), Ids{1});
    EXPECT_EQ(query(g.grid, 0.1f, 2.1f, 1.9f, 3.9f), Ids{2});
    EXPECT_TRUE(query(g.grid, 2.1f, 2.1f, 3.9f, 3.9f).empty());
    EXPECT_TRUE(query(g.grid, 6.1f, 6.1f, 7.9f, 7.9f).empty());
}

TEST(NavAgentGrid, SizesAndOutOfRangeInput)
{
    dtAgentHashGrid grid;
    EXPECT_TRUE(grid.init(100000));
    EXPECT_EQ(grid.getPoolSize(), 65535);
    EXPECT_TRUE(grid.init(0));
    grid.clear(1.0f, 1.0f);
    grid.addItem(1, 0.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_EQ(grid.getItemCount(), 0);

    // Cell sizes of 0, NaN or infinity count as 1; NaN and huge coordinates land in the edge cells.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Grid g(16);
    g.grid.clear(0.0f, nan);
    g.grid.addItem(5, 0.2f, 0.2f, 0.3f, 0.3f);
    EXPECT_EQ(query(g.grid, 0.1f, 0.1f, 0.9f, 0.9f), Ids{5});
    g.grid.clear(inf, -1.0f);
    g.grid.addItem(6, nan, nan, nan, nan);
    g.grid.addItem(7, 1e30f, 1e30f, 1e30f, 1e30f);
    EXPECT_EQ(query(g.grid, -inf, -inf, -1e30f, -1e30f), Ids{6});
    EXPECT_EQ(query(g.grid, 1e30f, 1e30f, inf, inf), Ids{7});
    EXPECT_EQ(query(g.grid, nan, nan, 0.0f, 0.0f), Ids{6});
    EXPECT_EQ(query(g.grid, -inf, -inf, inf, inf), (Ids{6, 7}));
    EXPECT_EQ(query(g.grid, -inf, -inf, inf, inf, 32, 3), (Ids{7, 6}));
    // 0xFFFF is never an id.
    g.grid.addItem(0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(g.grid.getItemCount(), 2);
}

TEST(NavAgentGrid, AllocatedGridStartsEmpty)
{
    dtAgentHashGrid* grid = dtAllocAgentHashGrid();
    ASSERT_NE(grid, nullptr);
    uint16_t ids[4];
    EXPECT_EQ(grid->queryItems(0.0f, 0.0f, 1.0f, 1.0f, ids, 4), 0);
    grid->addItem(1, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(grid->getItemCount(), 0);
    dtFreeAgentHashGrid(grid);
}
} // namespace
