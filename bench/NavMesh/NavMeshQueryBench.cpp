// The navigation queries against the outside peer program on the same mesh (the peer's level, re-
// encoded into our tiles) and the same seeded queries: 10,000 path searches (our sliced search run
// with an unlimited budget against the peer's single-call search), nearest polygons, straight paths
// along the peer's corridors, and ray casts. The peer times its own loop over the batch inside its
// process (its library is a shared object, out of our optimiser's reach); pipe traffic is not timed.

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "bench/Support/BenchRatio.h"
#include "tests/NavMesh/NavPeer.h"

#include <climits>
#include <memory>
#include <random>

using namespace navtest;
using namespace navpeer;

namespace
{
// Size of each batch and the divisor for per-query figures; both sides must run exactly this many
// queries.
constexpr int kQueries = 10000;

// Holds the peer process, the mesh built from its level and the query batches. The constructor
// works in order: level, mesh, query object, random points, pairs and rays, and last the
// corridors, which need the pairs.
struct Scene
{
    Scene() : peer(OVRIN_NAVMESH_PEER)
    {
        level = buildPeerLevel(peer, testLevel());
        set = toNavSet(level);
        mesh = dtAllocNavMesh();
        if (!level.built || dtStatusFailed(mesh->initFromSet(set.data(), static_cast<int>(set.size()))))
            throw std::runtime_error("navigation bench: the level did not load");
        query = dtAllocNavMeshQuery(mesh, 2048);

        // The fixed seed draws the same batch on each run of a given build, so runs can be
        // compared.
        std::mt19937 random(7);
        // 38.4 is the level's side: 4 tiles of 9.6 each.
        std::uniform_real_distribution<float> across(0.0f, 38.4f), up(0.0f, 3.5f);
        for (int i = 0; i < kQueries; ++i)
            points.push_back({{across(random), up(random), across(random)}, {2.0f, 4.0f, 2.0f}});
        // Pairs of points on the mesh, from our nearest polygons.
        std::vector<NearestAnswer> onMesh;
        // Ends on the number of hits, not on i: points with no polygon in reach (ref 0) are
        // dropped and drawn again, so every pair has two valid ends.
        for (int i = 0; static_cast<int>(onMesh.size()) < 2 * kQueries; ++i)
        {
            NearestAnswer a = {};
            const float p[3] = {across(random), up(random), across(random)};
            const float ext[3] = {2.0f, 4.0f, 2.0f};
            query->findNearestPoly(p, ext, &filter, &a.ref, a.point);
            if (a.ref != 0)
                onMesh.push_back(a);
        }
        for (int i = 0; i < kQueries; ++i)
        {
            // Pair i takes hits 2i and 2i + 1, so pair 3 joins hits 6 and 7 and no hit is used
            // twice.
            PathQuery q = {onMesh[2 * i].ref, onMesh[2 * i + 1].ref, {}, {}};
            dtVcopy(q.start, onMesh[2 * i].point);
            dtVcopy(q.end, onMesh[2 * i + 1].point);
            pairs.push_back(q);
            // Ray i runs between the same two points as path i, starting in the polygon that its
            // start point was found on.
            RayQuery r = {q.startRef, {}, {}};
            dtVcopy(r.start, q.start);
            dtVcopy(r.end, q.end);
            rays.push_back(r);
        }
        // The corridors the straight paths follow: the peer's.
        Channel& c = peer.channel();
        c.write(static_cast<uint32_t>(FindPath));
        c.writeVector(pairs);
        c.flush();
        for (int i = 0; i < kQueries; ++i)
        {
            // A word comes before each corridor; it is read and dropped so that the next read
            // starts at the corridor itself.
            c.read<uint32_t>();
            // Answers come in the order of the pairs, so corridors[i] belongs to pairs[i]. The
            // element type has to match dtPolyRef, because our straight path search takes this
            // data pointer directly.
            corridors.push_back(c.readVector<uint32_t>());
        }
    }
    ~Scene()
    {
        // The query goes before the mesh it was made on.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // The peer's time for one run of the batch the writer sends.
    template <class WriteBatch> double peerSeconds(Command command, WriteBatch&& writeBatch)
    {
        Channel& c = peer.channel();
        c.write(static_cast<uint32_t>(Time));
        c.write(static_cast<uint32_t>(command));
        c.write(static_cast<uint32_t>(1));
        // The batch must have the layout the command itself expects, as the Time request only
        // wraps it.
        writeBatch(c);
        c.flush();
        // The answer is in nanoseconds: 2,500,000 becomes 0.0025 s.
        return static_cast<double>(c.read<uint64_t>()) * 1e-9;
    }

    // Declared first, so it is ready when the constructor body asks it for the level, and is
    // destroyed after the other members.
    PeerProcess peer;
    PeerLevel level;
    std::vector<unsigned char> set;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<NearestQuery> points;
    std::vector<PathQuery> pairs;
    std::vector<RayQuery> rays;
    std::vector<std::vector<uint32_t>> corridors;
};

Scene& TheScene()
{
    // Built by the first benchmark that asks, before its timed loop starts, then shared by all
    // four; they must leave the batches unchanged.
    static Scene scene;
    return scene;
}

// Ours timed here, the peer's in its process, in the same iterations.
template <class Ours, class Peer> void PeerSideBySide(benchmark::State& state, Ours&& ours, Peer&& peer)
{
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf(ours);
        peerSeconds += peer();
    }
    // With 3 iterations the count is 30,000 queries. The benchmark's own time covers both sides
    // and the pipe, so the ratio is the figure to read.
    ReportRatio(state, oursSeconds, peerSeconds, static_cast<double>(state.iterations()) * kQueries, 1.0);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_SlicedSearchUnlimited_VsPeerFindPath(benchmark::State& state)
{
    Scene& scene = TheScene();
    dtPolyRef path[256];
    int total = 0;
    PeerSideBySide(
        state,
        [&] {
            for (const PathQuery& q : scene.pairs)
            {
                dtStatus status = scene.query->initSlicedFindPath(q.startRef, q.endRef, q.start, q.end, &scene.filter);
                // Loops until the search leaves the in-progress state, since the path may only be
                // finalised after that.
                while (dtStatusInProgress(status))
                    status = scene.query->updateSlicedFindPath(OpaqueValue(INT_MAX), nullptr);
                int count = 0;
                scene.query->finalizeSlicedFindPath(path, &count, 256);
                total += count;
            }
        },
        [&] { return scene.peerSeconds(FindPath, [&](Channel& c) { c.writeVector(scene.pairs); }); });
    // Using the total keeps the optimiser from dropping the searches.
    KeepValue(total);
}
BENCHMARK(BM_SlicedSearchUnlimited_VsPeerFindPath)->Unit(benchmark::kMillisecond);

void BM_FindNearestPoly_VsPeer(benchmark::State& state)
{
    Scene& scene = TheScene();
    dtPolyRef sum = 0;
    PeerSideBySide(
        state,
        [&] {
            for (const NearestQuery& q : scene.points)
            {
                // Reset for each query, so a miss cannot add the previous query's polygon again.
                dtPolyRef ref = 0;
                float point[3];
                scene.query->findNearestPoly(q.centre, q.extents, &scene.filter, &ref, point);
                sum += ref;
            }
        },
        [&] { return scene.peerSeconds(Nearest, [&](Channel& c) { c.writeVector(scene.points); }); });
    KeepValue(sum);
}
BENCHMARK(BM_FindNearestPoly_VsPeer)->Unit(benchmark::kMillisecond);

void BM_FindStraightPath_VsPeer(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Room for 64 corners of three floats, with one flag and one polygon each; the 64 passed below
    // must not exceed these sizes.
    float points[64 * 3];
    unsigned char flags[64];
    dtPolyRef refs[64];
    int total = 0;
    PeerSideBySide(
        state,
        [&] {
            for (size_t i = 0; i < scene.pairs.size(); ++i)
            {
                int count = 0;
                scene.query->findStraightPath(scene.pairs[i].start, scene.pairs[i].end, scene.corridors[i].data(),
                                              static_cast<int>(scene.corridors[i].size()), points, flags, refs, &count,
                                              64);
                total += count;
            }
        },
        [&] {
            return scene.peerSeconds(StraightPath, [&](Channel& c) {
                // All pairs go first, then one corridor per pair in the same order, which is what
                // ties them together.
                c.writeVector(scene.pairs);
                for (const std::vector<uint32_t>& corridor : scene.corridors)
                    c.writeVector(corridor);
            });
        });
    KeepValue(total);
}
BENCHMARK(BM_FindStraightPath_VsPeer)->Unit(benchmark::kMillisecond);

void BM_Raycast_VsPeer(benchmark::State& state)
{
    Scene& scene = TheScene();
    dtPolyRef path[256];
    float sum = 0;
    PeerSideBySide(
        state,
        [&] {
            for (const RayQuery& q : scene.rays)
            {
                float t, normal[3];
                int count = 0;
                scene.query->raycast(q.startRef, q.start, q.end, &scene.filter, &t, nullptr, normal, path, &count, 256);
                // The sum has no meaning of its own; it only makes each ray's result count as
                // used.
                sum += t;
            }
        },
        [&] { return scene.peerSeconds(Raycast, [&](Channel& c) { c.writeVector(scene.rays); }); });
    KeepValue(sum);
}
BENCHMARK(BM_Raycast_VsPeer)->Unit(benchmark::kMillisecond);
} // namespace
