// The internal calls of OvrinEngine.Coroutine (InternalCall.h).
struct Calls
{
    using ReleaseCoroutine = InternalCall<"OvrinEngine.Coroutine::ReleaseCoroutine()", void(Coroutine*)>;
};
