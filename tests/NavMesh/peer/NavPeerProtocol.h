#pragma once
// What the navigation peer program and its callers say over a pipe: a command word, then its
// fields in host order. Plain types only: both the peer (with its own dt... types) and our side
// include this.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace navpeer
{
enum Command : uint32_t
{
    BuildLevel = 1,
    Nearest,
    FindPath,
    StraightPath,
    Raycast,
    MoveAlongSurface,
    WallSegments,
    Neighbourhood,
    // A batch run `repeats` times without answers; the reply is the time in nanoseconds.
    Time,
    Quit,
    // Mesh parameters and tiles (their links left out) in place of a built level: the peer lays each
    // tile out in its own format and adds it under the given reference; the reply is 1 when all load.
    LoadTiles,
    // Tile (x, y) of the built level rebuilt once per box of a list (min x, y, z, max x, y, z; the
    // box marked unwalkable before the walkable area is eroded) and swapped into the mesh each time,
    // as a user would re-bake a tile under a moving obstacle; the reply is the time in nanoseconds.
    TimeTileRebuild,
    // A crowd on the loaded tiles (CrowdPlan): the agents added at their starts, sent to their
    // targets and stepped; the reply is each step's positions, three floats an agent (NaN for one the
    // crowd did not take).
    CrowdRun,
    // The same crowd run without answers; the reply is the time of its steps alone (after the warm-up
    // steps) in nanoseconds.
    TimeCrowdRun,
};

struct OffMeshPlan
{
    float start[3];
    float end[3];
    float radius;
    uint8_t bidirectional;
    uint8_t area;
    uint8_t pad[2];
};

// One crowd agent: where it starts, where it is sent and its shape and pace.
struct CrowdAgentPlan
{
    float start[3];
    float target[3];
    float radius, height, maxAcceleration, maxSpeed;
};

// The avoidance preset every agent of a crowd run uses (samples per ring, rings and refinements of
// the adaptive pattern).
struct CrowdAvoidancePlan
{
    float velBias, weightDesVel, weightCurVel, weightSide, weightToi, horizTime;
    uint8_t divisions, rings, depth, pad;
};

struct CrowdPlan
{
    float dt = 0.1f;
    int32_t steps = 0;
    int32_t warmUpSteps = 0; // before the steps: neither answered nor timed
    uint32_t includeFlags = 1; // the agents' filter
    CrowdAvoidancePlan avoidance = {};
    std::vector<CrowdAgentPlan> agents;
};

// A triangle soup and how to build tiles from it.
struct LevelPlan
{
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;
    float agentClimb = 0.9f;
    float slopeDegrees = 45.0f;
    int32_t tileCells = 32;
    int32_t maxTiles = 64;
    int32_t maxPolys = 1024;
    std::vector<float> verts;
    std::vector<int32_t> tris;
    std::vector<uint8_t> triAreas; // one per triangle, below 16
    std::vector<OffMeshPlan> offMesh;
    // Boxes (min x, y, z, max x, y, z) marked unwalkable before erosion, as a footprint to carve.
    std::vector<float> unwalkableBoxes;
};

struct PeerPoly
{
    uint16_t verts[6];
    uint16_t neis[6];
    uint16_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint8_t type;
    uint8_t pad[3];
};

struct PeerDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint32_t vertCount;
    uint32_t triCount;
};

struct PeerBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};

struct PeerOffMesh
{
    float pos[6];
    float rad;
    uint32_t poly;
    uint32_t flags;
    uint32_t side;
    uint32_t userId;
};

// A link of polygon `poly` as the peer made it.
struct PeerLink
{
    uint32_t poly;
    uint32_t ref;
    uint8_t edge, side, bmin, bmax;
};

// One tile of the peer's mesh, field by field.
struct PeerTile
{
    uint32_t ref;
    int32_t x, y, layer;
    uint32_t userId;
    int32_t maxLinkCount;
    int32_t offMeshBase;
    float walkableHeight, walkableRadius, walkableClimb;
    float bmin[3], bmax[3];
    float bvQuantFactor;
    std::vector<float> verts;
    std::vector<PeerPoly> polys;
    std::vector<PeerDetail> details;
    std::vector<float> detailVerts;
    std::vector<uint8_t> detailTris; // four bytes a triangle: three indices and the edge flags
    std::vector<PeerBVNode> bvTree;
    std::vector<PeerOffMesh> offMesh;
    std::vector<PeerLink> links; // not part of the tile data: the peer's linking, to compare with
};

