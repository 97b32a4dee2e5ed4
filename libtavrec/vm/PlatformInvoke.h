#pragma once
// Platform invoke: native entry points by library and function name for the stubs of DllImport
// declarations, and the conversions between delegates and native function pointers.

#include "libtavrec/vm/Object.h"

namespace tavrec::vm
{
// What a stub fills on its first call; the resolver reads the two names only.
struct PInvokeEntry
{
    const char* libraryName;
    const char* entryPointName;
    int32_t callingConvention;
    int32_t characterSet;
    int32_t parameterSize;
};

namespace PlatformInvoke
{
// The native function's address; never null. A library no name form loads raises
// System.DllNotFoundException, a missing entry System.EntryPointNotFoundException.
void* ResolveEntryPoint(const PInvokeEntry& entry);
// The native-callable entry of the delegate's method (null for a null delegate); a method without
// one raises System.NotSupportedException.
TavrecMethodPointer FunctionPointerForDelegate(TavrecDelegate* delegate);
// A new delegate of the class that calls the pointer; one method record per pointer, ever.
TavrecDelegate* DelegateForFunctionPointer(TavrecMethodPointer pointer, TavrecClass* delegateClass);
}
}
