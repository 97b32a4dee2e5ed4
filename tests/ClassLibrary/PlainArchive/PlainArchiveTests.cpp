// Collection instances in a program that links the class library as a plain archive and calls none
// of its functions: the generic definitions they name are registered, or their records would be
// empty and every use of the instances' names would read through null. The instances are
// declared in PlainArchive.tav.

#include "tests/ClassLibrary/PlainArchive/PlainArchive.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/Type.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::List;

namespace
{
class PlainArchiveEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"PlainArchive"});
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PlainArchiveEnvironment);
}

TEST(ClassLibraryPlainArchive, InstancesBringTheirDefinitions)
{
    struct Case
    {
        const TavrecClass* instance;
        const char* definition;
        const char* name;
    };
    const Case cases[] = {
        {ClassOf<List<int32_t>>(), "List`1", "System.Collections.Generic.List`1[System.Int32]"},
        {ClassOf<Dictionary<int32_t, int32_t>>(), "Dictionary`2",
         "System.Collections.Generic.Dictionary`2[System.Int32,System.Int32]"},
    };
    for (const Case& c : cases)
    {
        const TavrecClass* definition = Class::FromName(Image::GetCorlib(), "System.Collections.Generic", c.definition);
        ASSERT_NE(definition, nullptr) << c.definition;
        EXPECT_EQ(Type::GetName(&c.instance->byValueType, kTypeNameReflection), c.name);
    }
}
