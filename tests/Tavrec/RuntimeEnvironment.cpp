// Starts the runtime core once per test process, as the application does at launch.

#include "libtavrec/vm/Runtime.h"

#include <gtest/gtest.h>

namespace
{
class RuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Zoo", "Atlas"});
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);
}
