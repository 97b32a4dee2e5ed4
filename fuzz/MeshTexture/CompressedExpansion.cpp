// A compressed mesh read from arbitrary bytes and expanded into a mesh: no input may crash,
// read or write outside the mesh's arrays, or allocate beyond what its bytes can hold.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/CompressedMesh.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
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
    CompressedMesh compressed;
    {
        MemoryCacheReader cacher(data, size);
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, size);
        compressed.Transfer(transfer);
        transfer.GetCachedReader().End();
    }
    if (compressed.Decompress(mesh) == nullptr)
    {
        // What expands is whole: every channel's vertices lie in the buffer.
        mesh.GetSkinInfluences(2);
        mesh.CalculateBounds();
        if (!mesh.GetSkin().empty() && mesh.GetSkin().size() != mesh.GetVertexCount())
            std::abort();
        CompressedMesh again;
        again.Compress(mesh, 2);
        if (again.Decompress(mesh) != nullptr)
            std::abort();
    }
    mesh.Clear(false);
    mesh.SetBindposes(nullptr, 0);
    return 0;
}
