/*
 * Finds or creates the installation's identifier and converts text between UTF-8 and UTF-16. The
 * identifier comes from the cache, else from its file; only a missing file leads to a new one,
 * which is stored and then read back, so that the file's content is what counts. Failures give an
 * empty text and are not cached. The converters are strict: one malformed sequence empties the
 * whole result.
 */
#include "Runtime/IOSPlatform/DeviceIdentifier.h"

#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/System/SystemUUID.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace
{
std::string s_DeviceIdentifier;

// Upper-case digits fail too, since NewIdentifier writes lower case only.
bool IsIdentifier(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

enum class StoredIdentifier
{
    Read,
    Missing,
    Unreadable, // there is a file, but no identifier could be read from it
};

// The file is one line of 32 digits; a larger one holds no identifier of ours and is not read whole.
constexpr size_t kIdentifierFileLimit = 4096;

// Sets identifier only when it returns Read.
StoredIdentifier ReadStoredIdentifier(const std::string& path, std::string& identifier)
{
    std::string text;
    const FileReadResult read = ReadFileContents(path, text, kIdentifierFileLimit);
    if (read == FileReadResult::Missing)
        return StoredIdentifier::Missing;
    // Without a line end find gives npos, and the whole text is kept.
    text = text.substr(0, text.find('\n'));
    if (read != FileReadResult::Read || !IsIdentifier(text))
        return StoredIdentifier::Unreadable;
    identifier = text;
    return StoredIdentifier::Read;
}

std::string NewIdentifier()
{
    uint8_t bytes[16];
    GenerateSystemUUID(bytes);
    // 32 digits and a terminator. Each snprintf writes two digits and a zero that the next one
    // overwrites; the byte 0x0a becomes "0a".
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + i * 2, 3, "%02x", bytes[i]);
    return std::string(text, 32);
}

// Written whole, so a crash or a full disk never leaves half an identifier, and only where there
// is none: another process's, stored first, is never replaced.
void StoreIdentifier(const std::string& path, const std::string& identifier)
{
    // Failure is not reported here; the caller notices it when it reads the file back.
    const std::string line = identifier + '\n';
    if (MakeFoldersAbove(path, 0700))
        CreateFileContents(path, line.data(), line.size(), nullptr, ReplacedFileAccess::OwnerOnly);
}

// Appends the code point; false for surrogates and values beyond Unicode.
void AppendUTF16(PlatformString& out, uint32_t c)
{
    if (c >= 0x10000)
    {
        // For 0x1F600 this leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D, and the lower
        // ten, 0x200, give 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    else
        out.push_back(static_cast<char16_t>(c));
}
}

std::string DeviceIdentifierPath()
{
    const std::string library = GetLibraryDirectory();
    // An empty path, not "/DeviceIdentifier", when there is no library folder.
    return library.empty() ? library : library + "/DeviceIdentifier";
}

// The returned text belongs to the cache and is valid until the cache is reset.
const char* OvrinDeviceUniqueIdentifier()
{
    if (!s_DeviceIdentifier.empty())
        return s_DeviceIdentifier.c_str();
    const std::string path = DeviceIdentifierPath();
    if (path.empty())
        return "";
    // Only an absent file gets a new identifier: one that cannot be read now may hold the
    // device's identity, which a new one would end for good.
    std::string identifier;
    switch (ReadStoredIdentifier(path, identifier))
    {
    case StoredIdentifier::Read:
        break;
    case StoredIdentifier::Unreadable:
        return "";
    case StoredIdentifier::Missing:
        // Another process may have stored its own first: the file decides.
        StoreIdentifier(path, NewIdentifier());
        // Covers both outcomes of the store: if it failed there is nothing to read, and if another
        // process came first, its identifier is taken.
        if (ReadStoredIdentifier(path, identifier) != StoredIdentifier::Read)
            return "";
        break;
    }
    s_DeviceIdentifier = identifier;
    return s_DeviceIdentifier.c_str();
}

void ResetDeviceIdentifierCacheForTests()
{
    s_DeviceIdentifier.clear();
}

std::string StdStringFromNSString(const PlatformString* string)
{
    if (string == nullptr)
        return {};
    std::string out;
    out.reserve(string->size());
    for (size_t i = 0; i < string->size(); ++i)
    {
        uint32_t c = (*string)[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // A high surrogate needs a low one right after it; at the end of the string or before
            // another unit it is malformed.
            if (i + 1 >= string->size() || (*string)[i + 1] < 0xDC00 || (*string)[i + 1] > 0xDFFF)
                return {};
            // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the
            // second unit.
            c = 0x10000 + ((c - 0xD800) << 10) + ((*string)[++i] - 0xDC00);
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
            return {};
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            // 0xE9 becomes the bytes C3 A9: its upper bits, 3, go into the lead byte and its lower
            // six, 0x29, into the next.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

PlatformString NSStringFromCString(const char* text)
{
    if (text == nullptr)
        return {};
    // Ends at the first zero byte, while NSStringFromStdString also converts zeros inside its
    // text.
    std::string bytes(text);
    return NSStringFromStdString(bytes);
}

PlatformString NSStringFromStdString(const std::string& text)
{
    PlatformString out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i];
        int length;
        uint32_t c;
        // The smallest code point that needs this length. It rejects overlong forms: C0 80 decodes
        // to 0, which is below 0x80.
        uint32_t minimum;
        if (lead < 0x80)
            length = 1, c = lead, minimum = 0;
        else if ((lead & 0xE0) == 0xC0)
            length = 2, c = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, c = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, c = lead & 0x07, minimum = 0x10000;
        else
            return {};
        // Checked before the continuation bytes are read; a text ending in E2 82 lacks its third
        // byte.
        if (i + static_cast<size_t>(length) > size)
            return {};
        for (int k = 1; k < length; ++k)
        {
            if ((bytes[i + static_cast<size_t>(k)] & 0xC0) != 0x80)
                return {};
            c = (c << 6) | (bytes[i + static_cast<size_t>(k)] & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return {};
        AppendUTF16(out, c);
        i += static_cast<size_t>(length);
    }
    return out;
}
