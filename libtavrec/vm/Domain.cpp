/*
 * Makes the one domain record on first request and fills it at start-up. GetOrCreate publishes the
 * record through an atomic pointer, so calls after the first take no lock. SetUp writes the
 * record's plain fields without a lock, so it has to run before other threads read them.
 */
#include "libtavrec/vm/Domain.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/corlib/Threading.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tavrec::vm
{
namespace
{
std::atomic<TavrecDomain*> s_Domain{nullptr};
std::mutex s_DomainLock;
}

TavrecDomain* Domain::GetOrCreate()
{
    if (TavrecDomain* domain = s_Domain.load(std::memory_order_acquire))
        return domain;
    std::lock_guard<std::mutex> lock(s_DomainLock);
    // Another thread may have made the record while this one waited. The mutex already orders this
    // load, so relaxed is enough.
    if (TavrecDomain* domain = s_Domain.load(std::memory_order_relaxed))
        return domain;
    auto* domain = static_cast<TavrecDomain*>(gc::AllocateUncollectable(sizeof(TavrecDomain)));
    s_Domain.store(domain, std::memory_order_release);
    return domain;
}

void Domain::SetUp(const char* domainName)
{
    TavrecDomain* domain = GetOrCreate();
    auto* setup = Object::Allocate(ClassOf<corlib::AppDomainSetup>());
    auto* object = static_cast<corlib::AppDomain*>(Object::Allocate(ClassOf<corlib::AppDomain>()));
    object->_mono_app_domain = domain;
    domain->domainId = 1;
    domain->domainObject = object;
    domain->setupObject = setup;
    std::free(domain->friendlyName);
    domain->friendlyName = Path::GetFileName(domainName != nullptr ? domainName : "");
}

char* Path::GetFileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    // "data/Main.exe" gives "Main.exe"; a path ending in '/' gives an empty string.
    return strdup(slash != nullptr ? slash + 1 : path);
}
}
