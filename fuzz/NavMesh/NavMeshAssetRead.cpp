// A NavMesh asset read from arbitrary bytes and loaded: whatever the stored blob and heightmaps,
// the asset either builds a mesh that then answers the fixed query batch, or logs "Creating NavMesh
// failed" and has none; nothing is read outside the input.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/NavMesh/NavMeshFuzzQueries.h"

static NavMesh& Asset()
{
    static NavMesh* asset = [] {
        RunRuntimeInitEntries();
        return CreateObjectFromCode<NavMesh>();
    }();
    return *asset;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    SetPrintfHook(DiscardConsoleOutput);
    NavMesh& asset = Asset();
    ReadObjectFromBuffer(asset, data, size, 0);
    asset.AfterLoad(0);
    if (const dtNavMesh* mesh = asset.GetInternalNavMesh())
        navfuzz::runQueries(*mesh);
    // Nothing of this input outlives it.
    asset.Cleanup();
    asset.SetMeshData(nullptr, 0);
    asset.GetHeightmaps().clear();
    asset.GetHeightmaps().shrink_to_fit();
    return 0;
}
