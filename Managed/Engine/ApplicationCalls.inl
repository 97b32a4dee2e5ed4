// The internal calls of OvrinEngine.Application (InternalCall.h).
struct Calls
{
    using SetLogCallbackDefined =
        InternalCall<"OvrinEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)", void(bool, bool)>;
    using GetUserAuthorizationRequestMode =
        InternalCall<"OvrinEngine.Application::GetUserAuthorizationRequestMode()", int32_t()>;
    using ReplyToUserAuthorizationRequest =
        InternalCall<"OvrinEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)",
                     void(bool, bool)>;
};
