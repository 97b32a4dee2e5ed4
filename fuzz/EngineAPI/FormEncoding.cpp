// The form escaping over arbitrary bytes, against a decoder written here: URL encoding and the
// header words' quoted-printable text must give back the input, and only printable ASCII outside
// their forbidden sets may stand unescaped.

#include "Managed/Engine/Assets/WWWForm.h"
#include "fuzz/Support/FuzzInput.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::"
           "MetadataCache::\n";
}

namespace
{
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;

// The transcoder needs only the script runtime: the engine's start-up linked the player's areas,
// whose coverage counters libFuzzer cleared and scanned around every input.
void Start()
{
    tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    tavrec::vm::Runtime::ExpectAssemblies({"OvrinEngine"});
}

int HexValue(uint8_t digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// Escapes are escape byte and two digits; the space byte is a space.
std::string Decode(ArrayOf<uint8_t>* encoded, uint8_t escape, uint8_t space, const char* forbidden)
{
    std::string decoded;
    const uint8_t* bytes = encoded->Data();
    const int32_t length = encoded->Length();
    for (int32_t i = 0; i < length; ++i)
    {
        const uint8_t b = bytes[i];
        fuzzinput::Require(b > 32 && b < 127);
        if (b == escape)
        {
            fuzzinput::Require(i + 2 < length);
            const int high = HexValue(bytes[i + 1]), low = HexValue(bytes[i + 2]);
            fuzzinput::Require(high >= 0 && low >= 0);
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
        else if (b == space)
            decoded.push_back(' ');
        else
        {
            fuzzinput::Require(std::strchr(forbidden, b) == nullptr);
            decoded.push_back(static_cast<char>(b));
        }
    }
    return decoded;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (Start(), true);
    (void)s_Started;
    Ref<ArrayOf<uint8_t>> input = ArrayOf<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(input->Data(), data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);
    const auto urlEncoded = ovrinengine::WWWTranscoder::URLEncode(input);
    fuzzinput::Require(Decode(urlEncoded.Get(), '%', '+', "@&;:<>=?\"'/\\!#+$,{}|^[]`") == original);
    const auto qpEncoded =
        ovrinengine::WWWTranscoder::Encode(input, '=', '_', ovrinengine::WWWTranscoder::qpForbidden, true);
    fuzzinput::Require(Decode(qpEncoded.Get(), '=', '_', "&;?\"'%+") == original);
    return 0;
}
