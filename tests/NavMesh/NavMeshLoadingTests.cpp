// Loading tiles and sets: the status of every refusal, slots, salts and references.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// Meshes come from dtAllocNavMesh and must go back through dtFreeNavMesh, not through delete. The
// owning pointer also frees them when a failed ASSERT leaves the test early.
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;

MeshPtr makeMesh(const dtNavMeshParams& params, int slots)
{
    MeshPtr mesh(dtAllocNavMesh());
    EXPECT_EQ(mesh->init(&params, slots), DT_SUCCESS);
    return mesh;
}

// Tiles added with flags 0 stay the caller's: the blobs outlive the mesh.
struct OwnedTiles
{
    // Each blob has its own allocation, so growth of the vector moves only pointers. References
    // from add, and the data addresses a mesh holds, stay valid.
    std::vector<std::unique_ptr<TileBlob>> blobs;
    TileBlob& add(const TileSpec& plan)
    {
        blobs.push_back(std::make_unique<TileBlob>(buildTile(plan)));
        return *blobs.back();
    }
};
} // namespace

TEST(NavMeshLoading, AddTileRefusesWithTheStatusOfEachFault)
{
    struct Case
    {
        const char* name;
        uint32_t magic;
        int32_t version;
        dtStatus expected;
    };
    // The top bit means failure and 0x40000000 success, while the low bits give the detail: 1 for
    // wrong magic and 2 for wrong version. Versions on both sides of 13 are tried, so older and
    // newer tiles are both refused.
    const Case cases[] = {
        {"version 12", DT_NAVMESH_MAGIC, 12, 0x80000002},
        {"version 14", DT_NAVMESH_MAGIC, 14, 0x80000002},
        {"set magic", DT_NAVMESH_SET_MAGIC, DT_NAVMESH_VERSION, 0x80000001},
        {"version 13", DT_NAVMESH_MAGIC, DT_NAVMESH_VERSION, 0x40000000},
    };
    for (const Case& c : cases)
    {
        MeshPtr mesh = makeMesh(gridParams(), 4);
        TileSpec plan;
        plan.magic = c.magic;
        plan.version = c.version;
        TileBlob blob = buildTile(plan);
        EXPECT_EQ(mesh->addTile(blob.data(), blob.size, 0, 0, nullptr), c.expected) << c.name;
        // A refused tile must not use up a slot.
        EXPECT_EQ(mesh->getTileCount(), c.expected == DT_SUCCESS ? 1 : 0) << c.name;
    }
}

TEST(NavMeshLoading, MsetBytesGivenToAddTileAreWrongMagic)
{
    MeshPtr mesh = makeMesh(gridParams(), 4);
    std::vector<unsigned char> set = buildSet(gridParams(), {});
    // The byte vector is copied into 32-bit words so that the header is read at an aligned
    // address. The size is rounded up to whole words, so 13 bytes would take (13 + 3) / 4 = 4
    // words.
    std::vector<uint32_t> aligned((set.size() + 3) / 4);
    std::memcpy(aligned.data(), set.data(), set.size());
    // The number is stored with its lowest byte first, so the file starts with the "T".
    EXPECT_EQ(set[0], 0x54); // "MSET" read as a big-endian number
    EXPECT_EQ(mesh->addTile(reinterpret_cast<unsigned char*>(aligned.data()), int(set.size()), 0, 0, nullptr),
              0x80000001u);
}

TEST(NavMeshLoading, ASecondTileAtTheSameCellAndLayerChangesNothing)
{
    // The tiles are declared before the mesh and so are destroyed after it, which keeps the blobs
    // alive while the mesh uses them.
    OwnedTiles tiles;
    MeshPtr mesh = makeMesh(gridParams(), 4);
    TileSpec plan;
    TileBlob& first = tiles.add(plan);
    ASSERT_EQ(mesh->addTile(first.data(), first.size, 0, 0, nullptr), DT_SUCCESS);
    TileBlob& again = tiles.add(plan);
    // The duplicate gives the bare failure bit, with neither a magic nor a version detail.
    EXPECT_EQ(mesh->addTile(again.data(), again.size, 0, 0, nullptr), 0x80000000u);
    // Cell and layer together identify a tile, so the same cell on another layer is free.
    plan.layer = 1;
    TileBlob& otherLayer = tiles.add(plan);
    EXPECT_EQ(mesh->addTile(otherLayer.data(), otherLayer.size, 0, 0, nullptr), DT_SUCCESS);
    EXPECT_EQ(mesh->getTileCount(), 2);
}

