// The environment, collector, domain and diagnostics internal calls, and the calls this runtime
// answers with a constant or refuses with its reason.

#include "libtavrec/icalls/EnvironmentCalls.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/corlib/Reflection.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace tavrec::vm;
using namespace tavrec::icalls;

namespace
{
TavrecString* Managed(const char* text)
{
    return String::FromUtf8(text);
}

std::string Text(TavrecString* string)
{
    // Null becomes "(null)", so a missing string shows up as a failed comparison and stays
    // distinct from an empty managed string.
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}

// Finds an implemented call by its full managed signature and casts it to F. Nothing checks F
// against the real function, so the caller must spell out the matching return and parameter types.
template <class F>
F* Registered(const char* name)
{
    return reinterpret_cast<F*>(const_cast<void*>(FindImplementedCall(name)));
}
}

TEST(EnvironmentCalls, VariablesReadNullWhenEmptyAndAreRemovedBySettingEmpty)
{
    EnvironmentCalls::SetEnvironmentVariable(Managed("TAVREC_CALLS_VAR"), Managed("value"));
    EXPECT_EQ(Text(EnvironmentCalls::GetEnvironmentVariable(Managed("TAVREC_CALLS_VAR"))), "value");
    // Set through the C library so that the variable exists with an empty value; the managed
    // getter must still answer null, as it does for a null name.
    setenv("TAVREC_CALLS_VAR", "", 1);
    EXPECT_EQ(EnvironmentCalls::GetEnvironmentVariable(Managed("TAVREC_CALLS_VAR")), nullptr);
    // Given a value again first, so that the null below has something to remove. The result is
    // read with std::getenv because the managed getter answers null for an empty variable too and
    // could not tell it from a removed one.
    EnvironmentCalls::SetEnvironmentVariable(Managed("TAVREC_CALLS_VAR"), Managed("again"));
    EnvironmentCalls::SetEnvironmentVariable(Managed("TAVREC_CALLS_VAR"), nullptr);
    EXPECT_EQ(std::getenv("TAVREC_CALLS_VAR"), nullptr);
    EXPECT_EQ(EnvironmentCalls::GetEnvironmentVariable(nullptr), nullptr);
    // Nothing is asserted here: a null name only has to return without throwing or crashing.
    EnvironmentCalls::SetEnvironmentVariable(nullptr, Managed("x"));
}

TEST(EnvironmentCalls, ConstantsAndIdentity)
{
    EXPECT_EQ(Text(EnvironmentCalls::GetNewLine()), "\n");
    EXPECT_EQ(EnvironmentCalls::GetPlatform(), 4);
    EXPECT_EQ(Text(EnvironmentCalls::GetEmbeddingHostName()), "TAVREC");
    EXPECT_FALSE(Text(EnvironmentCalls::GetMachineName()).empty());
    auto* drives = reinterpret_cast<ArrayOf<TavrecString*>*>(EnvironmentCalls::GetLogicalDrives());
    ASSERT_EQ(drives->Length(), 1);
    EXPECT_EQ(Text(drives->Get(0)), "/");
    EXPECT_EQ(Text(Registered<TavrecString*()>("Mono.Runtime::GetDisplayName()")()), "Ovrin TAVREC (Mar 20 2015 23:44:49)");
    EXPECT_EQ(Text(Registered<TavrecString*(int32_t)>("System.Environment::GetWindowsFolderPath(System.Int32)")(5)), "");
    EXPECT_FALSE(Registered<bool(TavrecString*)>("Mono.Security.Cryptography.KeyPairPersistence::_CanSecure(System.String)")(nullptr));
    EnvironmentCalls::SetExitCode(3);
    EXPECT_EQ(EnvironmentCalls::GetExitCode(), 3);
    // The exit code is state of the whole process, so it is put back to 0 for the tests that run
    // after this one.
    EnvironmentCalls::SetExitCode(0);
}

