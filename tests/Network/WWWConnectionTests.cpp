// The HTTP connection layer against a loopback server: methods, headers, statuses, progress,
// redirects, lengths, chunked bodies arriving piece by piece, credentials, cancelling, responses
// that are broken or too large, request headers that cannot be forged, servers that go silent, and
// file addresses kept to the application's folders.

#include "Platform/Application/RunLoop.h"
#include "Platform/Network/WWWConnection.h"
#include "tests/Support/LoopbackHTTPServer.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <functional>
#include <string>
#include <vector>

using namespace ovrintest;

namespace
{
// An owner that writes down every callback.
struct Recorder
{
    std::vector<std::string> events;
    int32_t status = 0;
    uint32_t expected = 0;
    std::string headers;
    bool sawHeaders = false;
    std::string error;
    std::vector<uint32_t> received;
    std::vector<std::pair<uint32_t, uint32_t>> sent;
    bool ended = false;
    std::function<void(Recorder&)> onData; // runs inside the data callback

    static Recorder& Of(void* owner) { return *static_cast<Recorder*>(owner); }
    static const WWWConnectionCallbacks* Callbacks()
    {
        static const WWWConnectionCallbacks callbacks = {
            [](void* o, int32_t status, const char* reason)
            {
                Of(o).events.push_back("status " + std::to_string(status) + " " + reason);
                Of(o).ended = true;
            },
            [](void* o, int32_t status, uint32_t expected, const char* headers)
            {
                Of(o).events.push_back("response");
                Of(o).status = status;
                Of(o).expected = expected;
                Of(o).sawHeaders = headers != nullptr;
                Of(o).headers = headers != nullptr ? headers : "";
            },
            [](void* o, uint32_t received, uint32_t)
            {
                Of(o).received.push_back(received);
                if (Of(o).onData)
                    Of(o).onData(Of(o));
            },
            [](void* o, const char* error)
            {
                Of(o).events.push_back("failed");
                Of(o).error = error;
                Of(o).ended = true;
            },
            [](void* o)
            {
                Of(o).events.push_back("finished");
                Of(o).ended = true;
            },
            [](void* o, uint32_t written, uint32_t total) { Of(o).sent.emplace_back(written, total); },
        };
        return &callbacks;
    }
};

// Turns the main run loop until the predicate holds.
void RunUntil(const std::function<bool()>& done)
{
    while (!done())
        RunLoopRunOnce(true);
}

std::string Body(const OvrinWWWConnectionDelegate* connection)
{
    const uint8_t* bytes = OvrinWWWConnectionBytes(connection);
    return bytes == nullptr ? "" : std::string(reinterpret_cast<const char*>(bytes), OvrinWWWConnectionLength(connection));
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    void TearDown() override { RunLoopDiscardPendingCalls(); }

    OvrinWWWConnectionDelegate* Get(const std::string& url, const WWWHeaderList& headers = {})
    {
        return OvrinWWWConnectionGet(&recorder, Recorder::Callbacks(), headers, url.c_str());
    }
    void Finish(OvrinWWWConnectionDelegate* connection)
    {
        RunUntil([&] { return recorder.ended; });
        (void)connection;
    }

    Recorder recorder;
};
}

