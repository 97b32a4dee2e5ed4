// Many transfers at once between the worker thread and the main run loop: every body arrives
// whole, and connections destroyed while their bytes are in flight hear nothing more.

#include "Platform/Application/RunLoop.h"
#include "Platform/Network/WWWConnection.h"
#include "tests/Support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ovrintest;

namespace
{
struct Owner
{
    bool ended = false;
    bool failed = false;
    int dataCalls = 0;
    OvrinWWWConnectionDelegate* connection = nullptr;
    bool destroyOnData = false;
};

const WWWConnectionCallbacks* Callbacks()
{
    static const WWWConnectionCallbacks callbacks = {
        [](void* o, int32_t, const char*) { static_cast<Owner*>(o)->ended = true; },
        [](void*, int32_t, uint32_t, const char*) {},
        [](void* o, uint32_t, uint32_t)
        {
            Owner& owner = *static_cast<Owner*>(o);
            ++owner.dataCalls;
            if (owner.destroyOnData)
            {
                OvrinWWWConnectionDestroy(owner.connection);
                owner.connection = nullptr;
                owner.ended = true;
            }
        },
        [](void* o, const char*) { static_cast<Owner*>(o)->ended = static_cast<Owner*>(o)->failed = true; },
        [](void* o) { static_cast<Owner*>(o)->ended = true; },
        [](void*, uint32_t, uint32_t) {},
    };
    return &callbacks;
}

std::string Pattern(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 26);
    return bytes;
}
}

TEST(WWWConnectionConcurrency, ParallelTransfersArriveWholeAndDestroyedOnesStaySilent)
{
    constexpr int kTransfers = 12;
    LoopbackHTTPServer server(
        [](const HTTPRequest& in, HTTPResponder& out)
        {
            const int seed = std::stoi(in.target.substr(1));
            out.Respond(200, "OK", Pattern(3 * 1024 * 1024 + static_cast<size_t>(seed), seed));
        });
    std::vector<Owner> owners(kTransfers);
    for (int i = 0; i < kTransfers; ++i)
    {
        owners[i].destroyOnData = i % 3 == 0;
        owners[i].connection = OvrinWWWConnectionGet(&owners[i], Callbacks(), {}, server.URL("/" + std::to_string(i)).c_str());
    }
    auto allEnded = [&]
    {
        for (const Owner& owner : owners)
            if (!owner.ended)
                return false;
        return true;
    };
    while (!allEnded())
        RunLoopRunOnce(true);
    for (int i = 0; i < kTransfers; ++i)
    {
        SCOPED_TRACE(i);
        Owner& owner = owners[i];
        EXPECT_FALSE(owner.failed);
        if (owner.destroyOnData)
        {
            EXPECT_EQ(owner.dataCalls, 1);
            continue;
        }
        const std::string expected = Pattern(3 * 1024 * 1024 + static_cast<size_t>(i), i);
        ASSERT_EQ(OvrinWWWConnectionLength(owner.connection), expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(OvrinWWWConnectionBytes(owner.connection)), expected.size()), expected);
        OvrinWWWConnectionDestroy(owner.connection);
    }
    RunLoopRunUntilIdle();
    RunLoopDiscardPendingCalls();
}
