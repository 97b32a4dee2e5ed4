// The outside peer of the navigation tests and benchmarks: builds a level's tiles from a triangle
// soup with the Debian navigation library, sends each tile back field by field, and answers query
// batches on its own mesh. It runs as its own process because the library's symbols share the
// core's dt... names.

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/NavMesh/peer/NavPeerProtocol.h"

using namespace navpeer;

namespace
{
// Capacities of the answer buffers, which also bound each reply. The 256 polygons and 64 corners
// equal the limits on our side of the route comparison, so a long route is cut at the same place
// in both.
const int kMaxPath = 256;
const int kMaxCorners = 64;
const int kMaxSegments = 64;
const int kMaxNeighbours = 64;

// Owns the mesh and the query that the commands work on. Both pointers may still be null when it
// is destroyed, which the library's free functions accept.
struct Level
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Left at the library's defaults, which let every polygon with a flag pass; the batches share
    // it. A crowd uses its own filter instead.
    dtQueryFilter filter;
    // What the level was built from, for rebuilding its tiles.
    LevelPlan plan;
    float levelMin[3] = {}, levelMax[3] = {};
    ~Level()
    {
        // The query refers to the mesh, so it is freed first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// Six floats make a box, the minimum corner before the maximum; a shorter remainder is ignored.
// The constant true lets the call stand in the chain of build steps in buildTile.
bool markUnwalkableBoxes(rcContext& ctx, const std::vector<float>& boxes, rcCompactHeightfield& chf)
{
    for (size_t i = 0; i + 6 <= boxes.size(); i += 6)
        rcMarkBoxArea(&ctx, &boxes[i], &boxes[i + 3], RC_NULL_AREA, chf);
    return true;
}

// One tile's data, or none when its cell holds no walkable polygon.
std::vector<unsigned char> buildTile(const LevelPlan& plan, const float* levelMin, const float* levelMax, int tx,
                                     int ty)
{
    rcContext ctx(false);
    rcConfig cfg = {};
    cfg.cs = plan.cellSize;
    cfg.ch = plan.cellHeight;
    cfg.walkableSlopeAngle = plan.slopeDegrees;
    // World sizes become whole voxels. Height and radius round up and climb rounds down, so the
    // voxel agent is never smaller or more agile than the plan's. With a cell height of 0.2, for
    // instance, a climb of 0.5 becomes 2 voxels and not 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(plan.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(plan.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(plan.agentRadius / cfg.cs));
    // The longest border edge is 12 world units, expressed in cells; the two region areas below
    // count cells too.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = plan.tileCells;
    // The tile is built with a margin of neighbouring ground, so that erosion and region building
    // see past its edge and tiles meet cleanly there. The margin covers the agent's radius plus
    // three cells.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch * 1.0f;
    const float tileWorld = cfg.tileSize * cfg.cs;
    // ty runs along world z. With 32 cells of 0.5 and a radius of 0.5, a tile is 16 wide and its
    // border is 4 cells or 2 units, so tile 1 is built from 14 to 34 past the level's minimum.
    cfg.bmin[0] = levelMin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = levelMin[1];
    cfg.bmin[2] = levelMin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = levelMin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
    // Room above the highest surface, so its spans are not clipped off.
    cfg.bmax[1] = levelMax[1] + plan.agentHeight;
    cfg.bmax[2] = levelMin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;

    const int vertCount = static_cast<int>(plan.verts.size() / 3);
    const int triCount = static_cast<int>(plan.tris.size() / 3);
    // The library's own free function is the deleter, so each early return below releases what was
    // built so far.
    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(), rcFreeHeightField);
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return {};
    // Zero is the unwalkable area. The marking call writes only to triangles flat enough for the
    // slope, so steep ones keep it.
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, plan.verts.data(), vertCount, plan.tris.data(), triCount,
                            areas.data());
    // Walkable triangles take the area the plan gives them (RC_WALKABLE_AREA marks them first).
    for (int i = 0; i < triCount; ++i)
        if (areas[i] == RC_WALKABLE_AREA && i < static_cast<int>(plan.triAreas.size()))
            areas[i] = static_cast<unsigned char>(plan.triAreas[i] + 1);
    if (!rcRasterizeTriangles(&ctx, plan.verts.data(), vertCount, plan.tris.data(), areas.data(), triCount, *solid,
                              cfg.walkableClimb))
        return {};
    // The filters change which spans count as walkable, and the compact field below takes over
    // only walkable spans, so they have to run between rasterising and compaction.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                               rcFreeCompactHeightfield);
    // The order matters. Boxes are marked before the erosion so that the agent's radius is kept
    // clear of them too, and the regions grow from the distance field, which must therefore exist
    // first. The first step that fails ends the chain.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !markUnwalkableBoxes(ctx, plan.unwalkableBoxes, *chf) || !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return {};
    std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> contours(rcAllocContourSet(), rcFreeContourSet);
    // No contour means no ground in this cell, which gives an empty result and not a tile with
    // zero polygons.
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) || contours->nconts == 0)
        return {};
    std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh) || pmesh->npolys == 0)
        return {};
    std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> dmesh(rcAllocPolyMeshDetail(),
                                                                          rcFreePolyMeshDetail);
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return {};
    std::vector<unsigned short> flags(static_cast<size_t>(pmesh->npolys));
    for (int i = 0; i < pmesh->npolys; ++i)
    {
        // The plan's areas were stored one higher because 0 means unwalkable to the rasteriser;
        // this undoes it. Plan area 2 travels as 3, comes back as 2 and gets flag 4, so each area
        // has a flag bit of its own.
        pmesh->areas[i] = static_cast<unsigned char>(pmesh->areas[i] - 1);
        flags[i] = static_cast<unsigned short>(1u << pmesh->areas[i]);
    }

    // Parallel arrays with one entry per connection, except conVerts, which holds six floats for
    // each. Every tile is offered the whole list; the library stores a connection only in the tile
    // where it starts.
    std::vector<float> conVerts, conRad;
    std::vector<unsigned short> conFlags;
    std::vector<unsigned char> conAreas, conDir;
    std::vector<unsigned int> conIds;
    for (size_t i = 0; i < plan.offMesh.size(); ++i)
    {
        const OffMeshPlan& con = plan.offMesh[i];
        conVerts.insert(conVerts.end(), con.start, con.start + 3);
        conVerts.insert(conVerts.end(), con.end, con.end + 3);
        conRad.push_back(con.radius);
        // The same rule as for the ground polygons: the flag is the area's bit.
        conFlags.push_back(static_cast<unsigned short>(1u << con.area));
        conAreas.push_back(con.area);
        conDir.push_back(con.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        conIds.push_back(static_cast<unsigned int>(1000 + i));
    }

    // params only points into the meshes and arrays above, so they have to live until
    // dtCreateNavMeshData returns.
    dtNavMeshCreateParams params = {};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = flags.data();
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.offMeshConVerts = conVerts.data();
    params.offMeshConRad = conRad.data();
    params.offMeshConFlags = conFlags.data();
    params.offMeshConAreas = conAreas.data();
    params.offMeshConDir = conDir.data();
    params.offMeshConUserID = conIds.data();
    params.offMeshConCount = static_cast<int>(plan.offMesh.size());
    params.walkableHeight = plan.agentHeight;
    params.walkableRadius = plan.agentRadius;
    params.walkableClimb = plan.agentClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Taken from the polygon mesh and not from cfg, because the contour step has already cut the
    // border off these bounds.
    std::memcpy(params.bmin, pmesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, pmesh->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return {};
    // Copied out so that the library's buffer can be released here. Callers make another copy with
    // dtAlloc when a mesh is to own the bytes.
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    return out;
}

// Turns a tile that is already in the mesh into plain fields. It has to run after the neighbouring
// tiles were added, since links across a tile's edge exist only from then on.
PeerTile dumpTile(const dtNavMesh& mesh, const dtMeshTile& tile)
{
    const dtMeshHeader& h = *tile.header;
    PeerTile t;
    t.ref = mesh.getTileRef(&tile);
    headerFields(h, t);
    t.verts.assign(tile.verts, tile.verts + h.vertCount * 3);
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = tile.polys[i];
        t.polys.push_back(toPeerPoly(p));
        // The chain of links is flattened: each entry carries its polygon's index in place of the
        // next pointer, and the entries of one polygon keep their list order.
        for (unsigned int k = p.firstLink; k != DT_NULL_LINK; k = tile.links[k].next)
        {
            const dtLink& link = tile.links[k];
            t.links.push_back({static_cast<uint32_t>(i), link.ref, link.edge, link.side, link.bmin, link.bmax});
        }
    }
    for (int i = 0; i < h.detailMeshCount; ++i)
    {
        const dtPolyDetail& d = tile.detailMeshes[i];
        t.details.push_back({d.vertBase, d.triBase, d.vertCount, d.triCount});
    }
    t.detailVerts.assign(tile.detailVerts, tile.detailVerts + h.detailVertCount * 3);
    // Four bytes a triangle: three vertex indices and the edge flags.
    t.detailTris.assign(tile.detailTris, tile.detailTris + h.detailTriCount * 4);
    for (int i = 0; i < h.bvNodeCount; ++i)
        t.bvTree.push_back(convertNode<PeerBVNode>(tile.bvTree[i]));
    for (int i = 0; i < h.offMeshConCount; ++i)
        t.offMesh.push_back(toPeerOffMesh(tile.offMeshCons[i]));
    return t;
}