TEST_F(WWWConnectionTest, GetReceivesTheBodyTheHeadersAndTheAnnouncedLength)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "hello", "X-Kind: greeting\r\n"); });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/a?b=1"), {{"X-Custom", "7"}, {"X-Empty", ""}});
    Finish(connection);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response", "finished"}));
    EXPECT_EQ(recorder.status, 200);
    EXPECT_EQ(recorder.expected, 5u);
    EXPECT_NE(recorder.headers.find("X-Kind: greeting\n"), std::string::npos) << recorder.headers;
    EXPECT_NE(recorder.headers.find("Content-Length: 5\n"), std::string::npos);
    EXPECT_EQ(Body(connection), "hello");
    EXPECT_EQ(recorder.received.back(), 5u);

    const HTTPRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/a?b=1");
    EXPECT_EQ(request.Header("X-Custom"), "7");
    EXPECT_TRUE(request.HasHeader("X-Empty")) << "an empty value is still sent";
    EXPECT_FALSE(request.HasHeader("Authorization"));
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, TheHeadersSentMatchTheReferenceClientsPlusTheCallersOwn)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", ""); });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/h"), {{"X-Ovrin-Version", "4.6.3p4"}});
    Finish(connection);
    OvrinWWWConnectionDestroy(connection);
    int exitStatus = -1;
    RunCommandOutput("curl -s -o /dev/null -H 'X-Ovrin-Version: 4.6.3p4' -A '' " + server.URL("/h"), &exitStatus);
    ASSERT_EQ(exitStatus, 0);
    const std::vector<HTTPRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const char* name : {"Host", "X-Ovrin-Version"})
        EXPECT_EQ(requests[0].Header(name), requests[1].Header(name)) << name;
    EXPECT_EQ(requests[0].head.substr(0, requests[0].head.find("\r\n")), requests[1].head.substr(0, requests[1].head.find("\r\n")));
}

TEST_F(WWWConnectionTest, PostSendsTheBodyWithItsOwnLengthAndReportsUploadProgress)
{
    LoopbackHTTPServer server([](const HTTPRequest& in, HTTPResponder& out) { out.Respond(200, "OK", "got " + in.body); });
    const std::string body = "0123456789";
    OvrinWWWConnectionDelegate* connection = OvrinWWWConnectionPost(
        &recorder, Recorder::Callbacks(), {{"Content-Length", "99"}}, server.URL("/post").c_str(), body.data(), 10);
    Finish(connection);
    EXPECT_EQ(recorder.events.back(), "finished");
    EXPECT_EQ(Body(connection), "got 0123456789");
    const HTTPRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Content-Length"), "10");
    EXPECT_FALSE(request.HasHeader("Expect"));
    ASSERT_FALSE(recorder.sent.empty());
    EXPECT_EQ(recorder.sent.back(), std::make_pair(10u, 10u));
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, StatusesOutsideTheSuccessRangeReportTheirPhraseAndEndTheTransfer)
{
    struct Case
    {
        int status;
        bool refused;
        const char* phrase;
    };
    const Case cases[] = {{200, false, ""}, {299, false, ""}, {300, true, "multiple choices"},
                          {404, true, "not found"}, {500, true, "internal server error"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        Recorder local;
        LoopbackHTTPServer server([&](const HTTPRequest&, HTTPResponder& out) { out.Respond(c.status, "Whatever", "body"); });
        OvrinWWWConnectionDelegate* connection =
            OvrinWWWConnectionGet(&local, Recorder::Callbacks(), {}, server.URL("/s").c_str());
        RunUntil([&] { return local.ended; });
        if (c.refused)
        {
            EXPECT_EQ(local.events, (std::vector<std::string>{"status " + std::to_string(c.status) + " " + c.phrase, "response"}));
            EXPECT_TRUE(local.received.empty()) << "the refused body is not delivered";
        }
        else
            EXPECT_EQ(local.events, (std::vector<std::string>{"response", "finished"}));
        OvrinWWWConnectionDestroy(connection);
    }
}

TEST_F(WWWConnectionTest, RedirectsAreFollowedAndOnlyTheFinalResponseIsReported)
{
    LoopbackHTTPServer server(
        [](const HTTPRequest& in, HTTPResponder& out)
        {
            if (in.target == "/old")
                out.Respond(302, "Found", "moved", "Location: /new\r\n");
            else
                out.Respond(200, "OK", "arrived");
        });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/old"));
    Finish(connection);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response", "finished"}));
    EXPECT_EQ(recorder.status, 200);
    EXPECT_EQ(Body(connection), "arrived");
    EXPECT_EQ(recorder.headers.find("Location"), std::string::npos) << "only the final response's headers";
    EXPECT_EQ(server.Requests().size(), 2u);
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, ABodyWithoutLengthEndsWithTheConnectionAndReadsAsNotAnnounced)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Write("HTTP/1.0 200 OK\r\n\r\nuntil the end"); });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/n"));
    Finish(connection);
    EXPECT_EQ(recorder.events.back(), "finished");
    EXPECT_EQ(recorder.expected, 0u);
    EXPECT_EQ(Body(connection), "until the end");
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, ASlowChunkedBodyArrivesPieceByPieceAsTheServerSendsIt)
{
    TestEvent sawFirst, sawSecond;
    LoopbackHTTPServer server(
        [&](const HTTPRequest&, HTTPResponder& out)
        {
            out.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nfirst\r\n");
            sawFirst.Wait();
            out.Write("6\r\nsecond\r\n");
            sawSecond.Wait();
            out.Write("0\r\n\r\n");
        });
    std::vector<std::string> seen;
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/c"));
    recorder.onData = [&](Recorder&)
    {
        seen.push_back(Body(connection));
        (seen.size() == 1 ? sawFirst : sawSecond).Signal();
    };
    Finish(connection);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "firstsecond"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response", "finished"}));
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, AnAbortTakesEffectAtTheNextChunkAndNothingFollows)
{
    TestEvent aborted, serverDone;
    LoopbackHTTPServer server(
        [&](const HTTPRequest&, HTTPResponder& out)
        {
            out.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n3\r\none\r\n");
            aborted.Wait();
            out.Write("3\r\ntwo\r\n");
            // Sent after the abort: the client may have gone.
            out.Write("0\r\n\r\n");
            serverDone.Signal();
        });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/abort"));
    RunUntil([&] { return recorder.received.size() == 1; });
    OvrinWWWConnectionAbort(connection);
    aborted.Signal();
    RunUntil([&] { return recorder.received.size() >= 2 || recorder.ended; });
    serverDone.Wait();
    // Whatever else the worker saw is dropped: turn the loop until it is quiet.
    RunLoopRunUntilIdle();
    EXPECT_EQ(recorder.received, (std::vector<uint32_t>{3, 6})) << "the abort is seen at the chunk after it";
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response"})) << "neither finished nor failed";
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, DestroyingARunningConnectionSilencesIt)
{
    TestEvent destroyed;
    LoopbackHTTPServer server(
        [&](const HTTPRequest&, HTTPResponder& out)
        {
            out.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npart");
            destroyed.Wait();
            out.Write(std::string(96, 'x'));
        });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/d"));
    // The callback destroys its own connection; the events after it are never delivered.
    recorder.onData = [&](Recorder&)
    {
        OvrinWWWConnectionDestroy(connection);
        destroyed.Signal();
    };
    RunUntil([&] { return !recorder.received.empty(); });
    RunLoopRunUntilIdle();
    EXPECT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response"}));
}

