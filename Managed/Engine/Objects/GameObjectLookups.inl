// The generic component lookups of OvrinEngine.GameObject (ComponentLookups.h).
template <class T> Ref<T> GetComponent()
{
    return ComponentAs<T>(GetComponent(TypeObjectOf<T>()));
}
template <class T> Ref<T> AddComponent()
{
    return ComponentAs<T>(AddComponent(TypeObjectOf<T>()));
}
template <class T> Ref<T> GetComponentInChildren()
{
    return ComponentAs<T>(GetComponentInChildren(TypeObjectOf<T>()));
}
template <class T> ArrayRef<T> GetComponents()
{
    return ComponentArrayCast<T>(GetComponentsInternal(TypeObjectOf<T>(), true, false, true, false));
}
template <class T> ArrayRef<T> GetComponentsInChildren(bool includeInactive)
{
    return ComponentArrayCast<T>(
        GetComponentsInternal(TypeObjectOf<T>(), true, true, includeInactive, false));
}
template <class T> ArrayRef<T> GetComponentsInChildren()
{
    return GetComponentsInChildren<T>(false);
}
template <class T> void GetComponents(ListOf<T> results)
{
    GetComponentsForListInternal(TypeObjectOf<T>(), TypeObjectOf<T>(), false, true, false, results);
}
template <class T> void GetComponentsInChildren(bool includeInactive, ListOf<T> results)
{
    GetComponentsForListInternal(TypeObjectOf<T>(), TypeObjectOf<T>(), true, includeInactive, false, results);
}
template <class T> void GetComponentsInParent(bool includeInactive, ListOf<T> results)
{
    GetComponentsForListInternal(TypeObjectOf<T>(), TypeObjectOf<T>(), true, includeInactive, true, results);
}
