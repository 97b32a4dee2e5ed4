// The engine's web requests over the connection layer: the version header, GET for empty bodies,
// progress, errors, headers, release while running, and a web stream that opens as a bundle.

#include "Platform/Application/RunLoop.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/LoopbackHTTPServer.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/AssetBundleWriter.h"
#include "tools/ContentWriter/SerializedFileWriter.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

using namespace ovrintest;

namespace
{
void RunUntil(const std::function<bool()>& done)
{
    while (!done())
        RunLoopRunOnce(true);
}

std::string BodyOf(WWW* request)
{
    return std::string(reinterpret_cast<const char*>(request->GetData()), static_cast<size_t>(request->GetSize()));
}

class WWWTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (WWW* request : m_Requests)
            WWW::Release(request);
        RunLoopDiscardPendingCalls();
    }
    WWW* Create(const std::string& url, const std::string& body = "", const StringMap& headers = {})
    {
        WWW* request = CreateWWWRequest(url.c_str(), body.empty() ? nullptr : body.data(),
                                        static_cast<int32_t>(body.size()), headers);
        m_Requests.push_back(request);
        return request;
    }
    std::vector<WWW*> m_Requests;
};
}

TEST_F(WWWTest, HTTPAddressesCarryTheEngineVersionAndAnEmptyBodyIsAGet)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "ok", "X-Answer: 42\r\n"); });
    WWW* get = Create(server.URL("/v"), "", {{"X-Ovrin-Version", "caller's"}, {"Accept", "text/plain"}});
    RunUntil([&] { return get->IsDone(); });
    const HTTPRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("X-Ovrin-Version"), "4.6.3p4") << "the engine's value replaces the caller's";
    EXPECT_EQ(request.Header("Accept"), "text/plain");
    EXPECT_EQ(get->GetError(), nullptr);
    EXPECT_EQ(BodyOf(get), "ok");
    EXPECT_NE(get->GetResponseHeaders().find("X-Answer: 42\n"), std::string::npos);
    EXPECT_EQ(get->GetProgress(), 1.0f);
    EXPECT_EQ(get->GetUploadProgress(), 1.0f);
    EXPECT_EQ(get->GetTimeRemaining(), 0.0);

    WWW* post = Create(server.URL("/p"), "a=1");
    RunUntil([&] { return post->IsDone(); });
    EXPECT_EQ(server.Requests().at(1).method, "POST");
    EXPECT_EQ(server.Requests().at(1).body, "a=1");
}

TEST_F(WWWTest, OnlyAddressesBeginningWithHttpGetTheVersionHeader)
{
    // A file address is read without a server; the header map it was given is not touched.
    TemporaryFolder folder;
    FILE* file = fopen(folder.File("f").c_str(), "wb");
    fputs("local", file);
    fclose(file);
    WWW* local = Create("file://" + folder.File("f"));
    RunUntil([&] { return local->IsDone(); });
    EXPECT_EQ(BodyOf(local), "local");
    EXPECT_EQ(local->GetResponseHeaders(), "");
    WWW* tiny = Create("htt");
    RunUntil([&] { return tiny->IsDone(); });
    EXPECT_NE(tiny->GetError(), nullptr);
}

TEST_F(WWWTest, ProgressFollowsTheAnnouncedLengthAndStaysZeroWithoutOne)
{
    TestEvent more;
    LoopbackHTTPServer server(
        [&](const HTTPRequest& in, HTTPResponder& out)
        {
            if (in.target == "/sized")
                out.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + std::string(250, 'a'));
            else
                out.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\nfa\r\n" + std::string(250, 'a') + "\r\n");
            more.Wait();
            if (in.target == "/sized")
                out.Write(std::string(750, 'b'));
            else
                out.Write("0\r\n\r\n");
        });
    WWW* sized = Create(server.URL("/sized"));
    WWW* unsized = Create(server.URL("/unsized"));
    RunUntil([&] { return sized->GetSize() == 250 && unsized->GetSize() == 250; });
    EXPECT_FLOAT_EQ(sized->GetProgress(), 0.25f);
    EXPECT_EQ(unsized->GetProgress(), 0.0f);
    EXPECT_GE(sized->GetTimeRemaining(), 0.0);
    more.Signal();
    RunUntil([&] { return sized->IsDone() && unsized->IsDone(); });
    EXPECT_EQ(sized->GetProgress(), 1.0f);
    EXPECT_EQ(unsized->GetProgress(), 1.0f);
}