// Field-by-field conversions between these records and either side's own tile records, whose fields
// share their names (the types differ in widths and in what one side has more). First the header's
// own fields into the tile, and back, its counts from the tile's vector sizes.
template <class Header> void headerFields(const Header& h, PeerTile& t)
{
    t.x = h.x;
    t.y = h.y;
    t.layer = h.layer;
    t.userId = h.userId;
    t.maxLinkCount = h.maxLinkCount;
    t.offMeshBase = h.offMeshBase;
    t.walkableHeight = h.walkableHeight;
    t.walkableRadius = h.walkableRadius;
    t.walkableClimb = h.walkableClimb;
    std::memcpy(t.bmin, h.bmin, sizeof(t.bmin));
    std::memcpy(t.bmax, h.bmax, sizeof(t.bmax));
    t.bvQuantFactor = h.bvQuantFactor;
}
template <class Header> void setHeader(const PeerTile& t, Header& h)
{
    h.x = t.x;
    h.y = t.y;
    h.layer = t.layer;
    h.userId = t.userId;
    h.polyCount = static_cast<int32_t>(t.polys.size());
    h.vertCount = static_cast<int32_t>(t.verts.size() / 3);
    h.maxLinkCount = t.maxLinkCount;
    h.detailMeshCount = static_cast<int32_t>(t.details.size());
    h.detailVertCount = static_cast<int32_t>(t.detailVerts.size() / 3);
    h.detailTriCount = static_cast<int32_t>(t.detailTris.size() / 4);
    h.bvNodeCount = static_cast<int32_t>(t.bvTree.size());
    h.offMeshConCount = static_cast<int32_t>(t.offMesh.size());
    h.offMeshBase = t.offMeshBase;
    h.walkableHeight = t.walkableHeight;
    h.walkableRadius = t.walkableRadius;
    h.walkableClimb = t.walkableClimb;
    std::memcpy(h.bmin, t.bmin, sizeof(h.bmin));
    std::memcpy(h.bmax, t.bmax, sizeof(h.bmax));
    h.bvQuantFactor = t.bvQuantFactor;
}

struct MeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};

// Mesh parameters either way.
template <class Out, class In> Out convertMeshParams(const In& in)
{
    Out out = {};
    std::memcpy(out.orig, in.orig, sizeof(out.orig));
    out.tileWidth = in.tileWidth;
    out.tileHeight = in.tileHeight;
    out.maxTiles = in.maxTiles;
    out.maxPolys = in.maxPolys;
    return out;
}

template <class Poly> PeerPoly toPeerPoly(const Poly& p)
{
    PeerPoly out = {};
    std::memcpy(out.verts, p.verts, sizeof(out.verts));
    std::memcpy(out.neis, p.neis, sizeof(out.neis));
    out.flags = static_cast<uint16_t>(p.flags); // areas stay below 16: the peer's flags are 16-bit
    out.vertCount = p.vertCount;
    out.area = p.getArea();
    out.type = p.getType();
    return out;
}
// A polygon without links.
template <class Poly, class LinkIndex> Poly fromPeerPoly(const PeerPoly& in, LinkIndex nullLink)
{
    Poly p = {};
    p.firstLink = nullLink;
    std::memcpy(p.verts, in.verts, sizeof(p.verts));
    std::memcpy(p.neis, in.neis, sizeof(p.neis));
    p.flags = in.flags;
    p.vertCount = in.vertCount;
    p.setArea(in.area);
    p.setType(in.type);
    return p;
}

// A tree node either way.
template <class Out, class In> Out convertNode(const In& in)
{
    Out out = {};
    std::memcpy(out.bmin, in.bmin, sizeof(out.bmin));
    std::memcpy(out.bmax, in.bmax, sizeof(out.bmax));
    out.i = in.i;
    return out;
}

template <class Connection> PeerOffMesh toPeerOffMesh(const Connection& c)
{
    PeerOffMesh out = {};
    std::memcpy(out.pos, c.pos, sizeof(out.pos));
    out.rad = c.rad;
    out.poly = c.poly;
    out.flags = c.flags;
    out.side = c.side;
    out.userId = c.userId;
    return out;
}
// Without a cost override, which the peer's connections lack.
template <class Connection> Connection fromPeerOffMesh(const PeerOffMesh& in)
{
    Connection c = {};
    std::memcpy(c.pos, in.pos, sizeof(c.pos));
    c.rad = in.rad;
    c.poly = static_cast<decltype(c.poly)>(in.poly);
    c.flags = static_cast<decltype(c.flags)>(in.flags);
    c.side = static_cast<decltype(c.side)>(in.side);
    c.userId = in.userId;
    return c;
}

// Blocking reads and writes of plain values and vectors of them over two streams.
class Channel
{
public:
    Channel(FILE* in, FILE* out) : m_in(in), m_out(out) {}
    void put(const void* data, size_t size)
    {
        if (size != 0 && std::fwrite(data, 1, size, m_out) != size)
            throw std::runtime_error("navigation peer: write failed");
    }
    void get(void* data, size_t size)
    {
        if (size != 0 && std::fread(data, 1, size, m_in) != size)
            throw std::runtime_error("navigation peer: read failed");
    }
    template <class T> void write(const T& value) { put(&value, sizeof(T)); }
    template <class T> T read()
    {
        T value;
        get(&value, sizeof(T));
        return value;
    }
    template <class T> void writeVector(const std::vector<T>& values)
    {
        write(static_cast<uint32_t>(values.size()));
        put(values.data(), values.size() * sizeof(T));
    }
    template <class T> std::vector<T> readVector()
    {
        std::vector<T> values(read<uint32_t>());
        get(values.data(), values.size() * sizeof(T));
        return values;
    }
    void flush() { std::fflush(m_out); }

