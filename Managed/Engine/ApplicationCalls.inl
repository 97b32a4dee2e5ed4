// The internal calls of OvrinEngine.Application (InternalCall.h).
struct Calls
{
    using SetLogCallbackDefined =
        InternalCall<"OvrinEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)", void(bool, bool)>;
};
