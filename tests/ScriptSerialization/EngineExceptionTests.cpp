// The engine API's exception, declared in its .tav file over the core library's SystemException:
// found by name where the engine raises it, a SystemException to handlers, carrying its text.

#include "Managed/Engine/EngineAssembly.h"

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;

TEST(EngineException, IsFoundByNameAsASystemExceptionWithItsMessage)
{
    const TavrecClass* klass = ClassOf<ovrinengine::OvrinException>();
    EXPECT_STREQ(klass->nameSpace, "OvrinEngine");
    EXPECT_STREQ(klass->name, "OvrinException");
    EXPECT_EQ(klass->parent, ClassOf<corlib::SystemException>());
    // The exception's fields, then its one own reference, ovrinStackTrace.
    EXPECT_EQ(klass->instanceSize, ClassOf<TavrecException>()->instanceSize + sizeof(void*));

    TavrecException* made = Exception::CreateByName(ovrinengine::EngineAssembly().GetImage(), "OvrinEngine", "OvrinException", "refused");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, klass);
    ASSERT_NE(made->message, nullptr);
    EXPECT_EQ(String::ToUtf8(made->message), "refused");
}
