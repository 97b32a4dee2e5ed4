#pragma once
// What managed code written in C++ uses besides the class macros (ManagedClass.h): System.Object's
// slots, typed virtual, interface and delegate calls, New<T>(arguments), checked arrays with their
// class cached per element type, interned literals and statics behind the class-initialisation check.
//
// Managed references may sit in locals, arguments, managed objects and globals (all scanned).
// Kept in malloc/new memory or thread_local storage they must sit in a gc::Root or a scanned container.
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
// System.Object as managed code sees it: the header and the four virtual slots every class
// inherits. It shares the class record of TavrecObjectHeader.
struct ManagedObject;
template <>
struct ManagedRecord<ManagedObject>
{
    static constexpr TavrecClass& record = ManagedRecord<TavrecObjectHeader>::record;
};
struct ManagedObject : TavrecObjectHeader
{
    using TavrecClassSelf = ManagedObject;
    using TavrecSelf = ManagedObject;
    using TavrecParent = void;
    using TavrecFieldOwner = ManagedObject;
    TAVREC_FIELD_LIST()

    TAVREC_VIRTUAL(1, bool, Equals, TavrecObjectHeader* other);
    TAVREC_VIRTUAL(2, void, Finalize);
    TAVREC_VIRTUAL(3, int32_t, GetHashCode);
    TAVREC_VIRTUAL(4, TavrecString*, ToString);
};

// What managed code is handed for a value of type E: a managed reference (an object or interface
// pointer) as Ref<T>, so a use on null throws; anything else, a Ref included, as it is. The Ref is
// the pointer's own word: handing it out costs nothing, each use one compare.
template <class E>
struct PointerAsRefOf
{
    using Type = E;
};
template <class E>
    requires kIsObjectPointer<E>
struct PointerAsRefOf<E>
{
    using Type = Ref<std::remove_pointer_t<E>>;
};
template <class E>
using PointerAsRef = typename PointerAsRefOf<E>::Type;

// A new instance of T after its constructor ran with the arguments (zeroed when T has none).
[[noreturn]] void FailUndeclaredClass(const char* where);
// Every generic instance New makes anywhere in the program is noted before main, so start-up
// (Runtime::Initialize) names one that no assembly declares (a body's New<List<Ref<C>>>() without
// `uses List<C>`) instead of the first New in a rare path.
void NoteGenericInstanceUse(TavrecClass* klass, const char* where);
std::string UndeclaredGenericInstances();
template <class T>
struct GenericInstanceUse
{
    static const char* Where() { return __PRETTY_FUNCTION__; }
    static inline const bool noted = (NoteGenericInstanceUse(ClassOf<T>(), Where()), true);
};
template <class T, class... A>
Ref<T> New(A&&... arguments)
{
    if constexpr (requires { &T::DescribeInstance; })
        (void)GenericInstanceUse<T>::noted;
    static_assert(!kIsInterface<T>, "an interface has no instances: New<T> takes a class");
    if constexpr (requires { typename T::TavrecAbstractSelf; })
        static_assert(!std::is_same_v<typename T::TavrecAbstractSelf, T>, "an abstract class has no instances of its own: New<T> takes a class that is not abstract");
    TavrecClass* klass = ClassOf<T>();
    if (klass->name == nullptr) [[unlikely]]
        FailUndeclaredClass(__PRETTY_FUNCTION__);
    T* object = static_cast<T*>(Object::Allocate(klass));
    if constexpr (requires { object->Ctor(static_cast<A&&>(arguments)...); })
        object->Ctor(static_cast<A&&>(arguments)...);
    else
        static_assert(sizeof...(A) == 0, "no constructor of the class takes these arguments");
    return object;
}

// The class record of any C++ type used in managed code (ArrayOf<E>* gives the array class).
template <class T>
TavrecClass* ManagedClassOf()
{
    return ClassOfType(TypeOf<T>());
}

template <class T>
T* NotNull(T* object)
{
    if (object == nullptr) [[unlikely]]
        Exception::ThrowNullReference();
    return object;
}

// The typed view of an object: null when its class does not derive from (or implement) T.
template <class T>
Ref<T> As(TavrecObjectHeader* object)
{
    return reinterpret_cast<T*>(Object::AsInstanceOf(object, ClassOf<T>()));
}
// The same of an interface reference, whose pointer is the object's address.
template <class T, class I>
    requires std::is_same_v<typename I::TavrecInterfaceSelf, I>
