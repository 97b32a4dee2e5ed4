// The internal calls of OvrinEngine.Gradient (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.Gradient::Init()", void(Gradient*)>;
    using Cleanup = InternalCall<"OvrinEngine.Gradient::Cleanup()", void(Gradient*)>;
};
