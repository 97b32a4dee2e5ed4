// The shader tag table, render queue names and light mode names.

#include "Runtime/Shaders/Fragmora/ShaderTags.h"

#include "Runtime/Shaders/Fragmora/AsciiText.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Fragmora
{
namespace
{
// Ordering with ASCII case folded makes "Queue" and "QUEUE" the same map key, so both spellings
// get one id.
struct FoldedLess
{
    bool operator()(const std::string& a, const std::string& b) const { return CompareAsciiFolded(a, b) < 0; }
};

struct TagTable
{
    std::map<std::string, ShaderTagID, FoldedLess> ids;
    // Points at the keys inside ids. Map nodes do not move when others are inserted, so the
    // pointers hold until the map is cleared.
    std::vector<const std::string*> texts; // by id
};

TagTable& Tags()
{
    static TagTable table;
    return table;
}

// Indexed by LightMode value: FindLightMode returns the position as the mode, so the order must
// match the enum.
const char* const kLightModeNames[kLightModeCount] = {"ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",
                                                      "FORWARDBASE", "FORWARDADD",   "PREPASSBASE",  "PREPASSFINAL",
                                                      "SHADOWCASTER", "SHADOWCOLLECTOR"};
}

ShaderTagID GetShaderTagID(const char* text)
{
    TagTable& table = Tags();
    // The candidate id is the current size. When the text is already present, emplace changes
    // nothing and the stored id comes back, so ids stay dense and index texts directly.
    const auto [entry, added] = table.ids.emplace(text, static_cast<ShaderTagID>(table.texts.size()));
    if (added)
        table.texts.push_back(&entry->first);
    return entry->second;
}

std::string GetShaderTagString(ShaderTagID id)
{
    const TagTable& table = Tags();
    if (id < 0 || static_cast<size_t>(id) >= table.texts.size())
        return "<unknown tag>";
    return *table.texts[id];
}

void ClearShaderTags()
{
    // The pointers go before the keys they refer to. Ids handed out earlier mean nothing
    // afterwards, since numbering restarts.
    Tags().texts.clear();
    Tags().ids.clear();
}

bool ParseRenderQueue(const char* text, int32_t& value)
{
    static const struct
    {
        const char* name;
        int32_t base;
    } kQueues[] = {{"BACKGROUND", kQueueBackground},
                   {"GEOMETRY", kQueueGeometry},
                   {"ALPHATEST", kQueueAlphaTest},
                   {"TRANSPARENT", kQueueTransparent},
                   {"OVERLAY", kQueueOverlay}};
    const std::string upper = UpperAscii(text);
    for (const auto& queue : kQueues)
    {
        const size_t length = std::strlen(queue.name);
        // A text shorter than the name compares unequal here, so the code below may step past the
        // full name.
        if (upper.compare(0, length, queue.name) != 0)
            continue;
        if (upper.size() == length)
        {
            value = queue.base;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        errno = 0;
        // For "Transparent+1" the rest is "+1", which gives 3000 + 1 = 3001. With no number after
        // the name, as in "GeometryX", end stays at rest and the queue is refused.
        const long offset = std::strtol(rest, &end, 10);
        // An offset past the 32-bit range is no queue (strtol would clamp it silently).
        if (end != rest && errno == 0 && offset >= INT32_MIN - static_cast<long>(queue.base) &&
            offset <= INT32_MAX - static_cast<long>(queue.base))
        {
            value = static_cast<int32_t>(queue.base + offset);
            return true;
        }
    }
    return false;
}

int FindLightMode(const char* text)
{
    for (int mode = 0; mode < kLightModeCount; ++mode)
        if (CompareAsciiFolded(text, kLightModeNames[mode]) == 0)
            return mode;
    return -1;
}

const char* LightModeName(int mode)
{
    return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : nullptr;
}
}
