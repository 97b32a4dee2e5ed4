// The type-name and assembly-name scanner.

#include "libtavrec/vm/TypeNameParser.h"

#include "libtavrec/vm/Assembly.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrec::vm
{
namespace
{
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes that end an identifier; assembly-name text stops at the same set without '.'.
bool IsStop(char c, bool stopAtDot)
{
    switch (c)
    {
    case '"':
    case '&':
    case '*':
    case '+':
    case ',':
    case '=':
    case '[':
    case ']':
    case '`':
        return true;
    case '.':
        return stopAtDot;
    default:
        return false;
    }
}

// Generic arguments are reserved for, never trusted: a huge arity in the text must not allocate.
constexpr int64_t kMaxArity = 0x7fffffff;
constexpr size_t kMaxReservedArguments = 64;
}

TypeNameScanner::TypeNameScanner(std::string_view text, ParsedTypeName* target, bool allowTrailingText)
    : TypeNameScanner(text.data(), text.data() + text.size(), target, allowTrailingText, 0)
{
}

TypeNameScanner::TypeNameScanner(const char* cursor, const char* end, ParsedTypeName* target, bool allowTrailingText, int32_t depth)
    : m_Target(target)
    , m_AllowTrailingText(allowTrailingText)
    , m_Cursor(cursor)
    , m_End(end)
    , m_Depth(depth)
{
}

void TypeNameScanner::SkipWhiteSpace()
{
    while (!AtEnd() && IsWhiteSpace(Peek()))
        ++m_Cursor;
}

bool TypeNameScanner::StepAndSkip()
{
    ++m_Cursor;
    SkipWhiteSpace();
    return !AtEnd();
}

void TypeNameScanner::ScanText(bool stopAtDot)
{
    while (!AtEnd() && !IsStop(Peek(), stopAtDot))
    {
        // A backslash makes the byte after it ordinary; both stay in the text.
        if (Peek() == '\\' && m_Cursor + 1 < m_End)
            ++m_Cursor;
        ++m_Cursor;
    }
}

// At a backtick: it and the decimal digits after it, added to the arity.
bool TypeNameScanner::ScanArity(int64_t& arity)
{
    if (!NextIs('`'))
        return true;
    ++m_Cursor;
    if (AtEnd() || !IsDigit(Peek()))
        return false;
    int64_t number = 0;
    while (!AtEnd() && IsDigit(Peek()))
    {
        number = number * 10 + (Peek() - '0');
        if (number > kMaxArity)
            return false;
        ++m_Cursor;
    }
    arity += number;
    return arity <= kMaxArity;
}

bool TypeNameScanner::ScanIdentifier(int64_t& arity)
{
    const char* start = m_Cursor;
    const char* lastDot = nullptr;
    for (;;)
    {
        ScanText(true);
        if (!NextIs('.'))
            break;
        lastDot = m_Cursor;
        ++m_Cursor;
        if (AtEnd())
            return false;
    }
    if (!ScanArity(arity))
        return false;
    const char* nameStart = lastDot != nullptr ? lastDot + 1 : start;
    m_Target->nameSpace.assign(start, lastDot != nullptr ? lastDot : start);
    m_Target->name.assign(nameStart, m_Cursor);
    return true;
}

bool TypeNameScanner::ScanNestedNames(int64_t& arity)
{
    while (NextIs('+'))
    {
        ++m_Cursor;
        if (AtEnd())
            return false;
        const char* start = m_Cursor;
        ScanText(true);
        if (!ScanArity(arity))
            return false;
        m_Target->nestedNames.emplace_back(start, m_Cursor);
    }
    return true;
}

// After '[', skipping at most one space or tab: ']', ',' or '*' open an array bracket.
bool TypeNameScanner::LooksLikeArrayBracket() const
{
    if (!NextIs('['))
        return false;
    const char* next = m_Cursor + 1;
    if (next < m_End && IsWhiteSpace(*next))
        ++next;
    return next < m_End && (*next == ']' || *next == ',' || *next == '*');
}

bool TypeNameScanner::ScanGenericArguments(int64_t arity)
{
    SkipWhiteSpace();
    if (!NextIs('[') || LooksLikeArrayBracket())
        return true;
    if (m_Depth >= kMaxTypeNameNesting || !StepAndSkip())
        return false;
    // Each argument ends at its own ',' or ']', so the text left bounds their count too: a large
    // arity before a short list must not reserve room for arguments that cannot follow.
    const int64_t reserved = std::min<int64_t>(std::min<int64_t>(arity, kMaxReservedArguments), m_End - m_Cursor);
    for (;;)
    {
        bool bracketed = NextIs('[');
        if (bracketed && !StepAndSkip())
            return false;
        ParsedTypeName argument;
        TypeNameScanner scanner(m_Cursor, m_End, &argument, true, m_Depth + 1);
        if (!scanner.ParseTypeName(bracketed))
            return false;
        m_Cursor = scanner.m_Cursor;
        // The room is made once the first argument has been read: a list that fails inside it, as
        // deeply nested text does at every level, allocates nothing.
        if (m_Target->genericArguments.empty())
            m_Target->genericArguments.reserve(static_cast<size_t>(reserved));
        m_Target->genericArguments.push_back(std::move(argument));
        SkipWhiteSpace();
        if (AtEnd())
            return false;
        if (bracketed)
        {
            if (Peek() != ']' || !StepAndSkip())
                return false;
        }
        if (Peek() == ']')
        {
            StepAndSkip();
            return true;
        }
        if (Peek() != ',' || !StepAndSkip())
            return false;
    }
}

bool TypeNameScanner::ScanArrayBrackets()
{
    for (;;)
    {
        const char* before = m_Cursor;
        SkipWhiteSpace();
        if (!LooksLikeArrayBracket())
        {
            m_Cursor = before;
            return true;
        }
        if (!StepAndSkip())
            return false;
        int32_t rank = 1;
        for (;;)
        {
            if (AtEnd())
                return false;
            char c = Peek();
            if (c == ']')
            {
                StepAndSkip();
                m_Target->modifiers.push_back(rank);
                break;
            }
            if (c == ',')
                ++rank; // bounded by the text's length, which a string view keeps far below 2^31
            else if (c == '*')
                m_Target->modifiers.push_back(kModifierBoundedArray);
            else
                return false;
            StepAndSkip();
        }
    }
}

bool TypeNameScanner::ParseTypeName(bool acceptAssembly)
{
    m_AcceptAssembly = acceptAssembly;
    SkipWhiteSpace();
    if (AtEnd())
        return false;
    int64_t arity = 0;
    if (!ScanIdentifier(arity) || !ScanNestedNames(arity) || !ScanGenericArguments(arity))
        return false;
    while (NextIs('*'))
    {
        m_Target->modifiers.push_back(kModifierPointer);
        StepAndSkip();
    }
    if (!ScanArrayBrackets())
        return false;
    if (NextIs('&'))
    {
        std::vector<int32_t>& modifiers = m_Target->modifiers;
        if (std::find(modifiers.begin(), modifiers.end(), kModifierByReference) != modifiers.end())
            return false;
        modifiers.push_back(kModifierByReference);
        StepAndSkip();
    }
    if (m_AcceptAssembly && NextIs(','))
    {
        if (!StepAndSkip())
            return false;
        const char* start = m_Cursor;
        ScanText(false);
        m_Target->assembly.name.assign(start, m_Cursor);
        SkipWhiteSpace();
        ScanAssemblyProperties();
    }
    return AtEnd() || m_AllowTrailingText;
}

bool TypeNameScanner::ParseAssemblyName()
{
    SkipWhiteSpace();
    if (AtEnd())
        return false;
    const char* start = m_Cursor;
    ScanText(false);
    m_Target->assembly.name.assign(start, m_Cursor);
    SkipWhiteSpace();
    ScanAssemblyProperties();
    return true;
}

// ", key=value" pairs; a key or value it cannot use ends them where the cursor stands. White space
// around '=' and values belongs to them.
void TypeNameScanner::ScanAssemblyProperties()
{
    ParsedAssemblyName& assembly = m_Target->assembly;
    while (NextIs(','))
    {
        if (!StepAndSkip())
            return;
        const char* equals = static_cast<const char*>(std::memchr(m_Cursor, '=', static_cast<size_t>(m_End - m_Cursor)));
        if (equals == nullptr || equals + 1 >= m_End)
            return;
        std::string_view key(m_Cursor, static_cast<size_t>(equals - m_Cursor));
        m_Cursor = equals + 1;
        const char* valueStart = m_Cursor;
        while (!AtEnd() && Peek() != ',' && Peek() != ']')
            ++m_Cursor;
        std::string_view value(valueStart, static_cast<size_t>(m_Cursor - valueStart));
        if (key == "Version")
        {
            if (!TypeNameParser::ParseVersion(value, &assembly))
                return;
        }
        else if (key == "PublicKey")
        {
            if (value != "null")
                assembly.publicKey.assign(value);
        }
        else if (key == "PublicKeyToken")
        {
            if (value != "null")
            {
                if (value.size() != sizeof(assembly.publicKeyToken) - 1)
                    return;
                std::memcpy(assembly.publicKeyToken, value.data(), value.size());
                assembly.publicKeyToken[value.size()] = 0;
            }
        }
        else if (key == "Culture")
            assembly.culture.assign(value);
        else
            return;
    }
}

namespace TypeNameParser
{
bool ParseTypeName(std::string_view text, ParsedTypeName* result)
{
    TypeNameScanner scanner(text, result, false);
    return scanner.ParseTypeName(true);
}

bool ParseAssemblyName(std::string_view text, ParsedAssemblyName* result)
{
    ParsedTypeName holder;
    TypeNameScanner scanner(text, &holder, false);
    bool parsed = scanner.ParseAssemblyName();
    *result = std::move(holder.assembly);
    return parsed;
}

namespace
{
// One version number: 1 to 5 decimal digits, at most 65535. Signs, spaces and other text refuse it.
bool ParseVersionNumber(std::string_view text, uint16_t* number)
{
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t value = 0;
    for (char c : text)
    {
        if (!IsDigit(c))
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > 0xffff)
        return false;
    *number = static_cast<uint16_t>(value);
    return true;
}
}

bool ParseVersion(std::string_view text, ParsedAssemblyName* result)
{
    uint16_t* parts[] = {&result->major, &result->minor, &result->build};
    for (uint16_t* part : parts)
    {
        size_t dot = text.find('.');
        if (dot == std::string_view::npos || !ParseVersionNumber(text.substr(0, dot), part))
            return false;
        text.remove_prefix(dot + 1);
    }
    return ParseVersionNumber(text, &result->revision);
}

std::string FormatAssemblyName(const ParsedAssemblyName& name)
{
    char version[64];
    const int versionLength =
        std::snprintf(version, sizeof(version), ", Version=%u.%u.%u.%u", name.major, name.minor, name.build, name.revision);
    const std::string_view culture = name.culture.empty() ? std::string_view("neutral") : std::string_view(name.culture);
    // Built in one buffer sized for every part: the token, the retargeting and the labels fit in 64.
    std::string out;
    out.reserve(name.name.size() + size_t(versionLength) + culture.size() + 64);
    out.append(name.name).append(version, size_t(versionLength)).append(", Culture=").append(culture).append(", PublicKeyToken=");
    if (name.publicKeyToken[0] == 0)
        out += "null";
    for (size_t i = 0; i < sizeof(name.publicKeyToken) && name.publicKeyToken[i] != 0; ++i)
        out += static_cast<char>(name.publicKeyToken[i] >= 'A' && name.publicKeyToken[i] <= 'F' ? name.publicKeyToken[i] - 'A' + 'a'
                                                                                                : name.publicKeyToken[i]);
    if (name.flags & 0x100)
        out += ", Retargetable=Yes";
    return out;
}

TavrecAssembly* FindAssembly(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return nullptr; // no assembly name holds a NUL: the text must not match its prefix
    return Assembly::FindByName(std::string(name).c_str());
}
}
}
