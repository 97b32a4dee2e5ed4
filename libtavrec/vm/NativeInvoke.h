#pragma once
// The native invoke code of delegate classes: what a delegate made over a native function pointer
// runs when it is invoked (its target is the delegate itself, its method record the function's).
// The arguments reach the function in their native forms:
// - numbers and enums as they are; bool as a 4-byte 0 or 1;
// - strings as NUL-terminated UTF-8 copies (null for null), freed when the call returns;
// - native addresses (void*, NativePtr<T>, IntPtr) as they are;
// - blittable structs (numbers, enums and addresses, no bool or char) by value, in their own layout;
// - by-reference numbers, enums, addresses and such structs as the address of the value.
// A returned text becomes a new string; the text is the callee's allocation and is freed with the
// C allocator, as the class library's marshaller frees what native code hands it. A signature
// with any other type has no native form, so its class gets no native invoke code.

#include "libtavrec/vm/Invoker.h"
#include "libtavrec/vm/Marshal.h"

#include <type_traits>

namespace tavrec::vm
{
// Whether a field of type M has the same bytes in native memory: numbers, enums, native addresses
// and structs of such fields do; managed references do not, nor do bool (4 bytes natively) and
// char (a single byte of text natively).
template <class M>
constexpr bool IsBlittableField()
{
    if constexpr (std::is_arithmetic_v<M>)
        return !std::is_same_v<M, bool> && !std::is_same_v<M, char16_t>;
    else if constexpr (std::is_enum_v<M> || IsNativePtr<M>::value || std::is_same_v<M, IntPtr> || std::is_same_v<M, UIntPtr>)
        return true;
    else if constexpr (requires { M::kTavrecFieldsAreBlittable; })
        return M::kTavrecFieldsAreBlittable;
    else
        return false;
}

namespace NativeInvoke
{
template <class T>
struct NativeForm
{
    static constexpr bool kExists = false;
};

// A value that crosses as itself.
template <class T>
struct SameForm
{
    static constexpr bool kExists = true;
    static constexpr bool kIsSame = true;
    using Native = T;
    struct Argument
    {
        explicit Argument(T value) : m_Value(value) {}
        T Get() const { return m_Value; }
        T m_Value;
    };
    static T FromNative(T value) { return value; }
};

template <class T>
constexpr bool kIsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;
// A managed struct whose own layout is its native one.
template <class T>
constexpr bool kIsPlainStruct = requires { typename T::TavrecSelf; } && std::is_class_v<T> && !std::is_base_of_v<TavrecObjectHeader, T> &&
                                IsBlittableField<T>();

template <class T>
    requires(kIsNumber<T> || std::is_enum_v<T> || kIsPlainStruct<T> || std::is_same_v<T, void*> || std::is_same_v<T, const void*>)
struct NativeForm<T> : SameForm<T>
{
};

template <class T>
struct NativeForm<NativePtr<T>>
{
    static constexpr bool kExists = true;
    static constexpr bool kIsSame = false;
    using Native = T*;
    using Argument = typename SameForm<T*>::Argument;
    static NativePtr<T> FromNative(T* value) { return NativePtr<T>(value); }
};

template <class T>
    requires(std::is_same_v<T, IntPtr> || std::is_same_v<T, UIntPtr>)
struct NativeForm<T>
{
    static constexpr bool kExists = true;
    static constexpr bool kIsSame = false;
    using Native = void*;
    struct Argument
    {
        explicit Argument(T value) : m_Value(value.m_value) {}
        void* Get() const { return m_Value; }
        void* m_Value;
    };
    static T FromNative(void* value) { return T{value}; }
};

// The platform's 4-byte Boolean.
template <>
struct NativeForm<bool>
{
    static constexpr bool kExists = true;
    static constexpr bool kIsSame = false;
    using Native = int32_t;
    struct Argument
    {
        explicit Argument(bool value) : m_Value(value ? 1 : 0) {}
        int32_t Get() const { return m_Value; }
        int32_t m_Value;
    };
    static bool FromNative(int32_t value) { return value != 0; }
};

template <class S>
struct StringForm
{
    static constexpr bool kExists = true;
    static constexpr bool kIsSame = false;
    using Native = const char*;
    struct Argument
    {
        explicit Argument(TavrecString* value) : m_Text(Marshal::StringToNativeUtf8(value)) {}
        ~Argument() { Marshal::FreeNativeString(m_Text); }
        Argument(const Argument&) = delete;
        Argument& operator=(const Argument&) = delete;
        const char* Get() const { return m_Text; }
        char* m_Text;
    };
    static S FromNative(const char* text)
    {
        TavrecString* string = Marshal::NativeUtf8ToString(text);
        Marshal::FreeNativeString(const_cast<char*>(text));
        return S(string);
    }
};
template <>
struct NativeForm<TavrecString*> : StringForm<TavrecString*>
{
};
template <>
struct NativeForm<Ref<TavrecString>> : StringForm<Ref<TavrecString>>
{
};

// By reference: the address of a value whose native form is itself.
template <class T>
    requires(NativeForm<T>::kExists && NativeForm<T>::kIsSame)
struct NativeForm<T&>
{
    static constexpr bool kExists = true;
    static constexpr bool kIsSame = false;
    using Native = T*;
    struct Argument
    {
        explicit Argument(T& value) : m_Address(&value) {}
        T* Get() const { return m_Address; }
        T* m_Address;
    };
};

template <class R>
constexpr bool kHasNativeResult = std::is_void_v<R> || (NativeForm<R>::kExists && !std::is_reference_v<R>);

template <class Signature>
struct Code;
template <class R, class... P>
struct Code<R(P...)>
{
    static constexpr bool kExists = kHasNativeResult<R> && (NativeForm<P>::kExists && ...);

    static R Call(void*, P... arguments, const TavrecMethod* method)
    {
        if constexpr (std::is_void_v<R>)
        {
            // Each argument's native form lives until the call returns (the end of the expression).
            reinterpret_cast<void (*)(typename NativeForm<P>::Native...)>(method->methodPointer)(
                typename NativeForm<P>::Argument(arguments).Get()...);
        }
        else
        {
            using Function = typename NativeForm<R>::Native (*)(typename NativeForm<P>::Native...);
            return NativeForm<R>::FromNative(
                reinterpret_cast<Function>(method->methodPointer)(typename NativeForm<P>::Argument(arguments).Get()...));
        }
    }
};

// The native invoke code of a delegate of this signature, or null when it has no native form.
template <class Signature>
TavrecMethodPointer CodeFor()
{
    if constexpr (Code<Signature>::kExists)
        return reinterpret_cast<TavrecMethodPointer>(&Code<Signature>::Call);
    else
        return nullptr;
}
}
}
