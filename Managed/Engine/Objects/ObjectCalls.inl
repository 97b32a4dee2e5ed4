// The internal calls of OvrinEngine.Object (InternalCall.h).
struct Calls
{
    using CompareBaseObjectsInternal =
        InternalCall<"OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)",
                     bool(Object*, Object*)>;
    using Internal_CloneSingle =
        InternalCall<"OvrinEngine.Object::Internal_CloneSingle(OvrinEngine.Object)", Object*(Object*)>;
    using INTERNAL_CALL_Internal_InstantiateSingle = InternalCall<
        "OvrinEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(OvrinEngine.Object,OvrinEngine.Vector3&,OvrinEngine.Quaternion&)",
        Object*(Object*, Vector3*, Quaternion*)>;
    using DontDestroyOnLoad =
        InternalCall<"OvrinEngine.Object::DontDestroyOnLoad(OvrinEngine.Object)", void(Object*)>;
    using Destroy =
        InternalCall<"OvrinEngine.Object::Destroy(OvrinEngine.Object,System.Single)", void(Object*, float)>;
    using DestroyImmediate =
        InternalCall<"OvrinEngine.Object::DestroyImmediate(OvrinEngine.Object,System.Boolean)",
                     void(Object*, bool)>;
    using FindObjectsOfType = InternalCall<"OvrinEngine.Object::FindObjectsOfType(System.Type)",
                                           ArrayOf<Ref<Object>>*(corlib::SystemType*)>;
    using get_name = InternalCall<"OvrinEngine.Object::get_name()", TavrecString*(Object*)>;
    using set_name =
        InternalCall<"OvrinEngine.Object::set_name(System.String)", void(Object*, TavrecString*)>;
    using set_hideFlags =
        InternalCall<"OvrinEngine.Object::set_hideFlags(OvrinEngine.HideFlags)", void(Object*, HideFlags)>;
    using ToString = InternalCall<"OvrinEngine.Object::ToString()", TavrecString*(Object*)>;
};

// C#'s == and truth of a reference to an engine object in a body (Ref.h): a wrapper whose engine
// object is gone counts as null, as op_Equality and op_Implicit answer. A wrapper still bound to
// its engine object (its cached address set) is alive: the engine is asked only about the others.
static bool ManagedEquals(const Object* a, const Object* b)
{
    if (a == b && a != nullptr && a->m_OvrinRuntimeReferenceData.cachedPtr.Get() != nullptr) [[likely]]
        return true;
    return Calls::CompareBaseObjectsInternal::Call(const_cast<Object*>(a), const_cast<Object*>(b));
}
static bool ManagedIsNull(const Object* a)
{
    if (a == nullptr)
        return true;
    if (a->m_OvrinRuntimeReferenceData.cachedPtr.Get() != nullptr) [[likely]]
        return false;
    return Calls::CompareBaseObjectsInternal::Call(const_cast<Object*>(a), nullptr);
}
