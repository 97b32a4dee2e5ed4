#include "libtavrec/vm/Managed.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tavrec::vm
{
namespace
{
// Keeps a reference live in a register or stack slot up to this point: the invocation lists
// below sit in native memory, so the chains they came from must stay visible to the collector
// until the copies are made.
inline void KeepReachable(const void* object)
{
    __asm__ __volatile__("" : : "g"(object) : "memory");
}

// The invocation list, first called first.
std::vector<TavrecMulticastDelegate*> InvocationList(TavrecMulticastDelegate* delegate)
{
    std::vector<TavrecMulticastDelegate*> list;
    for (TavrecMulticastDelegate* d = delegate; d != nullptr; d = d->prev)
        list.push_back(d);
    return {list.rbegin(), list.rend()};
}

bool SameEntry(const TavrecMulticastDelegate* a, const TavrecMulticastDelegate* b)
{
    return a->klass == b->klass && a->target == b->target && a->method == b->method;
}

// A new chain of copies of the entries (delegates are immutable once made).
TavrecMulticastDelegate* Chain(const std::vector<TavrecMulticastDelegate*>& entries)
{
    TavrecMulticastDelegate* last = nullptr;
    for (TavrecMulticastDelegate* entry : entries)
    {
        TavrecMulticastDelegate* copy = Delegates::Make(entry->klass, entry->target, entry->method);
        copy->prev = last;
        last = copy;
    }
    return last;
}
}

void FailUndeclaredClass(const char* where)
{
    std::fprintf(stderr, "managed code allocates a class that was never declared: %s\n", where);
    std::abort();
}

TavrecMulticastDelegate* Delegates::Make(TavrecClass* delegateClass, TavrecObjectHeader* target, const TavrecMethod* method)
{
    if (method->declaringClass == nullptr)
    {
        std::fprintf(stderr, "managed code makes a delegate to a method that is not declared\n");
        std::abort();
    }
    auto* delegate = static_cast<TavrecMulticastDelegate*>(Object::Allocate(delegateClass));
    delegate->methodPtr = method->methodPointer;
    delegate->invokeImpl = method->invoker;
    delegate->target = target;
    delegate->method = method;
    return delegate;
}

TavrecMulticastDelegate* Delegates::Combine(TavrecMulticastDelegate* a, TavrecMulticastDelegate* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    if (a->klass != b->klass)
        Exception::Throw(Exception::CreateArgument(nullptr, "Delegates must be of the same type."));
    std::vector<TavrecMulticastDelegate*> entries = InvocationList(a);
    std::vector<TavrecMulticastDelegate*> more = InvocationList(b);
    entries.insert(entries.end(), more.begin(), more.end());
    TavrecMulticastDelegate* combined = Chain(entries);
    KeepReachable(a);
    KeepReachable(b);
    return combined;
}

TavrecMulticastDelegate* Delegates::Remove(TavrecMulticastDelegate* source, TavrecMulticastDelegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    std::vector<TavrecMulticastDelegate*> entries = InvocationList(source);
    std::vector<TavrecMulticastDelegate*> removed = InvocationList(value);
    for (size_t start = entries.size() + 1; start-- > removed.size();)
    {
        size_t first = start - removed.size();
        bool match = true;
        for (size_t i = 0; match && i < removed.size(); ++i)
            match = SameEntry(entries[first + i], removed[i]);
        if (!match)
            continue;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.begin() + static_cast<std::ptrdiff_t>(start));
        TavrecMulticastDelegate* rest = Chain(entries);
        KeepReachable(source);
        return rest;
    }
    return source;
}

bool Delegates::Equal(const TavrecMulticastDelegate* a, const TavrecMulticastDelegate* b)
{
    for (; a != nullptr && b != nullptr; a = a->prev, b = b->prev)
        if (!SameEntry(a, b))
            return false;
    return a == b;
}
}
