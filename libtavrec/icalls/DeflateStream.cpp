#include "libtavrec/icalls/DeflateStream.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace tavrec::icalls::DeflateStream
{
struct ZStream
{
    z_stream* stream;
    uint8_t* buffer;
    Callback callback;
    intptr_t userHandle;
    bool compress;
    bool endReached;
};

namespace
{
constexpr int kGzipWindowBits = 31;
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;

void* Allocate(void*, unsigned items, unsigned size)
{
    return std::calloc(items, size);
}

void Release(void*, void* address)
{
    std::free(address);
}

void ResetOutput(ZStream* stream)
{
    stream->stream->next_out = stream->buffer;
    stream->stream->avail_out = kBufferSize;
}

// Hands the bytes in the buffer to the callback; false when it fails.
bool DrainOutput(ZStream* stream)
{
    const int32_t pending = kBufferSize - int32_t(stream->stream->avail_out);
    if (pending == 0)
        return true;
    const int32_t taken = stream->callback(stream->buffer, pending, stream->userHandle);
    ResetOutput(stream);
    return taken >= 0;
}
}

ZStream* CreateZStream(bool compress, bool gzip, Callback callback, intptr_t userHandle)
{
    if (callback == nullptr)
        return nullptr;
    auto* state = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
    if (state == nullptr)
        return nullptr;
    state->zalloc = &Allocate;
    state->zfree = &Release;
    const int windowBits = gzip ? kGzipWindowBits : kRawWindowBits;
    const int status = compress ? deflateInit2(state, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, kMemoryLevel, Z_DEFAULT_STRATEGY)
                                : inflateInit2(state, windowBits);
    auto* stream = status == Z_OK ? static_cast<ZStream*>(std::calloc(1, sizeof(ZStream))) : nullptr;
    auto* buffer = stream != nullptr ? static_cast<uint8_t*>(std::malloc(kBufferSize)) : nullptr;
    if (buffer == nullptr)
    {
        if (status == Z_OK)
            compress ? deflateEnd(state) : inflateEnd(state);
        std::free(stream);
        std::free(state);
        return nullptr;
    }
    stream->stream = state;
    stream->buffer = buffer;
    stream->callback = callback;
    stream->userHandle = userHandle;
    stream->compress = compress;
    return stream;
}

int32_t CloseZStream(ZStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    int32_t result = 0;
    z_stream* state = stream->stream;
    if (stream->compress)
    {
        if (state->total_in != 0)
        {
            if (state->avail_out == 0)
                ResetOutput(stream);
            // Every round has output space and no input is left, so zlib always makes progress here:
            // any status but Z_OK ends the loop (Z_BUF_ERROR too, which would otherwise spin).
            for (;;)
            {
                const int status = deflate(state, Z_FINISH);
                result = DrainOutput(stream) ? 0 : kCallbackFailed;
                if (status == Z_STREAM_END || result != 0)
                    break;
                if (status != Z_OK)
                {
                    result = status;
                    break;
                }
            }
        }
        deflateEnd(state);
    }
    else
    {
        inflateEnd(state);
    }
    std::free(stream->buffer);
    std::free(state);
    std::free(stream);
    return result;
}

int32_t ReadZStream(ZStream* stream, uint8_t* destination, int32_t length)
{
    if (stream == nullptr || destination == nullptr || length < 0 || stream->compress)
        return kBadArgument;
    if (stream->endReached)
        return 0;
    z_stream* state = stream->stream;
    state->next_out = destination;
    state->avail_out = uInt(length);
    bool sourceEnded = false;
    bool dataEnded = false;
    while (state->avail_out > 0 && !dataEnded)
    {
        if (state->avail_in == 0 && !sourceEnded)
        {
            const int32_t got = stream->callback(stream->buffer, kBufferSize, stream->userHandle);
            if (got < 1)
            {
                sourceEnded = true;
            }
            else
            {
                state->next_in = stream->buffer;
                state->avail_in = uInt(got > kBufferSize ? kBufferSize : got);
            }
        }
        // Even after the source ended, zlib may still hold decoded bytes that did not fit before;
        // once it can make no progress (Z_BUF_ERROR, zlib's "not fatal"), the data has ended: a cut
        // stream gives what it holds, as a source that ends does. With input and output space left
        // zlib always progresses, so there Z_BUF_ERROR is returned as it is, like every error (which
        // zlib repeats on every later call: corrupt data stays an error, it never turns into an end).
        const uInt spaceBefore = state->avail_out;
        const int status = inflate(state, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END)
            dataEnded = true;
        else if (status != Z_OK && status != Z_BUF_ERROR)
            return status;
        else if (sourceEnded && (status == Z_BUF_ERROR || state->avail_out == spaceBefore))
            dataEnded = true;
        else if (status == Z_BUF_ERROR)
            return status;
    }
    stream->endReached = dataEnded;
    return length - int32_t(state->avail_out);
}

int32_t WriteZStream(ZStream* stream, const uint8_t* source, int32_t length)
{
    if (stream == nullptr || source == nullptr || length < 0 || !stream->compress)
        return kBadArgument;
    if (stream->endReached)
        return kCallbackFailed;
    if (length == 0)
        return 0;
    z_stream* state = stream->stream;
    state->next_in = const_cast<Bytef*>(source);
    state->avail_in = uInt(length);
    int32_t result = length;
    while (state->avail_in > 0)
    {
        if (state->avail_out == 0)
            ResetOutput(stream);
        const int status = deflate(state, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
        {
            result = status;
            break;
        }
        if (state->avail_out == 0 && !DrainOutput(stream))
        {
            result = kCallbackFailed;
            break;
        }
    }
    // The caller's bytes are its own again: input a failed write left must not be read later by
    // a flush or the close, from a buffer that may be gone by then.
    state->next_in = nullptr;
    state->avail_in = 0;
    return result;
}

int32_t FlushZStream(ZStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    if (!stream->compress)
        return 0;
    z_stream* state = stream->stream;
    if (state->avail_out == 0)
        ResetOutput(stream);
    // A partial flush can produce more than one buffer. Z_BUF_ERROR is zlib's "no progress
    // possible", not fatal: nothing was left to flush (a second flush in a row, or the pending bytes
    // ended with the last full buffer), which is success, not an error for the managed stream.
    for (;;)
    {
        const int status = deflate(state, Z_PARTIAL_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return status;
        const bool full = state->avail_out == 0;
        if (!DrainOutput(stream))
            return kCallbackFailed;
        if (!full)
            return 0;
    }
}

const void* FindFunction(const char* name)
{
    struct Entry
    {
        const char* name;
        const void* function;
    };
    static const Entry kEntries[] = {
        {"CreateZStream", reinterpret_cast<const void*>(&CreateZStream)},
        {"CloseZStream", reinterpret_cast<const void*>(&CloseZStream)},
        {"ReadZStream", reinterpret_cast<const void*>(&ReadZStream)},
        {"WriteZStream", reinterpret_cast<const void*>(&WriteZStream)},
        {"Flush", reinterpret_cast<const void*>(&FlushZStream)},
    };
    for (const Entry& entry : kEntries)
        if (name != nullptr && std::strcmp(entry.name, name) == 0)
            return entry.function;
    return nullptr;
}
}
