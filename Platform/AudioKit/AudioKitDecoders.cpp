// Byte sources (memory, file regions, the user's file callbacks) and the decoders over them: our WAV
// reader, libvorbisfile, libmpg123 and libopenmpt.

#include "Platform/AudioKit/AudioKitInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace audiokit
{
namespace
{
// ---- Byte sources.
class MemorySource final : public ByteSource
{
public:
    MemorySource(const uint8_t* data, size_t size, bool copy) : ByteSource(size)
    {
        // An empty source still asks for one byte, so a null pointer from KitAlloc below can mean
        // just one thing, that memory ran out.
        if (copy)
        {
            // One block copy: an element-wise vector copy costs a call per byte in unoptimised builds.
            m_Copy.reset(static_cast<uint8_t*>(KitAlloc(size != 0 ? size : 1, kMemoryStreamFile)));
            if (m_Copy == nullptr)
                throw std::bad_alloc(); // caught at the kit's boundary and answered kErrMemory
            std::memcpy(m_Copy.get(), data, size);
            m_Data = m_Copy.get();
        }
        else
        {
            // Without a copy the bytes stay the caller's and must remain valid for as long as this
            // source is read.
            m_Data = data;
        }
    }
    size_t Read(void* buffer, size_t size) override
    {
        // The request is cut to what is left before anything moves: at position 90 of 100, a read
        // of 16 copies 10 bytes, and the next one returns 0.
        size_t count = size < m_Size - m_Position ? size : static_cast<size_t>(m_Size - m_Position);
        std::memcpy(buffer, m_Data + m_Position, count);
        m_Position += count;
        return count;
    }

private:
    struct FreeCopy
    {
        void operator()(uint8_t* bytes) const { KitFree(bytes, kMemoryStreamFile); }
    };
    // Stays null when the bytes are borrowed, so the deleter never runs on the caller's memory.
    std::unique_ptr<uint8_t, FreeCopy> m_Copy;
    const uint8_t* m_Data = nullptr;
};

// A region of a file, read with pread so that no shared file position is involved.
class FileSource final : public ByteSource
{
public:
    // Takes over the descriptor, which the destructor closes. OpenByteSource closes it itself only
    // when this object could not be allocated.
    FileSource(int fd, uint64_t offset, uint64_t size) : ByteSource(size), m_Fd(fd), m_Offset(offset) {}
    ~FileSource() override { ::close(m_Fd); }
    // pread may deliver less than asked, so the loop goes on until the request is met or the
    // region ends. Positions count from the region's start: with offset 1000 and position 24, the
    // read is at byte 1024 of the file.
    size_t Read(void* buffer, size_t size) override
    {
        size_t total = 0;
        while (total < size && m_Position < m_Size)
        {
            size_t want = size - total;
            if (want > m_Size - m_Position)
                want = static_cast<size_t>(m_Size - m_Position);
            ssize_t got = ::pread(m_Fd, static_cast<uint8_t*>(buffer) + total, want, static_cast<off_t>(m_Offset + m_Position));
            // A signal interrupted the call before any byte arrived; the same read is simply
            // repeated.
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ends earlier than the region says, and a negative value is a
            // real error. Both return the bytes gathered so far as a short read.
            if (got <= 0)
                break;
            total += static_cast<size_t>(got);
            m_Position += static_cast<uint64_t>(got);
        }
        return total;
    }

private:
    int m_Fd;
    uint64_t m_Offset;
};

class CallbackSource final : public ByteSource
{
public:
    // The info structure is copied because the callbacks in it are needed for the whole life of
    // the source, long after the creating call has returned.
    CallbackSource(const CreateSoundInfo& info, void* handle, void* userData, unsigned size)
        : ByteSource(size), m_Info(info), m_Handle(handle), m_UserData(userData) {}
    ~CallbackSource() override
    {
        if (m_Info.fileClose)
            m_Info.fileClose(m_Handle, m_UserData);
    }
    size_t Read(void* buffer, size_t size) override
    {
        unsigned got = 0;
        Result result = m_Info.fileRead(m_Handle, buffer, static_cast<unsigned>(size), &got, m_UserData);
        // End of file is not a failure here: the callback may report it together with the last
        // bytes, and those still count. Any other error discards the read.
        if (result != kOK && result != kErrFileEOF)
            return 0;
        if (got > size)
            got = static_cast<unsigned>(size); // a callback never makes us read past its buffer
        m_Position += got;
        return got;
    }
    bool Seek(uint64_t position) override
    {
        // The callback takes a 32-bit position, so a larger one is refused instead of being
        // truncated to a wrong place. m_Position changes only once the callback has accepted the
        // move, and without fileSeek every seek fails.
        if (position > UINT32_MAX || !m_Info.fileSeek || m_Info.fileSeek(m_Handle, static_cast<unsigned>(position), m_UserData) != kOK)
            return false;
        m_Position = position;
        return true;
    }

private:
    CreateSoundInfo m_Info;
    void* m_Handle;
    void* m_UserData;
};

// A UTF-16 name (two zero units at the end) as UTF-8.
std::string NameFromUTF16(const uint16_t* units)
{
    std::string name;
    for (size_t i = 0; units[i] != 0; ++i)
    {
        uint32_t c = units[i];
        // A surrogate pair joins into one code point, and the inner ++i consumes its second half.
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Looking at units[i + 1] stays inside
        // the string, since units[i] is not the terminator.
        if (c >= 0xD800 && c < 0xDC00 && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        // The size of the code point picks one to four bytes: 0xE9 becomes C3 A9, 0x20AC becomes
        // E2 82 AC, and 0x1F600 becomes F0 9F 98 80.
        if (c < 0x80)
            name += static_cast<char>(c);
        else if (c < 0x800)
            name += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            name += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        else
            name += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return name;
}
}

// Tries memory first, then the user's callbacks, then a real file. A null return comes with an
// error in *result, and a source that is returned must go to CloseByteSource or to OpenDecoder,
// which takes it over.
ByteSource* OpenByteSource(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info, Result* result)
{
    *result = kOK;
    if (mode & (kModeOpenMemory | kModeOpenMemoryPoint))
    {
        // For memory the pointer says nothing about the size, so info->length is required and zero
        // is refused.
        if (nameOrData == nullptr || info == nullptr || info->length == 0)
        {
            *result = kErrInvalidParam;
            return nullptr;
        }
        // Only the plain memory mode copies; kModeOpenMemoryPoint reads the caller's bytes in
        // place.
        ByteSource* source = KitNew<MemorySource>(kMemoryPersistent, reinterpret_cast<const uint8_t*>(nameOrData),
                                                  info->length, (mode & kModeOpenMemoryPoint) == 0);
        if (source == nullptr)
            *result = kErrMemory;
        return source;
    }
    if (nameOrData == nullptr)
    {
        *result = kErrInvalidParam;
        return nullptr;
    }
    std::string name = (mode & kModeUnicode) ? NameFromUTF16(reinterpret_cast<const uint16_t*>(nameOrData))
                                              : std::string(nameOrData);
    // Both callbacks are needed to replace file access; with just one of them set, the name is
    // opened as an ordinary file.
    if (info && info->fileOpen && info->fileRead)
    {
        unsigned size = 0;
        void* handle = nullptr;
        // Starts as the user's own pointer, but fileOpen receives its address and may replace it.
        // The value left here is the one passed to the later read, seek and close callbacks.
        void* userData = info->userData;
        Result opened = info->fileOpen(name.c_str(), 0, &size, &handle, &userData);
        if (opened != kOK)
        {
            *result = opened;
            return nullptr;
        }
        ByteSource* source = KitNew<CallbackSource>(kMemoryPersistent, *info, handle, userData, size);
        if (source == nullptr)
        {
            // The user's file is already open and no source exists to close it in a destructor, so
            // it is closed here.
            if (info->fileClose)
                info->fileClose(handle, userData);
            *result = kErrMemory;
        }
        return source;
    }
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file or a missing directory in its path is reported as not found; other failures,
    // such as denied permission, count as a bad file.
    if (fd < 0)
    {
        *result = errno == ENOENT || errno == ENOTDIR ? kErrFileNotFound : kErrFileBad;
        return nullptr;
    }
    struct stat status {};
    // open succeeds on a directory too, and a pipe has no usable size, so only regular files go
    // on.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        *result = kErrFileBad;
        return nullptr;
    }
    uint64_t fileSize = static_cast<uint64_t>(status.st_size);
    uint64_t offset = info ? info->fileOffset : 0;
    // A zero length means the rest of the file: offset 200 in 1000 bytes gives 800. An offset past
    // the end gives 0 instead of wrapping around, and the check below refuses it. That check tests
    // the offset first, which keeps its own subtraction from wrapping: offset 900 with length 200
    // fails because 200 is more than 100.
    uint64_t size = info && info->length ? info->length : fileSize - (offset < fileSize ? offset : fileSize);
    // A region must lie inside the file: a stored offset or size is not trusted.
    if (offset > fileSize || size > fileSize - offset || size == 0)
    {
        ::close(fd);
        *result = kErrFileBad;
        return nullptr;
    }
    ByteSource* source = KitNew<FileSource>(kMemoryPersistent, fd, offset, size);
    if (source == nullptr)
    {
        ::close(fd);
        *result = kErrMemory;
    }
    return source;
}

void CloseByteSource(ByteSource* source)
{
    // The memory category must be the one OpenByteSource allocated with. The derived destructor
    // then closes the descriptor, calls the user's fileClose or frees the copy.
    KitDelete(source, kMemoryPersistent);
}

namespace
{
// Builds the value from the highest byte down, so it does not depend on the machine's byte order
// or on alignment: 44 AC 00 00 gives 0xAC44, which is 44100. At most four bytes fit the result.
uint32_t ReadLE(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// ---- WAV: 8-bit unsigned, 16/24/32-bit signed, 32/64-bit float, plain or extensible; raw PCM.
class WavDecoder final : public Decoder
{
public:
    explicit WavDecoder(ByteSource* source) : m_Source(source) {}

    // Walks the chunks until it meets the samples and leaves the source at the first of them. The
    // choice of error matters: kErrFormat lets OpenDecoder try the type the bytes suggest, while
    // other errors end the attempt.
    Result Open(bool raw, const CreateSoundInfo* info)
    {
        if (raw)
        {
            if (!info || info->numChannels <= 0 || info->numChannels > 32 || info->defaultFrequency <= 0)
                return kErrFormat;
            // Must be set before Describe, which uses it to decide which sample sizes are allowed.
            // Formats not named in the next statement are read as 16-bit.
            m_IsFloat = info->format == kFormatPCMFloat;
            int bits = info->format == kFormatPCM8 ? 8 : info->format == kFormatPCM24 ? 24
                       : info->format == kFormatPCM32 || info->format == kFormatPCMFloat ? 32 : 16;
            return Describe(info->numChannels, info->defaultFrequency, bits, 0, m_Source->Size(), kSoundRaw);
        }
        uint8_t header[12];
        if (m_Source->Read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
            return kErrFormat;
        bool haveFormat = false;
        int channels = 0, rate = 0, bits = 0, tag = 0;
        for (;;)
        {
            uint8_t chunk[8];
            // When the chunks run out after a format was seen, the file is a WAV that lacks its
            // samples; without one it is not treated as a WAV at all.
            if (m_Source->Read(chunk, 8) != 8)
                return haveFormat ? kErrFileEOF : kErrFormat;
            uint64_t size = ReadLE(chunk + 4, 4);
            // The next chunk is located from this position, so it does not matter how much of the
            // current body has been read.
            uint64_t body = m_Source->Tell();
            if (std::memcmp(chunk, "fmt ", 4) == 0)
            {
                uint8_t fmt[40] = {};
                if (size < 16)
                    return kErrFormat;
                // Only the first 40 bytes are of interest. A plain 16-byte format leaves the rest
                // of the array zero, and a longer one is skipped by the seek at the end of the
                // loop.
                size_t want = size < sizeof(fmt) ? static_cast<size_t>(size) : sizeof(fmt);
                if (m_Source->Read(fmt, want) != want)
                    return kErrFileEOF;
                tag = static_cast<int>(ReadLE(fmt, 2));
                channels = static_cast<int>(ReadLE(fmt + 2, 2));
                rate = static_cast<int>(ReadLE(fmt + 4, 4));
                bits = static_cast<int>(ReadLE(fmt + 14, 2));
                // The extensible form keeps the real tag in the first two bytes of a GUID at
                // offset 24. The other 14 bytes, 26 to 39, must match the standard tail, which is
                // why the chunk needs at least 40 bytes.
                if (tag == 0xFFFE)
                {
                    static const uint8_t kGuidTail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
                    if (size < 40 || std::memcmp(fmt + 26, kGuidTail, sizeof(kGuidTail)) != 0)
                        return kErrFormat;
                    tag = static_cast<int>(ReadLE(fmt + 24, 2));
                }
                haveFormat = true;
            }
            else if (std::memcmp(chunk, "data", 4) == 0)
            {
                // The sample layout comes from the format chunk, so data that precedes it cannot
                // be interpreted.
                if (!haveFormat)
                    return kErrFormat;
                if (tag == 1)
                    m_IsFloat = false;
                else if (tag == 3)
                    m_IsFloat = true;
                else
                    return kErrFormat;
                // A data size past the end of the file (a writer that never patched it) ends there.
                uint64_t available = m_Source->Size() - body;
                // With 1044 bytes in the source and the body at 44, a stated size of 0xFFFFFFFF is
                // cut to 1000.
                return Describe(channels, rate, bits, body, size < available ? size : available, kSoundWAV);
            }
            // Chunks are padded to an even length: a body at 36 with 5 bytes puts the next header
            // at 42. The sum is 64-bit, so a huge 32-bit size cannot wrap back to an earlier
            // chunk.
            if (!m_Source->Seek(body + size + (size & 1)))
                return kErrFormat;
        }
    }

    size_t Read(float* frames, size_t frameCount) override
    {
        size_t done = 0;
        uint8_t buffer[4096];
        // The largest frame Describe accepts is 32 channels of 8 bytes, 256 in all, so at least 16
        // frames fit. For 16-bit stereo it is 1024.
        size_t framesPerRead = sizeof(buffer) / m_FrameBytes;
        while (done < frameCount && m_Frame < m_Format.lengthFrames)
        {
            size_t want = frameCount - done;
            if (want > framesPerRead)
                want = framesPerRead;
            // Stops at the end of the sample data, so chunks that follow it are never played as
            // sound.
            if (want > m_Format.lengthFrames - m_Frame)
                want = static_cast<size_t>(m_Format.lengthFrames - m_Frame);
            // The division drops an incomplete frame when the file is cut short: 10 bytes of
            // 4-byte frames count as 2.
            size_t got = m_Source->Read(buffer, want * m_FrameBytes) / m_FrameBytes;
            if (got == 0)
                break;
            // Counts change here from frames to interleaved samples, hence the factor of channels
            // on both the offset and the length.
            Convert(buffer, frames + done * m_Format.channels, got * m_Format.channels);
            done += got;
            m_Frame += got;
        }
        return done;
    }
    bool SeekFrame(uint64_t frame) override
    {
        // Seeking exactly to the end is allowed, and the next Read then returns 0. With 4-byte
        // frames starting at byte 44, frame 1000 is at byte 4044.
        if (frame > m_Format.lengthFrames || !m_Source->Seek(m_DataStart + frame * m_FrameBytes))
            return false;
        m_Frame = frame;
        return true;
    }

private:
    Result Describe(int channels, int rate, int bits, uint64_t dataStart, uint64_t dataSize, int type)
    {
        bool intBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
        bool floatBits = bits == 32 || bits == 64;
        // These limits come before any arithmetic: they keep m_FrameBytes above zero for the
        // divisions here and in Read. A 32-bit rate field too large for an int turns negative and
        // is refused as well.
        if (channels <= 0 || channels > 32 || rate <= 0 || rate > 384000 || !(m_IsFloat ? floatBits : intBits))
            return kErrFormat;
        m_FrameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
        m_DataStart = dataStart;
        m_Format.type = type;
        m_Format.format = m_IsFloat ? kFormatPCMFloat : bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16
                                                        : bits == 24 ? kFormatPCM24 : kFormatPCM32;
        m_Format.channels = channels;
        // Convert takes its sample width from here, so a 64-bit float file keeps 64 although its
        // format reads kFormatPCMFloat.
        m_Format.bits = bits;
        m_Format.rate = rate;
        // Rounds down, so trailing bytes that do not fill a frame are left out.
        m_Format.lengthFrames = dataSize / m_FrameBytes;
        return m_Source->Seek(dataStart) ? kOK : kErrFileBad;
    }
    void Convert(const uint8_t* p, float* out, size_t count)
    {
        int bytes = m_Format.bits / 8;
        for (size_t i = 0; i < count; ++i, p += bytes)
        {
            if (m_IsFloat)
            {
                if (bytes == 4)
                {
                    // The bits are assembled as an integer and copied over, because p may not be
                    // aligned for a float.
                    uint32_t u = ReadLE(p, 4);
                    std::memcpy(&out[i], &u, 4);
                }
                else
                {
                    uint64_t u = ReadLE(p, 4) | (static_cast<uint64_t>(ReadLE(p + 4, 4)) << 32);
                    double d;
                    std::memcpy(&d, &u, 8);
                    out[i] = static_cast<float>(d);
                }
                if (!std::isfinite(out[i]))
                    out[i] = 0; // a NaN in a file would silence every mix it reaches
            }
            else if (bytes == 1)
                out[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
            else
            {
                // Shifting the sample to the top puts its sign bit at bit 31, so one divisor
                // serves all three widths. 16-bit 0x8000 becomes 0x80000000 and gives -1.0; 24-bit
                // 0x400000 becomes 0x40000000 and gives 0.5. With 2 to 4 bytes the shift is 16 to
                // 0, never the undefined 32.
                uint32_t u = ReadLE(p, bytes) << (32 - 8 * bytes);
                out[i] = static_cast<float>(static_cast<int32_t>(u) / 2147483648.0);
            }
        }
    }

    ByteSource* m_Source;
    bool m_IsFloat = false;
    size_t m_FrameBytes = 1;
    uint64_t m_DataStart = 0;
    uint64_t m_Frame = 0;
};

// ---- Decoders whose library writes signed 16-bit samples, as the reference tools do.
class Int16Decoder : public Decoder
{
public:
    // Needs a successful Open first, since it divides by the channel count. It does not look at
    // lengthFrames: the library's own end of stream stops it, so an unknown length still plays.
    size_t Read(float* frames, size_t frameCount) override
    {
        size_t done = 0;
        int16_t buffer[4096];
        const size_t channels = static_cast<size_t>(m_Format.channels);
        while (done < frameCount)
        {
            // The limit is in whole frames, 2048 for stereo, so a block never ends in the middle
            // of one.
            size_t want = std::min(frameCount - done, sizeof(buffer) / sizeof(buffer[0]) / channels);
            long got = ReadSamples(buffer, want * channels * sizeof(int16_t));
            // Nothing was written this time but the stream goes on, so the same request is made
            // again without advancing.
            if (got < 0)
                continue;
            if (got == 0)
                break;
            size_t count = static_cast<size_t>(got) / sizeof(int16_t);
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            for (size_t i = 0; i < count; ++i)
                frames[done * channels + i] = buffer[i] / 32768.0f;
            done += count / channels;
        }
        return done;
    }

protected:
    void Describe(int type, int channels, int rate, int64_t frames)
    {
        m_Format.type = type;
        m_Format.format = kFormatPCM16;
        m_Format.channels = channels;
        m_Format.bits = 16;
        m_Format.rate = rate;
        // The libraries report an unknown length as a negative number, which would turn into an
        // enormous one if it were cast directly.
        m_Format.lengthFrames = frames > 0 ? static_cast<uint64_t>(frames) : 0;
    }
    // Bytes of whole samples decoded into buffer (at most size), 0 at the end, −1 for nothing this
    // time (a gap or a format notice) with more to come.
    virtual long ReadSamples(int16_t* buffer, size_t size) = 0;
};

// ---- Ogg Vorbis.
size_t VorbisRead(void* buffer, size_t size, size_t count, void* source)
{
    // The library expects what fread returns, a count of items and not of bytes; the fallback to 1
    // avoids dividing by zero.
    return static_cast<ByteSource*>(source)->Read(buffer, size * count) / (size ? size : 1);
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* s = static_cast<ByteSource*>(source);
    // For the end of the stream the offset is normally negative: size 1000 with offset -58 gives
    // 942. A target before the start is refused before the cast to unsigned.
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->Tell()) : static_cast<int64_t>(s->Size());
    int64_t target = base + offset;
    return target >= 0 && s->Seek(static_cast<uint64_t>(target)) ? 0 : -1;
}
long VorbisTell(void* source)
{
    return static_cast<long>(static_cast<ByteSource*>(source)->Tell());
}

class VorbisDecoder final : public Int16Decoder
{
public:
    explicit VorbisDecoder(ByteSource* source) : m_Source(source) {}
    ~VorbisDecoder() override
    {
        // ov_clear may run only on a file that opened; a failed open has already released its own
        // state.
        if (m_Open)
            ov_clear(&m_File);
    }
    Result Open()
    {
        // The close callback is null because the source does not belong to the library: after a
        // failed attempt OpenDecoder may still give it to another decoder.
        ov_callbacks callbacks{&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
        if (ov_open_callbacks(m_Source, &m_File, nullptr, 0, callbacks) != 0)
            return kErrFormat;
        m_Open = true;
        vorbis_info* info = ov_info(&m_File, 0);
        if (info == nullptr || info->channels <= 0 || info->channels > 32 || info->rate <= 0)
            return kErrFormat;
        Describe(kSoundOggVorbis, info->channels, static_cast<int>(info->rate), ov_pcm_total(&m_File, -1));
        return kOK;
    }
    bool SeekFrame(uint64_t frame) override { return ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0; }

private:
    long ReadSamples(int16_t* buffer, size_t size) override
    {
        int link = 0;
        // Asks for little-endian, 2-byte, signed samples. One call may return far fewer bytes than
        // requested, which the loop in Read makes up for.
        long got = ov_read(&m_File, reinterpret_cast<char*>(buffer), static_cast<int>(size), 0, 2, 1, &link);
        // A hole is damaged or missing data, after which decoding can continue. Other negative
        // results fall through with a null info and end the sound.
        if (got == OV_HOLE)
            return -1;
        vorbis_info* info = got > 0 ? ov_info(&m_File, link) : nullptr;
        // A chained stream with another layout ends the sound.
        return info != nullptr && info->channels == m_Format.channels ? got : 0;
    }

    ByteSource* m_Source;
    OggVorbis_File m_File{};
    bool m_Open = false;
};

// ---- MPEG through libmpg123, as signed 16-bit as the reference decoder writes.
mpg123_ssize_t MpegRead(void* source, void* buffer, size_t size)
{
    return static_cast<mpg123_ssize_t>(static_cast<ByteSource*>(source)->Read(buffer, size));
}
off_t MpegSeek(void* source, off_t offset, int whence)
{
    auto* s = static_cast<ByteSource*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->Tell()) : static_cast<int64_t>(s->Size());
    int64_t target = base + offset;
    // Unlike VorbisSeek, success is reported as the new position and not as 0.
    return target >= 0 && s->Seek(static_cast<uint64_t>(target)) ? static_cast<off_t>(target) : -1;
}

class MpegDecoder final : public Int16Decoder
{
public:
    explicit MpegDecoder(ByteSource* source) : m_Source(source) {}
    ~MpegDecoder() override
    {
        // The handle exists even when Open failed halfway, so the cleanup depends on it alone.
        if (m_Handle)
        {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
    }
    Result Open()
    {
        int error = 0;
        m_Handle = mpg123_new(nullptr, &error);
        if (m_Handle == nullptr)
            return kErrMemory;
        mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Clears the library's default outputs and then permits signed 16-bit at each rate it
        // supports, because Read interprets the buffer as int16_t.
        mpg123_format_none(m_Handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(m_Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader functions must be in place before the handle is opened. The null cleanup
        // function leaves the source alone when the library closes.
        if (mpg123_replace_reader_handle(m_Handle, &MpegRead, &MpegSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(m_Handle, m_Source) != MPG123_OK)
            return kErrFormat;
        long rate = 0;
        int channels = 0, encoding = 0;
        // This makes the library find and parse the first frame, so data that is not MPEG is
        // rejected here.
        if (mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
            return kErrFormat;
        // Pins the output to the format just found: m_Format is fixed for the life of the decoder
        // and could not follow a change in mid-stream.
        mpg123_format_none(m_Handle);
        mpg123_format(m_Handle, rate, channels, MPG123_ENC_SIGNED_16);
        // Goes through all frames so that the length below need not be estimated from the bit
        // rate. The decoder then still starts from the beginning.
        mpg123_scan(m_Handle);
        Describe(kSoundMPEG, channels, static_cast<int>(rate), mpg123_length(m_Handle));
        return kOK;
    }
    bool SeekFrame(uint64_t frame) override { return mpg123_seek(m_Handle, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    long ReadSamples(int16_t* buffer, size_t size) override
    {
        size_t bytes = 0;
        int status = mpg123_read(m_Handle, reinterpret_cast<unsigned char*>(buffer), size, &bytes);
        // Bytes count first whatever the status says, since the last samples can arrive together
        // with an end or a format notice. An empty format notice becomes -1, which makes Read ask
        // again.
        if (bytes > 0)
            return static_cast<long>(bytes);
        return status == MPG123_NEW_FORMAT ? -1 : 0;
    }

    ByteSource* m_Source;
    mpg123_handle* m_Handle = nullptr;
};

// ---- Tracker modules through libopenmpt, rendered in stereo float.
class TrackerDecoder final : public Decoder
{
public:
    explicit TrackerDecoder(ByteSource* source) : m_Source(source) {}
    ~TrackerDecoder() override
    {
        if (m_Module)
            openmpt_module_destroy(m_Module);
    }
    Result Open(int rate)
    {
        uint64_t size = m_Source->Size();
        // The whole module is loaded into memory, so the size is limited to 256 MiB, or 268435456
        // bytes.
        if (size == 0 || size > (256u << 20))
            return kErrFormat;
        // Needed only while the module is created; it is released when Open returns.
        KitVector<uint8_t, kMemoryStreamFile> bytes(static_cast<size_t>(size));
        if (!m_Source->Seek(0) || m_Source->Read(bytes.data(), bytes.size()) != bytes.size())
            return kErrFileEOF;
        int error = 0;
        m_Module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr,
                                                      &openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
        if (m_Module == nullptr)
            return kErrFormat;
        const char* kind = openmpt_module_get_metadata(m_Module, "type");
        std::string type = kind ? kind : "";
        // The string belongs to libopenmpt and must go back through its own function, after the
        // copy has been made.
        openmpt_free_string(kind);
        m_Format.type = type == "it" ? kSoundIT : type == "mod" ? kSoundMOD : type == "s3m" ? kSoundS3M
                        : type == "xm" ? kSoundXM : kSoundUnknown;
        // The library opens many more formats than these four; the others are refused. The
        // reported type comes from the module itself, so an XM file suggested as IT opens as XM.
        if (m_Format.type == kSoundUnknown)
            return kErrFormat;
        m_Format.format = kFormatPCMFloat;
        m_Format.channels = 2;
        m_Format.bits = 32;
        m_Format.rate = rate;
        double seconds = openmpt_module_get_duration_seconds(m_Module);
        // 10.5 seconds at 44100 give 463050 frames. An infinite, invalid or zero duration becomes
        // 0; Read does not use this length as a limit.
        m_Format.lengthFrames = std::isfinite(seconds) && seconds > 0 ? static_cast<uint64_t>(seconds * rate) : 0;
        return kOK;
    }
    size_t Read(float* frames, size_t frameCount) override
    {
        return openmpt_module_read_interleaved_float_stereo(m_Module, m_Format.rate, frameCount, frames);
    }
    bool SeekFrame(uint64_t frame) override
    {
        // The library seeks in seconds, so the frame is divided by the rate: 88200 at 44100 is
        // 2.0.
        openmpt_module_set_position_seconds(m_Module, static_cast<double>(frame) / m_Format.rate);
        return true;
    }

private:
    ByteSource* m_Source;
    openmpt_module* m_Module = nullptr;
};

// ---- PCM from the user's callbacks (float frames).
class UserDecoder final : public Decoder
{
public:
    // info.length counts bytes of float samples, so 352800 bytes of stereo are 44100 frames. The
    // channel count must be above zero, as it divides here.
    UserDecoder(Sound* sound, const CreateSoundInfo& info) : m_Sound(sound), m_Info(info)
    {
        m_Format.type = kSoundUser;
        m_Format.format = kFormatPCMFloat;
        m_Format.channels = info.numChannels;
        m_Format.bits = 32;
        m_Format.rate = info.defaultFrequency;
        m_Format.lengthFrames = info.length / (4u * static_cast<unsigned>(info.numChannels));
    }
    size_t Read(float* frames, size_t frameCount) override
    {
        if (m_Frame >= m_Format.lengthFrames)
            return 0;
        if (frameCount > m_Format.lengthFrames - m_Frame)
            frameCount = static_cast<size_t>(m_Format.lengthFrames - m_Frame);
        // Cleared first, so whatever the callback leaves unwritten is heard as silence; the
        // position advances by the full request either way.
        std::memset(frames, 0, frameCount * m_Format.channels * sizeof(float));
        m_Info.pcmRead(m_Sound, frames, static_cast<unsigned>(frameCount * m_Format.channels * sizeof(float)));
        m_Frame += frameCount;
        return frameCount;
    }
    bool SeekFrame(uint64_t frame) override
    {
        if (frame > m_Format.lengthFrames)
            return false;
        // The callback is optional. Without it only the frame counter moves, and the user's code
        // is not told.
        if (m_Info.pcmSetPosition)
            m_Info.pcmSetPosition(m_Sound, 0, static_cast<unsigned>(frame), 0);
        m_Frame = frame;
        return true;
    }

private:
    Sound* m_Sound;
    CreateSoundInfo m_Info;
    uint64_t m_Frame = 0;
};

bool LooksLikeMpeg(const uint8_t* p, size_t n)
{
    // An ID3 tag stands before the first audio frame, so no frame sync can be expected at the
    // start.
    if (n >= 3 && std::memcmp(p, "ID3", 3) == 0)
        return true;
    // Eleven set sync bits and a layer field other than the reserved 0 are required. FF FB passes
    // with layer bits 1; FF F1, as AAC streams begin, has 0 and is rejected.
    return n >= 2 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && ((p[1] >> 1) & 3) != 0;
}
}

Decoder* MakeUserDecoder(Sound* sound, const CreateSoundInfo& info)
{
    return KitNew<UserDecoder>(kMemoryPersistent, sound, info);
}

namespace
{
// One decoder of the type over the source, which stays the caller's.
Decoder* TryDecoder(int type, ByteSource* source, bool raw, const CreateSoundInfo* info, Result* result)
{
    // Matters only to tracker modules, which have no rate of their own and are rendered at the one
    // requested.
    int rate = info && info->defaultFrequency > 0 ? info->defaultFrequency : 44100;
    // Sniffing or an earlier failed decoder has moved the position, and each decoder expects to
    // start at the first byte.
    source->Seek(0);
    // The error set next is the answer if the allocation fails, since Open is then never called to
    // replace it.
    Decoder* decoder = nullptr;
    *result = kErrMemory;
    // The raw flag outranks the type: such data has no header, and the layout comes from info.
    if (raw || type == kSoundWAV)
    {
        auto* wav = KitNew<WavDecoder>(kMemoryPersistent, source);
        if (wav)
            *result = wav->Open(raw, info);
        decoder = wav;
    }
    else if (type == kSoundOggVorbis)
    {
        auto* vorbis = KitNew<VorbisDecoder>(kMemoryPersistent, source);
        if (vorbis)
            *result = vorbis->Open();
        decoder = vorbis;
    }
    else if (type == kSoundMPEG)
    {
        auto* mpeg = KitNew<MpegDecoder>(kMemoryPersistent, source);
        if (mpeg)
            *result = mpeg->Open();
        decoder = mpeg;
    }
    else if (type == kSoundIT || type == kSoundMOD || type == kSoundS3M || type == kSoundXM)
    {
        auto* tracker = KitNew<TrackerDecoder>(kMemoryPersistent, source);
        if (tracker)
            *result = tracker->Open(rate);
        decoder = tracker;
    }
    else
    {
        *result = kErrFormat;
    }
    if (*result != kOK)
    {
        // Only the decoder goes; the source stays open so that OpenDecoder can try another type on
        // it.
        KitDelete(decoder, kMemoryPersistent);
        return nullptr;
    }
    return decoder;
}

int SniffType(ByteSource* source)
{
    uint8_t head[16] = {};
    source->Seek(0);
    // A short source fills only part of the array, so each signature is checked against the count
    // really read.
    size_t headSize = source->Read(head, sizeof(head));
    if (headSize >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return kSoundWAV;
    if (headSize >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return kSoundOggVorbis;
    if (LooksLikeMpeg(head, headSize))
        return kSoundMPEG;
    return kSoundMOD; // any tracker: libopenmpt tells which
}
}

// Takes over the source whatever the outcome: it is closed here on failure and handed to the
// decoder on success. The caller must not close it in either case.
Decoder* OpenDecoder(ByteSource* source, int suggestedType, bool raw, const CreateSoundInfo* info, Result* result)
{
    Decoder* decoder = nullptr;
    if (suggestedType == kSoundHardwareMPEG)
    {
        // No hardware decoder on this platform: the caller falls back to the software one.
        *result = kErrFormat;
    }
    else
    {
        // Unknown and raw name no container, so with them the first bytes choose the decoder.
        bool suggested = suggestedType != kSoundUnknown && suggestedType != kSoundRaw;
        decoder = TryDecoder(suggested ? suggestedType : SniffType(source), source, raw, info, result);
        // A wrong suggestion is only a hint: the bytes decide.
        if (decoder == nullptr && suggested && !raw && *result == kErrFormat)
        {
            int sniffed = SniffType(source);
            // Trying the same type again would only repeat the failure. Only kErrFormat leads
            // here; running out of memory or a truncated file is reported as it is.
            if (sniffed != suggestedType)
                decoder = TryDecoder(sniffed, source, raw, info, result);
        }
    }
    if (decoder == nullptr)
    {
        CloseByteSource(source);
        return nullptr;
    }
    // Done last, because until a decoder has opened successfully the source may still be needed
    // for a second attempt.
    decoder->TakeSource(source);
    return decoder;
}

void CloseDecoder(Decoder* decoder)
{
    // Uses the category that both TryDecoder and MakeUserDecoder allocate with, so it serves
    // decoders from either.
    KitDelete(decoder, kMemoryPersistent);
}
}
