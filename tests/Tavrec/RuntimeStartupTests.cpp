// What runtime start-up wires between its layers: collector registration of started threads, and
// unsupported internal calls raised as managed exceptions.

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace tavrec;
using namespace tavrec::vm;

TEST(RuntimeStartup, UnknownInternalCallRaisesNotSupportedException)
{
    const char* name = "Zoo.Keeper::Feed(System.Int32)";
    // The assertions sit in the handler, so a call that returned would pass unnoticed without the
    // FAIL after it.
    try
    {
        InternalCalls::Resolve(name);
        FAIL() << "resolving an unregistered call returned";
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        TavrecException* exception = wrapper.GetException();
        ASSERT_NE(exception, nullptr);
        EXPECT_STREQ(exception->klass->nameSpace, "System");
        EXPECT_STREQ(exception->klass->name, "NotSupportedException");
        ASSERT_NE(exception->message, nullptr);
        // The message only has to contain the full call name, signature included, so its other
        // wording may change freely.
        EXPECT_NE(String::ToUtf8(exception->message).find(name), std::string::npos);
    }
}

TEST(RuntimeStartup, ThreadsStartedByTheOsLayerAreKnownToTheCollector)
{
    // Static storage lets the lambda reach the flag without a capture. It starts at -1, so 0 (not
    // registered) differs from a body that never ran.
    static std::atomic<int> registered{-1};
    os::Thread* thread = os::Thread::Create();
    ASSERT_EQ(thread->Run([](void*) { registered.store(GC_thread_is_registered()); }, nullptr), 0);
    os::Thread::Destroy(thread);
    // The flag is read after Destroy, so the thread body must have finished by then; a -1 here
    // means it had not.
    EXPECT_EQ(registered.load(), 1);
}