TEST_F(WWWConnectionTest, CredentialsInTheAddressAreKeptOutOfItAndNeverSentOverPlainHTTP)
{
    LoopbackHTTPServer server(
        [](const HTTPRequest& in, HTTPResponder& out)
        {
            if (in.HasHeader("Authorization"))
                out.Respond(200, "OK", "secret");
            else
                out.Respond(401, "Unauthorized", "", "WWW-Authenticate: Basic realm=\"r\"\r\n");
        });
    const std::string url = "http://hero:pa%40ss@127.0.0.1:" + std::to_string(server.Port()) + "/vault?item=1#top";
    OvrinWWWConnectionDelegate* connection = Get(url);
    EXPECT_EQ(std::string(OvrinWWWConnectionURL(connection)),
              "http://127.0.0.1:" + std::to_string(server.Port()) + "/vault?item=1#top")
        << "the query and fragment stay";
    Finish(connection);
    EXPECT_EQ(recorder.events.front(), "status 401 unauthorized");
    for (const HTTPRequest& request : server.Requests())
    {
        EXPECT_FALSE(request.HasHeader("Authorization"));
        EXPECT_EQ(request.target, "/vault?item=1");
    }
    OvrinWWWConnectionDestroy(connection);
}

TEST(WWWConnectionAddressTest, SplittingCredentialsKeepsEveryOtherPart)
{
    struct Case
    {
        const char* url;
        const char* rebuilt;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"https://u:p@example.org:8443/a/b?c=d&e#f", "https://example.org:8443/a/b?c=d&e#f", "u", "p"},
        {"https://u@example.org/x", "https://example.org/x", "u", ""},
        {"https://:p@example.org/x", "https://example.org/x", "", "p"},
        {"http://example.org/plain?q", "http://example.org/plain?q", "", ""},
    };
    for (const Case& c : cases)
    {
        std::string rebuilt, user, password;
        ASSERT_TRUE(SplitCredentialsFromURL(c.url, rebuilt, user, password)) << c.url;
        EXPECT_EQ(rebuilt, c.rebuilt);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password);
    }
    std::string rebuilt, user, password;
    EXPECT_FALSE(SplitCredentialsFromURL("no address at all", rebuilt, user, password));
}

