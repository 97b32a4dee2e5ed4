// The type-name and assembly-name scanner.

#include "libtavrec/vm/TypeNameParser.h"

#include "libtavrec/vm/Assembly.h"

#include <algorithm>
#include <charconv>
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

// An arity the text claims is checked against this, and reserves nothing: arguments are stored as
// they are read.
constexpr int64_t kMaxArity = 0x7fffffff;

// Each stored item takes at least one byte of the text: a generic argument its '[' or ',', a
// nested name its '+', a modifier its '*', ']' or '&', an assembly part its ','. When a parse first
// adds to an array, it gets room for what the text left can hold, up to about a kilobyte, and grows
// as usual after.
constexpr size_t kReservedBytes = 1024;

template <class T>
void ReserveAtFirstUse(std::vector<T>& items, const char* cursor, const char* end)
{
    if (items.capacity() == 0)
        items.reserve(std::min<size_t>(static_cast<size_t>(end - cursor) + 1, kReservedBytes / sizeof(T)));
}
}

std::string_view ParsedTypeName::Text(Piece piece) const
{
    // An empty piece is stored nowhere; its literal still ends in a NUL.
    return piece.size == 0 ? std::string_view("") : std::string_view(m_Text.data() + piece.offset, piece.size);
}

ParsedTypeName::Piece ParsedTypeName::AddText(const char* begin, const char* end, const char* textEnd)
{
    const Piece piece{m_Text.size(), static_cast<size_t>(end - begin)};
    if (piece.size == 0)
        return piece;
    // The pieces still to come are apart in the text, each followed there by a byte it does not
    // keep ('.', '+', '[', ','...) or by the end: the text left and one NUL hold them all, so a
    // parse grows its buffer at most once.
    if (m_Text.capacity() - m_Text.size() < piece.size + 1)
        m_Text.reserve(m_Text.size() + static_cast<size_t>(textEnd - begin) + 1);
    m_Text.append(begin, piece.size).push_back('\0');
    return piece;
}

ParsedAssemblyName& ParsedTypeName::AssemblyOf(Part& part, const char* cursor, const char* textEnd)
{
    if (&part == &m_Root)
        return m_RootAssembly;
    if (part.assembly == 0)
    {
        ReserveAtFirstUse(m_ArgumentAssemblies, cursor, textEnd);
        m_ArgumentAssemblies.emplace_back();
        part.assembly = m_ArgumentAssemblies.size();
    }
    return m_ArgumentAssemblies[part.assembly - 1];
}

std::string_view TypeNameView::NameSpace() const
{
    return m_Parse->Text(m_Parse->PartAt(m_Part).nameSpace);
}

std::string_view TypeNameView::Name() const
{
    return m_Parse->Text(m_Parse->PartAt(m_Part).name);
}

TypeNameView::NestedNames TypeNameView::Nested() const
{
    const ParsedTypeName::Part& part = m_Parse->PartAt(m_Part);
    return NestedNames(NestedNameIterator(m_Parse, part.firstNested), NestedNameIterator(m_Parse, part.firstNested + part.nestedCount),
                       part.nestedCount);
}

TypeNameView::Arguments TypeNameView::GenericArguments() const
{
    const ParsedTypeName::Part& part = m_Parse->PartAt(m_Part);
    return Arguments(ArgumentIterator(m_Parse, part.firstArgument), ArgumentIterator(m_Parse, 0), part.argumentCount);
}

std::span<const int32_t> TypeNameView::Modifiers() const
{
    const ParsedTypeName::Part& part = m_Parse->PartAt(m_Part);
    return std::span<const int32_t>(m_Parse->m_Modifiers.data() + part.firstModifier, part.modifierCount);
}

const ParsedAssemblyName& TypeNameView::Assembly() const
{
    static const ParsedAssemblyName s_None;
    if (m_Part == 0)
        return m_Parse->m_RootAssembly;
    const size_t assembly = m_Parse->PartAt(m_Part).assembly;
    return assembly != 0 ? m_Parse->m_ArgumentAssemblies[assembly - 1] : s_None;
}

std::string_view TypeNameView::NestedNameIterator::operator*() const
{
    return m_Parse->Text(m_Parse->m_NestedNames[m_Index]);
}

TypeNameView::ArgumentIterator& TypeNameView::ArgumentIterator::operator++()
{
    m_Part = m_Parse->PartAt(m_Part).nextArgument;
    return *this;
}

