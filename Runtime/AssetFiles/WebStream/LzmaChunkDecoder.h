#pragma once
// LZMA decoding of a body that arrives in pieces: the 13-byte header (5 property bytes, a
// little-endian 64-bit uncompressed size), then the coded bytes in any chunking. The output never
// depends on how the input was cut, and nothing past the expected size is decoded.

#include <lzma/LzmaDec.h>

#include <cstdint>
#include <memory>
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

    // Frees the decoder state and the output buffer; repeating it is harmless.
    void Release();

private:
    // One step over [data, data + *length): on return *length is what was read, the answer what was produced.
    bool Step(const uint8_t* data, size_t* length, uint32_t* produced);

    bool m_Active = false;
    CLzmaDec m_Decoder;
    uint32_t m_ExpectedSize = 0;
    uint32_t m_DecodedSize = 0;
    std::unique_ptr<uint8_t[]> m_Output;
};

template <typename Store> bool LzmaChunkDecoder::Decode(const uint8_t* data, size_t length, Store&& store)
{
    size_t consumed = 0;
    for (;;)
    {
        size_t read = length - consumed;
        uint32_t produced = 0;
        if (!Step(data + consumed, &read, &produced))
            return false;
        if (produced == 0)
            return true;
        if (!store(m_Output.get(), produced))
            return false;
        m_DecodedSize += produced;
        consumed += read;
    }
}
