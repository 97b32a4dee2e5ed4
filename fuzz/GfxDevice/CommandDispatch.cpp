// Arbitrary bytes replayed as a command stream over the recording device, as a corrupted stream
// would arrive: replaying stops with its error, never reads past the stream, and every command the
// device sees had its whole payload inside the stream.

#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// The recording device's dynamic chunk, kept between inputs: a batch may ask for up to 65,536
// vertices, and a fresh block of that size per input (mapped, faulted in and unmapped again)
// took most of the run.
std::vector<uint8_t> s_ChunkVertices;
std::vector<uint16_t> s_ChunkIndices;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Streams that fail say so in the log; the console would take a write per input.
    SetPrintfHook(fuzzinput::Quiet);
    // A copy of exactly the input's size, so that the sanitizer sees any read past the stream.
    std::vector<uint8_t> bytes(data, data + size);
    CommandRingBuffer view;
    view.InitOverMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ovrintest::FakeGfxDevice device;
    device.dynamicVBO.vertices.swap(s_ChunkVertices);
    device.dynamicVBO.indices.swap(s_ChunkIndices);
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
    device.dynamicVBO.vertices.swap(s_ChunkVertices);
    device.dynamicVBO.indices.swap(s_ChunkIndices);
    return 0;
}
