// The internal calls of OvrinEngine.Screen (InternalCall.h).
struct Calls
{
    using get_width = InternalCall<"OvrinEngine.Screen::get_width()", int32_t()>;
    using get_height = InternalCall<"OvrinEngine.Screen::get_height()", int32_t()>;
    using get_dpi = InternalCall<"OvrinEngine.Screen::get_dpi()", float()>;
    using set_sleepTimeout = InternalCall<"OvrinEngine.Screen::set_sleepTimeout(System.Int32)", void(int32_t)>;
};