TEST(NavMeshLoading, ReferenceBitCountsFollowTheParameters)
{
    struct Case
    {
        int maxTiles, maxPolys;
        dtStatus expected;
        int tileBits, polyBits, saltBits;
    };
    // Each count is rounded up to a power of two to get its bits, and the salt takes what is left
    // of 32, at most 31. 1024 tiles and 4096 polygons use 10 + 12 bits and leave 10. With 1025
    // tiles it is 11 + 12, which leaves 9, and that is refused.
    const Case cases[] = {
        {1, 1, DT_SUCCESS, 0, 0, 31},
        {0, 0, DT_SUCCESS, 0, 0, 31},
        {2, 1, DT_SUCCESS, 1, 0, 31},
        {1024, 4096, DT_SUCCESS, 10, 12, 10},  // 22 bits
        {1025, 4096, 0x80000008, 0, 0, 0},     // 23 bits
        {1 << 20, 1 << 20, 0x80000008, 0, 0, 0},
        {-1, 4, 0x80000008, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        MeshPtr mesh(dtAllocNavMesh());
        const dtNavMeshParams params = gridParams(c.maxTiles, c.maxPolys);
        EXPECT_EQ(mesh->init(&params, c.maxTiles > 0 ? 1 : 0), c.expected) << c.maxTiles << " " << c.maxPolys;
        // The zeros in the refused rows are only fillers. Bit counts are compared after a
        // successful init alone.
        if (c.expected != DT_SUCCESS)
            continue;
        EXPECT_EQ(mesh->getTileBits(), c.tileBits);
        EXPECT_EQ(mesh->getPolyBits(), c.polyBits);
        EXPECT_EQ(mesh->getSaltBits(), c.saltBits);
    }
}

TEST(NavMeshLoading, InitRefusesCellsThatCannotLocateATile)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float width, height, originX;
    };
    // A tile is found by dividing a position by the cell size, so each size must be finite and
    // above zero. NaN needs its own rows because it passes a check such as "width <= 0".
    const Case cases[] = {{0, 10, 0}, {10, 0, 0}, {-1, 10, 0}, {nan, 10, 0}, {10, inf, 0}, {10, 10, nan},
                          {10, 10, inf}};
    for (const Case& c : cases)
    {
        MeshPtr mesh(dtAllocNavMesh());
        dtNavMeshParams params = gridParams();
        params.tileWidth = c.width;
        params.tileHeight = c.height;
        params.orig[0] = c.originX;
        EXPECT_EQ(mesh->init(&params, 4), 0x80000008u) << c.width << " " << c.height << " " << c.originX;
    }
}

TEST(NavMeshLoading, MoreSlotsOrPolygonsThanTheirReferenceFieldsAreRefused)
{
    const dtNavMeshParams params = gridParams(4, 4);
    MeshPtr tooManySlots(dtAllocNavMesh());
    // Four tiles give 2 tile bits, which can name slots 0 to 3. A fifth slot could not be named by
    // any reference.
    EXPECT_EQ(tooManySlots->init(&params, 5), 0x80000008u);

    MeshPtr mesh = makeMesh(params, 4);
    TileSpec plan;
    // Three cells by two make 6 polygons, but 2 bits reach only index 3.
    plan.cellsX = 3; // 6 polygons, 2 polygon bits
    TileBlob blob = buildTile(plan);
    EXPECT_EQ(mesh->addTile(blob.data(), blob.size, 0, 0, nullptr), 0x80000008u);
    plan.cellsX = 2; // 4 polygons fit
    TileBlob fits = buildTile(plan);
    EXPECT_EQ(mesh->addTile(fits.data(), fits.size, 0, 0, nullptr), DT_SUCCESS);
}

