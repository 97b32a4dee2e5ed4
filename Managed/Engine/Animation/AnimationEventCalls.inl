// The internal calls of OvrinEngine.AnimationEvent (InternalCall.h).
struct Calls
{
#define OVRIN_EVENT_CALL(name, signature, type) using name = InternalCall<"OvrinEngine.AnimationEvent::" signature, type>
    OVRIN_EVENT_CALL(Create, "Create()", void(AnimationEvent*));
    OVRIN_EVENT_CALL(Destroy, "Destroy()", void(AnimationEvent*));
    OVRIN_EVENT_CALL(get_data, "get_data()", TavrecString*(AnimationEvent*));
    OVRIN_EVENT_CALL(set_data, "set_data(System.String)", void(AnimationEvent*, TavrecString*));
    OVRIN_EVENT_CALL(get_stringParameter, "get_stringParameter()", TavrecString*(AnimationEvent*));
    OVRIN_EVENT_CALL(set_stringParameter, "set_stringParameter(System.String)", void(AnimationEvent*, TavrecString*));
    OVRIN_EVENT_CALL(get_floatParameter, "get_floatParameter()", float(AnimationEvent*));
    OVRIN_EVENT_CALL(set_floatParameter, "set_floatParameter(System.Single)", void(AnimationEvent*, float));
    OVRIN_EVENT_CALL(get_intParameter, "get_intParameter()", int32_t(AnimationEvent*));
    OVRIN_EVENT_CALL(set_intParameter, "set_intParameter(System.Int32)", void(AnimationEvent*, int32_t));
    OVRIN_EVENT_CALL(get_objectReferenceParameter, "get_objectReferenceParameter()", Object*(AnimationEvent*));
    OVRIN_EVENT_CALL(set_objectReferenceParameter, "set_objectReferenceParameter(OvrinEngine.Object)",
                     void(AnimationEvent*, Object*));
    OVRIN_EVENT_CALL(get_functionName, "get_functionName()", TavrecString*(AnimationEvent*));
    OVRIN_EVENT_CALL(set_functionName, "set_functionName(System.String)", void(AnimationEvent*, TavrecString*));
    OVRIN_EVENT_CALL(get_time, "get_time()", float(AnimationEvent*));
    OVRIN_EVENT_CALL(set_time, "set_time(System.Single)", void(AnimationEvent*, float));
    OVRIN_EVENT_CALL(get_messageOptions, "get_messageOptions()", SendMessageOptions(AnimationEvent*));
    OVRIN_EVENT_CALL(set_messageOptions, "set_messageOptions(OvrinEngine.SendMessageOptions)",
                     void(AnimationEvent*, SendMessageOptions));
    OVRIN_EVENT_CALL(get_animationState, "get_animationState()", AnimationState*(AnimationEvent*));
#undef OVRIN_EVENT_CALL
};
