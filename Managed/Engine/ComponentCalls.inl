// The internal calls of OvrinEngine.Component (InternalCall.h).
struct Calls
{
    using InternalGetTransform =
        InternalCall<"OvrinEngine.Component::InternalGetTransform()", Transform*(Component*)>;
    using SendMessage =
        InternalCall<"OvrinEngine.Component::SendMessage(System.String,System.Object,System.Int32)",
                     void(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>;
    using BroadcastMessage =
        InternalCall<"OvrinEngine.Component::BroadcastMessage(System.String,System.Object,System.Int32)",
                     void(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>;
    using SendMessageUpwards =
        InternalCall<"OvrinEngine.Component::SendMessageUpwards(System.String,System.Object,System.Int32)",
                     void(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>;
    using GetComponent = InternalCall<"OvrinEngine.Component::GetComponent(System.Type)",
                                      Component*(Component*, corlib::SystemType*)>;
    using GetComponentByName = InternalCall<"OvrinEngine.Component::GetComponentByName(System.String)",
                                            Component*(Component*, TavrecString*)>;
    using GetComponentsInternal =
        InternalCall<"OvrinEngine.Component::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,"
                     "System.Boolean,System.Boolean)",
                     ArrayOf<Ref<Component>>*(Component*, corlib::SystemType*, bool, bool, bool, bool)>;
    using GetComponentsForListInternal =
        InternalCall<"OvrinEngine.Component::GetComponentsForListInternal(System.Type,System.Type,System."
                     "Boolean,System.Boolean,System.Boolean,System.Object)",
                     void(Component*, corlib::SystemType*, corlib::SystemType*, bool, bool, bool,
                          TavrecObjectHeader*)>;
};
