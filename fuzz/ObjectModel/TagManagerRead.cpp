// The tag manager read from arbitrary bytes, then written back and read again: no input may crash
// or allocate beyond what its bytes can hold, and what it wrote must read back to the same names.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The manager sits in its slot, as in the player. The target registers no class records, so the
// reset does not take it for a tag manager and leaves its sorting layers; each read replaces them
// whole, so no input's result depends on the one before. (Registered, the reset would free the
// sorting layers' names and every read allocate them afresh: a tenth of the target's speed.)
static TagManager& Manager()
{
    static TagManager* manager = [] {
        RunRuntimeInitEntries();
        TagManager* made = CreateObjectFromCode<TagManager>();
        SetGameManagerSlot(kTagManagerSlot, made);
        TagManager::ResetDefaultTagsAndLayers();
        return made;
    }();
    return *manager;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    TagManager& manager = Manager();
    ReadObjectFromBuffer(manager, data, size, 0);

    std::vector<uint8_t> written;
    WriteObjectToBuffer(manager, written, 0);
    // The names end to end in one buffer kept across inputs: a string per name would allocate for
    // every long one.
    static std::string layers;
    std::array<size_t, TagManager::kLayerCount + 1> layerEnds{};
    layers.clear();
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
    {
        layers += TagManager::LayerToName(i);
        layerEnds[i + 1] = layers.size();
    }
    const size_t sortingLayers = manager.GetSortingLayers().size();

    ReadObjectFromBuffer(manager, written, 0);
    for (uint32_t i = 0; i < TagManager::kLayerCount; ++i)
        if (std::string_view(TagManager::LayerToName(i)) !=
            std::string_view(layers).substr(layerEnds[i], layerEnds[i + 1] - layerEnds[i]))
            std::abort();
    if (manager.GetSortingLayers().size() != sortingLayers)
        std::abort();
    // Back to the built-in names, as every read starts from: the input's names go, so libFuzzer
    // sees no allocation of theirs outlive it. The sorting layers stay until the next read, whose
    // names now and then take more room than the last ones left, and libFuzzer then checks for leaks.
    TagManager::ResetDefaultTagsAndLayers();
    return 0;
}
