// The generic component lookups of OvrinEngine.Component (ComponentLookups.h). The children forms
// ask the component's game object, raising NullReferenceException when it has none.
template <class T> Ref<T> GetComponent()
{
    return ComponentAs<T>(GetComponent(TypeObjectOf<T>()));
}
template <class T> Ref<T> GetComponentInChildren()
{
    return ComponentCast<T>(GetComponentInChildren(TypeObjectOf<T>()));
}
template <class T> ArrayRef<T> GetComponents()
{
    return ComponentArrayCast<T>(GetComponentsWithCorrectReturnType(TypeObjectOf<T>()));
}
template <class T> void GetComponents(ListOf<T> results)
{
    GetComponentsForListInternal(TypeObjectOf<T>(), TypeObjectOf<T>(), false, true, results);
}
template <class T> ArrayRef<T> GetComponentsInChildren(bool includeInactive)
{
    return get_gameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template <class T> ArrayRef<T> GetComponentsInChildren()
{
    return GetComponentsInChildren<T>(false);
}
template <class T> void GetComponentsInChildren(bool includeInactive, ListOf<T> result)
{
    get_gameObject()->template GetComponentsInChildren<T>(includeInactive, result);
}
template <class T> void GetComponentsInChildren(ListOf<T> results)
{
    GetComponentsInChildren<T>(false, results);
}
