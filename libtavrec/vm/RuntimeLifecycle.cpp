// Runtime start-up and shut-down, and the few process-wide settings.

#include "libtavrec/vm/Runtime.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/os/Library.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/utils/ModuleInitializers.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/ClassRecordCheck.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InteropMemory.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Monitor.h"
#include "libtavrec/vm/ThreadPool.h"
#include "libtavrec/vm/Threads.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tavrec::vm
{
namespace
{
// Set as the last step of start-up, so it still reads false while Initialize is running.
std::atomic<bool> s_RuntimeInitialized{false};
std::mutex s_InitializeMutex;
char* s_Version = nullptr;
char* s_ConfigDir = nullptr;
const char* s_FrameworkVersion = nullptr;
// Unlike the two strings above, the vector is kept as the caller's pointer and is neither copied
// nor freed here.
char** s_CommandLineVector = nullptr;
int32_t s_CommandLineCount = 0;

// The old copy is freed first, so value must not point into it, and a pointer obtained earlier
// from the matching getter is invalid after this call.
void ReplaceCopy(char*& setting, const char* value)
{
    std::free(setting);
    setting = value != nullptr ? strdup(value) : nullptr;
}

// Threads the operating-system layer starts may touch managed objects: the collector must know them.
void RegisterStartedThread()
{
    int marker = 0;
    gc::RegisterThread(&marker);
}

void UnregisterStartedThread()
{
    gc::UnregisterThread();
}

void RaiseNotSupportedInternalCall(const char* message)
{
    Exception::Throw(Exception::CreateNotSupported(message));
}

void RaiseSynchronizationLock(const char* message)
{
    Exception::Throw(Exception::CreateSynchronizationLock(message));
}

// The token is the thread object in untyped form. EndMonitorWait casts it back, so it must be
// given exactly what this returned.
void* BeginMonitorWait(bool interruptible)
{
    return Thread::BeginWaitSleepJoin(interruptible);
}

void EndMonitorWait(void* token)
{
    Thread::EndWaitSleepJoin(static_cast<Thread::ThreadObject*>(token));
}

// Ends the process at once through abort, so callers need no path for a half-started runtime.
[[noreturn]] void FailStartup(const char* what)
{
    std::fprintf(stderr, "fatal: runtime start-up: %s\n", what);
    std::abort();
}
}

void Runtime::Initialize(const char* domainName, const char* version)
{
    // Held for the whole start-up: a second caller waits here and then returns at the flag. The
    // mutex is not recursive, so no start-up step may call Initialize again.
    std::lock_guard<std::mutex> lock(s_InitializeMutex);
    if (s_RuntimeInitialized.load())
        return;
    ReplaceCopy(s_Version, version);
    s_FrameworkVersion = "2.0";
    os::Thread::Init();
    utils::ModuleInitializers::RunAll();
    // The initialisers that just ran are what registers assemblies, so an empty list here means
    // that none was linked in.
    if (Assembly::GetLoadedList().empty())
        FailStartup("no assembly registered (is the core library linked whole?)");
    MetadataCache::BuildMethodAddressTable();
    gc::Initialize();
    ClassRecordCheck::CheckAssembliesPresent({"mscorlib"});
    ClassRecordCheck::CheckLoadedClasses();
    const std::string undeclared = UndeclaredGenericInstances();
    if (!undeclared.empty())
        FailStartup(("managed code makes generic instances no assembly declares (a uses line names them): " + undeclared).c_str());
    // The hooks call into the collector, so they follow gc::Initialize, and they are in place
    // before the finalizer thread and the pools start.
    os::Thread::SetHooks({&RegisterStartedThread, &UnregisterStartedThread});
    InternalCalls::SetNotSupportedRaiser(&RaiseNotSupportedInternalCall);
    Monitor::SetHooks({&RaiseSynchronizationLock, &BeginMonitorWait, &EndMonitorWait});
    InternalCalls::RegisterClassLibraryCalls();
    const std::string missing = DefaultClasses::Fill();
    if (!missing.empty())
        FailStartup(("the core library lacks " + missing).c_str());
    // Reads a core class, so it has to come after DefaultClasses::Fill and the check of its
    // result.
    Class::EnsureInitialized(g_CoreClasses.stringClass);
    Domain::GetOrCreate();
    Thread::AttachCurrent();
    Domain::SetUp(domainName);
    LastError::InitializeSlot();
    gc::StartFinalizerThread();
    ThreadPool::Initialize();
    os::StartupHook();
    setenv("MONO_REFLECTION_SERIALIZER", "yes", 1);
    // Stored last, so a thread that reads true finds the steps above done.
    s_RuntimeInitialized.store(true);
}

void Runtime::Shutdown()
{
    // Pool workers are stopped from starting first; otherwise new ones could appear while the
    // other threads are being ended.
    ThreadPool::StopStartingWorkers();
    Thread::EndOtherThreads();
    os::ShutdownHook();
    // The threads that just ended left their objects unreachable: a collection queues what they
    // hold (their locks) for the finalizer thread's last pass, which runs what is pending before it
    // stops.
    gc::Collect(0);
    gc::StopFinalizerThread();
    // Only now: the finalizers of that last pass may still call into platform-invoke libraries.
    os::Library::CloseAll();
    Thread::ReleaseFinishedNativeThreads();
    // From here GetVersion and GetConfigDir answer null. The initialised flag stays true, so a
    // later Initialize call returns without doing anything.
    ReplaceCopy(s_Version, nullptr);
    ReplaceCopy(s_ConfigDir, nullptr);
    // What the heap still reaches lives until the process ends; the exit's leak check sees it so.
    gc::ExposeReachableHeapToLeakCheck();
}

void Runtime::ExpectAssemblies(std::initializer_list<const char*> names)
{
    ClassRecordCheck::CheckAssembliesPresent(names);
}

bool Runtime::IsInitialized()
{
    return s_RuntimeInitialized.load();
}

const char* Runtime::GetVersion()
{
    return s_Version;
}

const char* Runtime::GetFrameworkVersion()
{
    return s_FrameworkVersion;
}

void Runtime::SetConfigDir(const char* directory)
{
    ReplaceCopy(s_ConfigDir, directory);
}

const char* Runtime::GetConfigDir()
{
    return s_ConfigDir;
}

const char* Runtime::GetBuiltInMachineConfig()
{
    return nullptr;
}

// The separator is added only when needed: "/data" and "/data/" both give
// "/data/mono/2.0/machine.config". A directory set to the empty string gives the relative path
// "mono/2.0/machine.config". The framework version falls back to "2.0" before Initialize has set
// it.
std::string Runtime::GetMachineConfigPath()
{
    if (s_ConfigDir == nullptr)
        return {};
    std::string path = s_ConfigDir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "mono/" + (s_FrameworkVersion != nullptr ? s_FrameworkVersion : "2.0") + "/machine.config";
}

// Stores the pointer as given, so the vector and its strings must stay valid for as long as anyone
// reads them.
void Runtime::SetCommandLineArguments(char** vector, int32_t count)
{
    s_CommandLineVector = vector;
    s_CommandLineCount = count;
}

char** Runtime::GetCommandLineVector()
{
    return s_CommandLineVector;
}

int32_t Runtime::GetCommandLineCount()
{
    return s_CommandLineCount;
}
}
