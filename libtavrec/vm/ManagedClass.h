#pragma once
// How managed classes are laid out: one C++ struct per class, laid out as the object header
// (from the C++ base) followed by its fields, with no C++ virtual functions (the class record is
// the first word). Macros inside the struct declare each member once, numbered in declaration
// order; the assembly's registration (written by tools/tavgen) defines one registrar per member:
//
//   struct Animal : ManagedObject
//   {
//       TAVREC_FIELDS(Animal, (int32_t) legs, (Ref<TavrecString>) name);
//       TAVREC_CONSTRUCTOR(1, int32_t legs);               // void Ctor(int32_t legs); New<Animal>(4)
//       TAVREC_METHOD(2, int32_t, GetLegs);                // int32_t GetLegs();
//       TAVREC_VIRTUAL(3, TavrecString*, Speak);           // body SpeakBody(), call animal->Speak()
//   };
//   struct Dog : Animal { TAVREC_FIELDS(Dog); TAVREC_OVERRIDE(1, Speak); };  // TavrecString* SpeakBody()
//   // in one file:
//   static const Animal::TavrecMember1 s_AnimalCtor{1, ".ctor"};  // and so on for every member
//   TAVREC_CLASS(ZooAssembly, "Zoo", Animal);
//
// The parent is the C++ base; an override is declared with its slot's signature, so a body of
// another signature does not compile; calls go through typed dispatchers whose method records are
// filled when the assembly registers. The field list must name every data member: a member
// outside it, or a raw pointer member, does not compile. Value types use TAVREC_STRUCT_FIELDS;
// the core library's runtime-fixed records use ClassBuilder directly. Records are completed when
// the assembly registers (its module initialiser), parents and interfaces first, and checked there.
// A member's thunk, invoker and signature are compiled where its registrar is defined, not in
// every file that includes the class.

#include "Platform/System/SanitizerBuild.h"
#include "libtavrec/vm/Invoker.h"
#include "libtavrec/vm/NativeInvoke.h"
#include "libtavrec/vm/Runtime.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>


// Preprocessor helpers: a for-each over up to a few hundred arguments.
#define TAVREC_STR2(x) #x
#define TAVREC_STR(x) TAVREC_STR2(x)
#define TAVREC_CAT2(a, b) a##b
#define TAVREC_CAT(a, b) TAVREC_CAT2(a, b)
#define TAVREC_PARENS ()
#define TAVREC_EXPAND(...) TAVREC_EXPAND4(TAVREC_EXPAND4(TAVREC_EXPAND4(TAVREC_EXPAND4(__VA_ARGS__))))
#define TAVREC_EXPAND4(...) TAVREC_EXPAND3(TAVREC_EXPAND3(TAVREC_EXPAND3(TAVREC_EXPAND3(__VA_ARGS__))))
#define TAVREC_EXPAND3(...) TAVREC_EXPAND2(TAVREC_EXPAND2(TAVREC_EXPAND2(TAVREC_EXPAND2(__VA_ARGS__))))
#define TAVREC_EXPAND2(...) TAVREC_EXPAND1(TAVREC_EXPAND1(TAVREC_EXPAND1(TAVREC_EXPAND1(__VA_ARGS__))))
#define TAVREC_EXPAND1(...) __VA_ARGS__
#define TAVREC_FOR_EACH(macro, ...) __VA_OPT__(TAVREC_EXPAND(TAVREC_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define TAVREC_FOR_EACH_HELPER(macro, first, ...) macro(first) __VA_OPT__(TAVREC_FOR_EACH_AGAIN TAVREC_PARENS(macro, __VA_ARGS__))
#define TAVREC_FOR_EACH_AGAIN() TAVREC_FOR_EACH_HELPER
// A field is written "(Type) name": the parentheses keep commas inside the type.
#define TAVREC_UNPAREN(...) __VA_ARGS__
#define TAVREC_EAT(...)
#define TAVREC_FIELD_NAME(field) TAVREC_EAT field
#define TAVREC_DECLARE_FIELD(field) TAVREC_UNPAREN field;
#define TAVREC_COUNT_FIELD(field) +1
#define TAVREC_FIELD_IS_BLITTABLE(field) &&::tavrec::vm::IsBlittableField<decltype(TavrecFieldOwner::TAVREC_FIELD_NAME(field))>()
#define TAVREC_DESCRIBE_FIELD(field)                                                                                          \
    sink.template Field<decltype(TavrecFieldOwner::TAVREC_FIELD_NAME(field)), offsetof(TavrecFieldOwner, TAVREC_FIELD_NAME(field))>( \
        TAVREC_STR(TAVREC_FIELD_NAME(field)));
#define TAVREC_OFFSETOF_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define TAVREC_OFFSETOF_END _Pragma("GCC diagnostic pop")

#define TAVREC_FIELD_LIST(...)                                                                                                \
    TAVREC_FOR_EACH(TAVREC_DECLARE_FIELD, __VA_ARGS__)                                                                       \
    [[maybe_unused]] static constexpr int kTavrecFieldCount = 0 TAVREC_FOR_EACH(TAVREC_COUNT_FIELD, __VA_ARGS__);                             \
    [[maybe_unused]] static constexpr bool kTavrecFieldsAreBlittable = true TAVREC_FOR_EACH(TAVREC_FIELD_IS_BLITTABLE, __VA_ARGS__);       \
    template <class Sink>                                                                                                    \
    static void TavrecDescribeFields(Sink& sink)                                                                             \
    {                                                                                                                        \
        (void)sink;                                                                                                          \
        TAVREC_OFFSETOF_BEGIN TAVREC_FOR_EACH(TAVREC_DESCRIBE_FIELD, __VA_ARGS__) TAVREC_OFFSETOF_END                        \
    }

// First in a reference class: its C++ name and its fields. The parent is the class named by the
// nearest base's TavrecClassSelf, read before the class declares its own (the standard leaves a
// name whose meaning changes inside a class undiagnosed; GCC and Clang read it in order).
#define TAVREC_FIELDS(Self, ...)                                                                                              \
    using TavrecParent = TavrecClassSelf;                                                                                    \
    using TavrecClassSelf = Self;                                                                                            \
    using TavrecSelf = Self;                                                                                                 \
    using TavrecFieldOwner = Self;                                                                                           \
    TAVREC_FIELD_LIST(__VA_ARGS__)