Ref<T> As(Ref<I> object)
{
    return As<T>(reinterpret_cast<TavrecObjectHeader*>(object.Get()));
}
// C#'s `object is T`: a type test of the reference, whatever == means for the class (a wrapper of
// a destroyed engine object is still its class).
template <class T, class O>
bool Is(O object)
{
    return As<T>(object).Get() != nullptr;
}

// A vector of E with checked access: an index outside [0, length) throws IndexOutOfRangeException
// and a reference store of the wrong class ArrayTypeMismatchException.
template <class E>
struct ArrayOf : TavrecArray
{
    using Element = E;

    static Ref<ArrayOf> New(int32_t length) { return static_cast<ArrayOf*>(Array::AllocateOfArrayClass(GetClass(), length)); }
    // A new array of length elements, the first count copied from source, the rest zeroed.
    static Ref<ArrayOf> NewGrownCopy(int32_t length, const ArrayOf* source, int32_t count)
    {
        return static_cast<ArrayOf*>(Array::AllocateGrownCopy(GetClass(), length, source, count));
    }
    // A new array whose every element the caller writes before anything reads it (numbers are
    // left uncleared; see Array::AllocateFilledByCaller).
    static Ref<ArrayOf> NewFilledByCaller(int32_t length)
    {
        return static_cast<ArrayOf*>(Array::AllocateFilledByCaller(GetClass(), length));
    }
    // Found once; later allocations read it without a lock.
    static TavrecClass* GetClass()
    {
        TavrecClass* klass = s_Class.load(std::memory_order_acquire);
        if (klass == nullptr) [[unlikely]]
        {
            klass = ManagedClassOf<ArrayOf*>();
            s_Class.store(klass, std::memory_order_release);
        }
        return klass;
    }
    int32_t Length() const { return maxLength; }
    E* Data() { return reinterpret_cast<E*>(reinterpret_cast<char*>(this) + kArrayDataOffset); }
    // foreach over an array: for (auto item : *items). An array's length never changes.
    E* begin() { return Data(); }
    E* end() { return Data() + maxLength; }
    // A reference element comes out as a Ref (PointerAsRef): the place itself for [], as Ref<T> and
    // T* are one word alike.
    PointerAsRef<E> Get(int32_t index) { return Data()[CheckIndex(index)]; }
    PointerAsRef<E>& operator[](int32_t index) { return reinterpret_cast<PointerAsRef<E>*>(Data())[CheckIndex(index)]; }
    void Set(int32_t index, E value)
    {
        int32_t checkedIndex = CheckIndex(index);
        if constexpr (kIsObjectPointer<E> || IsRef<E>::value)
        {
            auto* element = reinterpret_cast<TavrecObjectHeader*>(static_cast<void*>(value));
            if (element != nullptr && !Class::CanAssignFrom(klass->elementClass, element->klass))
                Exception::Throw(Exception::CreateArrayTypeMismatch());
        }
        Data()[checkedIndex] = value;
    }

private:
    int32_t CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(maxLength)) [[unlikely]]
            Exception::Throw(Exception::CreateIndexOutOfRange());
        return index;
    }

    static inline std::atomic<TavrecClass*> s_Class{nullptr};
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
    operator TavrecString*() const { return Get(); }
    operator Ref<TavrecString>() const { return Get(); }

private:
    const char16_t* m_Text;
    mutable std::atomic<TavrecString*> m_String{nullptr};
};

// A string literal as a template argument (u"text" or "text"): one instantiation per literal.
template <class Char, size_t N>
struct LiteralText
{
    constexpr LiteralText(const Char (&text)[N])
    {
        for (size_t i = 0; i < N; ++i)
            units[i] = text[i];
    }
    Char units[N];
};

// u"text"_managed: the interned string of a literal, made on first use (one per literal). A
// reference like every string a body holds, so `flag ? u"none"_managed : name` has one type and
// `== u"x"_managed` compares text whatever the other side is.
template <LiteralText Text>
Ref<TavrecString> operator""_managed()
{
    static const StringLiteral literal(Text.units);
    return literal.Get();
}

