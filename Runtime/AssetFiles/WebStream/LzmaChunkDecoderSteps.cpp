// The chunk decoder's set-up of its state and its steps over the coded bytes. Apart from reading the
// header, which compares the stated sizes with their limits, the decoder compares only table sizes
// and the dictionary's and the output's positions.

#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/AssetFiles/WebStream/LzmaAllocation.h"

#include <algorithm>
#include <cstring>

namespace
{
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
}

void LzmaChunkDecoder::InitializeState()
{
    LzmaDec_Init(&m_Decoder);
    // What the decoder's first step would do (the state it would set up), done here at once.
    ResetProbabilities(m_Decoder.probs, m_Decoder.numProbs);
    for (UInt32& rep : m_Decoder.reps)
        rep = 1;
    m_Decoder.state = 0;
    m_Decoder.needInitState = 0;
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
    // The fuzz build compiles the packaged decoder without the address checks: the bytes it is given
    // to read are checked before it runs, the bytes it wrote after.
    CheckAddressable(data, *length);
    // The read length and the status go to the decoder through the caller's and the member's
    // addresses: a local whose address is taken costs every step a frame of its own under the
    // address sanitizer.
    const SRes result = LzmaDec_DecodeToDic(&m_Decoder, std::min(m_Decoder.dicBufSize, start + capacity), data, length,
                                            LZMA_FINISH_ANY, &m_StepStatus);
    *output = m_Decoder.dic + start;
    *produced = static_cast<uint32_t>(m_Decoder.dicPos - start);
    CheckAddressable(*output, *produced);
    // The decoder asks for input only once it has read all it was given and stopped short of the limit.
    *inputUsedUp = m_StepStatus == LZMA_STATUS_NEEDS_MORE_INPUT;
    return result == SZ_OK;
}

bool LzmaChunkDecoder::GrowDictionary()
{
    const size_t size = std::min<size_t>(m_Decoder.prop.dicSize, 2 * m_Decoder.dicBufSize);
    Byte* grown = static_cast<Byte*>(LzmaGrowForStreams(m_Decoder.dic, m_Decoder.dicPos, size));
    if (grown == nullptr)
        return false;
    m_Decoder.dic = grown;
    m_Decoder.dicBufSize = size;
    return true;
}