TEST(EnvironmentCalls, MachineConfigPathFollowsTheConfigurationDirectory)
{
    // Null holds only while no configuration directory is set, which is why the test clears it
    // again at its end.
    EXPECT_EQ(EnvironmentCalls::GetMachineConfigPath(), nullptr);
    Runtime::SetConfigDir("/cfg");
    EXPECT_EQ(Text(EnvironmentCalls::GetMachineConfigPath()), "/cfg/mono/2.0/machine.config");
    Runtime::SetConfigDir(nullptr);
}

TEST(EnvironmentCalls, CommandLineArgumentsAreTheStoredVector)
{
    char first[] = "player";
    char second[] = "-batch";
    char* vector[] = {first, second};
    Runtime::SetCommandLineArguments(vector, 2);
    auto* arguments = reinterpret_cast<ArrayOf<TavrecString*>*>(EnvironmentCalls::GetCommandLineArgs());
    // Cleared before the assertions, since a failing ASSERT leaves the test at once and later
    // tests would then find these arguments still set. The managed array made above must keep both
    // strings regardless.
    Runtime::SetCommandLineArguments(nullptr, 0);
    ASSERT_NE(arguments, nullptr);
    ASSERT_EQ(arguments->Length(), 2);
    EXPECT_EQ(Text(arguments->Get(1)), "-batch");
    // With no stored vector the call answers null, not an empty array.
    EXPECT_EQ(EnvironmentCalls::GetCommandLineArgs(), nullptr);
}

TEST(EnvironmentCalls, TheOneDomain)
{
    TavrecObjectHeader* domain = EnvironmentCalls::GetCurrentDomain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(EnvironmentCalls::GetRootDomain(), domain);
    EXPECT_EQ(Text(EnvironmentCalls::GetFriendlyName(domain)), "TAVREC Root Domain");
    auto* assemblies = reinterpret_cast<ArrayOf<corlib::ReflectionAssembly*>*>(EnvironmentCalls::GetAssemblies(domain, false));
    ASSERT_GT(assemblies->Length(), 1);
    // A display name with a version is accepted, and the result is compared by pointer with the
    // listed assemblies.
    TavrecObjectHeader* zoo = EnvironmentCalls::LoadAssembly(domain, Managed("Zoo, Version=0.0.0.0"), nullptr, false);
    ASSERT_NE(zoo, nullptr);
    bool listed = false;
    for (int32_t i = 0; i < assemblies->Length(); ++i)
        listed = listed || assemblies->Get(i) == zoo;
    EXPECT_TRUE(listed) << "the same reflection object";
    EXPECT_EQ(EnvironmentCalls::LoadAssembly(domain, Managed("NoSuchAssembly"), nullptr, false), nullptr);
    // A name with nothing before its first comma gives null just as an unknown assembly does,
    // without an exception.
    EXPECT_EQ(EnvironmentCalls::LoadAssembly(domain, Managed(",,,"), nullptr, false), nullptr);
}

TEST(EnvironmentCalls, RefusedCallsNameThemselvesAndTheirReason)
{
    struct Case
    {
        const char* key;
        // Written out in full because it can't be built from the key: the entry for
        // IntGetNextArgType expects text that names ArgIterator::Setup.
        const char* message;
    };
    const Case cases[] = {
        {"System.AppDomain::GetData(System.String)", "AppDomain::GetData - \"This icall is not supported by tavrec.\""},
        {"System.AppDomain::createDomain(System.String,System.AppDomainSetup)",
         "AppDomain::createDomain - \"TAVREC only supports one app domain, others cannot be created.\""},
        {"System.AppDomain::InternalSetDomainByID(System.Int32)",
         "AppDomain::InternalSetDomainByID - \"This icall is only used in the System.Runtime.Remoting namespace.\""},
        {"System.ArgIterator::IntGetNextArgType()",
         "ArgIterator::Setup - \"ArgIterator is not supported. Do not use __argList, use params instead.\""},
        {"Mono.Runtime::mono_runtime_install_handlers()",
         "Runtime::mono_runtime_install_handlers - \"This method appears to never be called.\""},
    };
    for (const Case& c : cases)
    {
        // A refused call may be in the implemented table or be reachable only through
        // InternalCalls::Resolve, so the second lookup runs when the first finds nothing.
        const void* function = FindImplementedCall(c.key);
        if (function == nullptr)
            function = InternalCalls::Resolve(c.key);
        ASSERT_NE(function, nullptr) << c.key;
        const std::string thrown = ovrintest::ManagedExceptionOf([&] { reinterpret_cast<void (*)()>(const_cast<void*>(function))(); });
        // Searching backwards from position 0 can match only at the very start, so the exception's
        // type must lead the text; the message may follow anywhere.
        EXPECT_EQ(thrown.rfind("NotSupportedException: ", 0), 0u) << thrown;
        EXPECT_NE(thrown.find(c.message), std::string::npos) << thrown;
    }
}

