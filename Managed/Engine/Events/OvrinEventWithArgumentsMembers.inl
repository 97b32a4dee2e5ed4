// OvrinEventWithArguments's C++-only members: Invoke of typed arguments, each boxed into a new
// argument array (a count other than the event's raises ArgumentException).
template <class... A> void Invoke(A... arguments)
{
    auto boxed = ::tavrec::vm::ArrayOf<ObjectRef>::New(int32_t(sizeof...(A)));
    int32_t i = 0;
    (boxed->Set(i++, Boxed(arguments)), ...);
    InvokeWithArguments(boxed);
}

private:
template <class T> static TavrecObjectHeader* Boxed(T value)
{
    if constexpr (::tavrec::vm::IsRef<T>::value)
        return reinterpret_cast<TavrecObjectHeader*>(value.Get());
    else if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<TavrecObjectHeader*>(value);
    else
        return ::tavrec::vm::Object::BoxValue(::tavrec::vm::ClassOf<T>(), &value);
}