TEST_F(WWWConnectionTest, BadResponsesFailWithoutGrowingWithoutBound)
{
    struct Case
    {
        const char* name;
        std::string response;
        bool failed;
    };
    std::string endless = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 20000; ++i)
        endless += "X-Filler-" + std::to_string(i) + ": aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    const Case cases[] = {
        {"a huge announced length, then a short body", "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\nshort", true},
        {"broken chunking", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nnot a chunk\r\n", true},
        {"a body cut mid-way", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly some", true},
        {"endless headers", endless, true},
        {"garbage in place of a status line", "SPLAT\r\n\r\n", true},
        {"a response cut right after its status line", "HTTP/1.1 200 OK\r\n", true},
        {"a response cut inside its header section", "HTTP/1.1 200 OK\r\nX-Kind: half\r\n", true},
        {"an interim response, then the final one cut", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder local;
        LoopbackHTTPServer server([&](const HTTPRequest&, HTTPResponder& out) { out.Write(c.response); });
        OvrinWWWConnectionDelegate* connection =
            OvrinWWWConnectionGet(&local, Recorder::Callbacks(), {}, server.URL("/bad").c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events.back(), c.failed ? "failed" : "finished");
        EXPECT_FALSE(local.error.empty());
        EXPECT_LE(OvrinWWWConnectionLength(connection), 100u);
        OvrinWWWConnectionDestroy(connection);
    }
}

TEST_F(WWWConnectionTest, TheBodyBufferReservesNoMoreThanTheCapWhateverTheServerAnnounces)
{
    // The announced 4,000,000,000 bytes must not be reserved up front.
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out)
                              { out.Write("HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\nfirst bytes"); });
    OvrinWWWConnectionDelegate* connection = Get(server.URL("/huge"));
    recorder.onData = [&](Recorder&) { OvrinWWWConnectionAbort(connection); };
    RunUntil([&] { return !recorder.received.empty(); });
    EXPECT_EQ(recorder.expected, 4000000000u);
    EXPECT_EQ(Body(connection), "first bytes");
    EXPECT_LE(OvrinWWWConnectionReservedBytes(connection), GetWWWConnectionSettings().maxBodyReservation);
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, AFileAddressIsNoHTTPResponse)
{
    TemporaryFolder folder;
    const std::string path = folder.File("local.txt");
    FILE* file = fopen(path.c_str(), "wb");
    fputs("on disk", file);
    fclose(file);
    OvrinWWWConnectionDelegate* connection = Get("file://" + path);
    Finish(connection);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response", "finished"}));
    EXPECT_EQ(recorder.status, 200);
    EXPECT_FALSE(recorder.sawHeaders);
    EXPECT_EQ(recorder.expected, 0u);
    EXPECT_EQ(Body(connection), "on disk");
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, AnAddressThatCannotBeParsedFailsAfterTheStartReturned)
{
    OvrinWWWConnectionDelegate* connection = Get("::not a url::");
    EXPECT_TRUE(recorder.events.empty());
    Finish(connection);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"failed"}));
    OvrinWWWConnectionDestroy(connection);
}