// The mesh of the parameters, empty; false when the library refuses them.
bool initMesh(Level& level, const MeshParams& mp)
{
    const dtNavMeshParams params = convertMeshParams<dtNavMeshParams>(mp);
    level.mesh = dtAllocNavMesh();
    // The mesh stays in the level even when init refuses the parameters, so the level's destructor
    // frees it in either case.
    return dtStatusSucceed(level.mesh->init(&params));
}

// Replaces the current level with one built from the plan on the channel. The reply is a success
// flag, the mesh parameters, the tile count and then the tiles.
void buildLevel(Channel& channel, std::unique_ptr<Level>& level)
{
    level = std::make_unique<Level>();
    level->plan = channel.readPlan();
    const LevelPlan& plan = level->plan;
    float* levelMin = level->levelMin;
    float* levelMax = level->levelMax;
    rcCalcBounds(plan.verts.data(), static_cast<int>(plan.verts.size() / 3), levelMin, levelMax);
    const float tileWorld = plan.tileCells * plan.cellSize;
    // Rounded up so that a partly covered last tile is included: a level 40 wide with tiles of 16
    // needs 3.
    const int tilesX = static_cast<int>(std::ceil((levelMax[0] - levelMin[0]) / tileWorld));
    const int tilesZ = static_cast<int>(std::ceil((levelMax[2] - levelMin[2]) / tileWorld));
    MeshParams mp = {{levelMin[0], levelMin[1], levelMin[2]}, tileWorld, tileWorld, plan.maxTiles, plan.maxPolys};
    bool ok = initMesh(*level, mp);
    for (int ty = 0; ok && ty < tilesZ; ++ty)
        for (int tx = 0; ok && tx < tilesX; ++tx)
        {
            std::vector<unsigned char> bytes = buildTile(plan, levelMin, levelMax, tx, ty);
            if (bytes.empty())
                continue;
            // DT_TILE_FREE_DATA makes the mesh release the bytes with dtFree, so they must come
            // from dtAlloc. The mesh takes ownership only when addTile succeeds; after a failure
            // they are freed here.
            unsigned char* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
            std::memcpy(data, bytes.data(), bytes.size());
            if (dtStatusFailed(level->mesh->addTile(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA, 0, nullptr)))
            {
                dtFree(data);
                ok = false;
            }
        }
    level->query = dtAllocNavMeshQuery();
    // The && keeps the query from being initialised on a mesh that failed. 2048 is the number of
    // search nodes it may use.
    ok = ok && dtStatusSucceed(level->query->init(level->mesh, 2048));
    // A failed build sends the same sequence with flag 0 and a tile count of 0, so the reader
    // needs no second format.
    channel.write(static_cast<uint32_t>(ok ? 1 : 0));
    channel.write(mp);
    const dtNavMesh& mesh = *level->mesh;
    // Slots without a header are unused. The tiles are gathered first because their number has to
    // be sent before them.
    std::vector<const dtMeshTile*> tiles;
    for (int i = 0; ok && i < mesh.getMaxTiles(); ++i)
        if (mesh.getTile(i)->header != nullptr)
            tiles.push_back(mesh.getTile(i));
    channel.write(static_cast<uint32_t>(tiles.size()));
    for (const dtMeshTile* tile : tiles)
        channel.writeTile(dumpTile(mesh, *tile));
    channel.flush();
}

