/*
 * Builds small asset bundles out of probe objects and opens them as a player would, from a
 * finished download. Data runs one way: AddProbe writes probes into serialized files, MainFile and
 * ExtraFile wrap those as inner files, Bundle lists them, Download packs them into a stream and
 * feeds it to a WebStreamDownload, and Open turns that into an AssetBundle. Live and Title then
 * look at what was loaded. SetUp must have made the persistent manager before Open or Live is
 * used, and TearDown works through the manager's files, m_Made and m_Downloads, in that order.
 */
#pragma once
// The asset bundle tests' fixture: serialized probes in bundles opened from finished downloads.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "tests/AssetFiles/WebStreamTestSupport.h"
#include "tests/Support/SerializeObjectProbe.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/AssetBundleWriter.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace assetbundletest
{
constexpr char kURL[] = "http://localhost/bundles/heroes.bundle";

inline std::vector<uint8_t> Garbage()
{
    return std::vector<uint8_t>(64, 0x5A);
}

// With a persistent manager and a user data folder of its own; what a test opened or made is
// destroyed after it.
class AssetBundleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        serializetest::StartSerializationRuntime();
        setenv("OVRIN_USER_DATA_PATH", m_UserData.Path().c_str(), 1);
        m_Manager = std::make_unique<PersistentManager>(2);
    }
    void TearDown() override
    {
        // All at once: destroying a bundle makes its files forget their objects.
        std::set<int32_t> live;
        for (const char* file : {"CAB-main", "CAB-extra", "CAB-third"})
            m_Manager->CollectInstanceIDsOfFile(file, live);
        for (int32_t id : live)
            Object::DestroyByInstanceID(id);
        for (int32_t id : m_Made)
            Object::DestroyByInstanceID(id);
        // Gives back the reference that Download took. The bundles were destroyed above, so their
        // files are closed before the memory they read from can go away.
        for (WebStreamDownload* download : m_Downloads)
            download->Release();
        // Runs while the persistent manager still exists, and leaves the next test in the same
        // process without a preload manager.
        PreloadManager::Destroy();
        m_Manager.reset();
        unsetenv("OVRIN_USER_DATA_PATH");
    }

    // A probe written as a serialized object.
    static void AddProbe(SerializedFileWriter& file, int64_t pathID, const std::string& title)
    {
        SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
        probe->m_Title = title;
        file.AddEngineObject(pathID, *probe, kTransferFileReferences);
        Object::DeleteObject(probe);
    }
    // "CAB-main": the directory (1), probe "hero" (2), script probe (3), probe "sword" (4) and probe
    // "capital" (5); it lists "CAB-extra", whose probe 1 is in the slices of "icons/sword" and of the
    // main asset (sword, whose slice also holds "capital").
    static streamwriter::InnerFile MainFile(uint32_t runtimeCompatibility = 1,
                                            std::vector<std::pair<int32_t, uint32_t>> classes = {},
                                            std::vector<bundlewriter::ScriptRecord> scripts = {})
    {
        bundlewriter::BundleDirectory directory;
        directory.name = "heroes";
        // Each pair is a file index and a path ID. Index 0 is the file itself and 1 its first
        // external, so {1, 1} is the probe of "CAB-extra" and {0, 5} is "capital".
        directory.preloadTable = {{1, 1}, {0, 5}};
        // An entry is a name, the start and length of its slice in the preload table, and the
        // asset. Start 0 with length 1 covers {1, 1} only; length 0 covers nothing.
        directory.container = {{"hero", 0, 0, {0, 2}},
                               {"hero", 0, 0, {0, 3}},
                               {"icons/sword", 0, 1, {0, 4}},
                               {"Icons/Sword", 0, 0, {0, 5}}};
        directory.mainAsset = {"", 0, 2, {0, 4}};
        directory.runtimeCompatibility = runtimeCompatibility;
        directory.classes = std::move(classes);
        directory.scripts = std::move(scripts);
        SerializedFileWriter file;
        file.AddObjectBytes(1, AssetBundle::kClassID, bundlewriter::WriteBundleDirectory(directory));
        AddProbe(file, 2, "hero");
        SerializeScriptProbe* script = CreateObjectFromCode<SerializeScriptProbe>();
        script->m_Value = 7;
        file.AddEngineObject(3, *script, kTransferFileReferences);
        Object::DeleteObject(script);
        AddProbe(file, 4, "sword");
        AddProbe(file, 5, "capital");
        // Must stay the first external, since the preload table reaches it as file index 1.
        file.AddExternal({"CAB-extra", 0, {}});
        return {"CAB-main", file.Build()};
    }
    static streamwriter::InnerFile ExtraFile()
    {
        SerializedFileWriter file;
        AddProbe(file, 1, "extra");
        return {"CAB-extra", file.Build()};
    }
    static std::vector<streamwriter::InnerFile> Bundle(uint32_t runtimeCompatibility = 1,
                                                       std::vector<std::pair<int32_t, uint32_t>> classes = {},
                                                       std::vector<bundlewriter::ScriptRecord> scripts = {})
    {
        return {MainFile(runtimeCompatibility, std::move(classes), std::move(scripts)), ExtraFile()};
    }

    // A finished download of the files, in memory or (with a cache name) in the download cache.
    WebStreamDownload* Download(const std::vector<streamwriter::InnerFile>& files, const char* cacheName = "")
    {
        streamwriter::StreamOptions options;
        options.compressed = false;
        options.fileAlignment = 16;
        const streamwriter::Bytes stream = streamwriter::WriteStream(files, options);
        WebStreamDownload* download = new WebStreamDownload(cacheName, 1, 0);
        // The fixture's own reference, released in TearDown, so a test may drop the returned
        // pointer.
        download->Retain();
        m_Downloads.push_back(download);
        download->FeedData(stream.data(), stream.size(), true);
        download->FinishAndRegister();
        return download;
    }
    AssetBundle* Open(WebStreamDownload* download, bool runChecks = true)
    {
        return OpenAssetBundleFromStreamFiles(download, kURL, runChecks);
    }
    // Looks an object up without loading it: null means that the object is not in memory now, even
    // if the file holds it.
    Object* Live(const char* file, int32_t localID)
    {
        return Object::FindByInstanceIDUnlocked(m_Manager->InstanceIDFromPathAndLocalID(file, localID));
    }
    static std::string Title(Object* object)
    {
        SerializeProbe* probe = ObjectCast<SerializeProbe>(object);
        return probe != nullptr ? probe->m_Title : "(none)";
    }

    // Declared before the manager, so the folder is destroyed after it.
    ovrintest::TemporaryFolder m_UserData;
    std::unique_ptr<PersistentManager> m_Manager;
    std::vector<WebStreamDownload*> m_Downloads;
    std::vector<int32_t> m_Made;
};
}
