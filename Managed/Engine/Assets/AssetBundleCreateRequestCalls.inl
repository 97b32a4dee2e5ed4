// The internal calls of OvrinEngine.AssetBundleCreateRequest (InternalCall.h).
struct Calls
{
    using get_assetBundle = InternalCall<"OvrinEngine.AssetBundleCreateRequest::get_assetBundle()",
                                         AssetBundle*(AssetBundleCreateRequest*)>;
    using DisableCompatibilityChecks =
        InternalCall<"OvrinEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()",
                     void(AssetBundleCreateRequest*)>;
};