TEST_F(WWWTest, AStatusErrorEndsTheRequestWithTheStatusTextAndNoStream)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(404, "Not Found", "OvrinRaw-looking"); });
    WWW* request = Create(server.URL("/missing"));
    RunUntil([&] { return request->IsDone(); });
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STREQ(request->GetError(), "404: not found");
    EXPECT_EQ(request->GetWebStream(), nullptr);
    EXPECT_EQ(request->GetProgress(), 1.0f);
}

TEST_F(WWWTest, AHeaderThatWouldForgeTheRequestEndsItWithAnErrorAndNothingIsSent)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "ok"); });
    WWW* request = Create(server.URL("/forged"), "", {{"X-Token", "1\r\n\r\nGET /second HTTP/1.1\r\n\r\n"}});
    RunUntil([&] { return request->IsDone(); });
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_NE(std::string(request->GetError()).find("X-Token"), std::string::npos) << request->GetError();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WWWTest, ReleasingTheLastReferenceOfARunningRequestCancelsIt)
{
    TestEvent released;
    LoopbackHTTPServer server(
        [&](const HTTPRequest&, HTTPResponder& out)
        {
            out.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhalf");
            released.Wait();
            out.Write("second");
        });
    WWW* request = CreateWWWRequest(server.URL("/r").c_str(), nullptr, 0, {});
    RunUntil([&] { return request->GetSize() == 4; });
    request->Retain();
    WWW::Release(request); // still one owner
    EXPECT_EQ(request->GetSize(), 4);
    WWW::Release(request);
    released.Signal();
    RunLoopRunUntilIdle(); // nothing arrives for the destroyed request (ASan would see it)
}

namespace
{
// Once per process: the engine's classes, and a persistent manager for the bundle's files.
void StartEngineForBundles()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    InitializeEngine();
}

std::vector<uint8_t> BundleStream()
{
    bundlewriter::BundleDirectory directory;
    directory.name = "webheroes";
    SerializedFileWriter file;
    file.AddObjectBytes(1, AssetBundle::kClassID, bundlewriter::WriteBundleDirectory(directory));
    // An object never loaded, so that the stream spans several 128 KB blocks.
    SerializedFileWriter filler;
    filler.AddObjectBytes(1, AssetBundle::kClassID, std::vector<uint8_t>(300 * 1024, 0x41));
    streamwriter::StreamOptions options;
    options.compressed = false;
    return streamwriter::WriteStream({{"CAB-web", file.Build()}, {"CAB-filler", filler.Build()}}, options);
}
}

TEST_F(WWWTest, ADownloadedWebStreamFedIn128KBlocksOpensAsABundle)
{
    StartEngineForBundles();
    TemporaryFolder userData;
    setenv("OVRIN_USER_DATA_PATH", userData.Path().c_str(), 1);
    auto manager = std::make_unique<PersistentManager>(2);
    const std::vector<uint8_t> stream = BundleStream();
    LoopbackHTTPServer server(
        [&](const HTTPRequest&, HTTPResponder& out)
        {
            out.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(stream.size()) + "\r\nConnection: close\r\n\r\n");
            for (size_t at = 0; at < stream.size(); at += kStreamBlockSize)
                out.Write(std::string_view(reinterpret_cast<const char*>(stream.data()) + at,
                                           std::min<size_t>(kStreamBlockSize, stream.size() - at)));
        });
    WWW* request = Create(server.URL("/webheroes.bundle"));
    EXPECT_EQ(LoadAssetBundleFromWebStream(request), nullptr) << "not while the transfer runs";
    RunUntil([&] { return request->IsDone(); });
    ASSERT_NE(request->GetWebStream(), nullptr);
    EXPECT_FALSE(request->IsCached()) << "the stream of a request has no cache name";
    EXPECT_EQ(request->GetError(), nullptr);
    AssetBundle* bundle = LoadAssetBundleFromWebStream(request);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(std::string(bundle->GetName()), "webheroes");
    EXPECT_TRUE(request->IsDownloadDone());
    AssetBundle::Unload(bundle, true);
    WWW::Release(request);
    m_Requests.clear();
    manager.reset();
    unsetenv("OVRIN_USER_DATA_PATH");
}

