// The internal calls of OvrinEngine.Shader (InternalCall.h).
struct Calls
{
    using Find = InternalCall<"OvrinEngine.Shader::Find(System.String)", Shader*(TavrecString*)>;
    using PropertyToID = InternalCall<"OvrinEngine.Shader::PropertyToID(System.String)", int32_t(TavrecString*)>;
    using set_globalMaximumLOD = InternalCall<"OvrinEngine.Shader::set_globalMaximumLOD(System.Int32)", void(int32_t)>;
};
