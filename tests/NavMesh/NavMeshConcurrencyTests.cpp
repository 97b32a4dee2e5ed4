// Eight threads, each with its own query, search one mesh that no one changes and ask it the local
// queries the crowd's parallel phases ask: the answers equal the serial ones.

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavTestTiles.h"

using namespace navtest;

namespace
{
// Holds the results of one start and end pair, so that a serial and a threaded run can be compared
// field by field.
struct Answer
{
    dtPolyRef start, end;
    std::vector<dtPolyRef> path;
    dtStatus status;
    // The corners along the path, a ray and a move from start toward end, the start's walls.
    std::vector<float> corners;
    float t;
    std::vector<dtPolyRef> rayPath, visited;
    float moved[3];
    std::vector<float> walls;
    // Floats are compared exactly, with no tolerance: the same seed must give the same bits on any
    // thread, and a NaN would count as a mismatch.
    bool operator==(const Answer& o) const
    {
        return start == o.start && end == o.end && path == o.path && status == o.status && corners == o.corners &&
               t == o.t && rayPath == o.rayPath && visited == o.visited && moved[0] == o.moved[0] &&
               moved[1] == o.moved[1] && moved[2] == o.moved[2] && walls == o.walls;
    }
};

// The output depends only on the mesh and the seed. The query is created here and freed before the
// return, so calls running at once share just the mesh, which they only read.
std::vector<Answer> answerAll(const dtNavMesh* mesh, int seed)
{
    dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, 512);
    const dtQueryFilter filter;
    const float ext[3] = {1, 2, 1};
    std::vector<Answer> answers;
    // Unsigned arithmetic wraps, and the odd multiplier gives different seeds different states;
    // seed 0 starts at 1.
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits become a coordinate from 0 up to but not including 40. Seed 0 first
        // yields state 1015568748, which shifts to 3967065 and gives about 9.46.
        return (state >> 8) / float(1 << 24) * 40.0f;
    };
    for (int i = 0; i < 200; ++i)
    {
        const float a[3] = {next(), 0, next()}, b[3] = {next(), 0, next()};
        Answer answer;
        float pa[3], pb[3];
        query->findNearestPoly(a, ext, &filter, &answer.start, pa);
        query->findNearestPoly(b, ext, &filter, &answer.end, pb);
        dtStatus status = query->initSlicedFindPath(answer.start, answer.end, pa, pb, &filter);
        // The sliced search keeps its progress inside the query between calls, so two threads
        // could not share one.
        while (dtStatusInProgress(status))
            status = query->updateSlicedFindPath(8, nullptr);
        dtPolyRef path[64];
        int count = 0;
        answer.status = query->finalizeSlicedFindPath(path, &count, 64);
        answer.path.assign(path, path + count);

        float points[16 * 3], normal[3], segments[16 * 6];
        dtPolyRef refs[64];
        int n = 0;
        query->findStraightPath(pa, pb, path, count, points, nullptr, nullptr, &n, 16);
        answer.corners.assign(points, points + 3 * n);
        answer.t = 0;
        // Reset before each call, so one that writes no count leaves an empty list instead of
        // reusing the last count.
        n = 0;
        query->raycast(answer.start, pa, pb, &filter, &answer.t, nullptr, normal, refs, &n, 64);
        answer.rayPath.assign(refs, refs + n);
        n = 0;
        answer.moved[0] = answer.moved[1] = answer.moved[2] = 0;
        query->moveAlongSurface(answer.start, pa, pb, &filter, answer.moved, refs, &n, 64);
        answer.visited.assign(refs, refs + n);
        n = 0;
        // With null for the segment refs, only walls come back, not portals to neighbours; each
        // takes six floats, two end points.
        query->getPolyWallSegments(answer.start, &filter, segments, nullptr, &n, 16);
        answer.walls.assign(segments, segments + 6 * n);
        answers.push_back(answer);
    }
    dtFreeNavMeshQuery(query);
    return answers;
}
} // namespace

TEST(NavMeshConcurrency, EightQueriesOnOneMeshAnswerAsSerially)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    const dtNavMeshParams params = gridParams(16, 64);
    ASSERT_EQ(mesh->init(&params, 16), DT_SUCCESS);
    // Tiles are added with flags 0, so the mesh does not own their data and the blobs must outlive
    // its use.
    std::vector<std::unique_ptr<TileBlob>> blobs;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            if (x == 2 && y == 1)
                continue; // a hole, so that some searches end partial
            TileSpec plan;
            plan.x = x;
            plan.y = y;
            plan.tree = true;
            blobs.push_back(std::make_unique<TileBlob>(buildTile(plan)));
            ASSERT_EQ(mesh->addTile(blobs.back()->data(), blobs.back()->size, 0, 0, nullptr), DT_SUCCESS);
        }

    const int threadCount = 8;
    std::vector<std::vector<Answer>> serial;
    for (int t = 0; t < threadCount; ++t)
        serial.push_back(answerAll(mesh, t));

    // Sized up front, so each thread writes its own element without a lock or a reallocation.
    std::vector<std::vector<Answer>> parallel(threadCount);
    // Holds every thread until the eighth arrives, so that the searches overlap.
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            parallel[t] = answerAll(mesh, t);
        });
    // Joining makes each thread's writes visible to the comparison below.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_TRUE(parallel[t] == serial[t]) << t;
    dtFreeNavMesh(mesh);
}
