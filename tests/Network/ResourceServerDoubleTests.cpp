// The resource server's double (tests/Game/doubles/http_server.py) as the HTTP connection layer
// sees it: the folder served, and each fault it plays on command.

#include "Platform/Application/RunLoop.h"
#include "Platform/Network/WWWConnection.h"
#include "tests/Support/ResourceServerDouble.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace ovrintest;

namespace
{
// The double on a folder of its own.
class ResourceDouble : public ResourceServerDouble
{
public:
    explicit ResourceDouble(const std::string& folder) : ResourceServerDouble(OVRIN_HTTP_DOUBLE, folder)
    {
        if (!Started())
            ADD_FAILURE() << "the resource server double did not start";
    }
};

// What a GET saw: its callbacks in order and the body.
struct Fetched
{
    std::vector<std::string> events;
    std::string body;
    double seconds = 0;
};

Fetched Fetch(const std::string& url)
{
    static const WWWConnectionCallbacks callbacks = {
        [](void* o, int32_t status, const char*)
        { static_cast<Fetched*>(o)->events.push_back("status " + std::to_string(status)); },
        [](void* o, int32_t status, uint32_t, const char*)
        { static_cast<Fetched*>(o)->events.push_back("response " + std::to_string(status)); },
        [](void*, uint32_t, uint32_t) {},
        [](void* o, const char*) { static_cast<Fetched*>(o)->events.push_back("failed"); },
        [](void* o) { static_cast<Fetched*>(o)->events.push_back("finished"); },
        [](void*, uint32_t, uint32_t) {},
    };
    Fetched fetched;
    const auto start = std::chrono::steady_clock::now();
    OvrinWWWConnectionDelegate* connection = OvrinWWWConnectionGet(&fetched, &callbacks, {}, url.c_str());
    // Until the transfer ends (finished, failed, or an error status with its response), ten seconds at most.
    const auto ended = [&]
    {
        const auto has = [&](const char* word)
        {
            for (const std::string& event : fetched.events)
                if (event.rfind(word, 0) == 0)
                    return true;
            return false;
        };
        return has("finished") || has("failed") || (has("status") && has("response"));
    };
    while (!ended() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        RunLoopRunOnce(false);
    fetched.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const uint8_t* bytes = OvrinWWWConnectionBytes(connection))
        fetched.body.assign(reinterpret_cast<const char*>(bytes), OvrinWWWConnectionLength(connection));
    OvrinWWWConnectionDestroy(connection);
    RunLoopDiscardPendingCalls();
    return fetched;
}
}

TEST(ResourceServerDouble, ServesItsFolderAndEachFaultReachesTheClient)
{
    TemporaryFolder folder;
    std::ofstream(folder.File("version.txt")) << "7\n";
    const std::string bundle(5000, 'b');
    std::ofstream(folder.File("sample.bundle")) << bundle;
    ResourceDouble server(folder.Path());
    ASSERT_TRUE(server.Started());

    Fetched version = Fetch(server.URL("/version.txt"));
    EXPECT_EQ(version.events, (std::vector<std::string>{"response 200", "finished"}));
    EXPECT_EQ(version.body, "7\n");
    EXPECT_EQ(Fetch(server.URL("/%2e%2e/%2e%2e/%2e%2e/etc/passwd")).events,
              (std::vector<std::string>{"status 404", "response 404"}))
        << "a path never leaves the folder";

    const struct
    {
        const char* fault;
        std::vector<std::string> events;
        size_t bodyBytes;
    } rows[] = {
        {R"("kind": "404")", {"status 404", "response 404"}, 0},
        {R"("kind": "500")", {"status 500", "response 500"}, 0},
        {R"("kind": "cut", "bytes": 1000)", {"response 200", "failed"}, 1000},
        {R"("kind": "size", "bytes": 10)", {"response 200", "failed"}, 5000},
        {R"("kind": "delay", "seconds": 0.3)", {"response 200", "finished"}, 5000},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(server.Command(std::string(R"({"cmd": "fault", "once": true, )") + row.fault + "}"),
                  R"({"ok": true})");
        const Fetched fetched = Fetch(server.URL("/sample.bundle"));
        EXPECT_EQ(fetched.events, row.events) << row.fault;
        EXPECT_EQ(fetched.body.size(), row.bodyBytes) << row.fault;
        if (std::string(row.fault).find("delay") != std::string::npos)
            EXPECT_GE(fetched.seconds, 0.3);
    }
    // Once each: the bundle comes whole again, and the log holds every request with its fault.
    EXPECT_EQ(Fetch(server.URL("/sample.bundle")).body, bundle);
    const std::string requests = server.Command(R"({"cmd": "requests"})");
    for (const char* seen :
         {R"("fault": "cut")", R"("fault": "size")", R"("status": 500)", R"("path": "/version.txt")"})
        EXPECT_NE(requests.find(seen), std::string::npos) << seen << "\n" << requests;
}