// Measures replacing one tile again and again, each time with another box. The mesh keeps the last
// state, so later commands see the changed tile.
void timeTileRebuild(Channel& channel, Level& level)
{
    const int32_t tx = channel.read<int32_t>();
    const int32_t ty = channel.read<int32_t>();
    const std::vector<float> boxes = channel.readVector<float>();
    // A copy, so the boxes tried here do not enter the level's own plan; it is made before the
    // clock starts.
    LevelPlan plan = level.plan;
    const auto start = std::chrono::steady_clock::now();
    // Every six floats are one rebuild, not one more box in the same tile: 12 floats rebuild it
    // twice, and each box takes the place of the plan's boxes.
    for (size_t i = 0; i + 6 <= boxes.size(); i += 6)
    {
        plan.unwalkableBoxes.assign(boxes.begin() + static_cast<std::ptrdiff_t>(i),
                                    boxes.begin() + static_cast<std::ptrdiff_t>(i + 6));
        std::vector<unsigned char> bytes = buildTile(plan, level.levelMin, level.levelMax, tx, ty);
        // The old tile must go first, because the mesh refuses a second one at the same place. It
        // is removed even when the rebuilt cell has come out empty.
        if (const dtMeshTile* old = level.mesh->getTileAt(tx, ty, 0))
            level.mesh->removeTile(level.mesh->getTileRef(old), nullptr, nullptr);
        if (bytes.empty())
            continue;
        unsigned char* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
        std::memcpy(data, bytes.data(), bytes.size());
        if (dtStatusFailed(level.mesh->addTile(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA, 0, nullptr)))
            dtFree(data);
    }
    // Covers building, removing and adding for all the boxes together; the reply is that one total
    // in nanoseconds.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    channel.write(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    channel.flush();
}