TypeNameScanner::TypeNameScanner(std::string_view text, ParsedTypeName* target, bool allowTrailingText)
    : TypeNameScanner(text.data(), text.data() + text.size(), target, allowTrailingText, 0,
                      target != nullptr ? &target->m_Root : nullptr)
{
}

TypeNameScanner::TypeNameScanner(const char* cursor, const char* end, ParsedTypeName* target, bool allowTrailingText, int32_t depth,
                                 ParsedTypeName::Part* part)
    : m_Target(target)
    , m_AllowTrailingText(allowTrailingText)
    , m_Cursor(cursor)
    , m_End(end)
    , m_Depth(depth)
    , m_Part(part)
{
}

// The loops over bytes run on local copies of the cursor and the end: kept in registers, they
// are not loaded and stored through the scanner (each access a checked one) at every byte.
void TypeNameScanner::SkipWhiteSpace()
{
    const char* cursor = m_Cursor;
    const char* const end = m_End;
    while (cursor < end && IsWhiteSpace(*cursor))
        ++cursor;
    m_Cursor = cursor;
}

bool TypeNameScanner::StepAndSkip()
{
    ++m_Cursor;
    SkipWhiteSpace();
    return !AtEnd();
}

void TypeNameScanner::ScanText(bool stopAtDot)
{
    const char* cursor = m_Cursor;
    const char* const end = m_End;
    while (cursor < end && !IsStop(*cursor, stopAtDot))
    {
        // A backslash makes the byte after it ordinary; both stay in the text.
        if (*cursor == '\\' && cursor + 1 < end)
            ++cursor;
        ++cursor;
    }
    m_Cursor = cursor;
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
    m_Part->nameSpace = m_Target->AddText(start, lastDot != nullptr ? lastDot : start, m_End);
    m_Part->name = m_Target->AddText(nameStart, m_Cursor, m_End);
    return true;
}

bool TypeNameScanner::ScanNestedNames(int64_t& arity)
{
    m_Part->firstNested = m_Target->m_NestedNames.size();
    while (NextIs('+'))
    {
        ++m_Cursor;
        if (AtEnd())
            return false;
        const char* start = m_Cursor;
        ScanText(true);
        if (!ScanArity(arity))
            return false;
        ReserveAtFirstUse(m_Target->m_NestedNames, m_Cursor, m_End);
        m_Target->m_NestedNames.push_back(m_Target->AddText(start, m_Cursor, m_End));
        ++m_Part->nestedCount;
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

bool TypeNameScanner::ScanGenericArguments()
{
    SkipWhiteSpace();
    if (!NextIs('[') || LooksLikeArrayBracket())
        return true;
    if (m_Depth >= kMaxTypeNameNesting || !StepAndSkip())
        return false;
    size_t previous = 0;
    for (;;)
    {
        bool bracketed = NextIs('[');
        if (bracketed && !StepAndSkip())
            return false;
        // An argument is stored once it has been read, after its own arguments: a list that fails
        // inside it, as deeply nested text does at every level, stores nothing.
        ParsedTypeName::Part part;
        TypeNameScanner scanner(m_Cursor, m_End, m_Target, true, m_Depth + 1, &part);
        if (!scanner.ParseTypeName(bracketed))
            return false;
        m_Cursor = scanner.m_Cursor;
        ReserveAtFirstUse(m_Target->m_Arguments, m_Cursor, m_End);
        m_Target->m_Arguments.push_back(part);
        const size_t argument = m_Target->m_Arguments.size();
        if (previous == 0)
            m_Part->firstArgument = argument;
        else
            m_Target->PartAt(previous).nextArgument = argument;
        ++m_Part->argumentCount;
        previous = argument;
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
                AddModifier(rank);
                break;
            }
            if (c == ',')
                ++rank; // bounded by the text's length, which a string view keeps far below 2^31
            else if (c == '*')
                AddModifier(kModifierBoundedArray);
            else
                return false;
            StepAndSkip();
        }
    }
}

// A name's modifiers are read in one go after its arguments, so they stay contiguous.
void TypeNameScanner::AddModifier(int32_t modifier)
{
    if (m_Part->modifierCount++ == 0)
        m_Part->firstModifier = m_Target->m_Modifiers.size();
    ReserveAtFirstUse(m_Target->m_Modifiers, m_Cursor, m_End);
    m_Target->m_Modifiers.push_back(modifier);
}

