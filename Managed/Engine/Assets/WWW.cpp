/*
 * Runs a script's web request through internal calls and decodes what comes back. A constructor
 * starts the request through InitWWW, with a form's headers flattened into an array of strings
 * first. Once the request is done, the raw header string is parsed into a dictionary with upper
 * case names, from which GetTextEncoder picks the encoding that get_text applies to the body.
 * Reading the text or the headers before isDone holds raises an exception.
 */
#include "Managed/Engine/Assets/WWW.h"

#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/utils/CharData.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string_view>

namespace ovrinengine
{
namespace
{
// The view borrows the string's characters without copying them, so it must not outlive the
// string. The text's fields are read at once: callers rule out null first.
std::u16string_view View(StringRef text)
{
    return {text->chars, static_cast<size_t>(text->length)};
}

StringRef NewString(std::u16string_view units)
{
    return String::NewFromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

[[noreturn]] void ThrowOvrinException(const char16_t* message)
{
    Exception::Throw(New<OvrinException>(NewString(message)).Get());
}

// Invariant upper case unit by unit: a header name's key must not change with the culture (a
// Turkish culture would turn "set-cookie" into another key).
std::u16string UpperInvariant(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& unit : upper)
        unit = tavrec::utils::CharData::ToUpper(unit);
    return upper;
}

char16_t LowerAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

// Ordinal search ignoring ASCII case: the charset parameter's name is ASCII.
size_t FindIgnoringCase(std::u16string_view text, std::u16string_view part)
{
    // The bound is written as a sum because the sizes are unsigned: text.size() - part.size()
    // would wrap to a huge number for a part longer than the text.
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
    {
        size_t i = 0;
        while (i < part.size() && LowerAscii(text[at + i]) == LowerAscii(part[i]))
            ++i;
        if (i == part.size())
            return at;
    }
    return std::u16string_view::npos;
}

bool IsWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

// Narrows the view from both ends and copies nothing. The empty checks come first, so a text made
// up wholly of trimmed units ends as an empty view.
template <class Test> std::u16string_view Trim(std::u16string_view text, Test trimmed)
{
    while (!text.empty() && trimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back()))
        text.remove_suffix(1);
    return text;
}
}

void WWW::CtorBody(StringRef url)
{
    InitWWW(url, nullptr, nullptr);
}
void WWW::CtorBody(StringRef url, Ref<WWWForm> form)
{
    // A null form is stopped here, before get_data is called on it. Headers and body come from the
    // same form, so the boundary named in the header is the one that separates the parts.
    Ref<corlib::Hashtable> headers = NotNull(form.Get())->get_headers();
    ArrayRef<StringRef> flattened = FlattenedHeadersFrom(headers);
    InitWWW(url, form->get_data(), flattened);
}
void WWW::InitWWW(StringRef url, ArrayRef<uint8_t> postData, ArrayRef<StringRef> iHeaders)
{
    Calls::InitWWW::Call(this, url, postData, iHeaders);
}
void WWW::DisposeBody()
{
    // An explicit dispose asks for the request to be cancelled; the finalizer passes false
    // instead.
    DestroyWWW(true);
}
void WWW::FinalizeBody()
{
    DestroyWWW(false);
}
void WWW::DestroyWWW(bool cancel)
{
    Calls::DestroyWWW::Call(this, cancel);
}

bool WWW::get_isDone()
{
    return Calls::get_isDone::Call(this);
}
StringRef WWW::get_error()
{
    return Calls::get_error::Call(this);
}
ArrayRef<uint8_t> WWW::get_bytes()
{
    return Calls::get_bytes::Call(this);
}
float WWW::get_progress()
{
    return Calls::get_progress::Call(this);
}
Ref<AssetBundle> WWW::get_assetBundle()
{
    return Calls::get_assetBundle::Call(this);
}
Ref<Texture2D> WWW::get_texture()
{
    return GetTexture(false);
}
Ref<Texture2D> WWW::GetTexture(bool markNonReadable)
{
    return Calls::GetTexture::Call(this, markNonReadable);
}
StringRef WWW::get_responseHeadersString()
{
    return Calls::get_responseHeadersString::Call(this);
}

// Every read copies the body twice (data, then its length), as the bytes call copies each time; a
// request served from the bundle cache has none and raises NullReferenceException.
StringRef WWW::get_text()
{
    // GetTextEncoder reads the headers, which make the same check with another message, so testing
    // first decides which message the caller sees.
    if (!get_isDone())
        ThrowOvrinException(u"WWW is not ready downloading yet");
    Ref<corlib::Encoding> encoding = GetTextEncoder();
    ArrayRef<uint8_t> data = get_bytes();
    const int32_t length = NotNull(get_bytes().Get())->Length();
    return encoding->GetString(data, 0, length);
}

