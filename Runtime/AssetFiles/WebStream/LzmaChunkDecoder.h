#pragma once
// LZMA decoding of a body that arrives in pieces: the 13-byte header (5 property bytes, a
// little-endian 64-bit uncompressed size), then the coded bytes in any chunking. The output never
// depends on how the input was cut, and nothing past the expected size is decoded. The dictionary
// grows with the output actually decoded up to its stated size, so a short body that promises
// much allocates little.

#include <lzma/LzmaDec.h>

#include <cstdint>
#include <string>

inline constexpr uint32_t kLzmaHeaderSize = 13;
inline constexpr uint32_t kLzmaOutputStepSize = 262144;

class LzmaChunkDecoder
{
public:
    LzmaChunkDecoder();
    ~LzmaChunkDecoder();
    LzmaChunkDecoder(const LzmaChunkDecoder&) = delete;
    LzmaChunkDecoder& operator=(const LzmaChunkDecoder&) = delete;

    // Reads the header from the first length bytes and allocates the decoder. levelBodySize is the
    // body size the stream header promises (0 when it names none): it stands in for an unknown size
    // (all FF) and bounds a stated one. Answers the error text, empty on success.
    std::string Begin(const uint8_t* data, uint32_t length, uint32_t levelBodySize);
    bool IsActive() const { return m_Active; }
    uint32_t ExpectedSize() const { return m_ExpectedSize; }
    uint32_t DecodedSize() const { return m_DecodedSize; }

    // Decodes length coded bytes in steps of at most 262,144 output bytes and hands each step to
    // store(bytes, count), which answers whether it kept them. False on a decoder error or a refused step.
    template <typename Store> bool Decode(const uint8_t* data, size_t length, Store&& store);

    // Frees the decoder state and its dictionary; repeating it is harmless.
    void Release();
    // Bytes the dictionary holds now (for tests).
    size_t DictionaryCapacity() const { return m_Active ? m_Decoder.dicBufSize : 0; }

private:
    // One step over [data, data + *length): on return *length is what was read, *produced what was
    // decoded, at *output inside the dictionary (valid until the next step). *inputUsedUp tells that
    // every byte was read and nothing more decodes without further input.
    bool Step(const uint8_t* data, size_t* length, const uint8_t** output, uint32_t* produced, bool* inputUsedUp);
    // Doubles the full dictionary, keeping what it holds, up to the stated size.
    bool GrowDictionary();
    // Sets the state the decoder's first step would set up (every probability at one half, the
    // repeat distances, the state machine), at once and faster.
    void InitializeState();

    bool m_Active = false;
    CLzmaDec m_Decoder;
    // What the decoder reported at the end of the last step.
    ELzmaStatus m_StepStatus = LZMA_STATUS_NOT_SPECIFIED;
    uint32_t m_ExpectedSize = 0;
    uint32_t m_DecodedSize = 0;
};

template <typename Store> bool LzmaChunkDecoder::Decode(const uint8_t* data, size_t length, Store&& store)
{
    size_t consumed = 0;
    for (;;)
    {
        size_t read = length - consumed;
        const uint8_t* output = nullptr;
        uint32_t produced = 0;
        bool inputUsedUp = false;
        if (!Step(data + consumed, &read, &output, &produced, &inputUsedUp))
            return false;
        if (produced == 0)
            return true;
        if (!store(output, produced))
            return false;
        m_DecodedSize += produced;
        consumed += read;
        // Another step would only retry what just ran short of input: on pieces of a few bytes
        // that retry is most of the decoding.
        if (inputUsedUp)
            return true;
    }
}
