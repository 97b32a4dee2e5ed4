// Runtime start-up and shut-down, the domain, the settings and the core-class table.

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/os/Event.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/PlatformInvoke.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/ThreadPool.h"
#include "libtavrec/vm/Threads.h"
#include "libtavrec/vm/corlib/Threading.h"
#include "tests/Tavrec/RuntimeLifecycleTests.tav.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <utility>

using namespace tavrec;
using namespace tavrec::vm;

TEST(RuntimeLifecycle, StartUpGivesTheDomainSettingsAndThreads)
{
    TavrecDomain* domain = Domain::GetRoot();
    EXPECT_EQ(domain, Domain::GetOrCreate());
    EXPECT_STREQ(domain->friendlyName, "TAVREC Root Domain");
    EXPECT_EQ(domain->domainId, 1);
    ASSERT_NE(domain->domainObject, nullptr);
    EXPECT_EQ(static_cast<corlib::AppDomain*>(domain->domainObject)->_mono_app_domain.Get(), domain);
    EXPECT_NE(domain->setupObject, nullptr);
    EXPECT_STREQ(Runtime::GetFrameworkVersion(), "2.0");
    EXPECT_STREQ(Runtime::GetVersion(), "v2.0.50727");
    EXPECT_EQ(Runtime::GetBuiltInMachineConfig(), nullptr);
    EXPECT_STREQ(std::getenv("MONO_REFLECTION_SERIALIZER"), "yes");
    EXPECT_NE(Thread::Current(), nullptr) << "the main thread has its managed object";
    EXPECT_NE(gc::GetFinalizerThreadId(), 0u) << "the finalizer thread runs";
}

TEST(RuntimeLifecycle, FriendlyNameIsTheTextAfterTheLastSlash)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    for (const Case& c : {Case{"TAVREC Root Domain", "TAVREC Root Domain"}, Case{"a/b/c", "c"}, Case{"ends/", ""}, Case{"", ""}})
    {
        char* name = Path::GetFileName(c.path);
        EXPECT_STREQ(name, c.name) << c.path;
        std::free(name);
    }
}

TEST(RuntimeLifecycle, MachineConfigPathFollowsTheConfigDirectory)
{
    Runtime::SetConfigDir("/x");
    EXPECT_STREQ(Runtime::GetConfigDir(), "/x");
    EXPECT_EQ(Runtime::GetMachineConfigPath(), "/x/mono/2.0/machine.config");
    Runtime::SetConfigDir(nullptr);
    EXPECT_EQ(Runtime::GetConfigDir(), nullptr);
    EXPECT_EQ(Runtime::GetMachineConfigPath(), "");
}

TEST(RuntimeLifecycle, CoreClassesAreFoundAndMissingOnesAreNamed)
{
    EXPECT_EQ(DefaultClasses::Fill(), "");
    EXPECT_EQ(g_DefaultClasses.objectClass, g_CoreClasses.objectClass);
    EXPECT_EQ(g_DefaultClasses.threadClass, ClassOf<corlib::ThreadObject>());
    EXPECT_STREQ(g_DefaultClasses.corlib->name, "mscorlib.dll");
    // An image without the core classes: start-up would stop naming each required one.
    const std::string missing = DefaultClasses::FillFrom(Assembly::FindByName("Zoo")->image);
    EXPECT_EQ(missing.rfind("System.Object, System.Void, System.Boolean", 0), 0u) << missing;
    EXPECT_NE(missing.find("System.Threading.Thread"), std::string::npos);
    EXPECT_EQ(missing.find("System.MonoType"), std::string::npos) << "optional classes are not required";
    EXPECT_EQ(DefaultClasses::Fill(), "");
}

TEST(RuntimeLifecycle, StartsWithoutTheClassLibrary)
{
    // This program links the runtime alone: the core library holds none of the class library's
    // classes, and start-up, which got here, required none of them.
    const std::pair<const char*, const char*> classLibraryClasses[] = {
        {"System.Collections", "IEnumerator"},
        {"System.Collections.Generic", "List`1"},
        {"System.Collections.Generic", "Dictionary`2"},
        {"System.Text", "StringBuilder"},
    };
    for (const auto& [nameSpace, name] : classLibraryClasses)
        EXPECT_EQ(Class::FromName(g_DefaultClasses.corlib, nameSpace, name), nullptr) << name;
    EXPECT_EQ(g_DefaultClasses.stringBuilderClass, nullptr);
}

TEST(RuntimeLifecycle, AssembliesAreFoundByNameThenByFileName)
{
    struct Case
    {
        const char* name;
        const char* found; // assembly name, or null
    };
    for (const Case& c : {Case{"System", "System"}, Case{"System.dll", "System"}, Case{"mscorlib", "mscorlib"},
                          Case{"Zoo", "Zoo"}, Case{"Zoo.dll", "Zoo"}, Case{"Zoo.exe", nullptr}, Case{".dll", nullptr},
                          Case{"Sys", nullptr}})
    {
        TavrecAssembly* assembly = Assembly::FindByName(c.name);
        if (c.found == nullptr)
            EXPECT_EQ(assembly, nullptr) << c.name;
        else
            EXPECT_STREQ(assembly != nullptr ? assembly->name.name : "(none)", c.found) << c.name;
    }
}