DictionaryOf<TavrecString, TavrecString> WWW::get_responseHeaders()
{
    if (!get_isDone())
        ThrowOvrinException(u"WWW is not finished downloading yet");
    return ParseHTTPHeaderString(get_responseHeadersString());
}

// The charset is cut at ';' before its quotes and spaces are trimmed, so a quoted name followed by
// further parameters still names its encoding.
Ref<corlib::Encoding> WWW::GetTextEncoder()
{
    DictionaryOf<TavrecString, TavrecString> headers = get_responseHeaders();
    StringRef contentType = nullptr;
    // The key is upper case because ParseHTTPHeaderString stores header names that way;
    // "Content-Type" would not match.
    if (!headers->TryGetValue(u"CONTENT-TYPE"_managed, &contentType))
        return corlib::Encoding::UTF8.Get();
    const std::u16string_view value = View(contentType);
    const size_t charset = FindIgnoringCase(value, u"charset");
    if (charset == std::u16string_view::npos)
        return corlib::Encoding::UTF8.Get();
    // The search starts at the charset, so the '=' of an earlier parameter is not taken. For
    // text/html; Charset = "utf-8"; x=1 the rest after '=' is cut at ';', loses its outer space,
    // then its quotes, and leaves utf-8.
    const size_t equals = value.find(u'=', charset);
    if (equals == std::u16string_view::npos)
        return corlib::Encoding::UTF8.Get();
    std::u16string_view name = value.substr(equals + 1);
    name = name.substr(0, name.find(u';'));
    name = Trim(name, IsWhiteSpace);
    name = Trim(name, [](char16_t unit) { return unit == u'\'' || unit == u'"'; });
    // The second pass removes spaces that stood inside the quotes.
    name = Trim(name, IsWhiteSpace);
    StringRef charsetName = NewString(name);
    // A name that the lookup rejects must not make the text unreadable: the exception ends here,
    // the name is logged and the body is decoded as UTF-8.
    try
    {
        return corlib::Encoding::GetEncoding(charsetName);
    }
    catch (const TavrecExceptionWrapper&)
    {
        const std::string line = "Unsupported encoding: '" + String::ToUtf8(charsetName.Get()) + "'";
        Debug::Log(String::New(line.c_str()));
        return corlib::Encoding::UTF8.Get();
    }
}

Ref<corlib::Encoding> WWW::get_DefaultEncoding()
{
    return corlib::Encoding::ASCII.Get();
}

// Lays the pairs out flat, each key at an even index with its value right after it: a single
// Content-Type header gives an array of two. Null headers stay null, and a null value inside the
// table raises an exception.
ArrayRef<StringRef> WWW::FlattenedHeadersFromBody(Ref<corlib::Hashtable> headers)
{
    if (headers == nullptr)
        return nullptr;
    ArrayRef<StringRef> flattened = ArrayOf<StringRef>::New(headers->get_Count() * 2);
    int32_t at = 0;
    headers->_table->ForEach([&](ObjectRef key, ObjectRef value) {
        flattened->Data()[at++] = static_cast<ManagedObject*>(NotNull(key.Get()))->ToString();
        flattened->Data()[at++] = static_cast<ManagedObject*>(NotNull(value.Get()))->ToString();
    });
    return flattened;
}

// Splits the text into lines and each line into name and value. The line "Set-Cookie: a=b" is
// stored as SET-COOKIE with the value a=b.
DictionaryOf<TavrecString, TavrecString> WWW::ParseHTTPHeaderStringBody(StringRef input)
{
    if (input == nullptr)
        Exception::Throw(Exception::CreateArgument(nullptr, "input was null to ParseHTTPHeaderString"));
    auto headers = New<corlib::Dictionary<StringRef, StringRef>>();
    const std::u16string_view text = View(input);
    bool firstLine = true;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const std::u16string_view line = text.substr(start, end - start);
        // A CR LF pair counts as one line end, a lone CR or LF as one too. At the end of the text
        // the start moves one past the size, which ends the loop.
        start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
        // Only the very first line can be the status line: "HTTP/1.1 200 OK" is stored whole under
        // STATUS, as it has no name of its own.
        if (firstLine && line.starts_with(u"HTTP"))
        {
            headers->Set(u"STATUS"_managed, NewString(line));
            firstLine = false;
            continue;
        }
        firstLine = false;
        // The first separator splits the line, so a value may itself contain ": ". Lines without
        // one, such as the blank line that ends a header block, are skipped.
        const size_t separator = line.find(u": ");
        if (separator == std::u16string_view::npos)
            continue;
        headers->Set(NewString(UpperInvariant(line.substr(0, separator))), NewString(line.substr(separator + 2)));
    }
    return headers;
}
}
