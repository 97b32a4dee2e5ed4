// The internal calls of OvrinEngine.Texture (InternalCall.h).
struct Calls
{
    using Internal_GetWidth =
        InternalCall<"OvrinEngine.Texture::Internal_GetWidth(OvrinEngine.Texture)", int32_t(Texture*)>;
    using Internal_GetHeight =
        InternalCall<"OvrinEngine.Texture::Internal_GetHeight(OvrinEngine.Texture)", int32_t(Texture*)>;
    using get_filterMode = InternalCall<"OvrinEngine.Texture::get_filterMode()", FilterMode(Texture*)>;
    using set_filterMode =
        InternalCall<"OvrinEngine.Texture::set_filterMode(OvrinEngine.FilterMode)", void(Texture*, FilterMode)>;
    using get_anisoLevel = InternalCall<"OvrinEngine.Texture::get_anisoLevel()", int32_t(Texture*)>;
    using set_anisoLevel = InternalCall<"OvrinEngine.Texture::set_anisoLevel(System.Int32)", void(Texture*, int32_t)>;
    using get_wrapMode = InternalCall<"OvrinEngine.Texture::get_wrapMode()", TextureWrapMode(Texture*)>;
    using set_wrapMode = InternalCall<"OvrinEngine.Texture::set_wrapMode(OvrinEngine.TextureWrapMode)",
                                      void(Texture*, TextureWrapMode)>;
};
