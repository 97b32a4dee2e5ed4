#pragma once
// The two pointer kinds a managed struct may hold: Ref<T>, a managed reference whose use on null
// throws System.NullReferenceException, and NativePtr<T>, a native address the collector ignores
// (System.IntPtr to the class library). Both are one word, so a field of either keeps the layout.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace tavrec::vm
{
namespace Exception
{
[[noreturn]] void ThrowNullReference();
}

template <class C, class K>
class ElementAccess;

// The key an element is named by: items[other[j]] reads other[j] once, as C# evaluates an index.
template <class K>
struct ElementKey
{
    using Type = std::decay_t<K>;
};
template <class C, class K>
struct ElementKey<ElementAccess<C, K>>
{
    using Type = typename ElementAccess<C, K>::Value;
};

// C#'s == and truth of a reference of class T: its address by default. A class changes them for
// itself and the classes below it with C++-only members `static bool ManagedEquals(const T* a,
// const T* b)` (null-safe) and `static bool ManagedIsNull(const T* a)`: text for strings, a live
// engine object for the engine API's Object (a wrapper of a destroyed one counts as null).
template <class T>
concept HasManagedEquality = requires(const T* a) {
    { T::ManagedEquals(a, a) } -> std::same_as<bool>;
    { T::ManagedIsNull(a) } -> std::same_as<bool>;
};

// The interfaces an interface extends (TAVREC_INTERFACE); ExtendsInterface<U, T> says whether U
// extends T, directly or through others. An interface pointer is the object's address, so a
// reference converts along them unchanged.
template <class... I>
struct InterfaceBases
{
};
template <class U, class T>
struct ExtendsInterface : std::false_type
{
};
template <class T, class... I>
struct ExtendsInterface<InterfaceBases<I...>, T> : std::bool_constant<((std::is_same_v<I, T> || ExtendsInterface<I, T>::value) || ...)>
{
};
template <class U, class T>
    requires requires { typename U::TavrecExtends; }
struct ExtendsInterface<U, T> : ExtendsInterface<typename U::TavrecExtends, T>
{
};

// C#'s object.ReferenceEquals: the addresses, whatever == means for the class.
inline bool ReferenceEquals(const void* a, const void* b)
{
    return a == b;
}

template <class T>
class Ref
{
public:
    using Pointee = T;

    Ref() = default;
    Ref(T* object)
        : m_Object(object)
    {
    }
    Ref(std::nullptr_t) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U> other)
        : m_Object(other.Get())
    {
    }
    template <class U>
        requires(!std::is_convertible_v<U*, T*> && ExtendsInterface<U, T>::value)
    Ref(Ref<U> other)
        : m_Object(reinterpret_cast<T*>(other.Get()))
    {
    }

    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    operator T*() const { return m_Object; }
    // static_cast<Derived*>(ref), as on the raw pointer; never implicit.
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    explicit operator U*() const
    {
        return static_cast<U*>(m_Object);
    }
    T* Get() const { return m_Object; }

    // if (x), !x, x == y, x != nullptr read as in C# (HasManagedEquality); ReferenceEquals and
    // Get() compare addresses.
    explicit operator bool() const { return !IsNull(m_Object); }
    friend bool operator==(Ref a, Ref b) { return Equal(a.m_Object, b.m_Object); }
    friend bool operator==(Ref a, std::nullptr_t) { return IsNull(a.m_Object); }
    template <class P>
        requires(std::is_pointer_v<P> && std::is_convertible_v<P, T*>)
    friend bool operator==(Ref a, P b)
    {
        return Equal(a.m_Object, b);
    }

    // items[i] on an array or a list (and a dictionary's items[key]) reads through Get and writes
    // through Set, so the index, the key and an array's element class are checked as those calls
    // check them; a null reference throws here.
    template <class K, class Key = typename ElementKey<std::remove_cvref_t<K>>::Type>
        requires requires(T* container, Key key) {
            container->Get(key);
            container->Set(key, container->Get(key));
        }
    ElementAccess<T, Key> operator[](K&& key) const
    {
        return ElementAccess<T, Key>(Checked(), static_cast<Key>(std::forward<K>(key)));
    }

private:
    static bool IsNull(const T* object)
    {
        static_assert(sizeof(T) > 0, "a reference is compared where its class is complete");
        if constexpr (HasManagedEquality<T>)
            return T::ManagedIsNull(object);
        else
            return object == nullptr;
    }
    static bool Equal(const T* a, const T* b)
    {
        static_assert(sizeof(T) > 0, "a reference is compared where its class is complete");
        if constexpr (HasManagedEquality<T>)
            return T::ManagedEquals(a, b);
        else
            return a == b;
    }

    T* Checked() const
    {
        if (m_Object == nullptr) [[unlikely]]
            Exception::ThrowNullReference();
        return m_Object;
    }

    T* m_Object = nullptr;
};

