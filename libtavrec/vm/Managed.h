#pragma once
// Thin helpers for managed code written in C++: allocation, null-checked references, checked
// arrays, interned literals, virtual and interface calls by slot, statics behind the
// class-initialisation check, and delegates.
//
// Managed references may sit in locals, arguments, managed objects and globals (all scanned).
// Kept in malloc/new memory or thread_local storage they must go through gc::StrongHandle.
// Coroutines and enumerators are explicit classes with a state field and a MoveNext switch.

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/ManagedClass.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <atomic>

namespace tavrec::vm
{
// A new zeroed instance of T (the class is initialised; no constructor runs).
template <class T>
T* New()
{
    return static_cast<T*>(Object::Allocate(ClassOf<T>()));
}

// The class record of any C++ type used in managed code (ArrayOf<E>* gives the array class).
template <class T>
TavrecClass* ManagedClassOf()
{
    return ClassOfType(TypeOf<T>());
}

// A reference whose use on null throws System.NullReferenceException.
template <class T>
class Ref
{
public:
    Ref(T* object = nullptr)
        : m_Object(object)
    {
    }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    T* Get() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* Checked() const
    {
        if (m_Object == nullptr)
            Exception::ThrowNullReference();
        return m_Object;
    }

    T* m_Object;
};

template <class T>
T* NotNull(T* object)
{
    if (object == nullptr)
        Exception::ThrowNullReference();
    return object;
}

// A vector of E with checked access: an index outside [0, length) throws IndexOutOfRangeException
// and a reference store of the wrong class ArrayTypeMismatchException.
template <class E>
struct ArrayOf : TavrecArray
{
    using Element = E;

    static ArrayOf* New(int32_t length)
    {
        return static_cast<ArrayOf*>(Array::AllocateOfArrayClass(ManagedClassOf<ArrayOf*>(), length));
    }
    int32_t Length() const { return maxLength; }
    E* Data() { return reinterpret_cast<E*>(reinterpret_cast<char*>(this) + kArrayDataOffset); }
    E Get(int32_t index) { return Data()[CheckIndex(index)]; }
    void Set(int32_t index, E value)
    {
        int32_t checkedIndex = CheckIndex(index);
        if constexpr (kIsObjectPointer<E>)
            if (value != nullptr && !Class::CanAssignFrom(klass->elementClass, reinterpret_cast<TavrecObjectHeader*>(value)->klass))
                Exception::Throw(Exception::CreateArrayTypeMismatch());
        Data()[checkedIndex] = value;
    }

private:
    int32_t CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(maxLength))
            Exception::Throw(Exception::CreateIndexOutOfRange());
        return index;
    }
};

// An interned string literal, made on first use.
class StringLiteral
{
public:
    constexpr explicit StringLiteral(const char16_t* text)
        : m_Text(text)
    {
    }
    TavrecString* Get() const
    {
        TavrecString* string = m_String.load(std::memory_order_acquire);
        if (string == nullptr)
        {
            string = String::InternChars(m_Text, static_cast<int32_t>(std::char_traits<char16_t>::length(m_Text)));
            m_String.store(string, std::memory_order_release);
        }
        return string;
    }

private:
    const char16_t* m_Text;
    mutable std::atomic<TavrecString*> m_String{nullptr};
};

// The static block of T, after its class initialisation and static constructor.
template <class T>
typename T::Statics* StaticsOf()
{
    TavrecClass* klass = ClassOf<T>();
    Class::EnsureInitialized(klass);
    Runtime::EnsureClassConstructorRan(klass);
    return static_cast<typename T::Statics*>(klass->staticFields);
}

// A method of a class by name, looked up once; fatal when missing (a fault of the caller's code).
const TavrecMethod* RequireMethod(const TavrecClass* klass, const char* name, int32_t parameterCount);

// Calls a virtual or interface method on target through the target class's slots. R and A are
// the method's result and argument types; the resolved body gets the resolved method record.
template <class R, class... A>
R CallVirtual(const TavrecMethod* method, TavrecObjectHeader* target, A... arguments)
{
    NotNull(target);
    CallPair pair;
    if (method->declaringClass->isInterface)
        Runtime::ResolveInterfaceCall(&pair, method, target);
    else
        Runtime::ResolveVirtualCall(&pair, method, target);
    using Body = R (*)(void*, A..., const TavrecMethod*);
    return reinterpret_cast<Body>(pair.method->methodPointer)(pair.target, arguments..., pair.method);
}

// A delegate of the class for the method on target (null for a static method).
TavrecMulticastDelegate* NewDelegate(TavrecClass* delegateClass, TavrecObjectHeader* target, const TavrecMethod* method);

// Calls the chain: the previous delegate first (its result dropped), then this one.
template <class R, class... A>
R InvokeDelegate(TavrecMulticastDelegate* delegate, A... arguments)
{
    NotNull(delegate);
    if (delegate->prev != nullptr)
        InvokeDelegate<R>(delegate->prev, arguments...);
    const TavrecMethod* method = delegate->method;
    if (method->flags & kMethodAttrStatic)
        return reinterpret_cast<R (*)(A..., const TavrecMethod*)>(delegate->methodPtr)(arguments..., method);
    return reinterpret_cast<R (*)(void*, A..., const TavrecMethod*)>(delegate->methodPtr)(delegate->target, arguments..., method);
}
}