// First in a value type (a plain struct without the header).
#define TAVREC_STRUCT_FIELDS(Self, ...)                                                                                       \
    using TavrecParent = void;                                                                                               \
    using TavrecSelf = Self;                                                                                                 \
    using TavrecFieldOwner = Self;                                                                                           \
    TAVREC_FIELD_LIST(__VA_ARGS__)

// First in an interface (a struct deriving from tavrec::vm::Interface; classes list it as a C++ base),
// naming the interfaces it extends: they are not its C++ bases (two interfaces extending a third
// would give a class two of its subobjects, one off the object's address); Ref converts along them
// (ExtendsInterface) and a class implementing it gets them as C++ bases of its own.
#define TAVREC_INTERFACE(Self, ...)                                                                                           \
    using TavrecSelf = Self;                                                                                                 \
    using TavrecInterfaceSelf = Self;                                                                                        \
    using TavrecExtends = ::tavrec::vm::InterfaceBases<__VA_ARGS__>

// The interfaces a class implements, each also a C++ base of the class.
#define TAVREC_INTERFACES(...) using TavrecInterfaces = ::tavrec::vm::InterfaceList<TavrecSelf __VA_OPT__(, ) __VA_ARGS__>;

// The class's static fields, in the block StaticsOf<T>() (also Statics()) returns after class
// initialisation and the static constructor.
#define TAVREC_STATICS(...)                                                                                                   \
    struct StaticFields TAVREC_STATIC_BLOCK(TavrecSelf, __VA_ARGS__);                                                        \
    TAVREC_STATICS_ACCESSOR()
// A block holding the class's own value type (or one nested in it) by value cannot be complete
// inside the class: the class declares it with TAVREC_STATICS_LATER, and TAVREC_STATICS_OF after
// the class defines it.
#define TAVREC_STATICS_LATER()                                                                                                \
    struct StaticFields;                                                                                                     \
    TAVREC_STATICS_ACCESSOR()
#define TAVREC_STATICS_OF(Self, ...) struct Self::StaticFields TAVREC_STATIC_BLOCK(Self, __VA_ARGS__);
#define TAVREC_STATIC_BLOCK(Self, ...)                                                                                        \
    {                                                                                                                        \
        using TavrecFieldOwner = StaticFields;                                                                               \
        using Owner = Self;                                                                                                  \
        TAVREC_FIELD_LIST(__VA_ARGS__)                                                                                       \
    }
#define TAVREC_STATICS_ACCESSOR()                                                                                             \
    [[gnu::always_inline]] static StaticFields* Statics() { return ::tavrec::vm::StaticsOf<TavrecSelf>(); }

// The registrar type of member Index of the class, TavrecMember<Index>: naming it compiles nothing;
// the file that defines the registrar object (TavrecMember<Index> x{Index, "Name"}) compiles it.
#define TAVREC_MEMBER_REGISTRAR(Index, Kind, Body, Related, ...)                                                              \
    using TAVREC_CAT(TavrecMember, Index) =                                                                                  \
        ::tavrec::vm::MemberRegistrar<TavrecSelf, Body, ::tavrec::vm::MemberKind::Kind, Related __VA_OPT__(, ) __VA_ARGS__>;

