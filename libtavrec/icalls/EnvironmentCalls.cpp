/*
 * Gives managed code its view of the process, the collector, the single app domain and the call
 * stack, mostly by converting between managed strings or arrays and the os, gc and vm layers. The
 * table at the end ties managed signatures to functions here, to collector functions or to
 * constant answers, so a new call needs both a function and a row. Calls that would need a second
 * domain, remoting contexts or native argument lists raise an unsupported-call error instead of
 * answering. Little state is kept: the exit code lives here, while the AppDomain object is cached
 * in the domain record the first time it is asked for.
 */
#include "libtavrec/icalls/EnvironmentCalls.h"

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/os/Environment.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Reflection.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/StackTrace.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/TypeNameParser.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

// Shared by GetExitCode and SetExitCode, and atomic because managed code may use the property from
// several threads. Exit does not consult it: that call ends the process with its own argument.
std::atomic<int32_t> s_ExitCode{0};

// The UTF-8 text of a string; nothing for null.
bool TextOf(TavrecString* string, std::string& text)
{
    // On null the output text is left as it was and only the result tells, so a caller can keep
    // null apart from an empty string, which gives true with empty text.
    if (string == nullptr)
        return false;
    text = String::ToUtf8(string);
    return true;
}

// The domain record of an AppDomain object; the one domain when the object has none.
TavrecDomain* DomainOf(TavrecObjectHeader* domain)
{
    // A null AppDomain has to be turned into a managed exception before the field read below goes
    // through the pointer.
    if (domain == nullptr)
        Exception::ThrowNullReference();
    // GetCurrentDomain allocates its AppDomain without setting this native pointer, hence the
    // fallback to the one domain when the field holds null.
    auto* record = static_cast<TavrecDomain*>(reinterpret_cast<corlib::AppDomain*>(domain)->_mono_app_domain.Get());
    return record != nullptr ? record : Domain::GetOrCreate();
}

bool IsAttached()
{
    // A constant: managed code that breaks or logs only under a debugger takes its ordinary path.
    return false;
}

// Serves GetWindowsFolderPath: whichever folder number is asked for, the answer is an empty string
// and not null, so the managed caller can go on using it as a string.
TavrecString* Empty()
{
    return ManagedString(std::string());
}

void InternalCollect(int32_t generation)
{
    // The generation is handed on unchecked. Since the table answers 0 for get_MaxGeneration,
    // managed code that stays within that limit passes 0 here.
    gc::Collect(generation);
}

void SuppressFinalize(TavrecObjectHeader* object)
{
    gc::SuppressFinalizer(object);
}

void ReRegisterForFinalize(TavrecObjectHeader* object)
{
    // A class without a finalizer has nothing to run again, and a pointer-free instance of one may
    // lie inside a thread's region, which the collector could not watch for it.
    if (object != nullptr && !object->klass->hasFinalizer)
        return;
    // Null arrives here too, because the test above turns away only real objects whose class has
    // no finalizer; what null means is left to the collector.
    gc::RegisterFinalizer(object);
}

void RecordPressure(int64_t bytes)
{
    gc::AddMemoryPressure(bytes);
}

TavrecString* GetDisplayName()
{
    // A fixed text, not put together from the host or the build at run time. Programs commonly
    // look this method up by reflection to recognise the runtime, so its wording is visible
    // outside the class library.
    return ManagedString("Ovrin TAVREC (Mar 20 2015 23:44:49)");
}

// The calls this runtime refuses with a reason of their own.
[[noreturn]] void CreateDomain()
{
    // Refusing here upholds what DomainOf and GetAssemblies build on: there is one domain, so a
    // domain argument never has to select between several.
    TAVREC_RAISE_UNSUPPORTED_ICALL("AppDomain::createDomain", "TAVREC only supports one app domain, others cannot be created.");
}

[[noreturn]] void InternalGetDefaultContext()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("AppDomain::InternalGetDefaultContext",
                                   "This icall is only used in System.Runtime.Remoting.Contexts.Context.");
}

