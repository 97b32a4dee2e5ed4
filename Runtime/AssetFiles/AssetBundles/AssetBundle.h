#pragma once
// AssetBundle: the directory of a downloaded bundle, stored as an object in the bundle's first inner
// file. It maps asset names to objects (several entries may share a name), lists for each asset the
// other objects to load with it (its slice of the preload table), names the main asset and carries
// the records that tell whether the bundle was built for the running player. Opening a bundle from
// a finished download registers the download's inner files with the persistent manager; unloading
// forgets (or destroys) what was loaded from them and closes them again.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Component;
class GameObject;
class PreloadLevelOperation;
class WebStreamDownload;

struct AssetInfo
{
    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(preloadIndex);
        TRANSFER(preloadSize);
        TRANSFER(asset);
    }

    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;
};

struct AssetBundleScriptInfo
{
    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(className);
        transfer.Align();
        TRANSFER(nameSpace);
        transfer.Align();
        TRANSFER(assemblyName);
        transfer.Align();
        TRANSFER(hash);
    }

    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;
};

class AssetBundle : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, 142)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // Names compare byte by byte; entries of one name keep the order of the file.
    using Container = std::multimap<std::string, AssetInfo>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    // Forgets and closes inner files still registered for the bundle, then releases its download.
    ~AssetBundle() override;
    bool SpecialClassFlag() const override { return true; }

    // Lookups. A query is lower-cased (ASCII) before it is compared; stored names are used as stored.
    Range GetPathRange(const std::string& name) const;
    Range GetAllRange() const;
    // The instance IDs of the entry's slice of the preload table (a slice reaching past the table is
    // clipped), and their load.
    std::vector<int32_t> PreloadSliceIDs(const AssetInfo& entry) const;
    void PreloadSlice(const AssetInfo& entry) const;
    // Objects match a type given as an engine class ID when their class derives from it; a game
    // object entry also offers its first component of the type.
    Object* LoadNamed(const std::string& name, int classID) const;
    void LoadAllOfType(int classID, std::vector<Object*>& result) const;
    // Any other type test (a managed type: the scripting bridge's): whether an entry's object is
    // of the type, and a game object's first component of the type (null when none).
    struct TypeMatch
    {
        bool (*objectMatches)(Object& object, const void* type);
        Component* (*componentOf)(GameObject& gameObject, const void* type);
        const void* type;
    };
    Object* LoadNamed(const std::string& name, const TypeMatch& match) const;
    void LoadAllOfType(const TypeMatch& match, std::vector<Object*>& result) const;
    // The main asset, its slice loaded first unless it is loaded already; null when there is none.
    Object* GetMainAsset() const;

    // True when the bundle may be used; otherwise error holds the reason (logged by the opener).
    bool CheckCompatibility(const std::string& name, std::string& error) const;
    // Takes a reference on the download the bundle was opened from.
    void SetSourceDownload(WebStreamDownload* download);
    WebStreamDownload* GetSourceDownload() const { return m_SourceDownload; }
    // With unloadAllObjects the objects loaded from the bundle's files are destroyed, else they stay
    // and lose their link to the files; then the bundle goes and its files close.
    static void Unload(AssetBundle* bundle, bool unloadAllObjects);

    const AssetInfo& GetMainAssetInfo() const { return m_MainAsset; }
    // Non-zero when the bundle was built for this runtime.
    uint32_t GetRuntimeCompatibility() const { return m_RuntimeCompatibility; }
    void SetRuntimeCompatibility(uint32_t compatibility) { m_RuntimeCompatibility = compatibility; }

private:
    void CollectMatches(Range range, const TypeMatch& match, std::vector<Object*>& result, bool firstOnly) const;
    // The inner files of the source download, in list order; empty without one.
    std::vector<std::string> InnerFileNames() const;

    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    AssetInfo m_MainAsset;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    uint32_t m_RuntimeCompatibility = 1;
    WebStreamDownload* m_SourceDownload = nullptr;
};

// Loads the slice of the entry of the name (the main asset for an empty name) unless its asset is
// already loaded or its slice is empty.
void LoadAssetBundlePreloadEntries(const AssetBundle& bundle, const std::string& name);
// The same load queued on the loading thread; the caller owns the one reference returned. With
// nothing to load the operation is finished already and never queued.
PreloadLevelOperation* LoadAssetBundleAsync(const AssetBundle& bundle, const std::string& name);

// The bundle of a finished download, opened on the first call; null (logged) when the download is
// not a bundle, its inner files clash with open or shipped files, or it fails its checks.
AssetBundle* OpenAssetBundleFromStreamFiles(WebStreamDownload* download, const std::string& name, bool runChecks);
// Finds or makes the bundle object of the registered files; see OpenAssetBundleFromStreamFiles.
AssetBundle* CreateAssetBundleFromFiles(const std::string& name, const std::string& firstFile,
                                        WebStreamDownload* download, bool runChecks);

void RegisterAssetBundleClass();
