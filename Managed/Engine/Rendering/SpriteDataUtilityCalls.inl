// The internal calls of OvrinEngine.Sprites.DataUtility (InternalCall.h).
struct Calls
{
    using GetInnerUV = InternalCall<"OvrinEngine.Sprites.DataUtility::GetInnerUV(OvrinEngine.Sprite)", Vector4(Sprite*)>;
    using GetOuterUV = InternalCall<"OvrinEngine.Sprites.DataUtility::GetOuterUV(OvrinEngine.Sprite)", Vector4(Sprite*)>;
    using GetPadding = InternalCall<"OvrinEngine.Sprites.DataUtility::GetPadding(OvrinEngine.Sprite)", Vector4(Sprite*)>;
    using Internal_GetMinSize =
        InternalCall<"OvrinEngine.Sprites.DataUtility::Internal_GetMinSize(OvrinEngine.Sprite,OvrinEngine.Vector2&)",
                     void(Sprite*, Vector2*)>;
};
