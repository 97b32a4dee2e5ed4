#include "Managed/UIKit/UISprite.tav.h"

#include "Managed/UIKit/UIAtlas.tav.h"

namespace uikit
{
Ref<UIAtlas> UISprite::get_atlas()
{
    return mAtlas;
}

void UISprite::set_atlas(Ref<UIAtlas> value)
{
    if (ReferenceEquals(mAtlas, value))
        return;
    mAtlas = value;
    mSprite = nullptr;
    MarkAsChanged();
}

StringRef UISprite::get_spriteName()
{
    return mSpriteName;
}

void UISprite::set_spriteName(StringRef value)
{
    if (mSpriteName == value)
        return;
    mSpriteName = value;
    mSprite = nullptr;
    MarkAsChanged();
}

UISprite::Type UISprite::get_type()
{
    return mType;
}

void UISprite::set_type(Type value)
{
    SetChanging(mType, value);
}

UISprite::FillDirection UISprite::get_fillDirection()
{
    return mFillDirection;
}

void UISprite::set_fillDirection(FillDirection value)
{
    SetChanging(mFillDirection, value);
}

float UISprite::get_fillAmount()
{
    return mFillAmount;
}

void UISprite::set_fillAmount(float value)
{
    // NaN is read as empty.
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    if (value == mFillAmount)
        return;
    mFillAmount = value;
    MarkAsChanged();
}

bool UISprite::get_invert()
{
    return mInvert;
}

void UISprite::set_invert(bool value)
{
    SetChanging(mInvert, value);
}

Ref<UISpriteData> UISprite::GetAtlasSprite()
{
    if (!ovrinengine::Object::op_Implicit(mAtlas) || mSpriteName.Get() == nullptr)
        return nullptr;
    // An empty name is how a screen clears an icon (an empty slot): nothing to draw, nothing missing.
    if (mSpriteName->length == 0)
    {
        mSprite = nullptr;
        return nullptr;
    }
    if (mSprite.Get() == nullptr || !(mSprite->name == mSpriteName))
    {
        mSprite = mAtlas->GetSprite(mSpriteName);
        if (mSprite.Get() == nullptr)
            mAtlas->LogMissing(mSpriteName);
    }
    return mSprite;
}

Ref<ovrinengine::Material> UISprite::get_materialBody()
{
    return ovrinengine::Object::op_Implicit(mAtlas) ? mAtlas->get_spriteMaterial() : nullptr;
}

Ref<ovrinengine::Texture> UISprite::get_mainTextureBody()
{
    return ovrinengine::Object::op_Implicit(mAtlas) ? mAtlas->get_texture() : nullptr;
}

void UISprite::MakePixelPerfectBody()
{
    Ref<UISpriteData> sprite = GetAtlasSprite();
    if (sprite.Get() == nullptr)
        return;
    set_width(sprite->width);
    set_height(sprite->height);
}

void UISprite::OnFillBody()
{
    Ref<UISpriteData> sprite = GetAtlasSprite();
    Ref<ovrinengine::Texture> texture = get_mainTexture();
    // A missing sprite or an atlas without a texture draws nothing (the former is logged).
    if (sprite.Get() == nullptr || !ovrinengine::Object::op_Implicit(texture))
        return;
    const float textureWidth = float(texture->get_width()), textureHeight = float(texture->get_height());
    if (textureWidth <= 0.0f || textureHeight <= 0.0f)
        return;
    KitQuad quad = WidgetRect(int(mPivot), float(mWidth), float(mHeight));
    // The atlas counts rows from the top, the texture from the bottom.
    quad.u0 = float(sprite->x) / textureWidth;
    quad.u1 = float(sprite->x + sprite->width) / textureWidth;
    quad.v1 = 1.0f - float(sprite->y) / textureHeight;
    quad.v0 = 1.0f - float(sprite->y + sprite->height) / textureHeight;
    if (mType == Type::Filled &&
        !FillQuad(quad, mFillDirection == FillDirection::Vertical ? uikit::FillDirection::Vertical : uikit::FillDirection::Horizontal,
                  mFillAmount, mInvert))
        return;
    AddQuad(quad, mColor);
}
}
