#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundleScriptHooks.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"

#include <algorithm>
#include <memory>
#include <set>

OVRIN_IMPLEMENT_OBJECT_CLASS(AssetBundle)

namespace
{
AssetBundleScriptLookup s_AssetBundleScriptLookup = nullptr;

// Where a name marks a download as a bundle: a build's first (or second) file, or a custom bundle.
bool HasBundleFileNames(const std::vector<FileStreamEntry>& files)
{
    if (files.empty())
        return false;
    return StartsWith(files[0].name, "BuildPlayer-") || (files.size() >= 2 && StartsWith(files[1].name, "BuildPlayer-")) ||
           StartsWith(files[0].name, "CustomAssetBundle") || StartsWith(files[0].name, "CAB");
}

// Bundle messages carry no source location.
void LogBundleMessage(const std::string& message, int mode = kLogModeError)
{
    LogEngineMessage(message.c_str(), 0, "", 0, mode);
}

// Registers one inner file: in memory from the stream's blocks, or from its copy in the download
// cache. The download is kept alive while the file is open.
bool RegisterInnerFile(PersistentManager& manager, const FileStream& stream, const FileStreamEntry& file,
                       const std::shared_ptr<void>& owner)
{
    if (file.blocks != nullptr)
        return manager.RegisterMemoryStream(file.name, file.blocks->Blocks(), file.end, file.offset, owner);
    const std::string cached = stream.GetCachedFilePath(file.name);
    return !cached.empty() && manager.RegisterCachedFile(file.name, cached, owner);
}

// Destroys the live objects of the files, then forgets the identities of all their objects. The
// objects of every file are collected first: the bundle is among them, and destroying it makes
// its files forget their objects.
void UnloadFilesAndDestroyObjects(PersistentManager& manager, const std::vector<std::string>& files)
{
    std::set<int32_t> ids;
    for (const std::string& file : files)
        manager.CollectInstanceIDsOfFile(file, ids);
    LockObjectMutex();
    for (int32_t id : ids)
        Object::DeleteUnlocked(Object::FindByInstanceIDUnlocked(id));
    UnlockObjectMutex();
    for (const std::string& file : files)
        manager.ForgetFileObjects(file);
}

std::shared_ptr<void> RetainedDownload(WebStreamDownload* download)
{
    download->Retain();
    return std::shared_ptr<void>(download, [](void* retained) { static_cast<WebStreamDownload*>(retained)->Release(); });
}
}

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetHideFlags(kDontSave);
}

AssetBundle::~AssetBundle()
{
    if (m_SourceDownload == nullptr)
        return;
    // Destroyed without Unload: its files must not stay open, or no bundle of the same files could
    // open again. The object mutex is held here and the loading thread takes the two the other way
    // round, so the manager is only tried; files left open still keep the download alive.
    PersistentManager* manager = GetPersistentManager();
    if (manager != nullptr && manager->TryLock())
    {
        for (const std::string& file : InnerFileNames())
        {
            if (manager->GetStreamOwner(file) != m_SourceDownload)
                continue;
            manager->ForgetFileObjects(file);
            manager->CloseSerializedFile(file);
        }
        manager->Unlock();
    }
    m_SourceDownload->Release();
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsBuildingTypeTree())
        transfer.SetVersion(3);
    // A file's bundle is compatible only when it says so.
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;
    TRANSFER(m_PreloadTable);
    TRANSFER(m_Container);
    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);
    TRANSFER(m_ClassCompatibility);
    TRANSFER(m_RuntimeCompatibility);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AssetBundle)

AssetBundle::Range AssetBundle::GetPathRange(const std::string& name) const
{
    return m_Container.equal_range(ToLowerASCIICopy(name));
}

AssetBundle::Range AssetBundle::GetAllRange() const
{
    return {m_Container.begin(), m_Container.end()};
}

