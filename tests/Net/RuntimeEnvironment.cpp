// Starts the runtime once per test process with the network client linked.

#include "libtavrec/vm/Runtime.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

namespace
{
class NetEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"GameNet", "GameLogin", "GameUI", "NetTestSupport"});
        // The engine log's internal call belongs to the player: the tests capture its lines.
        nettest::LogLines::Install();
        nettest::Preferences::Install();
        nettest::EngineCalls::Install();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new NetEnvironment);
}
