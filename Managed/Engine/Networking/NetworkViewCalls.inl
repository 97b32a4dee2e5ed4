// The internal calls of OvrinEngine.NetworkView (InternalCall.h). A call for one player passes
// mode 3 and the player's ID.
struct Calls
{
    using get_viewID = InternalCall<"OvrinEngine.NetworkView::get_viewID()", void(NetworkView*, NetworkViewID*)>;
    using set_viewID = InternalCall<"OvrinEngine.NetworkView::set_viewID(OvrinEngine.NetworkViewID)",
                                    void(NetworkView*, NetworkViewID*)>;
    using get_group = InternalCall<"OvrinEngine.NetworkView::get_group()", int32_t(NetworkView*)>;
    using set_group = InternalCall<"OvrinEngine.NetworkView::set_group(System.Int32)", void(NetworkView*, int32_t)>;
    using get_isMine = InternalCall<"OvrinEngine.NetworkView::get_isMine()", bool(NetworkView*)>;
    using Internal_RPC = InternalCall<"OvrinEngine.NetworkView::Internal_RPC(System.String,System.Int32,System.Int32,System.Object[])",
                                      void(NetworkView*, TavrecString*, int32_t, int32_t, TavrecArray*)>;
};
