#pragma once
// What both message targets share: the runtime started once, the class an input picks, a decode
// that may fail only as the wire rules say, and the check that whatever decodes re-encodes to
// bytes that decode to the same again.

#include "Game/Msg/MessageTypes.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The runtime's start-up and its metadata stay for the process in the collector's heap, which the
// leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace msgfuzz
{
// Bodies that reach the decoders are at most this long.
constexpr size_t kMaxBody = 51200;

inline void StartRuntime()
{
    tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    tavrec::vm::Runtime::ExpectAssemblies({"Assembly-CSharp"});
}

inline const msg::wire::MessageLayout& PickClass(uint8_t first, uint8_t second)
{
    return *msg::kAllMessageTypes[(size_t{first} << 8 | second) % msg::kAllMessageTypes.size()].layout;
}

inline tavrec::vm::Ref<tavrec::vm::ArrayOf<uint8_t>> Bytes(const uint8_t* data, size_t size)
{
    auto bytes = tavrec::vm::ArrayOf<uint8_t>::New(static_cast<int32_t>(size));
    if (size != 0)
        std::memcpy(bytes->Data(), data, size);
    return bytes;
}

// Only the failures the wire rules name may leave a decoder: "" when it returns, else the
// failure's class.
template <class DecodeCall>
std::string Failure(const DecodeCall& decode)
{
    try
    {
        decode();
        return "";
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        std::string name = reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name;
        if (name != "IOException" && name != "EndOfStreamException" && name != "InvalidOperationException" &&
            name != "NotImplementedException" && name != "OverflowException")
            std::abort();
        return name;
    }
}

inline bool Decode(const uint8_t* data, size_t size, TavrecObjectHeader* instance, const msg::wire::MessageLayout& layout)
{
    return Failure([&] { msg::wire::MessageCoder::DecodeBuffer(Bytes(data, size), instance, layout); }).empty();
}

inline std::string Encoded(TavrecObjectHeader* instance, const msg::wire::MessageLayout& layout)
{
    auto* bytes = static_cast<tavrec::vm::ArrayOf<uint8_t>*>(msg::wire::MessageCoder::EncodeToBytes(instance, layout));
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

// The class's decoder of bytes in memory and the decoder of other streams agree: the same failure
// at the same position, or instances that encode the same.
inline void CheckDecodersAgree(const uint8_t* data, size_t size, const msg::wire::MessageLayout& layout)
{
    using tavrec::vm::New;
    using tavrec::vm::corlib::MemoryStream;
    TavrecObjectHeader* inPlace = layout.create();
    TavrecObjectHeader* streamed = layout.create();
    tavrec::vm::Ref<MemoryStream> first = New<MemoryStream>(Bytes(data, size));
    tavrec::vm::Ref<MemoryStream> second = New<MemoryStream>(Bytes(data, size));
    std::string failure = Failure([&] { msg::wire::MessageCoder::Decode(first, inPlace, layout); });
    if (Failure([&] { msg::wire::MessageCoder::DecodeFromStream(second, streamed, layout, false); }) != failure ||
        first->_position != second->_position || (failure.empty() && Encoded(inPlace, layout) != Encoded(streamed, layout)))
        std::abort();
}

// What decoded re-encodes; those bytes decode to an instance that encodes the same.
inline void CheckRoundTrip(TavrecObjectHeader* instance, const msg::wire::MessageLayout& layout)
{
    std::string first = Encoded(instance, layout);
    TavrecObjectHeader* again = layout.create();
    if (!Decode(reinterpret_cast<const uint8_t*>(first.data()), first.size(), again, layout) || Encoded(again, layout) != first)
        std::abort();
}
}
