// Two bodies of any bytes merged into one instance of the class the first two bytes pick; the
// third and fourth give the first body's length. A failed first body leaves what it read, which
// the second merges into.
// Slow per input by nature (about twenty thousand a second): two bodies decode into a managed
// instance, a failing one with a managed exception, and the result is encoded, decoded and encoded
// again.

#include "fuzz/Msg/MsgFuzzBodies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    msgfuzz::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size - 4 > 2 * msgfuzz::kMaxBody)
        return 0;
    const auto& layout = msgfuzz::PickClass(data[0], data[1]);
    size_t bodies = size - 4;
    size_t first = std::min<size_t>(size_t{data[2]} << 8 | data[3], bodies);
    TavrecObjectHeader* instance = layout.create();
    bool whole = msgfuzz::Decode(data + 4, first, instance, layout);
    whole = msgfuzz::Decode(data + 4 + first, bodies - first, instance, layout) && whole;
    msgfuzz::CheckRoundTrip(instance, layout);
    (void)whole;
    return 0;
}
