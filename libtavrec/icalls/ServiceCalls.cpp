#include "libtavrec/icalls/ServiceCalls.h"

#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/os/Encoding.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"

#include <cctype>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

struct CodePageGroup
{
    int32_t code;
    std::initializer_list<const char*> names;
};

// "UTF_16LE" keeps its capitals, so a lowered name never matches it (as its peers behave).
const CodePageGroup kCodePages[] = {
    {1, {"ascii", "us_ascii", "us", "ansi_x3.4_1968", "ansi_x3.4_1986", "cp367", "csascii", "ibm367", "iso_ir_6", "iso646_us",
         "iso_646.irv:1991"}},
    {2, {"utf_7", "csunicode11utf7", "unicode_1_1_utf_7", "unicode_2_0_utf_7", "x_unicode_1_1_utf_7", "x_unicode_2_0_utf_7"}},
    {3, {"utf_8", "unicode_1_1_utf_8", "unicode_2_0_utf_8", "x_unicode_1_1_utf_8", "x_unicode_2_0_utf_8"}},
    {4, {"utf_16", "UTF_16LE", "ucs_2", "unicode", "iso_10646_ucs2"}},
    {5, {"unicodefffe", "utf_16be"}},
    {6, {"iso_8859_1"}},
};

constexpr int32_t kUtf8Flag = 0x10000000;

// One function per refused call, so the message names the call made.
template <const char* ShortName>
[[noreturn]] void RemotingNotSupported()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL(ShortName, "System.Runtime.Remoting is not supported.");
}
constexpr char kGetVirtualMethod[] = "RemotingServices::GetVirtualMethod";
constexpr char kInternalExecute[] = "RemotingServices::InternalExecute";
constexpr char kIsTransparentProxy[] = "RemotingServices::IsTransparentProxy";
constexpr char kEnableProxyActivation[] = "ActivationServices::EnableProxyActivation";
constexpr char kInitMessage[] = "MonoMethodMessage::InitMessage";
constexpr char kGetTransparentProxy[] = "RealProxy::InternalGetTransparentProxy";
constexpr char kGetProxyType[] = "RealProxy::InternalGetProxyType";

}

int32_t ServiceCalls::CodePageOf(const std::string& charSet)
{
    std::string normalised = charSet;
    for (char& c : normalised)
        c = c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    int32_t code = -1;
    for (const CodePageGroup& group : kCodePages)
    {
        for (const char* name : group.names)
            if (normalised == name)
                code = group.code;
        if (code != -1)
            break;
    }
    if (normalised.find("utf_8") != std::string::npos)
        code |= kUtf8Flag;
    return code;
}

TavrecString* ServiceCalls::InternalCodePage(int32_t* codePage)
{
    const bool wantsName = *codePage != 0;
    const char* charSet = os::Encoding::GetCharSet();
    *codePage = CodePageOf(charSet);
    return wantsName && *codePage == -1 ? String::FromUtf8(charSet) : nullptr;
}

