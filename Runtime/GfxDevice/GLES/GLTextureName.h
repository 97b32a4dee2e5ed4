#pragma once
// The GL texture name behind a device texture ID, which both OpenGL ES devices keep in the map.

#include "Runtime/GfxDevice/TextureIdMap.h"

inline unsigned GLTextureName(TextureID texture)
{
    return static_cast<unsigned>(TextureIdMap::Query(texture));
}
