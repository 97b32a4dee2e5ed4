// Entry-point resolution and delegate conversion for platform invoke.

#include "libtavrec/vm/PlatformInvoke.h"

#include "libtavrec/os/Library.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/MetadataCache.h"

#include <mutex>
#include <string>

namespace tavrec::vm::PlatformInvoke
{
namespace
{
std::mutex s_NativeMethodLock; // one record per pointer even when two threads convert it at once
}

void* ResolveEntryPoint(const PInvokeEntry& entry)
{
    void* library = os::Library::Load(entry.libraryName);
    if (library == nullptr)
    {
        std::string message = std::string("Unable to load DLL '") + entry.libraryName + "': The specified module could not be found.";
        Exception::Throw(Exception::CreateDllNotFound(message.c_str()));
    }
    void* function = os::Library::GetFunction(library, entry.entryPointName);
    if (function == nullptr)
    {
        std::string message =
            std::string("Unable to find an entry point named '") + entry.entryPointName + "' in '" + entry.libraryName + "'.";
        Exception::Throw(Exception::CreateEntryPointNotFound(message.c_str()));
    }
    return function;
}

TavrecMethodPointer FunctionPointerForDelegate(TavrecDelegate* delegate)
{
    if (delegate == nullptr)
        return nullptr;
    TavrecMethodPointer wrapper = delegate->method != nullptr ? delegate->method->nativeCallWrapper : nullptr;
    if (wrapper == nullptr)
        Exception::Throw(Exception::CreateNotSupported(
            "To marshal a manged method, please add an attribute named 'MonoPInvokeCallback' to the method definition."));
    return wrapper;
}

TavrecDelegate* DelegateForFunctionPointer(TavrecMethodPointer pointer, TavrecClass* delegateClass)
{
    auto* delegate = static_cast<TavrecDelegate*>(Object::Allocate(delegateClass));
    const TavrecMethod* method;
    {
        std::lock_guard<std::mutex> lock(s_NativeMethodLock);
        method = MetadataCache::FindNativeMethod(pointer);
        if (method == nullptr)
        {
            // Named and typed as the first delegate class's Invoke, so reflection on the delegate's
            // method finds a name and a class; no invoker, as native code is not called by reflection.
            auto* record = new TavrecMethod{}; // kept for the process, as the map keeps it
            if (const TavrecMethod* invoke = Class::GetMethodFromName(delegateClass, "Invoke", -1))
            {
                *record = *invoke;
                record->flags = static_cast<uint16_t>(invoke->flags & ~(kMethodAttrVirtual | kMethodAttrStatic));
                record->slot = kNoSlot;
                record->customAttributes = nullptr;
            }
            record->methodPointer = pointer;
            record->invoker = nullptr;
            record->nativeCallWrapper = nullptr;
            MetadataCache::AddNativeMethod(pointer, record);
            method = record;
        }
    }
    // The native invoke code takes the delegate itself as its receiver.
    Delegates::Bind(delegate, delegateClass->nativeInvokeCode, delegate, method);
    return delegate;
}
}
