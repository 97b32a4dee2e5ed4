/*
 * Finds dictionary fields by key and turns JSON text into a PlatformValue tree by recursive
 * descent. ParsePlatformValueJSON clears the value and hands it to one JSONReader; ReadValue picks
 * a reader by the next character, and the dictionary and array readers call it again one level
 * deeper. They share one cursor, m_At, which points into the caller's text, so that text has to
 * outlive the parse. A failure travels up as false, with its first reason and place recorded by
 * Fail.
 */
#include "Platform/Application/PlatformValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Scans the fields in order, so the first match wins. The pointer leads into this value's own
// vector and is good only until fields changes or the value goes away.
const PlatformValue* PlatformValue::Find(std::string_view key) const
{
    if (type != kDictionary)
        return nullptr;
    for (const auto& [name, value] : fields)
    {
        if (name == key)
            return &value;
    }
    return nullptr;
}

namespace
{
// The position is a pointer, never an index: the fuzzers trace every integer compare, and one of
// the position with the text's size per character cost the payload target a tenth of its time.
// Compares of the text's characters stay integer compares, traced.
class JSONReader
{
public:
    explicit JSONReader(std::string_view text) : m_Begin(text.data()), m_End(text.data() + text.size()), m_At(m_Begin) {}

    bool ReadDocument(PlatformValue& value)
    {
        if (!ReadValue(value, 0))
            return false;
        SkipSpace();
        // A document is one value: "1 2" stops at the '2' and is refused at byte 2.
        return m_At == m_End || Fail("text after the value");
    }
    // Needs a failure recorded by Fail before it, since m_Error is null until then and std::strlen
    // can't take null.
    std::string Error() const
    {
        const std::string at = std::to_string(m_ErrorAt);
        std::string text;
        text.reserve(sizeof("at byte ") + at.size() + std::strlen(m_Error) + 2);
        return text.append("at byte ").append(at).append(": ").append(m_Error);
    }

private:
    // Every reason is a literal: kept as a pointer, a refused input copies none of it.
    bool Fail(const char* why)
    {
        // The first reason wins, because callers up the stack may call Fail again. For {"a\q":1}
        // ReadString reports the unknown escape at byte 5, just past the 'q', and the "a key is
        // missing" that ReadDictionary adds is dropped.
        if (m_Error == nullptr)
            m_Error = why, m_ErrorAt = size_t(m_At - m_Begin);
        return false;
    }
    void SkipSpace()
    {
        while (m_At != m_End && (*m_At == ' ' || *m_At == '\t' || *m_At == '\n' || *m_At == '\r'))
            ++m_At;
    }
    bool Consume(std::string_view word)
    {
        // substr clamps to what is left, so a word longer than the rest compares unequal instead
        // of reading past the end. On a mismatch the cursor stays where it was.
        if (std::string_view(m_At, size_t(m_End - m_At)).substr(0, word.size()) != word)
            return false;
        m_At += word.size();
        return true;
    }

    bool ReadValue(PlatformValue& value, int depth)
    {
        // Checked before any descent, which bounds the recursion and so the stack. The outermost
        // value has depth 0: 65 nested empty arrays are read, the 66th is refused.
        if (depth > kMaxPlatformValueDepth)
            return Fail("nested too deeply");
        SkipSpace();
        if (m_At == m_End)
            return Fail("a value is missing");
        const char c = *m_At;
        if (c == '{')
            return ReadDictionary(value, depth);
        if (c == '[')
            return ReadArray(value, depth);
        if (c == '"')
            return value.type = PlatformValue::kText, ReadString(value.text);
        // Only the prefix is matched. In "trueish" the boolean is taken and the rest is left for
        // the caller, which refuses it as text after the value or as a missing separator.
        if (Consume("true"))
            return value.type = PlatformValue::kBoolean, value.boolean = true, true;
        if (Consume("false"))
            return value.type = PlatformValue::kBoolean, value.boolean = false, true;
        if (Consume("null"))
            return value.type = PlatformValue::kNull, true;
        return ReadNumber(value);
    }

    bool ReadDictionary(PlatformValue& value, int depth)
    {
        value.type = PlatformValue::kDictionary;
        ++m_At;
        SkipSpace();
        // The empty dictionary is settled here, so the loop can insist on a key each time:
        // {"a":1,} fails with "a key is missing".
        if (Consume("}"))
            return true;
        for (;;)
        {
            SkipSpace();
            std::string key;
            if (m_At == m_End || *m_At != '"' || !ReadString(key))
                return Fail("a key is missing");
            SkipSpace();
            if (!Consume(":"))
                return Fail("':' is missing");
            PlatformValue item;
            if (!ReadValue(item, depth + 1))
                return false;
            bool replaced = false;
            // A repeated key takes the new value but keeps its first place: {"a":1,"b":2,"a":3}
            // gives a = 3, then b = 2. As this keeps the keys unique, item is moved from at most
            // once.
            for (auto& [name, existing] : value.fields)
            {
                if (name == key)
                    existing = std::move(item), replaced = true;
            }
            if (!replaced)
                value.fields.push_back({std::move(key), std::move(item)});
            SkipSpace();
            if (Consume("}"))
                return true;
            if (!Consume(","))
                return Fail("',' or '}' is missing");
        }
    }

