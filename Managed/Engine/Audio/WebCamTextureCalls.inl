// The internal calls of OvrinEngine.WebCamTexture (InternalCall.h).
struct Calls
{
    using Internal_CreateWebCamTexture =
        InternalCall<"OvrinEngine.WebCamTexture::Internal_CreateWebCamTexture(OvrinEngine.WebCamTexture,System.String,"
                     "System.Int32,System.Int32,System.Int32)",
                     void(WebCamTexture*, TavrecString*, int32_t, int32_t, int32_t)>;
    using get_devices = InternalCall<"OvrinEngine.WebCamTexture::get_devices()", ArrayOf<WebCamDevice>*()>;
    using Play = InternalCall<"OvrinEngine.WebCamTexture::Play()", void(WebCamTexture*)>;
    using Pause = InternalCall<"OvrinEngine.WebCamTexture::Pause()", void(WebCamTexture*)>;
    using Stop = InternalCall<"OvrinEngine.WebCamTexture::Stop()", void(WebCamTexture*)>;
    using get_isPlaying = InternalCall<"OvrinEngine.WebCamTexture::get_isPlaying()", bool(WebCamTexture*)>;
    using get_deviceName = InternalCall<"OvrinEngine.WebCamTexture::get_deviceName()", TavrecString*(WebCamTexture*)>;
    using set_deviceName =
        InternalCall<"OvrinEngine.WebCamTexture::set_deviceName(System.String)", void(WebCamTexture*, TavrecString*)>;
    using get_requestedFPS = InternalCall<"OvrinEngine.WebCamTexture::get_requestedFPS()", float(WebCamTexture*)>;
    using set_requestedFPS =
        InternalCall<"OvrinEngine.WebCamTexture::set_requestedFPS(System.Single)", void(WebCamTexture*, float)>;
    using get_requestedWidth = InternalCall<"OvrinEngine.WebCamTexture::get_requestedWidth()", int32_t(WebCamTexture*)>;
    using set_requestedWidth =
        InternalCall<"OvrinEngine.WebCamTexture::set_requestedWidth(System.Int32)", void(WebCamTexture*, int32_t)>;
    using get_requestedHeight = InternalCall<"OvrinEngine.WebCamTexture::get_requestedHeight()", int32_t(WebCamTexture*)>;
    using set_requestedHeight =
        InternalCall<"OvrinEngine.WebCamTexture::set_requestedHeight(System.Int32)", void(WebCamTexture*, int32_t)>;
    using GetPixel =
        InternalCall<"OvrinEngine.WebCamTexture::GetPixel(System.Int32,System.Int32)", Color(WebCamTexture*, int32_t, int32_t)>;
    using GetPixels = InternalCall<"OvrinEngine.WebCamTexture::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32)",
                                   ArrayOf<Color>*(WebCamTexture*, int32_t, int32_t, int32_t, int32_t)>;
    using GetPixels32 = InternalCall<"OvrinEngine.WebCamTexture::GetPixels32()", ArrayOf<Color32>*(WebCamTexture*)>;
    using get_videoRotationAngle =
        InternalCall<"OvrinEngine.WebCamTexture::get_videoRotationAngle()", int32_t(WebCamTexture*)>;
    using get_videoVerticallyMirrored =
        InternalCall<"OvrinEngine.WebCamTexture::get_videoVerticallyMirrored()", bool(WebCamTexture*)>;
};
