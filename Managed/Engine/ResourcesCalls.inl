// The internal calls of OvrinEngine.Resources (InternalCall.h).
struct Calls
{
    using FindObjectsOfTypeAll = InternalCall<"OvrinEngine.Resources::FindObjectsOfTypeAll(System.Type)",
                                              ArrayOf<Ref<Object>>*(corlib::SystemType*)>;
    using GetBuiltinResource = InternalCall<"OvrinEngine.Resources::GetBuiltinResource(System.Type,System.String)",
                                            Object*(corlib::SystemType*, TavrecString*)>;
};
