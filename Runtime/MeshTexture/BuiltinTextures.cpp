#include "Runtime/MeshTexture/BuiltinTextures.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/LightAttenuation.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/MeshTexture/Texture3D.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr unsigned kBuiltinHideFlags = 13;

// The instance IDs of what was made; the getters resolve them, loading nothing.
struct BuiltinTextureIDs
{
    bool created = false;
    int flatNormal = 0, white = 0, black = 0, randomRotation = 0, red = 0, grey = 0, ramp = 0;
    int radialFalloff = 0, falloffLookup = 0, ditherMask = 0, default2DObject = 0, default3DObject = 0;
    int defaultCubeObject = 0;
    TextureID default2D = 0, default3D = 0, defaultCube = 0;
};
BuiltinTextureIDs s_Builtins;

template <class T> T* Find(int instanceID)
{
    return instanceID != 0 ? ObjectCast<T>(Object::FindByInstanceIDUnlocked(instanceID)) : nullptr;
}

void StoreRGBA(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// A hidden 2D texture, every texel of level 0 written row by row from the bottom, then uploaded.
template <class Texel>
Texture2D* CreateBuiltinTexture2D(int width, int height, int format, bool mipMaps, Texel texel)
{
    Texture2D* texture = Texture2D::CreateHiddenTexture();
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(width, height, format, mipMaps ? kTextureInitMipMaps : 0, 1, 0);
    texture->GetSettings().m_Aniso = 0;
    const int bytes = GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < height && data != nullptr; ++y)
        for (int x = 0; x < width; ++x)
            texel(data + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytes), x, y, width, height);
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataKeepMips();
    return texture;
}

Texture2D* CreateBuiltinColor(bool mipMaps, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, mipMaps,
                                  [=](uint8_t* texel, int, int, int, int) { StoreRGBA(texel, r, g, b, a); });
}

void ClampAndApply(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
}

int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// (c, -s; s, c) of a random angle, each mapped from [-1, 1] to a byte.
void RandomRotationTexel(BuiltinRandom& random, uint8_t* texel)
{
    const uint32_t bits = random.Next() & 0x7FFFFFu;
    const float angle = 2.0f * float(M_PI) * float(bits) * 1.1920930e-07f;
    const float c = std::cos(angle), s = std::sin(angle);
    const auto toByte = [](float v)
    {
        const float unit = 0.5f * v + 0.5f;
        return unit > 1.0f ? uint8_t(255) : uint8_t(unsigned(std::max(0.0f, unit) * 255.0f + 0.5f));
    };
    StoreRGBA(texel, toByte(c), toByte(-s), toByte(s), toByte(c));
}

// One (U, sign U; V, sign V; W, sign W) per face: the axes of x, y and the face's own.
struct CubeFaceAxes
{
    int u, v, w;
    float signU, signV, signW;
};
constexpr CubeFaceAxes kCubeFaceAxes[6] = {
    {2, 1, 0, -1, -1, +1}, {2, 1, 0, +1, -1, -1}, {0, 2, 1, +1, +1, +1},
    {0, 2, 1, +1, -1, -1}, {0, 1, 2, +1, -1, +1}, {0, 1, 2, -1, -1, -1},
};

// Every texel of every face of the cube's level 0, given its direction.
template <class Texel> void FillCubemapByDirection(Cubemap& cube, Texel texel)
{
    const int edge = cube.GetDataWidth();
    const int bytes = GetBytesFromTextureFormat(cube.GetTextureFormat());
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* data = cube.GetRawImageData(face);
        if (data == nullptr)
            return;
        const CubeFaceAxes& axes = kCubeFaceAxes[face];
        for (int y = 0; y < edge; ++y)
            for (int x = 0; x < edge; ++x)
            {
                float direction[3];
                direction[axes.u] = axes.signU * (2.0f * float(x) / float(edge) - 1.0f);
                direction[axes.v] = axes.signV * (2.0f * float(y) / float(edge) - 1.0f);
                direction[axes.w] = axes.signW;
                texel(data + (size_t(y) * size_t(edge) + size_t(x)) * size_t(bytes), direction);
            }
    }
}

// The texels of a volume's top level, slice by slice, rows from the bottom.
template <class Texel> Texture3D* CreateBuiltinTexture3D(int width, int height, int depth, int format, Texel texel)
{
    Texture3D* texture = NewTexture3DObject(0);
    if (texture == nullptr || !texture->InitTexture(width, height, depth, format, false))
        return texture;
    const int bytes = GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetData();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texel(data + ((size_t(z) * size_t(height) + size_t(y)) * size_t(width) + size_t(x)) * size_t(bytes), x,
                      y, z, width, height, depth);
    return texture;
}

