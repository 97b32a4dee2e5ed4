// Vertex data read from arbitrary bytes: no input may crash, allocate beyond its bytes, or leave a
// layout that reads past the buffer; what it wrote must read back to the same layout and bytes.

#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/MeshTexture/TransferBytes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Touches the last byte of every channel of every vertex, so a layout past the buffer shows.
uint32_t TouchEveryChannel(const VertexData& data)
{
    uint32_t sum = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        const ChannelInfo& channel = data.GetChannel(c);
        const size_t lastByte = size_t(GetVertexChannelFormatSize(channel.format)) * channel.dimension - 1;
        for (StrideIterator<uint8_t> it = data.MakeStrideIterator<uint8_t>(c), end = data.GetChannelEnd<uint8_t>(c);
             !(it == end); ++it)
            sum += (&*it)[lastByte];
    }
    return sum;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool started = [] {
        RunRuntimeInitEntries();
        return true;
    }();
    (void)started;
    SetPrintfHook(DiscardConsoleOutput);

    VertexData data;
    ReadFromBytes(data, bytes, size);
    if (data.GetDataSize() > size)
        std::abort();
    volatile uint32_t sink = TouchEveryChannel(data);
    (void)sink;

    const std::vector<uint8_t> written = WriteToBytes(data);
    VertexData back;
    ReadFromBytes(back, written.data(), written.size());
    if (back.GetDataSize() != data.GetDataSize() || back.GetChannelMask() != data.GetChannelMask() ||
        std::memcmp(back.GetChannels(), data.GetChannels(), sizeof(ChannelInfo) * kVertexChannelCount) != 0 ||
        std::memcmp(back.GetStreams(), data.GetStreams(), sizeof(StreamInfo) * kVertexStreamCount) != 0 ||
        (data.GetDataSize() != 0 && std::memcmp(back.GetDataPointer(), data.GetDataPointer(), data.GetDataSize()) != 0))
        std::abort();
    return 0;
}
