// Fuzzes Base64 decoding of UTF-16 units: no read past the input, output never longer than three
// quarters of the units, and decoded bytes come back unchanged through an encoder.

#include "libtavrec/icalls/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavrec::icalls;

namespace
{
std::u16string Encode(const std::vector<uint8_t>& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string text;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const uint32_t group = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text.push_back(char16_t(alphabet[group >> 18]));
        text.push_back(char16_t(alphabet[(group >> 12) & 63]));
        text.push_back(i + 1 < bytes.size() ? char16_t(alphabet[(group >> 6) & 63]) : u'=');
        text.push_back(i + 2 < bytes.size() ? char16_t(alphabet[group & 63]) : u'=');
    }
    return text;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Units from byte pairs, and a second reading with one byte per unit (mostly ASCII).
    const size_t count = size / 2;
    auto* units = static_cast<char16_t*>(std::malloc(count * sizeof(char16_t) + 1));
    for (size_t i = 0; i < count; ++i)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    std::u16string narrow(data, data + size);
    for (const std::u16string& text : {std::u16string(units, count), narrow})
    {
        std::vector<uint8_t> bytes;
        if (DecodeBase64(text.data(), int32_t(text.size()), (size & 1) != 0, bytes) != Base64Error::None)
        {
            if (!bytes.empty())
                std::abort();
            continue;
        }
        if (bytes.size() * 4 > text.size() * 3)
            std::abort();
        const std::u16string encoded = Encode(bytes);
        std::vector<uint8_t> again;
        if (!encoded.empty() &&
            (DecodeBase64(encoded.data(), int32_t(encoded.size()), false, again) != Base64Error::None || again != bytes))
            std::abort();
    }
    std::free(units);
    return 0;
}