std::vector<int32_t> AssetBundle::PreloadSliceIDs(const AssetInfo& entry) const
{
    const int64_t begin = std::max<int64_t>(entry.preloadIndex, 0);
    const int64_t end = std::min<int64_t>(int64_t(entry.preloadIndex) + entry.preloadSize, int64_t(m_PreloadTable.size()));
    std::vector<int32_t> ids;
    for (int64_t i = begin; i < end; ++i)
        ids.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
    return ids;
}

void AssetBundle::PreloadSlice(const AssetInfo& entry) const
{
    for (int32_t id : PreloadSliceIDs(entry))
        ResolveInstanceID(id);
}

namespace
{
bool ObjectOfClassID(Object& object, const void* classID)
{
    return IsDerivedFromClassID(object.GetCachedClassID(), *static_cast<const int*>(classID));
}

Component* ComponentOfClassID(GameObject& gameObject, const void* classID)
{
    return gameObject.FindComponentDerivedFrom(*static_cast<const int*>(classID));
}
}

void AssetBundle::CollectMatches(Range range, const TypeMatch& match, std::vector<Object*>& result, bool firstOnly) const
{
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Object* asset = ResolveInstanceID(entry->second.asset.GetInstanceID());
        if (asset == nullptr)
            continue;
        if (match.objectMatches(*asset, match.type))
        {
            PreloadSlice(entry->second);
            result.push_back(asset);
            if (firstOnly)
                return;
        }
        GameObject* gameObject = ObjectCast<GameObject>(asset);
        Component* component = gameObject != nullptr ? match.componentOf(*gameObject, match.type) : nullptr;
        if (component != nullptr)
        {
            PreloadSlice(entry->second);
            result.push_back(component);
            if (firstOnly)
                return;
        }
    }
}

Object* AssetBundle::LoadNamed(const std::string& name, const TypeMatch& match) const
{
    std::vector<Object*> result;
    CollectMatches(GetPathRange(name), match, result, true);
    return result.empty() ? nullptr : result.front();
}

void AssetBundle::LoadAllOfType(const TypeMatch& match, std::vector<Object*>& result) const
{
    CollectMatches(GetAllRange(), match, result, false);
}

Object* AssetBundle::LoadNamed(const std::string& name, int classID) const
{
    return LoadNamed(name, TypeMatch{&ObjectOfClassID, &ComponentOfClassID, &classID});
}

void AssetBundle::LoadAllOfType(int classID, std::vector<Object*>& result) const
{
    LoadAllOfType(TypeMatch{&ObjectOfClassID, &ComponentOfClassID, &classID}, result);
}

Object* AssetBundle::GetMainAsset() const
{
    LoadAssetBundlePreloadEntries(*this, "");
    return ResolveInstanceID(m_MainAsset.asset.GetInstanceID());
}

namespace
{
constexpr const char* kScriptHashMismatch =
    "AssetBundle loading failed because the %s script serialization hash does not match. Supported: %08x, loading: %08x\n";
constexpr const char* kClassHashMismatch =
    "AssetBundle loading failed because the %s class serialization hash does not match. Supported: %08x, loading: %08x\n";

// format is one of the two above.
void WarnHashMismatch(const char* format, const std::string& name, uint32_t supported, uint32_t loading)
{
    LogBundleMessage(FormatLogMessage(format, name.c_str(), supported, loading), kLogModeWarning);
}

// The entry whose slice a load by name must read (the main asset's for an empty name); null when the
// name has no entry, its asset is loaded already or its slice is empty.
const AssetInfo* EntryToPreload(const AssetBundle& bundle, const std::string& name)
{
    const AssetInfo* entry = &bundle.GetMainAssetInfo();
    if (!name.empty())
    {
        const AssetBundle::Range range = bundle.GetPathRange(name);
        if (range.first == range.second)
            return nullptr;
        entry = &range.first->second;
    }
    if (Object::FindByInstanceIDUnlocked(entry->asset.GetInstanceID()) != nullptr || entry->preloadSize <= 0)
        return nullptr;
    return entry;
}
}