TEST(NavMeshLoading, ReplacedTilesInvalidateOldReferencesAndTakeTheNextSalt)
{
    OwnedTiles tiles;
    // With a single slot, the second tile has to reuse the slot of the first.
    MeshPtr mesh = makeMesh(gridParams(), 1);
    TileBlob& first = tiles.add(TileSpec{});
    dtTileRef firstRef = 0;
    ASSERT_EQ(mesh->addTile(first.data(), first.size, 0, 0, &firstRef), DT_SUCCESS);
    const dtPolyRef oldPoly = firstRef | 3;
    EXPECT_TRUE(mesh->isValidPolyRef(oldPoly));

    unsigned char* handedBack = nullptr;
    int handedSize = 0;
    ASSERT_EQ(mesh->removeTile(firstRef, &handedBack, &handedSize), DT_SUCCESS);
    // The tile was added with flags 0, so the mesh gives the caller's own pointer back instead of
    // freeing it.
    EXPECT_EQ(handedBack, first.data());
    EXPECT_EQ(handedSize, first.size);
    // The first removal already changed the slot's salt, so the same reference is now an invalid
    // parameter.
    EXPECT_EQ(mesh->removeTile(firstRef, nullptr, nullptr), 0x80000008u);

    TileBlob& second = tiles.add(TileSpec{});
    dtTileRef secondRef = 0;
    ASSERT_EQ(mesh->addTile(second.data(), second.size, 0, 0, &secondRef), DT_SUCCESS);
    uint32_t salt, index, poly;
    mesh->decodePolyId(secondRef, salt, index, poly);
    // Salts start at 1 and the removal moved this slot to 2. The slot index is the same, so only
    // the salt tells old references from new ones.
    EXPECT_EQ(salt, 2u);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(mesh->isValidPolyRef(oldPoly));
    EXPECT_TRUE(mesh->isValidPolyRef(secondRef | 3));
    const dtMeshTile* tile = nullptr;
    const dtPoly* polygon = nullptr;
    // The three lookups fail in different ways. A stale salt is an invalid parameter, the null
    // reference is a bare failure, and index 4 in a tile of polygons 0 to 3 is an invalid
    // parameter again.
    EXPECT_EQ(mesh->getTileAndPolyByRef(oldPoly, &tile, &polygon), 0x80000008u);
    EXPECT_EQ(mesh->getTileAndPolyByRef(0, &tile, &polygon), 0x80000000u);
    EXPECT_EQ(mesh->getTileAndPolyByRef(secondRef | 4, &tile, &polygon), 0x80000008u); // past polyCount
    EXPECT_EQ(mesh->getTileByRef(firstRef), nullptr);
    // The mesh has one slot, so 1 is the first index past the end.
    EXPECT_EQ(mesh->getTile(1), nullptr);
    EXPECT_EQ(mesh->getTile(-1), nullptr);
}

TEST(NavMeshLoading, TheSaltWrapsToOneNeverZero)
{
    // 22 reference bits leave a 10-bit salt.
    MeshPtr mesh = makeMesh(gridParams(1024, 4096), 1);
    // One blob serves every round because each removal returns it to the caller before the next
    // add.
    TileBlob blob = buildTile(TileSpec{});
    dtTileRef ref = 0;
    std::vector<uint32_t> salts;
    // The rounds use salts 1 to 1023, the largest 10-bit value, and the last two show the wrap to
    // 1 and the step to 2.
    for (int i = 0; i < 1025; ++i)
    {
        ASSERT_EQ(mesh->addTile(blob.data(), blob.size, 0, 0, &ref), DT_SUCCESS);
        uint32_t salt, index, poly;
        mesh->decodePolyId(ref, salt, index, poly);
        salts.push_back(salt);
        ASSERT_EQ(mesh->removeTile(ref, nullptr, nullptr), DT_SUCCESS);
    }
    EXPECT_EQ(salts[0], 1u);
    EXPECT_EQ(salts[1022], 1023u);
    // Salt 0 is skipped because, with slot 0 and polygon 0, it would make reference 0, which means
    // no polygon.
    EXPECT_EQ(salts[1023], 1u);
    EXPECT_EQ(salts[1024], 2u);
}

