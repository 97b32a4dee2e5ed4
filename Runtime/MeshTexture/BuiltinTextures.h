#pragma once
// The small textures the engine makes for itself the first time rendering is set up: constant
// colours, a ramp, a flat normal map, random rotations, light falloff tables, one default texture
// per dimension and a dither-pattern volume. They are hidden, never saved, and live until
// shutdown; materials find them under fixed global names with their "_TexelSize" vectors.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Math/XorShift128.h"

#include <cstdint>

// Makes the textures once there is a device; later calls do nothing until they are destroyed.
void CreateBuiltinTextures();
void DestroyBuiltinTextures();
// Binds them to the current device's built-in texture environments and texel-size vectors.
void AssignBuiltinTexturesToDevice();
// The default texture of a texture dimension (2 and 5 the 2D one, 3 the volume, 4 the cube); 0
// for other dimensions, before creation, and for the volume without 3D texture support.
TextureID GetDefaultTextureIdForDimension(int dimension);
TextureID GetBlackTextureID();

// The 2D ones are reached through Texture2D::GetWhiteTexture and its siblings.

// A hidden 2D texture, every texel of level 0 written by texel(pointer, x, y, width, height) row by
// row from the bottom, then uploaded: the built-in textures and the GUI clip mask.
class Texture2D;
using BuiltinTexelFill = void (*)(uint8_t* texel, int x, int y, int width, int height);
Texture2D* CreateBuiltinTexture2D(int width, int height, int format, bool mipMaps, BuiltinTexelFill texel);

// The xorshift128 generator of the random-rotation texture, in the state seed 0 gives.
struct BuiltinRandom : XorShift128
{
};
