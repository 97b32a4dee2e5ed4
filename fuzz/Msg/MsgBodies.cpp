// One body of any bytes into the class its first two bytes pick, read by both decoders.
// Slow per input by nature (about fifteen thousand a second): both decoders read the body into
// managed instances, most bodies fail with a managed exception (its stack trace captured, the
// stack unwound), and what decodes is encoded, decoded and encoded again.

#include "fuzz/Msg/MsgFuzzBodies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    msgfuzz::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size - 2 > msgfuzz::kMaxBody)
        return 0;
    const auto& layout = msgfuzz::PickClass(data[0], data[1]);
    TavrecObjectHeader* instance = layout.create();
    if (msgfuzz::Decode(data + 2, size - 2, instance, layout))
        msgfuzz::CheckRoundTrip(instance, layout);
    msgfuzz::CheckDecodersAgree(data + 2, size - 2, layout);
    return 0;
}
