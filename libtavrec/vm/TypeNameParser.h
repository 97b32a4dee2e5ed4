#pragma once
// Reading type names and assembly display names from text: a recursive-descent scanner over bytes
// with a fixed set of stop characters. It follows the .NET grammar closely but not exactly (spaces
// inside and at the end of identifiers are kept, a bracket with two spaces is a generic list);
// those differences are what script code was written against, so they stay.

#include "libtavrec/vm/Metadata.h"

#include <cstdint>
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

// A type name as text gives it; copying copies every part, generic arguments included.
struct ParsedTypeName
{
    std::string nameSpace;
    std::string name; // with its arity suffix (backtick and digits)
    ParsedAssemblyName assembly;
    std::vector<int32_t> modifiers;
    std::vector<ParsedTypeName> genericArguments;
    std::vector<std::string> nestedNames; // outermost first, each with its arity suffix
};
using TavrecTypeNameInfo = ParsedTypeName;

class TypeNameScanner
{
public:
    // The text must outlive the scanner; it is never read past its end.
    TypeNameScanner(std::string_view text, ParsedTypeName* target, bool allowTrailingText);

    // A type name, optionally assembly-qualified. False for text that is not one (generic
    // arguments nested deeper than kMaxTypeNameNesting included); nothing throws.
    bool ParseTypeName(bool acceptAssembly);
    // An assembly display name into the target's assembly part. Fails only on empty text: the
    // properties after the name are read as far as they make sense.
    bool ParseAssemblyName();

private:
    TypeNameScanner(const char* cursor, const char* end, ParsedTypeName* target, bool allowTrailingText, int32_t depth);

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
    bool ScanGenericArguments(int64_t arity);
    bool ScanArrayBrackets();
    bool LooksLikeArrayBracket() const;
    void ScanAssemblyProperties();

    ParsedTypeName* m_Target;
    bool m_AllowTrailingText;
    bool m_AcceptAssembly = true;
    const char* m_Cursor;
    const char* m_End;
    int32_t m_Depth = 0; // generic argument lists around this name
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