[[noreturn]] void InternalGetContext()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("AppDomain::InternalGetContext",
                                   "This icall is only used in System.Threading.Thread.CurrentContext, which is used in the "
                                   "System.Runtime.Remoting namespace.");
}

[[noreturn]] void InternalGetProcessGuid()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("AppDomain::InternalGetProcessGuid",
                                   "This icall is only used in System.Runtime.Remoting.RemotingConfiguraiton.ProcessId.");
}

// One function per call: the message names the call that was made.
template <const char* ShortName>
[[noreturn]] void RemotingOnly()
{
    // ShortName is a template argument and not a parameter because the table needs a plain
    // function address per call; each instantiation is a separate function with its own name built
    // in.
    TAVREC_RAISE_UNSUPPORTED_ICALL(ShortName, "This icall is only used in the System.Runtime.Remoting namespace.");
}
// These names are arrays with static storage because a string literal cannot be a template
// argument. A further remoting call needs its array here and a row in the table that instantiates
// RemotingOnly with it.
constexpr char kPopDomainRef[] = "AppDomain::InternalPopDomainRef";
constexpr char kPushDomainRef[] = "AppDomain::InternalPushDomainRef";
constexpr char kPushDomainRefByID[] = "AppDomain::InternalPushDomainRefByID";
constexpr char kSetContext[] = "AppDomain::InternalSetContext";
constexpr char kSetDomain[] = "AppDomain::InternalSetDomain";
constexpr char kSetDomainByID[] = "AppDomain::InternalSetDomainByID";

[[noreturn]] void InstallHandlers()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("Runtime::mono_runtime_install_handlers", "This method appears to never be called.");
}

// Every argument-list call names Setup, as its peers do.
[[noreturn]] void ArgIteratorCall()
{
    // Four rows of the table lead here, so the message alone does not tell which argument-list
    // call was made.
    TAVREC_RAISE_UNSUPPORTED_ICALL("ArgIterator::Setup", "ArgIterator is not supported. Do not use __argList, use params instead.");
}
}

TavrecString* EnvironmentCalls::GetMachineName()
{
    return ManagedString(os::Environment::GetMachineName());
}

TavrecString* EnvironmentCalls::GetNewLine()
{
    return ManagedString("\n");
}

int32_t EnvironmentCalls::GetProcessorCount()
{
    return os::Environment::GetProcessorCount();
}

TavrecArray* EnvironmentCalls::GetCommandLineArgs()
{
    // Without a vector there is nothing to index, so the answer is a null array, which differs
    // from the empty array a count of 0 would give.
    char** vector = Runtime::GetCommandLineVector();
    if (vector == nullptr)
        return nullptr;
    std::vector<std::string> arguments;
    // A null entry becomes an empty string instead of being skipped, which keeps positions aligned
    // with the native vector: {"app", null, "-x"} gives "app", "", "-x", with "-x" still at index
    // 2.
    for (int32_t i = 0; i < Runtime::GetCommandLineCount(); ++i)
        arguments.emplace_back(vector[i] != nullptr ? vector[i] : "");
    return ManagedStrings(arguments);
}

TavrecArray* EnvironmentCalls::GetEnvironmentVariableNames()
{
    return ManagedStrings(os::Environment::GetEnvironmentVariableNames());
}

TavrecString* EnvironmentCalls::GetHome()
{
    return ManagedString(os::Environment::GetHomeDirectory());
}

TavrecArray* EnvironmentCalls::GetLogicalDrives()
{
    // Unix has a single file tree, so its root stands in for the list of drives.
    return ManagedStrings({"/"});
}

void EnvironmentCalls::SetEnvironmentVariable(TavrecString* name, TavrecString* value)
{
    std::string variable;
    std::string text;
    // A null value and an empty one reach the os layer as the same empty text, so that layer
    // cannot tell them apart. GetEnvironmentVariable mirrors this by answering null for an empty
    // value.
    if (TextOf(name, variable))
        os::Environment::SetEnvironmentVariable(variable, TextOf(value, text) ? text : std::string());
}

