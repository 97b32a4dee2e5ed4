#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

#include "Runtime/AssetFiles/WebStream/LzmaAllocation.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
void* AllocProbabilitiesCallback(void*, size_t size)
{
    return LzmaAllocProbabilities(size);
}

void FreeProbabilitiesCallback(void*, void* address)
{
    LzmaFreeProbabilities(address);
}

// The decoder allocates only its probability table through this; the dictionary is ours.
ISzAlloc g_ProbabilityAllocator = {&AllocProbabilitiesCallback, &FreeProbabilitiesCallback};

// The least dictionary the format knows: most short bodies never grow it. A power of two, so
// that doubling reaches the cached size exactly.
constexpr size_t kFirstDictionarySize = 4096;

uint64_t ReadLittleEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(ReadLittleEndian64(bytes) & 0xFFFFFFFFu);
}
}

LzmaChunkDecoder::LzmaChunkDecoder()
{
    LzmaDec_Construct(&m_Decoder);
}

LzmaChunkDecoder::~LzmaChunkDecoder()
{
    Release();
}

std::string LzmaChunkDecoder::Begin(const uint8_t* data, uint32_t length, uint32_t levelBodySize)
{
    if (length < kLzmaHeaderSize)
        return FormatLogMessage("Invalid Ovrin Web File (LZMA header to short, got %d, needed %d).",
                                int(length), int(kLzmaHeaderSize));

    // Only the low 32 bits of the stated size count. An unknown size (all 64 bits set) takes the
    // size the stream header promises; a stated size must fit it.
    const bool unknownSize = ReadLittleEndian64(data + LZMA_PROPS_SIZE) == UINT64_MAX;
    const uint32_t expected = unknownSize ? levelBodySize : ReadLittleEndian32(data + LZMA_PROPS_SIZE);
    if (expected == 0 && unknownSize)
        return "Invalid Ovrin Web File (LZMA body of unknown size).";
    if (levelBodySize != 0 && expected > levelBodySize)
        return FormatLogMessage("Invalid Ovrin Web File (LZMA body size %u exceeds the stream's %u bytes).",
                                expected, levelBodySize);

    // The dictionary is sized from the properties; a body smaller than it can never reach back that
    // far, so a larger one is cut: to the cached size when it is at least that and the body fits
    // (the cached buffer serves it), else to the body.
    uint8_t properties[LZMA_PROPS_SIZE];
    std::memcpy(properties, data, LZMA_PROPS_SIZE);
    const uint32_t dictionary = uint32_t(properties[1]) | uint32_t(properties[2]) << 8 |
                                uint32_t(properties[3]) << 16 | uint32_t(properties[4]) << 24;
    const uint64_t dictionaryLimit =
        dictionary >= kCachedLzmaDictionarySize ? std::max<uint64_t>(expected, kCachedLzmaDictionarySize) : expected;
    if (dictionary > dictionaryLimit)
    {
        const uint32_t cut = static_cast<uint32_t>(dictionaryLimit);
        for (int i = 0; i < 4; ++i)
            properties[1 + i] = static_cast<uint8_t>(cut >> (8 * i));
    }

    // Only the probabilities now: the dictionary starts small (in the kept buffer when it is free,
    // which costs nothing to take) and grows as output fills it.
    SRes result = LzmaDec_AllocateProbs(&m_Decoder, properties, LZMA_PROPS_SIZE, &g_ProbabilityAllocator);
    if (result == SZ_OK)
    {
        const size_t fullSize = m_Decoder.prop.dicSize;
        const size_t firstSize = fullSize == kCachedLzmaDictionarySize ? fullSize : std::min(fullSize, kFirstDictionarySize);
        m_Decoder.dic = static_cast<Byte*>(LzmaAllocForStreams(firstSize));
        m_Decoder.dicBufSize = firstSize;
        if (m_Decoder.dic == nullptr)
        {
            LzmaDec_FreeProbs(&m_Decoder, &g_ProbabilityAllocator);
            result = SZ_ERROR_MEM;
        }
    }
    if (result != SZ_OK)
        return FormatLogMessage(
            "Invalid Ovrin Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
            result, data[0], data[1], data[2], data[3], data[4]);
    InitializeState();
    m_ExpectedSize = expected;
    m_DecodedSize = 0;
    m_Active = true;
    return {};
}

void LzmaChunkDecoder::Release()
{
    if (m_Active)
    {
        LzmaDec_FreeProbs(&m_Decoder, &g_ProbabilityAllocator);
        LzmaFreeForStreams(m_Decoder.dic);
        m_Decoder.dic = nullptr;
        m_Active = false;
    }
}