void LoadAssetBundlePreloadEntries(const AssetBundle& bundle, const std::string& name)
{
    if (const AssetInfo* entry = EntryToPreload(bundle, name))
        bundle.PreloadSlice(*entry);
}

PreloadLevelOperation* LoadAssetBundleAsync(const AssetBundle& bundle, const std::string& name)
{
    const AssetInfo* entry = EntryToPreload(bundle, name);
    if (entry == nullptr)
        return PreloadLevelOperation::CreateCompleted();
    const std::vector<int32_t> ids = bundle.PreloadSliceIDs(*entry);
    return PreloadLevelOperation::LoadAssets(ids.data(), static_cast<int>(ids.size()));
}

bool AssetBundle::CheckCompatibility(const std::string& name, std::string& error) const
{
    error.clear();
    // A script the player does not have cannot be affected by the bundle's layout of it. The lookup
    // is read for each record, as the warning before it may run any log handler.
    bool scriptsMatch = true;
    for (const AssetBundleScriptInfo& record : m_ScriptCompatibility)
    {
        const AssetBundleScriptLookup lookup = s_AssetBundleScriptLookup;
        AssetBundleScriptMatch script;
        if (lookup == nullptr || !lookup(record.className, record.nameSpace, record.assemblyName, script) ||
            script.propertiesHash == record.hash)
            continue;
        WarnHashMismatch(kScriptHashMismatch, script.fullClassName, script.propertiesHash, record.hash);
        scriptsMatch = false;
    }
    if (!scriptsMatch)
    {
        error = FormatLogMessage("The asset bundle '%s' could not be loaded because it references scripts that are not "
                                 "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                                 name.c_str());
        return false;
    }
    const BuildSettings* settings = PeekBuildSettings();
    bool classesMatch = true;
    for (const auto& [classID, hash] : m_ClassCompatibility)
    {
        // A class the build does not list always passes.
        const uint32_t supported = settings != nullptr ? settings->FindClassHash(classID) : 0;
        if (supported == 0 || supported == hash)
            continue;
        WarnHashMismatch(kClassHashMismatch, Object::ClassIDToName(classID), supported, hash);
        classesMatch = false;
    }
    if (!classesMatch)
    {
        error = FormatLogMessage("The asset bundle '%s' could not be loaded because it contains run-time classes of "
                                 "incompatible version. Rebuild the AssetBundle to fix this error.",
                                 name.c_str());
        return false;
    }
    if (m_RuntimeCompatibility != 0)
        return true;
    error = FormatLogMessage("The asset bundle '%s' could not be loaded because it is not compatible with this newer "
                             "version of the Ovrin runtime. Rebuild the AssetBundle to fix this error.",
                             name.c_str());
    return false;
}

void SetAssetBundleScriptLookup(AssetBundleScriptLookup lookup)
{
    s_AssetBundleScriptLookup = lookup;
}

AssetBundleScriptLookup GetAssetBundleScriptLookup()
{
    return s_AssetBundleScriptLookup;
}

void AssetBundle::SetSourceDownload(WebStreamDownload* download)
{
    if (download != nullptr)
        download->Retain();
    if (m_SourceDownload != nullptr)
        m_SourceDownload->Release();
    m_SourceDownload = download;
}

std::vector<std::string> AssetBundle::InnerFileNames() const
{
    std::vector<std::string> names;
    const FileStream* stream = m_SourceDownload != nullptr ? m_SourceDownload->GetFileStream() : nullptr;
    if (stream != nullptr)
        stream->ForEachFile([&names](const FileStreamEntry& file) { names.push_back(file.name); });
    return names;
}

void AssetBundle::Unload(AssetBundle* bundle, bool unloadAllObjects)
{
    PreloadManager::Get().LockPreloading();
    const std::vector<std::string> files = bundle->InnerFileNames();
    PersistentManager* manager = GetPersistentManager();
    if (files.empty() || manager == nullptr)
    {
        LogBundleMessage("Resource file has already been unloaded.");
        PreloadManager::Get().UnlockPreloading();
        return;
    }
    // The bundle may be among the objects destroyed below: nothing of it is used afterwards.
    const int32_t bundleID = bundle->GetInstanceID();
    if (unloadAllObjects)
        UnloadFilesAndDestroyObjects(*manager, files);
    else
        for (const std::string& file : files)
            manager->ForgetFileObjects(file);
    Object::DestroyByInstanceID(bundleID);
    for (const std::string& file : files)
        manager->CloseSerializedFile(file);
    PreloadManager::Get().UnlockPreloading();
}

AssetBundle* OpenAssetBundleFromStreamFiles(WebStreamDownload* download, const std::string& name, bool runChecks)
{
    PersistentManager* manager = GetPersistentManager();
    if (download == nullptr || download->GetFileStream() == nullptr || manager == nullptr)
        return nullptr;
    const FileStream& stream = *download->GetFileStream();
    const std::vector<FileStreamEntry> files = stream.GetFiles();
    if (!files.empty())
        if (AssetBundle* opened = ObjectCast<AssetBundle>(ResolveInstanceID(download->GetAssetBundleInstanceID())))
            return opened;
    if (!HasBundleFileNames(files))
    {
        LogBundleMessage("The ovrin3d file is not a valid asset bundle.");
        return nullptr;
    }

    manager->Lock();
    for (const FileStreamEntry& file : files)
    {
        std::string refusal;
        if (manager->IsFileOpen(file.name))
            refusal = FormatLogMessage("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded",
                                       name.c_str());
        else if (manager->IsPlayerFileName(file.name))
            refusal = FormatLogMessage("The asset bundle '%s' can't be loaded because its file '%s' has the name of a "
                                       "file of the player",
                                       name.c_str(), file.name.c_str());
        if (!refusal.empty())
        {
            manager->Unlock();
            LogBundleMessage(refusal);
            return nullptr;
        }
    }
    const std::shared_ptr<void> owner = RetainedDownload(download);
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (RegisterInnerFile(*manager, stream, files[i], owner))
            continue;
        // Files registered before this one must not stay open as part of no bundle.
        for (size_t j = 0; j < i; ++j)
            manager->CloseSerializedFile(files[j].name);
        manager->Unlock();
        LogBundleMessage(FormatLogMessage("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.",
                                        name.c_str()));
        return nullptr;
    }
    manager->Unlock();
    return CreateAssetBundleFromFiles(name, files[0].name, download, runChecks);
}