TavrecString* EnvironmentCalls::GetMachineConfigPath()
{
    const std::string path = Runtime::GetMachineConfigPath();
    // An empty path means that none is known; managed code gets null for it and not a path of
    // length 0.
    return path.empty() ? nullptr : ManagedString(path);
}

TavrecString* EnvironmentCalls::GetEnvironmentVariable(TavrecString* name)
{
    std::string variable;
    if (!TextOf(name, variable))
        return nullptr;
    const std::string value = os::Environment::GetEnvironmentVariable(variable);
    // Unset and set-to-empty both come back from the os layer as empty text, so both end as null
    // here.
    return value.empty() ? nullptr : ManagedString(value);
}

TavrecString* EnvironmentCalls::GetOSVersionString()
{
    return ManagedString(os::Environment::GetOsVersionString());
}

int32_t EnvironmentCalls::GetPlatform()
{
    return 4; // Unix
}

int32_t EnvironmentCalls::GetExitCode()
{
    return s_ExitCode.load();
}

void EnvironmentCalls::SetExitCode(int32_t code)
{
    // Storing the code does not end the process; it is kept for later reads through GetExitCode.
    s_ExitCode.store(code);
}

TavrecString* EnvironmentCalls::GetEmbeddingHostName()
{
    return ManagedString("TAVREC");
}

TavrecString* EnvironmentCalls::GetUserName()
{
    return ManagedString(os::Environment::GetUserName());
}

void EnvironmentCalls::Exit(int32_t code)
{
    // The runtime is shut down before std::exit, which runs exit handlers and destroys static
    // objects. In the other order the shutdown would work on statics that are already gone.
    // Destructors of locals on the calling stack do not run on this path.
    api::RuntimeShutdown();
    std::exit(code);
}

int64_t EnvironmentCalls::GetTotalMemory(bool collectFirst)
{
    // The collection has to come before the size is read, so that the figure leaves out what it
    // freed. Generation 0 is the one generation reported to managed code.
    if (collectFirst)
        gc::Collect(0);
    return gc::GetUsedHeapSize();
}

TavrecObjectHeader* EnvironmentCalls::GetCurrentDomain()
{
    TavrecDomain* domain = Domain::GetOrCreate();
    // The object is made on first use and kept in the domain record, so later calls return the
    // same reference and managed code can compare domains by identity or hang event handlers on
    // the object.
    if (domain->domainObject == nullptr)
        domain->domainObject = Object::Allocate(ClassOf<corlib::AppDomain>());
    return domain->domainObject;
}

TavrecObjectHeader* EnvironmentCalls::GetRootDomain()
{
    // Reads the cached object without making one: the answer is null as long as nothing has stored
    // an object in the root domain's record.
    return Domain::GetRoot()->domainObject;
}

TavrecString* EnvironmentCalls::GetFriendlyName(TavrecObjectHeader* domain)
{
    const char* name = DomainOf(domain)->friendlyName;
    // A domain without a name answers an empty string, not null.
    return ManagedString(name != nullptr ? name : "");
}

TavrecObjectHeader* EnvironmentCalls::GetSetup(TavrecObjectHeader* domain)
{
    // The setup object is returned as the record holds it and is not created here; a null domain
    // raises the null-reference exception in DomainOf.
    return DomainOf(domain)->setupObject;
}

TavrecArray* EnvironmentCalls::GetAssemblies(TavrecObjectHeader* /*domain*/, bool /*refOnly*/)
{
    // Both arguments are ignored: with one domain the loaded list is the answer, and
    // reflection-only requests get the same list. The array keeps the list's order.
    const std::vector<TavrecAssembly*>& loaded = Assembly::GetLoadedList();
    auto array = ArrayOf<corlib::ReflectionAssembly*>::New(int32_t(loaded.size()));
    for (size_t i = 0; i < loaded.size(); ++i)
        array->Set(int32_t(i), Reflection::AssemblyObject(loaded[i]));
    return array;
}

