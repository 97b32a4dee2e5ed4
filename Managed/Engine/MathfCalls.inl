// The internal call OvrinEngine.Mathf reads (InternalCall.h): the frame's delta time.
struct Calls
{
    using get_deltaTime = InternalCall<"OvrinEngine.Time::get_deltaTime()", float()>;
};
