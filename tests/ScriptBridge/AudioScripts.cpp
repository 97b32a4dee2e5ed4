/*
 * Supplies the callbacks the clip tests bind: readers that fill, scale or throw, and a seek
 * handler, with counters that show when the engine called them.
 */
#include "tests/ScriptBridge/AudioScripts.tav.h"

#include "libtavrec/vm/Exception.h"

namespace bridgetest
{
void PCMFeed::Fill(ArrayRef<float> data)
{
    ++reads;
    for (int32_t i = 0; i < data->Length(); ++i)
        data->Data()[i] = level;
}
void PCMFeed::Double(ArrayRef<float> data)
{
    // Works in place, so a reader before it must have filled the buffer.
    for (int32_t i = 0; i < data->Length(); ++i)
        data->Data()[i] *= 2.0f;
}
void PCMFeed::Throw(ArrayRef<float>)
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("reader failed"));
}
void PCMFeed::Seek(int32_t position)
{
    ++seeks;
    lastPosition = position;
}
}
