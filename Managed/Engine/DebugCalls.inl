// The internal calls of OvrinEngine.Debug (InternalCall.h).
struct Calls
{
    using Log = InternalCall<"OvrinEngine.Debug::Log(System.String)", void(TavrecString*)>;
    using Internal_Log = InternalCall<"OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                                      void(int32_t, TavrecString*, Object*)>;
};
