// The internal calls of OvrinEngine.SystemInfo (InternalCall.h).
struct Calls
{
    using get_graphicsShaderLevel = InternalCall<"OvrinEngine.SystemInfo::get_graphicsShaderLevel()", int32_t()>;
    using get_deviceUniqueIdentifier =
        InternalCall<"OvrinEngine.SystemInfo::get_deviceUniqueIdentifier()", TavrecString*()>;
};