    void writePlan(const LevelPlan& plan)
    {
        write(plan.cellSize);
        write(plan.cellHeight);
        write(plan.agentHeight);
        write(plan.agentRadius);
        write(plan.agentClimb);
        write(plan.slopeDegrees);
        write(plan.tileCells);
        write(plan.maxTiles);
        write(plan.maxPolys);
        writeVector(plan.verts);
        writeVector(plan.tris);
        writeVector(plan.triAreas);
        writeVector(plan.offMesh);
        writeVector(plan.unwalkableBoxes);
    }
    LevelPlan readPlan()
    {
        LevelPlan plan;
        plan.cellSize = read<float>();
        plan.cellHeight = read<float>();
        plan.agentHeight = read<float>();
        plan.agentRadius = read<float>();
        plan.agentClimb = read<float>();
        plan.slopeDegrees = read<float>();
        plan.tileCells = read<int32_t>();
        plan.maxTiles = read<int32_t>();
        plan.maxPolys = read<int32_t>();
        plan.verts = readVector<float>();
        plan.tris = readVector<int32_t>();
        plan.triAreas = readVector<uint8_t>();
        plan.offMesh = readVector<OffMeshPlan>();
        plan.unwalkableBoxes = readVector<float>();
        return plan;
    }
    void writeCrowdPlan(const CrowdPlan& plan)
    {
        write(plan.dt);
        write(plan.steps);
        write(plan.warmUpSteps);
        write(plan.includeFlags);
        write(plan.avoidance);
        writeVector(plan.agents);
    }
    CrowdPlan readCrowdPlan()
    {
        CrowdPlan plan;
        plan.dt = read<float>();
        plan.steps = read<int32_t>();
        plan.warmUpSteps = read<int32_t>();
        plan.includeFlags = read<uint32_t>();
        plan.avoidance = read<CrowdAvoidancePlan>();
        plan.agents = readVector<CrowdAgentPlan>();
        return plan;
    }
    void writeTile(const PeerTile& t)
    {
        write(t.ref);
        write(t.x);
        write(t.y);
        write(t.layer);
        write(t.userId);
        write(t.maxLinkCount);
        write(t.offMeshBase);
        write(t.walkableHeight);
        write(t.walkableRadius);
        write(t.walkableClimb);
        put(t.bmin, sizeof(t.bmin));
        put(t.bmax, sizeof(t.bmax));
        write(t.bvQuantFactor);
        writeVector(t.verts);
        writeVector(t.polys);
        writeVector(t.details);
        writeVector(t.detailVerts);
        writeVector(t.detailTris);
        writeVector(t.bvTree);
        writeVector(t.offMesh);
        writeVector(t.links);
    }
    PeerTile readTile()
    {
        PeerTile t;
        t.ref = read<uint32_t>();
        t.x = read<int32_t>();
        t.y = read<int32_t>();
        t.layer = read<int32_t>();
        t.userId = read<uint32_t>();
        t.maxLinkCount = read<int32_t>();
        t.offMeshBase = read<int32_t>();
        t.walkableHeight = read<float>();
        t.walkableRadius = read<float>();
        t.walkableClimb = read<float>();
        get(t.bmin, sizeof(t.bmin));
        get(t.bmax, sizeof(t.bmax));
        t.bvQuantFactor = read<float>();
        t.verts = readVector<float>();
        t.polys = readVector<PeerPoly>();
        t.details = readVector<PeerDetail>();
        t.detailVerts = readVector<float>();
        t.detailTris = readVector<uint8_t>();
        t.bvTree = readVector<PeerBVNode>();
        t.offMesh = readVector<PeerOffMesh>();
        t.links = readVector<PeerLink>();
        return t;
    }

private:
    FILE* m_in;
    FILE* m_out;
};

// The query records, the same on both sides.
struct NearestQuery
{
    float centre[3];
    float extents[3];
};
struct NearestAnswer
{
    uint32_t status;
    uint32_t ref;
    float point[3];
};
struct PathQuery
{
    uint32_t startRef, endRef;
    float start[3], end[3];
};
struct RayQuery
{
    uint32_t startRef;
    float start[3], end[3];
};
struct RayAnswer
{
    uint32_t status;
    float t;
    float normal[3];
};
struct CircleQuery
{
    uint32_t ref;
    float centre[3];
    float radius;
};
struct Corner
{
    float pos[3];
    uint32_t flag;
    uint32_t ref;
};
struct Segment
{
    float pos[6];
    uint32_t ref;
};
} // namespace navpeer
