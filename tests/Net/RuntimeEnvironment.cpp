// Starts the runtime once per test process with the network client linked.

#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/Runtime.h"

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
        // The engine log's internal calls belong to the player, which these tests do not link.
        gamelogin::Debuger::EnableLog = false;
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new NetEnvironment);
}
