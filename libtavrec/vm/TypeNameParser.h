#pragma once
// Reading type names and assembly display names from text: a recursive-descent scanner over bytes
// with a fixed set of stop characters. It follows the .NET grammar closely but not exactly (spaces
// inside and at the end of identifiers are kept, a bracket with two spaces is a generic list);
// those differences are what script code was written against, so they stay.

#include "libtavrec/vm/Metadata.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrec::vm
{
// An assembly name as text gives it. Empty strings and zero numbers when a part is absent.
struct ParsedAssemblyName
{
    std::string name;
    std::string culture;   // as written, "neutral" included
    std::string unused;    // never set
    std::string publicKey; // unless "null"
    char publicKeyToken[17] = {}; // 16 hex characters and a 0, all zero when absent
    uint32_t hashAlgorithm = 0;
    uint32_t unused2 = 0;
    uint32_t flags = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
};

// Modifiers in order of appearance.
enum TypeNameModifier : int32_t
{
    kModifierBoundedArray = -2, // '*' inside array brackets: the following array has bounds
    kModifierPointer = -1,
    kModifierByReference = 0,
    // n >= 1: an array of rank n
};

class ParsedTypeName;
template <class Iterator>
class TypeNameRange;

// One name of a parse: the outermost one or a generic argument at any depth. It reads the parse
// and is valid while the parse lives and nothing is parsed into it.
class TypeNameView
{
public:
    class NestedNameIterator;
    class ArgumentIterator;
    using NestedNames = TypeNameRange<NestedNameIterator>;
    using Arguments = TypeNameRange<ArgumentIterator>;

    // Each piece of text is followed by a NUL in the parse, so its data() is also a C string.
    std::string_view NameSpace() const;
    std::string_view Name() const; // with its arity suffix (backtick and digits)
    NestedNames Nested() const;    // outermost first, each with its arity suffix
    Arguments GenericArguments() const;
    std::span<const int32_t> Modifiers() const;
    // Every part empty when the name has no assembly part.
    const ParsedAssemblyName& Assembly() const;

private:
    friend class ParsedTypeName;
    TypeNameView(const ParsedTypeName* parse, size_t part) : m_Parse(parse), m_Part(part) {}

    const ParsedTypeName* m_Parse;
    size_t m_Part;
};

// A type name as text gives it. A parse keeps every name's parts in a few arrays of its own,
// however deep the generic arguments nest, so that reading and copying one allocates a handful of
// blocks instead of several per argument; copying copies every part.
class ParsedTypeName
{
public:
    TypeNameView Root() const { return TypeNameView(this, 0); }
    operator TypeNameView() const { return Root(); }
    // Generic arguments at any depth kept room for: bounded by the text, never by the arity it claims.
    size_t ArgumentCapacity() const { return m_Arguments.capacity(); }

private:
    friend class TypeNameView;
    friend class TypeNameScanner;

    // A piece of m_Text.
    struct Piece
    {
        size_t offset = 0;
        size_t size = 0;
    };
    // A name as ranges of the shared arrays. Its nested names and its modifiers are each read in
    // one go, so they are contiguous; its arguments are linked, since each one's own arguments
    // are stored between them.
    struct Part
    {
        Piece nameSpace;
        Piece name;
        size_t firstNested = 0;
        size_t nestedCount = 0;
        size_t firstModifier = 0;
        size_t modifierCount = 0;
        size_t firstArgument = 0; // part number; 0 (the outermost name) for none
        size_t argumentCount = 0;
        size_t nextArgument = 0; // the next argument in the same list; 0 for none
        size_t assembly = 0;     // 1 + index in m_ArgumentAssemblies; 0 for none
    };

    Part& PartAt(size_t part) { return part == 0 ? m_Root : m_Arguments[part - 1]; }
    const Part& PartAt(size_t part) const { return part == 0 ? m_Root : m_Arguments[part - 1]; }
    std::string_view Text(Piece piece) const;
    // Stores [begin, end) of a text that ends at textEnd.
    Piece AddText(const char* begin, const char* end, const char* textEnd);
    // The assembly part of a name being read at cursor.
    ParsedAssemblyName& AssemblyOf(Part& part, const char* cursor, const char* textEnd);

    std::string m_Text; // every piece followed by a NUL
    Part m_Root;
    std::vector<Part> m_Arguments; // parts 1 and up, each after its own arguments
    std::vector<Piece> m_NestedNames;
    std::vector<int32_t> m_Modifiers;
    ParsedAssemblyName m_RootAssembly;
    std::vector<ParsedAssemblyName> m_ArgumentAssemblies;
};
using TavrecTypeNameInfo = TypeNameView;

// The nested names or the generic arguments of a name: its iterators and how many there are.
template <class Iterator>
class TypeNameRange
{
public:
    TypeNameRange(Iterator first, Iterator last, size_t count) : m_Begin(first), m_End(last), m_Count(count) {}
    Iterator begin() const { return m_Begin; }
    Iterator end() const { return m_End; }
    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }

private:
    Iterator m_Begin;
    Iterator m_End;
    size_t m_Count;
};

