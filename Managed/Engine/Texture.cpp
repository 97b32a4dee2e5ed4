/*
 * Forwards the texture classes' size queries, creation and Apply to the engine through Calls
 * entries, keeping no size or pixels here. Getters and constructors go through the static
 * Internal_ methods, which make the call. The shorter overloads fill in defaults for the longest
 * one.
 */
#include "Managed/Engine/Texture.h"

namespace ovrinengine
{
int32_t Texture::get_widthBody()
{
    return Internal_GetWidth(this);
}
int32_t Texture::get_heightBody()
{
    return Internal_GetHeight(this);
}
int32_t Texture::Internal_GetWidthBody(Ref<Texture> t)
{
    return Calls::Internal_GetWidth::Call(t);
}
int32_t Texture::Internal_GetHeightBody(Ref<Texture> t)
{
    return Calls::Internal_GetHeight::Call(t);
}

void Texture2D::CtorBody(int32_t width, int32_t height)
{
    // This constructor settles on ARGB32 with mipmaps; both constructors pass false for linear and
    // a null native pointer.
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}
void Texture2D::CtorBody(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}
void Texture2D::Internal_CreateBody(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format,
                                    bool mipmap, bool linear, NativePtr<void> nativeTex)
{
    // The pointer crosses the call as an integer of pointer width.
    Calls::Internal_Create::Call(mono, width, height, format, mipmap, linear, reinterpret_cast<intptr_t>(nativeTex.Get()));
}
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    Calls::Apply::Call(this, updateMipmaps, makeNoLongerReadable);
}
void Texture2D::Apply(bool updateMipmaps)
{
    Apply(updateMipmaps, false);
}
void Texture2D::Apply()
{
    // Updates the mipmaps and keeps the texture readable.
    Apply(true, false);
}

int32_t RenderTexture::get_widthBody()
{
    return Internal_GetWidth(this);
}
int32_t RenderTexture::get_heightBody()
{
    return Internal_GetHeight(this);
}
int32_t RenderTexture::Internal_GetWidthBody(Ref<RenderTexture> t)
{
    return Calls::Internal_GetWidth::Call(t);
}
int32_t RenderTexture::Internal_GetHeightBody(Ref<RenderTexture> t)
{
    return Calls::Internal_GetHeight::Call(t);
}
}
