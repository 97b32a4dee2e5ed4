#pragma once
// What the class generator (tools/tavgen) writes beside the macros of ManagedClass.h: methods
// registered by signature (so a name may be overloaded), static methods whose entry runs the
// static constructor first, constructors that run field initialisers and the base constructor
// before the author's CtorBody, and the records of access flags, properties, events and custom
// attributes. Hand-written code uses the .tav declarations, not these macros.

#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/Managed.h"

#include <atomic>

namespace tavrec::vm
{
// Short names for the two reference types every body uses; they live in tavrec::vm, so they
// cannot collide with a name of std or of a game namespace.
using StringRef = Ref<TavrecString>;
using ObjectRef = Ref<TavrecObjectHeader>;

// An element type as a .tav field holds it: a class, interface or delegate by Ref, anything else
// (numbers, enums, structs, a Ref already) as it is. ManagedElement<Unit> is Ref<Unit>.
template <class T>
struct ManagedElementOf
{
    using Type = std::conditional_t<std::is_base_of_v<TavrecObjectHeader, T> || kIsInterface<T>, Ref<T>, T>;
};
template <class T>
using ManagedElement = typename ManagedElementOf<T>::Type;

// The .tav spelling of arrays, for locals and casts in bodies: ArrayRef<int32_t> is int[]. A name
// with a suffix, so it cannot be taken for the class (the collections' are beside them,
// Managed/ClassLibrary/Collections.h).
template <class E>
using ArrayRef = Ref<ArrayOf<ManagedElement<E>>>;

namespace Generated
{
// Member access as reflection reads it (the low bits of the field and method flags).
constexpr uint16_t kMethodPrivate = 0x1;
constexpr uint16_t kMethodFamilyAndAssembly = 0x2;
constexpr uint16_t kMethodAssembly = 0x3;
constexpr uint16_t kMethodFamily = 0x4;
constexpr uint16_t kMethodFamilyOrAssembly = 0x5;
constexpr uint16_t kMethodPublic = kMethodAttrPublic;
constexpr uint16_t kMethodNewSlot = 0x100;
constexpr uint16_t kFieldPrivate = kFieldAttrPrivate;
constexpr uint16_t kFieldAssembly = 0x3;
constexpr uint16_t kFieldFamily = 0x4;
constexpr uint16_t kFieldFamilyOrAssembly = 0x5;
constexpr uint16_t kFieldPublic = kFieldAttrPublic;

// Flags and custom attributes of a registered method (by its record), a property and an event.
template <class T>
void MethodAttributes(ClassBuilder<T>& c, TavrecMethod* method, uint16_t flags, TavrecCustomAttributeInfo* attributes)
{
    c.Description().methodAttributes.push_back({method, flags, attributes});
}
template <class T>
void Property(ClassBuilder<T>& c, const char* name, const TavrecMethod* get, const TavrecMethod* set, TavrecCustomAttributeInfo* attributes)
{
    c.Description().properties.push_back(TavrecProperty{nullptr, name, get, set, 0, attributes});
}
template <class T>
void Event(ClassBuilder<T>& c, const char* name, const TavrecType* type, const TavrecMethod* add, const TavrecMethod* remove,
           TavrecCustomAttributeInfo* attributes)
{
    c.Description().events.push_back(TavrecEvent{name, type, nullptr, add, remove, nullptr, attributes});
}
}

// The static constructor of T has finished: cached after the first check, so every later entry
// into a static method is one load and a predictable branch.
template <class T>
struct ClassConstructorDone
{
    static inline std::atomic<bool> done{false};
};
template <class T>
[[gnu::noinline]] void RunClassConstructorSlow()
{
    TavrecClass* klass = ClassOf<T>();
    Class::EnsureInitialized(klass);
    Runtime::EnsureClassConstructorRan(klass);
    // A constructor still running on this thread (a nested entry) leaves the flag clear.
    if (!klass->hasStaticConstructor || __atomic_load_n(&klass->staticConstructorFinished, __ATOMIC_ACQUIRE) != 0)
        ClassConstructorDone<T>::done.store(true, std::memory_order_release);
}
template <class T>
[[gnu::always_inline]] inline void RunClassConstructor()
{
    if (!ClassConstructorDone<T>::done.load(std::memory_order_acquire)) [[unlikely]]
        RunClassConstructorSlow<T>();
}

// A static field named as C# names it: Unit::created (or created in Unit's bodies) is the field
// in Unit's static block, reached through StaticsOf, so the class is initialised and its static
// constructor run first, with the same one-load fast path as Statics(). The generator declares one
// per static field: static constexpr StaticField<&StaticFields::created> created{}; where the block
// is defined after the class (TAVREC_STATICS_LATER), the field is reached through a function the
// generator defines beside the block: StaticField<&TavrecStaticOf_created>.
template <class M>
struct StaticMemberOf;
template <class Block, class V>
struct StaticMemberOf<V Block::*>
{
    using Value = V;
    template <auto Member>
    [[gnu::always_inline]] static V& Get() { return StaticsOf<typename Block::Owner>()->*Member; }
};
template <class V>
struct StaticMemberOf<V& (*)()>
{
    using Value = V;
    template <auto Member>
    [[gnu::always_inline]] static V& Get() { return Member(); }
};
template <auto Member>
struct StaticField
{
    using Value = typename StaticMemberOf<decltype(Member)>::Value;

