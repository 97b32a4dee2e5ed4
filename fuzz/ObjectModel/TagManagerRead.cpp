// The tag manager read from arbitrary bytes, then written back and read again: no input may crash
// or allocate beyond what its bytes can hold, and what it wrote must read back to the same names.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <vector>

static int DropConsoleOutput(int, const char*, va_list)
{
    return 0;
}

static TagManager& Manager()
{
    static TagManager* manager = [] {
        RunRuntimeInitEntries();
        return CreateObjectFromCode<TagManager>();
    }();
    return *manager;
}

// The manager's stored form before any input, read back after each one: an input leaves the names
// as it found them, so libFuzzer sees no allocation outlive it and runs no leak check.
static const std::vector<uint8_t>& DefaultBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> written;
        WriteObjectToBuffer(Manager(), written, 0);
        return written;
    }();
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DropConsoleOutput);
    TagManager& manager = Manager();
    DefaultBytes();
    ReadObjectFromBuffer(manager, std::vector<uint8_t>(data, data + size), 0);

    std::vector<uint8_t> written;
    WriteObjectToBuffer(manager, written, 0);
    std::vector<std::string> layers;
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
        layers.push_back(TagManager::LayerToName(i));
    const size_t sortingLayers = manager.GetSortingLayers().size();

    ReadObjectFromBuffer(manager, written, 0);
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
        if (TagManager::LayerToName(i) != layers[i])
            std::abort();
    if (manager.GetSortingLayers().size() != sortingLayers)
        std::abort();
    ReadObjectFromBuffer(manager, DefaultBytes(), 0);
    return 0;
}
