/*
 * Builds the body and the Content-Type header of a form post. WWWForm keeps its fields in parallel
 * lists and, depending on containsFiles, writes them either as multipart parts split by a random
 * boundary or as one URL encoded line. WWWTranscoder supplies the escaping for both: URLEncode for
 * names and values on the line, QPEncode for names in part headers that cannot stand as they are.
 * Both share the Encode loop and differ in escape byte, space byte, forbidden set and the case of
 * the hex digits.
 */
#include "Managed/Engine/Assets/WWWForm.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ovrinengine
{
namespace
{
ArrayRef<uint8_t> AsciiBytes(std::string_view text)
{
    ArrayRef<uint8_t> bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(text.size()));
    if (!text.empty())
        std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

// The growing body: plain bytes, copied into a managed array once done.
using ByteBuffer = std::vector<uint8_t>;

void Append(ByteBuffer& out, std::string_view ascii)
{
    out.insert(out.end(), ascii.begin(), ascii.end());
}

void Append(ByteBuffer& out, ArrayRef<uint8_t> bytes)
{
    out.insert(out.end(), bytes->Data(), bytes->Data() + bytes->Length());
}

ArrayRef<uint8_t> ToArray(const ByteBuffer& bytes)
{
    ArrayRef<uint8_t> array = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// A byte's two digits: the escape of every byte the encoder meets, so they go straight into the
// body instead of through a managed array of two each.
std::array<uint8_t, 2> HexDigits(int32_t b, ArrayRef<uint8_t> hexChars)
{
    // The byte must lie in 0 to 255 so that both indexes stay within the sixteen digits: 233 gives
    // 14 and 9, which is E9 with the upper case table.
    return {hexChars[b / 16], hexChars[b % 16]};
}

bool Contains(StringRef text, std::u16string_view part)
{
    const std::u16string_view whole(text->chars, static_cast<size_t>(text->length));
    return whole.find(part) != std::u16string_view::npos;
}
}

void WWWForm::CtorBody()
{
    // The four lists run in parallel: index i in each describes the same field, so whatever adds a
    // field must add to all of them.
    formData = New<corlib::List<ArrayRef<uint8_t>>>();
    fieldNames = New<corlib::List<StringRef>>();
    fileNames = New<corlib::List<StringRef>>();
    types = New<corlib::List<StringRef>>();
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    std::string text(40, '0');
    // The boundary is 40 random letters and digits, drawn once per form, so get_headers and
    // get_data agree on it however often they are called. The size minus one keeps the string's
    // closing zero out of the draw.
    for (char& c : text)
        c = kDigits[random() % (sizeof(kDigits) - 1)];
    boundary = AsciiBytes(text);
}

Ref<corlib::Hashtable> WWWForm::get_headers()
{
    auto table = New<corlib::Hashtable>();
    StringRef value = u"application/x-www-form-urlencoded"_managed;
    if (containsFiles)
    {
        const std::string utf8 = "multipart/form-data; boundary=\"" +
                                 String::ToUtf8(corlib::Encoding::UTF8->GetString(boundary, 0, boundary->Length())) + "\"";
        value = String::New(utf8.c_str());
    }
    table->set_Item(u"Content-Type"_managed, value);
    return table;
}

// Gives a field or file name in a form that fits between the quotes of a part header. Printable
// ASCII passes unchanged; the rest becomes an encoded word. A name holding "=?" is encoded as
// well, because a reader could take it for the start of such a word.
ArrayRef<uint8_t> WWWForm::HeaderWordBody(StringRef text)
{
    // A double quote would end the quoted name early: it takes the encoded form too.
    const bool plain = WWWTranscoder::SevenBitClean(text, corlib::Encoding::UTF8) && !Contains(text, u"=?") &&
                       !Contains(text, u"\"");
    if (plain)
        return corlib::Encoding::UTF8->GetBytes(text);
    const std::string word = "=?utf-8?Q?" + String::ToUtf8(WWWTranscoder::QPEncode(text, corlib::Encoding::UTF8)) + "?=";
    return AsciiBytes(word);
}

// Builds the whole body anew on each call. With files, each field becomes a part with its own
// headers; otherwise fields a and b with the values 1 and 2 give a=1&b=2, and file names and types
// are not read.
ArrayRef<uint8_t> WWWForm::get_data()
{
    ByteBuffer out;
    out.reserve(1024);
    const int32_t count = formData->Count();
    if (containsFiles)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Append(out, "\r\n--");
            Append(out, boundary);
            Append(out, "\r\nContent-Type: ");
            Append(out, corlib::Encoding::UTF8->GetBytes(types->Get(i)));
            Append(out, "\r\nContent-disposition: form-data; name=\"");
            Append(out, HeaderWord(fieldNames->Get(i)));
            Append(out, "\"");
            // A null file name marks a plain field: the part then carries just its name.
            if (StringRef fileName = fileNames->Get(i); fileName != nullptr)
            {
                Append(out, "; filename=\"");
                Append(out, HeaderWord(fileName));
                Append(out, "\"");
            }
            // The empty line ends the part's headers; the field's bytes follow unescaped.
            Append(out, "\r\n\r\n");
            Append(out, NotNull(formData->Get(i).Get()));
        }
        // The two dashes after the boundary mark the end of the last part.
        Append(out, "\r\n--");
        Append(out, boundary);
        Append(out, "--\r\n");
    }
    else
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                Append(out, "&");
            Append(out, WWWTranscoder::URLEncode(corlib::Encoding::UTF8->GetBytes(fieldNames->Get(i))));
            Append(out, "=");
            Append(out, WWWTranscoder::URLEncode(formData->Get(i)));
        }
    return ToArray(out);
}

