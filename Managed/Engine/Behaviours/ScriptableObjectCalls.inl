// The internal calls of OvrinEngine.ScriptableObject (InternalCall.h).
struct Calls
{
    using Internal_CreateScriptableObject = InternalCall<
        "OvrinEngine.ScriptableObject::Internal_CreateScriptableObject(OvrinEngine.ScriptableObject)",
        void(ScriptableObject*)>;
    using CreateInstance = InternalCall<"OvrinEngine.ScriptableObject::CreateInstance(System.String)",
                                        ScriptableObject*(TavrecString*)>;
    using CreateInstanceFromType =
        InternalCall<"OvrinEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
                     ScriptableObject*(corlib::SystemType*)>;
};
