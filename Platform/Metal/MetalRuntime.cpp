/*
 * Sends every Metal call to the installed runtime, or to a built-in one that answers nil when none
 * is installed. The free functions ask for the current runtime on each call and filter out nil
 * objects first, so a runtime gets no nil receiver, retain or release through them.
 */
#include "Platform/Metal/MetalRuntime.h"

#include "Platform/System/EqualWords.h"
#include "Platform/System/InstalledService.h"

#include <unistd.h>

namespace metal
{
namespace
{
const char* const kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";
// An error code of the texture cache's: the service is not there.
const int kTextureCacheUnsupported = -6661;

// The machine's own: no framework, so nothing answers.
class AbsentRuntime : public Runtime
{
public:
    Id LookUpClass(const char*) override { return nullptr; }
    Id CreateSystemDefaultDevice() override { return nullptr; }
    Id Send(Id, const char*, std::initializer_list<Value>) override { return nullptr; }
    void Retain(Id) override {}
    void Release(Id) override {}
    // The handler is dropped and never runs, so nothing may wait for it without a real runtime.
    void AddCompletedHandler(Id, std::function<void()>) override {}
    int CreateTextureCache(Id, Id* cache) override
    {
        *cache = nullptr;
        return kTextureCacheUnsupported;
    }
};

AbsentRuntime s_Absent;
InstalledService<Runtime> s_Installed;
}

Runtime& CurrentRuntime()
{
    Runtime* installed = s_Installed.Get();
    return installed != nullptr ? *installed : s_Absent;
}

void SetRuntime(Runtime* runtime)
{
    s_Installed.Set(runtime);
}

Id LookUpClass(const char* name)
{
    return CurrentRuntime().LookUpClass(name);
}

Id Send(Id receiver, const char* selector, std::initializer_list<Value> arguments)
{
    return receiver != nullptr ? CurrentRuntime().Send(receiver, selector, arguments) : nullptr;
}

void Retain(Id object)
{
    if (object != nullptr)
        CurrentRuntime().Retain(object);
}

void Release(Id& object)
{
    if (object != nullptr)
        CurrentRuntime().Release(object);
    object = nullptr;
}

void Autorelease(Id object)
{
    if (object != nullptr)
        CurrentRuntime().Autorelease(object);
}

void Replace(Id& slot, Id object)
{
    // Retain comes first in case both are the same object: a count of 1 goes to 2 and back to 1,
    // where releasing first would destroy it.
    Retain(object);
    Release(slot);
    slot = object;
}

bool IsMetalAvailable()
{
    // The framework path matters only when no runtime is installed; an installed one is asked for
    // a device even where the path does not exist.
    if (s_Installed.Get() == nullptr && access(kMetalFrameworkPath, F_OK) != 0)
        return false;
    Id device = CurrentRuntime().CreateSystemDefaultDevice();
    const bool available = device != nullptr;
    // The device was made only to see whether one exists, so its reference is given back here.
    Release(device);
    return available;
}

bool SameBytes(const void* a, const void* b, size_t size)
{
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    // The word compare gives the offset up to which the blocks are known equal; the bytes from
    // there on decide the answer.
    for (size_t at = EqualWordsPrefix(a, b, size); at < size; ++at)
        if (left[at] != right[at])
            return false;
    return true;
}
}