// A method: R Name(parameters). Static methods take no receiver. Plain C++ overloads may sit
// beside it; the registered one is the one of this signature.
#define TAVREC_METHOD(Index, Result, Name, ...)                                                                               \
    using Name##Signature = Result(__VA_ARGS__);                                                                             \
    Name##Signature Name;                                                                                                    \
    TAVREC_MEMBER_REGISTRAR(Index, Method, static_cast<::tavrec::vm::MemberFunctionOf<TavrecSelf, Name##Signature>>(&TavrecSelf::Name), nullptr)
#define TAVREC_STATIC_METHOD(Index, Result, Name, ...)                                                                        \
    using Name##Signature = Result(__VA_ARGS__);                                                                             \
    static Name##Signature Name;                                                                                             \
    TAVREC_MEMBER_REGISTRAR(Index, StaticMethod, static_cast<Name##Signature*>(&TavrecSelf::Name), nullptr)

// void Ctor(parameters): New<T>(arguments) runs it; a derived constructor calls Base::Ctor(...) first.
#define TAVREC_CONSTRUCTOR(Index, ...)                                                                                        \
    void Ctor(__VA_ARGS__);                                                                                                  \
    TAVREC_MEMBER_REGISTRAR(Index, Constructor, static_cast<::tavrec::vm::MemberFunctionOf<TavrecSelf, void(__VA_ARGS__)>>(&TavrecSelf::Ctor), nullptr)
// static void StaticCtor(): runs once before the first access to Statics().
#define TAVREC_STATIC_CONSTRUCTOR(Index)                                                                                      \
    static void StaticCtor();                                                                                                \
    TAVREC_MEMBER_REGISTRAR(Index, StaticConstructor, &TavrecSelf::StaticCtor, nullptr)

// The typed dispatcher of a slot: receiver->Name(arguments) calls the receiver class's body.
#define TAVREC_DISPATCHER(Name)                                                                                               \
    template <class... A>                                                                                                    \
    decltype(auto) Name(A&&... arguments)                                                                                    \
    {                                                                                                                        \
        return ::tavrec::vm::VirtualCall<&TavrecSelf::Name##Body>::CallWith(this, static_cast<A&&>(arguments)...);         \
    }

// A virtual method with a slot of its own: the body is Name##Body, the call receiver->Name(...).
#define TAVREC_VIRTUAL(Index, Result, Name, ...)                                                                              \
    using Name##Signature = Result(__VA_ARGS__);                                                                             \
    Name##Signature Name##Body;                                                                                              \
    TAVREC_DISPATCHER(Name)                                                                                                  \
    TAVREC_MEMBER_REGISTRAR(Index, Virtual, &TavrecSelf::Name##Body, nullptr)
// A slot without a body (abstract classes and interfaces).
#define TAVREC_ABSTRACT(Index, Result, Name, ...)                                                                             \
    using Name##Signature = Result(__VA_ARGS__);                                                                             \
    Name##Signature Name##Body;                                                                                              \
    TAVREC_DISPATCHER(Name)                                                                                                  \
    TAVREC_MEMBER_REGISTRAR(Index, Abstract, &TavrecSelf::Name##Body, nullptr)
// Replaces an inherited slot; the body is declared with the slot's own signature.
#define TAVREC_OVERRIDE_OF(Index, Declaring, Name)                                                                            \
    using Name##Signature = typename Declaring::Name##Signature;                                                             \
    Name##Signature Name##Body;                                                                                              \
    TAVREC_MEMBER_REGISTRAR(Index, Override, &TavrecSelf::Name##Body, &Declaring::Name##Body)
#define TAVREC_OVERRIDE(Index, Name) TAVREC_OVERRIDE_OF(Index, TavrecParent, Name)
// Implements an interface method with a new virtual slot of the interface method's signature.
#define TAVREC_IMPLEMENT(Index, Interface, Name)                                                                              \
    using Name##Signature = typename Interface::Name##Signature;                                                             \
    Name##Signature Name##Body;                                                                                              \
    TAVREC_DISPATCHER(Name)                                                                                                  \
    TAVREC_MEMBER_REGISTRAR(Index, Implementation, &TavrecSelf::Name##Body, &Interface::Name##Body)

// An abstract method of the interface method's signature that meets it: the class's own new slot.
#define TAVREC_ABSTRACT_IMPLEMENT(Index, Interface, Name)                                                                     \
    using Name##Signature = typename Interface::Name##Signature;                                                             \
    Name##Signature Name##Body;                                                                                              \
    TAVREC_DISPATCHER(Name)                                                                                                  \
    TAVREC_MEMBER_REGISTRAR(Index, AbstractImplementation, &TavrecSelf::Name##Body, &Interface::Name##Body)

// Fills the slot of an interface method with Bridge, a new slot calling the member that meets it (one
// the class inherits, or a property's accessor), as C# compiles a member that is no slot of its own.
#define TAVREC_IMPLEMENT_BY(Index, Interface, Name, Bridge)                                                                  \
    TAVREC_MEMBER_REGISTRAR(Index, Implementation, &TavrecSelf::Bridge, &Interface::Name##Body)

// Declares the class in an assembly under its C++ name; a describe function may add flags.
#define TAVREC_CLASS(Assembly, NameSpace, Type, ...)                                                                          \
    static ::tavrec::vm::ManagedClass<Type> TAVREC_CAT(s_ManagedClass_, __COUNTER__)(Assembly(), NameSpace, #Type __VA_OPT__(, ) __VA_ARGS__)

namespace tavrec::vm
{
class ManagedAssembly;

// An interface's C++ type derives from an empty base of its own type: empty bases of distinct
// types all sit at the object's address, so a class may list any number of interfaces and each
// interface pointer is the object pointer that dispatch expects.
template <class Self>
struct Interface
{
};

// Where the C++ conversion T* -> I* puts the interface pointer, relative to the object. Dispatch
// takes an interface pointer for the object pointer, so anything but 0 is a layout fault.
template <class T, class I>
std::ptrdiff_t InterfaceBaseOffset()
{
    alignas(T) unsigned char storage[sizeof(T)]; // only the address conversion is computed, no object made
    T* object = reinterpret_cast<T*>(storage);
    return reinterpret_cast<unsigned char*>(static_cast<I*>(object)) - storage;
}

// The static block of a class with TAVREC_STATICS, in the program's data (which the collector
// scans), so its address is a constant at every access; `ready` is set once the class is
// initialised and its static constructor finished (StaticsOf, Managed.h).
template <class Owner>
struct StaticsStorage
{
    alignas(typename Owner::StaticFields) static inline unsigned char block[sizeof(typename Owner::StaticFields)];
    static inline std::atomic<bool> ready{false};
};

template <class Owner, class... Interfaces>
struct InterfaceList
{
    using OwnerType = Owner;
    static constexpr int kCount = sizeof...(Interfaces);
};

// The function type of a member function pointer type, and back.
template <class F>
struct MemberFunctionTraits;
template <class R, class C, class... P>
struct MemberFunctionTraits<R (C::*)(P...)>
{
    using Function = R(P...);
    using Class = C;
};
template <class C, class F>
struct MemberFunctionOfImpl;
template <class C, class R, class... P>
struct MemberFunctionOfImpl<C, R(P...)>
{
    using Type = R (C::*)(P...);
};
template <class C, class F>
using MemberFunctionOf = typename MemberFunctionOfImpl<C, F>::Type;

// The one method record of a body, at an address fixed from the start; filled at registration.
template <auto Body>
struct MethodRecord
{
    static inline TavrecMethod record{};
};

// The body in the one calling convention: receiver first (instance methods), the arguments, the
// method record last.
// The thunk keeps a frame of its own (the body is never reached by a tail call), so a stack walk
// finds the method by the thunk's address, which is the record's method pointer.
template <class R, class Call>
inline R CallKeepingFrame(Call&& call)
{
    if constexpr (std::is_void_v<R>)
    {
        call();
        asm volatile("" ::: "memory");
    }
    else
    {
        R result = call();
        asm volatile("" ::: "memory");
        return result;
    }
}
template <auto Body, class F = decltype(Body)>
struct Thunk;
template <auto Body, class R, class C, class... P>
struct Thunk<Body, R (C::*)(P...)>
{
    static R Call(C* self, P... arguments, const TavrecMethod*)
    {
        return CallKeepingFrame<R>([&]() -> R { return (self->*Body)(arguments...); });
    }
};
template <auto Body, class R, class... P>
struct Thunk<Body, R (*)(P...)>
{
    static R Call(P... arguments, const TavrecMethod*)
    {
        return CallKeepingFrame<R>([&]() -> R { return Body(arguments...); });
    }
};

struct ManagedObject;

// Boxed values reach the slots of System.Object and of interfaces; their bodies declared on a
// struct receive the address of the value inside the box.
template <class C>
constexpr bool kMayReceiveBox = std::is_same_v<C, ManagedObject> || kIsInterface<C>;

template <class C>
TavrecObjectHeader* ObjectOf(C* receiver)
{
    return reinterpret_cast<TavrecObjectHeader*>(receiver);
}

// The call through a slot: a null receiver throws System.NullReferenceException, a receiver that
// does not implement the interface System.InvalidCastException.
template <auto Slot, class F = decltype(Slot)>
struct VirtualCall;
// An argument passes as the parameter type without narrowing (integers may become floats, as
// the class library's languages allow); a by-reference parameter takes a variable of its type.
template <class A, class P>
constexpr bool kPassesAs = requires { P{std::declval<A>()}; } ||
                           (std::is_integral_v<std::remove_cvref_t<A>> && std::is_floating_point_v<P>) ||
                           (std::is_lvalue_reference_v<P> && std::is_convertible_v<std::remove_reference_t<A>*, std::remove_reference_t<P>*> &&
                            std::is_lvalue_reference_v<A>);

template <auto Slot, class R, class C, class... P>
struct VirtualCall<Slot, R (C::*)(P...)>
{
    template <class... A>
    static R CallWith(C* receiver, A&&... arguments)
    {
        static_assert(sizeof...(A) == sizeof...(P), "the slot takes another number of arguments");
        static_assert((kPassesAs<A, P> && ...), "an argument does not convert to the slot's parameter without narrowing");
        return Call(receiver, static_cast<A&&>(arguments)...);
    }

    // The body found takes its own class as receiver and is called with it as void*, the same call on
    // this ABI: the sanitizer's function-type check, which compares the two types, is left out here.
    OVRIN_SAME_ABI_CALL static R Call(C* receiver, P... arguments)
    {
        if constexpr (!kIsInterface<C> && !std::is_base_of_v<TavrecObjectHeader, C>)
            return (receiver->*Slot)(arguments...); // a value type's own slot: structs are sealed
        TavrecObjectHeader* object = ObjectOf(receiver);
        if (object == nullptr) [[unlikely]]
            Exception::ThrowNullReference();
        const TavrecMethod* declared = &MethodRecord<Slot>::record;
        const TavrecClass* klass = object->klass;
        const TavrecMethod* method;
        if constexpr (kIsInterface<C>)
            method = InterfaceMethod(klass, declared);
        else
            method = klass->vtable[declared->slot];
        void* target = object;
        // Only a boxed receiver can reach a body declared on a struct; testing the receiver's class
        // first keeps the method's class out of calls on reference objects.
        if constexpr (kMayReceiveBox<C>)
            if (klass->isValueType && method->declaringClass->isValueType && !method->declaringClass->isEnum)
                target = Object::UnboxedData(object);
        // A generated body is called directly, one call as a C++ virtual call makes (its frames
        // name the method in traces); a slot without one (abstract, or a record made by hand)
        // takes the entry, which receives the record.
        if (const uintptr_t body = method->bodyCode; body != 0) [[likely]]
            return reinterpret_cast<R (*)(void*, P...)>(body)(target, arguments...);
        return reinterpret_cast<R (*)(void*, P..., const TavrecMethod*)>(method->methodPointer)(target, arguments..., method);
    }

private:
    // The last class seen and its method, in one immutable entry (so no reader sees half of
    // one); a slot called on many classes stops replacing it after a few misses. A replaced entry
    // may still be read, so it is kept for the process, linked from its successor: reachable, so
    // not counted as lost.
    struct CacheEntry
    {
        const TavrecClass* klass;
        const TavrecMethod* method;
        const CacheEntry* previous;
    };
    static inline std::atomic<const CacheEntry*> s_Cache{nullptr};
    static inline std::atomic<int32_t> s_CacheMisses{0};
    static constexpr int32_t kCacheReplacements = 16;

    static const TavrecMethod* InterfaceMethod(const TavrecClass* klass, const TavrecMethod* declared)
    {
        const CacheEntry* cached = s_Cache.load(std::memory_order_acquire);
        if (cached != nullptr && cached->klass == klass) [[likely]]
            return cached->method;
        const TavrecMethod* method = nullptr;
        const TavrecClass* interfaceClass = ClassOf<C>();
        for (uint16_t i = 0; i < klass->interfaceOffsetCount && method == nullptr; ++i)
            if (klass->interfaceOffsets[i].interfaceClass == interfaceClass)
                method = klass->vtable[klass->interfaceOffsets[i].offset + declared->slot];
        if (method == nullptr)
            return Runtime::InterfaceMethodOf(klass, declared); // throws
        if (s_CacheMisses.fetch_add(1, std::memory_order_relaxed) < kCacheReplacements)
        {
            // A failed exchange reloads the entry now current into previous, so none is dropped.
            auto* entry = new CacheEntry{klass, method, cached};
            while (!s_Cache.compare_exchange_weak(entry->previous, entry, std::memory_order_release,
                                                  std::memory_order_acquire))
            {
            }
        }
        return method;
    }
};

// The non-template part of a class declaration: what the builder and the registrars collected.
struct ClassDescription
{
    enum class Kind : uint8_t
    {
        Reference,
        Value,
        Enum
    };
    enum class VirtualKind : uint8_t
    {
        NewSlot,
        Override,       // of the slot of `related`
        Implementation, // a new slot that also fills the interface slot of `related`
    };
    struct FieldEntry
    {
        const char* name;
        const TavrecType* type;
        int32_t offset;
        uint32_t size;
        bool isStatic;
    };
    // Access and attribute bits (FieldAttributes) and custom attributes given to a field by name.
    struct FieldAttributeEntry
    {
        const char* name;
        uint16_t flags;
        TavrecCustomAttributeInfo* customAttributes;
    };
    struct MethodEntry
    {
        TavrecMethod* method;
        std::vector<const TavrecType*> parameterTypes;
    };
    struct VirtualEntry
    {
        VirtualKind kind;
        size_t methodIndex;
        const TavrecMethod* related;
    };
    struct GenericMethodEntry
    {
        size_t definitionIndex;
        std::vector<const TavrecType*> arguments;
        size_t instantiationIndex;
    };

    TavrecClass* record = nullptr;
    ManagedAssembly* assembly = nullptr;
    const char* nameSpace = "";
    const char* name = "";
    Kind kind = Kind::Reference;
    uint32_t valueSize = 0; // C++ size of the struct (value types: without the header)
    int32_t nativeSize = -1; // a value type whose native bytes are its own (IsBlittableField): its size
    TavrecClass* parent = nullptr;
    bool parentSet = false;
    bool isInterface = false;
    bool isAbstract = false;
    bool sealed = false;
    bool serializable = false;
    uint8_t elementTypeCode = 0; // 0: derived from the kind
    TavrecClass* underlyingClass = nullptr;
    uint32_t staticFieldsSize = 0;
    void* staticFieldsStorage = nullptr;
    std::vector<FieldEntry> fields;
    std::vector<MethodEntry> methods;
    std::vector<VirtualEntry> virtuals;
    std::vector<TavrecClass*> interfaces;
    std::vector<std::ptrdiff_t> interfaceBaseOffsets; // per listed interface: its base's distance from the object
    std::vector<const char*> genericParameterNames;
    TavrecClass* genericDefinition = nullptr;
    std::vector<const TavrecType*> genericArguments;
    TavrecClass* declaringClass = nullptr; // a nested class's enclosing class
    TavrecCustomAttributeInfo* customAttributes = nullptr;
    std::vector<FieldAttributeEntry> fieldAttributes;
    // An enum's members: literal static fields of the enum's type whose default value is the
    // member's value, in its underlying width (as compiled metadata has them).
    struct EnumMemberEntry
    {
        const char* name;
        uint64_t value;
    };
    std::vector<EnumMemberEntry> enumMembers;
    // Constants: literal static fields whose default value is stored as the stored type says (a
    // string's as its NUL-terminated UTF-16 units, an enum's in its underlying type).
    struct ConstantEntry
    {
        const char* name;
        uint16_t access;
        const TavrecType* type;
        const TavrecType* storedType;
        const void* value;
    };
    std::vector<ConstantEntry> constants;
    std::vector<GenericMethodEntry> genericMethods;
    TavrecMethodPointer nativeInvokeCode = nullptr; // delegates whose signature has a native form
    // Declared by the class generator (GeneratedClass.h): method flags and attributes, properties, events.
    struct MethodAttributeEntry
    {
        TavrecMethod* method;
        uint16_t flags;
        TavrecCustomAttributeInfo* customAttributes;
    };
    std::vector<MethodAttributeEntry> methodAttributes;
    std::vector<TavrecProperty> properties;
    std::vector<TavrecEvent> events;
    bool completed = false;
    bool completing = false;
    // Subclasses whose members wait for this class's: one of its members completed them while its
    // own slots were still being built.
    std::vector<ClassDescription*> waitingSubclasses;
};

// Fills a method entry's return and parameter types from a body in the calling convention.
template <class R, class... P>
void AddSignature(ClassDescription::MethodEntry& entry, R (*)(P...), bool isStatic)
{
    entry.method->returnType = TypeOf<R>();
    if constexpr (sizeof...(P) > 0)
    {
        const TavrecType* types[] = {(std::is_same_v<P, const TavrecMethod*> ? nullptr : TypeOf<P>())...};
        size_t first = isStatic ? 0 : 1;
        for (size_t i = first; i + 1 < sizeof...(P); ++i)
            entry.parameterTypes.push_back(types[i]);
    }
}

template <class F>
constexpr F* AsFunctionPointer(F* function)
{
    return function;
}

// What a struct-side macro registers (a static member's initialiser, during static
// initialisation); applied when the class completes, in declaration order.
enum class MemberKind : uint8_t
{
    Method,
    StaticMethod,
    Constructor,
    StaticConstructor,
    Virtual,
    Abstract,
    Override,
    Implementation,
    // An abstract method that is also an interface method's slot, filled by the classes below.
    AbstractImplementation,
};
struct PendingMember
{
    int order; // the member's index in its class: declaration order
    MemberKind kind;
    const char* name;
    TavrecMethod* record;
    TavrecMethodPointer body;
    TavrecInvoker invoker;
    void (*signature)(ClassDescription::MethodEntry&);
    const TavrecMethod* related;
    const void* bodyCode; // TavrecMethod::bodyCode
};
void AddPendingMember(TavrecClass* klass, const PendingMember& member);

template <class F>
struct InvokerOf;

// The body an abstract slot holds: reached only through a record fault (a class left without the
// slot's body), it throws System.TypeLoadException naming the method and the receiver's class.
[[noreturn]] void ThrowMissingBody(const TavrecObjectHeader* receiver, const TavrecMethod* method);
template <auto Slot, class F = decltype(Slot)>
struct MissingBody;
template <auto Slot, class R, class C, class... P>
struct MissingBody<Slot, R (C::*)(P...)>
{
    static R Call(C* self, P..., const TavrecMethod* method) { ThrowMissingBody(ObjectOf(self), method); }
};

// The code address of a function or of a member function that is not C++-virtual (none of the
// form's are): the Itanium ABI's member pointer is that address and an adjustment.
template <auto Function>
const void* CodeAddressOf()
{
    if constexpr (std::is_member_function_pointer_v<decltype(Function)>)
    {
        struct
        {
            uintptr_t address;
            ptrdiff_t adjustment;
        } parts;
        static_assert(sizeof(parts) == sizeof(Function));
        const auto function = Function;
        std::memcpy(&parts, &function, sizeof(parts));
        return (parts.address & 1) != 0 ? nullptr : reinterpret_cast<const void*>(parts.address);
    }
    else
        return reinterpret_cast<const void*>(Function);
}

// Registers one member of Self with the class's pending members; Order (the member's index in its
// class) keeps declaration order. Related is the slot an override or implementation replaces;
// BodyCode the function whose frames stand for the member in traces (Body unless the entry is a
// generated one calling it, as a static method's calls NameBody).
template <class Self, auto Body, MemberKind Kind, auto Related = nullptr, auto BodyCode = Body>
struct MemberRegistrar
{
    MemberRegistrar(int order, const char* name)
    {
        using Code = decltype(&Thunk<Body>::Call);
        const TavrecMethod* related = nullptr;
        if constexpr (!std::is_null_pointer_v<decltype(Related)>)
            related = &MethodRecord<Related>::record;
        PendingMember member{order, Kind, name, &MethodRecord<Body>::record, nullptr, nullptr, &FillSignature, related, nullptr};
        constexpr bool abstract = Kind == MemberKind::Abstract || Kind == MemberKind::AbstractImplementation;
        if constexpr (!abstract)
            member.bodyCode = CodeAddressOf<BodyCode>();
        if constexpr (abstract)
        {
            member.body = reinterpret_cast<TavrecMethodPointer>(&MissingBody<Body>::Call);
            member.invoker = &InvokerOf<Code>::InvokeInstance;
        }
        else
        {
            member.body = reinterpret_cast<TavrecMethodPointer>(&Thunk<Body>::Call);
            if constexpr (Kind == MemberKind::StaticMethod || Kind == MemberKind::StaticConstructor)
                member.invoker = &InvokerOf<Code>::InvokeStatic;
            else
                member.invoker = &InvokerOf<Code>::InvokeInstance;
        }
        AddPendingMember(ClassOf<Self>(), member);
    }

private:
    static void FillSignature(ClassDescription::MethodEntry& entry)
    {
        AddSignature(entry, static_cast<decltype(&Thunk<Body>::Call)>(nullptr), !std::is_member_function_pointer_v<decltype(Body)>);
    }
};

// A method record of a described class. Records live for the process; each is also kept in a
// list that is never freed, so it stays reachable after the static descriptions go at exit.
TavrecMethod* NewMethodRecord();

template <class T>
class ClassBuilder
{
public:
    explicit ClassBuilder(ClassDescription& description)
        : m_Description(description)
    {
    }
    // What the class generator's registrations fill directly (GeneratedClass.h).
    ClassDescription& Description() { return m_Description; }

    ClassBuilder& Parent(TavrecClass* parent)
    {
        m_Description.parent = parent;
        m_Description.parentSet = true;
        return *this;
    }
    ClassBuilder& Abstract()
    {
        m_Description.isAbstract = true;
        return *this;
    }
    ClassBuilder& Sealed()
    {
        m_Description.sealed = true;
        return *this;
    }
    // The class carries the Serializable type attribute (kTypeAttrSerializable).
    ClassBuilder& Serializable()
    {
        m_Description.serializable = true;
        return *this;
    }
    // A class nested in another: its namespace is empty, its name found through the enclosing class.
    ClassBuilder& NestedIn(TavrecClass* enclosing)
    {
        m_Description.declaringClass = enclosing;
        m_Description.nameSpace = "";
        return *this;
    }
    // The class's custom attributes, built by the list's generator on first use.
    ClassBuilder& CustomAttributes(TavrecCustomAttributeInfo* attributes)
    {
        m_Description.customAttributes = attributes;
        return *this;
    }
    // The FieldAttributes bits (kFieldAttrPublic, kFieldAttrInitOnly, kFieldAttrNotSerialized) and the
    // custom attributes of a field of the field list. Without them an instance field has access 0
    // (compiler-controlled), so reflection and serialization see it as not public.
    ClassBuilder& FieldAttributes(const char* name, uint16_t flags, TavrecCustomAttributeInfo* attributes = nullptr)
    {
        m_Description.fieldAttributes.push_back({name, flags, attributes});
        return *this;
    }
    // A named member of an enum T (a literal static field with the value as its default).
    template <class E = T>
        requires std::is_enum_v<E>
    ClassBuilder& EnumMember(const char* name, E value)
    {
        m_Description.enumMembers.push_back({name, static_cast<uint64_t>(static_cast<std::underlying_type_t<E>>(value))});
        return *this;
    }
    // A constant of type V with its access bits; a string constant's value is its UTF-16 units.
    template <class V, class Stored>
    ClassBuilder& Constant(const char* name, uint16_t access, const Stored* value)
    {
        const TavrecType* stored;
        if constexpr (std::is_same_v<V, Ref<TavrecString>>)
        {
            static_assert(std::is_same_v<Stored, char16_t>, "a string constant is stored as UTF-16 units");
            stored = TypeOf<V>();
        }
        else if constexpr (std::is_enum_v<V>)
        {
            static_assert(std::is_same_v<Stored, V>);
            stored = TypeOf<std::underlying_type_t<V>>();
        }
        else
        {
            static_assert(std::is_same_v<Stored, V> && std::is_arithmetic_v<V>, "a constant is a number, a string or an enum value");
            stored = TypeOf<V>();
        }
        m_Description.constants.push_back({name, access, TypeOf<V>(), stored, value});
        return *this;
    }
    // For the core library's primitive classes (System.Int32 is kTypeI4).
    ClassBuilder& ElementTypeCode(uint8_t code)
    {
        m_Description.elementTypeCode = code;
        return *this;
    }

    // An instance field of T (or of the value T), from a member pointer (runtime-fixed records).
    template <class M, class Owner>
    ClassBuilder& Field(const char* name, M Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        M T::*own = member;
        return AddField<M>(name, static_cast<int32_t>(std::bit_cast<std::ptrdiff_t>(own)), false);
    }
    // An instance field from the struct's field list; managed references are Ref<T>.
    template <class M, size_t Offset>
    void Field(const char* name)
    {
        static_assert(!std::is_pointer_v<M>, "a managed reference field is Ref<T>, a native address NativePtr<T>");
        AddField<M>(name, static_cast<int32_t>(Offset), false);
    }
    // The whole value of a primitive value type as its one field.
    ClassBuilder& ValueField(const char* name)
    {
        const TavrecType* type;
        if constexpr (std::is_enum_v<T>)
            type = TypeOf<std::underlying_type_t<T>>();
        else
            type = TypeOf<T>();
        m_Description.fields.push_back({name, type, static_cast<int32_t>(kObjectHeaderSize), static_cast<uint32_t>(sizeof(T)), false});
        return *this;
    }

    // Methods with bodies in the calling convention (runtime-fixed records). The override's body
    // must have the slot's signature with T as receiver.
    template <class F>
    ClassBuilder& Method(const char* name, F* body)
    {
        AddMethod<false>(name, body, kMethodAttrPublic);
        return *this;
    }
    template <class F>
    ClassBuilder& StaticMethod(const char* name, F* body)
    {
        AddMethod<true>(name, body, kMethodAttrPublic | kMethodAttrStatic);
        return *this;
    }
    template <class F>
    ClassBuilder& Constructor(F* body)
    {
        AddMethod<false>(".ctor", body, kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRtSpecialName);
        return *this;
    }
    template <auto Slot, class F>
    ClassBuilder& Override(const char* name, F* body)
    {
        static_assert(std::is_same_v<F, typename SlotInConvention<decltype(Slot)>::Function>,
                      "an override has its slot's signature and receives its own class");
        size_t index = AddMethod<false>(name, body, kMethodAttrPublic | kMethodAttrVirtual);
        m_Description.virtuals.push_back({ClassDescription::VirtualKind::Override, index, &MethodRecord<Slot>::record});
        return *this;
    }

    // T is a generic definition with these parameter names.
    ClassBuilder& GenericParameters(std::initializer_list<const char*> names)
    {
        m_Description.genericParameterNames.assign(names);
        return *this;
    }
    // T is the instance of a generic definition over these arguments.
    ClassBuilder& GenericInstanceOf(TavrecClass* definition, std::initializer_list<const TavrecType*> arguments)
    {
        m_Description.genericDefinition = definition;
        m_Description.genericArguments.assign(arguments);
        return *this;
    }
    // A generic method definition (the signature uses kTypeMethodVar parameters given by type
    // records) and its compiled instantiations: each body serves the argument list it is given.
    ClassBuilder& GenericMethodDefinition(const char* name, const TavrecType* returnType, std::initializer_list<const TavrecType*> parameters)
    {
        ClassDescription::MethodEntry entry{NewMethodRecord(), {}};
        entry.method->name = name;
        entry.method->flags = kMethodAttrPublic | kMethodAttrStatic;
        entry.method->slot = kNoSlot;
        entry.method->isGeneric = 1;
        entry.method->returnType = returnType;
        entry.parameterTypes.assign(parameters);
        m_Description.methods.push_back(std::move(entry));
        return *this;
    }
    template <class F>
    ClassBuilder& GenericMethodInstance(const char* name, std::initializer_list<const TavrecType*> arguments, F* body)
    {
        size_t definition = FindGenericMethod(name);
        size_t instance = AddMethod<true>(name, body, kMethodAttrPublic | kMethodAttrStatic);
        m_Description.methods[instance].method->isInflated = 1;
        m_Description.genericMethods.push_back({definition, std::vector<const TavrecType*>(arguments), instance});
        return *this;
    }

    // A static field from a TAVREC_STATICS list.
    template <class M, size_t Offset>
    void StaticField(const char* name)
    {
        static_assert(!std::is_pointer_v<M>, "a managed reference field is Ref<T>, a native address NativePtr<T>");
        AddField<M>(name, static_cast<int32_t>(Offset), true);
    }

private:
    template <class S>
    struct SlotInConvention;
    template <class R, class C, class... P>
    struct SlotInConvention<R (C::*)(P...)>
    {
        using Function = R(T*, P..., const TavrecMethod*);
    };

    template <class M>
    ClassBuilder& AddField(const char* name, int32_t offset, bool isStatic)
    {
        if (!isStatic && m_Description.kind == ClassDescription::Kind::Value)
            offset += static_cast<int32_t>(kObjectHeaderSize);
        m_Description.fields.push_back({name, TypeOf<M>(), offset, static_cast<uint32_t>(sizeof(M)), isStatic});
        return *this;
    }

    template <bool IsStatic, class F>
    size_t AddMethod(const char* name, F* body, uint16_t flags)
    {
        using Traits = InvokerOf<F*>;
        if constexpr (!IsStatic)
        {
            using Receiver = std::remove_pointer_t<typename Traits::template Parameter<0>>;
            static_assert(std::is_same_v<Receiver, T> || std::is_base_of_v<Receiver, T>, "an instance method receives its own class");
        }
        ClassDescription::MethodEntry entry{NewMethodRecord(), {}};
        entry.method->name = name;
        entry.method->methodPointer = reinterpret_cast<TavrecMethodPointer>(body);
        entry.method->flags = flags;
        entry.method->slot = kNoSlot;
        if constexpr (IsStatic)
            entry.method->invoker = &Traits::InvokeStatic;
        else
            entry.method->invoker = &Traits::InvokeInstance;
        AddSignature(entry, static_cast<F*>(nullptr), IsStatic);
        m_Description.methods.push_back(std::move(entry));
        return m_Description.methods.size() - 1;
    }

    size_t FindGenericMethod(const char* name) const
    {
        for (size_t i = 0; i < m_Description.methods.size(); ++i)
            if (std::string(m_Description.methods[i].method->name) == name && m_Description.methods[i].method->isGeneric)
                return i;
        return static_cast<size_t>(-1);
    }

    ClassDescription& m_Description;
};

// Aggregate initialisation counts a struct's direct bases and data members: with the field list
// and the bases known, one more element means a member outside the list.
struct AnyInitializer
{
    template <class U>
    operator U() const;
};
template <class T, size_t... I>
constexpr bool IsBraceInitializable(std::index_sequence<I...>)
{
    return requires { T{((void)I, AnyInitializer{})...}; };
}
template <class T, size_t Count>
constexpr bool kHasExactlyElements = IsBraceInitializable<T>(std::make_index_sequence<Count>()) &&
                                     !IsBraceInitializable<T>(std::make_index_sequence<Count + 1>());

// A hand-written assembly: its image, its classes and the compiled tables it hands over.
class ManagedAssembly
{
public:
    explicit ManagedAssembly(const char* name);
    ManagedAssembly(const ManagedAssembly&) = delete;
    ManagedAssembly& operator=(const ManagedAssembly&) = delete;

    void Add(ClassDescription* description);
    // Compiled array classes of this assembly (found instead of made at run time).
    void AddArrayClass(TavrecClass* elementClass, uint32_t rank);
    // Completes every class and enters the assembly into the loaded list: its module initialiser.
    void Register();

    TavrecAssembly* GetAssembly() { return &m_Assembly; }
    TavrecImage* GetImage() { return &m_Image; }

private:
    std::string m_FileName;
    TavrecAssembly m_Assembly{};
    TavrecImage m_Image{};
    std::vector<ClassDescription*> m_Classes;
    std::vector<std::pair<TavrecClass*, uint32_t>> m_ArrayClasses;
    bool m_Registered = false;
};

template <class Self, class Signature>
struct Delegate;
template <class T>
constexpr bool kIsDelegate = requires { typename T::DelegateSignature; };

// Declares one managed class: T's record is produced from its struct (fields, members) and the
// optional describe function when the assembly registers.
template <class T>
class ManagedClass
{
public:
    using Describe = void (*)(ClassBuilder<T>&);

    ManagedClass(ManagedAssembly& assembly, const char* nameSpace, const char* name, Describe describe = nullptr)
    {
        ClassDescription& d = m_Description;
        d.record = ClassOf<T>();
        d.nameSpace = nameSpace;
        d.name = name;
        if constexpr (std::is_void_v<T>)
        {
            d.kind = ClassDescription::Kind::Value;
        }
        else if constexpr (std::is_enum_v<T>)
        {
            d.kind = ClassDescription::Kind::Enum;
            d.valueSize = sizeof(T);
            d.underlyingClass = ClassOf<std::underlying_type_t<T>>();
        }
        else if constexpr (std::is_base_of_v<TavrecObjectHeader, T>)
        {
            d.kind = ClassDescription::Kind::Reference;
            d.valueSize = sizeof(T);
        }
        else
        {
            d.kind = ClassDescription::Kind::Value;
            d.valueSize = std::is_empty_v<T> ? 0 : sizeof(T);
        }
        if constexpr (!std::is_void_v<T> && !std::is_base_of_v<TavrecObjectHeader, T>)
            if constexpr (IsBlittableField<T>())
                d.nativeSize = static_cast<int32_t>(sizeof(T));
        ClassBuilder<T> builder(d);
        if constexpr (kIsDelegate<T>)
            DescribeDelegate(builder);
        if constexpr (requires { typename T::TavrecSelf; })
            DescribeStruct(builder);
        if (describe != nullptr)
            describe(builder);
        assembly.Add(&d);
    }

private:
    void DescribeStruct(ClassBuilder<T>& builder)
    {
        static_assert(std::is_same_v<typename T::TavrecSelf, T>, "a managed struct begins with TAVREC_FIELDS(ItsName, ...)");
        ClassDescription& d = m_Description;
        if constexpr (kIsInterface<T>)
        {
            d.isInterface = true;
            d.kind = ClassDescription::Kind::Reference; // its values are references to implementors
        }
        else
        {
            if constexpr (!std::is_void_v<typename T::TavrecParent>)
            {
                static_assert(std::is_base_of_v<typename T::TavrecParent, T>);
                builder.Parent(ClassOf<typename T::TavrecParent>());
            }
            T::TavrecDescribeFields(builder);
            constexpr int bases = std::is_void_v<typename T::TavrecParent> ? (std::is_base_of_v<TavrecObjectHeader, T> ? 1 : 0) : 1;
            constexpr int interfaces = CountOwnInterfaces();
            static_assert(kHasExactlyElements<T, bases + interfaces + T::kTavrecFieldCount>,
                          "every data member of a managed struct is in its field list, and its interfaces in TAVREC_INTERFACES");
            AddOwnInterfaces();
        }
        if constexpr (requires { typename T::StaticFields::Owner; })
            if constexpr (std::is_same_v<typename T::StaticFields::Owner, T>)
            {
                StaticsBuilder statics{builder};
                T::StaticFields::TavrecDescribeFields(statics);
                d.staticFieldsSize = sizeof(typename T::StaticFields);
                d.staticFieldsStorage = StaticsStorage<T>::block;
            }
    }

    // Field entries of TAVREC_STATICS lists go to the static block.
    struct StaticsBuilder
    {
        ClassBuilder<T>& builder;
        template <class M, size_t Offset>
        void Field(const char* name)
        {
            builder.template StaticField<M, Offset>(name);
        }
    };

    static constexpr int CountOwnInterfaces()
    {
        if constexpr (requires { typename T::TavrecInterfaces; })
            if constexpr (std::is_same_v<typename T::TavrecInterfaces::OwnerType, T>)
                return T::TavrecInterfaces::kCount;
        return 0;
    }
    void AddOwnInterfaces()
    {
        if constexpr (requires { typename T::TavrecInterfaces; })
            if constexpr (std::is_same_v<typename T::TavrecInterfaces::OwnerType, T>)
                AddInterfaces(static_cast<typename T::TavrecInterfaces*>(nullptr));
    }
    template <class Owner, class... I>
    void AddInterfaces(InterfaceList<Owner, I...>*)
    {
        static_assert((std::is_base_of_v<I, T> && ...), "a class lists the interfaces it derives from");
        (m_Description.interfaces.push_back(ClassOf<I>()), ...);
        (m_Description.interfaceBaseOffsets.push_back(InterfaceBaseOffset<T, I>()), ...);
    }

    void DescribeDelegate(ClassBuilder<T>& builder)
    {
        builder.Parent(ClassOf<TavrecMulticastDelegate>()).Sealed();
        builder.Method("Invoke", &Thunk<&T::DelegateBase::InvokeList>::Call);
        m_Description.nativeInvokeCode = NativeInvoke::CodeFor<typename T::DelegateSignature>();
    }

    ClassDescription m_Description;
};

// A static object of this type adds the assembly's module initialiser (one per assembly, each at
// an address of its own, so start-up runs them in address order as for compiled assemblies).
template <ManagedAssembly& (*GetAssembly)()>
class AssemblyRegistration
{
public:
    AssemblyRegistration();

private:
    static void Initialize() { GetAssembly().Register(); }
};

void AddAssemblyInitializer(const void* registration, void (*callback)());

template <ManagedAssembly& (*GetAssembly)()>
AssemblyRegistration<GetAssembly>::AssemblyRegistration()
{
    AddAssemblyInitializer(this, &Initialize);
}

// Completes a class record from its declaration (parents and interfaces first); fatal for a
// declaration that cannot be completed, as that is a fault of the hand-written code.
void CompleteClass(TavrecClass* record);
// The first interface base of the declaration that is not at the object's address, named with its
// class ("Ns.Class: interface Ns.IName sits at +16, not at the object's address"), or empty.
std::string InterfaceLayoutProblem(const ClassDescription& d);
// A type record for parameter number of a method's generic container (kTypeMethodVar).
const TavrecType* MethodTypeParameter(uint16_t number);
}