TEST(EnvironmentCalls, FrameInfoPastTheStackWritesNothing)
{
    // A marker that is only compared, never dereferenced. Being neither null nor a real object, it
    // would reveal a write of either.
    TavrecObjectHeader* method = reinterpret_cast<TavrecObjectHeader*>(uintptr_t(1));
    // One variable stands in for all four integer outputs, so a write through any of them that
    // changes the 7 is noticed.
    int32_t untouched = 7;
    TavrecString* file = nullptr;
    EXPECT_FALSE(EnvironmentCalls::GetFrameInfo(100, true, &method, &untouched, &untouched, &file, &untouched, &untouched));
    EXPECT_EQ(method, reinterpret_cast<TavrecObjectHeader*>(uintptr_t(1)));
    EXPECT_EQ(untouched, 7);
}

TEST(EnvironmentCalls, TraceSkipsTheFirstRecordedMethods)
{
    TavrecClass* animal = ClassOf<zoo::Animal>();
    // Three different methods are needed for the pattern below: i % 3 fills the five slots with
    // methods 0, 1, 2, 0, 1, so neighbouring slots always differ.
    ASSERT_GE(animal->methodCount, 3);
    TavrecException* exception = Exception::CreateSystem();
    exception->traceIps = Array::AllocateOfElementClass(g_CoreClasses.intPtrClass, 5);
    auto** slots = static_cast<const TavrecMethod**>(Array::GetElementAddress(exception->traceIps, sizeof(void*), 0));
    for (int i = 0; i < 5; ++i)
        slots[i] = animal->methods[i % 3];
    // Skipping 2 of the 5 recorded methods leaves 3 frames, for methods 2, 0 and 1. The first
    // frame must therefore hold methods[2]; a skip off by one would show method 1 or 0 instead.
    auto* frames = reinterpret_cast<ArrayOf<corlib::StackFrame*>*>(EnvironmentCalls::GetTrace(exception, 2, false));
    ASSERT_EQ(frames->Length(), 3);
    auto* first = reinterpret_cast<corlib::MonoMethod*>(frames->Get(0)->methodBase.Get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mhandle.Get(), animal->methods[2]);
    // Skipping 9 of 5 must give an empty array rather than a length of -4.
    EXPECT_EQ(reinterpret_cast<ArrayOf<corlib::StackFrame*>*>(EnvironmentCalls::GetTrace(exception, 9, false))->Length(), 0);
    exception->traceIps = nullptr;
    // An exception with no recorded trace also gives an empty array, not null.
    EXPECT_EQ(reinterpret_cast<ArrayOf<corlib::StackFrame*>*>(EnvironmentCalls::GetTrace(exception, 0, false))->Length(), 0);
}

TEST(EnvironmentCalls, TotalMemoryAfterACollection)
{
    // The exact figure depends on what is still alive after the collection, so only a positive
    // total is checked.
    EXPECT_GT(EnvironmentCalls::GetTotalMemory(true), 0);
}
