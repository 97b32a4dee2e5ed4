// The internal calls of OvrinEngine.Texture2D (InternalCall.h); value types cross by pointer.
struct Calls
{
    using Internal_Create =
        InternalCall<"OvrinEngine.Texture2D::Internal_Create(OvrinEngine.Texture2D,System.Int32,System.Int32,"
                     "OvrinEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                     void(Texture2D*, int32_t, int32_t, TextureFormat, bool, bool, intptr_t)>;
    using Apply =
        InternalCall<"OvrinEngine.Texture2D::Apply(System.Boolean,System.Boolean)", void(Texture2D*, bool, bool)>;
    using get_whiteTexture = InternalCall<"OvrinEngine.Texture2D::get_whiteTexture()", Texture2D*()>;
    using get_format = InternalCall<"OvrinEngine.Texture2D::get_format()", TextureFormat(Texture2D*)>;
    using get_mipmapCount = InternalCall<"OvrinEngine.Texture2D::get_mipmapCount()", int32_t(Texture2D*)>;
    using GetPixel =
        InternalCall<"OvrinEngine.Texture2D::GetPixel(System.Int32,System.Int32)", Color(Texture2D*, int32_t, int32_t)>;
    using GetPixelBilinear = InternalCall<"OvrinEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)",
                                          Color(Texture2D*, float, float)>;
    using GetPixels =
        InternalCall<"OvrinEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)",
                     ArrayOf<Color>*(Texture2D*, int32_t, int32_t, int32_t, int32_t, int32_t)>;
    using GetPixels32 =
        InternalCall<"OvrinEngine.Texture2D::GetPixels32(System.Int32)", ArrayOf<Color32>*(Texture2D*, int32_t)>;
    using INTERNAL_CALL_SetPixel =
        InternalCall<"OvrinEngine.Texture2D::INTERNAL_CALL_SetPixel(OvrinEngine.Texture2D,System.Int32,System.Int32,"
                     "OvrinEngine.Color&)",
                     void(Texture2D*, int32_t, int32_t, Color*)>;
    using SetPixels = InternalCall<"OvrinEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,OvrinEngine.Color[],System.Int32)",
                                   void(Texture2D*, int32_t, int32_t, int32_t, int32_t, ArrayOf<Color>*, int32_t)>;
    using SetPixels32 = InternalCall<"OvrinEngine.Texture2D::SetPixels32(OvrinEngine.Color32[],System.Int32)",
                                     void(Texture2D*, ArrayOf<Color32>*, int32_t)>;
    using Resize = InternalCall<"OvrinEngine.Texture2D::Resize(System.Int32,System.Int32,OvrinEngine.TextureFormat,"
                                "System.Boolean)",
                                bool(Texture2D*, int32_t, int32_t, TextureFormat, bool)>;
    using Internal_ResizeWH = InternalCall<"OvrinEngine.Texture2D::Internal_ResizeWH(System.Int32,System.Int32)",
                                           bool(Texture2D*, int32_t, int32_t)>;
    using INTERNAL_CALL_ReadPixels =
        InternalCall<"OvrinEngine.Texture2D::INTERNAL_CALL_ReadPixels(OvrinEngine.Texture2D,OvrinEngine.Rect&,"
                     "System.Int32,System.Int32,System.Boolean)",
                     void(Texture2D*, Rect*, int32_t, int32_t, bool)>;
};