// A tile given field by field, in the library's own layout: each section padded to four bytes.
std::vector<unsigned char> layOutTile(const PeerTile& t)
{
    // The sections are appended in the order in which addTile walks through the data, and the
    // header's counts are all it has to find them, so neither the order nor the padding may
    // change.
    dtMeshHeader h = {};
    h.magic = DT_NAVMESH_MAGIC;
    h.version = DT_NAVMESH_VERSION;
    setHeader(t, h);
    std::vector<unsigned char> out;
    auto append = [&out](const void* data, size_t size) {
        const size_t at = out.size();
        // Rounds the section up to four bytes and fills the gap with zeros, so 10 bytes take 12.
        out.resize(at + static_cast<size_t>(dtAlign4(static_cast<int>(size))), 0);
        // An empty vector may give a null pointer, which memcpy must not get even for size 0.
        if (size != 0)
            std::memcpy(out.data() + at, data, size);
    };
    append(&h, sizeof(h));
    append(t.verts.data(), t.verts.size() * sizeof(float));
    std::vector<dtPoly> polys;
    // The polygons start without links; addTile makes the connections itself.
    for (const PeerPoly& p : t.polys)
        polys.push_back(fromPeerPoly<dtPoly>(p, DT_NULL_LINK));
    append(polys.data(), polys.size() * sizeof(dtPoly));
    // Only the room is reserved, as addTile turns it into its free list. A negative count is taken
    // as 0 before the conversion to an unsigned size.
    const std::vector<dtLink> links(static_cast<size_t>(std::max(t.maxLinkCount, 0)), dtLink{});
    append(links.data(), links.size() * sizeof(dtLink));
    std::vector<dtPolyDetail> details;
    for (const PeerDetail& d : t.details)
        details.push_back({d.vertBase, d.triBase, static_cast<unsigned char>(d.vertCount),
                           static_cast<unsigned char>(d.triCount)});
    append(details.data(), details.size() * sizeof(dtPolyDetail));
    append(t.detailVerts.data(), t.detailVerts.size() * sizeof(float));
    append(t.detailTris.data(), t.detailTris.size());
    std::vector<dtBVNode> nodes;
    for (const PeerBVNode& n : t.bvTree)
        nodes.push_back(convertNode<dtBVNode>(n));
    append(nodes.data(), nodes.size() * sizeof(dtBVNode));
    std::vector<dtOffMeshConnection> cons;
    for (const PeerOffMesh& c : t.offMesh)
        cons.push_back(fromPeerOffMesh<dtOffMeshConnection>(c));
    append(cons.data(), cons.size() * sizeof(dtOffMeshConnection));
    return out;
}