TEST_F(WWWConnectionTest, RequestHeadersThatWouldForgeTheRequestFailItBeforeAnythingIsSent)
{
    const struct
    {
        const char* what;
        std::string name;
        std::string value;
    } cases[] = {
        {"a second request after a blank line in a value", "X-A", "1\r\n\r\nGET /second HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"an injected header in a value", "X-A", "1\r\nX-Injected: yes"},
        {"a bare line feed in a value", "X-A", "1\nX-Injected: yes"},
        {"a bare carriage return in a value", "X-A", "1\rX-Injected: yes"},
        {"a NUL in a value", "X-A", std::string("1\0X-Injected: yes", 17)},
        {"an injected header in a name", "X-A: 1\r\nX-Injected", "yes"},
        {"a colon in a name", "X-A:", "1"},
        {"a blank in a name", "X A", "1"},
        {"an empty name", "", "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Recorder local;
        LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "body"); });
        OvrinWWWConnectionDelegate* connection = OvrinWWWConnectionGet(
            &local, Recorder::Callbacks(), {{"X-Before", "1"}, {c.name, c.value}}, server.URL("/first").c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events, (std::vector<std::string>{"failed"}));
        EXPECT_FALSE(local.error.empty());
        OvrinWWWConnectionDestroy(connection);
        // The request never went out, so neither a forged header nor a second request arrived.
        EXPECT_TRUE(server.Requests().empty());
    }
}

TEST_F(WWWConnectionTest, HeadersThatFrameTheRequestOrNameItsServerAreTheLayersOwn)
{
    LoopbackHTTPServer server([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "fine"); });
    const WWWHeaderList forged = {{"Host", "elsewhere.example"},     {"content-length", "0"},
                                  {"Transfer-Encoding", "chunked"}, {"Connection", "Upgrade"},
                                  {"X-Kept", "kept"}};
    for (const bool post : {false, true})
    {
        SCOPED_TRACE(post ? "POST" : "GET");
        Recorder local;
        OvrinWWWConnectionDelegate* connection =
            post ? OvrinWWWConnectionPost(&local, Recorder::Callbacks(), forged, server.URL("/f").c_str(), "four", 4)
                 : OvrinWWWConnectionGet(&local, Recorder::Callbacks(), forged, server.URL("/f").c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events.back(), "finished");
        OvrinWWWConnectionDestroy(connection);
        const HTTPRequest request = server.Requests().back();
        EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_EQ(request.HasHeader("Content-Length"), post);
        EXPECT_EQ(request.Header("Content-Length"), post ? "4" : "");
        EXPECT_FALSE(request.HasHeader("Transfer-Encoding"));
        EXPECT_NE(request.Header("Connection"), "Upgrade");
        EXPECT_EQ(request.Header("X-Kept"), "kept");
        EXPECT_EQ(request.body, post ? "four" : "");
    }
}

namespace
{
// Short time limits for one test; the defaults come back afterwards.
class WWWConnectionTimeoutTest : public WWWConnectionTest
{
protected:
    void SetUp() override
    {
        WWWConnectionSettings& settings = GetWWWConnectionSettings();
        m_Saved = settings;
        settings.connectTimeoutSeconds = 1;
        settings.lowSpeedSeconds = 1;
    }
    void TearDown() override
    {
        GetWWWConnectionSettings() = m_Saved;
        WWWConnectionTest::TearDown();
    }

private:
    WWWConnectionSettings m_Saved;
};
}

