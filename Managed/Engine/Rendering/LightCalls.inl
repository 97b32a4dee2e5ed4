// The internal calls of OvrinEngine.Light (InternalCall.h).
struct Calls
{
    using INTERNAL_get_color = InternalCall<"OvrinEngine.Light::INTERNAL_get_color(OvrinEngine.Color&)", void(Light*, Color*)>;
    using INTERNAL_set_color = InternalCall<"OvrinEngine.Light::INTERNAL_set_color(OvrinEngine.Color&)", void(Light*, Color*)>;
};
