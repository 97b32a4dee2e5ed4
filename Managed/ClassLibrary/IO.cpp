/*
 * Implements byte streams over memory, binary float reading and writing, and conversion between
 * UTF-16 strings and byte encodings. MemoryStream keeps a buffer, a length and a position; its
 * writes all pass through Extend, which calls Reserve to grow the buffer before any byte is
 * stored. The UTF-8 conversions are free functions that the encoding class wraps after checking
 * its arguments, while other charsets go through iconv. GetEncodingBody chooses among these
 * encodings by name.
 */
#include "Managed/ClassLibrary/IO.h"

#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace tavrec::vm::corlib
{
namespace
{
[[noreturn]] void ThrowArgumentNull(const char* name)
{
    Exception::Throw(Exception::CreateArgumentNull(name));
}

// Accepts an empty range at the very end of the array. The subtraction is done in 64 bits and
// avoids adding offset and count, which could overflow: for 10 bytes, offset 8 and count 3, 8 > 10
// - 3 throws.
void CheckRange(TavrecArray* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr)
        ThrowArgumentNull("buffer");
    if (offset < 0 || count < 0)
        Exception::Throw(Exception::CreateArgument(offset < 0 ? "offset" : "count", "Non-negative number required."));
    if (offset > static_cast<int64_t>(buffer->maxLength) - count)
        Exception::Throw(Exception::CreateArgument(nullptr, "Offset and length were out of bounds for the array."));
}

// Length of a well-formed UTF-8 sequence starting at bytes[0], or 0 for the first byte of a bad one;
// bad tells how many bytes the maximal bad subsequence covers.
size_t Utf8Sequence(const uint8_t* bytes, size_t left, uint32_t& code, size_t& bad)
{
    uint8_t b = bytes[0];
    bad = 1;
    if (b < 0x80)
    {
        code = b;
        return 1;
    }
    size_t length;
    // Bounds for the second byte only. The special lead bytes below narrow them, and the loop
    // restores the general 80 to BF range for later bytes.
    uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, code = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        length = 3, code = b & 0x0F;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // encode a surrogate.
        if (b == 0xE0)
            low = 0xA0;
        if (b == 0xED)
            high = 0x9F;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        length = 4, code = b & 0x07;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        // The length test comes first so that a truncated sequence is never read past its end. For
        // E2 82 41 the loop stops at i = 2, so bad covers two bytes and the caller decodes 41
        // afresh.
        if (i >= left || bytes[i] < low || bytes[i] > high)
        {
            bad = i;
            return 0;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
        low = 0x80, high = 0xBF;
    }
    return length;
}
}

