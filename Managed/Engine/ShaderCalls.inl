// The internal calls of OvrinEngine.Shader (InternalCall.h).
struct Calls
{
    using Find = InternalCall<"OvrinEngine.Shader::Find(System.String)", Shader*(TavrecString*)>;
    using PropertyToID = InternalCall<"OvrinEngine.Shader::PropertyToID(System.String)", int32_t(TavrecString*)>;
    using set_globalMaximumLOD = InternalCall<"OvrinEngine.Shader::set_globalMaximumLOD(System.Int32)", void(int32_t)>;
    using get_isSupported = InternalCall<"OvrinEngine.Shader::get_isSupported()", bool(Shader*)>;
    using get_maximumLOD = InternalCall<"OvrinEngine.Shader::get_maximumLOD()", int32_t(Shader*)>;
    using set_maximumLOD = InternalCall<"OvrinEngine.Shader::set_maximumLOD(System.Int32)", void(Shader*, int32_t)>;
};
