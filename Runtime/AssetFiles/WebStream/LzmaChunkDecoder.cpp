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

// The decoder's probabilities are 11-bit fractions (of 2048) and start at one half.
constexpr unsigned kLzmaProbabilityHalf = 1024;

// Every probability starts at one half. The decoder's own first step sets them one by one;
// doubling copies of the first few are many times quicker on the large tables of many literal
// contexts (lc + lp up to 12: 6 MB, set again for every stream).
void ResetProbabilities(CLzmaProb* probabilities, size_t count)
{
    constexpr size_t kSeed = 64;
    const size_t seeded = std::min(count, kSeed);
    for (size_t i = 0; i < seeded; ++i)
        probabilities[i] = CLzmaProb(kLzmaProbabilityHalf);
    for (size_t done = seeded; done < count;)
    {
        const size_t copied = std::min(done, count - done);
        std::memcpy(probabilities + done, probabilities, copied * sizeof(CLzmaProb));
        done += copied;
    }
}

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

    // Only the probabilities now: the dictionary starts small (or as the cached buffer, which costs
    // nothing to take) and grows as output fills it.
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
    LzmaDec_Init(&m_Decoder);
    // What the decoder's first step would do (the state it would set up), done here at once.
    ResetProbabilities(m_Decoder.probs, m_Decoder.numProbs);
    for (UInt32& rep : m_Decoder.reps)
        rep = 1;
    m_Decoder.state = 0;
    m_Decoder.needInitState = 0;
    m_ExpectedSize = expected;
    m_DecodedSize = 0;
    m_Active = true;
    return {};
}

bool LzmaChunkDecoder::Step(const uint8_t* data, size_t* length, const uint8_t** output, uint32_t* produced,
                            bool* inputUsedUp)
{
    *inputUsedUp = false;
    // Finishing "anywhere" even on the last step: whatever follows the expected size (an end marker
    // or not) is never decoded, so the result cannot depend on where the input was cut.
    const SizeT capacity = std::min(kLzmaOutputStepSize, m_ExpectedSize - m_DecodedSize);
    // Called with no input too: a match cut by the previous step's output limit still has bytes.
    if (capacity == 0)
    {
        *length = 0;
        *produced = 0;
        return true;
    }
    if (m_Decoder.dicPos == m_Decoder.dicBufSize)
    {
        // Until the dictionary has its stated size nothing has wrapped: it grows in place of wrapping.
        if (m_Decoder.dicBufSize < m_Decoder.prop.dicSize)
        {
            if (!GrowDictionary())
                return false;
        }
        else
            m_Decoder.dicPos = 0;
    }
    const SizeT start = m_Decoder.dicPos;
    SizeT read = *length;
    ELzmaStatus status;
    const SRes result = LzmaDec_DecodeToDic(&m_Decoder, std::min(m_Decoder.dicBufSize, start + capacity), data, &read,
                                            LZMA_FINISH_ANY, &status);
    *length = read;
    *output = m_Decoder.dic + start;
    *produced = static_cast<uint32_t>(m_Decoder.dicPos - start);
    // The decoder asks for input only once it has read all it was given and stopped short of the limit.
    *inputUsedUp = status == LZMA_STATUS_NEEDS_MORE_INPUT;
    return result == SZ_OK;
}

bool LzmaChunkDecoder::GrowDictionary()
{
    const size_t size = std::min<size_t>(m_Decoder.prop.dicSize, 2 * m_Decoder.dicBufSize);
    Byte* grown = static_cast<Byte*>(LzmaAllocForStreams(size));
    if (grown == nullptr)
        return false;
    std::memcpy(grown, m_Decoder.dic, m_Decoder.dicPos);
    LzmaFreeForStreams(m_Decoder.dic);
    m_Decoder.dic = grown;
    m_Decoder.dicBufSize = size;
    return true;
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
