// The internal calls of OvrinEngine.GameObject (InternalCall.h).
struct Calls
{
    using Internal_CreateGameObject = InternalCall<
        "OvrinEngine.GameObject::Internal_CreateGameObject(OvrinEngine.GameObject,System.String)",
        void(GameObject*, TavrecString*)>;
    using Internal_AddComponentWithType =
        InternalCall<"OvrinEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                     Component*(GameObject*, corlib::SystemType*)>;
    using GetComponentSearchEdits = InternalCall<"OvrinEngine.GameObject::GetComponentSearchEdits()", int64_t()>;
    using get_transform = InternalCall<"OvrinEngine.GameObject::get_transform()", Transform*(GameObject*)>;
    using get_rigidbody = InternalCall<"OvrinEngine.GameObject::get_rigidbody()", Rigidbody*(GameObject*)>;
    using get_camera = InternalCall<"OvrinEngine.GameObject::get_camera()", Camera*(GameObject*)>;
    using get_light = InternalCall<"OvrinEngine.GameObject::get_light()", Light*(GameObject*)>;
    using get_animation = InternalCall<"OvrinEngine.GameObject::get_animation()", Animation*(GameObject*)>;
    using get_renderer = InternalCall<"OvrinEngine.GameObject::get_renderer()", Renderer*(GameObject*)>;
    using get_audio = InternalCall<"OvrinEngine.GameObject::get_audio()", AudioSource*(GameObject*)>;
    using get_guiText = InternalCall<"OvrinEngine.GameObject::get_guiText()", GUIText*(GameObject*)>;
    using get_guiTexture = InternalCall<"OvrinEngine.GameObject::get_guiTexture()", GUITexture*(GameObject*)>;
    using get_particleSystem =
        InternalCall<"OvrinEngine.GameObject::get_particleSystem()", ParticleSystem*(GameObject*)>;
    using get_layer = InternalCall<"OvrinEngine.GameObject::get_layer()", int32_t(GameObject*)>;
    using set_layer =
        InternalCall<"OvrinEngine.GameObject::set_layer(System.Int32)", void(GameObject*, int32_t)>;
    using get_activeSelf = InternalCall<"OvrinEngine.GameObject::get_activeSelf()", bool(GameObject*)>;
    using get_activeInHierarchy =
        InternalCall<"OvrinEngine.GameObject::get_activeInHierarchy()", bool(GameObject*)>;
    using SetActive =
        InternalCall<"OvrinEngine.GameObject::SetActive(System.Boolean)", void(GameObject*, bool)>;
    using set_isStatic =
        InternalCall<"OvrinEngine.GameObject::set_isStatic(System.Boolean)", void(GameObject*, bool)>;
    using get_tag = InternalCall<"OvrinEngine.GameObject::get_tag()", TavrecString*(GameObject*)>;
    using CompareTag =
        InternalCall<"OvrinEngine.GameObject::CompareTag(System.String)", bool(GameObject*, TavrecString*)>;
    using Find = InternalCall<"OvrinEngine.GameObject::Find(System.String)", GameObject*(TavrecString*)>;
    using GetComponent = InternalCall<"OvrinEngine.GameObject::GetComponent(System.Type)",
                                      Component*(GameObject*, corlib::SystemType*)>;
    using GetComponentsInternal =
        InternalCall<"OvrinEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System."
                     "Boolean,System.Boolean,System.Boolean)",
                     ArrayOf<Ref<Component>>*(GameObject*, corlib::SystemType*, bool, bool, bool, bool)>;
    using GetComponentsForListInternal = InternalCall<
        "OvrinEngine.GameObject::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,"
        "System.Boolean,System.Boolean,System.Object)",
        void(GameObject*, corlib::SystemType*, corlib::SystemType*, bool, bool, bool, TavrecObjectHeader*)>;
    using SendMessage = InternalCall<
        "OvrinEngine.GameObject::SendMessage(System.String,System.Object,OvrinEngine.SendMessageOptions)",
        void(GameObject*, TavrecString*, TavrecObjectHeader*, SendMessageOptions)>;
};