    bool ReadArray(PlatformValue& value, int depth)
    {
        value.type = PlatformValue::kArray;
        ++m_At;
        SkipSpace();
        if (Consume("]"))
            return true;
        for (;;)
        {
            // A fresh item per round, as the last one was moved away. After a comma a ']' is no
            // value, so [1,] is refused.
            PlatformValue item;
            if (!ReadValue(item, depth + 1))
                return false;
            value.items.push_back(std::move(item));
            SkipSpace();
            if (Consume("]"))
                return true;
            if (!Consume(","))
                return Fail("',' or ']' is missing");
        }
    }

    // Expects a code point up to 0x10FFFF with surrogates already paired or refused by ReadString.
    // For example 0x20AC takes the three-byte branch and becomes E2 82 AC.
    static void AppendUTF8(std::string& out, uint32_t code)
    {
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
            out += static_cast<char>(0xC0 | (code >> 6)), out += static_cast<char>(0x80 | (code & 0x3F));
        else if (code < 0x10000)
            out += static_cast<char>(0xE0 | (code >> 12)), out += static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (code & 0x3F));
        else
            out += static_cast<char>(0xF0 | (code >> 18)), out += static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F)), out += static_cast<char>(0x80 | (code & 0x3F));
    }

    bool ReadHex4(uint32_t& code)
    {
        // One check up front lets the loop read four characters without testing for the end.
        if (m_End - m_At < 4)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = *m_At++;
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends to out without clearing it, and expects the cursor on the opening quote, which it
    // skips unchecked.
    bool ReadString(std::string& out)
    {
        ++m_At; // the opening quote
        while (m_At != m_End)
        {
            // A run of plain characters goes in at once.
            const char* const run = m_At;
            // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed
            // and be taken for control characters. They are copied as they stand.
            while (m_At != m_End && *m_At != '"' && *m_At != '\\' && static_cast<unsigned char>(*m_At) >= 0x20)
                ++m_At;
            out.append(run, size_t(m_At - run));
            if (m_At == m_End)
                break;
            const char c = *m_At++;
            if (c == '"')
                return true;
            if (c != '\\')
                return Fail("a control character in a string");
            // Leaves the while loop, so text ending after a backslash is reported as an unclosed
            // string.
            if (m_At == m_End)
                break;
            const char escape = *m_At++;
            switch (escape)
            {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
            {
                uint32_t code;
                if (!ReadHex4(code))
                    return Fail("a bad \\u escape");
                if (code >= 0xD800 && code < 0xDC00)
                {
                    uint32_t low;
                    if (!Consume("\\u") || !ReadHex4(low) || low < 0xDC00 || low >= 0xE000)
                        return Fail("a lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (code >= 0xDC00 && code < 0xE000)
                    return Fail("a lone surrogate");
                AppendUTF8(out, code);
                break;
            }
            default:
                return Fail("an unknown escape");
            }
        }
        return Fail("a string is not closed");
    }

    bool IsDigit() const { return m_At != m_End && *m_At >= '0' && *m_At <= '9'; }

    // Walks the characters first and converts afterwards. ReadValue sends whatever it doesn't
    // recognise here, so "not a value" answers a stray letter as well as a lone '-'.
    bool ReadNumber(PlatformValue& value)
    {
        const char* const start = m_At;
        bool isReal = false;
        if (m_At != m_End && *m_At == '-')
            ++m_At;
        const char* const digits = m_At;
        while (IsDigit())
            ++m_At;
        if (m_At == digits)
            return Fail("not a value");
        if (m_At != m_End && *m_At == '.')
        {
            isReal = true;
            const char* const fraction = ++m_At;
            while (IsDigit())
                ++m_At;
            if (m_At == fraction)
                return Fail("digits are missing after '.'");
        }
        if (m_At != m_End && (*m_At == 'e' || *m_At == 'E'))
        {
            isReal = true;
            ++m_At;
            if (m_At != m_End && (*m_At == '+' || *m_At == '-'))
                ++m_At;
            const char* const exponent = m_At;
            while (IsDigit())
                ++m_At;
            if (m_At == exponent)
                return Fail("digits are missing in the exponent");
        }
        // The C conversions need a terminating zero, which a string_view doesn't promise.
        const std::string number(start, m_At);
        errno = 0;
        if (!isReal)
        {
            const long long integer = std::strtoll(number.c_str(), nullptr, 10);
            // Integers beyond 64 bits fall through and become reals, as 9223372036854775808 does.
            // errno is cleared beforehand because strtoll leaves it alone on success.
            if (errno != ERANGE)
                return value.type = PlatformValue::kInteger, value.integer = integer, true;
        }
        value.type = PlatformValue::kReal;
        value.real = std::strtod(number.c_str(), nullptr);
        return true;
    }

    const char* const m_Begin;
    const char* const m_End;
    const char* m_At;
    const char* m_Error = nullptr;
    size_t m_ErrorAt = 0;
};
}

bool ParsePlatformValueJSON(std::string_view text, PlatformValue& value, std::string* error)
{
    // This clears value before the text is read, so text must not be a view into value's own
    // strings.
    value = PlatformValue{};
    JSONReader reader(text);
    if (reader.ReadDocument(value))
        return true;
    // The readers fill value in place; clearing it again keeps a half-read tree from the caller.
    value = PlatformValue{};
    if (error != nullptr)
        *error = reader.Error();
    return false;
}