// The static block of T (its TAVREC_STATICS, declared by T or a base), after its class
// initialisation and static constructor. The block is StaticsStorage<Owner>::block, at a constant
// address, so once `ready` is set a read is a predictable test of the flag and the field's own load,
// independent of each other, inlined at every access. The first accesses take the out-of-line path:
// there a read on a thread while another runs the static constructor waits, and a nested read on
// the constructing thread gets the partly built block without setting the flag.
template <class Owner>
[[gnu::noinline]] typename Owner::StaticFields* InitializeStaticsOf()
{
    TavrecClass* klass = ClassOf<Owner>();
    Class::EnsureInitialized(klass);
    Runtime::EnsureClassConstructorRan(klass);
    void* block = klass->staticFields;
    if (block == StaticsStorage<Owner>::block &&
        (!klass->hasStaticConstructor || __atomic_load_n(&klass->staticConstructorFinished, __ATOMIC_ACQUIRE) != 0))
        StaticsStorage<Owner>::ready.store(true, std::memory_order_release);
    return static_cast<typename Owner::StaticFields*>(block);
}
template <class T>
[[gnu::always_inline]] inline typename T::StaticFields* StaticsOf()
{
    using Owner = typename T::StaticFields::Owner;
    if (StaticsStorage<Owner>::ready.load(std::memory_order_acquire)) [[likely]]
        return reinterpret_cast<typename Owner::StaticFields*>(StaticsStorage<Owner>::block);
    return InitializeStaticsOf<Owner>();
}

namespace Delegates
{
// Delegate.Combine: a's invocation list then b's; null when both are null.
TavrecMulticastDelegate* Combine(TavrecMulticastDelegate* a, TavrecMulticastDelegate* b);
// Delegate.Remove: source without the last occurrence of value's invocation list (a contiguous run
// of equal entries); source when it does not occur; null when nothing is left.
TavrecMulticastDelegate* Remove(TavrecMulticastDelegate* source, TavrecMulticastDelegate* value);
// Delegate equality: the same class, target and method (and for chains, equal lists).
bool Equal(const TavrecMulticastDelegate* a, const TavrecMulticastDelegate* b);
// A single delegate of the class over method and target (null for static methods).
TavrecMulticastDelegate* Make(TavrecClass* delegateClass, TavrecObjectHeader* target, const TavrecMethod* method);
// Fills a new delegate's call: the entry Invoke calls, the target and method, and the receiver the
// entry takes (the value inside a boxed struct target for a body declared on the struct).
void Bind(TavrecDelegate* delegate, TavrecMethodPointer entry, TavrecObjectHeader* target, const TavrecMethod* method);
}

// Asynchronous delegate calls (the thread pool): BeginInvoke hands the arguments boxed (a
// by-reference argument's current value), EndInvoke the addresses its by-reference values go to.
namespace AsyncCalls
{
TavrecObjectHeader* Begin(TavrecMulticastDelegate* delegate, TavrecObjectHeader* const* arguments, TavrecMulticastDelegate* callback,
                          TavrecObjectHeader* state);
TavrecObjectHeader* End(TavrecObjectHeader* result, void* const* outValues);

template <class P>
TavrecObjectHeader* BoxArgument(P& argument)
{
    using Value = std::remove_cvref_t<P>;
    return Object::BoxValue(ClassOfType(TypeOf<Value>()), &argument);
}
template <class R>
R UnboxResult(TavrecObjectHeader* result)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (kIsObjectPointer<R> || IsRef<R>::value)
        return R(reinterpret_cast<decltype(static_cast<R>(nullptr).Get())>(result));
    else
    {
        // A Nullable result comes boxed as its T, or null: never in the Nullable's own layout.
        TavrecClass* klass = ClassOfType(TypeOf<R>());
        R value{};
        if (Class::IsNullable(klass))
            Object::UnboxNullable(result, klass, &value);
        else if (result != nullptr)
            value = *static_cast<R*>(Object::UnboxedData(result));
        return value;
    }
}
template <class P>
constexpr int kIsByReference = std::is_reference_v<P> ? 1 : 0;
}

// A delegate type: struct Handler : Delegate<Handler, void(int32_t)> {}; (TAVREC_DELEGATE).
// Invoke calls the invocation list in the order it was combined; the last result is returned.
template <class Self, class R, class... P>
struct Delegate<Self, R(P...)> : TavrecMulticastDelegate
{
    using DelegateSignature = R(P...);
    using DelegateBase = Delegate;

