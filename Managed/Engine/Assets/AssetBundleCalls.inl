// The internal calls of OvrinEngine.AssetBundle (InternalCall.h).
struct Calls
{
    using get_mainAsset = InternalCall<"OvrinEngine.AssetBundle::get_mainAsset()", Object*(AssetBundle*)>;
    using Load = InternalCall<"OvrinEngine.AssetBundle::Load(System.String,System.Type)",
                              Object*(AssetBundle*, TavrecString*, corlib::SystemType*)>;
    using LoadAsync = InternalCall<"OvrinEngine.AssetBundle::LoadAsync(System.String,System.Type)",
                                   AssetBundleRequest*(AssetBundle*, TavrecString*, corlib::SystemType*)>;
    using LoadAll = InternalCall<"OvrinEngine.AssetBundle::LoadAll(System.Type)",
                                 ArrayOf<Ref<Object>>*(AssetBundle*, corlib::SystemType*)>;
    using Unload = InternalCall<"OvrinEngine.AssetBundle::Unload(System.Boolean)", void(AssetBundle*, bool)>;
};
