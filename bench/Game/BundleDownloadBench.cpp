// The version check fetching 500 small changed bundles (2 KiB each) from the resource server's
// double on loopback: DownLoad from its start to the server's version file written (every bundle
// checked by size and SHA-256, written aside and renamed, the local list saved after each), over
// the platform's HTTP layer, against one run of the curl program fetching the same URLs in turn
// into files. Goal: at most 1.3 times the peer.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "bench/Game/GameRuntimeStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/FreshStatics.h"
#include "bench/Support/GlibcAllocator.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Game/Login/DownloadFixtures.h"
#include "tests/Game/Login/FrameDriver.h"
#include "tests/Support/ResourceServerDouble.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

using namespace tavrec::vm;
namespace fs = std::filesystem;

namespace
{
constexpr int kBundles = 500;
constexpr size_t kBundleBytes = 2048;

void SilentLog(int32_t, void*, void*) {}

// Requests over the platform's HTTP layer from the iOS player while a run lives; the settings found
// afterwards.
struct LiveDownloads
{
    bool wasLive = std::exchange(downloadstandin::s_Live, true);
    int platform = std::exchange(downloadstandin::s_Platform, 8);
    std::string data = downloadstandin::s_Data;
    std::string persistent = downloadstandin::s_Persistent;
    ~LiveDownloads()
    {
        downloadstandin::s_Live = wasLive;
        downloadstandin::s_Platform = platform;
        downloadstandin::s_Data = data;
        downloadstandin::s_Persistent = persistent;
    }
};

using downloadfixtures::Sha256Hex;
using downloadfixtures::Write;

// The served folder (the server's version 3 and its bundles), the shipped copy (version 2, no
// bundles) and the bundles' URLs.
struct Setup
{
    fs::path root = fs::temp_directory_path() / ("bundledownloadbench-" + std::to_string(::getpid()));
    std::vector<std::string> paths;

    Setup()
    {
        fs::remove_all(root);
        std::string list = "<?xml version=\"1.0\"?><VersionNum>";
        for (int i = 0; i < kBundles; ++i)
        {
            const std::string name = "bundle" + std::to_string(i) + ".assetbundle";
            std::string bytes(kBundleBytes, char('a' + i % 26));
            bytes.replace(0, name.size(), name);
            Write(root / "served/IOS/Texture/Hero" / name, bytes);
            list += "<File TypeResource=\"1\" ResName=\"" + name + "\" Downpath=\"Texture/Hero\" VerNum=\"1\" Size=\"" +
                    std::to_string(bytes.size()) + "\" SHA256=\"" + Sha256Hex(bytes) + "\"/>";
            paths.push_back("/IOS/Texture/Hero/" + name);
        }
        Write(root / "served/IOS/ResourceXML.xml", list + "</VersionNum>");
        Write(root / "served/IOS/Version.xml", "<Version><Game Version=\"1\" Num=\"3\" Gamepath=\"\"/></Version>");
        downloadstandin::s_Data = (root / "app").string();
        downloadstandin::s_Persistent = (root / "persistent").string();
        const std::string shipped = downloadstandin::Utf8(gamedata::L_wwwLoad::GetAssetPath(gamedata::LoadType::None)).substr(7);
        Write(shipped + "Version.xml", "<Version><Game Version=\"1\" Num=\"2\" Gamepath=\"\"/></Version>");
        Write(shipped + "ResourceXML.xml", "<VersionNum/>");
    }
    ~Setup() { fs::remove_all(root); }
};

// The whole update: from the start to the server's version file written.
[[gnu::noinline]] bool RunUpdate(const std::string& server, const fs::path& local)
{
    fs::remove_all(local);
    framedriver::Clear();
    Ref<gamelogin::DownLoad> download = New<gamelogin::DownLoad>();
    download->Server_URL = String::New(server.c_str());
    download->Start();
    // A bound no healthy run comes near: a sequence that stalls is a failed run, not a hang.
    const auto start = std::chrono::steady_clock::now();
    while (download->DownState != gamelogin::LoadState::Finish)
    {
        // A player waits between frames for the display; spinning instead would take the one core
        // from the transfer thread and the server while a bundle is on its way.
        if (Ref<ovrinengine::WWW> request = download->load; request.Get() != nullptr && !request->get_isDone())
            std::this_thread::yield();
        framedriver::Frame(ObjectRef(download), [&] { download->Update(); });
        if (download->failures > 0 || std::chrono::steady_clock::now() - start > std::chrono::minutes(2))
        {
            std::fprintf(stderr, "stalled in state %d with %d failures, %d to fetch\n", int(download->DownState), download->failures,
                         download->XTDownDBRxmlVersion->Count());
            return false;
        }
    }
    framedriver::Clear();
    return true;
}

// One curl process fetching the URLs in turn into files.
[[gnu::noinline]] bool RunCurl(const std::vector<std::string>& arguments, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    GlibcVector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/usr/bin/curl", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BundleDownload(benchmark::State& state)
{
    const gamebench::GameRuntimeStandIns standIns;
    const standin::StandInCall<"OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)", &SilentLog> log;
    const downloadstandin::StandIns downloads;
    const framedriver::Loop frames;
    const LiveDownloads live;
    Setup setup;
    ovrintest::ResourceServerDouble server(OVRIN_HTTP_DOUBLE, (setup.root / "served").string());
    if (!server.Started())
    {
        state.SkipWithError("the resource server double did not start");
        return;
    }
    const fs::path curlFolder = setup.root / "curl";
    std::vector<std::string> arguments = {"curl", "--silent", "--fail"};
    for (int i = 0; i < kBundles; ++i)
    {
        arguments.push_back("--output");
        arguments.push_back((curlFolder / ("b" + std::to_string(i))).string());
        arguments.push_back(server.URL(setup.paths[size_t(i)]));
    }
    const fs::path local = fs::path(downloadstandin::s_Persistent) / "IOS";
    bool ours = true, peer = true;
    // The last update stays the current one, with its lists, until the block found goes back.
    WithFreshStatics<gamelogin::DownLoad>([&] {
        PairedSideBySide(state, 2, kBundles, 1.3, [&] { ours = RunUpdate(server.URL("/"), local) && ours; },
                         [&] { peer = RunCurl(arguments, curlFolder) && peer; });
    });
    if (!ours || !peer || !fs::exists(local / "Version.xml"))
        state.SkipWithError("a side did not fetch every bundle");
}
BENCHMARK(BundleDownload)->Unit(benchmark::kMillisecond)->Iterations(3);
}