AssetBundle* CreateAssetBundleFromFiles(const std::string& name, const std::string& firstFile,
                                        WebStreamDownload* download, bool runChecks)
{
    PersistentManager& manager = *GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int32_t localID : {1, 2})
    {
        if (manager.GetClassIDFromPathAndLocalID(firstFile, localID) != AssetBundle::kClassID)
            continue;
        bundle = ObjectCast<AssetBundle>(ResolveInstanceID(manager.InstanceIDFromPathAndLocalID(firstFile, localID)));
        break;
    }
    if (bundle == nullptr)
    {
        bundle = CreateObjectFromCode<AssetBundle>(kMemBaseObject, kAfterLoadCloned);
        bundle->SetRuntimeCompatibility(0);
    }
    if (download != nullptr)
    {
        bundle->SetSourceDownload(download);
        download->SetAssetBundleInstanceID(bundle->GetInstanceID());
    }
    std::string error;
    if (runChecks && !bundle->CheckCompatibility(name, error))
    {
        LogBundleMessage(error);
        AssetBundle::Unload(bundle, true);
        return nullptr;
    }
    return bundle;
}

void RegisterAssetBundleClass()
{
    RegisterClassCallbacks(AssetBundle::kClassID, &AssetBundle::RegisterClass, nullptr, nullptr, nullptr);
}
