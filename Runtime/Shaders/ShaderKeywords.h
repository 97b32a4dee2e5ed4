#pragma once
// Shader keywords: names that select program variants, each given a small index once, so that a set
// of enabled keywords is one 64-bit mask and choosing a variant is a mask comparison. The first 19
// indices are the engine's own keywords, registered when the map is made. Main thread only.

#include <cstdint>
#include <string_view>

inline constexpr int kMaxShaderKeywords = 64;

// Bit i stands for keyword index i; indices of 64 or more change nothing.
class ShaderKeywordSet
{
public:
    void Enable(int index);
    void Disable(int index);
    bool IsEnabled(int index) const;
    void Reset() { m_Words[0] = m_Words[1] = 0; }

    // Bits 0-31 and 32-63 as one mask.
    uint64_t GetMask() const { return static_cast<uint64_t>(m_Words[1]) << 32 | m_Words[0]; }
    void SetMask(uint64_t mask);
    // The keywords of both sets.
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other);
    bool operator==(const ShaderKeywordSet& other) const { return GetMask() == other.GetMask(); }

private:
    uint32_t m_Words[2] = {0, 0};
};

class ShaderKeywordMap
{
public:
    // The keyword's index, adding a new name (case-sensitive) while fewer than 64 exist. A new name
    // past those gets 64, which no set holds, and an error naming it, once per name. Makes the map
    // with the built-ins first when there is none.
    static int GetOrCreate(std::string_view name);
    // Makes the map with the 19 built-ins when there is none.
    static void Initialize();
    // Frees every entry and the map (shader system shutdown); the next GetOrCreate starts again.
    static void Destroy();
    // How many keywords exist; 0 without a map.
    static int Count();
};

// The keywords enabled for the current draw; a material adds its own for the duration of a pass.
ShaderKeywordSet& GlobalShaderKeywords();
