// The native halves of OvrinEngine.Texture2D. Pixel access needs the texture to keep its image
// (raising the not-readable exception otherwise); the engine texture checks levels, rectangles,
// array lengths and formats and logs its refusals. Managed arrays are read in place (null as empty).

#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScreenReadPermission.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace Texture2DBindings
{
using Managed = ovrinengine::Texture2D;
using ovrinengine::Color;
using ovrinengine::Color32;
using tavrec::vm::ArrayOf;

// Colours cross as the engine's (layouts pinned in MathBindings.cpp).
Color ToManaged(const ColorRGBAf& colour)
{
    return std::bit_cast<Color>(colour);
}

// The script's access to the image needs the texture to keep it.
Texture2D& Readable(Managed* texture)
{
    Texture2D& self = Self<Texture2D>(texture);
    if (!self.IsReadable())
        ScriptingThrowOvrinExceptionFormat(
            "Texture '%s' is not readable, the texture memory can not be accessed from "
            "scripts. You can make the texture readable in the Texture Import Settings.",
            self.GetName());
    return self;
}

// A side of the level: at least 1, and 1 for a level no texture has, which the texture refuses.
int32_t LevelSide(int32_t side, int32_t mipLevel)
{
    return mipLevel >= 0 && mipLevel < 32 ? std::max(1, side >> mipLevel) : 1;
}

// The pixels of a block read as floats; empty, with the refusal logged, when the texture refuses
// it. The block is allocated only when it could lie inside the texture, so a huge block of a
// small texture costs nothing.
std::vector<ColorRGBAf> ReadBlock(const Texture2D& texture, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t mipLevel)
{
    const int64_t count = int64_t(width) * height;
    const bool couldFit =
        width > 0 && height > 0 && count <= int64_t(texture.GetDataWidth()) * texture.GetDataHeight();
    std::vector<ColorRGBAf> block(couldFit ? size_t(count) : 0);
    if (!texture.GetPixels(x, y, width, height, mipLevel, 0, block.data()))
        block.clear();
    return block;
}

// mono is the object under construction: never null nor bound from managed code, refused when it is.
void Internal_Create(Managed* mono, int32_t width, int32_t height, ovrinengine::TextureFormat format,
                     ManagedBoolean mipmap, ManagedBoolean linear, intptr_t nativeTex)
{
    if (mono == nullptr)
        ScriptingThrowNullReference(nullptr);
    if (ScriptingObjectGetInstanceID(Wrapper(mono)) != 0)
        ScriptingThrowArgumentFormat("The texture is bound to an engine object already.");
    Texture2D* texture = NewTexture2DObject(0, kMemBaseObject);
    if (!texture->InitTexture(width, height, static_cast<int>(format), mipmap ? kTextureInitMipMaps : 0, 1,
                              nativeTex))
    {
        Object::DeleteObject(texture);
        ScriptingThrowOvrinException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear ? 0 : 1);
    CreateScriptingWrapperFor(Wrapper(mono), texture);
    // Made from code: uploaded now.
    texture->AfterLoad(4);
}

void Apply(Managed* texture, ManagedBoolean updateMipmaps, ManagedBoolean makeNoLongerReadable)
{
    Readable(texture).Apply(updateMipmaps, makeNoLongerReadable);
}

Managed* get_whiteTexture()
{
    return ManagedAs<Managed>(ObjectToScriptingWrapper(Texture2D::GetWhiteTexture()));
}

ovrinengine::TextureFormat get_format(Managed* texture)
{
    return static_cast<ovrinengine::TextureFormat>(Self<Texture2D>(texture).GetTextureFormat());
}

int32_t get_mipmapCount(Managed* texture)
{
    return Self<Texture2D>(texture).CountDataMipmaps();
}

Color GetPixel(Managed* texture, int32_t x, int32_t y)
{
    return ToManaged(Readable(texture).GetPixel(0, x, y));
}

Color GetPixelBilinear(Managed* texture, float u, float v)
{
    return ToManaged(Readable(texture).GetPixelBilinear(0, u, v));
}

ArrayOf<Color>* GetPixels(Managed* texture, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          int32_t mipLevel)
{
    const std::vector<ColorRGBAf> block =
        ReadBlock(Readable(texture), x, y, blockWidth, blockHeight, mipLevel);
    ArrayOf<Color>* colours = ArrayOf<Color>::New(int32_t(block.size()));
    std::copy(block.begin(), block.end(), reinterpret_cast<ColorRGBAf*>(colours->Data()));
    return colours;
}

// The reads' floats are bytes over 255 (so within 0..1): rounding gives each byte back exactly.
uint8_t ReadByte(float channel)
{
    return static_cast<uint8_t>(channel * 255.0f + 0.5f);
}

ArrayOf<Color32>* GetPixels32(Managed* texture, int32_t mipLevel)
{
    Texture2D& self = Readable(texture);
    const std::vector<ColorRGBAf> level = ReadBlock(self, 0, 0, LevelSide(self.GetDataWidth(), mipLevel),
                                                    LevelSide(self.GetDataHeight(), mipLevel), mipLevel);
    ArrayOf<Color32>* colours = ArrayOf<Color32>::New(int32_t(level.size()));
    for (size_t i = 0; i < level.size(); ++i)
        colours->Data()[i] = std::bit_cast<Color32>(ColorRGBA32(ReadByte(level[i].r), ReadByte(level[i].g),
                                                                ReadByte(level[i].b), ReadByte(level[i].a)));
    return colours;
}

void INTERNAL_CALL_SetPixel(Managed* texture, int32_t x, int32_t y, Color* colour)
{
    Readable(texture).SetPixels(x, y, 1, 1, 1, reinterpret_cast<const ColorRGBAf*>(colour), 0, 0);
}

void SetPixels(Managed* texture, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
               ArrayOf<Color>* colours, int32_t mipLevel)
{
    Texture2D& self = Readable(texture);
    const int32_t count = colours != nullptr ? int32_t(colours->Length()) : 0;
    self.SetPixels(x, y, blockWidth, blockHeight, count,
                   colours != nullptr ? reinterpret_cast<const ColorRGBAf*>(colours->Data()) : nullptr,
                   mipLevel, 0);
}

void SetPixels32(Managed* texture, ArrayOf<Color32>* colours, int32_t mipLevel)
{
    Texture2D& self = Readable(texture);
    const int32_t width = LevelSide(self.GetDataWidth(), mipLevel),
                  height = LevelSide(self.GetDataHeight(), mipLevel);
    // Only the level's colours are converted: the rest of a longer array is never read.
    const int64_t length = colours != nullptr ? int64_t(colours->Length()) : 0;
    std::vector<ColorRGBAf> level(size_t(std::min(length, int64_t(width) * height)));
    for (size_t i = 0; i < level.size(); ++i)
    {
        const Color32& c = colours->Data()[i];
        level[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    self.SetPixels(0, 0, width, height, int32_t(level.size()), level.data(), mipLevel, 0);
}

bool Resize(Managed* texture, int32_t width, int32_t height, ovrinengine::TextureFormat format,
            ManagedBoolean hasMipMap)
{
    return Self<Texture2D>(texture).Resize(width, height, static_cast<int>(format), hasMipMap);
}

bool Internal_ResizeWH(Managed* texture, int32_t width, int32_t height)
{
    Texture2D& self = Self<Texture2D>(texture);
    return self.Resize(width, height, self.GetTextureFormat(), self.HasMipMap());
}

void INTERNAL_CALL_ReadPixels(Managed* texture, ovrinengine::Rect* source, int32_t destX, int32_t destY,
                              ManagedBoolean recalculateMipMaps)
{
    Texture2D& self = Readable(texture);
    if (!IsScreenReadAllowed())
        ScriptingThrowFormatted(
            "System.Security", "SecurityException",
            "Reading from the screen is not allowed when you have used a downloaded texture "
            "without proper crossdomain.xml authorization");
    GfxDevice* device = CurrentGfxDevice();
    const bool flipRows = device != nullptr && device->GetInvertProjectionMatrix();
    const Rectf rect = std::bit_cast<Rectf>(*source);
    self.ReadPixels(0, TruncateToInt32(rect.x), TruncateToInt32(rect.y), TruncateToInt32(rect.width),
                    TruncateToInt32(rect.height), destX, destY, flipRows, recalculateMipMaps);
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_Create>(&Internal_Create),
    Bind<Managed::Calls::Apply>(&Apply),
    Bind<Managed::Calls::get_whiteTexture>(&get_whiteTexture),
    Bind<Managed::Calls::get_format>(&get_format),
    Bind<Managed::Calls::get_mipmapCount>(&get_mipmapCount),
    Bind<Managed::Calls::GetPixel>(&GetPixel),
    Bind<Managed::Calls::GetPixelBilinear>(&GetPixelBilinear),
    Bind<Managed::Calls::GetPixels>(&GetPixels),
    Bind<Managed::Calls::GetPixels32>(&GetPixels32),
    Bind<Managed::Calls::INTERNAL_CALL_SetPixel>(&INTERNAL_CALL_SetPixel),
    Bind<Managed::Calls::SetPixels>(&SetPixels),
    Bind<Managed::Calls::SetPixels32>(&SetPixels32),
    Bind<Managed::Calls::Resize>(&Resize),
    Bind<Managed::Calls::Internal_ResizeWH>(&Internal_ResizeWH),
    Bind<Managed::Calls::INTERNAL_CALL_ReadPixels>(&INTERNAL_CALL_ReadPixels),
};
}