// The forbidden sets need to list printable bytes only, since Encode escapes control bytes and
// those from 127 up by their range.
void WWWTranscoder::StaticCtorBody()
{
    ucHexChars = AsciiBytes("0123456789ABCDEF");
    lcHexChars = AsciiBytes("0123456789abcdef");
    urlForbidden = AsciiBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
    qpForbidden = AsciiBytes("&;=?\"'%+_");
}

ArrayRef<uint8_t> WWWTranscoder::Byte2HexBody(int32_t b, ArrayRef<uint8_t> hexChars)
{
    const std::array<uint8_t, 2> pair = HexDigits(b, hexChars);
    ArrayRef<uint8_t> digits = ArrayOf<uint8_t>::New(2);
    digits[0] = pair[0];
    digits[1] = pair[1];
    return digits;
}

ArrayRef<uint8_t> WWWTranscoder::URLEncodeBody(ArrayRef<uint8_t> toEncode)
{
    return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, false);
}

StringRef WWWTranscoder::QPEncodeBody(StringRef toEncode, Ref<corlib::Encoding> e)
{
    ArrayRef<uint8_t> encoded = Encode(e->GetBytes(toEncode), qpEscapeChar, qpSpace, qpForbidden, true);
    return corlib::Encoding::ASCII->GetString(encoded, 0, encoded->Length());
}

// Turns each byte into itself, the space byte, or the escape byte with two hex digits. In "a b&"
// the a stays, the space becomes the given space byte, and & (38) becomes the escape byte followed
// by 2 and 6. Null input raises an exception; empty input gives an empty array.
ArrayRef<uint8_t> WWWTranscoder::EncodeBody(ArrayRef<uint8_t> input, uint8_t escapeChar, uint8_t space,
                                            ArrayRef<uint8_t> forbidden, bool uppercase)
{
    const int32_t length = NotNull(input.Get())->Length();
    ByteBuffer out;
    // A guess at the size, not a limit: if every byte is escaped the output is three times the
    // input, and the vector grows.
    out.reserve(static_cast<size_t>(length) * 2);
    for (int32_t i = 0; i < length; ++i)
    {
        const uint8_t b = input->Data()[i];
        // Space is tested first because it has its own replacement and would otherwise fall
        // through to the escape branch.
        if (b == 32)
            out.push_back(space);
        else if (b > 32 && b < 127 && !ByteArrayContains(forbidden, b))
            out.push_back(b);
        else
        {
            const std::array<uint8_t, 2> digits = HexDigits(b, uppercase ? ucHexChars : lcHexChars);
            out.insert(out.end(), {escapeChar, digits[0], digits[1]});
        }
    }
    return ToArray(out);
}

bool WWWTranscoder::ByteArrayContainsBody(ArrayRef<uint8_t> array, uint8_t b)
{
    const int32_t length = array->Length();
    for (int32_t i = 0; i < length; ++i)
        if (array->Data()[i] == b)
            return true;
    return false;
}

bool WWWTranscoder::SevenBitCleanBody(StringRef s, Ref<corlib::Encoding> e)
{
    return SevenBitClean(e->GetBytes(s));
}

// Clean means 32 to 126 inclusive, so a line break or tab fails as surely as a byte above 126, and
// HeaderWord then encodes the name instead of letting it break the header line. Empty input is
// clean.
bool WWWTranscoder::SevenBitCleanBody(ArrayRef<uint8_t> input)
{
    const int32_t length = input->Length();
    for (int32_t i = 0; i < length; ++i)
        if (input->Data()[i] < 32 || input->Data()[i] > 126)
            return false;
    return true;
}
}
