// The internal calls of OvrinEngine.Transform (InternalCall.h).
struct Calls
{
    using Translate =
        InternalCall<"OvrinEngine.Transform::Translate(System.Single,System.Single,System.Single)",
                     void(Transform*, float, float, float)>;
    using GetPositionX = InternalCall<"OvrinEngine.Transform::GetPositionX()", float(Transform*)>;
};
