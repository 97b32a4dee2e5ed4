// Reads arbitrary bytes as a bundle directory object and runs its lookups: no input may crash,
// allocate without bound, or reach past the preload table through an entry's slice.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdint>
#include <vector>

static int DropConsoleOutput(int, const char*, va_list)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        RecordMainThreadID();
        RunRuntimeInitEntries();
        AssetBundle::RegisterClass();
        Object::BuildDerivedClassMatrix();
        return true;
    }();
    (void)started;
    SetPrintfHook(DropConsoleOutput);
    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    MemoryCacheReader cacher(data, size);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, size);
    bundle->VirtualTransfer(transfer);
    transfer.GetCachedReader().End();

    std::vector<Object*> all;
    bundle->LoadAllOfType(Object::kClassID, all);
    bundle->LoadNamed("Hero", Object::kClassID);
    bundle->GetMainAsset();
    for (auto entry = bundle->GetAllRange().first; entry != bundle->GetAllRange().second; ++entry)
        bundle->PreloadSlice(entry->second);
    std::string error;
    bundle->CheckCompatibility("fuzz", error);
    Object::DeleteObject(bundle);
    return 0;
}
