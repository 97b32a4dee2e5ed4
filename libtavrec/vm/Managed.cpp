#include "libtavrec/vm/Managed.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavrec::vm
{
namespace
{
bool SameEntry(const TavrecMulticastDelegate* a, const TavrecMulticastDelegate* b)
{
    return a->klass == b->klass && a->target == b->target && a->method == b->method;
}

// The entry as it is, code included: a delegate over a native function calls through its class's
// native invoke code, not through its method record.
TavrecMulticastDelegate* CopyEntry(const TavrecMulticastDelegate* entry)
{
    auto* copy = static_cast<TavrecMulticastDelegate*>(Object::Allocate(entry->klass));
    copy->methodPtr = entry->methodPtr;
    copy->invokeImpl = entry->invokeImpl;
    copy->target = entry->target;
    copy->method = entry->method;
    copy->receiver = entry->receiver;
    return copy;
}

// Chains are immutable once made, so a result may share an operand's older entries. This
// appends copies of the entries of list newer than stop, first called first, after last; the
// chain is walked by recursion, so no reference leaves the scanned stack.
TavrecMulticastDelegate* AppendCopies(TavrecMulticastDelegate* last, TavrecMulticastDelegate* list, const TavrecMulticastDelegate* stop)
{
    if (list == stop)
        return last;
    last = AppendCopies(last, list->prev, stop);
    TavrecMulticastDelegate* copy = CopyEntry(list);
    copy->prev = last;
    return copy;
}

// Whether the entries from run backwards match value's entries from value backwards; the entry
// before the run goes to *before.
bool MatchesBackwards(TavrecMulticastDelegate* run, const TavrecMulticastDelegate* value, TavrecMulticastDelegate** before)
{
    for (; value != nullptr; value = value->prev, run = run->prev)
        if (run == nullptr || !SameEntry(run, value))
            return false;
    *before = run;
    return true;
}
}

namespace
{
struct GenericInstanceUseRecord
{
    TavrecClass* klass;
    const char* where;
};
// Filled before main by static initialisers; read once at start-up.
std::vector<GenericInstanceUseRecord>& GenericInstanceUses()
{
    static std::vector<GenericInstanceUseRecord> uses;
    return uses;
}
}

void NoteGenericInstanceUse(TavrecClass* klass, const char* where)
{
    GenericInstanceUses().push_back({klass, where});
}

std::string UndeclaredGenericInstances()
{
    std::string found;
    for (const GenericInstanceUseRecord& use : GenericInstanceUses())
        if (use.klass->name == nullptr)
            found += std::string(found.empty() ? "" : "; ") + use.where;
    return found;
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
    // A virtual or interface method binds to the target's own body, as a call through it would.
    if (target != nullptr && (method->flags & kMethodAttrVirtual) && method->slot != kNoSlot)
        method = method->declaringClass->isInterface ? Runtime::InterfaceMethodOf(target->klass, method) : target->klass->vtable[method->slot];
    auto* delegate = static_cast<TavrecMulticastDelegate*>(Object::Allocate(delegateClass));
    Bind(delegate, Method::DirectCode(method), target, method);
    return delegate;
}

void Delegates::Bind(TavrecDelegate* delegate, TavrecMethodPointer entry, TavrecObjectHeader* target, const TavrecMethod* method)
{
    delegate->methodPtr = entry;
    delegate->invokeImpl = method->invoker;
    delegate->target = target;
    delegate->method = method;
    // A body declared on a struct (bound through a boxed target's slot) receives the value.
    const TavrecClass* declaring = method->declaringClass;
    const bool takesValue = target != nullptr && declaring != nullptr && declaring->isValueType && !declaring->isEnum;
    delegate->receiver = takesValue ? Object::UnboxedData(target) : target;
}

TavrecMulticastDelegate* Delegates::Combine(TavrecMulticastDelegate* a, TavrecMulticastDelegate* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    if (a->klass != b->klass)
        Exception::Throw(Exception::CreateArgument(nullptr, "Delegates must be of the same type."));
    return AppendCopies(a, b, nullptr);
}

TavrecMulticastDelegate* Delegates::Remove(TavrecMulticastDelegate* source, TavrecMulticastDelegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    // Walking from the newest entry finds the last occurrence first.
    for (TavrecMulticastDelegate* run = source; run != nullptr; run = run->prev)
    {
        TavrecMulticastDelegate* before = nullptr;
        if (MatchesBackwards(run, value, &before))
            return AppendCopies(before, source, run);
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
