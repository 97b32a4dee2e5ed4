// An asset bundle's directory (its container map with each entry's preload slice, the main asset,
// the compatibility records) and a level's preload data read from arbitrary bytes as a downloaded
// bundle's file brings them, then looked up as scripts and the loader do: names the input gives,
// every entry's slice, the main asset and the compatibility check. No input may crash, and no
// slice reaches past the entry's own bounds.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

#include <string>
#include <vector>

namespace
{
// A name from the input: up to 15 bytes, mostly from the few letters bundle names start with.
std::string TakeName(const uint8_t*& data, size_t& size)
{
    const size_t length = fuzzinput::Take<uint8_t>(data, size) % 16;
    std::string name;
    for (size_t i = 0; i < length; ++i)
        name += char(fuzzinput::Take<uint8_t>(data, size));
    return name;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterAssetFilesTypes});
        return true;
    }();
    (void)started;

    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    fuzzscene::ReadPiece(*bundle, data, size, 0);
    const int classID = fuzzinput::Take<int16_t>(data, size);
    for (int query = 0; query < 4 && size > 0; ++query)
    {
        const std::string name = TakeName(data, size);
        for (auto [entry, end] = bundle->GetPathRange(name); entry != end; ++entry)
            fuzzinput::Require(entry->first.size() == name.size());
        bundle->LoadNamed(name, classID);
    }
    std::vector<Object*> all;
    bundle->LoadAllOfType(classID, all);
    for (auto [entry, end] = bundle->GetAllRange(); entry != end; ++entry)
    {
        const AssetInfo& info = entry->second;
        const std::vector<int32_t> slice = bundle->PreloadSliceIDs(info);
        fuzzinput::Require(info.preloadSize > 0 || slice.empty());
        fuzzinput::Require(info.preloadSize <= 0 || slice.size() <= size_t(info.preloadSize));
        bundle->PreloadSlice(info);
    }
    bundle->GetMainAsset();
    std::string error;
    bundle->CheckCompatibility(TakeName(data, size), error);
    // Unloading closes a downloaded bundle's files; this one has none.
    Object::DeleteObject(bundle);

    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    fuzzscene::ReadPiece(*preload, data, size, 0);
    for (const PPtr<Object>& asset : preload->m_Assets)
        (void)static_cast<Object*>(asset);
    Object::DeleteObject(preload);
    return 0;
}
