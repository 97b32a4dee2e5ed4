// The internal calls of OvrinEngine.AnimationState (InternalCall.h).
struct Calls
{
#define OVRIN_STATE_CALL(name, signature, type) using name = InternalCall<"OvrinEngine.AnimationState::" signature, type>
    OVRIN_STATE_CALL(get_enabled, "get_enabled()", bool(AnimationState*));
    OVRIN_STATE_CALL(set_enabled, "set_enabled(System.Boolean)", void(AnimationState*, bool));
    OVRIN_STATE_CALL(get_weight, "get_weight()", float(AnimationState*));
    OVRIN_STATE_CALL(set_weight, "set_weight(System.Single)", void(AnimationState*, float));
    OVRIN_STATE_CALL(get_wrapMode, "get_wrapMode()", WrapMode(AnimationState*));
    OVRIN_STATE_CALL(set_wrapMode, "set_wrapMode(OvrinEngine.WrapMode)", void(AnimationState*, WrapMode));
    OVRIN_STATE_CALL(get_time, "get_time()", float(AnimationState*));
    OVRIN_STATE_CALL(set_time, "set_time(System.Single)", void(AnimationState*, float));
    OVRIN_STATE_CALL(get_normalizedTime, "get_normalizedTime()", float(AnimationState*));
    OVRIN_STATE_CALL(set_normalizedTime, "set_normalizedTime(System.Single)", void(AnimationState*, float));
    OVRIN_STATE_CALL(get_speed, "get_speed()", float(AnimationState*));
    OVRIN_STATE_CALL(set_speed, "set_speed(System.Single)", void(AnimationState*, float));
    OVRIN_STATE_CALL(get_normalizedSpeed, "get_normalizedSpeed()", float(AnimationState*));
    OVRIN_STATE_CALL(set_normalizedSpeed, "set_normalizedSpeed(System.Single)", void(AnimationState*, float));
    OVRIN_STATE_CALL(get_length, "get_length()", float(AnimationState*));
    OVRIN_STATE_CALL(get_layer, "get_layer()", int32_t(AnimationState*));
    OVRIN_STATE_CALL(set_layer, "set_layer(System.Int32)", void(AnimationState*, int32_t));
    OVRIN_STATE_CALL(get_clip, "get_clip()", AnimationClip*(AnimationState*));
    OVRIN_STATE_CALL(AddMixingTransform, "AddMixingTransform(OvrinEngine.Transform,System.Boolean)",
                     void(AnimationState*, Transform*, bool));
    OVRIN_STATE_CALL(RemoveMixingTransform, "RemoveMixingTransform(OvrinEngine.Transform)",
                     void(AnimationState*, Transform*));
    OVRIN_STATE_CALL(get_name, "get_name()", TavrecString*(AnimationState*));
    OVRIN_STATE_CALL(set_name, "set_name(System.String)", void(AnimationState*, TavrecString*));
    OVRIN_STATE_CALL(get_blendMode, "get_blendMode()", AnimationBlendMode(AnimationState*));
    OVRIN_STATE_CALL(set_blendMode, "set_blendMode(OvrinEngine.AnimationBlendMode)", void(AnimationState*, AnimationBlendMode));
#undef OVRIN_STATE_CALL
};