// Slice s of 16 holds the texels whose order in the table is below s (above 15 - s in the upper
// half), so slice 0 is empty and slice 15 full.
Texture3D* CreateDitherMaskTexture()
{
    constexpr uint8_t kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    Texture3D* texture = CreateBuiltinTexture3D(4, 4, 16, kTexFormatAlpha8,
                                                [&](uint8_t* texel, int x, int y, int z, int, int, int)
                                                {
                                                    const int order = kOrder[x + 4 * y];
                                                    const bool on = z < 8 ? order < z : order >= 15 - z;
                                                    *texel = on ? 255 : 0;
                                                });
    if (texture == nullptr)
        return nullptr;
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_Aniso = 0;
    texture->UploadTexture(false);
    return texture;
}

const uint8_t kMidGrey = 128;

void StoreMidGrey(uint8_t* texel)
{
    StoreRGBA(texel, kMidGrey, kMidGrey, kMidGrey, kMidGrey);
}

// A built-in environment bound to a texture (or to none), with its texel size.
void BindBuiltin(GfxDevice& device, int index, const Texture* texture)
{
    Fragmora::BuiltinTexEnv& environment = device.GetBuiltinParamValues().textures[index];
    environment.textureID = texture != nullptr ? texture->GetTextureID() : 0;
    environment.dimension = texture != nullptr ? texture->GetDimension() : 5;
    if (texture == nullptr)
        return;
    const int vector = FindBuiltinShaderVector(std::string(BuiltinTextureName(index)) + "_TexelSize");
    if (vector < 0)
        return;
    const float width = float(texture->GetGLWidth()), height = float(texture->GetGLHeight());
    device.GetBuiltinParamValues().vectors[vector] = Vector4f(1.0f / width, 1.0f / height, width, height);
}
}

Texture2D* Texture2D::CreateHiddenTexture()
{
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    if (texture != nullptr)
        texture->SetHideFlags(kBuiltinHideFlags);
    return texture;
}

Texture2D* CreateBuiltinTexture2D(int width, int height, int format, bool mipMaps, BuiltinTexelFill texel)
{
    return CreateBuiltinTexture2D<BuiltinTexelFill>(width, height, format, mipMaps, texel);
}

void CreateBuiltinTextures()
{
    // Without a device there is nothing to set up yet; the first call with one makes them.
    if (s_Builtins.created || CurrentGfxDevice() == nullptr)
        return;
    s_Builtins.created = true;
    s_Builtins.flatNormal = IDOf(CreateBuiltinColor(false, 127, 127, 255, 127));
    s_Builtins.white = IDOf(CreateBuiltinColor(false, 255, 255, 255, 255));
    s_Builtins.black = IDOf(CreateBuiltinColor(false, 0, 0, 0, 0));
    BuiltinRandom random;
    s_Builtins.randomRotation = IDOf(CreateBuiltinTexture2D(
        16, 16, kTexFormatRGBA32, false, [&](uint8_t* texel, int, int, int, int) { RandomRotationTexel(random, texel); }));
    s_Builtins.red = IDOf(CreateBuiltinColor(true, 255, 0, 0, 0));
    s_Builtins.grey = IDOf(CreateBuiltinColor(false, 127, 127, 127, 127));

    Texture2D* ramp = CreateBuiltinTexture2D(256, 2, kTexFormatRGBA32, false,
                                             [](uint8_t* texel, int x, int, int, int)
                                             {
                                                 const uint8_t v = uint8_t(x);
                                                 StoreRGBA(texel, v, v, v, v);
                                             });
    ClampAndApply(ramp);
    s_Builtins.ramp = IDOf(ramp);

    Texture2D* radial = CreateBuiltinTexture2D(64, 64, kTexFormatAlpha8, false,
                                               [](uint8_t* texel, int x, int y, int, int)
                                               {
                                                   const float dx = float(x - 32) / 32.0f, dy = float(y - 32) / 32.0f;
                                                   const float r2 = dx * dx + dy * dy;
                                                   *texel = r2 > 1.0f ? 0 : uint8_t(int((1.0f - r2) * 255.0f + 0.5f));
                                               });
    ClampAndApply(radial);
    s_Builtins.radialFalloff = IDOf(radial);

    const bool sixteenBit = GetGraphicsCaps().supportsTextureFormat[kTexFormatAlpha16];
    Texture2D* lookup = CreateBuiltinTexture2D(1024, 1, sixteenBit ? kTexFormatAlpha16 : kTexFormatAlpha8, false,
                                               [&](uint8_t* texel, int x, int, int, int)
                                               {
                                                   const float value = ComputeLightAttenuation(float(x) / 1024.0f);
                                                   if (sixteenBit)
                                                   {
                                                       const uint16_t stored = uint16_t(int(value * 65535.0f + 0.5f));
                                                       std::memcpy(texel, &stored, 2);
                                                   }
                                                   else
                                                       *texel = uint8_t(int(value * 255.0f + 0.5f));
                                               });
    ClampAndApply(lookup);
    s_Builtins.falloffLookup = IDOf(lookup);

    Texture2D* default2D = CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, false,
                                                  [](uint8_t* texel, int, int, int, int) { StoreMidGrey(texel); });
    s_Builtins.default2D = default2D != nullptr ? default2D->GetTextureID() : 0;
    s_Builtins.default2DObject = IDOf(default2D);

    if (GetGraphicsCaps().has3DTexture)
    {
        Texture3D* default3D = CreateBuiltinTexture3D(1, 1, 1, kTexFormatRGBA32,
                                                      [](uint8_t* texel, int, int, int, int, int, int) { StoreMidGrey(texel); });
        if (default3D != nullptr)
        {
            default3D->UploadTexture(false);
            s_Builtins.default3D = default3D->GetTextureID();
        }
        s_Builtins.default3DObject = IDOf(default3D);
        s_Builtins.ditherMask = IDOf(CreateDitherMaskTexture());
    }

    Cubemap* cube = NewCubemapObject(0);
    if (cube != nullptr && cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, 0))
    {
        FillCubemapByDirection(*cube, [](uint8_t* texel, const float*) { StoreMidGrey(texel); });
        cube->UpdateImageDataKeepMips();
        cube->SetWrapMode(1);
        cube->ApplySettings();
        s_Builtins.defaultCube = cube->GetTextureID();
    }
    s_Builtins.defaultCubeObject = IDOf(cube);
}

