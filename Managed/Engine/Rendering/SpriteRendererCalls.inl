// The internal calls of OvrinEngine.SpriteRenderer (InternalCall.h).
struct Calls
{
    using SetSprite_INTERNAL =
        InternalCall<"OvrinEngine.SpriteRenderer::SetSprite_INTERNAL(OvrinEngine.Sprite)", void(SpriteRenderer*, Sprite*)>;
};