TavrecObjectHeader* EnvironmentCalls::LoadAssembly(TavrecObjectHeader* /*domain*/, TavrecString* name,
                                                   TavrecObjectHeader* /*evidence*/, bool /*refOnly*/)
{
    std::string text;
    ParsedAssemblyName parsed;
    // A name that cannot be converted or parsed gives null, just as an assembly that is not loaded
    // does, so the caller cannot tell these cases apart. The conversion stands first because the
    // parser reads the text it fills.
    if (!String::ToUtf8Name(name, text) || !TypeNameParser::ParseAssemblyName(text, &parsed))
        return nullptr;
    // Only the parsed name takes part in the lookup: "Foo, Culture=neutral" is searched as "Foo",
    // and the other parts of the full name do not narrow the match.
    const TavrecAssembly* assembly = Assembly::FindByName(parsed.name.c_str());
    return assembly != nullptr ? Reflection::AssemblyObject(assembly) : nullptr;
}

bool EnvironmentCalls::GetFrameInfo(int32_t skip, bool /*needFileInfo*/, TavrecObjectHeader** method, int32_t*, int32_t*,
                                    TavrecString**, int32_t*, int32_t*)
{
    const std::vector<const TavrecMethod*> methods = StackTrace::CaptureCurrent();
    // The captured list has the innermost method last, so skipping counts back from its end. With
    // 5 methods, skip 0 gives index 4, skip 4 gives index 0, the outermost, and skip 5 gives -1.
    // The 64-bit arithmetic keeps extreme skip values from overflowing.
    const int64_t index = int64_t(methods.size()) - skip - 1;
    // The upper bound matters for a negative skip: -1 with 5 methods gives index 5, one past the
    // end.
    if (index < 0 || index >= int64_t(methods.size()))
        return false;
    const TavrecMethod* found = methods[size_t(index)];
    *method = Reflection::MethodObject(found, found->declaringClass);
    // The offsets, file, line and column are unnamed parameters, so even on success they keep
    // whatever the caller had put there.
    return true;
}

TavrecArray* EnvironmentCalls::GetTrace(TavrecException* exception, int32_t skip, bool /*needFileInfo*/)
{
    if (exception == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("exception"));
    // Null when the exception has recorded no trace; the count below then becomes 0 and the result
    // is an empty array, not null.
    TavrecArray* recorded = exception->traceIps;
    const int64_t first = std::max(skip, 0);
    // A negative skip starts at 0 and one past the end yields nothing. With 5 recorded methods,
    // skip 2 gives first 2 and count 3, so k = 0..2 reads entries 2..4; skip 9 gives -4, raised to
    // 0.
    const int64_t count = recorded != nullptr ? std::max<int64_t>(0, int64_t(recorded->maxLength) - first) : 0;
    auto frames = ArrayOf<corlib::StackFrame*>::New(int32_t(count));
    for (int64_t k = 0; k < count; ++k)
    {
        // Despite the field's name, the elements are read as method pointers and not as code
        // addresses, so whatever fills traceIps must store one TavrecMethod pointer per element.
        const auto* method = *static_cast<const TavrecMethod**>(Array::GetElementAddress(recorded, sizeof(void*), size_t(first + k)));
        auto frame = New<corlib::StackFrame>();
        // The method is the one field filled in here; no offset, file or line is written to the
        // frame.
        frame->methodBase = reinterpret_cast<corlib::MethodBase*>(Reflection::MethodObject(method, nullptr));
        frames->Set(int32_t(k), frame);
    }
    return frames;
}

