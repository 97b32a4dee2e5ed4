// The request cipher against a reference of its steps written in Python (run here, offline): keys
// of one, several and wide characters, lengths across the permutation table's size, and the
// round trip.

#include "Game/Net/NetworkSendHandler.tav.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace tavrec::vm;

namespace
{
using networksendhandler::SendHandler;

// Two lower-case digits a byte, high half first. The reference's output is compared as text, so it
// has to use the same form.
std::string Hex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Four digits for each UTF-16 unit, so "k" becomes 006b. Keys with spaces or wide characters thus
// stay one plain word in the input line.
std::string KeyHex(const std::u16string& key)
{
    std::string text;
    char unit[5];
    for (char16_t c : key)
    {
        std::snprintf(unit, sizeof(unit), "%04x", unsigned(c));
        text += unit;
    }
    return text;
}

struct Case
{
    std::u16string key;
    int length;
};

// The source of a case: bytes that differ along the whole length.
std::vector<uint8_t> SourceOf(int length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // The multiple of 37 alone would repeat after 256 bytes. The second term shifts each further
    // block: byte 0 is 5, byte 256 is 16.
    for (int i = 0; i < length; ++i)
        bytes[size_t(i)] = uint8_t(i * 37 + (i >> 8) * 11 + 5);
    return bytes;
}

// The reference's ciphertexts for the cases, in order.
std::vector<std::string> ReferenceOf(const std::vector<Case>& cases)
{
    const std::string input = ::testing::TempDir() + "cipher_cases.txt";
    {
        // The inner scope closes the file, and so flushes it, before the script reads it.
        std::ofstream out(input);
        for (const Case& c : cases)
        {
            const auto source = SourceOf(c.length);
            out << KeyHex(c.key) << ' ' << Hex(source.data(), source.size()) << '\n';
        }
    }
    std::vector<std::string> lines;
    FILE* python = popen(("/usr/bin/python3 " OVRIN_CIPHER_REFERENCE " < " + input).c_str(), "r");
    // An empty result is enough here: the caller's size check then fails.
    if (python == nullptr)
        return lines;
    std::string line;
    // An int, so that EOF stays distinct from a byte. A line counts once its newline arrives, so
    // the empty ciphertext of length 0 still takes its place in the order.
    for (int c; (c = std::fgetc(python)) != EOF;)
    {
        if (c == '\n')
            lines.push_back(std::exchange(line, std::string()));
        else
            line += char(c);
    }
    EXPECT_EQ(pclose(python), 0);
    return lines;
}

Ref<ArrayOf<uint8_t>> ArrayOfBytes(const std::vector<uint8_t>& bytes)
{
    auto array = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

StringRef KeyString(const std::u16string& key)
{
    return String::NewFromUtf16(key.data(), int32_t(key.size()));
}
}

TEST(GameCipher, MatchesTheReferenceAndUndoesItselfAtEveryLength)
{
    // 256 and 257 end exactly at the table's size and one byte past it.
    const std::vector<Case> cases = {
        {u"pexrunomtavbiq", 0}, {u"pexrunomtavbiq", 1}, {u"pexrunomtavbiq", 256}, {u"pexrunomtavbiq", 257},
        {u"pexrunomtavbiq", 10000}, {u"k", 300}, {u"\u4e2d\u6587key", 257}, {u"a key of forty characters, longer than..", 64},
    };
    const auto expected = ReferenceOf(cases);
    // Ends the test if lines are missing, since expected[i] below is not bounds-checked.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE("case " + std::to_string(i) + ", length " + std::to_string(cases[i].length));
        const auto source = SourceOf(cases[i].length);
        auto key = KeyString(cases[i].key);
        auto once = SendHandler::crypt(ArrayOfBytes(source), key);
        ASSERT_EQ(once->Length(), cases[i].length);
        EXPECT_EQ(Hex(once->Data(), size_t(once->Length())), expected[i]);
        // The same call with the same key must give back the source; there is no separate
        // decrypting function.
        auto twice = SendHandler::crypt(once, key);
        EXPECT_EQ(Hex(twice->Data(), size_t(twice->Length())), Hex(source.data(), source.size()));
    }
}

TEST(GameCipher, ANullSourceOrAnEmptyKeyIsRefused)
{
    auto bytes = ArrayOfBytes({1, 2, 3});
    EXPECT_THROW(SendHandler::crypt(Ref<ArrayOf<uint8_t>>(), KeyString(u"key")), TavrecExceptionWrapper);
    // An empty key and a null key are tried separately, as a check for one need not catch the
    // other.
    EXPECT_THROW(SendHandler::crypt(bytes, KeyString(u"")), TavrecExceptionWrapper);
    EXPECT_THROW(SendHandler::crypt(bytes, StringRef()), TavrecExceptionWrapper);
    // The source is left as it was.
    EXPECT_EQ(Hex(bytes->Data(), 3), "010203");
}
