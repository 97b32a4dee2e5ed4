// The calls of services this platform does not offer: fixed answers, refusals naming the call,
// and the platform code page.

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/ServiceCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using namespace tavrec::icalls;

namespace
{
// Looks a call up by its managed name and returns it as a function of type F. The cast checks
// nothing, so F has to match the native parameters and result of the registered function exactly.
template <class F>
F* Registered(const char* name)
{
    const void* function = FindImplementedCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F*>(const_cast<void*>(function));
}
}

TEST(ServiceCalls, CodePageOfThePlatformIsUtf8)
{
    // Starts at a value other than the expected one, so the check proves the call wrote it. The
    // null result goes with a recognised code page.
    int32_t codePage = 1;
    EXPECT_EQ(ServiceCalls::InternalCodePage(&codePage), nullptr);
    EXPECT_EQ(codePage, 3 | 0x10000000);
    struct Case
    {
        const char* charSet;
        int32_t code;
    };
    // Case is ignored ("utf-7" gives 2), but the whole name has to match: "UTF-16LE" gives -1
    // although "UTF-16" is known. UTF-8 carries an extra flag, making 0x10000003. "x-utf-8-ish"
    // gets the flag without a code, and since -1 has every bit set, -1 | 0x10000000 is still -1.
    const Case cases[] = {
        {"US-ASCII", 1}, {"utf-7", 2}, {"UTF-8", 3 | 0x10000000}, {"UTF-16", 4}, {"UTF-16LE", -1},
        {"utf-16be", 5}, {"ISO-8859-1", 6}, {"KOI8-R", -1}, {"x-utf-8-ish", -1 | 0x10000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceCalls::CodePageOf(c.charSet), c.code) << c.charSet;
}

TEST(ServiceCalls, ProcessAndCounterCallsAnswerNothing)
{
    // Passed for both out-arguments: a refusing call returns false and must leave them as they
    // were.
    int32_t untouched = 7;
    EXPECT_FALSE(Registered<bool(intptr_t, int32_t*, int32_t*)>(
        "System.Diagnostics.Process::GetWorkingSet_internal(System.IntPtr,System.Int32&,System.Int32&)")(0, &untouched, &untouched));
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(Registered<int32_t()>("System.Diagnostics.Process::GetPid_internal()")(), 0);
    EXPECT_EQ(Registered<int64_t(intptr_t)>("System.Diagnostics.Process::StartTime_internal(System.IntPtr)")(0), 0);
    EXPECT_EQ(Registered<void*()>("System.Diagnostics.Process::GetProcesses_internal()")(), nullptr);
    EXPECT_FALSE(Registered<bool(intptr_t, int32_t)>("System.Diagnostics.Process::Kill_internal(System.IntPtr,System.Int32)")(0, 9));
    EXPECT_EQ(Registered<int32_t()>("System.IO.FileSystemWatcher::InternalSupportsFSW()")(), 0);
    EXPECT_FALSE(Registered<bool()>("System.Security.SecurityManager::get_SecurityEnabled()")());
}

TEST(ServiceCalls, UninitializedInstanceSkipsTheConstructor)
{
    auto* make = Registered<TavrecObjectHeader*(TavrecObjectHeader*)>(
        "System.Runtime.Remoting.Activation.ActivationServices::AllocateUninitializedClassInstance(System.Type)");
    TavrecObjectHeader* animal = make(Reflection::TypeObjectForType(Class::GetType(ClassOf<zoo::Animal>())));
    ASSERT_NE(animal, nullptr);
    // Zero is the cleared memory of a new object, so it shows that the storage was made and no
    // constructor ran on it.
    EXPECT_EQ(reinterpret_cast<zoo::Animal*>(animal)->legs, 0) << "the constructor would set 4";
}

TEST(ServiceCalls, RemotingIsRefusedByName)
{
    auto* call = Registered<void()>("System.Runtime.Remoting.Proxies.RealProxy::InternalGetProxyType(System.Object)");
    const std::string thrown = ovrintest::ManagedExceptionOf([&] { call(); });
    // The exception text is checked in two parts, the call that was refused and the reason, so a
    // shared refusal that lost the call's name would fail here.
    EXPECT_NE(thrown.find("RealProxy::InternalGetProxyType"), std::string::npos) << thrown;
    EXPECT_NE(thrown.find("System.Runtime.Remoting is not supported."), std::string::npos) << thrown;
}
