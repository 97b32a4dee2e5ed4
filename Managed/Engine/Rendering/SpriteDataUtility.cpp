/*
 * Answers queries on a given sprite through native bindings, which return a vector or fill one in
 * through a pointer.
 */
#include "Managed/Engine/Rendering/SpriteDataUtility.h"

namespace ovrinengine::sprites
{
Vector4 DataUtility::GetInnerUVBody(Ref<Sprite> sprite)
{
    return Calls::GetInnerUV::Call(sprite);
}
Vector4 DataUtility::GetOuterUVBody(Ref<Sprite> sprite)
{
    return Calls::GetOuterUV::Call(sprite);
}
Vector4 DataUtility::GetPaddingBody(Ref<Sprite> sprite)
{
    return Calls::GetPadding::Call(sprite);
}
Vector2 DataUtility::GetMinSizeBody(Ref<Sprite> sprite)
{
    // The binding writes through a pointer, so the result starts as (0, 0) and stays so if nothing
    // is written.
    Vector2 size{0.0f, 0.0f};
    Internal_GetMinSize(sprite, size);
    return size;
}
void DataUtility::Internal_GetMinSizeBody(Ref<Sprite> sprite, Vector2& output)
{
    Calls::Internal_GetMinSize::Call(sprite, &output);
}
}
