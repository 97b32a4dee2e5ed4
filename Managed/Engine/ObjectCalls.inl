// The internal calls of OvrinEngine.Object (InternalCall.h).
struct Calls
{
    using Destroy =
        InternalCall<"OvrinEngine.Object::Destroy(OvrinEngine.Object,System.Single)", void(Object*, float)>;
    using DestroyImmediate =
        InternalCall<"OvrinEngine.Object::DestroyImmediate(OvrinEngine.Object)", void(Object*)>;
    using FindObjectsOfType = InternalCall<"OvrinEngine.Object::FindObjectsOfType(System.Type)",
                                           ArrayOf<Ref<Object>>*(corlib::SystemType*)>;
};
