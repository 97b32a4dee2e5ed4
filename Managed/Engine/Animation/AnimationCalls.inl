// The internal calls of OvrinEngine.Animation (InternalCall.h).
struct Calls
{
#define OVRIN_ANIMATION_CALL(name, signature, type) using name = InternalCall<"OvrinEngine.Animation::" signature, type>
    OVRIN_ANIMATION_CALL(get_clip, "get_clip()", AnimationClip*(Animation*));
    OVRIN_ANIMATION_CALL(set_clip, "set_clip(OvrinEngine.AnimationClip)", void(Animation*, AnimationClip*));
    OVRIN_ANIMATION_CALL(get_playAutomatically, "get_playAutomatically()", bool(Animation*));
    OVRIN_ANIMATION_CALL(set_playAutomatically, "set_playAutomatically(System.Boolean)", void(Animation*, bool));
    OVRIN_ANIMATION_CALL(get_wrapMode, "get_wrapMode()", WrapMode(Animation*));
    OVRIN_ANIMATION_CALL(set_wrapMode, "set_wrapMode(OvrinEngine.WrapMode)", void(Animation*, WrapMode));
    OVRIN_ANIMATION_CALL(INTERNAL_CALL_Stop, "INTERNAL_CALL_Stop(OvrinEngine.Animation)", void(Animation*));
    OVRIN_ANIMATION_CALL(Internal_StopByName, "Internal_StopByName(System.String)", void(Animation*, TavrecString*));
    OVRIN_ANIMATION_CALL(Internal_RewindByName, "Internal_RewindByName(System.String)", void(Animation*, TavrecString*));
    OVRIN_ANIMATION_CALL(INTERNAL_CALL_Rewind, "INTERNAL_CALL_Rewind(OvrinEngine.Animation)", void(Animation*));
    OVRIN_ANIMATION_CALL(INTERNAL_CALL_Sample, "INTERNAL_CALL_Sample(OvrinEngine.Animation)", void(Animation*));
    OVRIN_ANIMATION_CALL(get_isPlaying, "get_isPlaying()", bool(Animation*));
    OVRIN_ANIMATION_CALL(IsPlaying, "IsPlaying(System.String)", bool(Animation*, TavrecString*));
    OVRIN_ANIMATION_CALL(GetState, "GetState(System.String)", AnimationState*(Animation*, TavrecString*));
    OVRIN_ANIMATION_CALL(PlayDefaultAnimation, "PlayDefaultAnimation(OvrinEngine.PlayMode)", bool(Animation*, PlayMode));
    OVRIN_ANIMATION_CALL(Play, "Play(System.String,OvrinEngine.PlayMode)", bool(Animation*, TavrecString*, PlayMode));
    OVRIN_ANIMATION_CALL(CrossFade, "CrossFade(System.String,System.Single,OvrinEngine.PlayMode)",
                         void(Animation*, TavrecString*, float, PlayMode));
    OVRIN_ANIMATION_CALL(Blend, "Blend(System.String,System.Single,System.Single)",
                         void(Animation*, TavrecString*, float, float));
    OVRIN_ANIMATION_CALL(CrossFadeQueued,
                         "CrossFadeQueued(System.String,System.Single,OvrinEngine.QueueMode,OvrinEngine.PlayMode)",
                         AnimationState*(Animation*, TavrecString*, float, QueueMode, PlayMode));
    OVRIN_ANIMATION_CALL(PlayQueued, "PlayQueued(System.String,OvrinEngine.QueueMode,OvrinEngine.PlayMode)",
                         AnimationState*(Animation*, TavrecString*, QueueMode, PlayMode));
    OVRIN_ANIMATION_CALL(AddClip,
                         "AddClip(OvrinEngine.AnimationClip,System.String,System.Int32,System.Int32,System.Boolean)",
                         void(Animation*, AnimationClip*, TavrecString*, int32_t, int32_t, bool));
    OVRIN_ANIMATION_CALL(RemoveClip, "RemoveClip(OvrinEngine.AnimationClip)", void(Animation*, AnimationClip*));
    OVRIN_ANIMATION_CALL(GetClipCount, "GetClipCount()", int32_t(Animation*));
    OVRIN_ANIMATION_CALL(INTERNAL_CALL_SyncLayer, "INTERNAL_CALL_SyncLayer(OvrinEngine.Animation,System.Int32)",
                         void(Animation*, int32_t));
    OVRIN_ANIMATION_CALL(get_animatePhysics, "get_animatePhysics()", bool(Animation*));
    OVRIN_ANIMATION_CALL(set_animatePhysics, "set_animatePhysics(System.Boolean)", void(Animation*, bool));
    OVRIN_ANIMATION_CALL(get_cullingType, "get_cullingType()", AnimationCullingType(Animation*));
    OVRIN_ANIMATION_CALL(set_cullingType, "set_cullingType(OvrinEngine.AnimationCullingType)",
                         void(Animation*, AnimationCullingType));
    OVRIN_ANIMATION_CALL(INTERNAL_get_localBounds, "INTERNAL_get_localBounds(OvrinEngine.Bounds&)", void(Animation*, Bounds*));
    OVRIN_ANIMATION_CALL(INTERNAL_set_localBounds, "INTERNAL_set_localBounds(OvrinEngine.Bounds&)", void(Animation*, Bounds*));
    OVRIN_ANIMATION_CALL(GetStateAtIndex, "GetStateAtIndex(System.Int32)", AnimationState*(Animation*, int32_t));
    OVRIN_ANIMATION_CALL(GetStateCount, "GetStateCount()", int32_t(Animation*));
#undef OVRIN_ANIMATION_CALL
};
