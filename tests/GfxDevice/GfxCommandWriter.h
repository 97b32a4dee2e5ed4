#pragma once
// Writes commands into a command stream the way the client lays them out: the id, then each
// payload item at 4-byte alignment.

#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"

#include <cstdint>

namespace ovrintest
{
template <class... Items> void WriteCommand(CommandRingBuffer& stream, int32_t command, const Items&... items)
{
    stream.WriteValue(command);
    (stream.WriteValue(items), ...);
}

struct Floats4Item
{
    float values[4];
};
struct Ints4Item
{
    int32_t values[4];
};
struct Floats16Item
{
    float values[16];
};
} // namespace ovrintest
