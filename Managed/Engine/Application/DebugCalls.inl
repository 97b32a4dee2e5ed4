// The internal calls of OvrinEngine.Debug (InternalCall.h).
struct Calls
{
    using Internal_Log = InternalCall<"OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                                      void(int32_t, TavrecString*, Object*)>;
    using Internal_LogException =
        InternalCall<"OvrinEngine.Debug::Internal_LogException(System.Exception,OvrinEngine.Object)",
                     void(TavrecException*, Object*)>;
    using INTERNAL_CALL_DrawLine = InternalCall<
        "OvrinEngine.Debug::INTERNAL_CALL_DrawLine(OvrinEngine.Vector3&,OvrinEngine.Vector3&,OvrinEngine.Color&,System.Single,System.Boolean)",
        void(Vector3*, Vector3*, Color*, float, bool)>;
};