static const ImplementedCalls s_ServiceCalls{
    {"System.Runtime.Remoting.Activation.ActivationServices::AllocateUninitializedClassInstance(System.Type)", Call(&ActivatorCalls::CreateInstanceInternal)},
    {"System.Runtime.Remoting.RemotingServices::GetVirtualMethod(System.Type,System.Reflection.MethodBase)", Call(&RemotingNotSupported<kGetVirtualMethod>)},
    {"System.Runtime.Remoting.RemotingServices::InternalExecute(System.Reflection.MethodBase,System.Object,System.Object[],System.Object[]&)", Call(&RemotingNotSupported<kInternalExecute>)},
    {"System.Runtime.Remoting.RemotingServices::IsTransparentProxy(System.Object)", Call(&RemotingNotSupported<kIsTransparentProxy>)},
    {"System.Runtime.Remoting.Activation.ActivationServices::EnableProxyActivation(System.Type,System.Boolean)", Call(&RemotingNotSupported<kEnableProxyActivation>)},
    {"System.Runtime.Remoting.Messaging.MonoMethodMessage::InitMessage(System.Reflection.MonoMethod,System.Object[])", Call(&RemotingNotSupported<kInitMessage>)},
    {"System.Runtime.Remoting.Proxies.RealProxy::InternalGetTransparentProxy(System.String)", Call(&RemotingNotSupported<kGetTransparentProxy>)},
    {"System.Runtime.Remoting.Proxies.RealProxy::InternalGetProxyType(System.Object)", Call(&RemotingNotSupported<kGetProxyType>)},
    {"System.Security.SecurityFrame::_GetSecurityStack(System.Int32)", Call(&Answer::Null)},
    {"System.Security.SecurityManager::get_CheckExecutionRights()", Call(&Answer::False)},
    {"System.Security.SecurityManager::get_SecurityEnabled()", Call(&Answer::False)},
    {"System.Security.SecurityManager::GetLinkDemandSecurity(System.Reflection.MethodBase,System.Security.RuntimeDeclSecurityActions*,System.Security.RuntimeDeclSecurityActions*)", Call(&Answer::False)},
    {"System.Security.Principal.WindowsIdentity::GetCurrentToken()", Call(&Answer::Null)},
    {"System.Security.Principal.WindowsIdentity::GetTokenName(System.IntPtr)", Call(&Answer::Null)},
    {"System.Text.Encoding::InternalCodePage(System.Int32&)", Call(&ServiceCalls::InternalCodePage)},
    {"System.Configuration.DefaultConfig::get_bundled_machine_config()", Call(&Answer::Null)},
    {"System.Configuration.DefaultConfig::get_machine_config_path()", Call(&Answer::Null)},
    {"System.Configuration.InternalConfigurationHost::get_bundled_machine_config()", Call(&Answer::Null)},
    {"System.Diagnostics.DefaultTraceListener::WriteWindowsDebugString(System.String)", Call(&Answer::NoEffect)},
    {"System.Diagnostics.FileVersionInfo::GetVersionInfo_internal(System.String)", Call(&Answer::NoEffect)},
    {"System.Diagnostics.PerformanceCounter::GetImpl(System.String,System.String,System.String,System.String,System.Diagnostics.PerformanceCounterType&,System.Boolean&)", Call(&Answer::Null)},
    {"System.Diagnostics.PerformanceCounter::GetSample(System.IntPtr,System.Boolean,System.Diagnostics.CounterSample&)", Call(&Answer::False)},
    {"System.Diagnostics.PerformanceCounter::UpdateValue(System.IntPtr,System.Boolean,System.Int64)", Call(&Answer::Zero64)},
    {"System.Diagnostics.PerformanceCounter::FreeData(System.IntPtr)", Call(&Answer::NoEffect)},
    {"System.Diagnostics.PerformanceCounterCategory::CategoryDelete(System.String)", Call(&Answer::False)},
    {"System.Diagnostics.PerformanceCounterCategory::CategoryHelpInternal(System.String,System.String)", Call(&Answer::Null)},
    {"System.Diagnostics.PerformanceCounterCategory::CounterCategoryExists(System.String,System.String,System.String)", Call(&Answer::False)},
    {"System.Diagnostics.PerformanceCounterCategory::Create(System.String,System.String,System.Diagnostics.PerformanceCounterCategoryType,System.Diagnostics.CounterCreationData[])", Call(&Answer::False)},
    {"System.Diagnostics.PerformanceCounterCategory::InstanceExistsInternal(System.String,System.String,System.String)", Call(&Answer::False)},
    {"System.Diagnostics.PerformanceCounterCategory::GetCategoryNames(System.String)", Call(&Answer::Null)},
    {"System.Diagnostics.PerformanceCounterCategory::GetCounterNames(System.String,System.String)", Call(&Answer::Null)},
    {"System.Diagnostics.PerformanceCounterCategory::GetInstanceNames(System.String,System.String)", Call(&Answer::Null)},
    // No process is started, queried or killed; out-arguments are not written.
    {"System.Diagnostics.Process::ExitCode_internal(System.IntPtr)", Call(&Answer::Zero)},
    {"System.Diagnostics.Process::ExitTime_internal(System.IntPtr)", Call(&Answer::Zero64)},
    {"System.Diagnostics.Process::GetWorkingSet_internal(System.IntPtr,System.Int32&,System.Int32&)", Call(&Answer::False)},
    {"System.Diagnostics.Process::SetWorkingSet_internal(System.IntPtr,System.Int32,System.Int32,System.Boolean)", Call(&Answer::False)},
    {"System.Diagnostics.Process::GetModules_internal(System.IntPtr)", Call(&Answer::Null)},
    {"System.Diagnostics.Process::GetProcessData(System.Int32,System.Int32,System.Int32&)", Call(&Answer::Zero64)},
    {"System.Diagnostics.Process::GetPriorityClass(System.IntPtr,System.Int32&)", Call(&Answer::Zero)},
    {"System.Diagnostics.Process::SetPriorityClass(System.IntPtr,System.Int32,System.Int32&)", Call(&Answer::False)},
    {"System.Diagnostics.Process::Times(System.IntPtr,System.Int32)", Call(&Answer::Zero64)},
    {"System.Diagnostics.Process::ProcessName_internal(System.IntPtr)", Call(&Answer::Null)},
    {"System.Diagnostics.Process::StartTime_internal(System.IntPtr)", Call(&Answer::Zero64)},
    {"System.Diagnostics.Process::Kill_internal(System.IntPtr,System.Int32)", Call(&Answer::False)},
    {"System.Diagnostics.Process::GetProcess_internal(System.Int32)", Call(&Answer::Null)},
    {"System.Diagnostics.Process::GetPid_internal()", Call(&Answer::Zero)},
    {"System.Diagnostics.Process::GetProcesses_internal()", Call(&Answer::Null)},
    {"System.Diagnostics.Process::ShellExecuteEx_internal(System.Diagnostics.ProcessStartInfo,System.Diagnostics.Process/ProcInfo&)", Call(&Answer::False)},
    {"System.Diagnostics.Process::CreateProcess_internal(System.Diagnostics.ProcessStartInfo,System.IntPtr,System.IntPtr,System.IntPtr,System.Diagnostics.Process/ProcInfo&)", Call(&Answer::False)},
    {"System.Diagnostics.Process::WaitForExit_internal(System.IntPtr,System.Int32)", Call(&Answer::False)},
    {"System.Diagnostics.Process::WaitForInputIdle_internal(System.IntPtr,System.Int32)", Call(&Answer::False)},
    {"System.Diagnostics.Process::Process_free_internal(System.IntPtr)", Call(&Answer::NoEffect)},
    {"System.IO.FileSystemWatcher::InternalSupportsFSW()", Call(&Answer::Zero)},
    {"System.IO.FAMWatcher::InternalFAMNextEvent(System.IO.FAMConnection&,System.String&,System.Int32&,System.Int32&)", Call(&Answer::Zero)},
    {"System.IO.InotifyWatcher::GetInotifyInstance()", Call(&Answer::Null)},
    {"System.IO.InotifyWatcher::AddWatch(System.IntPtr,System.String,System.IO.InotifyMask)", Call(&Answer::Zero)},
    {"System.IO.InotifyWatcher::RemoveWatch(System.IntPtr,System.Int32)", Call(&Answer::Zero)},
};
}
