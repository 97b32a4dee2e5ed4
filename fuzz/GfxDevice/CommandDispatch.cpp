// Arbitrary bytes replayed as a command stream over the recording device, as a corrupted stream
// would arrive: replaying stops with its error, never reads past the stream, and every command the
// device sees had its whole payload inside the stream.

#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that the sanitizer sees any read past the stream.
    std::vector<uint8_t> bytes(data, data + size);
    CommandRingBuffer view;
    view.InitOverMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ovrintest::FakeGfxDevice device;
    GfxDeviceWorker worker(4, &view);
    worker.Start(&device, false);
    // Arbitrary bytes cannot name records of this process.
    worker.SetAcceptsAddresses(false);
    int commands = 0;
    while (!worker.HasQuit() && worker.RunCommand(view))
        ++commands;
    if (view.ReadCursor().pos > bytes.size())
        std::abort();
    // A stream that ends without a quit command is a broken stream.
    if (!worker.HasQuit() && worker.IsDeviceValid())
        std::abort();
    (void)commands;
    return 0;
}
