// A mesh read from arbitrary bytes: no input may crash or allocate beyond its bytes; what loads is
// consistent enough for every geometry query, and what it writes reads back to the same bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunRuntimeInitEntries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    // A mesh of its own per input, destroyed after it: what an input reads is freed within it, so
    // that libFuzzer's leak scan does not run after the inputs that read more than the one before.
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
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
    DestroyObjectImmediate(&mesh);
    return 0;
}
