#pragma once
// The native routines behind System.Environment, System.GC, System.AppDomain, the stack-frame
// queries of System.Diagnostics and Mono.Runtime, and the COM, key-pair and argument-list calls
// that this runtime answers with a constant or refuses.

#include <cstdint>

struct TavrecArray;
struct TavrecException;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::icalls::EnvironmentCalls
{
TavrecString* GetMachineName();
TavrecString* GetNewLine();
int32_t GetProcessorCount();
// Null when the runtime was given no argument vector.
TavrecArray* GetCommandLineArgs();
TavrecArray* GetEnvironmentVariableNames();
TavrecString* GetHome();
TavrecArray* GetLogicalDrives();
// A null or empty value removes the variable; a null name changes nothing.
void SetEnvironmentVariable(TavrecString* name, TavrecString* value);
TavrecString* GetMachineConfigPath();
// Null when unset or empty.
TavrecString* GetEnvironmentVariable(TavrecString* name);
TavrecString* GetOSVersionString();
int32_t GetPlatform();
int32_t GetExitCode();
void SetExitCode(int32_t code);
TavrecString* GetEmbeddingHostName();
TavrecString* GetUserName();
[[noreturn]] void Exit(int32_t code);

int64_t GetTotalMemory(bool collectFirst);

TavrecObjectHeader* GetCurrentDomain();
TavrecObjectHeader* GetRootDomain();
TavrecString* GetFriendlyName(TavrecObjectHeader* domain);
TavrecObjectHeader* GetSetup(TavrecObjectHeader* domain);
TavrecArray* GetAssemblies(TavrecObjectHeader* domain, bool refOnly);
// The loaded assembly of that name; nothing is ever loaded.
TavrecObjectHeader* LoadAssembly(TavrecObjectHeader* domain, TavrecString* name, TavrecObjectHeader* evidence, bool refOnly);

// The method skip frames out from the caller's; false, writing nothing, past the stack's end.
bool GetFrameInfo(int32_t skip, bool needFileInfo, TavrecObjectHeader** method, int32_t* ilOffset, int32_t* nativeOffset,
                  TavrecString** file, int32_t* line, int32_t* column);
// The recorded methods of the exception from skip on, as StackFrame objects.
TavrecArray* GetTrace(TavrecException* exception, int32_t skip, bool needFileInfo);
}