// Replaces the current level with a mesh made from the sender's tiles. Unlike buildLevel it keeps
// no plan and answers with the success flag alone.
void loadTiles(Channel& channel, std::unique_ptr<Level>& level)
{
    const MeshParams mp = channel.read<MeshParams>();
    const uint32_t count = channel.read<uint32_t>();
    std::vector<PeerTile> tiles;
    // Every tile is read before the first is added, so a refused tile leaves the channel at the
    // start of the next command.
    for (uint32_t i = 0; i < count; ++i)
        tiles.push_back(channel.readTile());
    level = std::make_unique<Level>();
    bool ok = initMesh(*level, mp);
    for (const PeerTile& tile : tiles)
    {
        if (!ok)
            break;
        const std::vector<unsigned char> bytes = layOutTile(tile);
        unsigned char* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
        std::memcpy(data, bytes.data(), bytes.size());
        // Passing the tile's former reference asks for the same slot and salt, so polygon
        // references from the sender also hold in this mesh.
        if (dtStatusFailed(level->mesh->addTile(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA, tile.ref, nullptr)))
        {
            dtFree(data);
            ok = false;
        }
    }
    level->query = dtAllocNavMeshQuery();
    ok = ok && dtStatusSucceed(level->query->init(level->mesh, 2048));
    channel.write(static_cast<uint32_t>(ok ? 1 : 0));
    channel.flush();
}

// The plan's crowd on the level's mesh, each agent sent to its target, with what our crowd always
// runs switched on: anticipated turns, avoidance (the plan's preset), separation and the visibility
// and topology shortcuts. The query ranges are the library's customary multiples of the radius.
class PeerCrowd
{
public:
    PeerCrowd(Level& level, const CrowdPlan& plan) : m_crowd(dtAllocCrowd())
    {
        // The largest radius sizes the crowd's proximity grid and its search box for nearest
        // polygons, so it has to be known before init.
        float maxRadius = 0;
        for (const CrowdAgentPlan& a : plan.agents)
            maxRadius = std::max(maxRadius, a.radius);
        if (m_crowd == nullptr ||
            !m_crowd->init(std::max(1, static_cast<int>(plan.agents.size())), maxRadius, level.mesh))
            return;
        const CrowdAvoidancePlan& in = plan.avoidance;
        dtObstacleAvoidanceParams avoidance = {};
        avoidance.velBias = in.velBias;
        avoidance.weightDesVel = in.weightDesVel;
        avoidance.weightCurVel = in.weightCurVel;
        avoidance.weightSide = in.weightSide;
        avoidance.weightToi = in.weightToi;
        avoidance.horizTime = in.horizTime;
        avoidance.gridSize = 33; // the grid sampler's; the crowd samples adaptively
        avoidance.adaptiveDivs = in.divisions;
        avoidance.adaptiveRings = in.rings;
        avoidance.adaptiveDepth = in.depth;
        // Slot 0 is the one the agents use, because their zeroed parameters below leave
        // obstacleAvoidanceType and queryFilterType at 0. The same goes for filter 0 on the next
        // line.
        m_crowd->setObstacleAvoidanceParams(0, &avoidance);
        m_crowd->getEditableFilter(0)->setIncludeFlags(static_cast<unsigned short>(plan.includeFlags));
        for (const CrowdAgentPlan& a : plan.agents)
        {
            dtCrowdAgentParams p = {};
            p.radius = a.radius;
            p.height = a.height;
            p.maxAcceleration = a.maxAcceleration;
            p.maxSpeed = a.maxSpeed;
            // A radius of 0.5 makes an agent look 6 units around for neighbours and walls, and 15
            // units along its path for shortcuts.
            p.collisionQueryRange = a.radius * 12.0f;
            p.pathOptimizationRange = a.radius * 30.0f;
            p.separationWeight = 2.0f;
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                            DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
            const int index = m_crowd->addAgent(a.start, &p);
            // A refused agent keeps its place in the list with a negative index, so positions are
            // sent in the plan's order.
            m_agents.push_back(index);
            if (index < 0)
                continue;
            dtPolyRef ref = 0;
            float nearest[3];
            // The target is moved onto the mesh first. With no polygon in reach ref stays 0; the
            // library refuses such a request and the agent gets no target.
            m_crowd->getNavMeshQuery()->findNearestPoly(a.target, m_crowd->getQueryHalfExtents(),
                                                        m_crowd->getFilter(0), &ref, nearest);
            m_crowd->requestMoveTarget(index, ref, nearest);
        }
    }
    ~PeerCrowd() { dtFreeCrowd(m_crowd); }
    PeerCrowd(const PeerCrowd&) = delete;
    PeerCrowd& operator=(const PeerCrowd&) = delete;

