// The internal calls of OvrinEngine.RenderTexture (InternalCall.h).
struct Calls
{
    using Internal_GetWidth =
        InternalCall<"OvrinEngine.RenderTexture::Internal_GetWidth(OvrinEngine.RenderTexture)", int32_t(RenderTexture*)>;
    using Internal_GetHeight =
        InternalCall<"OvrinEngine.RenderTexture::Internal_GetHeight(OvrinEngine.RenderTexture)",
                     int32_t(RenderTexture*)>;
};
