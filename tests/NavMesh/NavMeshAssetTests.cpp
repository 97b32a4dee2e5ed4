// The NavMesh asset: its stored form and type tree, building the run-time mesh, query and height
// source from it, refusing bad blobs, and the height source against a stand-in terrain.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "tests/NavMesh/NavTestTiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManagerTestSupport.h"

namespace ovrintest
{
namespace
{
using navtest::buildSet;
using navtest::buildTile;
using navtest::gridParams;
using navtest::tileBytes;
using navtest::TileSpec;

// Two tiles side by side, as an "MSET" blob.
std::vector<unsigned char> TwoTileSet(uint32_t headerFlags = 0)
{
    TileSpec west, east;
    west.headerFlags = east.headerFlags = headerFlags;
    east.x = 1;
    // With 64 polygons a tile, a reference holds the polygon in its low 6 bits, the tile slot in
    // the 2 bits above and the salt from bit 8 on. So 1u << 8 is slot 0 with salt 1, and adding 1u
    // << 6 makes it slot 1.
    return buildSet(gridParams(4, 64), {{1u << 8, tileBytes(buildTile(west))}, {1u << 8 | 1u << 6, tileBytes(buildTile(east))}});
}

// The stored form: the name, the blob as a count and bytes padded to 4, then the heightmaps.
std::vector<uint8_t> Stored(const std::string& name, const std::vector<unsigned char>& blob,
                            const std::vector<Vector3f>& heightmapPositions = {})
{
    ByteFixture bytes;
    bytes.String(name).String(std::string(blob.begin(), blob.end())).Int(static_cast<int32_t>(heightmapPositions.size()));
    // A heightmap takes 20 bytes: three floats of position, then the two ints of an object
    // reference, both 0 here, so the stored entry names no terrain.
    for (const Vector3f& p : heightmapPositions)
        bytes.Float(p.x).Float(p.y).Float(p.z).Int(0).Int(0);
    return bytes.Bytes();
}

// A terrain of height `height` over x, z in [0, 10) of its origin, for any object it is given.
class StandInTerrain : public ITerrainManager
{
public:
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& origin, const Vector3f& point,
                               float& h) const override
    {
        // The ranges are half open: with the origin at 0, x = 0 has a height and x = 10 has none.
        // On a miss h is left as the caller passed it, and only the return value tells.
        if (terrainData == nullptr || point.x < origin.x || point.x >= origin.x + 10 || point.z < origin.z ||
            point.z >= origin.z + 10)
            return false;
        // The height is measured from the heightmap's own origin, so an origin at y = 2 with
        // height 3 gives 5.
        h = origin.y + height;
        return true;
    }
    float height = 0.0f;
};

// Gives each test an empty NavMesh asset that the fixture owns. Tests fill it from stored bytes
// followed by AfterLoad, or with SetMeshData followed by Create or by loading settings that name
// it.
class NavMeshAssetTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Asset = CreateObjectFromCode<NavMesh>();
    }
    void TearDown() override
    {
        // The terrain manager a test registers is a local of its body and is gone by now, so the
        // global pointer is cleared before anything else is torn down.
        SetITerrainManager(nullptr);
        Object::DeleteObject(m_Asset);
        ManagerTest::TearDown();
    }
    NavMesh* m_Asset = nullptr;
};
} // namespace

