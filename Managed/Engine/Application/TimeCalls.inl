// The internal calls of OvrinEngine.Time (InternalCall.h).
struct Calls
{
    // Read every frame: the bindings unit defines these as the calls' bindings, which the stubs
    // call directly; without that unit, their fallbacks in DirectBindingsByName.cpp (InternalCall.h).
    [[gnu::hot]] static float get_timeBinding();
    [[gnu::hot]] static float get_deltaTimeBinding();
    [[gnu::hot]] static float get_unscaledTimeBinding();
    [[gnu::hot]] static float get_unscaledDeltaTimeBinding();
    [[gnu::hot]] static float get_timeScaleBinding();
    [[gnu::hot]] static int32_t get_frameCountBinding();
    [[gnu::hot]] static float get_realtimeSinceStartupBinding();

    using get_time = InternalCall<"OvrinEngine.Time::get_time()", float(), &get_timeBinding>;
    using get_deltaTime = InternalCall<"OvrinEngine.Time::get_deltaTime()", float(), &get_deltaTimeBinding>;
    using get_unscaledTime = InternalCall<"OvrinEngine.Time::get_unscaledTime()", float(), &get_unscaledTimeBinding>;
    using get_unscaledDeltaTime =
        InternalCall<"OvrinEngine.Time::get_unscaledDeltaTime()", float(), &get_unscaledDeltaTimeBinding>;
    using get_timeScale = InternalCall<"OvrinEngine.Time::get_timeScale()", float(), &get_timeScaleBinding>;
    using set_timeScale = InternalCall<"OvrinEngine.Time::set_timeScale(System.Single)", void(float)>;
    using get_frameCount = InternalCall<"OvrinEngine.Time::get_frameCount()", int32_t(), &get_frameCountBinding>;
    using get_realtimeSinceStartup =
        InternalCall<"OvrinEngine.Time::get_realtimeSinceStartup()", float(), &get_realtimeSinceStartupBinding>;
};