bool TypeNameScanner::ParseTypeName(bool acceptAssembly)
{
    m_AcceptAssembly = acceptAssembly;
    SkipWhiteSpace();
    if (AtEnd())
        return false;
    // A target read into again forgets its earlier name; what that stored stays unused.
    *m_Part = ParsedTypeName::Part{};
    int64_t arity = 0;
    if (!ScanIdentifier(arity) || !ScanNestedNames(arity) || !ScanGenericArguments())
        return false;
    while (NextIs('*'))
    {
        AddModifier(kModifierPointer);
        StepAndSkip();
    }
    if (!ScanArrayBrackets())
        return false;
    if (NextIs('&'))
    {
        const auto modifiers = std::span(m_Target->m_Modifiers).subspan(m_Part->firstModifier, m_Part->modifierCount);
        if (std::find(modifiers.begin(), modifiers.end(), kModifierByReference) != modifiers.end())
            return false;
        AddModifier(kModifierByReference);
        StepAndSkip();
    }
    if (m_AcceptAssembly && NextIs(','))
    {
        if (!StepAndSkip())
            return false;
        ScanAssemblyName(m_Target->AssemblyOf(*m_Part, m_Cursor, m_End));
    }
    return AtEnd() || m_AllowTrailingText;
}

bool TypeNameScanner::ParseAssemblyName(ParsedAssemblyName* result)
{
    SkipWhiteSpace();
    if (AtEnd())
        return false;
    ScanAssemblyName(*result);
    return true;
}

void TypeNameScanner::ScanAssemblyName(ParsedAssemblyName& assembly)
{
    const char* start = m_Cursor;
    ScanText(false);
    assembly.name.assign(start, m_Cursor);
    SkipWhiteSpace();
    ScanAssemblyProperties(assembly);
}

// ", key=value" pairs; a key or value it cannot use ends them where the cursor stands. White space
// around '=' and values belongs to them.
void TypeNameScanner::ScanAssemblyProperties(ParsedAssemblyName& assembly)
{
    while (NextIs(','))
    {
        if (!StepAndSkip())
            return;
        const char* equals = static_cast<const char*>(std::memchr(m_Cursor, '=', static_cast<size_t>(m_End - m_Cursor)));
        if (equals == nullptr || equals + 1 >= m_End)
            return;
        std::string_view key(m_Cursor, static_cast<size_t>(equals - m_Cursor));
        m_Cursor = equals + 1;
        const char* valueEnd = m_Cursor;
        while (valueEnd < m_End && *valueEnd != ',' && *valueEnd != ']')
            ++valueEnd;
        std::string_view value(m_Cursor, static_cast<size_t>(valueEnd - m_Cursor));
        m_Cursor = valueEnd;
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

namespace
{
// No name holds a NUL; every part of a parse is also used as a C string, where the text before a
// NUL would stand for the name.
bool HoldsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}
}

namespace TypeNameParser
{
bool ParseTypeName(std::string_view text, ParsedTypeName* result)
{
    if (HoldsNul(text))
        return false;
    TypeNameScanner scanner(text, result, false);
    return scanner.ParseTypeName(true);
}

bool ParseAssemblyName(std::string_view text, ParsedAssemblyName* result)
{
    *result = ParsedAssemblyName{};
    if (HoldsNul(text))
        return false;
    TypeNameScanner scanner(text, nullptr, false);
    return scanner.ParseAssemblyName(result);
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
    // The numbers by hand: a formatted print cost more than the rest of the name.
    constexpr std::string_view kVersionLabel = ", Version=";
    char version[kVersionLabel.size() + 4 * 6];
    char* versionEnd = std::copy(kVersionLabel.begin(), kVersionLabel.end(), version);
    for (uint16_t number : {name.major, name.minor, name.build, name.revision})
    {
        if (versionEnd != version + kVersionLabel.size())
            *versionEnd++ = '.';
        versionEnd = std::to_chars(versionEnd, version + sizeof(version), number).ptr;
    }
    const size_t versionLength = static_cast<size_t>(versionEnd - version);
    const std::string_view culture = name.culture.empty() ? std::string_view("neutral") : std::string_view(name.culture);
    // Built in one buffer sized for every part: the token, the retargeting and the labels fit in 64.
    std::string out;
    out.reserve(name.name.size() + versionLength + culture.size() + 64);
    out.append(name.name).append(version, versionLength).append(", Culture=").append(culture).append(", PublicKeyToken=");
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
    if (HoldsNul(name))
        return nullptr;
    return Assembly::FindByName(std::string(name).c_str());
}
}
}
