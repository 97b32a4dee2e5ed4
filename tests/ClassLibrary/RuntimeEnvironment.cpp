// Starts the runtime once per test process with the class library linked, as the application does
// at launch.

#include "libtavrec/vm/Runtime.h"

#include <gtest/gtest.h>

namespace
{
class ClassLibraryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Review", "CollectionInstances"});
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ClassLibraryEnvironment);
}
