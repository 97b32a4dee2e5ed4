// The internal calls of OvrinEngine.AsyncOperation (InternalCall.h).
struct Calls
{
    using get_isDone = InternalCall<"OvrinEngine.AsyncOperation::get_isDone()", bool(AsyncOperation*)>;
    using get_progress = InternalCall<"OvrinEngine.AsyncOperation::get_progress()", float(AsyncOperation*)>;
    using InternalDestroy =
        InternalCall<"OvrinEngine.AsyncOperation::InternalDestroy()", void(AsyncOperation*)>;
};