TEST(NavMeshLoading, RequestedSlotsMustBeFreeAndInRange)
{
    OwnedTiles tiles;
    // The parameters allow four tiles, so there are 2 tile bits, but the mesh has only two slots.
    // A reference can therefore name a slot that does not exist.
    MeshPtr mesh = makeMesh(gridParams(4, 64), 2);
    const int polyBits = mesh->getPolyBits();
    TileSpec plan;
    TileBlob& a = tiles.add(plan);
    dtTileRef ref = 0;
    // Slot 1 with salt 5, as a set written after four replacements names it.
    const dtTileRef wanted = (5u << (polyBits + mesh->getTileBits())) | (1u << polyBits);
    ASSERT_EQ(mesh->addTile(a.data(), a.size, 0, wanted, &ref), DT_SUCCESS);
    // With 6 polygon bits the request is 5 << 8 | 1 << 6 = 1344. The tile keeps the requested salt
    // instead of starting at 1.
    EXPECT_EQ(ref, wanted);

    plan.x = 1;
    TileBlob& b = tiles.add(plan);
    // The detail bit 4 reports that no slot could be had, whether the slot is occupied, out of
    // range or, as at the end, all are in use.
    EXPECT_EQ(mesh->addTile(b.data(), b.size, 0, wanted, nullptr), 0x80000004u); // occupied
    EXPECT_EQ(mesh->addTile(b.data(), b.size, 0, 3u << polyBits, nullptr), 0x80000004u); // slot 3 of 2
    // Reference 0 asks for any free slot, and only slot 0 is left.
    ASSERT_EQ(mesh->addTile(b.data(), b.size, 0, 0, nullptr), DT_SUCCESS); // takes slot 0
    plan.x = 2;
    TileBlob& c = tiles.add(plan);
    EXPECT_EQ(mesh->addTile(c.data(), c.size, 0, 0, nullptr), 0x80000004u); // full
}

TEST(NavMeshLoading, SetsLoadTheirEntriesIntoTheirSlots)
{
    const dtNavMeshParams params = gridParams(4, 8);
    // This mesh only supplies the bit counts, which are needed to build references before the set
    // is loaded.
    MeshPtr probe = makeMesh(params, 4);
    const int polyBits = probe->getPolyBits(), tileBits = probe->getTileBits();
    auto ref = [&](uint32_t salt, uint32_t slot) { return (salt << (polyBits + tileBits)) | (slot << polyBits); };
    TileSpec west, east;
    east.x = 1;
    // Only the first and last entries load. The second has data but reference 0, and the third has
    // a reference but no data, so both are skipped and leave their slots empty.
    const std::vector<unsigned char> set = buildSet(params, {{ref(3, 2), tileBytes(buildTile(west))},
                                                             {0, tileBytes(buildTile(east))},
                                                             {ref(1, 1), {}},
                                                             {ref(1, 0), tileBytes(buildTile(east))}});
    MeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->initFromSet(set.data(), int(set.size())), DT_SUCCESS);
    EXPECT_EQ(mesh->getMaxTiles(), 4);
    EXPECT_EQ(mesh->getTileCount(), 2);
    EXPECT_EQ(mesh->getTileRef(mesh->getTileAt(0, 0, 0)), ref(3, 2));
    // The same east tile is in the skipped second entry, so its slot shows which of the two
    // entries was loaded.
    EXPECT_EQ(mesh->getTileRef(mesh->getTileAt(1, 0, 0)), ref(1, 0));
}

TEST(NavMeshLoading, SetHeadersRefuseWithTheStatusOfEachFault)
{
    const dtNavMeshParams params = gridParams(4, 8);
    TileSpec v12;
    v12.version = 12;
    std::vector<unsigned char> badMagic = buildSet(params, {});
    // Changing one byte of the magic is enough, and the rest of the header stays valid.
    badMagic[0] = 'X';
    struct Case
    {
        const char* name;
        std::vector<unsigned char> set;
        dtStatus expected;
        int tileCount;
    };
    // The old tile has reference 1 << 3, slot 1 with salt 0, because an entry with reference 0
    // would be skipped before its version was read. In the last row one tile gives 0 tile bits and
    // room for a single slot, but the set has two entries.
    const Case cases[] = {
        {"empty set", buildSet(params, {}), DT_SUCCESS, 0},
        {"wrong magic", badMagic, 0x80000001, 0},
        {"version 2", buildSet(params, {}, 2), 0x80000002, 0},
        {"version 0", buildSet(params, {}, 0), 0x80000002, 0},
        {"tile of version 12", buildSet(params, {{0, {}}, {1u << 3, tileBytes(buildTile(v12))}}), 0x80000002, 0},
        {"negative tile count", buildSet(params, {}, 1, -1), 0x80000008, 0},
        {"more entries than the set holds", buildSet(params, {}, 1, 2), 0x80000008, 0},
        {"more slots than tile bits", buildSet(gridParams(1, 8), {{0, {}}, {0, {}}}), 0x80000008, 0},
    };
    for (const Case& c : cases)
    {
        MeshPtr mesh(dtAllocNavMesh());
        EXPECT_EQ(mesh->initFromSet(c.set.data(), int(c.set.size())), c.expected) << c.name;
        EXPECT_EQ(mesh->getTileCount(), c.tileCount) << c.name;
    }
}

