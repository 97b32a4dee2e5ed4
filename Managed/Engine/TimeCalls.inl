// The internal calls of OvrinEngine.Time (InternalCall.h).
struct Calls
{
    using get_time = InternalCall<"OvrinEngine.Time::get_time()", float()>;
    using get_deltaTime = InternalCall<"OvrinEngine.Time::get_deltaTime()", float()>;
    using get_unscaledTime = InternalCall<"OvrinEngine.Time::get_unscaledTime()", float()>;
    using get_unscaledDeltaTime = InternalCall<"OvrinEngine.Time::get_unscaledDeltaTime()", float()>;
    using get_timeScale = InternalCall<"OvrinEngine.Time::get_timeScale()", float()>;
    using set_timeScale = InternalCall<"OvrinEngine.Time::set_timeScale(System.Single)", void(float)>;
    using get_frameCount = InternalCall<"OvrinEngine.Time::get_frameCount()", int32_t()>;
    using get_realtimeSinceStartup = InternalCall<"OvrinEngine.Time::get_realtimeSinceStartup()", float()>;
};
