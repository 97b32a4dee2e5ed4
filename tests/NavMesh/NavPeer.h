#pragma once
// The outside peer for the navigation tests: its program started on pipes, the levels it builds
// from generated triangle soups, and the adapter that re-encodes its tiles field by field into
// "DNAV" tiles and an "MSET" set for the core.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "tests/NavMesh/NavTestTiles.h"
#include "tests/NavMesh/peer/NavPeerProtocol.h"

extern char** environ;

namespace navtest
{
// The peer program, running while this object lives.
class PeerProcess
{
public:
    explicit PeerProcess(const char* path)
    {
        // A peer that died must fail a read, not end the test with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        int toPeer[2], fromPeer[2];
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
            throw std::runtime_error("navigation peer: no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        posix_spawn_file_actions_addclose(&actions, toPeer[1]);
        posix_spawn_file_actions_addclose(&actions, fromPeer[0]);
        char* argv[] = {const_cast<char*>(path), nullptr};
        const int spawned = posix_spawn(&m_pid, path, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toPeer[0]);
        close(fromPeer[1]);
        if (spawned != 0)
        {
            close(toPeer[1]);
            close(fromPeer[0]);
            throw std::runtime_error(std::string("navigation peer: cannot start ") + path);
        }
        m_out = fdopen(toPeer[1], "wb");
        m_in = fdopen(fromPeer[0], "rb");
        m_channel = std::make_unique<navpeer::Channel>(m_in, m_out);
    }
    ~PeerProcess()
    {
        try
        {
            m_channel->write(static_cast<uint32_t>(navpeer::Quit));
            m_channel->flush();
        }
        catch (const std::exception&)
        {
        }
        std::fclose(m_out);
        std::fclose(m_in);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    navpeer::Channel& channel() { return *m_channel; }

private:
    pid_t m_pid = 0;
    FILE* m_out = nullptr;
    FILE* m_in = nullptr;
    std::unique_ptr<navpeer::Channel> m_channel;
};

// Triangle soups for the peer to build.
struct SoupBuilder
{
    navpeer::LevelPlan plan;

    int vertex(float x, float y, float z)
    {
        plan.verts.insert(plan.verts.end(), {x, y, z});
        return static_cast<int>(plan.verts.size() / 3) - 1;
    }
    // a, b, c, d in order round the quad; up-facing when they run from -z to +z on the -x side.
    void quad(const float* a, const float* b, const float* c, const float* d, uint8_t area)
    {
        const int ia = vertex(a[0], a[1], a[2]), ib = vertex(b[0], b[1], b[2]);
        const int ic = vertex(c[0], c[1], c[2]), id = vertex(d[0], d[1], d[2]);
        plan.tris.insert(plan.tris.end(), {ia, ib, ic, ia, ic, id});
        plan.triAreas.insert(plan.triAreas.end(), {area, area});
    }
    // A horizontal walkable rectangle at height y.
    void floor(float x0, float z0, float x1, float z1, float y, uint8_t area = 0)
    {
        const float a[3] = {x0, y, z0}, b[3] = {x0, y, z1}, c[3] = {x1, y, z1}, d[3] = {x1, y, z0};
        quad(a, b, c, d, area);
    }
    // A ramp along +x from height y0 at x0 to y1 at x1.
    void ramp(float x0, float z0, float x1, float z1, float y0, float y1, uint8_t area = 0)
    {
        const float a[3] = {x0, y0, z0}, b[3] = {x0, y0, z1}, c[3] = {x1, y1, z1}, d[3] = {x1, y1, z0};
        quad(a, b, c, d, area);
    }
    // A closed box: its walls cut the floor, its top is a walkable surface of its own.
    void box(float x0, float y0, float z0, float x1, float y1, float z1, uint8_t topArea = 0)
    {
        floor(x0, z0, x1, z1, y1, topArea);
        const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                               {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
        const int sides[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (const auto& s : sides)
            quad(p[s[0]], p[s[1]], p[s[2]], p[s[3]], 0);
    }
    void offMesh(const float* start, const float* end, bool bidirectional, uint8_t area)
    {
        navpeer::OffMeshPlan con = {};
        std::memcpy(con.start, start, sizeof(con.start));
        std::memcpy(con.end, end, sizeof(con.end));
        con.radius = 0.6f;
        con.bidirectional = bidirectional ? 1 : 0;
        con.area = area;
        plan.offMesh.push_back(con);
    }
};

// The test level: a floor of 4 x 4 tiles with pillars, a ramp within climb up to a platform over
// part of the floor (two storeys), a drop from the platform and a diagonal jump between pillars.
inline navpeer::LevelPlan testLevel()
{
    SoupBuilder soup;
    const float size = 4 * 32 * 0.3f; // 4 tiles of 32 cells
    soup.floor(0, 0, size, size, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const float x = 6.0f + i * 9.0f, z = 6.0f + j * 9.0f;
            if (i == 2 && j == 2)
                continue;
            soup.box(x, -0.5f, z, x + 1.6f, 1.5f, z + 1.6f);
        }
    // The platform (area 1) over x 26-38, z 26-38 at y 3, reached by a ramp (area 2) along +x.
    soup.box(26.0f, 2.8f, 26.0f, size, 3.0f, size, 1);
    soup.ramp(16.0f, 30.0f, 26.0f, 33.0f, 0.0f, 3.0f, 2);
    const float dropTop[3] = {30.0f, 3.0f, 27.0f}, dropFoot[3] = {30.0f, 0.0f, 24.0f};
    soup.offMesh(dropTop, dropFoot, false, 3);
    const float jumpA[3] = {4.0f, 0.0f, 4.0f}, jumpB[3] = {10.0f, 0.0f, 10.0f};
    soup.offMesh(jumpA, jumpB, true, 4);
    soup.plan.maxTiles = 16;
    soup.plan.maxPolys = 1024;
    return soup.plan;
}

struct PeerLevel
{
    bool built = false;
    navpeer::MeshParams params = {};
    std::vector<navpeer::PeerTile> tiles;
};

inline PeerLevel buildPeerLevel(PeerProcess& peer, const navpeer::LevelPlan& plan)
{
    navpeer::Channel& c = peer.channel();
    c.write(static_cast<uint32_t>(navpeer::BuildLevel));
    c.writePlan(plan);
    c.flush();
    PeerLevel level;
    level.built = c.read<uint32_t>() != 0;
    level.params = c.read<navpeer::MeshParams>();
    const uint32_t count = c.read<uint32_t>();
    for (uint32_t i = 0; i < count; ++i)
        level.tiles.push_back(c.readTile());
    return level;
}

// The peer's tile as a "DNAV" tile: 32-bit polygon flags, detail triangles of 16-bit indices, no
// cost overrides, a zero flags word.
inline std::vector<unsigned char> toNavTile(const navpeer::PeerTile& t)
{
    dtMeshHeader h = {};
    h.magic = DT_NAVMESH_MAGIC;
    h.version = DT_NAVMESH_VERSION;
    navpeer::setHeader(t, h);
    const TileLayout l = layoutOf(h);
    std::vector<unsigned char> out(l.end, 0);
    std::memcpy(out.data(), &h, sizeof(h));
    auto put = [&](size_t at, size_t index, const auto& record) {
        std::memcpy(out.data() + at + index * sizeof(record), &record, sizeof(record));
    };
    auto copyFloats = [&](size_t at, const std::vector<float>& values) {
        if (!values.empty())
            std::memcpy(out.data() + at, values.data(), values.size() * sizeof(float));
    };
    copyFloats(l.verts, t.verts);
    for (size_t i = 0; i < t.polys.size(); ++i)
        put(l.polys, i, navpeer::fromPeerPoly<dtPoly>(t.polys[i], DT_NULL_LINK));
    for (size_t i = 0; i < t.details.size(); ++i)
    {
        const navpeer::PeerDetail& in = t.details[i];
        put(l.detailMeshes, i,
            dtPolyDetail{in.vertBase, in.triBase, static_cast<uint16_t>(in.vertCount), static_cast<uint16_t>(in.triCount)});
    }
    copyFloats(l.detailVerts, t.detailVerts);
    for (size_t i = 0; i < t.detailTris.size() / 4; ++i)
    {
        const uint8_t* in = &t.detailTris[i * 4];
        put(l.detailTris, i, dtDetailTri{{in[0], in[1], in[2]}, in[3]});
    }
    for (size_t i = 0; i < t.bvTree.size(); ++i)
        put(l.bvTree, i, navpeer::convertNode<dtBVNode>(t.bvTree[i]));
    for (size_t i = 0; i < t.offMesh.size(); ++i)
    {
        dtOffMeshConnection c = navpeer::fromPeerOffMesh<dtOffMeshConnection>(t.offMesh[i]);
        c.costModifier = -1.0f;
        put(l.offMeshCons, i, c);
    }
    return out;
}

// The whole level as an "MSET" set, each tile under the peer's reference for it.
inline std::vector<unsigned char> toNavSet(const PeerLevel& level)
{
    const dtNavMeshParams params = navpeer::convertMeshParams<dtNavMeshParams>(level.params);
    std::vector<SetEntry> entries;
    for (const navpeer::PeerTile& tile : level.tiles)
        entries.push_back({tile.ref, toNavTile(tile)});
    return buildSet(params, entries);
}
// Our loaded tile field by field, the other way round: for the peer to lay out in its own format
// and link itself.
inline navpeer::PeerTile fromNavTile(const dtNavMesh& mesh, const dtMeshTile& tile)
{
    const dtMeshHeader& h = *tile.header;
    navpeer::PeerTile t;
    t.ref = mesh.getTileRef(&tile);
    navpeer::headerFields(h, t);
    t.verts.assign(tile.verts, tile.verts + h.vertCount * 3);
    for (int i = 0; i < h.polyCount; ++i)
        t.polys.push_back(navpeer::toPeerPoly(tile.polys[i]));
    for (int i = 0; i < h.detailMeshCount; ++i)
    {
        const dtPolyDetail& d = tile.detailMeshes[i];
        t.details.push_back({d.vertBase, d.triBase, d.vertCount, d.triCount});
    }
    t.detailVerts.assign(tile.detailVerts, tile.detailVerts + h.detailVertCount * 3);
    for (int i = 0; i < h.detailTriCount; ++i)
    {
        const dtDetailTri& tri = tile.detailTris[i];
        t.detailTris.insert(t.detailTris.end(), {static_cast<uint8_t>(tri.verts[0]), static_cast<uint8_t>(tri.verts[1]),
                                                 static_cast<uint8_t>(tri.verts[2]), static_cast<uint8_t>(tri.edgeFlags)});
    }
    for (int i = 0; tile.bvTree != nullptr && i < h.bvNodeCount; ++i)
        t.bvTree.push_back(navpeer::convertNode<navpeer::PeerBVNode>(tile.bvTree[i]));
    for (int i = 0; i < h.offMeshConCount; ++i)
        t.offMesh.push_back(navpeer::toPeerOffMesh(tile.offMeshCons[i]));
    return t;
}

// Hands the peer every tile of our loaded mesh under the same references; true when it loads them.
inline bool loadPeerTiles(PeerProcess& peer, const dtNavMesh& mesh)
{
    const navpeer::MeshParams params = navpeer::convertMeshParams<navpeer::MeshParams>(*mesh.getParams());
    std::vector<navpeer::PeerTile> tiles;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile->header != nullptr)
            tiles.push_back(fromNavTile(mesh, *tile));
    navpeer::Channel& c = peer.channel();
    c.write(static_cast<uint32_t>(navpeer::LoadTiles));
    c.write(params);
    c.write(static_cast<uint32_t>(tiles.size()));
    for (const navpeer::PeerTile& tile : tiles)
        c.writeTile(tile);
    c.flush();
    return c.read<uint32_t>() != 0;
}
} // namespace navtest