TEST_F(NavMeshAssetTest, TheStoredFormRoundTripsAndLoadingBuildsTheMesh)
{
    const std::vector<unsigned char> blob = TwoTileSet();
    const std::vector<uint8_t> stored = Stored("Level", blob);
    LoadFromBytes(*m_Asset, stored);
    EXPECT_EQ(m_Asset->GetMeshData(), std::vector<uint8_t>(blob.begin(), blob.end()));
    EXPECT_EQ(SaveToBytes(*m_Asset), stored);
    // The reader fills the fields; AfterLoad, called after it, turns the blob into the mesh, the
    // query and, where one is called for, the height source.
    m_Asset->AfterLoad(0);
    ASSERT_NE(m_Asset->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(m_Asset->GetInternalNavMesh()->getTileCount(), 2);
    ASSERT_NE(m_Asset->GetNavMeshQuery(), nullptr);
    // The query must be bound to this very mesh: Cleanup drops the two together, and a query left
    // on an older mesh would search freed memory.
    EXPECT_EQ(m_Asset->GetNavMeshQuery()->getAttachedNavMesh(), m_Asset->GetInternalNavMesh());
    EXPECT_EQ(m_Asset->GetHeightMeshQuery(), nullptr) << "no height mesh and no terrains";

    m_Asset->Cleanup();
    EXPECT_EQ(m_Asset->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(m_Asset->GetNavMeshQuery(), nullptr);
}

TEST_F(NavMeshAssetTest, TheTypeTreeDescribesTheBlobAndTheHeightmaps)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(*m_Asset, tree, 0);
    EXPECT_EQ(tree.m_Type, "NavMesh");
    std::vector<const TypeTreeNode*> fields;
    for (const TypeTreeNode& child : tree.m_Children)
        fields.push_back(&child);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->m_Name, "m_Name");
    EXPECT_EQ(fields[1]->m_Name, "m_MeshData");
    EXPECT_EQ(fields[1]->m_Type, "vector");
    // A blob of bytes can end anywhere, so the field carries the align flag; without it the
    // heightmap count that follows could start off a multiple of 4, and a reader guided by the
    // tree would lose its place.
    EXPECT_NE(fields[1]->m_MetaFlags & kMetaAlignAfter, 0u);
    EXPECT_EQ(fields[1]->m_Children.front().m_Children.back().m_Type, "UInt8");
    EXPECT_EQ(fields[2]->m_Name, "m_Heightmaps");
    const TypeTreeNode& element = fields[2]->m_Children.front().m_Children.back();
    EXPECT_EQ(element.m_Type, "HeightmapData");
    ASSERT_EQ(element.m_Children.size(), 2u);
    EXPECT_EQ(element.m_Children.front().m_Name, "position");
    EXPECT_EQ(element.m_Children.front().m_Type, "Vector3f");
    EXPECT_NE(element.m_Children.front().m_MetaFlags & 0x200000u, 0u);
    EXPECT_EQ(element.m_Children.back().m_Name, "terrainData");
    EXPECT_EQ(element.m_Children.back().m_Type, "PPtr<Object>");
}