    constexpr StaticField() = default;
    // A copy would be an alias of the static that follows every later write to it; a local takes
    // the value instead (Get()).
    StaticField(const StaticField&) = delete;

    [[gnu::always_inline]] Value& Get() const { return StaticMemberOf<decltype(Member)>::template Get<Member>(); }
    operator Value&() const { return Get(); }
    // A reference field also gives its raw pointer, as Ref does, for T* locals; if (field) and ==
    // (RefPlace) read it as its Ref.
    operator typename RefTarget<Value>::Type*() const
        requires IsRef<Value>::value
    {
        return Get().Get();
    }
    explicit operator bool() const
        requires IsRef<Value>::value
    {
        return static_cast<bool>(Get());
    }
    Value& operator->() const
        requires IsRef<Value>::value
    {
        return Get();
    }
    template <class K>
    decltype(auto) operator[](K key) const
    {
        return Get()[key];
    }
    template <class U>
    Value& operator=(U&& value) const
    {
        return Get() = static_cast<U&&>(value);
    }
    Value& operator=(const StaticField& other) const { return Get() = other.Get(); }
    template <class U>
    Value& operator+=(const U& operand) const { return Get() += operand; }
    template <class U>
    Value& operator-=(const U& operand) const { return Get() -= operand; }
    template <class U>
    Value& operator*=(const U& operand) const { return Get() *= operand; }
    template <class U>
    Value& operator/=(const U& operand) const { return Get() /= operand; }
    template <class U>
    Value& operator|=(const U& operand) const { return Get() |= operand; }
    template <class U>
    Value& operator&=(const U& operand) const { return Get() &= operand; }
    Value& operator++() const { return ++Get(); }
    Value& operator--() const { return --Get(); }
    Value operator++(int) const { return Get()++; }
    Value operator--(int) const { return Get()--; }
};

// A generic instance an assembly uses; every assembly that uses one declares it (the first stands).
template <class T>
using GeneratedGenericInstance = ManagedClass<T>;

// A type written inside parentheses, so that a comma in it (a generic of two arguments) does not
// split the arguments of the macros below: Parenthesized<void(Dictionary<K, V>)> is Dictionary<K, V>.
template <class Signature>
struct ParenthesizedType;
template <class T>
struct ParenthesizedType<void(T)>
{
    using Type = T;
};
template <class Signature>
using Parenthesized = typename ParenthesizedType<Signature>::Type;
}

// Member Index, the member function of this signature: overloads of one name are separate records.
// Each macro names the member's registrar type only (TAVREC_MEMBER_REGISTRAR); the assembly's
// registration defines the registrars.
#define TAVREC_GENERATED_METHOD_DECLARED(Index, Result, Name, Parameters)                                                     \
    TAVREC_MEMBER_REGISTRAR(Index, Method, (static_cast<::tavrec::vm::MemberFunctionOf<TavrecSelf, Result Parameters>>(&TavrecSelf::Name)), \
                            nullptr)
#define TAVREC_GENERATED_METHOD(Index, Result, Name, Parameters)                                                              \
    Result Name Parameters;                                                                                                  \
    TAVREC_GENERATED_METHOD_DECLARED(Index, Result, Name, Parameters)