template <class T>
class NativePtr
{
public:
    using Pointee = T;

    NativePtr() = default;
    NativePtr(T* pointer)
        : m_Pointer(pointer)
    {
    }
    T* operator->() const { return m_Pointer; }
    operator T*() const { return m_Pointer; }
    T* Get() const { return m_Pointer; }
    // Answers the pointer and leaves null, atomically: of two threads taking at once (an explicit
    // release and the finalizer thread), one gets the pointer and the other null.
    T* Take() { return std::atomic_ref<T*>(m_Pointer).exchange(nullptr, std::memory_order_acq_rel); }

private:
    T* m_Pointer = nullptr;
};

template <class T>
struct IsRef : std::false_type
{
};
template <class T>
struct IsRef<Ref<T>> : std::true_type
{
};
template <class T>
struct IsNativePtr : std::false_type
{
};
template <class T>
struct IsNativePtr<NativePtr<T>> : std::true_type
{
};

// The object type of a Ref (void for any other type).
template <class T>
struct RefTarget
{
    using Type = void;
};
template <class T>
struct RefTarget<Ref<T>>
{
    using Type = T;
};

// One element of a container, named by items[key]: Get on reading, Set on writing. It is used
// only inside the expression that names it (every operation takes it as an rvalue): a local
// holding it would be an alias that reads the element anew at each use and writes through to
// it, where C# copies the value, so a local takes the value (Get(), or a typed local).
template <class C, class K>
class ElementAccess
{
public:
    using Value = decltype(std::declval<C&>().Get(std::declval<K>()));

    ElementAccess(C* container, K key)
        : m_Container(container)
        , m_Key(key)
    {
    }
    ElementAccess(const ElementAccess&) = delete;