TEST_F(WWWTest, ABodyThatIsNoStreamIsClassifiedOnceAndNeverDecoded)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "plain text, not a stream"); });
    WWW* request = Create(server.URL("/text"));
    RunUntil([&] { return request->IsDone(); });
    EXPECT_EQ(request->GetWebStream(), nullptr);
    EXPECT_FALSE(request->IsCached());
    EXPECT_EQ(LoadAssetBundleFromWebStream(request), nullptr);
}

// The local source answers when the request is made, never through the connection layer: a file
// address (its escapes decoded) gives the file's bytes, a bundle's stream opening as the bundle; a
// missing file and an address of another scheme end with an error and no body.
TEST_F(WWWTest, TheLocalSourceAnswersAFileAddressAtOnceAndRefusesEverythingElse)
{
    StartEngineForBundles();
    TemporaryFolder folder;
    setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
    auto manager = std::make_unique<PersistentManager>(2);
    const std::vector<uint8_t> stream = BundleStream();
    std::ofstream(folder.File("web heroes.bundle"), std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    std::ofstream(folder.File("plain.txt")) << "plain text";
    const auto local = [&](const std::string& url) {
        WWW* request = CreateWWWRequest(url.c_str(), nullptr, -1, {}, WWWSource::LocalFiles);
        m_Requests.push_back(request);
        return request;
    };

    WWW* text = local("file://" + folder.File("plain.txt"));
    EXPECT_TRUE(text->IsDone());
    EXPECT_EQ(text->GetError(), nullptr);
    EXPECT_EQ(BodyOf(text), "plain text");
    EXPECT_EQ(text->GetProgress(), 1.0f);
    EXPECT_EQ(text->GetWebStream(), nullptr);

    WWW* bundled = local("file://" + folder.File("web%20heroes.bundle"));
    ASSERT_TRUE(bundled->IsDone());
    EXPECT_EQ(bundled->GetError(), nullptr);
    EXPECT_TRUE(bundled->IsDownloadDone());
    AssetBundle* bundle = LoadAssetBundleFromWebStream(bundled);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(std::string(bundle->GetName()), "webheroes");
    AssetBundle::Unload(bundle, true);

    ASSERT_TRUE(PutUnreadableFile(ovrintest::UnreadableFile::Oversized, folder.File("huge.bundle"), "",
                                  (uint64_t(1) << 30) + 1));
    const struct
    {
        std::string url, error;
    } refused[] = {
        {"file://" + folder.File("missing.bundle"), "couldn't open file " + folder.File("missing.bundle")},
        // A folder opens but cannot be read: the request's error, not the process's end.
        {"file://" + folder.Path(), "couldn't open file " + folder.Path()},
        // Past what the request can hold: refused by its length, not read.
        {"file://" + folder.File("huge.bundle"), "couldn't open file " + folder.File("huge.bundle")},
        {"http://127.0.0.1:1/plain.txt", "only local files are served here: http://127.0.0.1:1/plain.txt"},
        {"file://" + folder.File("plain.txt%00.bundle"), "bad file address: file://" + folder.File("plain.txt%00.bundle")},
    };
    for (const auto& each : refused)
    {
        WWW* request = local(each.url);
        EXPECT_TRUE(request->IsDone()) << each.url;
        ASSERT_NE(request->GetError(), nullptr) << each.url;
        EXPECT_EQ(std::string(request->GetError()), each.error);
        EXPECT_EQ(request->GetSize(), 0) << each.url;
    }
    for (WWW* request : m_Requests)
        WWW::Release(request);
    m_Requests.clear();
    manager.reset();
    unsetenv("OVRIN_USER_DATA_PATH");
}