TEST(RuntimeLifecycle, FullAssemblyNameText)
{
    TavrecAssemblyName name{};
    name.name = "mscorlib";
    name.major = 2;
    name.build = 5;
    EXPECT_EQ(Assembly::FormatFullName(&name), "mscorlib, Version=2.0.5.0, Culture=neutral, PublicKeyToken=null");
    name.culture = "de";
    name.publicKeyToken[0] = 0x0F;
    name.publicKeyToken[1] = 0xA0;
    name.flags = 0x100;
    EXPECT_EQ(Assembly::FormatFullName(&name), "mscorlib, Version=2.0.5.0, Culture=de, PublicKeyToken=0fa0, Retargetable=Yes");
    name.name = nullptr;
    EXPECT_EQ(Assembly::FormatFullName(&name), "");
}

void ovrintest::lifecycle::Idle::RunBody()
{
}

namespace
{
using ovrintest::lifecycle::Idle;
using ovrintest::lifecycle::Nothing;

__attribute__((noinline)) void MakeFinalizableGarbage(int count)
{
    for (int i = 0; i < count; ++i)
        New<zoo::Tracked>()->id = i;
    volatile char buffer[16384]; // overwrites stale copies of the pointers
    std::memset(const_cast<char*>(buffer), 0, sizeof(buffer));
}

// Whether the platform-invoke test library is in the process (asking does not load it).
bool PInvokeLibraryLoaded()
{
    void* handle = dlopen("libtavrecpinvoketest.dylib", RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

// Shut-down with an idle pool worker and a foreground thread that never ends: the worker is
// aborted and leaves, the foreground thread is never aborted, and shut-down still returns,
// naming what is left. The platform-invoke libraries are closed.
void ShutDownWithAThreadLeft()
{
    {
        // One call makes one idle worker.
        ovrintest::Latch started;
        std::thread engine([&] {
            Thread::ThreadObject* self = Thread::AttachCurrent();
            self->name = String::New("Never Ends");
            started.Add();
            os::Event never = os::Event::Create(true, false);
            never.Wait(false); // not alertable: no abort reaches it
        });
        engine.detach();
        started.WaitFor(1);
    }
    Nothing* call = Nothing::New<&Idle::Run>();
    call->EndInvoke(call->BeginInvoke(nullptr, nullptr));
    const bool workerStarted = ThreadPool::GetWorkerCount(ThreadPool::kWorkerPool) >= 1;
    const int32_t finalizedBefore = zoo::g_Finalized.load();
    MakeFinalizableGarbage(200);
    gc::Collect(0);
    PlatformInvoke::ResolveEntryPoint(PInvokeEntry{"tavrecpinvoketest", "tavrec_pinvoke_add", 0, 0, 0});
    PlatformInvoke::ResolveEntryPoint(PInvokeEntry{"tavrecpinvoketest", "tavrec_pinvoke_upper", 0, 0, 0}); // loaded twice
    const bool libraryLoaded = PInvokeLibraryLoaded();
    Thread::SetShutdownTimeout(200);
    Runtime::Shutdown();
    const bool libraryClosed = !PInvokeLibraryLoaded();
    const bool workersGone = ThreadPool::GetWorkerCount(ThreadPool::kWorkerPool) == 0;
    const bool finalizersRan = zoo::g_Finalized.load() > finalizedBefore;
    const bool finalizerStopped = gc::GetFinalizerThreadId() == 0;
    // Work queued once shut-down has begun (a socket completion from the polling thread) starts no
    // worker: one would outlive the runtime. A late start can only make this pass, never fail.
    call->BeginInvoke(nullptr, nullptr);
    const bool noLateWorker = !ThreadPool::WaitForWorkerCount(ThreadPool::kWorkerPool, 1, 100);
    std::fprintf(stderr,
                 "worker started %d, workers gone %d, finalizers ran %d, finalizer stopped %d, library loaded %d then closed %d, "
                 "no late worker %d\n",
                 workerStarted, workersGone, finalizersRan, finalizerStopped, libraryLoaded, libraryClosed, noLateWorker);
    std::fflush(stderr);
    std::_Exit(workerStarted && workersGone && finalizersRan && finalizerStopped && libraryLoaded && libraryClosed && noLateWorker ? 0
                                                                                                                               : 3);
}
}

TEST(RuntimeLifecycleDeathTest, ShutDownReturnsWithinItsBoundAndLogsTheThreadsLeft)
{
    // A fresh process: forking a runtime with threads running leaves them behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShutDownWithAThreadLeft(), testing::ExitedWithCode(0), "still running: 'Never Ends' \\(foreground\\)");
}