    Value Get() const&& { return m_Container->Get(m_Key); }
    operator Value() const&& { return m_Container->Get(m_Key); }
    // A reference element where a base or an interface is expected (an object parameter, say).
    template <class U>
        requires(IsRef<Value>::value && !std::is_same_v<Ref<U>, Value> && std::is_convertible_v<Value, Ref<U>>)
    operator Ref<U>() const&&
    {
        return m_Container->Get(m_Key);
    }
    // A reference element also gives its raw pointer, as Ref does, for T* locals; if (items[i])
    // and == (RefPlace) read it as its Ref.
    operator typename RefTarget<Value>::Type*() const&&
        requires IsRef<Value>::value
    {
        return m_Container->Get(m_Key).Get();
    }
    explicit operator bool() const&&
        requires IsRef<Value>::value
    {
        return static_cast<bool>(m_Container->Get(m_Key));
    }
    Value operator->() const&&
        requires(IsRef<Value>::value || std::is_pointer_v<Value>)
    {
        return m_Container->Get(m_Key);
    }
    // An assignment's value is the value assigned, as in C#.
    Value operator=(Value value) const&&
    {
        m_Container->Set(m_Key, value);
        return value;
    }
    // items[i] = items[j] copies the element, not the place.
    Value operator=(ElementAccess&& other) const&& { return std::move(*this) = std::move(other).Get(); }
    ElementAccess& operator=(const ElementAccess&) const&& = delete;
    template <class U>
    Value operator+=(const U& operand) const&& { return Update([&](Value& v) { v += operand; }); }
    template <class U>
    Value operator-=(const U& operand) const&& { return Update([&](Value& v) { v -= operand; }); }
    template <class U>
    Value operator*=(const U& operand) const&& { return Update([&](Value& v) { v *= operand; }); }
    template <class U>
    Value operator/=(const U& operand) const&& { return Update([&](Value& v) { v /= operand; }); }
    template <class U>
    Value operator%=(const U& operand) const&& { return Update([&](Value& v) { v %= operand; }); }
    template <class U>
    Value operator|=(const U& operand) const&& { return Update([&](Value& v) { v |= operand; }); }
    template <class U>
    Value operator&=(const U& operand) const&& { return Update([&](Value& v) { v &= operand; }); }
    template <class U>
    Value operator^=(const U& operand) const&& { return Update([&](Value& v) { v ^= operand; }); }
    Value operator++() const&& { return std::move(*this) += 1; }
    Value operator--() const&& { return std::move(*this) -= 1; }
    Value operator++(int) const&&
    {
        Value before = m_Container->Get(m_Key);
        std::move(*this) += 1;
        return before;
    }
    Value operator--(int) const&&
    {
        Value before = m_Container->Get(m_Key);
        std::move(*this) -= 1;
        return before;
    }

private:
    template <class F>
    Value Update(F change) const
    {
        Value value = m_Container->Get(m_Key);
        change(value);
        m_Container->Set(m_Key, value);
        return value;
    }

    C* m_Container;
    K m_Key;
};

// A place a body names that holds a reference (a static field's proxy, a container's element):
// == and != on it read its Ref, so C#'s rules (text for strings, a destroyed engine object equal
// to null) hold there too, not the raw pointers it also converts to.
// An element's place is read only as the rvalue its expression names (ElementAccess).
template <class P>
concept RefPlace = !IsRef<P>::value && requires { typename P::Value; } && IsRef<typename P::Value>::value &&
                   std::is_convertible_v<const P&&, typename P::Value>;
template <class T>
decltype(auto) ReadRefPlace(T&& operand)
{
    if constexpr (RefPlace<std::remove_cvref_t<T>>)
        return typename std::remove_cvref_t<T>::Value(
            static_cast<const typename std::remove_cvref_t<T>::Value&>(std::forward<T>(operand)));
    else
        return (operand);
}
template <class A, class B>
    requires((RefPlace<std::remove_cvref_t<A>> || RefPlace<std::remove_cvref_t<B>>) &&
             requires(A&& a, B&& b) { ReadRefPlace(std::forward<A>(a)) == ReadRefPlace(std::forward<B>(b)); })
bool operator==(A&& a, B&& b)
{
    return ReadRefPlace(std::forward<A>(a)) == ReadRefPlace(std::forward<B>(b));
}

// A function type with every Ref<T> (by value or by reference) read as T*. Both are one trivially
// copied word, passed alike, so a body declared with one meets a delegate declared with the other
// (the runtime's hand-written delegates take T*, generated bodies Ref<T>).
template <class T>
struct RefAsPointer
{
    using Type = T;
};
template <class T>
struct RefAsPointer<Ref<T>>
{
    using Type = T*;
};
template <class T>
struct RefAsPointer<Ref<T>&>
{
    using Type = T*&;
};
template <class F>
struct PointerSignatureOf;
template <class R, class... P>
struct PointerSignatureOf<R(P...)>
{
    using Type = typename RefAsPointer<R>::Type(typename RefAsPointer<P>::Type...);
};
template <class F>
using PointerSignature = typename PointerSignatureOf<F>::Type;

static_assert(sizeof(Ref<int>) == sizeof(void*) && std::is_trivially_copyable_v<Ref<int>>);
static_assert(sizeof(NativePtr<int>) == sizeof(void*) && std::is_trivially_copyable_v<NativePtr<int>>);
}