TEST(NavMeshLoading, InitFromSetStopsAtTheFirstFailingTileAndKeepsTheOnesBefore)
{
    const dtNavMeshParams params = gridParams(4, 8);
    TileSpec bad;
    bad.x = 1;
    bad.version = 14;
    TileSpec later;
    later.x = 2;
    // Eight polygons take 3 bits and four tiles take 2, so the salt starts at bit 5. The second
    // reference is 32 + 8 = 40, which is salt 1 in slot 1.
    const std::vector<unsigned char> set =
        buildSet(params, {{1u << 5, tileBytes(buildTile(TileSpec{}))},
                          {1u << 5 | 1u << 3, tileBytes(buildTile(bad))},
                          {1u << 5 | 2u << 3, tileBytes(buildTile(later))}});
    MeshPtr mesh(dtAllocNavMesh());
    // The status of the failing tile is returned as the status of the whole load.
    EXPECT_EQ(mesh->initFromSet(set.data(), int(set.size())), 0x80000002u);
    EXPECT_EQ(mesh->getTileCount(), 1);
    EXPECT_NE(mesh->getTileAt(0, 0, 0), nullptr);
    // The third tile is valid, so its absence shows that loading stopped at the second one and did
    // not skip past it.
    EXPECT_EQ(mesh->getTileAt(2, 0, 0), nullptr);
}

TEST(NavMeshLoading, RestoreTilePutsTheBakedTileBackIntoItsSlotWithTheNextSalt)
{
    const dtNavMeshParams params = gridParams(2, 8);
    TileSpec east;
    east.x = 1;
    // Two tiles need only 1 tile bit here, so the salt starts at bit 4: 16 is slot 0 and 24 is
    // slot 1, both with salt 1.
    const std::vector<unsigned char> set = buildSet(
        params, {{1u << 4, tileBytes(buildTile(TileSpec{}))}, {1u << 4 | 1u << 3, tileBytes(buildTile(east))}});
    MeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->initFromSet(set.data(), int(set.size())), DT_SUCCESS);
    const dtTileRef before = mesh->getTileRef(mesh->getTileAt(1, 0, 0));

    struct Case
    {
        int index;
        dtStatus expected;
    };
    // Index 1 names a tile that is still loaded, so restoring has to take it out before adding the
    // baked one. Index 2 is just past the two entries and -1 lies before them.
    const Case cases[] = {{1, DT_SUCCESS}, {2, 0x80000000}, {-1, 0x80000000}};
    for (const Case& c : cases)
        EXPECT_EQ(mesh->restoreTile(set.data(), int(set.size()), c.index), c.expected) << c.index;
    EXPECT_EQ(mesh->getTileCount(), 2);
    const dtTileRef after = mesh->getTileRef(mesh->getTileAt(1, 0, 0));
    uint32_t saltBefore, saltAfter, slotBefore, slotAfter, poly;
    mesh->decodePolyId(before, saltBefore, slotBefore, poly);
    mesh->decodePolyId(after, saltAfter, slotAfter, poly);
    EXPECT_EQ(slotAfter, slotBefore);
    // The slot is unchanged but the salt goes from 1 to 2, so references into the replaced tile
    // stop being valid.
    EXPECT_EQ(saltAfter, saltBefore + 1);

    // The missing byte belongs to the last tile, while the call below asks for index 0, whose data
    // is complete. The whole set must therefore be checked before the resident tile is removed.
    std::vector<unsigned char> truncated(set.begin(), set.end() - 1);
    EXPECT_EQ(mesh->restoreTile(truncated.data(), int(truncated.size()), 0), 0x80000008u);
    EXPECT_EQ(mesh->getTileCount(), 2) << "a malformed set removes nothing";
}
