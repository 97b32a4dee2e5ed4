// The internal calls of OvrinEngine.Animator (InternalCall.h).
struct Calls
{
    using StringToHash = InternalCall<"OvrinEngine.Animator::StringToHash(System.String)", int32_t(TavrecString*)>;
    using SetTriggerString =
        InternalCall<"OvrinEngine.Animator::SetTriggerString(System.String)", void(Animator*, TavrecString*)>;
    using ResetTriggerString =
        InternalCall<"OvrinEngine.Animator::ResetTriggerString(System.String)", void(Animator*, TavrecString*)>;
    using GetCurrentAnimatorStateInfo = InternalCall<"OvrinEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)",
                                                     AnimatorStateInfo(Animator*, int32_t)>;
    using Play = InternalCall<"OvrinEngine.Animator::Play(System.Int32,System.Int32,System.Single)",
                              void(Animator*, int32_t, int32_t, float)>;
    using get_runtimeAnimatorController = InternalCall<"OvrinEngine.Animator::get_runtimeAnimatorController()",
                                                       RuntimeAnimatorController*(Animator*)>;
    using Update = InternalCall<"OvrinEngine.Animator::Update(System.Single)", void(Animator*, float)>;
};
