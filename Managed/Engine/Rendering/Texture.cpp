/*
 * Passes texture creation, sampling settings, pixel access and resizing on to native bindings. The
 * shorter overloads fill in default arguments and call the fullest one, which makes the native
 * call, so a change to the fullest overload reaches the others. The little work done on this side
 * is sizing a whole mip level for the Color block calls and turning references and pointers into
 * the form the bindings take. Pixel data, sizes and formats are not kept here; each query asks the
 * native side again.
 */
#include "Managed/Engine/Rendering/Texture.h"

#include <algorithm>

namespace ovrinengine
{
namespace
{
// A side of a mip level: the shift's count taken modulo 32, as the managed shift takes it, and at
// least 1. A negative level so shifts by its low bits; the native side refuses the level itself.
int32_t MipLevelSize(int32_t size, int32_t miplevel)
{
    // A side of 256 at level 3 gives 32. A side of 64 at level 7 shifts down to 0 and is raised to
    // 1. Level 32 masks to 0 and gives the full side, while level -1 masks to 31 and gives 1.
    return std::max(1, size >> (miplevel & 31));
}
}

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

FilterMode Texture::get_filterMode()
{
    return Calls::get_filterMode::Call(this);
}
void Texture::set_filterMode(FilterMode value)
{
    Calls::set_filterMode::Call(this, value);
}
int32_t Texture::get_anisoLevel()
{
    return Calls::get_anisoLevel::Call(this);
}
void Texture::set_anisoLevel(int32_t value)
{
    Calls::set_anisoLevel::Call(this, value);
}
TextureWrapMode Texture::get_wrapMode()
{
    return Calls::get_wrapMode::Call(this);
}
void Texture::set_wrapMode(TextureWrapMode value)
{
    Calls::set_wrapMode::Call(this, value);
}

void Texture2D::CtorBody(int32_t width, int32_t height)
{
    // The short constructor settles on ARGB32 with mipmaps, not linear, and no existing native
    // texture.
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}
void Texture2D::CtorBody(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}
void Texture2D::Internal_CreateBody(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format,
                                    bool mipmap, bool linear, NativePtr<void> nativeTex)
{
    // The binding takes the native texture as an integer, so the pointer is reinterpreted without
    // change of ownership on this side.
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
    // With no arguments, mipmaps are updated and the texture stays readable.
    Apply(true, false);
}

Ref<Texture2D> Texture2D::get_whiteTexture()
{
    return Calls::get_whiteTexture::Call();
}
TextureFormat Texture2D::get_format()
{
    return Calls::get_format::Call(this);
}
int32_t Texture2D::get_mipmapCount()
{
    return Calls::get_mipmapCount::Call(this);
}

Color Texture2D::GetPixel(int32_t x, int32_t y)
{
    return Calls::GetPixel::Call(this, x, y);
}
Color Texture2D::GetPixelBilinear(float u, float v)
{
    return Calls::GetPixelBilinear::Call(this, u, v);
}
ArrayRef<Color> Texture2D::GetPixels()
{
    return GetPixels(0);
}
ArrayRef<Color> Texture2D::GetPixels(int32_t miplevel)
{
    // The whole level is read as one block from (0, 0). For a 256 by 128 texture at level 2 the
    // block is 64 by 32. The level itself is passed on unmasked, so only the block size uses the
    // masked shift.
    return GetPixels(0, 0, MipLevelSize(get_width(), miplevel), MipLevelSize(get_height(), miplevel),
                     miplevel);
}
ArrayRef<Color> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    return GetPixels(x, y, blockWidth, blockHeight, 0);
}
ArrayRef<Color> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                     int32_t miplevel)
{
    return Calls::GetPixels::Call(this, x, y, blockWidth, blockHeight, miplevel);
}
ArrayRef<Color32> Texture2D::GetPixels32()
{
    return GetPixels32(0);
}
ArrayRef<Color32> Texture2D::GetPixels32(int32_t miplevel)
{
    // Unlike the Color version, no block size is worked out here: the binding gets just the level.
    return Calls::GetPixels32::Call(this, miplevel);
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    // The colour is a by-value parameter, so the reference handed on points at this call's own
    // copy and the caller's colour cannot be changed through it.
    INTERNAL_CALL_SetPixel(this, x, y, color);
}
void Texture2D::INTERNAL_CALL_SetPixelBody(Ref<Texture2D> self, int32_t x, int32_t y, Color& color)
{
    Calls::INTERNAL_CALL_SetPixel::Call(self, x, y, &color);
}
void Texture2D::SetPixels(ArrayRef<Color> colors)
{
    SetPixels(colors, 0);
}
void Texture2D::SetPixels(ArrayRef<Color> colors, int32_t miplevel)
{
    // The block size comes from the level, not from the length of colors, which is handed on
    // without being compared with it.
    SetPixels(0, 0, MipLevelSize(get_width(), miplevel), MipLevelSize(get_height(), miplevel), colors,
              miplevel);
}
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          ArrayRef<Color> colors)
{
    SetPixels(x, y, blockWidth, blockHeight, colors, 0);
}
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          ArrayRef<Color> colors, int32_t miplevel)
{
    Calls::SetPixels::Call(this, x, y, blockWidth, blockHeight, colors, miplevel);
}
void Texture2D::SetPixels32(ArrayRef<Color32> colors)
{
    SetPixels32(colors, 0);
}
void Texture2D::SetPixels32(ArrayRef<Color32> colors, int32_t miplevel)
{
    Calls::SetPixels32::Call(this, colors, miplevel);
}

bool Texture2D::Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap)
{
    return Calls::Resize::Call(this, width, height, format, hasMipMap);
}
bool Texture2D::Resize(int32_t width, int32_t height)
{
    // Keeps to the binding that takes no format or mipmap flag, rather than reading the current
    // ones and calling the longer overload.
    return Internal_ResizeWH(width, height);
}
bool Texture2D::Internal_ResizeWH(int32_t width, int32_t height)
{
    return Calls::Internal_ResizeWH::Call(this, width, height);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    // Mipmaps are recalculated after the read, as the last argument is fixed at true. The
    // rectangle goes by reference to this call's own copy.
    INTERNAL_CALL_ReadPixels(this, source, destX, destY, true);
}
void Texture2D::INTERNAL_CALL_ReadPixelsBody(Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY,
                                             bool recalculateMipMaps)
{
    Calls::INTERNAL_CALL_ReadPixels::Call(self, &source, destX, destY, recalculateMipMaps);
}
int32_t RenderTexture::get_widthBody()
{
    // Uses the bindings declared for RenderTexture, not those Texture uses for its own size.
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