void DestroyBuiltinTextures()
{
    const BuiltinTextureIDs made = s_Builtins;
    s_Builtins = BuiltinTextureIDs();
    for (int id : {made.flatNormal, made.white, made.black, made.randomRotation, made.red, made.grey, made.ramp,
                   made.radialFalloff, made.falloffLookup, made.ditherMask, made.default2DObject, made.default3DObject,
                   made.defaultCubeObject})
        if (Object* object = Find<Object>(id))
            Object::DeleteObject(object);
}

void AssignBuiltinTexturesToDevice()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    Texture2D* black = Find<Texture2D>(s_Builtins.black);
    Texture2D* grey = Find<Texture2D>(s_Builtins.grey);
    Texture2D* ramp = Find<Texture2D>(s_Builtins.ramp);
    // In the order of the device's built-in texture names.
    const Texture* bindings[kBuiltinTextureCount] = {
        Find<Texture2D>(s_Builtins.white), black, Find<Texture2D>(s_Builtins.red), grey, grey, ramp, ramp,
        Find<Texture2D>(s_Builtins.flatNormal), black, black, black, black, Find<Texture3D>(s_Builtins.ditherMask),
        Find<Texture2D>(s_Builtins.randomRotation)};
    for (int index = 0; index < kBuiltinTextureCount; ++index)
        BindBuiltin(*device, index, bindings[index]);
}

TextureID GetDefaultTextureIdForDimension(int dimension)
{
    switch (dimension)
    {
    case 2:
    case 5:
        return s_Builtins.default2D;
    case 3:
        return s_Builtins.default3D;
    case 4:
        return s_Builtins.defaultCube;
    default:
        return 0;
    }
}

TextureID GetBlackTextureID()
{
    const Texture2D* black = Texture2D::GetBlackTexture();
    return black != nullptr ? black->GetTextureID() : 0;
}

Texture2D* Texture2D::GetWhiteTexture()
{
    return Find<Texture2D>(s_Builtins.white);
}

Texture2D* Texture2D::GetBlackTexture()
{
    return Find<Texture2D>(s_Builtins.black);
}

Texture2D* Texture2D::GetBuiltinRadialFalloffTexture()
{
    return Find<Texture2D>(s_Builtins.radialFalloff);
}

Texture2D* Texture2D::GetBuiltinFalloffLookupTexture()
{
    return Find<Texture2D>(s_Builtins.falloffLookup);
}
