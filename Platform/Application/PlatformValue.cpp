#include "Platform/Application/PlatformValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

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
class JSONReader
{
public:
    explicit JSONReader(std::string_view text) : m_Text(text) {}

    bool ReadDocument(PlatformValue& value)
    {
        if (!ReadValue(value, 0))
            return false;
        SkipSpace();
        return m_At == m_Text.size() || Fail("text after the value");
    }
    std::string Error() const { return "at byte " + std::to_string(m_ErrorAt) + ": " + m_Error; }

private:
    bool Fail(const char* why)
    {
        if (m_Error.empty())
            m_Error = why, m_ErrorAt = m_At;
        return false;
    }
    void SkipSpace()
    {
        while (m_At < m_Text.size() && (m_Text[m_At] == ' ' || m_Text[m_At] == '\t' || m_Text[m_At] == '\n' || m_Text[m_At] == '\r'))
            ++m_At;
    }
    bool Consume(std::string_view word)
    {
        if (m_Text.substr(m_At, word.size()) != word)
            return false;
        m_At += word.size();
        return true;
    }

    bool ReadValue(PlatformValue& value, int depth)
    {
        if (depth > kMaxPlatformValueDepth)
            return Fail("nested too deeply");
        SkipSpace();
        if (m_At >= m_Text.size())
            return Fail("a value is missing");
        const char c = m_Text[m_At];
        if (c == '{')
            return ReadDictionary(value, depth);
        if (c == '[')
            return ReadArray(value, depth);
        if (c == '"')
            return value.type = PlatformValue::kText, ReadString(value.text);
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
        if (Consume("}"))
            return true;
        for (;;)
        {
            SkipSpace();
            std::string key;
            if (m_At >= m_Text.size() || m_Text[m_At] != '"' || !ReadString(key))
                return Fail("a key is missing");
            SkipSpace();
            if (!Consume(":"))
                return Fail("':' is missing");
            PlatformValue item;
            if (!ReadValue(item, depth + 1))
                return false;
            bool replaced = false;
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
        if (m_At + 4 > m_Text.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = m_Text[m_At++];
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

    bool ReadString(std::string& out)
    {
        ++m_At; // the opening quote
        while (m_At < m_Text.size())
        {
            const char c = m_Text[m_At++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character in a string");
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (m_At >= m_Text.size())
                break;
            const char escape = m_Text[m_At++];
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

    bool ReadNumber(PlatformValue& value)
    {
        const size_t start = m_At;
        bool isReal = false;
        if (m_At < m_Text.size() && m_Text[m_At] == '-')
            ++m_At;
        const size_t digits = m_At;
        while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
            ++m_At;
        if (m_At == digits)
            return Fail("not a value");
        if (m_At < m_Text.size() && m_Text[m_At] == '.')
        {
            isReal = true;
            const size_t fraction = ++m_At;
            while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
                ++m_At;
            if (m_At == fraction)
                return Fail("digits are missing after '.'");
        }
        if (m_At < m_Text.size() && (m_Text[m_At] == 'e' || m_Text[m_At] == 'E'))
        {
            isReal = true;
            ++m_At;
            if (m_At < m_Text.size() && (m_Text[m_At] == '+' || m_Text[m_At] == '-'))
                ++m_At;
            const size_t exponent = m_At;
            while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
                ++m_At;
            if (m_At == exponent)
                return Fail("digits are missing in the exponent");
        }
        const std::string number(m_Text.substr(start, m_At - start));
        errno = 0;
        if (!isReal)
        {
            const long long integer = std::strtoll(number.c_str(), nullptr, 10);
            if (errno != ERANGE)
                return value.type = PlatformValue::kInteger, value.integer = integer, true;
        }
        value.type = PlatformValue::kReal;
        value.real = std::strtod(number.c_str(), nullptr);
        return true;
    }

    std::string_view m_Text;
    size_t m_At = 0;
    std::string m_Error;
    size_t m_ErrorAt = 0;
};
}

bool ParsePlatformValueJSON(std::string_view text, PlatformValue& value, std::string* error)
{
    value = PlatformValue{};
    JSONReader reader(text);
    if (reader.ReadDocument(value))
        return true;
    value = PlatformValue{};
    if (error != nullptr)
        *error = reader.Error();
    return false;
}
