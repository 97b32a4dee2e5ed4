#pragma once
// Writes asset bundles: serialized inner files, the first of which holds the bundle directory
// (class 142) at local ID 1, in the layout the engine reads. The stream writer packs the inner
// files into a download.

#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

namespace bundlewriter
{
// A reference as a file stores it: file ID (0 the file itself, n its n-th external) and path ID.
struct FileReference
{
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(fileID);
        TRANSFER(pathID);
    }
    int32_t fileID = 0;
    int32_t pathID = 0;
};

struct AssetEntry
{
    std::string name;
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    FileReference asset;
};

struct ScriptRecord
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;
};

struct BundleDirectory
{
    std::string name;
    std::vector<FileReference> preloadTable;
    // In file order; the engine keeps entries of one name in this order.
    std::vector<AssetEntry> container;
    AssetEntry mainAsset;
    std::vector<ScriptRecord> scripts;
    std::vector<std::pair<int32_t, uint32_t>> classes;
    uint32_t runtimeCompatibility = 1;
};

// The directory object's bytes.
std::vector<uint8_t> WriteBundleDirectory(const BundleDirectory& directory);

// An uncompressed bundle stream of one inner file: the directory at local ID 1 and the engine
// objects from local ID 2 on, each through its own write transfer. The directory's references are
// instance IDs (fileID the ID, pathID 0); they become the file's.
std::vector<uint8_t> WriteBundleStream(const std::string& fileName, const BundleDirectory& directory,
                                       const std::vector<Object*>& objects);
}