#define TAVREC_GENERATED_STATIC_METHOD_DECLARED(Index, Result, Name, Parameters)                                              \
    TAVREC_MEMBER_REGISTRAR(Index, StaticMethod, (static_cast<Result(*) Parameters>(&TavrecSelf::Name)), nullptr)
// The same for an entry Name calling Name##Body, whose frames stand for the method in traces.
#define TAVREC_GENERATED_STATIC_BODY_DECLARED(Index, Result, Name, Parameters)                                                 \
    TAVREC_MEMBER_REGISTRAR(Index, StaticMethod, (static_cast<Result(*) Parameters>(&TavrecSelf::Name)), nullptr,             \
                            (static_cast<Result(*) Parameters>(&TavrecSelf::Name##Body)))
// A static method: the author's body is Name##Body; the registered entry Name runs the class's
// static constructor first when it has one.
#define TAVREC_GENERATED_STATIC_ENTRY(Index, Result, Name, Parameters, Arguments)                                             \
    static Result Name##Body Parameters;                                                                                     \
    [[gnu::always_inline]] static Result Name Parameters                                                                     \
    {                                                                                                                        \
        ::tavrec::vm::RunClassConstructor<TavrecSelf>();                                                                     \
        return Name##Body Arguments;                                                                                         \
    }                                                                                                                        \
    TAVREC_GENERATED_STATIC_BODY_DECLARED(Index, Result, Name, Parameters)
#define TAVREC_GENERATED_STATIC_METHOD(Index, Result, Name, Parameters, Arguments)                                            \
    static Result Name##Body Parameters;                                                                                     \
    [[gnu::always_inline]] static Result Name Parameters { return Name##Body Arguments; }                                   \
    TAVREC_GENERATED_STATIC_BODY_DECLARED(Index, Result, Name, Parameters)
// void Ctor(parameters), written by the generator: New<T>(arguments) runs it.
#define TAVREC_GENERATED_CONSTRUCTOR(Index, Parameters)                                                                       \
    void Ctor Parameters;                                                                                                    \
    TAVREC_MEMBER_REGISTRAR(Index, Constructor, (static_cast<::tavrec::vm::MemberFunctionOf<TavrecSelf, void Parameters>>(&TavrecSelf::Ctor)), \
                            nullptr)
// A constructor with the author's body, CtorBody: the generated Ctor (initialisers, the base
// constructor, then CtorBody) is inlined into New<T>, so CtorBody's frames stand for it in traces.
#define TAVREC_GENERATED_CONSTRUCTOR_WITH_BODY(Index, Parameters)                                                             \
    void Ctor Parameters;                                                                                                    \
    void CtorBody Parameters;                                                                                                \
    TAVREC_MEMBER_REGISTRAR(Index, Constructor, (static_cast<::tavrec::vm::MemberFunctionOf<TavrecSelf, void Parameters>>(&TavrecSelf::Ctor)), \
                            nullptr, (static_cast<::tavrec::vm::MemberFunctionOf<TavrecSelf, void Parameters>>(&TavrecSelf::CtorBody)))
// static void StaticCtor(), written by the generator: static field initialisers, then StaticCtorBody.
#define TAVREC_GENERATED_STATIC_CONSTRUCTOR(Index)                                                                            \
    static constexpr bool kTavrecHasStaticConstructor = true;                                                                \
    TAVREC_STATIC_CONSTRUCTOR(Index)

// |, &, ^ and ~ on a [Flags] enum, as C# has them, so bodies combine and test its bits.
#define TAVREC_FLAGS_ENUM_OPERATORS(E)                                                                                        \
    constexpr E operator|(E a, E b) { return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) | static_cast<std::underlying_type_t<E>>(b)); } \
    constexpr E operator&(E a, E b) { return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) & static_cast<std::underlying_type_t<E>>(b)); } \
    constexpr E operator^(E a, E b) { return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) ^ static_cast<std::underlying_type_t<E>>(b)); } \
    constexpr E operator~(E a) { return static_cast<E>(~static_cast<std::underlying_type_t<E>>(a)); }                      \
    constexpr E& operator|=(E& a, E b) { return a = a | b; }                                                               \
    constexpr E& operator&=(E& a, E b) { return a = a & b; }
