// Lazily built custom attribute lists.

#include "libtavrec/vm/CustomAttributes.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Object.h"

#include <atomic>
#include <mutex>

namespace tavrec::vm::CustomAttributes
{
namespace
{
// Recursive: an attribute's constructor may ask for the attributes of another item.
std::recursive_mutex s_GenerationLock;

TavrecObjectHeader** LoadObjects(const TavrecCustomAttributeInfo* info)
{
    return std::atomic_ref<TavrecObjectHeader** const>(info->objects).load(std::memory_order_acquire);
}
}

TavrecObjectHeader** AllocateObjects(int32_t count)
{
    return static_cast<TavrecObjectHeader**>(gc::AllocateUncollectable(sizeof(TavrecObjectHeader*) * static_cast<size_t>(count > 0 ? count : 1)));
}

TavrecCustomAttributeInfo* Generate(TavrecCustomAttributeInfo* info)
{
    if (info == nullptr || info->count <= 0 || LoadObjects(info) != nullptr || info->generator == nullptr)
        return info;
    std::lock_guard<std::recursive_mutex> lock(s_GenerationLock);
    if (LoadObjects(info) != nullptr)
        return info;
    // The generator stores its array before it fills it: it works on a copy nobody else reads.
    TavrecCustomAttributeInfo scratch{info->count, nullptr, info->generator};
    info->generator(&scratch);
    if (scratch.objects == nullptr)
        return info;
    for (int32_t i = 0; i < scratch.count; ++i)
        if (scratch.objects[i] == nullptr)
        {
            // A generator that left a hole: hand out nothing rather than a null attribute.
            gc::FreeUncollectable(scratch.objects);
            return info;
        }
    std::atomic_ref<TavrecObjectHeader**>(info->objects).store(scratch.objects, std::memory_order_release);
    return info;
}

TavrecObjectHeader* const* Objects(const TavrecCustomAttributeInfo* info)
{
    return info != nullptr ? LoadObjects(info) : nullptr;
}

bool HasExactly(TavrecCustomAttributeInfo* info, const TavrecClass* attributeClass)
{
    TavrecObjectHeader* const* objects = Objects(Generate(info));
    for (int32_t i = 0; objects != nullptr && i < info->count; ++i)
        if (objects[i]->klass == attributeClass)
            return true;
    return false;
}

bool HasAssignable(TavrecCustomAttributeInfo* info, TavrecClass* attributeClass)
{
    TavrecObjectHeader* const* objects = Objects(Generate(info));
    for (int32_t i = 0; objects != nullptr && i < info->count; ++i)
    {
        TavrecClass* klass = objects[i]->klass;
        if (Class::HasParent(klass, attributeClass) || (attributeClass->isInterface && Class::CanAssignFrom(attributeClass, klass)))
            return true;
    }
    return false;
}
}
