// Vertex data read from arbitrary bytes: no input may crash, allocate beyond its bytes, or leave a
// layout that reads past the buffer; what it wrote must read back to the same layout and bytes.

#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Read(VertexData& data, const uint8_t* bytes, size_t size)
{
    MemoryCacheReader cacher(bytes, size);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, size);
    data.Transfer(transfer);
    transfer.GetCachedReader().End();
}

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
    Read(data, bytes, size);
    if (data.GetDataSize() > size)
        std::abort();
    volatile uint32_t sink = TouchEveryChannel(data);
    (void)sink;

    std::vector<uint8_t> written;
    {
        MemoryCacheWriter cacher(written);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(cacher);
        data.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    VertexData back;
    Read(back, written.data(), written.size());
    if (back.GetDataSize() != data.GetDataSize() || back.GetChannelMask() != data.GetChannelMask() ||
        std::memcmp(back.GetChannels(), data.GetChannels(), sizeof(ChannelInfo) * kVertexChannelCount) != 0 ||
        std::memcmp(back.GetStreams(), data.GetStreams(), sizeof(StreamInfo) * kVertexStreamCount) != 0 ||
        (data.GetDataSize() != 0 && std::memcmp(back.GetDataPointer(), data.GetDataPointer(), data.GetDataSize()) != 0))
        std::abort();
    return 0;
}
