// NavMeshPaths <bundle folder>: loads the sample level of <bundle folder>/Data as the player does
// (written by WriteSampleDataFolder --nav-mesh) and prints, for its three routes, the polygon path,
// the straight corners and the length through the level's NavMesh asset, beside the peer's on the
// same tiles. Exit status 0 when both agree (the same polygons, corners and lengths within 1e-4),
// 1 when they do not, 2 when the level has no navigation.

#include <cstdio>
#include <string>

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/NavMesh/NavPeer.h"
#include "tests/NavMesh/NavRoutes.h"
#include "tools/SampleContent/SampleScene.h"

using namespace navtest;

namespace
{
// The level's query, or null with the reason printed.
dtNavMeshQuery* LoadLevelQuery(const std::string& bundle)
{
    if (!PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle) || !PlayerInitEngineGraphics())
        return nullptr;
    PlayerLoadFirstScene();
    const NavMeshSettings* settings = GetNavMeshSettings();
    const NavMesh* asset = settings != nullptr ? settings->GetNavMesh() : nullptr;
    if (asset == nullptr || asset->GetNavMeshQuery() == nullptr)
    {
        std::fprintf(stderr, "NavMeshPaths: level 0 of %s has no navigation (written without --nav-mesh?)\n",
                     bundle.c_str());
        return nullptr;
    }
    return asset->GetNavMeshQuery();
}

// The player's quit sequence without its preferences, which a tool leaves alone: the loading thread,
// the engine's objects, the script runtime, the persistent manager, the engine runtime.
int Exit(int status)
{
    PreloadManager::Destroy();
    RunQueuedMainThreadReleases();
    CleanupEngine();
    StopScriptingRuntime();
    DestroyPersistentManager();
    ReleaseEngineRuntimeAtExit();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: NavMeshPaths <bundle folder written by WriteSampleDataFolder --nav-mesh>\n");
        return 2;
    }
    InitEngineRuntimeOnce();
    // The level's script behaviours read their fields through the script runtime.
    StartScriptingRuntime(argc, argv);
    dtNavMeshQuery* query = LoadLevelQuery(argv[1]);
    if (query == nullptr)
        return Exit(2);
    PeerProcess peer(OVRIN_NAVMESH_PEER);
    if (!loadPeerTiles(peer, *query->getAttachedNavMesh()))
    {
        std::fprintf(stderr, "NavMeshPaths: the peer did not load the level's tiles\n");
        return Exit(1);
    }
    bool agree = true;
    for (const auto& ends : kSampleNavRoutes)
    {
        const navpeer::PathQuery q = RouteEnds(*query, ends[0], ends[1]);
        std::printf("from (%.4f, %.4f, %.4f) to (%.4f, %.4f, %.4f)\n", q.start[0], q.start[1], q.start[2], q.end[0],
                    q.end[1], q.end[2]);
        const Route ours = OurRoute(*query, q);
        const Route theirs = PeerRoute(peer.channel(), q);
        PrintRoute("ours", ours);
        PrintRoute("peer", theirs);
        const bool same = SameRoute(ours, theirs);
        std::printf("  %s\n", same ? "the same within 1e-4" : "DIFFERENT");
        agree = agree && same;
    }
    return Exit(agree ? 0 : 1);
}
