// The internal calls of OvrinEngine.GUITexture (InternalCall.h).
struct Calls
{
    using set_texture =
        InternalCall<"OvrinEngine.GUITexture::set_texture(OvrinEngine.Texture)", void(GUITexture*, Texture*)>;
    using INTERNAL_get_color = InternalCall<"OvrinEngine.GUITexture::INTERNAL_get_color(OvrinEngine.Color&)",
                                            void(GUITexture*, Color*)>;
    using INTERNAL_set_color = InternalCall<"OvrinEngine.GUITexture::INTERNAL_set_color(OvrinEngine.Color&)",
                                            void(GUITexture*, Color*)>;
};
