// The internal calls of OvrinEngine.Behaviour (InternalCall.h).
struct Calls
{
    using get_enabled = InternalCall<"OvrinEngine.Behaviour::get_enabled()", bool(Behaviour*)>;
    using get_isActiveAndEnabled =
        InternalCall<"OvrinEngine.Behaviour::get_isActiveAndEnabled()", bool(Behaviour*)>;
    using set_enabled =
        InternalCall<"OvrinEngine.Behaviour::set_enabled(System.Boolean)", void(Behaviour*, bool)>;
};
