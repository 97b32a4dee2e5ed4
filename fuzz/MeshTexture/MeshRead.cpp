// A mesh read from arbitrary bytes: no input may crash or allocate beyond its bytes; what loads is
// consistent enough for every geometry query, and what it writes reads back to the same bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <vector>

static Mesh& TheMesh()
{
    static Mesh* mesh = [] {
        RunRuntimeInitEntries();
        return CreateObjectFromCode<Mesh>();
    }();
    return *mesh;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    Mesh& mesh = TheMesh();
    ReadObjectFromBuffer(mesh, data, size, 0);

    static std::vector<uint32_t> triangles;
    mesh.GetAllTriangles(triangles);
    mesh.GetPrimitiveCount();
    mesh.GetSkinInfluences(2);
    mesh.GetSkinInfluences(1);
    mesh.GetCachedBoneBounds();
    mesh.CalculateBounds();

    static std::vector<uint8_t> written, again;
    WriteObjectToBuffer(mesh, written, 0);
    ReadObjectFromBuffer(mesh, written, 0);
    WriteObjectToBuffer(mesh, again, 0);
    if (written != again)
        std::abort();
    mesh.Clear(false);
    mesh.SetBindposes(nullptr, 0);
    return 0;
}
