// Programs and the keyword choice of their variants.

#include "Runtime/Shaders/Fragmora/Program.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <bit>
#include <climits>

namespace Fragmora
{
namespace
{
// Keeps a program's variants and their keyword masks in two parallel arrays and picks one variant
// per requested keyword set. AddSubProgram fills both arrays and drops remembered choices;
// FindSubProgram scores the masks through ChooseVariant and remembers the result. The channel
// functions work over all variants instead, since any of them may be chosen later. In the scoring,
// this cost makes one unrequested keyword outweigh up to fifteen matched ones.
constexpr int kExtraKeywordCost = 16;

// The keyword mask of a name, 0 when the keyword table is full.
uint64_t KeywordBit(const char* name)
{
    // An index outside 0 to 63 has no bit in the mask, and shifting by 64 or more would be
    // undefined.
    const int index = ShaderKeywordMap::GetOrCreate(name);
    return index >= 0 && index < 64 ? uint64_t(1) << index : 0;
}
} // namespace

void DestroySubProgramThroughDevice(SubProgram* variant)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->DestroySubProgram(variant);
    else
    {
        // The device is gone (shutdown): nothing can still be drawing with the variant.
        variant->DestroyParameterTables();
        // The program pointer is read from the variant, so the variant has to go last.
        delete variant->program;
        delete variant;
    }
}

// A requested keyword the variant lacks merely earns no point. For requested 0b011, masks 0b001,
// 0b011 and 0b111 score 1, 2 and 2 - 16 = -14, so the second wins. Ties keep the earliest variant,
// which makes the order of adding matter; a count of 0 gives -1.
int ChooseVariant(const uint64_t* variantKeywords, int count, uint64_t requested)
{
    int best = -1;
    int bestScore = INT_MIN;
    for (int i = 0; i < count; ++i)
    {
        const uint64_t keywords = variantKeywords[i];
        const int score = std::popcount(keywords & requested) - kExtraKeywordCost * std::popcount(keywords & ~requested);
        if (score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

Program::Program(int expectedVariants, int programType) : m_ProgramType(programType)
{
    // A negative count cast to size_t would ask for an enormous reservation.
    if (expectedVariants > 0)
    {
        m_Variants.reserve(static_cast<size_t>(expectedVariants));
        m_VariantKeywords.reserve(static_cast<size_t>(expectedVariants));
    }
}

Program::~Program()
{
    for (SubProgram* variant : m_Variants)
        DestroySubProgramThroughDevice(variant);
}

// Takes ownership: a refused variant is destroyed before the call returns, so the caller must not
// touch the pointer afterwards.
void Program::AddSubProgram(SubProgram* variant, uint64_t keywords)
{
    if (variant == nullptr)
        return;
    m_VariantAdded = true;
    // The unknown renderer (tools, tests) keeps every variant it is given.
    const bool keepAny = CurrentRendererKind() == kRendererUnknown;
    if (keepAny || (variant->program != nullptr && variant->program->IsSupported()))
    {
        m_Variants.push_back(variant);
        m_VariantKeywords.push_back(keywords);
        m_SelectionCache.clear(); // a new variant may win sets chosen before it
        m_HasLastSelection = false;
        return;
    }
    // One refused variant makes IsUsable false for the whole program, even if others were kept.
    m_VariantFailed = true;
    DestroySubProgramThroughDevice(variant);
}

bool Program::IsUsable() const
{
    return (m_VariantAdded || m_GpuProgramID != -1) && !m_VariantFailed;
}

SubProgram* Program::FindSubProgram(uint64_t requested, bool& outNew)
{
    outNew = false;
    if (m_GpuProgramID == -1 && m_Variants.empty())
        return nullptr;
    // The flag is needed because 0 is a valid requested set and null a valid choice, so neither
    // can mark an empty memory.
    if (m_HasLastSelection && requested == m_LastRequested)
        return m_LastChosen;
    auto cached = m_SelectionCache.find(requested);
    SubProgram* chosen = nullptr;
    if (cached != m_SelectionCache.end())
        chosen = cached->second;
    else
    {
        ++m_SelectionsComputed;
        const int best = ChooseVariant(m_VariantKeywords.data(), GetVariantCount(), requested);
        chosen = best >= 0 ? m_Variants[best] : nullptr;
        m_SelectionCache.emplace(requested, chosen);
    }
    m_LastRequested = requested;
    m_LastChosen = chosen;
    m_HasLastSelection = true;
    return chosen;
}

// Also refreshes the shadow flag. The mask is the union over the variants, so one vertex layout
// can feed whichever is chosen.
uint32_t Program::GetChannelMask()
{
    DetectShadowVariants();
    uint32_t mask = 0;
    for (const SubProgram* variant : m_Variants)
        mask |= variant->channels.sourceMask;
    return mask;
}

void BindChannelsForTexGen(VertexChannelAssigns& channels, int texGen, int index)
{
    constexpr int kChannelNormal = 1, kChannelFirstUV = 3;
    constexpr int kTargetNormal = 3, kTargetTexCoord0 = 5, kTexCoordTargets = 8;
    // Modes 1, 4 and 5 read the normal, mode 2 binds nothing, and the rest feed the first UV to
    // the texture's own target: index 3 gives 5 + 3 = 8. Indices from 8 up are skipped.
    if (texGen == 1 || texGen == 4 || texGen == 5)
        channels.Bind(kChannelNormal, kTargetNormal);
    else if (texGen != 2 && index < kTexCoordTargets)
        channels.Bind(kChannelFirstUV, kTargetTexCoord0 + index);
}

void BindSubProgramTextureChannels(const SubProgram& variant, VertexChannelAssigns& channels,
                                   const DevicePropertySheet& sheet)
{
    const GpuProgramParameters* table = variant.parameters[0];
    if (table == nullptr)
        return;
    const auto& textures = table->GetTextureParams();
    // The position in the table, not the name ID, selects the texture coordinate target.
    for (int i = 0; i < static_cast<int>(textures.size()); ++i)
    {
        int dimension = 0, texGen = 0;
        sheet.LookupTexGenAndDimension(textures[i].nameID, dimension, texGen);
        BindChannelsForTexGen(channels, texGen, i);
    }
}

void Program::BindTextureChannels(VertexChannelAssigns& channels, const DevicePropertySheet& sheet) const
{
    for (const SubProgram* variant : m_Variants)
        BindSubProgramTextureChannels(*variant, channels, sheet);
}

void Program::DetectShadowVariants()
{
    // Looked up once, on the first call, and reused by every program.
    static const uint64_t kShadowKeywords =
        KeywordBit("SHADOWS_DEPTH") | KeywordBit("SHADOWS_SCREEN") | KeywordBit("SHADOWS_CUBE");
    m_HasShadowVariants = false;
    for (uint64_t keywords : m_VariantKeywords)
        if ((keywords & kShadowKeywords) != 0)
            m_HasShadowVariants = true;
}
} // namespace Fragmora
