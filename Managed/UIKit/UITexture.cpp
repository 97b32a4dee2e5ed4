#include "Managed/UIKit/UITexture.tav.h"

#include "Managed/UIKit/KitOpaque.h"

namespace uikit
{
namespace
{
constexpr char16_t kDefaultShaderName[] = u"Unlit/Transparent Colored";
constexpr char16_t kOpaqueShaderName[] = u"Unlit/Opaque Colored";
constexpr char16_t kOpaqueWhiteShaderName[] = u"Unlit/Opaque Texture";

// A material of the kit's shader for the texture; null when the shader is not loaded.
template <size_t N>
Ref<ovrinengine::Material> MakeMaterial(const char16_t (&shaderName)[N], Ref<ovrinengine::Texture> texture)
{
    Ref<ovrinengine::Shader> shader = ovrinengine::Shader::Find(String::NewFromUtf16(shaderName, int32_t(N - 1)));
    if (!ovrinengine::Object::op_Implicit(shader))
        return nullptr;
    Ref<ovrinengine::Material> made = New<ovrinengine::Material>(shader);
    made->set_hideFlags(ovrinengine::HideFlags::DontSave);
    made->set_mainTexture(texture);
    return made;
}

void DestroyMadeMaterials(UITexture& widget)
{
    for (Ref<ovrinengine::Material> made : {widget.mDynamicMat, widget.mOpaqueMat, widget.mOpaqueWhiteMat})
        if (ovrinengine::Object::op_Implicit(made))
            ovrinengine::Object::DestroyImmediate(made);
    widget.mDynamicMat = nullptr;
    widget.mOpaqueMat = nullptr;
    widget.mOpaqueWhiteMat = nullptr;
}

// The made material of the shader, made at the first ask; null without the shader.
template <size_t N>
Ref<ovrinengine::Material> MadeMaterial(Ref<ovrinengine::Material>& made, const char16_t (&shaderName)[N], Ref<ovrinengine::Texture> texture)
{
    if (!ovrinengine::Object::op_Implicit(made))
        made = MakeMaterial(shaderName, texture);
    return ovrinengine::Object::op_Implicit(made) ? made : nullptr;
}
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
    // The panel's call draws a copy of the material it was given, made once: the new texture gets
    // new materials, which the call copies again.
    DestroyMadeMaterials(*this);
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
    // A texture that lets nothing through draws unblended: the same pixels, the ones under it not
    // read; a white widget's colour multiplies each texel by one, so its texels are drawn as they
    // are. Without those shaders it draws as before.
    if (LetsNothingThrough(*this) && SamplesOpaque(mTexture))
    {
        if (DrawsWhite(*this))
            if (Ref<ovrinengine::Material> white = MadeMaterial(mOpaqueWhiteMat, kOpaqueWhiteShaderName, mTexture); white.Get() != nullptr)
                return white;
        if (Ref<ovrinengine::Material> opaque = MadeMaterial(mOpaqueMat, kOpaqueShaderName, mTexture); opaque.Get() != nullptr)
            return opaque;
    }
    return MadeMaterial(mDynamicMat, kDefaultShaderName, mTexture);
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
    DestroyMadeMaterials(*this);
}
}