    template <class... A>
    R Invoke(A&&... arguments)
    {
        static_assert(sizeof...(A) == sizeof...(P), "the delegate takes another number of arguments");
        static_assert((kPassesAs<A, P> && ...), "an argument does not convert to the delegate's parameter without narrowing");
        return InvokeList(static_cast<A&&>(arguments)...);
    }
    // Invoke in the calling convention (its registered body), whose receiver is its own class and
    // is called as void*: the same call on this ABI, left out of the sanitizer's function-type check.
    // The call reads only the delegate (its entry, receiver and method, resolved by Bind); a null
    // receiver alone looks at the method, for a static body.
    OVRIN_SAME_ABI_CALL R InvokeList(P... arguments)
    {
        if (prev != nullptr) [[unlikely]]
            InvokeEarlierEntries(arguments...);
        const TavrecMethod* body = method;
        void* bound = receiver;
        if (bound == nullptr && (body->flags & kMethodAttrStatic)) [[unlikely]]
            return reinterpret_cast<R (*)(P..., const TavrecMethod*)>(methodPtr)(arguments..., body);
        return reinterpret_cast<R (*)(void*, P..., const TavrecMethod*)>(methodPtr)(bound, arguments..., body);
    }

    // The entries combined before this one, first combined first called; out of line, so a
    // single delegate's call stays small where it is inlined.
    [[gnu::noinline]] void InvokeEarlierEntries(P... arguments) { static_cast<Delegate*>(prev)->InvokeList(arguments...); }

    // Over an instance method of Target, declared with TAVREC_METHOD (TAVREC_GENERATED_METHOD) or as a slot body (references
    // as Ref<T> or T*, PointerSignature).
    // The receiver converts to the method's class (a pointer or a Ref of it or of a derived class).
    template <auto Body>
    static Ref<Self> New(typename MemberFunctionTraits<decltype(Body)>::Class* receiver)
    {
        using Traits = MemberFunctionTraits<decltype(Body)>;
        static_assert(std::is_same_v<PointerSignature<typename Traits::Function>, PointerSignature<R(P...)>>,
                      "the method has the delegate's signature");
        return Make(ObjectOf(NotNull(receiver)), &MethodRecord<Body>::record);
    }
    // Over a static method declared with TAVREC_STATIC_METHOD (TAVREC_GENERATED_STATIC_METHOD).
    template <auto Body>
    static Ref<Self> New()
    {
        static_assert(std::is_same_v<PointerSignature<std::remove_pointer_t<decltype(Body)>>, PointerSignature<R(P...)>>,
                      "the method has the delegate's signature");
        return Make(nullptr, &MethodRecord<Body>::record);
    }

    // Runs Invoke on a pool thread; the callback (an AsyncCallback or null) gets the result.
    TavrecObjectHeader* BeginInvoke(P... arguments, TavrecMulticastDelegate* callback, TavrecObjectHeader* state)
    {
        TavrecObjectHeader* boxed[sizeof...(P) + 1] = {AsyncCalls::BoxArgument<P>(arguments)..., nullptr};
        return AsyncCalls::Begin(this, boxed, callback, state);
    }
    // Waits for the call; by-reference values go to outs, in parameter order; rethrows its exception.
    template <class... O>
    R EndInvoke(TavrecObjectHeader* result, O&... outs)
    {
        static_assert(sizeof...(O) == (0 + ... + AsyncCalls::kIsByReference<P>), "EndInvoke takes one place per by-reference parameter");
        void* addresses[sizeof...(O) + 1] = {static_cast<void*>(&outs)..., nullptr};
        return AsyncCalls::UnboxResult<R>(AsyncCalls::End(result, addresses));
    }

    static Ref<Self> Combine(Self* a, Self* b) { return static_cast<Self*>(Delegates::Combine(a, b)); }
    static Ref<Self> Remove(Self* source, Self* value) { return static_cast<Self*>(Delegates::Remove(source, value)); }

private:
    static Self* Make(TavrecObjectHeader* receiver, const TavrecMethod* body)
    {
        return static_cast<Self*>(Delegates::Make(ClassOf<Self>(), receiver, body));
    }
};

#define TAVREC_DELEGATE(Name, Result, ...)                                                                                    \
    struct Name : ::tavrec::vm::Delegate<Name, Result(__VA_ARGS__)>                                                          \
    {                                                                                                                        \
    }
}
