// Native libraries over dlopen.

#include "libtavrec/os/Library.h"

#include "libtavrec/utils/StringUtils.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

namespace tavrec::os::Library
{
namespace
{
std::mutex s_LoadedLock;
std::vector<void*>& Loaded()
{
    static std::vector<void*> handles;
    return handles;
}

void* TryForms(const std::string& name)
{
    static const char* const kSuffixes[] = {".so", ".dll", ".dylib", ".bundle"};
    if (void* handle = dlopen(name.c_str(), RTLD_LAZY))
        return handle;
    for (const char* suffix : kSuffixes)
        if (void* handle = dlopen((name + suffix).c_str(), RTLD_LAZY))
            return handle;
    for (const char* suffix : kSuffixes)
        if (void* handle = dlopen(("lib" + name + suffix).c_str(), RTLD_LAZY))
            return handle;
    return nullptr;
}
}

void* Load(const char* name)
{
    std::string declared = name;
    void* handle = TryForms(declared);
    if (handle == nullptr && utils::StringUtils::EndsWith(declared, ".dll"))
        handle = TryForms(declared.substr(0, declared.size() - 4));
    if (handle != nullptr)
    {
        std::lock_guard<std::mutex> lock(s_LoadedLock);
        Loaded().push_back(handle);
    }
    return handle;
}

void* GetFunction(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void CloseAll()
{
    std::lock_guard<std::mutex> lock(s_LoadedLock);
    for (void* handle : Loaded())
        dlclose(handle);
    Loaded().clear();
}
}
