// Starts the runtime once per test process with the network client linked.

#include "libtavrec/vm/Runtime.h"
#include "tests/Net/NetFixture.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

namespace
{
class NetEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Game", "NetTestSupport"});
#if defined(__SANITIZE_THREAD__)
        // TSan holds back the signals with which the collector stops the world (a collection then
        // aborts): the thread suites run with collection off there.
        GC_disable();
#endif
        // The engine log's internal call belongs to the player: the tests capture its lines.
        nettest::LogLines::Install();
        nettest::Preferences::Install();
        nettest::EngineCalls::Install();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new NetEnvironment);
}
