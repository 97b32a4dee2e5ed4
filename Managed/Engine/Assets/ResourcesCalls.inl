// The internal calls of OvrinEngine.Resources (InternalCall.h).
struct Calls
{
    using FindObjectsOfTypeAll = InternalCall<"OvrinEngine.Resources::FindObjectsOfTypeAll(System.Type)",
                                              ArrayOf<Ref<Object>>*(corlib::SystemType*)>;
    using Load = InternalCall<"OvrinEngine.Resources::Load(System.String,System.Type)",
                              Object*(TavrecString*, corlib::SystemType*)>;
    using LoadAll = InternalCall<"OvrinEngine.Resources::LoadAll(System.String,System.Type)",
                                 ArrayOf<Ref<Object>>*(TavrecString*, corlib::SystemType*)>;
    using GetBuiltinResource = InternalCall<"OvrinEngine.Resources::GetBuiltinResource(System.Type,System.String)",
                                            Object*(corlib::SystemType*, TavrecString*)>;
    using UnloadUnusedAssets = InternalCall<"OvrinEngine.Resources::UnloadUnusedAssets()", AsyncOperation*()>;
};
