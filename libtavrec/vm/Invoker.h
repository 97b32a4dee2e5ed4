#pragma once
// Invokers: read a method body's signature, unpack the uniform argument vector (one address per
// argument) and box the result. Every body has one calling convention: receiver first (instance
// methods), the arguments, and the method record last.

#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Ref.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace tavrec::vm
{
template <class T>
struct ManagedRecord
{
    static inline TavrecClass record{};
};

// The class record of a hand-written managed type: its address is fixed from the start and the
// record is filled when its assembly registers. ClassOf<int32_t>() is System.Int32.
template <class T>
constexpr TavrecClass* ClassOf()
{
    return &ManagedRecord<std::remove_cv_t<T>>::record;
}

template <class E>
struct ArrayOf;

// System.IntPtr and System.UIntPtr as values: distinct from the 64-bit integers on this host.
struct IntPtr
{
    void* m_value;
};
struct UIntPtr
{
    void* m_value;
};

// Interfaces are the structs that TAVREC_INTERFACE names; classes and structs derive from them.
template <class C>
constexpr bool kIsInterface = requires { requires std::is_same_v<typename C::TavrecInterfaceSelf, C>; };
// A managed reference: a pointer to an object's struct or to one of its interfaces (an interface
// base sits at the object's address, so the pointer is the object pointer).
template <class T>
constexpr bool kIsObjectPointer = std::is_pointer_v<T> && (std::is_base_of_v<TavrecObjectHeader, std::remove_cv_t<std::remove_pointer_t<T>>> ||
                                                           kIsInterface<std::remove_cv_t<std::remove_pointer_t<T>>>);

template <class T>
struct IsArrayOf : std::false_type
{
};
template <class E>
struct IsArrayOf<ArrayOf<E>> : std::true_type
{
};

template <class T>
constexpr const TavrecType* TypeOf();

// The type record of a vector of E: structural, so no array class is needed to describe a field.
template <class E>
struct VectorTypeOf
{
    static inline TavrecType type{TypeOf<E>(), 0, kTypeSzArray, 0, 0, 0};
};

// The by-value type record of a C++ type used in managed code: object pointers are references to
// their class (ArrayOf<E>* a vector of E; an interface pointer its interface's class), anything
// else is a value of its own class.
// The by-reference type record of a C++ reference parameter (out and ref arguments): the class's
// own by-reference record, so it is complete once the class is.
template <class T>
constexpr const TavrecType* ByReferenceTypeOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (IsRef<U>::value)
        return &ClassOf<typename U::Pointee>()->thisType;
    else if constexpr (kIsObjectPointer<U>)
    {
        static_assert(!IsArrayOf<std::remove_cv_t<std::remove_pointer_t<U>>>::value, "arrays are not passed by reference");
        return &ClassOf<std::remove_pointer_t<U>>()->thisType;
    }
    else
    {
        static_assert(!std::is_pointer_v<U>, "native pointers are not passed by reference");
        return &ClassOf<U>()->thisType;
    }
}

template <class T>
constexpr const TavrecType* TypeOf()
{
    if constexpr (std::is_lvalue_reference_v<T>)
        return ByReferenceTypeOf<std::remove_reference_t<T>>();
    else if constexpr (IsRef<std::remove_cv_t<T>>::value)
        return TypeOf<typename T::Pointee*>();
    else if constexpr (IsNativePtr<std::remove_cv_t<T>>::value)
        return &ClassOf<IntPtr>()->byValueType;
    else if constexpr (kIsObjectPointer<T>)
    {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (IsArrayOf<Pointee>::value)
            return &VectorTypeOf<typename Pointee::Element>::type;
        else
            return &ClassOf<Pointee>()->byValueType;
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        return &ClassOf<IntPtr>()->byValueType; // native pointers (records, code) are System.IntPtr
    }
    else
    {
        return &ClassOf<T>()->byValueType;
    }
}

// Results are boxed: references as they are, values into a new box of their class.
TavrecClass* ClassOfType(const TavrecType* type);
template <class R>
TavrecObjectHeader* BoxResult(R value)
{
    if constexpr (IsRef<R>::value)
        return reinterpret_cast<TavrecObjectHeader*>(value.Get());
    else if constexpr (kIsObjectPointer<R>)
        return reinterpret_cast<TavrecObjectHeader*>(value);
    else
        return Object::BoxValue(ClassOfType(TypeOf<R>()), &value);
}

template <class F>
struct InvokerOf;

template <class R, class... P>
struct InvokerOf<R (*)(P...)>
{
    using Function = R (*)(P...);
    using Parameters = std::tuple<P...>;
    static constexpr size_t kCount = sizeof...(P);
    static_assert(kCount >= 1 && std::is_same_v<std::tuple_element_t<kCount - 1, Parameters>, const TavrecMethod*>,
                  "a method body takes its method record as last parameter");

    template <size_t I>
    using Parameter = std::tuple_element_t<I, Parameters>;

    template <size_t... I>
    static R CallStatic(Function body, void** arguments, const TavrecMethod* method, std::index_sequence<I...>)
    {
        return body(*static_cast<std::remove_reference_t<Parameter<I>>*>(arguments[I])..., method);
    }

    template <size_t... I>
    static R CallInstance(Function body, void* target, void** arguments, const TavrecMethod* method, std::index_sequence<I...>)
    {
        return body(static_cast<Parameter<0>>(target), *static_cast<std::remove_reference_t<Parameter<I + 1>>*>(arguments[I])..., method);
    }

    static TavrecObjectHeader* InvokeStatic(const TavrecMethod* method, void*, void** arguments)
    {
        auto body = reinterpret_cast<Function>(method->methodPointer);
        auto indices = std::make_index_sequence<kCount - 1>();
        if constexpr (std::is_void_v<R>)
        {
            CallStatic(body, arguments, method, indices);
            return nullptr;
        }
        else
            return BoxResult<R>(CallStatic(body, arguments, method, indices));
    }

    static TavrecObjectHeader* InvokeInstance(const TavrecMethod* method, void* target, void** arguments)
    {
        static_assert(kCount >= 2 && std::is_pointer_v<Parameter<0>>, "an instance method takes its receiver first");
        auto body = reinterpret_cast<Function>(method->methodPointer);
        auto indices = std::make_index_sequence<kCount - 2>();
        if constexpr (std::is_void_v<R>)
        {
            CallInstance(body, target, arguments, method, indices);
            return nullptr;
        }
        else
            return BoxResult<R>(CallInstance(body, target, arguments, method, indices));
    }
};
}
