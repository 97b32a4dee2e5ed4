// The internal calls of OvrinEngine.TouchScreenKeyboard (InternalCall.h).
struct Calls
{
    using TouchScreenKeyboard_InternalConstructorHelper =
        InternalCall<"OvrinEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                     "OvrinEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
                     void(TouchScreenKeyboard*, TouchScreenKeyboard_InternalConstructorHelperArguments*, TavrecString*,
                          TavrecString*)>;
    using Destroy = InternalCall<"OvrinEngine.TouchScreenKeyboard::Destroy()", void(TouchScreenKeyboard*)>;
    using get_text = InternalCall<"OvrinEngine.TouchScreenKeyboard::get_text()", TavrecString*(TouchScreenKeyboard*)>;
    using set_text =
        InternalCall<"OvrinEngine.TouchScreenKeyboard::set_text(System.String)", void(TouchScreenKeyboard*, TavrecString*)>;
    using set_hideInput = InternalCall<"OvrinEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", void(bool)>;
    using get_active = InternalCall<"OvrinEngine.TouchScreenKeyboard::get_active()", bool(TouchScreenKeyboard*)>;
    using set_active =
        InternalCall<"OvrinEngine.TouchScreenKeyboard::set_active(System.Boolean)", void(TouchScreenKeyboard*, bool)>;
    using get_done = InternalCall<"OvrinEngine.TouchScreenKeyboard::get_done()", bool(TouchScreenKeyboard*)>;
    using get_wasCanceled = InternalCall<"OvrinEngine.TouchScreenKeyboard::get_wasCanceled()", bool(TouchScreenKeyboard*)>;
};
