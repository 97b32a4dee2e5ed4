// The internal calls of OvrinEngine.GUIText (InternalCall.h).
struct Calls
{
    using get_material = InternalCall<"OvrinEngine.GUIText::get_material()", Material*(GUIText*)>;
};