// Each key spells out the parameter types, which is what separates overloads such as the two
// IntGetNextArg rows. Rows with an Answer function give a constant or do nothing:
// get_MaxGeneration and GetGeneration both answer 0, showing managed code a collector with one
// generation, and KeepAlive needs no work because passing the object already keeps it reachable up
// to the call. The native function's parameters have to agree with the managed signature, as Call
// takes whatever function it is given.
static const ImplementedCalls s_EnvironmentCalls{
    {"System.Environment::get_MachineName()", Call(&EnvironmentCalls::GetMachineName)},
    {"System.Environment::get_NewLine()", Call(&EnvironmentCalls::GetNewLine)},
    {"System.Environment::get_SocketSecurityEnabled()", Call(&Answer::False)},
    {"System.Environment::get_ProcessorCount()", Call(&EnvironmentCalls::GetProcessorCount)},
    {"System.Environment::GetCommandLineArgs()", Call(&EnvironmentCalls::GetCommandLineArgs)},
    {"System.Environment::GetEnvironmentVariableNames()", Call(&EnvironmentCalls::GetEnvironmentVariableNames)},
    {"System.Environment::GetWindowsFolderPath(System.Int32)", Call(&Empty)},
    {"System.Environment::internalGetHome()", Call(&EnvironmentCalls::GetHome)},
    {"System.Environment::GetLogicalDrivesInternal()", Call(&EnvironmentCalls::GetLogicalDrives)},
    {"System.Environment::InternalSetEnvironmentVariable(System.String,System.String)", Call(&EnvironmentCalls::SetEnvironmentVariable)},
    {"System.Environment::internalBroadcastSettingChange()", Call(&Answer::NoEffect)},
    {"System.Environment::GetMachineConfigPath()", Call(&EnvironmentCalls::GetMachineConfigPath)},
    {"System.Environment::internalGetEnvironmentVariable(System.String)", Call(&EnvironmentCalls::GetEnvironmentVariable)},
    {"System.Environment::GetOSVersionString()", Call(&EnvironmentCalls::GetOSVersionString)},
    {"System.Environment::get_Platform()", Call(&EnvironmentCalls::GetPlatform)},
    {"System.Environment::get_ExitCode()", Call(&EnvironmentCalls::GetExitCode)},
    {"System.Environment::set_ExitCode(System.Int32)", Call(&EnvironmentCalls::SetExitCode)},
    {"System.Environment::get_EmbeddingHostName()", Call(&EnvironmentCalls::GetEmbeddingHostName)},
    {"System.Environment::get_UserName()", Call(&EnvironmentCalls::GetUserName)},
    {"System.Environment::Exit(System.Int32)", Call(&EnvironmentCalls::Exit)},
    {"System.Environment::internalGetGacPath()", Call(&Answer::Null)},
    {"System.GC::SuppressFinalize(System.Object)", Call(&SuppressFinalize)},
    {"System.GC::ReRegisterForFinalize(System.Object)", Call(&ReRegisterForFinalize)},
    {"System.GC::KeepAlive(System.Object)", Call(&Answer::NoEffect)},
    {"System.GC::InternalCollect(System.Int32)", Call(&InternalCollect)},
    {"System.GC::get_MaxGeneration()", Call(&Answer::Zero)},
    {"System.GC::GetGeneration(System.Object)", Call(&Answer::Zero)},
    {"System.GC::CollectionCount(System.Int32)", Call(&gc::GetCollectionCount)},
    {"System.GC::RecordPressure(System.Int64)", Call(&RecordPressure)},
    {"System.GC::WaitForPendingFinalizers()", Call(&gc::WaitForPendingFinalizers)},
    {"System.GC::GetTotalMemory(System.Boolean)", Call(&EnvironmentCalls::GetTotalMemory)},
    {"System.AppDomain::getCurDomain()", Call(&EnvironmentCalls::GetCurrentDomain)},
    {"System.AppDomain::getRootDomain()", Call(&EnvironmentCalls::GetRootDomain)},
    {"System.AppDomain::getFriendlyName()", Call(&EnvironmentCalls::GetFriendlyName)},
    {"System.AppDomain::getSetup()", Call(&EnvironmentCalls::GetSetup)},
    {"System.AppDomain::GetAssemblies(System.Boolean)", Call(&EnvironmentCalls::GetAssemblies)},
    {"System.AppDomain::LoadAssembly(System.String,System.Security.Policy.Evidence,System.Boolean)", Call(&EnvironmentCalls::LoadAssembly)},
    {"System.AppDomain::createDomain(System.String,System.AppDomainSetup)", Call(&CreateDomain)},
    {"System.AppDomain::InternalGetDefaultContext()", Call(&InternalGetDefaultContext)},
    {"System.AppDomain::InternalGetContext()", Call(&InternalGetContext)},
    {"System.AppDomain::InternalGetProcessGuid(System.String)", Call(&InternalGetProcessGuid)},
    {"System.AppDomain::InternalPopDomainRef()", Call(&RemotingOnly<kPopDomainRef>)},
    {"System.AppDomain::InternalPushDomainRef(System.AppDomain)", Call(&RemotingOnly<kPushDomainRef>)},
    {"System.AppDomain::InternalPushDomainRefByID(System.Int32)", Call(&RemotingOnly<kPushDomainRefByID>)},
    {"System.AppDomain::InternalSetContext(System.Runtime.Remoting.Contexts.Context)", Call(&RemotingOnly<kSetContext>)},
    {"System.AppDomain::InternalSetDomain(System.AppDomain)", Call(&RemotingOnly<kSetDomain>)},
    {"System.AppDomain::InternalSetDomainByID(System.Int32)", Call(&RemotingOnly<kSetDomainByID>)},
    {"System.Diagnostics.Debugger::IsAttached_internal()", Call(&IsAttached)},
    {"System.Diagnostics.StackFrame::get_frame_info(System.Int32,System.Boolean,System.Reflection.MethodBase&,System.Int32&,System.Int32&,System.String&,System.Int32&,System.Int32&)", Call(&EnvironmentCalls::GetFrameInfo)},
    {"System.Diagnostics.StackTrace::get_trace(System.Exception,System.Int32,System.Boolean)", Call(&EnvironmentCalls::GetTrace)},
    {"Mono.Runtime::GetDisplayName()", Call(&GetDisplayName)},
    {"Mono.Runtime::mono_runtime_install_handlers()", Call(&InstallHandlers)},
    {"Mono.Interop.ComInteropProxy::AddProxy(System.IntPtr,Mono.Interop.ComInteropProxy)", Call(&Answer::NoEffect)},
    {"Mono.Interop.ComInteropProxy::FindProxy(System.IntPtr)", Call(&Answer::Null)},
    {"System.__ComObject::CreateRCW(System.Type)", Call(&Answer::Null)},
    {"System.__ComObject::GetInterfaceInternal(System.Type,System.Boolean)", Call(&Answer::Null)},
    {"System.__ComObject::ReleaseInterfaces()", Call(&Answer::NoEffect)},
    {"Mono.Security.Cryptography.KeyPairPersistence::_CanSecure(System.String)", Call(&Answer::False)},
    {"Mono.Security.Cryptography.KeyPairPersistence::_IsMachineProtected(System.String)", Call(&Answer::False)},
    {"Mono.Security.Cryptography.KeyPairPersistence::_IsUserProtected(System.String)", Call(&Answer::False)},
    {"Mono.Security.Cryptography.KeyPairPersistence::_ProtectMachine(System.String)", Call(&Answer::False)},
    {"Mono.Security.Cryptography.KeyPairPersistence::_ProtectUser(System.String)", Call(&Answer::False)},
    {"System.ArgIterator::Setup(System.IntPtr,System.IntPtr)", Call(&ArgIteratorCall)},
    {"System.ArgIterator::IntGetNextArg()", Call(&ArgIteratorCall)},
    {"System.ArgIterator::IntGetNextArg(System.IntPtr)", Call(&ArgIteratorCall)},
    {"System.ArgIterator::IntGetNextArgType()", Call(&ArgIteratorCall)},
};
}
