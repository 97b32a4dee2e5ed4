// The internal calls of OvrinEngine.RectOffset (InternalCall.h).
struct Calls
{
    using Init = InternalCall<"OvrinEngine.RectOffset::Init()", void(RectOffset*)>;
    using Cleanup = InternalCall<"OvrinEngine.RectOffset::Cleanup()", void(RectOffset*)>;
    using get_left = InternalCall<"OvrinEngine.RectOffset::get_left()", int32_t(RectOffset*)>;
    using set_left = InternalCall<"OvrinEngine.RectOffset::set_left(System.Int32)", void(RectOffset*, int32_t)>;
    using get_right = InternalCall<"OvrinEngine.RectOffset::get_right()", int32_t(RectOffset*)>;
    using set_right = InternalCall<"OvrinEngine.RectOffset::set_right(System.Int32)", void(RectOffset*, int32_t)>;
    using get_top = InternalCall<"OvrinEngine.RectOffset::get_top()", int32_t(RectOffset*)>;
    using set_top = InternalCall<"OvrinEngine.RectOffset::set_top(System.Int32)", void(RectOffset*, int32_t)>;
    using get_bottom = InternalCall<"OvrinEngine.RectOffset::get_bottom()", int32_t(RectOffset*)>;
    using set_bottom = InternalCall<"OvrinEngine.RectOffset::set_bottom(System.Int32)", void(RectOffset*, int32_t)>;
    using get_horizontal = InternalCall<"OvrinEngine.RectOffset::get_horizontal()", int32_t(RectOffset*)>;
    using get_vertical = InternalCall<"OvrinEngine.RectOffset::get_vertical()", int32_t(RectOffset*)>;
    using INTERNAL_CALL_Remove =
        InternalCall<"OvrinEngine.RectOffset::INTERNAL_CALL_Remove(OvrinEngine.RectOffset,OvrinEngine.Rect&)",
                     Rect(RectOffset*, Rect*)>;
};
