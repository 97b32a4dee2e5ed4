// The internal calls of OvrinEngine.Resources (InternalCall.h).
struct Calls
{
    using FindObjectsOfTypeAll = InternalCall<"OvrinEngine.Resources::FindObjectsOfTypeAll(System.Type)",
                                              ArrayOf<Ref<Object>>*(corlib::SystemType*)>;
};
