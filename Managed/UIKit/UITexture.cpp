#include "Managed/UIKit/UITexture.tav.h"

namespace uikit
{
namespace
{
constexpr char16_t kDefaultShaderName[] = u"Unlit/Transparent Colored";
}

Ref<ovrinengine::Texture> UITexture::get_mainTexture()
{
    return mTexture;
}

void UITexture::set_mainTexture(Ref<ovrinengine::Texture> value)
{
    if (ReferenceEquals(mTexture, value))
        return;
    mTexture = value;
    if (ovrinengine::Object::op_Implicit(mDynamicMat))
        mDynamicMat->set_mainTexture(value);
    MarkAsChanged();
}

ovrinengine::Rect UITexture::get_uvRect()
{
    return mRect;
}

void UITexture::set_uvRect(ovrinengine::Rect value)
{
    if (value.get_x() == mRect.get_x() && value.get_y() == mRect.get_y() && value.get_width() == mRect.get_width() &&
        value.get_height() == mRect.get_height())
        return;
    mRect = value;
    MarkAsChanged();
}

Ref<ovrinengine::Material> UITexture::get_materialBody()
{
    if (ovrinengine::Object::op_Implicit(mMat))
        return mMat;
    if (!ovrinengine::Object::op_Implicit(mTexture))
        return nullptr;
    if (!ovrinengine::Object::op_Implicit(mDynamicMat))
    {
        Ref<ovrinengine::Shader> shader = ovrinengine::Shader::Find(String::NewFromUtf16(kDefaultShaderName, int32_t(std::size(kDefaultShaderName) - 1)));
        if (!ovrinengine::Object::op_Implicit(shader))
            return nullptr;
        mDynamicMat = New<ovrinengine::Material>(shader);
        mDynamicMat->set_hideFlags(ovrinengine::HideFlags::DontSave);
        mDynamicMat->set_mainTexture(mTexture);
    }
    return mDynamicMat;
}

Ref<ovrinengine::Texture> UITexture::get_mainTextureBody()
{
    return ovrinengine::Object::op_Implicit(mTexture) ? Ref<ovrinengine::Texture>(mTexture) : UIWidget::get_mainTextureBody();
}

void UITexture::MakePixelPerfectBody()
{
    Ref<ovrinengine::Texture> texture = get_mainTexture();
    if (!ovrinengine::Object::op_Implicit(texture))
        return;
    set_width(int32_t(float(texture->get_width()) * mRect.get_width() + 0.5f));
    set_height(int32_t(float(texture->get_height()) * mRect.get_height() + 0.5f));
}

void UITexture::OnFillBody()
{
    if (!ovrinengine::Object::op_Implicit(get_mainTexture()))
        return;
    KitQuad quad = WidgetRect(int(mPivot), float(mWidth), float(mHeight));
    quad.u0 = mRect.get_x();
    quad.v0 = mRect.get_y();
    quad.u1 = mRect.get_x() + mRect.get_width();
    quad.v1 = mRect.get_y() + mRect.get_height();
    AddQuad(quad, mColor);
}

void UITexture::OnDestroy()
{
    UIWidget::OnDestroy();
    if (ovrinengine::Object::op_Implicit(mDynamicMat))
        ovrinengine::Object::DestroyImmediate(mDynamicMat);
    mDynamicMat = nullptr;
}
}
