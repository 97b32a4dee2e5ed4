// The internal calls of OvrinEngine.Sprite (InternalCall.h).
struct Calls
{
    using get_rect = InternalCall<"OvrinEngine.Sprite::get_rect()", Rect(Sprite*)>;
    using get_pixelsPerUnit = InternalCall<"OvrinEngine.Sprite::get_pixelsPerUnit()", float(Sprite*)>;
    using get_texture = InternalCall<"OvrinEngine.Sprite::get_texture()", Texture2D*(Sprite*)>;
    using get_textureRect = InternalCall<"OvrinEngine.Sprite::get_textureRect()", Rect(Sprite*)>;
    using get_border = InternalCall<"OvrinEngine.Sprite::get_border()", Vector4(Sprite*)>;
};
