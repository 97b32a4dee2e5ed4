/*
 * Keeps the process's texture table behind one mutex, and its single capabilities record, which
 * that mutex does not cover. Each map call is atomic alone, but a Query followed by an Update is
 * not.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <mutex>
#include <unordered_map>

namespace
{
// Textures are created on the device's thread but looked up from resource code as well.
std::mutex s_Lock;
// Built on first use; callers hold s_Lock while they use the reference.
std::unordered_map<TextureID, intptr_t>& Map()
{
    static std::unordered_map<TextureID, intptr_t> map;
    return map;
}
}

void TextureIdMap::Update(TextureID texture, intptr_t native)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    Map()[texture] = native;
}

void TextureIdMap::Remove(TextureID texture)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    Map().erase(texture);
}

void TextureIdMap::Clear()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    Map().clear();
}

intptr_t TextureIdMap::Query(TextureID texture)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    auto found = Map().find(texture);
    // A stored 0 reads the same as a missing ID.
    return found != Map().end() ? found->second : 0;
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps caps;
    return caps;
}
