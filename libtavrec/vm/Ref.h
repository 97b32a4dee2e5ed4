#pragma once
// The two pointer kinds a managed struct may hold: Ref<T>, a managed reference whose use on null
// throws System.NullReferenceException, and NativePtr<T>, a native address the collector ignores
// (System.IntPtr to the class library). Both are one word, so a field of either keeps the layout.

#include <cstddef>
#include <type_traits>

namespace tavrec::vm
{
namespace Exception
{
[[noreturn]] void ThrowNullReference();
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

    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    operator T*() const { return m_Object; }
    T* Get() const { return m_Object; }

private:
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
