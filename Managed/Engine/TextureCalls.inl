// The internal calls of OvrinEngine.Texture (InternalCall.h).
struct Calls
{
    using Internal_GetWidth =
        InternalCall<"OvrinEngine.Texture::Internal_GetWidth(OvrinEngine.Texture)", int32_t(Texture*)>;
    using Internal_GetHeight =
        InternalCall<"OvrinEngine.Texture::Internal_GetHeight(OvrinEngine.Texture)", int32_t(Texture*)>;
};