TEST_F(NavMeshAssetTest, BadBlobsLeaveNoMeshAndSaySo)
{
    std::vector<unsigned char> blob = TwoTileSet();
    std::vector<unsigned char> badMagic = blob;
    badMagic[0] ^= 0xff;
    std::vector<unsigned char> truncated(blob.begin(), blob.end() - 9);
    std::vector<unsigned char> badTile = blob;
    badTile[sizeof(dtNavMeshSetHeader) + sizeof(dtNavMeshTileHeader) + 4] = 99; // the first tile's version
    const std::vector<unsigned char> noTiles = buildSet(gridParams(4, 64), {});
    struct Case
    {
        const char* name;
        std::vector<unsigned char> blob;
        // Whether the failure message is expected. Having nothing to build, as with no bytes or a
        // set of zero tiles, leaves no mesh but is not an error.
        bool logged;
    };
    const Case cases[] = {
        {"wrong magic", badMagic, true},
        {"truncated", truncated, true},
        {"a tile of another version", badTile, true},
        {"a few bytes", {1, 2, 3}, true},
        {"empty", {}, false},
        {"a set without tiles", noTiles, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        m_Asset->SetMeshData(c.blob.data(), c.blob.size());
        m_Asset->Create();
        EXPECT_EQ(m_Asset->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(m_Asset->GetNavMeshQuery(), nullptr);
        EXPECT_EQ(log.HasMessageContaining("Creating NavMesh failed"), c.logged);
    }
}

TEST_F(NavMeshAssetTest, TruncatedStoredAssetsLoadNoMeshFromACutBlob)
{
    const std::vector<unsigned char> blob = TwoTileSet();
    // One heightmap puts 24 bytes after the blob, a count of 4 and an entry of 20, so a cut can
    // also fall behind a complete blob.
    const std::vector<uint8_t> whole = Stored("Level", blob, {Vector3f(1, 2, 3)});
    // The name has 5 characters and is padded to 8, so the blob's bytes begin at 16.
    const size_t blobStart = 4 + 8 + 4; // the name's length and bytes, the blob's count
    struct Case
    {
        const char* name;
        size_t size;
        bool mesh;
    };
    // What decides is whether the blob arrived whole. A cut 6 bytes before the end falls in the
    // reference of the only heightmap, and the mesh is still built; a blob short by a single byte
    // gives none.
    const Case cases[] = {
        {"nothing", 0, false},
        {"inside the name", 6, false},
        {"inside the blob's count", blobStart - 2, false},
        {"after the blob's count", blobStart, false},
        {"inside the set header", blobStart + 20, false},
        {"inside the first tile", blobStart + 200, false},
        {"one byte short of the blob", blobStart + blob.size() - 1, false},
        {"inside the heightmaps", whole.size() - 6, true},
        {"whole", whole.size(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // A heap copy of exactly the cut, so a read past it is caught.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
        ReadObjectFromBuffer(*m_Asset, cut.data(), cut.size(), 0);
        m_Asset->AfterLoad(0);
        EXPECT_EQ(m_Asset->GetInternalNavMesh() != nullptr, c.mesh);
        if (!c.mesh)
            EXPECT_EQ(m_Asset->GetNavMeshQuery(), nullptr);
    }
}

TEST_F(NavMeshAssetTest, AHeightSourceComesWithAHeightMeshOrTerrains)
{
    struct Case
    {
        const char* name;
        uint32_t headerFlags;
        bool heightmap;
        bool source;
    };
    const Case cases[] = {
        {"neither", 0, false, false},
        {"height mesh", DT_TILE_HEIGHT_MESH, false, true},
        {"terrain", 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> blob = TwoTileSet(c.headerFlags);
        m_Asset->SetMeshData(blob.data(), blob.size());
        m_Asset->GetHeightmaps().clear();
        if (c.heightmap)
            m_Asset->GetHeightmaps().push_back({});
        // The heightmap pushed above is a default one with no terrain set, and it is enough:
        // having an entry brings the source, whether or not a terrain can be found for it.
        m_Asset->Create();
        ASSERT_NE(m_Asset->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(m_Asset->GetHeightMeshQuery() != nullptr, c.source);
        // The offset is 1.05 times the tiles' climb of 0.5, that is 0.525; it lifts the query
        // point before heights are compared.
        if (c.source)
            EXPECT_FLOAT_EQ(m_Asset->GetHeightMeshQuery()->GetVerticalOffset(), 1.05f * 0.5f) << "1.05 x climb";
    }
}

TEST_F(NavMeshAssetTest, HeightsComeFromTheNearerOfHeightMeshAndTerrain)
{
    // A height-mesh tile at height 0 (its detail triangles are the polygons' fans) and a terrain.
    const std::vector<unsigned char> blob = TwoTileSet(DT_TILE_HEIGHT_MESH);
    m_Asset->SetMeshData(blob.data(), blob.size());
    // An object of another class serves as terrain data, since StandInTerrain only tests the
    // pointer for null.
    NavMeshLayers* terrainObject = CreateObjectFromCode<NavMeshLayers>();
    HeightmapData heightmap;
    heightmap.position = Vector3f(0, 0, 0);
    heightmap.terrainData = PPtr<Object>(terrainObject);
    m_Asset->GetHeightmaps().push_back(heightmap);
    m_Asset->Create();
    const HeightMeshQuery* source = m_Asset->GetHeightMeshQuery();
    ASSERT_NE(source, nullptr);
    const dtMeshTile* tile = m_Asset->GetInternalNavMesh()->getTile(0);
    const dtPoly* poly = &tile->polys[0];
    StandInTerrain terrain;
    SetITerrainManager(&terrain);

    struct Case
    {
        const char* name;
        float terrainHeight;
        float pos[3];
        dtStatus status;
        float height;
    };
    const float offset = 1.05f * 0.5f;
    // With y = 0 lifted to 0.525, a terrain at 3.0 is 2.475 away and the mesh at 0 only 0.525, so
    // the mesh wins; a terrain at 0.4 is 0.125 away and wins itself. On a tie the terrain is
    // taken.
    const Case cases[] = {
        // Raised by the offset the point is at 0.525: the mesh (0) and a terrain at 1.05 are as far.
        {"equally far: the terrain", 2 * offset, {2, 0, 2}, DT_SUCCESS, 2 * offset},
        {"the mesh nearer", 3.0f, {2, 0, 2}, DT_SUCCESS, 0.0f},
        {"the terrain nearer", 0.4f, {2, 0, 2}, DT_SUCCESS, 0.4f},
        // Outside the terrain and off the polygon: neither source, the height stays y.
        {"neither", 0.0f, {-3, 7, 20}, DT_FAILURE, 7.0f},
        // Just past the polygon's edge at x = 0 (u slightly negative) still counts for the mesh.
        {"on the edge", 3.0f, {-0.00001f, 0, 2}, DT_SUCCESS, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        terrain.height = c.terrainHeight;
        // A value no case expects, so a call that leaves h unwritten shows up. Even the failing
        // case must write it, with the point's own y of 7.
        float h = -99;
        EXPECT_EQ(source->getHeight(tile, poly, c.pos, &h), c.status);
        EXPECT_FLOAT_EQ(h, c.height);
    }
    // Without the terrain module only the mesh answers.
    SetITerrainManager(nullptr);
    const float pos[3] = {2, 0, 2};
    float h = -99;
    EXPECT_EQ(source->getHeight(tile, poly, pos, &h), DT_SUCCESS);
    EXPECT_FLOAT_EQ(h, 0.0f);
    Object::DeleteObject(terrainObject);
}
} // namespace ovrintest

namespace ovrintest
{
TEST_F(NavMeshAssetTest, TheSettingsNameTheAssetAndLoadingThemBuildsItsMesh)
{
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    EXPECT_EQ(settings->GetNavMesh(), nullptr) << "made with no asset";
    EXPECT_EQ(settings->GetInternalNavMesh(), nullptr);
    EXPECT_FALSE(settings->SetOffMeshConnectionActive(1, true)) << "no mesh: nothing to act on";
    SetGameManagerSlot(kNavMeshSettingsSlot, settings);
    EXPECT_EQ(GetNavMeshSettings(), settings);
    EXPECT_EQ(GetManagerSlotClassID(kNavMeshSettingsSlot), 196);

    // A level with a jump: loading the settings builds the asset's mesh, and the helpers reach it.
    const navtest::JumpTiles tiles = navtest::jumpTiles();
    const std::vector<unsigned char> blob =
        buildSet(gridParams(4, 64), {{1u << 8, tileBytes(buildTile(tiles.west))}, {1u << 8 | 1u << 6, tileBytes(buildTile(tiles.east))}});
    m_Asset->SetMeshData(blob.data(), blob.size());
    // Nothing calls AfterLoad or Create on the asset itself in this test; loading the settings has
    // to build the mesh, and both then hand out the same one.
    settings->SetNavMesh(m_Asset);
    settings->AfterLoad(0);
    ASSERT_NE(settings->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(settings->GetInternalNavMesh(), m_Asset->GetInternalNavMesh());
    // Salt 1, tile slot 0, polygon 4. Off-mesh polygons follow the ground ones, so the index 1
    // used further down names a ground polygon and is refused.
    const dtPolyRef jump = (1u << 8) | 4;
    const uint32_t changes = settings->GetInternalNavMesh()->getChangeCounter();
    EXPECT_TRUE(settings->SetOffMeshConnectionUserID(jump, 42));
    EXPECT_TRUE(settings->SetOffMeshConnectionCostModifier(jump, -5.0f));
    EXPECT_TRUE(settings->SetOffMeshConnectionActive(jump, false));
    EXPECT_FALSE(settings->SetOffMeshConnectionActive((1u << 8) | 1, false)) << "a ground polygon";
    uint32_t id = 0;
    settings->GetInternalNavMesh()->getOffMeshConnectionUserID(jump, &id);
    EXPECT_EQ(id, 42u);
    const dtOffMeshConnection* con = nullptr;
    const dtPoly* poly = nullptr;
    settings->GetInternalNavMesh()->getOffMeshConnectionByRef(jump, &con, &poly);
    // A negative modifier is not kept as given: the -5 passed in above is stored as -1.
    EXPECT_EQ(con->costModifier, -1.0f);
    // Setting the user ID does not count as a change, nor does the refused call on the ground
    // polygon, so three successful calls raise the counter by 2.
    EXPECT_EQ(settings->GetInternalNavMesh()->getChangeCounter(), changes + 2) << "the cost and the switch";

    // The stored form: the asset reference.
    TypeTreeNode tree;
    GenerateObjectTypeTree(*settings, tree, 0);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_NavMesh");
    EXPECT_EQ(tree.m_Children.front().m_Type, "PPtr<NavMesh>");
    // The fixture's tear-down destroys the manager in its slot.
}

TEST_F(NavMeshAssetTest, TheNavigationManagerWalksTheLoadedMeshUntilItIsRebuiltOrUnloaded)
{
    NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(manager, nullptr);
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    SetGameManagerSlot(kNavMeshSettingsSlot, settings);
    const std::vector<unsigned char> blob = TwoTileSet();
    m_Asset->SetMeshData(blob.data(), blob.size());
    settings->SetNavMesh(m_Asset);
    settings->AfterLoad(0);
    ASSERT_TRUE(manager->HasNavMesh());
    EXPECT_EQ(manager->GetInternalNavMesh(), m_Asset->GetInternalNavMesh());

    // A rebuild frees the mesh the crowd walks: the crowd goes first; loading sets it up again.
    m_Asset->Create();
    // The manager let go of the mesh when the asset was rebuilt and did not pick up the new one by
    // itself; the settings must be loaded again for that.
    EXPECT_FALSE(manager->HasNavMesh());
    settings->AfterLoad(0);
    EXPECT_EQ(manager->GetInternalNavMesh(), m_Asset->GetInternalNavMesh());
    // Settings without an asset leave no crowd; so does their unloading.
    settings->SetNavMesh(nullptr);
    settings->AfterLoad(0);
    EXPECT_FALSE(manager->HasNavMesh());
    settings->SetNavMesh(m_Asset);
    settings->AfterLoad(0);
    ASSERT_TRUE(manager->HasNavMesh());
    // The slot is emptied before the delete, so neither a lookup of the settings nor the fixture's
    // tear-down meets a destroyed object.
    SetGameManagerSlot(kNavMeshSettingsSlot, nullptr);
    Object::DeleteObject(settings);
    EXPECT_FALSE(manager->HasNavMesh());
}
} // namespace ovrintest
