// The internal calls of OvrinEngine.Shader (InternalCall.h).
struct Calls
{
    using Find = InternalCall<"OvrinEngine.Shader::Find(System.String)", Shader*(TavrecString*)>;
    using PropertyToID = InternalCall<"OvrinEngine.Shader::PropertyToID(System.String)", int32_t(TavrecString*)>;
    using set_globalMaximumLOD = InternalCall<"OvrinEngine.Shader::set_globalMaximumLOD(System.Int32)", void(int32_t)>;
    using INTERNAL_CALL_SetGlobalColor = InternalCall<
        "OvrinEngine.Shader::INTERNAL_CALL_SetGlobalColor(System.Int32,OvrinEngine.Color&)", void(int32_t, Color*)>;
    using SetGlobalFloat =
        InternalCall<"OvrinEngine.Shader::SetGlobalFloat(System.Int32,System.Single)", void(int32_t, float)>;
    using SetGlobalTexture = InternalCall<"OvrinEngine.Shader::SetGlobalTexture(System.Int32,OvrinEngine.Texture)",
                                          void(int32_t, Texture*)>;
    using get_isSupported = InternalCall<"OvrinEngine.Shader::get_isSupported()", bool(Shader*)>;
    using get_maximumLOD = InternalCall<"OvrinEngine.Shader::get_maximumLOD()", int32_t(Shader*)>;
    using set_maximumLOD = InternalCall<"OvrinEngine.Shader::set_maximumLOD(System.Int32)", void(Shader*, int32_t)>;
};
