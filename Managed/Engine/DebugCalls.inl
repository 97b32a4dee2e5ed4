// The internal calls of OvrinEngine.Debug (InternalCall.h).
struct Calls
{
    using Log = InternalCall<"OvrinEngine.Debug::Log(System.String)", void(TavrecString*)>;
};