    void step(float dt) { m_crowd->update(dt, nullptr); }
    void writePositions(Channel& channel)
    {
        // Writes three floats per agent without a count, so the reader has to know the number of
        // agents from its own plan.
        for (int index : m_agents)
        {
            // An agent that was not added is sent as three NaNs, which cannot be mistaken for a
            // position.
            const float nan = std::nanf("");
            const dtCrowdAgent* agent = index >= 0 ? m_crowd->getAgent(index) : nullptr;
            const float none[3] = {nan, nan, nan};
            channel.put(agent != nullptr ? agent->npos : none, sizeof(none));
        }
    }

private:
    dtCrowd* m_crowd;
    std::vector<int> m_agents;
};

// Runs a fresh crowd, so one run does not depend on another. Untimed, the reply is the positions
// after each step, 12 bytes an agent; timed, it is a single duration.
void crowdRun(Channel& channel, Level& level, bool timed)
{
    const CrowdPlan plan = channel.readCrowdPlan();
    PeerCrowd crowd(level, plan);
    // Warm-up steps are neither timed nor reported; they bring the crowd into motion first.
    for (int32_t step = 0; step < plan.warmUpSteps; ++step)
        crowd.step(plan.dt);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t step = 0; step < plan.steps; ++step)
    {
        crowd.step(plan.dt);
        // Left out of timed runs so that the measurement covers the crowd's updates and not the
        // writing.
        if (!timed)
            crowd.writePositions(channel);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (timed)
        channel.write(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    channel.flush();
}

// Each batch: read once, run (answering or not), so Time can repeat the run.
struct NearestBatch
{
    std::vector<NearestQuery> items;
    void read(Channel& c) { items = c.readVector<NearestQuery>(); }
    // answer is null in a timed run, where the query is still made but its result is dropped. The
    // other batches follow the same rule.
    void run(Level& level, Channel* answer)
    {
        for (const NearestQuery& q : items)
        {
            NearestAnswer a = {};
            a.status = level.query->findNearestPoly(q.centre, q.extents, &level.filter, &a.ref, a.point);
            if (answer != nullptr)
                answer->write(a);
        }
    }
};

struct PathBatch
{
    std::vector<PathQuery> items;
    void read(Channel& c) { items = c.readVector<PathQuery>(); }
    void run(Level& level, Channel* answer)
    {
        dtPolyRef path[kMaxPath];
        for (const PathQuery& q : items)
        {
            // Reset for each query, so one that finds nothing sends an empty list after its
            // status.
            int count = 0;
            const dtStatus status =
                level.query->findPath(q.startRef, q.endRef, q.start, q.end, &level.filter, path, &count, kMaxPath);
            if (answer != nullptr)
            {
                answer->write(status);
                answer->writeVector(std::vector<uint32_t>(path, path + count));
            }
        }
    }
};

struct StraightBatch
{
    std::vector<PathQuery> ends;
    std::vector<std::vector<uint32_t>> paths;
    void read(Channel& c)
    {
        ends = c.readVector<PathQuery>();
        paths.clear();
        // One corridor follows for each pair of ends, in the same order, so paths[i] belongs to
        // ends[i].
        for (size_t i = 0; i < ends.size(); ++i)
            paths.push_back(c.readVector<uint32_t>());
    }
    void run(Level& level, Channel* answer)
    {
        float points[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        dtPolyRef refs[kMaxCorners];
        for (size_t i = 0; i < ends.size(); ++i)
        {
            int count = 0;
            const dtStatus status =
                level.query->findStraightPath(ends[i].start, ends[i].end, paths[i].data(), static_cast<int>(paths[i].size()),
                                              points, flags, refs, &count, kMaxCorners);
            if (answer != nullptr)
            {
                std::vector<Corner> corners;
                // Joins the library's three parallel arrays into one record per corner: position,
                // flags and polygon reference.
                for (int k = 0; k < count; ++k)
                    corners.push_back({{points[k * 3], points[k * 3 + 1], points[k * 3 + 2]}, flags[k], refs[k]});
                answer->write(status);
                answer->writeVector(corners);
            }
        }
    }
};

struct RayBatch
{
    std::vector<RayQuery> items;
    void read(Channel& c) { items = c.readVector<RayQuery>(); }
    void run(Level& level, Channel* answer)
    {
        dtPolyRef path[kMaxPath];
        for (const RayQuery& q : items)
        {
            RayAnswer a = {};
            int count = 0;
            // The library sets t to the largest float when the ray reaches its end without hitting
            // a wall; otherwise t is the fraction of the way to the hit.
            a.status = level.query->raycast(q.startRef, q.start, q.end, &level.filter, &a.t, a.normal, path, &count,
                                            kMaxPath);
            if (answer != nullptr)
            {
                answer->write(a);
                answer->writeVector(std::vector<uint32_t>(path, path + count));
            }
        }
    }
};

struct MoveBatch
{
    std::vector<RayQuery> items;
    void read(Channel& c) { items = c.readVector<RayQuery>(); }
    void run(Level& level, Channel* answer)
    {
        dtPolyRef visited[kMaxPath];
        for (const RayQuery& q : items)
        {
            float result[3];
            int count = 0;
            const dtStatus status =
                level.query->moveAlongSurface(q.startRef, q.start, q.end, &level.filter, result, visited, &count, kMaxPath);
            if (answer != nullptr)
            {
                answer->write(status);
                // The end point goes out as three bare floats between the status and the list of
                // visited polygons, so the reader must take them in this order.
                answer->put(result, sizeof(result));
                answer->writeVector(std::vector<uint32_t>(visited, visited + count));
            }
        }
    }
};

struct WallBatch
{
    std::vector<uint32_t> refs;
    void read(Channel& c) { refs = c.readVector<uint32_t>(); }
    void run(Level& level, Channel* answer)
    {
        float segments[kMaxSegments * 6];
        dtPolyRef segmentRefs[kMaxSegments];
        for (uint32_t ref : refs)
        {
            int count = 0;
            // Because segmentRefs is passed, openings to neighbouring polygons are returned along
            // with the walls; a wall has reference 0.
            const dtStatus status =
                level.query->getPolyWallSegments(ref, &level.filter, segments, segmentRefs, &count, kMaxSegments);
            if (answer != nullptr)
            {
                std::vector<Segment> out;
                for (int k = 0; k < count; ++k)
                {
                    Segment s = {};
                    // Six floats a segment: its start point and then its end point.
                    std::memcpy(s.pos, &segments[k * 6], sizeof(s.pos));
                    s.ref = segmentRefs[k];
                    out.push_back(s);
                }
                answer->write(status);
                answer->writeVector(out);
            }
        }
    }
};

struct NeighbourhoodBatch
{
    std::vector<CircleQuery> items;
    void read(Channel& c) { items = c.readVector<CircleQuery>(); }
    void run(Level& level, Channel* answer)
    {
        dtPolyRef refs[kMaxNeighbours], parents[kMaxNeighbours];
        for (const CircleQuery& q : items)
        {
            int count = 0;
            // parents[k] is the polygon from which refs[k] was reached, and 0 for the starting
            // polygon. Both lists have the same length.
            const dtStatus status = level.query->findLocalNeighbourhood(q.ref, q.centre, q.radius, &level.filter, refs,
                                                                        parents, &count, kMaxNeighbours);
            if (answer != nullptr)
            {
                answer->write(status);
                answer->writeVector(std::vector<uint32_t>(refs, refs + count));
                answer->writeVector(std::vector<uint32_t>(parents, parents + count));
            }
        }
    }
};

// Reads the whole batch before the first answer is written, and flushes once at the end.
template <class Batch> void answer(Channel& channel, Level& level)
{
    Batch batch;
    batch.read(channel);
    batch.run(level, &channel);
    channel.flush();
}

// Reading is done before the clock starts and no answers are written, so only the queries are
// measured. The reply is the total over all repeats, not the time of one.
template <class Batch> void time(Channel& channel, Level& level, uint32_t repeats)
{
    Batch batch;
    batch.read(channel);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < repeats; ++i)
        batch.run(level, nullptr);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    channel.write(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    channel.flush();
}

// Runs `Handler<Batch>` for the batch type of a query command; false for any other command.
template <template <class> class Handler, class... Args> bool dispatch(uint32_t command, Args&&... args)
{
    // The arguments are passed on as lvalues, because the handlers take the channel and the level
    // by non-const reference.
    switch (command)
    {
    case Nearest: Handler<NearestBatch>::run(args...); return true;
    case FindPath: Handler<PathBatch>::run(args...); return true;
    case StraightPath: Handler<StraightBatch>::run(args...); return true;
    case Raycast: Handler<RayBatch>::run(args...); return true;
    case MoveAlongSurface: Handler<MoveBatch>::run(args...); return true;
    case WallSegments: Handler<WallBatch>::run(args...); return true;
    case Neighbourhood: Handler<NeighbourhoodBatch>::run(args...); return true;
    default: return false;
    }
}
// dispatch needs a class template as its handler and cannot take a function template, so this and
// Timed wrap the two functions above.
template <class Batch> struct Answer
{
    static void run(Channel& channel, Level& level) { answer<Batch>(channel, level); }
};
template <class Batch> struct Timed
{
    static void run(Channel& channel, Level& level, uint32_t repeats) { time<Batch>(channel, level, repeats); }
};
} // namespace

int main()
{
    // Commands and replies share these two streams as raw data, so anything else printed to
    // standard output would put the caller out of step.
    Channel channel(stdin, stdout);
    std::unique_ptr<Level> level;
    try
    {
        for (;;)
        {
            const uint32_t command = channel.read<uint32_t>();
            if (command == Quit)
                return 0;
            // Building and loading come before the null test because they are the commands that
            // create the level.
            if (command == BuildLevel)
            {
                buildLevel(channel, level);
                continue;
            }
            if (command == LoadTiles)
            {
                loadTiles(channel, level);
                continue;
            }
            // Nothing but Quit is possible without a level. The process ends with 2 here and on an
            // unknown command, since the length of the data that follows is not known and the next
            // command could not be found.
            if (level == nullptr)
                return 2;
            if (command == TimeTileRebuild)
            {
                timeTileRebuild(channel, *level);
                continue;
            }
            if (command == CrowdRun || command == TimeCrowdRun)
            {
                crowdRun(channel, *level, command == TimeCrowdRun);
                continue;
            }
            if (command == Time)
            {
                // Time wraps another query command: first its number, then the repeats, then the
                // batch exactly as the plain command would send it.
                const uint32_t inner = channel.read<uint32_t>();
                const uint32_t repeats = channel.read<uint32_t>();
                if (!dispatch<Timed>(inner, channel, *level, repeats))
                    return 2;
                continue;
            }
            if (!dispatch<Answer>(command, channel, *level))
                return 2;
        }
    }
    catch (const std::exception&)
    {
        // The caller closed the pipe.
        return 1;
    }
}
