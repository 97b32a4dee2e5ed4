// The internal calls of OvrinEngine.Texture2D (InternalCall.h).
struct Calls
{
    using Internal_Create =
        InternalCall<"OvrinEngine.Texture2D::Internal_Create(OvrinEngine.Texture2D,System.Int32,System.Int32,"
                     "OvrinEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                     void(Texture2D*, int32_t, int32_t, TextureFormat, bool, bool, intptr_t)>;
    using Apply =
        InternalCall<"OvrinEngine.Texture2D::Apply(System.Boolean,System.Boolean)", void(Texture2D*, bool, bool)>;
};
