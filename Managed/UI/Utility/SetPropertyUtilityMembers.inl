// SetPropertyUtility's C++-only members, inside its generated struct: the generic setters, for
// which the form has no managed generic method. Each stores the new value only when it differs.
public:
// By T's value equality: == for numbers and enums, except that a NaN equals a NaN as C#'s
// Single.Equals has it; a struct brings its own operator== (field by field, by the same rule).
template <class T>
static bool SetStruct(T& currentValue, T newValue)
{
    bool same;
    if constexpr (std::is_floating_point_v<T>)
        same = currentValue == newValue || (currentValue != currentValue && newValue != newValue);
    else
        same = currentValue == newValue;
    if (same)
        return false;
    currentValue = newValue;
    return true;
}
// By the stored object's own Equals, so a destroyed engine object replaced by null is no change.
template <class T>
static bool SetClass(tavrec::vm::Ref<T>& currentValue, tavrec::vm::Ref<T> newValue)
{
    tavrec::vm::Ref<tavrec::vm::ManagedObject> current(reinterpret_cast<tavrec::vm::ManagedObject*>(static_cast<void*>(currentValue.Get())));
    tavrec::vm::ObjectRef next(reinterpret_cast<TavrecObjectHeader*>(static_cast<void*>(newValue.Get())));
    if (current.Get() == nullptr && next.Get() == nullptr)
        return false;
    if (current.Get() != nullptr && current->Equals(next.Get()))
        return false;
    currentValue = newValue;
    return true;
}
