// The internal calls of OvrinEngine.Screen (InternalCall.h).
struct Calls
{
    using get_width = InternalCall<"OvrinEngine.Screen::get_width()", int32_t()>;
    using get_height = InternalCall<"OvrinEngine.Screen::get_height()", int32_t()>;
};