TEST_F(WWWConnectionTimeoutTest, AServerThatFallsSilentFailsTheRequestAtTheLowSpeedLimit)
{
    const struct
    {
        const char* what;
        const char* sent; // before the server falls silent
    } cases[] = {
        {"silent from the start", ""},
        {"silent after the status line", "HTTP/1.1 200 OK\r\n"},
        {"silent in the middle of the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Recorder local;
        TestEvent released;
        LoopbackHTTPServer server(
            [&](const HTTPRequest&, HTTPResponder& out)
            {
                out.Write(c.sent);
                released.Wait();
            });
        OvrinWWWConnectionDelegate* connection =
            OvrinWWWConnectionGet(&local, Recorder::Callbacks(), {}, server.URL("/silent").c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events.back(), "failed");
        EXPECT_FALSE(local.error.empty());
        released.Signal();
        OvrinWWWConnectionDestroy(connection);
    }
}

TEST_F(WWWConnectionTimeoutTest, AConnectionThatNeverOpensFailsAtTheConnectTimeOut)
{
    // The kernel accepts connections into the listener's queue while nothing reads them: a TLS
    // handshake there is never answered. Once the queue is full, further attempts hang unanswered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    for (const char* scheme : {"https://", "http://"})
    {
        SCOPED_TRACE(scheme);
        Recorder local;
        OvrinWWWConnectionDelegate* connection =
            OvrinWWWConnectionGet(&local, Recorder::Callbacks(), {}, (scheme + hostAndPort + "/never").c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events, (std::vector<std::string>{"failed"}));
        OvrinWWWConnectionDestroy(connection);
    }
    close(listener);
}

TEST_F(WWWConnectionTest, FileAddressesReachOnlyTheApplicationsFolders)
{
    // Each folder of its own, so that the ones outside them are outside every one.
    TemporaryFolder root;
    namespace fs = std::filesystem;
    for (const char* folder : {"bundle/Data", "user/Documents", "user/Caches", "temporary", "elsewhere"})
        fs::create_directories(root.File(folder));
    const auto write = [&](const std::string& name)
    {
        FILE* file = fopen(root.File(name).c_str(), "wb");
        fputs(name.c_str(), file);
        fclose(file);
    };
    for (const char* name : {"bundle/Data/level", "bundle/outside", "user/Documents/saved", "user/Caches/cached",
                             "user/Library", "temporary/scratch", "elsewhere/secret"})
        write(name);
    fs::create_symlink(root.File("elsewhere/secret"), root.File("user/Documents/link"));
    fs::create_symlink(root.File("user/Documents/saved"), root.File("elsewhere/link-in"));
    EnvironmentVariableScope bundle("OVRIN_BUNDLE_PATH", root.File("bundle").c_str());
    EnvironmentVariableScope user("OVRIN_USER_DATA_PATH", root.File("user").c_str());
    EnvironmentVariableScope temporary("TMPDIR", root.File("temporary").c_str());
    const struct
    {
        std::string path;
        const char* body; // null: refused
    } cases[] = {
        {"bundle/Data/level", "bundle/Data/level"},
        {"user/Documents/saved", "user/Documents/saved"},
        {"user/Caches/cached", "user/Caches/cached"},
        {"temporary/scratch", "temporary/scratch"},
        {"elsewhere/link-in", "user/Documents/saved"},
        {"user/Documents/../Documents/saved", "user/Documents/saved"},
        {"bundle/outside", nullptr},
        {"user/Library", nullptr},
        {"elsewhere/secret", nullptr},
        {"user/Documents/link", nullptr},
        {"user/Documents/../../elsewhere/secret", nullptr},
        {"user/Documents/%2E%2E/%2E%2E/elsewhere/secret", nullptr},
        {"user/Documents/missing/../../../elsewhere/secret", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        Recorder local;
        OvrinWWWConnectionDelegate* connection =
            OvrinWWWConnectionGet(&local, Recorder::Callbacks(), {}, ("file://" + root.File(c.path)).c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events.back(), c.body != nullptr ? "finished" : "failed");
        EXPECT_EQ(Body(connection), c.body != nullptr ? c.body : "");
        OvrinWWWConnectionDestroy(connection);
    }
    // Other spellings reach nothing outside either, nor does a file address naming another machine.
    const std::string secret = root.File("elsewhere/secret");
    for (const std::string& address : {"FILE://" + secret, " file://" + secret, "file:" + secret, "fIlE:/" + secret,
                                       "file://localhost" + secret, "file://elsewhere.example" + root.File("temporary/scratch")})
    {
        SCOPED_TRACE(address);
        Recorder local;
        OvrinWWWConnectionDelegate* connection = OvrinWWWConnectionGet(&local, Recorder::Callbacks(), {}, address.c_str());
        RunUntil([&] { return local.ended; });
        EXPECT_EQ(local.events, (std::vector<std::string>{"failed"}));
        OvrinWWWConnectionDestroy(connection);
    }
}
