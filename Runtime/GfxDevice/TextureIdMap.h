#pragma once
// The process-wide map from texture ID to the device's native texture (a GL texture name, a
// texture record or an adopted native texture). Values are pointer-wide.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace TextureIdMap
{
// Inserts the pair, or replaces the value an ID already has.
void Update(TextureID texture, intptr_t native);
void Remove(TextureID texture);
// The stored value, or 0.
intptr_t Query(TextureID texture);
// Every entry gone: the native textures died with their context.
void Clear();
}
