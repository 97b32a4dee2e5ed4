// The internal calls of OvrinEngine.WWW (InternalCall.h).
struct Calls
{
    using InitWWW = InternalCall<"OvrinEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])",
                                 void(WWW*, TavrecString*, ArrayOf<uint8_t>*, ArrayOf<StringRef>*)>;
    using DestroyWWW = InternalCall<"OvrinEngine.WWW::DestroyWWW(System.Boolean)", void(WWW*, bool)>;
    using get_isDone = InternalCall<"OvrinEngine.WWW::get_isDone()", bool(WWW*)>;
    using get_responseHeadersString =
        InternalCall<"OvrinEngine.WWW::get_responseHeadersString()", TavrecString*(WWW*)>;
    using get_bytes = InternalCall<"OvrinEngine.WWW::get_bytes()", ArrayOf<uint8_t>*(WWW*)>;
    using get_error = InternalCall<"OvrinEngine.WWW::get_error()", TavrecString*(WWW*)>;
    using GetTexture = InternalCall<"OvrinEngine.WWW::GetTexture(System.Boolean)", Texture2D*(WWW*, bool)>;
    using get_progress = InternalCall<"OvrinEngine.WWW::get_progress()", float(WWW*)>;
    using get_assetBundle = InternalCall<"OvrinEngine.WWW::get_assetBundle()", AssetBundle*(WWW*)>;
};
