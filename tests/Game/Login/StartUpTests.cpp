// The start-up's scripts. The logo schedules the login level after its time (2 s, or the next
// update for 0). The version check against the resource server's double (tests/Game/doubles/http_server.py on
// loopback): equal and older server versions go straight to the tables and the login; a newer one
// fetches exactly the changed bundles, each URL ending in "?tmp=" and the minute and day, and a
// sequence stopped after its first bundle fetches only the second on the next start; a failing
// server backs off from 1 s and shows the update panel's error after five failures, whose retry
// goes on; every damaged download is refused and fetched again.
//
// The engine's frame loop is played here: coroutines step once a frame (a request holds them until
// it is done), delayed calls and waits are due at once and recorded, and the platform's HTTP layer
// runs on the run loop turned each frame.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UILogo.tav.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Game/Login/DownloadFixtures.h"
#include "tests/Game/Login/FrameDriver.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/ResourceServerDouble.h"
#include "tests/Tavrec/ManagedText.h"

#include <gtest/gtest.h>


#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace tavrec::vm;
using gamelogin::DownLoad;
using gamelogin::LoadState;
using gamelogin::LoginManager;
using ovrintest::M;
using ovrintest::U;
namespace fs = std::filesystem;

namespace
{
// The double, started on the served folder.
class ResourceDouble : public ovrintest::ResourceServerDouble
{
public:
    // The base class gets the double's program and the folder to serve. A constructor cannot use
    // ASSERT, so a failed start is noted here with EXPECT and the tests stop on their own
    // ASSERT_TRUE(server.Started()).
    explicit ResourceDouble(const std::string& folder) : ResourceServerDouble(OVRIN_HTTP_DOUBLE, folder)
    {
        EXPECT_TRUE(Started()) << "the resource server double did not start";
    }
};

using downloadfixtures::Sha256Hex;
using downloadfixtures::Write;

// A file that cannot be opened reads as an empty string, so a missing download shows up as a
// failed comparison with the expected bytes and not as an exception.
std::string Read(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The tests compare the device's Version.xml with this text byte for byte, so the update has to
// store the server's file exactly as served.
std::string VersionFile(int num)
{
    return "<?xml version=\"1.0\"?><Version><Game Version=\"1.0\" Num=\"" + std::to_string(num) + "\" Gamepath=\"\"/></Version>";
}

// One entry of a resource list together with its content. Size and hash are computed from bytes
// when the list is written, so list and file agree unless a test overwrites the file afterwards.
struct Bundle
{
    const char* name;
    int version;
    std::string bytes;
};

// A resource list whose entries carry the bundles' sizes and hashes (in folder "Texture/Hero").
std::string ListFile(const std::vector<Bundle>& bundles)
{
    // For kNew, whose bytes are "new bundle", the entry says VerNum="1" and Size="10" with the
    // hash of those ten bytes. An empty vector gives a well-formed list without entries, against
    // which each served bundle counts as new.
    std::string text = "<?xml version=\"1.0\"?><VersionNum>";
    for (const Bundle& bundle : bundles)
        text += "<File TypeResource=\"1\" ResName=\"" + std::string(bundle.name) + "\" Downpath=\"Texture/Hero\" VerNum=\"" +
                std::to_string(bundle.version) + "\" Size=\"" + std::to_string(bundle.bytes.size()) + "\" SHA256=\"" +
                Sha256Hex(bundle.bytes) + "\"/>";
    return text + "</VersionNum>";
}

using namespace framedriver;

// One frame of the sequence.
void Frame(Ref<DownLoad> download)
{
    // The qualifier is needed: inside this namespace the one-argument Frame hides the driver's
    // function of the same name.
    framedriver::Frame(ObjectRef(download), [&] { download->Update(); });
}

// Each test gets its own folder tree under m_Root: what the server serves, what the app shipped
// with, the device's local copy and the cache. The doubles' settings and the game's singletons are
// statics, so SetUp and TearDown must leave nothing behind, and tests with a table of cases call
// the pair again for each case.
class DownLoadUpdate : public ::testing::Test
{
public:
    void SetUp() override
    {
        downloadstandin::Install();
        nettest::LogLines::Install();
        // A request's timeout is measured on the driver's clock.
        ASSERT_TRUE(framedriver::Install()) << "the engine's own clock binding is linked into the game's tests";
        // The process id keeps test processes running at the same time apart; the removal clears
        // what an earlier process with the same id may have left.
        m_Root = fs::temp_directory_path() / ("downloadupdate-" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        // These statics outlive the test. TearDown turns s_Live off again and puts both paths back
        // to their constants.
        downloadstandin::s_Live = true;
        downloadstandin::s_Platform = 8;
        downloadstandin::s_Persistent = (m_Root / "persistent").string();
        downloadstandin::s_Data = (m_Root / "app").string();
        s_Cache = (m_Root / "cache").string();
        fs::create_directories(s_Cache);
        // Something for the start to delete; the first test checks that it is gone.
        Write(fs::path(s_Cache) / "stale", "old");
        std::string shipped = U(gamedata::L_wwwLoad::GetAssetPath(gamedata::LoadType::None).Get());
        m_Shipped = shipped.substr(std::string("file://").size());
        // Both m_Local and m_Shipped are joined to file names with a plain +, so the closing slash
        // matters.
        m_Local = downloadstandin::s_Persistent + "/IOS/";
        framedriver::Clear();
        gameui::ClearRecordedCalls();
        nettest::LogLines::Clear();
        // A fresh manager and unloaded tables for each run. With init_ok false, a test can hold
        // back the login until it sets the flag itself.
        LoginManager::Statics()->instance = New<LoginManager>();
        gamedata::ConfigsData::Statics()->instance = nullptr;
        gamedata::ConfigsData::Statics()->init_ok = false;
    }
    void TearDown() override
    {
        // The statics would otherwise carry this run's objects and coroutines into the next one.
        DownLoad::Statics()->current = nullptr;
        LoginManager::Statics()->instance = nullptr;
        s_Coroutines.clear();
        downloadstandin::s_Live = false;
        downloadstandin::s_Data = downloadstandin::kData;
        downloadstandin::s_Persistent = downloadstandin::kPersistent;
        fs::remove_all(m_Root);
    }

    // The served folder: the server's version file, list and bundles.
    fs::path Served() const { return m_Root / "served"; }
    // The folders mirror the request paths, so "/Ovrin/IOS/Version.xml" is read from Ovrin/IOS
    // below the served folder. Calling it again overwrites the same files, which is how a damaged
    // server is mended, but bundles left out of the new list stay on disk.
    void Serve(int num, const std::vector<Bundle>& bundles)
    {
        Write(Served() / "Ovrin/IOS/Version.xml", VersionFile(num));
        Write(Served() / "Ovrin/IOS/ResourceXML.xml", ListFile(bundles));
        for (const Bundle& bundle : bundles)
            Write(Served() / "Ovrin/IOS/Texture/Hero" / bundle.name, bundle.bytes);
    }
    // Writes the version and the list but no bundle files. A bundle found later under m_Local must
    // therefore have been downloaded.
    void Ship(int num, const std::vector<Bundle>& bundles)
    {
        Write(m_Shipped + "Version.xml", VersionFile(num));
        Write(m_Shipped + "ResourceXML.xml", ListFile(bundles));
    }

    // A started sequence on the double.
    Ref<DownLoad> Started(ResourceDouble& server)
    {
        // The address is set between construction and Start, so that the first request already
        // goes to the double.
        Ref<DownLoad> download = New<DownLoad>();
        download->Server_URL = M(server.URL("/Ovrin/"));
        download->Start();
        return download;
    }
    // Frames until the condition holds; false after a bound no healthy run comes near.
    static bool FramesUntil(Ref<DownLoad> download, const std::function<bool()>& done)
    {
        // The condition is tested before each frame, so none is played if it holds already. The
        // bound counts frames, not seconds: backoff waits are due at once, but real loopback
        // traffic takes an unpredictable number of frames.
        for (int frame = 0; frame < 2000000 && !done(); ++frame)
            Frame(download);
        // Asked once more, so a condition that came true in the very last frame still counts.
        return done();
    }
    static bool LoginShown()
    {
        // Kept in a local so that begin and end come from the same list.
        const auto calls = gameui::RecordedCalls();
        return std::find(calls.begin(), calls.end(), "LoginManager.CreatAutoLogin(true)") != calls.end();
    }
    // Compares whole lines, argument included: "LoginManager.ShowsdErr(true)" does not count a
    // call with false.
    static int Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return int(std::count(lines.begin(), lines.end(), line));
    }
    // The bundle requests the server saw.
    static std::vector<std::string> BundlePaths(ResourceDouble& server)
    {
        // Keeps the order of the requests, the query and any repeats, and leaves out the version
        // file and the list. Comparing the result therefore also shows a bundle fetched twice.
        std::vector<std::string> bundles;
        for (const std::string& path : server.Paths())
            if (path.find("/Texture/Hero/") != std::string::npos)
                bundles.push_back(path);
        return bundles;
    }

    fs::path m_Root;
    std::string m_Shipped;
    std::string m_Local;
};

// The three situations a bundle can be in: kNew is missing from the device's list, hero_newer is
// there as version 1 and served as version 2 with other bytes, and kSame is identical on both
// sides.
const Bundle kNew{"hero_new.assetbundle", 1, "new bundle"};
const Bundle kNewerOld{"hero_newer.assetbundle", 1, "newer, old"};
const Bundle kNewer{"hero_newer.assetbundle", 2, "newer, new bytes"};
const Bundle kSame{"hero_same.assetbundle", 1, "unchanged"};

TEST_F(DownLoadUpdate, AServerNotNewerGoesStraightToTheTablesAndTheLoginOnce)
{
    // In the rows with a local copy the shipped version is 1. For server 3 and local 3, code that
    // looked at the shipped file would see 3 > 1 and start an update, so the row also proves that
    // the local copy wins.
    const struct
    {
        int server;
        int device;
        bool local;  // the device's copy is the local one (else only the shipped one exists)
    } cases[] = {{2, 2, false}, {2, 3, false}, {3, 3, true}, {1, 4, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("server " + std::to_string(c.server) + " device " + std::to_string(c.device));
        // The framework has already run SetUp once, so each case first takes that state down and
        // then builds its own. The framework's final TearDown matches the last SetUp here.
        TearDown();
        SetUp();
        // The device's list is empty, so a wrongly started update would ask for more than the
        // version file and fail the count below.
        Serve(c.server, {kNew});
        Ship(c.local ? 1 : c.device, {});
        if (c.local)
            Write(m_Local + "Version.xml", VersionFile(c.device));
        ResourceDouble server(Served().string());
        ASSERT_TRUE(server.Started());
        Ref<DownLoad> download = Started(server);
        // Checked before any frame is played, so the clearing has to happen within Start itself.
        EXPECT_FALSE(fs::exists(fs::path(s_Cache) / "stale")) << "the cache folder is cleared at start";
        ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
        // The tables come in on a later frame; the login comes up then, once.
        for (int frame = 0; frame < 3; ++frame)
            Frame(download);
        // Finish alone does not bring up the login: the tables are still unloaded after three more
        // frames.
        EXPECT_FALSE(LoginShown());
        gamedata::ConfigsData::Statics()->init_ok = true;
        // More than one frame, so that a login created anew in each Update would be counted more
        // than once.
        for (int frame = 0; frame < 3; ++frame)
            Frame(download);
        const auto calls = gameui::RecordedCalls();
        EXPECT_EQ(Count(calls, "LoginManager.CreatAutoLogin(true)"), 1);
        EXPECT_EQ(Count(calls, "LoginManager.ShowUpdata(true)"), 0) << "no update panel";
        const auto paths = server.Paths();
        ASSERT_EQ(paths.size(), 1u) << "only the version file";
        // The stamp is read back from the sequence, so the check does not depend on the clock at
        // the time of the test.
        EXPECT_EQ(paths[0], "/Ovrin/IOS/Version.xml?tmp=" + U(download->ll.Get()));
    }
}

TEST_F(DownLoadUpdate, ANewerServerFetchesExactlyTheChangedBundlesUnderTheProgressPanel)
{
    Serve(3, {kNew, kNewer, kSame});
    // Against the served list this leaves two differences: hero_new is absent here and hero_newer
    // goes from version 1 to 2.
    Ship(2, {kNewerOld, kSame});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    Ref<DownLoad> download = Started(server);
    ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
    const std::string stamp = "?tmp=" + U(download->ll.Get());
    // Equality of the whole vector also fixes the order, which is that of the server's list, and
    // rules out repeats and a request for hero_same.
    EXPECT_EQ(BundlePaths(server), (std::vector<std::string>{"/Ovrin/IOS/Texture/Hero/hero_new.assetbundle" + stamp,
                                                             "/Ovrin/IOS/Texture/Hero/hero_newer.assetbundle" + stamp}));
    EXPECT_EQ(Read(m_Local + "Texture/Hero/hero_new.assetbundle"), kNew.bytes);
    EXPECT_EQ(Read(m_Local + "Texture/Hero/hero_newer.assetbundle"), kNewer.bytes);
    EXPECT_FALSE(fs::exists(m_Local + "Texture/Hero/hero_same.assetbundle"));
    // The device now holds the server's version and the list of what it has.
    EXPECT_EQ(Read(m_Local + "Version.xml"), VersionFile(3));
    // Read with the game's own parser, as the next start would do. It has three entries although
    // two bundles were fetched, because the unchanged one stays listed.
    auto list = gamedata::L_wwwLoad::DownVersionFileXML(M(Read(m_Local + "ResourceXML.xml")));
    EXPECT_EQ(list->Count(), 3);
    // The key is the resource name directly followed by its folder, with no separator.
    EXPECT_EQ(list->Get(M("hero_newer.assetbundleTexture/Hero")).VerNum, 2.0f);
    const auto calls = gameui::RecordedCalls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(Count(calls, "LoginManager.ShowUpdata(true)"), 1);
    EXPECT_EQ(Count(calls, "LoginManager.CreatAutoLogin(true)"), 1);
    // How many progress calls there are depends on how many frames the transfer takes, so just a
    // minimum is checked.
    EXPECT_GE(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("LoginManager.ShowPrgress(", 0) == 0; }), 1);
    EXPECT_EQ(calls.back(), "LoginManager.CreatAutoLogin(true)");
    // The log holds the name and the delay of each delayed call. A single line also means that no
    // request had to be retried through a delayed call.
    EXPECT_EQ(s_InvokeLog, (std::vector<std::string>{"RBDonwResourceXML 1"})) << "no local list yet: the shipped one, a second later";
}

TEST_F(DownLoadUpdate, ThePlayersResourcesSettingNamesTheServer)
{
    Serve(3, {kNew});
    Ship(2, {});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    // With or without the closing slash, the setting has to end up as the same address with one
    // slash.
    for (const std::string& given : {server.URL("/Ovrin"), server.URL("/Ovrin/")})
    {
        SCOPED_TRACE(given);
        // Without this the second round would find version 3 on the device from the first round
        // and download nothing.
        fs::remove_all(m_Local);
        const char* const arguments[] = {"OvrinPlayer", "-resources", given.c_str()};
        SetupCommandLine(3, arguments);
        Ref<DownLoad> download = New<DownLoad>();
        download->Start();
        // The setting is taken away right after Start, so the address must have been read by then,
        // and later tests do not inherit it.
        const char* const none[] = {"OvrinPlayer"};
        SetupCommandLine(1, none);
        EXPECT_EQ(U(download->Server_URL.Get()), server.URL("/Ovrin/"));
        ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
        EXPECT_EQ(Read(m_Local + "Texture/Hero/hero_new.assetbundle"), kNew.bytes);
        framedriver::Clear();
    }
}

TEST_F(DownLoadUpdate, AStartStoppedAfterTheFirstBundleFetchesOnlyTheSecondNextTime)
{
    Serve(3, {kNew, kNewer, kSame});
    Ship(2, {kNewerOld, kSame});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    {
        Ref<DownLoad> download = Started(server);
        // The local list appears once the first bundle is stored, before the second is requested;
        // the count of one request checked below confirms this moment.
        ASSERT_TRUE(FramesUntil(download, [&] { return fs::exists(m_Local + "ResourceXML.xml"); }));
        // Killed here: the frame loop goes with it.
        s_Coroutines.clear();
        // Pending delayed calls go as well as the coroutines. What survives the stop is what is on
        // disk, as with a real restart.
        s_Invokes.clear();
    }
    // This makes the restart work: the device still counts as version 2 and so updates again,
    // while the local list already names hero_new.
    EXPECT_FALSE(fs::exists(m_Local + "Version.xml")) << "the old version stays until the end";
    server.Command(R"({"cmd": "fault", "kind": "none"})");
    const size_t before = BundlePaths(server).size();
    Ref<DownLoad> again = Started(server);
    ASSERT_TRUE(FramesUntil(again, [&] { return again->DownState == LoadState::Finish; }));
    const auto bundles = BundlePaths(server);
    ASSERT_EQ(before, 1u);
    // The server's record covers both starts, so two requests in all mean one for each start.
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_EQ(bundles[1], "/Ovrin/IOS/Texture/Hero/hero_newer.assetbundle?tmp=" + U(again->ll.Get()));
    EXPECT_EQ(Read(m_Local + "Version.xml"), VersionFile(3));
}

TEST_F(DownLoadUpdate, NothingChangedWritesTheServersVersionAtOnce)
{
    // The version is newer but the lists agree, so there is nothing to fetch.
    Serve(3, {kSame});
    Ship(2, {kSame});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    Ref<DownLoad> download = Started(server);
    ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
    EXPECT_TRUE(BundlePaths(server).empty());
    // The version must be stored even without a download, or each later start would go through the
    // list again.
    EXPECT_EQ(Read(m_Local + "Version.xml"), VersionFile(3));
    EXPECT_TRUE(LoginShown());
}

TEST_F(DownLoadUpdate, AFailingServerBacksOffThenShowsTheErrorWhoseRetryGoesOn)
{
    Serve(3, {kNew});
    Ship(2, {});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    const struct
    {
        const char* fault;
        const char* path;
        // Null for the bundle case: its backoff is a wait inside a coroutine, recorded in s_Waits,
        // while the version file and the list are retried by a delayed call.
        const char* retryCall;
    } cases[] = {
        {R"({"cmd": "fault", "kind": "500", "path": "/Ovrin/IOS/Version.xml"})", "Version.xml", "RGetDVersion"},
        {R"({"cmd": "fault", "kind": "404", "path": "/Ovrin/IOS/ResourceXML.xml"})", "ResourceXML.xml", "RDonwResourceXML"},
        {R"({"cmd": "fault", "kind": "cut", "bytes": 3, "path": "/Ovrin/IOS/Texture/Hero/hero_new.assetbundle"})", "hero_new",
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The previous case ended with a complete update; without a clean device this one would
        // not ask for the list or the bundle.
        fs::remove_all(m_Local);
        s_InvokeLog.clear();
        s_Waits.clear();
        gameui::ClearRecordedCalls();
        // The fault has no "once", so it hits each request for that path until it is lifted below.
        // Other paths are answered normally, which lets the sequence reach the step under test.
        server.Command(c.fault);
        Ref<DownLoad> download = Started(server);
        ASSERT_TRUE(FramesUntil(download, [&] { return Count(gameui::RecordedCalls(), "LoginManager.ShowsdErr(true)") == 1; }));
        // Four waits of 1, 2, 4 and 8 s, then the error; nothing is asked while it shows.
        if (c.retryCall != nullptr)
        {
            const std::string call = c.retryCall;
            std::vector<std::string> retries;
            // The log can also hold other delayed calls, such as the one that reads the shipped
            // list. The space after the name prevents a match with a longer name.
            std::copy_if(s_InvokeLog.begin(), s_InvokeLog.end(), std::back_inserter(retries),
                         [&](const std::string& line) { return line.rfind(call + " ", 0) == 0; });
            // Five failures give four delays: 1, 2, 4 and 8 s follow the first four, and the fifth
            // shows the error instead of scheduling another try.
            EXPECT_EQ(retries, (std::vector<std::string>{call + " 1", call + " 2", call + " 4", call + " 8"}));
        }
        else
            EXPECT_EQ(s_Waits, (std::vector<float>{1, 2, 4, 8}));
        EXPECT_EQ(download->failures, DownLoad::kFailuresBeforeError);
        // Taken while the error is showing; fifty frames later the number must be the same, so the
        // sequence really waits for the player.
        const size_t asked = server.Paths().size();
        for (int frame = 0; frame < 50; ++frame)
            Frame(download);
        EXPECT_EQ(server.Paths().size(), asked);
        // The player's retry against a mended server.
        server.Command(R"({"cmd": "fault", "kind": "none"})");
        // The fault is lifted before this call, so the first new attempt succeeds and the sequence
        // carries on from the failed step to the end.
        download->Retry();
        ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
        const auto calls = gameui::RecordedCalls();
        EXPECT_EQ(Count(calls, "LoginManager.ShowsdErr(false)"), 1);
        EXPECT_EQ(Read(m_Local + "Texture/Hero/hero_new.assetbundle"), kNew.bytes);
        // Nothing of this sequence may still step when the next case starts its own.
        s_Coroutines.clear();
    }
}

TEST_F(DownLoadUpdate, ARequestThatTakesTooLongTimesOut)
{
    Serve(3, {kSame});
    Ship(2, {kSame});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    // Applies to one request: the first is held for 3 s, far beyond the 0.2 s limit set below, and
    // the retry is answered at once.
    server.Command(R"({"cmd": "fault", "kind": "delay", "seconds": 3, "path": "/Ovrin/IOS/Version.xml", "once": true})");
    Ref<DownLoad> download = New<DownLoad>();
    download->Server_URL = M(server.URL("/Ovrin/"));
    // Has to be set before Start, so that the first request already has the short limit; this is
    // why the Started helper is not used.
    download->requestTimeout = 0.2f;
    download->Start();
    ASSERT_TRUE(FramesUntil(download, [&] { return !s_InvokeLog.empty(); }));
    EXPECT_EQ(s_InvokeLog[0], "RGetDVersion 1");
    ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
    // A step that succeeds sets the count back, so scattered failures do not add up to the error
    // panel.
    EXPECT_EQ(download->failures, 0);
}

// The collector's finalizer thread releases a request whose connection is still running while the
// main thread's run loop hands that connection's events to it: the connection is closed, and the
// request freed, on the main thread only.
TEST_F(DownLoadUpdate, ARunningRequestReleasedByTheFinalizerThreadEndsOnTheMainThread)
{
    Serve(3, {kSame});
    ResourceDouble server(Served().string());
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(IsMainThread());
    // The counters are shared by the whole process, and the checks below rely on them starting at
    // zero.
    downloadstandin::ResetDownloads();
    Ref<ovrinengine::WWW> request = New<ovrinengine::WWW>(M(server.URL("/Ovrin/IOS/Version.xml")));
    // The case is about a connection still in progress, so the test stops if there is none.
    ASSERT_NE(downloadstandin::RequestOf(request.Get())->connection, nullptr);

    // Joined straight away, so the captured reference stays valid and the release is known to be
    // queued before the main thread takes its turn.
    std::thread finalizer([&request] { downloadstandin::DestroyWWWCall(request.Get(), false); });
    finalizer.join();
    EXPECT_EQ(downloadstandin::RequestOf(request.Get()), nullptr) << "the object lets go of it at once";
    EXPECT_EQ(downloadstandin::DestroyedCount(), 0) << "closed off the main thread";
    // The main thread's turn: the connection's events, then the queued release.
    RunLoopRunOnce(false);
    // The events are delivered first, while the request still exists, and the release comes after
    // them. Exactly one queued entry means the request is freed once.
    EXPECT_EQ(RunQueuedMainThreadReleases(), 1u);
    EXPECT_EQ(downloadstandin::DestroyedCount(), 1);
    EXPECT_EQ(downloadstandin::ReleasedCount(server.URL("/Ovrin/IOS/Version.xml")), 1);
}

// Every damaged form of a download is refused, counted as a failure and fetched again; a list
// or version file that is not XML counts the same, a damaged local copy as absent.
TEST_F(DownLoadUpdate, DamagedDownloadsAreFetchedAgain)
{
    const struct
    {
        const char* what;
        // Runs after the server and the device are set up and before the sequence starts. It gets
        // the fixture to change files and the double to set faults.
        std::function<void(DownLoadUpdate&, ResourceDouble&)> damage;
    } cases[] = {
        {"truncated bundle",
         [](DownLoadUpdate&, ResourceDouble& s) {
             // Four of the ten bytes arrive. With "once" the next request gets the whole file.
             s.Command(R"({"cmd": "fault", "kind": "cut", "bytes": 4, "path": "/Ovrin/IOS/Texture/Hero/hero_new.assetbundle", "once": true})");
         }},
        {"announced size not sent",
         [](DownLoadUpdate&, ResourceDouble& s) {
             s.Command(R"({"cmd": "fault", "kind": "size", "bytes": 10, "path": "/Ovrin/IOS/Texture/Hero/hero_new.assetbundle", "once": true})");
         }},
        {"wrong hash",
         [](DownLoadUpdate& t, ResourceDouble& s) {
             // Ten bytes like the real bundle, so the size matches the list and the hash alone
             // gives the damage away.
             Write(t.Served() / "Ovrin/IOS/Texture/Hero/hero_new.assetbundle", "new bundlX");
             s.Command(R"({"cmd": "fault", "kind": "none"})");
         }},
        {"wrong size",
         [](DownLoadUpdate& t, ResourceDouble&) { Write(t.Served() / "Ovrin/IOS/Texture/Hero/hero_new.assetbundle", "new bundle!"); }},
        {"list not XML", [](DownLoadUpdate& t, ResourceDouble&) { Write(t.Served() / "Ovrin/IOS/ResourceXML.xml", "<VersionNum><File"); }},
        {"version file not XML", [](DownLoadUpdate& t, ResourceDouble&) { Write(t.Served() / "Ovrin/IOS/Version.xml", "Num=3"); }},
        {"local list not XML (the shipped one is used)",
         [](DownLoadUpdate& t, ResourceDouble&) { Write(t.m_Local + "ResourceXML.xml", "<VersionNum"); }},
        {"local version not XML (the shipped one is used)",
         [](DownLoadUpdate& t, ResourceDouble&) { Write(t.m_Local + "Version.xml", "\xff\xfe<"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Serve(3, {kNew, kSame});
        Ship(2, {kSame});
        ResourceDouble server(Served().string());
        ASSERT_TRUE(server.Started());
        c.damage(*this, server);
        Ref<DownLoad> download = Started(server);
        // Mended after the first failure, as a server's hiccup would be.
        ASSERT_TRUE(FramesUntil(download, [&] { return download->failures > 0 || download->DownState == LoadState::Finish; }));
        // Overwrites the damaged files with good ones. Damage to a local copy need not count as a
        // failure, so the sequence may already have finished here, and then this changes nothing.
        Serve(3, {kNew, kSame});
        ASSERT_TRUE(FramesUntil(download, [&] { return download->DownState == LoadState::Finish; }));
        EXPECT_EQ(Read(m_Local + "Texture/Hero/hero_new.assetbundle"), kNew.bytes);
        // With a damaged local list this shows that the shipped list was used: an empty one would
        // have made hero_same look new and fetched it.
        EXPECT_FALSE(fs::exists(m_Local + "Texture/Hero/hero_same.assetbundle"));
        EXPECT_EQ(Read(m_Local + "Version.xml"), VersionFile(3));
        // Downloads in progress are kept under names ending in .partial; a refused one must be
        // gone by the end, not just replaced.
        for (const auto& entry : fs::recursive_directory_iterator(m_Local))
            EXPECT_NE(entry.path().extension(), ".partial") << "nothing left aside: " << entry.path();
    }
}

TEST_F(DownLoadUpdate, TheLogoSchedulesTheLoginLevelAfterItsTime)
{
    const struct
    {
        // A negative value leaves the field alone, so the first row checks the constructor's
        // default of 2.
        float time;  // < 0: as constructed
        const char* call;
    } cases[] = {{-1, "LoadLogin 2"}, {0, "LoadLogin 0"}, {0.5f, "LoadLogin 0.5"}};
    for (const auto& c : cases)
    {
        s_InvokeLog.clear();
        Ref<gameui::UILogo> logo = New<gameui::UILogo>();
        if (c.time >= 0)
            logo->time = c.time;
        logo->Start();
        // The whole log is compared, so the level is scheduled exactly once; a time of 0 still
        // goes through a delayed call and does not load directly from Start.
        EXPECT_EQ(s_InvokeLog, (std::vector<std::string>{c.call}));
    }
}
}