Ref<ArrayOf<uint8_t>> Utf16ToUtf8Array(const char16_t* units, int32_t count)
{
    std::string bytes;
    // A lower bound on the result, since each unit yields at least one byte; the string grows for
    // non-ASCII text.
    bytes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t code = units[i];
        // The i + 1 < count test guards the look-ahead, and the ++i consumes the low half. D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80)
            bytes += static_cast<char>(code);
        else if (code < 0x800)
            bytes += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        else if (code < 0x10000)
            bytes += {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
        else
            bytes += {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                      static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    }
    // A unit can take three bytes, so the result may exceed the int32_t array length even though
    // count fits one.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        Exception::ThrowOutOfMemory();
    Ref<ArrayOf<uint8_t>> result = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(result->Data(), bytes.data(), bytes.size());
    return result;
}

namespace
{
// Most texts are ASCII and short: bytes are tested and widened eight at a time, and a text of up to
// sixteen bytes by its first and last eight, which overlap, so it takes no loop (four and four
// below eight bytes; the first, middle and last byte below four).
uint64_t Load8(const uint8_t* bytes)
{
    uint64_t word;
    // Copying through memcpy permits any alignment, which the overlapping loads need.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

uint32_t Load4(const uint8_t* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool IsAscii(const uint8_t* bytes, size_t count)
{
    // For one to three bytes the indexes 0, count >> 1 and count - 1 reach each byte: 0, 1, 2 for
    // three and 0, 1, 1 for two. An empty text counts as ASCII and is not read.
    if (count < 4)
        return count == 0 || ((bytes[0] | bytes[count >> 1] | bytes[count - 1]) & 0x80) == 0;
    if (count < 8)
        return ((Load4(bytes) | Load4(bytes + count - 4)) & 0x80808080u) == 0;
    // The last eight bytes are taken first, so the loop can stop before a partial block. With 20
    // bytes this load covers 12 to 19 and the loop covers 0 to 7 and 8 to 15.
    uint64_t any = Load8(bytes + count - 8);
    for (size_t i = 0; i + 8 < count; i += 8)
        any |= Load8(bytes + i);
    return (any & 0x8080808080808080ull) == 0;
}

// Four ASCII bytes as four units, in memory order.
void Widen4(char16_t* units, const uint8_t* bytes)
{
    static_assert(std::endian::native == std::endian::little, "bytes are widened in memory order");
    uint64_t word = Load4(bytes);
    // Spreads the bytes apart in two steps. "abcd" loads as 0x64636261, becomes 0x0000646300006261
    // here and 0x0064006300620061 after the next line, which is a, b, c, d as little-endian units.
    word = (word | word << 16) & 0x0000FFFF0000FFFFull;
    word = (word | word << 8) & 0x00FF00FF00FF00FFull;
    std::memcpy(units, &word, sizeof word);
}

// Requires bytes already found to be ASCII and room for count units. From four bytes up, the final
// Widen4 overlaps the loop's output and rewrites some units with the same values: six bytes are
// written as 0 to 3, then 2 to 5.
void WidenAscii(char16_t* units, const uint8_t* bytes, size_t count)
{
    if (count < 4)
    {
        if (count > 0)
        {
            units[0] = bytes[0];
            units[count >> 1] = bytes[count >> 1];
            units[count - 1] = bytes[count - 1];
        }
        return;
    }
    for (size_t i = 0; i + 4 < count; i += 4)
        Widen4(units + i, bytes + i);
    Widen4(units + count - 4, bytes + count - 4);
}
}

TavrecString* Utf8ToString(const uint8_t* bytes, size_t count)
{
    // The size test guards the cast to int32_t below. ASCII text has one unit per byte, so it can
    // be widened straight into the new string without a temporary.
    if (count <= static_cast<size_t>(std::numeric_limits<int32_t>::max()) && IsAscii(bytes, count))
    {
        TavrecString* text = String::NewSize(static_cast<int32_t>(count));
        WidenAscii(text->chars, bytes, count);
        return text;
    }
    std::u16string units;
    // Enough for any input: no sequence, good or bad, gives more units than it has bytes.
    units.reserve(count);
    for (size_t at = 0; at < count;)
    {
        uint32_t code = 0;
        size_t bad = 0;
        size_t length = Utf8Sequence(bytes + at, count - at, code, bad);
        if (length == 0)
        {
            units += u'\uFFFD';
            at += bad;
            continue;
        }
        at += length;
        // Splits a supplementary code point into a surrogate pair: 0x1F600 gives D800 + 3D = D83D
        // and DC00 + 200 = DE00. The low half needs no subtraction because 0x10000 has no bits
        // among the lowest ten.
        if (code >= 0x10000)
            units += {static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + (code & 0x3FF))};
        else
            units += static_cast<char16_t>(code);
    }
    return String::NewFromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

void ThrowIOException(const char16_t* message)
{
    Exception::Throw(New<IOException>(String::NewFromUtf16(message, static_cast<int32_t>(std::char_traits<char16_t>::length(message)))));
}

void NotImplementedException::CtorBody(StringRef text)
{
    message = text;
}

void IOException::CtorBody(StringRef text)
{
    message = text;
}

void EndOfStreamException::CtorBody()
{
    message = String::New("Failed to read past end of stream.");
}

int32_t Stream::ReadByteBody()
{
    Ref<ArrayOf<uint8_t>> one = ArrayOf<uint8_t>::New(1);
    // A read of zero bytes means the end, reported as -1 so that it differs from every byte value.
    // MemoryStream has its own version that needs no array.
    return Read(one, 0, 1) == 0 ? -1 : one->Data()[0];
}

void Stream::WriteByteBody(uint8_t value)
{
    Ref<ArrayOf<uint8_t>> one = ArrayOf<uint8_t>::New(1);
    one->Data()[0] = value;
    Write(one, 0, 1);
}

void MemoryStream::CtorBody()
{
    _buffer = ArrayOf<uint8_t>::New(0);
    _expandable = true;
}

// Takes the given array as the buffer without copying its bytes, with the whole of it as content.
// The position can still be moved past its end, but Reserve refuses growth unless _expandable is
// set.
void MemoryStream::CtorBody(Ref<ArrayOf<uint8_t>> buffer)
{
    if (buffer == nullptr)
        ThrowArgumentNull("buffer");
    _buffer = buffer;
    _length = buffer->Length();
}

int32_t MemoryStream::ReadBody(Ref<ArrayOf<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    // Seeking may leave the position beyond the length, so this must precede the subtraction
    // below, which would otherwise give a negative count.
    if (_position >= _length)
        return 0;
    int32_t taken = static_cast<int32_t>(std::min<int64_t>(count, _length - _position));
    std::memcpy(buffer->Data() + offset, _buffer->Data() + _position, static_cast<size_t>(taken));
    _position += taken;
    return taken;
}

int32_t MemoryStream::ReadByteBody()
{
    return _position < _length ? _buffer->Data()[_position++] : -1;
}

// Makes room for end bytes without changing _length. Growing replaces _buffer, so data pointers
// taken earlier no longer refer to the stream's storage.
void MemoryStream::Reserve(int64_t end)
{
    if (end > std::numeric_limits<int32_t>::max())
        ThrowIOException(u"Stream was too long.");
    int32_t capacity = _buffer->Length();
    if (end <= capacity)
        return;
    if (!_expandable)
        Exception::Throw(Exception::CreateNotSupported("Memory stream is not expandable."));
    // Doubling keeps repeated small writes from copying each time, and it is computed in 64 bits
    // before being capped at the int32_t maximum. From an empty buffer the first write gets 256
    // bytes; from 256, a need for 300 gives 512.
    int64_t grown = std::max<int64_t>({end, int64_t{capacity} * 2, int64_t{256}});
    Ref<ArrayOf<uint8_t>> larger = ArrayOf<uint8_t>::New(static_cast<int32_t>(std::min<int64_t>(grown, std::numeric_limits<int32_t>::max())));
    std::memcpy(larger->Data(), _buffer->Data(), static_cast<size_t>(_length));
    _buffer = larger;
}

// Prepares a write ending at end; callers pass the position plus their count and advance the
// position afterwards.
void MemoryStream::Extend(int64_t end)
{
    Reserve(end);
    // A seek past the end leaves a gap that must read as zeros. With length 4, position 10 and end
    // 12, bytes 4 to 9 are cleared; this has to use the old _length, before it is raised to 12.
    if (_position > _length)
        std::memset(_buffer->Data() + _length, 0, static_cast<size_t>(_position - _length));
    if (end > _length)
        _length = static_cast<int32_t>(end);
}

void MemoryStream::WriteBody(Ref<ArrayOf<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    WriteRaw(buffer->Data() + offset, count);
}

void MemoryStream::WriteRaw(const uint8_t* data, int32_t count)
{
    Extend(_position + count);
    // The destination is computed only after Extend, which may have replaced the buffer. memmove
    // allows the source to overlap it, as when a caller writes from the array returned by
    // GetBuffer.
    std::memmove(_buffer->Data() + _position, data, static_cast<size_t>(count));
    _position += count;
}

// Reserves count bytes at the position and hands them to the caller to fill; the position already
// stands after them. The pointer must be used before another write, which may replace the buffer.
uint8_t* MemoryStream::Append(int32_t count)
{
    Extend(_position + count);
    uint8_t* at = _buffer->Data() + _position;
    _position += count;
    return at;
}

void MemoryStream::WriteByteBody(uint8_t value)
{
    Extend(_position + 1);
    _buffer->Data()[_position++] = value;
}

int64_t MemoryStream::SeekBody(int64_t offset, SeekOrigin origin)
{
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? _position : _length;
    // The choice above falls through to the end for an unknown origin, so such a value has to be
    // refused before base is used.
    if (origin != SeekOrigin::Begin && origin != SeekOrigin::Current && origin != SeekOrigin::End)
        Exception::Throw(Exception::CreateArgument("origin", "Invalid seek origin."));
    if (offset > std::numeric_limits<int32_t>::max() || base + offset < 0)
        ThrowIOException(u"An attempt was made to move the position before the beginning of the stream.");
    // A position past the end is accepted and leaves the length alone until something is written.
    // With length 10, offset -3 from the end gives 7.
    _position = base + offset;
    return _position;
}

int64_t MemoryStream::get_PositionBody()
{
    return _position;
}

void MemoryStream::set_PositionBody(int64_t value)
{
    if (value < 0 || value > std::numeric_limits<int32_t>::max())
        Exception::Throw(Exception::CreateArgument("value", "Position out of range."));
    _position = value;
}

int64_t MemoryStream::get_LengthBody()
{
    return _length;
}

// Hands out the live array, which can be longer than the content; only the first _length bytes
// belong to the stream. ToArray gives a separate copy of exactly that size.
Ref<ArrayOf<uint8_t>> MemoryStream::GetBuffer()
{
    return _buffer;
}

Ref<ArrayOf<uint8_t>> MemoryStream::ToArray()
{
    Ref<ArrayOf<uint8_t>> copy = ArrayOf<uint8_t>::NewFilledByCaller(_length);
    std::memcpy(copy->Data(), _buffer->Data(), static_cast<size_t>(_length));
    return copy;
}

void BinaryReader::CtorBody(Ref<Stream> input)
{
    if (input == nullptr)
        ThrowArgumentNull("input");
    _stream = input;
}

float BinaryReader::ReadSingleBody()
{
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(4);
    // Read may deliver fewer bytes than asked for, so the loop continues until it has four. If the
    // stream ends midway, the bytes already taken stay consumed.
    for (int32_t read = 0; read < 4;)
    {
        int32_t count = _stream->Read(bytes, read, 4 - read);
        if (count == 0)
            Exception::Throw(New<EndOfStreamException>());
        read += count;
    }
    const uint8_t* b = bytes->Data();
    // Assembles the value low byte first, whatever the machine's byte order: 00 00 80 3F becomes
    // 0x3F800000, which is 1.0. BinaryWriter emits the same order.
    return std::bit_cast<float>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

void BinaryWriter::CtorBody(Ref<Stream> output)
{
    if (output == nullptr)
        ThrowArgumentNull("output");
    _stream = output;
}

void BinaryWriter::WriteBody(float value)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        bytes->Data()[i] = static_cast<uint8_t>(bits >> (8 * i));
    _stream->Write(bytes, 0, 4);
}

Ref<ArrayOf<uint8_t>> UTF8Encoding::GetBytesBody(StringRef text)
{
    if (text == nullptr)
        ThrowArgumentNull("s");
    return Utf16ToUtf8Array(text->chars, text->length);
}

StringRef UTF8Encoding::GetStringBody(Ref<ArrayOf<uint8_t>> bytes, int32_t index, int32_t count)
{
    CheckRange(bytes, index, count);
    return Utf8ToString(bytes->Data() + index, static_cast<size_t>(count));
}

Ref<ArrayOf<uint8_t>> ASCIIEncoding::GetBytesBody(StringRef text)
{
    if (text == nullptr)
        ThrowArgumentNull("s");
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(text->length);
    // Works unit by unit, so the result keeps the text's length and a surrogate pair becomes two
    // question marks.
    for (int32_t i = 0; i < text->length; ++i)
        bytes->Data()[i] = text->chars[i] < 0x80 ? static_cast<uint8_t>(text->chars[i]) : uint8_t('?');
    return bytes;
}

StringRef ASCIIEncoding::GetStringBody(Ref<ArrayOf<uint8_t>> bytes, int32_t index, int32_t count)
{
    CheckRange(bytes, index, count);
    // Filled with question marks beforehand, so the loop has to store only the bytes below 0x80.
    std::u16string units(static_cast<size_t>(count), u'?');
    for (int32_t i = 0; i < count; ++i)
        if (bytes->Data()[index + i] < 0x80)
            units[static_cast<size_t>(i)] = bytes->Data()[index + i];
    return String::NewFromUtf16(units.data(), count);
}

namespace
{
// The system's converter between the charset and UTF-16LE; (iconv_t)-1 when it has none.
struct CharsetConverter
{
    CharsetConverter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~CharsetConverter()
    {
        if (IsOpen())
            iconv_close(handle);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;
    bool IsOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; an unconvertible unit of skipBytes bytes becomes replacement.
    std::string Convert(const char* input, size_t length, size_t skipBytes, std::string_view replacement)
    {
        std::string output;
        char buffer[4096];
        char* in = const_cast<char*>(input);
        size_t left = length;
        while (true)
        {
            char* out = buffer;
            size_t room = sizeof buffer;
            const size_t result = left > 0 ? iconv(handle, &in, &left, &out, &room) : iconv(handle, nullptr, nullptr, &out, &room);
            // Appended before the result is examined, because iconv may have produced output
            // before it stopped with an error.
            output.append(buffer, static_cast<size_t>(out - buffer));
            if (result != static_cast<size_t>(-1))
            {
                if (left == 0)
                    break;
                continue;
            }
            // The output buffer is full but has just been saved. iconv has advanced in and left,
            // so the next round resumes where it stopped.
            if (errno == E2BIG)
                continue;
            // A sequence cut off by the end: one replacement for all of it.
            if (errno == EINVAL)
            {
                output.append(replacement);
                break;
            }
            // A bad sequence: one replacement, and the converter starts afresh after it.
            output.append(replacement);
            // Bounded by left, since going below zero would wrap the unsigned count.
            const size_t skip = std::min(skipBytes, left);
            in += skip;
            left -= skip;
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
            if (left == 0)
                break;
        }
        return output;
    }

    iconv_t handle;
};

// Names are letters, digits and . _ : - only, so that nothing in a name can ask the converter for
// options (iconv reads "//" suffixes).
bool IsCharsetName(const std::string& name)
{
    // std::isalnum is defined only for unsigned char values and EOF, hence the cast before testing
    // each character.
    return !name.empty() && name.size() < 64 &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == ':' || c == '-'; });
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}

// Names match without regard to case. UTF-8 and ASCII return the shared instances; any other name
// must pass IsCharsetName before it reaches iconv, and a converter is opened briefly just to learn
// whether the system knows the charset.
Ref<Encoding> Encoding::GetEncodingBody(StringRef name)
{
    if (name == nullptr)
        ThrowArgumentNull("name");
    const std::string lower = LowerAscii(String::ToUtf8(name.Get()));
    if (lower == "utf-8" || lower == "utf8")
        return UTF8.Get();
    if (lower == "us-ascii" || lower == "ascii")
        return ASCII.Get();
    if (IsCharsetName(lower) && CharsetConverter("UTF-16LE", lower.c_str()).IsOpen())
        return New<CharsetEncoding>(String::New(lower.c_str())).Get();
    const std::string message = "'" + String::ToUtf8(name.Get()) + "' is not a supported encoding name.";
    Exception::Throw(Exception::CreateArgument("name", message.c_str()));
}

void CharsetEncoding::CtorBody(StringRef charset)
{
    _charset = charset;
}

Ref<ArrayOf<uint8_t>> CharsetEncoding::GetBytesBody(StringRef text)
{
    if (text == nullptr)
        ThrowArgumentNull("s");
    CharsetConverter converter(String::ToUtf8(_charset.Get()).c_str(), "UTF-16LE");
    // Input is skipped two bytes at a time, one UTF-16 unit, so that decoding stays aligned after
    // an unconvertible character.
    const std::string bytes =
        converter.Convert(reinterpret_cast<const char*>(text->chars), size_t(text->length) * 2, 2, "?");
    Ref<ArrayOf<uint8_t>> result = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(result->Data(), bytes.data(), bytes.size());
    return result;
}

StringRef CharsetEncoding::GetStringBody(Ref<ArrayOf<uint8_t>> bytes, int32_t index, int32_t count)
{
    CheckRange(bytes, index, count);
    CharsetConverter converter("UTF-16LE", String::ToUtf8(_charset.Get()).c_str());
    // Input is skipped by single bytes here, and the replacement is U+FFFD already in UTF-16LE
    // order, matching the converter's output.
    const std::string units = converter.Convert(reinterpret_cast<const char*>(bytes->Data() + index),
                                                static_cast<size_t>(count), 1, std::string_view("\xFD\xFF", 2));
    std::u16string text(units.size() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), units.data(), text.size() * 2);
    return String::NewFromUtf16(text.data(), static_cast<int32_t>(text.size()));
}
}
