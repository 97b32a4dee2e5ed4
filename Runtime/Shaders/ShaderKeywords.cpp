// The keyword registry and the global keyword set.

#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
// Hands out keyword indices from one registry, made on first use, and keeps sets of them as bits
// in two 32-bit words. GetOrCreate goes through TheKeywordRegistry, so the first lookup also
// registers the built-in names in the order of this array: SPOT gets 0 and HDR_LIGHT_PREPASS_ON
// gets 18. The global set is separate state that Destroy leaves as it is, so its bits past the
// built-ins may stand for other keywords once the registry has been made again.
const char* const kBuiltinShaderKeywords[] = {
    "SPOT",           "DIRECTIONAL",        "DIRECTIONAL_COOKIE",    "POINT",          "POINT_COOKIE",
    "SHADOWS_OFF",    "SHADOWS_DEPTH",      "SHADOWS_SCREEN",        "SHADOWS_CUBE",   "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",       "LIGHTMAP_ON",    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON",     "SOFTPARTICLES_ON",      "HDR_LIGHT_PREPASS_ON"};

struct KeywordRegistry
{
    std::map<std::string, int, std::less<>> indices;
    // Names refused for want of an index, each reported once.
    std::set<std::string, std::less<>> refused;
};

std::unique_ptr<KeywordRegistry> s_Keywords;

KeywordRegistry& TheKeywordRegistry()
{
    ShaderKeywordMap::Initialize();
    return *s_Keywords;
}

bool IsKeywordIndexInSet(int index)
{
    return index >= 0 && index < kMaxShaderKeywords;
}
}

void ShaderKeywordSet::Enable(int index)
{
    // Index 64, which GetOrCreate returns for a refused name, stops here; without the test it
    // would write m_Words[2], past the array. Index 37 goes to word 1, bit 5 (37 >> 5 is 1, 37 &
    // 31 is 5).
    if (IsKeywordIndexInSet(index))
        m_Words[index >> 5] |= 1u << (index & 31);
}

void ShaderKeywordSet::Disable(int index)
{
    if (IsKeywordIndexInSet(index))
        m_Words[index >> 5] &= ~(1u << (index & 31));
}

bool ShaderKeywordSet::IsEnabled(int index) const
{
    return IsKeywordIndexInSet(index) && (m_Words[index >> 5] >> (index & 31) & 1) != 0;
}

void ShaderKeywordSet::SetMask(uint64_t mask)
{
    m_Words[0] = static_cast<uint32_t>(mask);
    m_Words[1] = static_cast<uint32_t>(mask >> 32);
}

ShaderKeywordSet& ShaderKeywordSet::operator|=(const ShaderKeywordSet& other)
{
    m_Words[0] |= other.m_Words[0];
    m_Words[1] |= other.m_Words[1];
    return *this;
}

int ShaderKeywordMap::GetOrCreate(std::string_view name)
{
    KeywordRegistry& keywords = TheKeywordRegistry();
    const auto found = keywords.indices.find(name);
    if (found != keywords.indices.end())
        return found->second;
    // Entries are not removed singly, so the size is the next free index.
    const int count = static_cast<int>(keywords.indices.size());
    if (count < kMaxShaderKeywords)
    {
        keywords.indices.emplace(std::string(name), count);
        return count;
    }
    // Without a message the keyword would just never take effect, and the wrong variant be drawn.
    if (keywords.refused.emplace(std::string(name)).second)
        ErrorStringFormat("Maximum number (%d) of shader keywords exceeded, keyword '%.*s' will be ignored.",
                          kMaxShaderKeywords, static_cast<int>(name.size()), name.data());
    return kMaxShaderKeywords;
}

void ShaderKeywordMap::Initialize()
{
    if (s_Keywords != nullptr)
        return;
    // Set before the loop: GetOrCreate calls Initialize again, and the non-null pointer is what
    // ends that recursion.
    s_Keywords = std::make_unique<KeywordRegistry>();
    for (const char* keyword : kBuiltinShaderKeywords)
        GetOrCreate(keyword);
}

void ShaderKeywordMap::Destroy()
{
    s_Keywords.reset();
}

int ShaderKeywordMap::Count()
{
    return s_Keywords != nullptr ? static_cast<int>(s_Keywords->indices.size()) : 0;
}

ShaderKeywordSet& GlobalShaderKeywords()
{
    static ShaderKeywordSet keywords;
    return keywords;
}
