// The internal calls of OvrinEngine.TrailRenderer (InternalCall.h).
struct Calls
{
    using get_startWidth = InternalCall<"OvrinEngine.TrailRenderer::get_startWidth()", float(TrailRenderer*)>;
    using set_startWidth =
        InternalCall<"OvrinEngine.TrailRenderer::set_startWidth(System.Single)", void(TrailRenderer*, float)>;
    using get_endWidth = InternalCall<"OvrinEngine.TrailRenderer::get_endWidth()", float(TrailRenderer*)>;
    using set_endWidth =
        InternalCall<"OvrinEngine.TrailRenderer::set_endWidth(System.Single)", void(TrailRenderer*, float)>;
};
