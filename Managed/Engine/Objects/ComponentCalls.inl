// The internal calls of OvrinEngine.Component (InternalCall.h).
struct Calls
{
    using InternalGetTransform =
        InternalCall<"OvrinEngine.Component::InternalGetTransform()", Transform*(Component*)>;
    using InternalGetGameObject =
        InternalCall<"OvrinEngine.Component::InternalGetGameObject()", GameObject*(Component*)>;
    using get_rigidbody = InternalCall<"OvrinEngine.Component::get_rigidbody()", Rigidbody*(Component*)>;
    using get_camera = InternalCall<"OvrinEngine.Component::get_camera()", Camera*(Component*)>;
    using get_light = InternalCall<"OvrinEngine.Component::get_light()", Light*(Component*)>;
    using get_animation = InternalCall<"OvrinEngine.Component::get_animation()", Animation*(Component*)>;
    using get_renderer = InternalCall<"OvrinEngine.Component::get_renderer()", Renderer*(Component*)>;
    using get_audio = InternalCall<"OvrinEngine.Component::get_audio()", AudioSource*(Component*)>;
    using get_guiText = InternalCall<"OvrinEngine.Component::get_guiText()", GUIText*(Component*)>;
    using get_guiTexture = InternalCall<"OvrinEngine.Component::get_guiTexture()", GUITexture*(Component*)>;
    using get_collider = InternalCall<"OvrinEngine.Component::get_collider()", Collider*(Component*)>;
    using GetComponentsWithCorrectReturnType =
        InternalCall<"OvrinEngine.Component::GetComponentsWithCorrectReturnType(System.Type)",
                     ArrayOf<Ref<Component>>*(Component*, corlib::SystemType*)>;
    using SendMessage = InternalCall<
        "OvrinEngine.Component::SendMessage(System.String,System.Object,OvrinEngine.SendMessageOptions)",
        void(Component*, TavrecString*, TavrecObjectHeader*, SendMessageOptions)>;
    using BroadcastMessage = InternalCall<
        "OvrinEngine.Component::BroadcastMessage(System.String,System.Object,OvrinEngine.SendMessageOptions)",
        void(Component*, TavrecString*, TavrecObjectHeader*, SendMessageOptions)>;
    using GetComponent = InternalCall<"OvrinEngine.Component::GetComponent(System.Type)",
                                      Component*(Component*, corlib::SystemType*)>;
    using GetComponentsForListInternal =
        InternalCall<"OvrinEngine.Component::GetComponentsForListInternal(System.Type,System.Type,System."
                     "Boolean,System.Boolean,System.Object)",
                     void(Component*, corlib::SystemType*, corlib::SystemType*, bool, bool, TavrecObjectHeader*)>;
};

// get_gameObject's lookup when the cached game object cannot answer: out of line, so the inline
// getter stays a few loads.
Ref<GameObject> FindGameObject();