// Nested names are contiguous in the parse.
class TypeNameView::NestedNameIterator
{
public:
    NestedNameIterator(const ParsedTypeName* parse, size_t index) : m_Parse(parse), m_Index(index) {}
    std::string_view operator*() const;
    NestedNameIterator& operator++()
    {
        ++m_Index;
        return *this;
    }
    bool operator==(const NestedNameIterator& other) const { return m_Index == other.m_Index; }

private:
    const ParsedTypeName* m_Parse;
    size_t m_Index;
};

// Generic arguments are linked, each to the next in its list.
class TypeNameView::ArgumentIterator
{
public:
    ArgumentIterator(const ParsedTypeName* parse, size_t part) : m_Parse(parse), m_Part(part) {}
    TypeNameView operator*() const { return TypeNameView(m_Parse, m_Part); }
    ArgumentIterator& operator++();
    bool operator==(const ArgumentIterator& other) const { return m_Part == other.m_Part; }

private:
    const ParsedTypeName* m_Parse;
    size_t m_Part; // 0 past the last argument
};

class TypeNameScanner
{
public:
    // The text must outlive the scanner; it is never read past its end. The target may be null
    // when only ParseAssemblyName is called.
    TypeNameScanner(std::string_view text, ParsedTypeName* target, bool allowTrailingText);

    // A type name, optionally assembly-qualified. False for text that is not one (generic
    // arguments nested deeper than kMaxTypeNameNesting included); nothing throws.
    bool ParseTypeName(bool acceptAssembly);
    // An assembly display name into result, which it adds to. Fails only on empty text: the
    // properties after the name are read as far as they make sense.
    bool ParseAssemblyName(ParsedAssemblyName* result);

private:
    TypeNameScanner(const char* cursor, const char* end, ParsedTypeName* target, bool allowTrailingText, int32_t depth,
                    ParsedTypeName::Part* part);

    bool AtEnd() const { return m_Cursor >= m_End; }
    char Peek() const { return *m_Cursor; }
    bool NextIs(char c) const { return !AtEnd() && *m_Cursor == c; }
    void SkipWhiteSpace();
    // Steps over one byte and the white space after it; false when the text ends there.
    bool StepAndSkip();
    void ScanText(bool stopAtDot);
    bool ScanArity(int64_t& arity);
    bool ScanIdentifier(int64_t& arity);
    bool ScanNestedNames(int64_t& arity);
    bool ScanGenericArguments();
    bool ScanArrayBrackets();
    bool LooksLikeArrayBracket() const;
    void AddModifier(int32_t modifier);
    void ScanAssemblyName(ParsedAssemblyName& assembly);
    void ScanAssemblyProperties(ParsedAssemblyName& assembly);

    ParsedTypeName* m_Target;
    bool m_AllowTrailingText;
    bool m_AcceptAssembly = true;
    const char* m_Cursor;
    const char* m_End;
    int32_t m_Depth = 0; // generic argument lists around this name
    ParsedTypeName::Part* m_Part; // the name read: the target's outermost, or an argument not yet stored
};

// Generic arguments nest at most this deep: deeper text fails instead of exhausting the stack.
constexpr int32_t kMaxTypeNameNesting = 64;

namespace TypeNameParser
{
// A type name as ParseTypeName reads it for the type-name internal calls (no trailing text, an
// assembly part allowed); false when the text is not one.
bool ParseTypeName(std::string_view text, ParsedTypeName* result);
bool ParseAssemblyName(std::string_view text, ParsedAssemblyName* result);
// "a.b.c.d" with each number at most 65535: false (and the numbers before the failing one
// stored) for anything else.
bool ParseVersion(std::string_view text, ParsedAssemblyName* result);
// "name, Version=a.b.c.d, Culture=neutral, PublicKeyToken=null" (the token in lower case).
std::string FormatAssemblyName(const ParsedAssemblyName& name);
// The loaded assembly a name in type-name text stands for, as Assembly::FindByName finds it.
// Null when none does.
TavrecAssembly* FindAssembly(std::string_view name);
}
}
