// The internal calls of OvrinEngine.Network (InternalCall.h).
struct Calls
{
    using get_isServer = InternalCall<"OvrinEngine.Network::get_isServer()", bool()>;
    using get_isClient = InternalCall<"OvrinEngine.Network::get_isClient()", bool()>;
    using get_player = InternalCall<"OvrinEngine.Network::get_player()", int32_t()>;
    using get_time = InternalCall<"OvrinEngine.Network::get_time()", double()>;
    using Internal_AllocateViewID = InternalCall<"OvrinEngine.Network::Internal_AllocateViewID()", void(NetworkViewID*)>;
    using Internal_Instantiate =
        InternalCall<"OvrinEngine.Network::Internal_Instantiate(OvrinEngine.Object,OvrinEngine.Vector3,OvrinEngine.Quaternion,System.Int32)",
                     Object*(Object*, Vector3*, Quaternion*, int32_t)>;
    using Internal_Destroy = InternalCall<"OvrinEngine.Network::Internal_Destroy(OvrinEngine.NetworkViewID)", void(NetworkViewID*)>;
    using Internal_RemoveRPCs = InternalCall<"OvrinEngine.Network::Internal_RemoveRPCs(System.Int32,OvrinEngine.NetworkViewID)",
                                    void(int32_t, NetworkViewID*)>;
};
