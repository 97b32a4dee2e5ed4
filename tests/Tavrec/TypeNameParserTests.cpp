/*
 * Each test feeds text to TypeNameParser and checks the record it fills. Where the shape of a type
 * name matters, Describe flattens the parsed name into one line, so a table row can state
 * namespace, nesting, arguments, modifiers and assembly as a single string. Versions, cultures and
 * key tokens do not appear in that line and are compared field by field. The later tests cover
 * what a record must withstand: failed parses, copying, a second parse into the same object, deep
 * nesting and misleading arities.
 */
#include "libtavrec/vm/TypeNameParser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavrec::vm;

namespace
{
// Writes the parts in a fixed order: [namespace|name], +nested names, <arguments>, modifiers, then
// @assembly. Arguments go through the same function, so an argument's own modifiers and assembly
// land inside its angle brackets. For "G`2[H`1[[X, a]][], K+N[Y,Z]]*" the first argument becomes
// <[|H`1]<[|X] @a> 1>, and the final -1 belongs to G`2 itself.
std::string Describe(TypeNameView name)
{
    std::string out = "[" + std::string(name.NameSpace()) + "|" + std::string(name.Name()) + "]";
    for (std::string_view nested : name.Nested())
        out += "+" + std::string(nested);
    for (TypeNameView argument : name.GenericArguments())
        out += "<" + Describe(argument) + ">";
    // Modifiers are printed in the order they were read. In the tables below a positive number is
    // an array rank, -1 a pointer and 0 a by-reference mark, while [*] gives -2 followed by rank
    // 1.
    for (int32_t modifier : name.Modifiers())
        out += " " + std::to_string(modifier);
    // An empty assembly name means the text was not qualified, so no @ part is written.
    if (!name.Assembly().name.empty())
        out += " @" + name.Assembly().name;
    return out;
}
}

TEST(TypeNameParser, TypeNames)
{
    struct Case
    {
        // A std::string keeps its length, which the rows with an embedded NUL depend on: 17 is 12
        // characters of "System.Int32", the NUL and 4 more. Built from a plain literal, the text
        // would end at the NUL and parse as an ordinary name.
        std::string text;
        bool parses;
        std::string described;
    };
    // Doubled brackets let a comma introduce an argument's assembly. With single brackets it
    // separates arguments, so [System.Int32, mscorlib] gives two arguments, the second named
    // mscorlib. Order counts among modifiers: nothing may follow &, and a pointer may be made into
    // an array but an array not into a pointer. Spaces are significant in places: "[ ]" is still
    // an array, "[  ]" reads as a list with one empty argument, and a space before the assembly
    // comma stays in the name.
    const std::vector<Case> cases = {
        {"System.Int32", true, "[System|Int32]"},
        {"Int32", true, "[|Int32]"},
        {"A.B.C", true, "[A.B|C]"},
        {"Outer+Inner", true, "[|Outer]+Inner"},
        {"A.Outer`1+Inner`2[X,Y,Z]", true, "[A|Outer`1]+Inner`2<[|X]><[|Y]><[|Z]>"},
        {"Outer+", false, ""},
        {"Outer++Inner", true, "[|Outer]++Inner"},
        {"List`1[System.Int32]", true, "[|List`1]<[System|Int32]>"},
        {"List`1[[System.Int32, mscorlib]]", true, "[|List`1]<[System|Int32] @mscorlib>"},
        {"Dictionary`2[[A, x],[B, y]], z", true, "[|Dictionary`2]<[|A] @x><[|B] @y> @z"},
        {"List`1[System.Int32, mscorlib]", true, "[|List`1]<[System|Int32]><[|mscorlib]>"},
        {"G`2[H`1[[X, a]][], K+N[Y,Z]]*", true, "[|G`2]<[|H`1]<[|X] @a> 1><[|K]+N<[|Y]><[|Z]>> -1"},
        {"List`1[[System.Int32]", false, ""},
        {"List`1[", false, ""},
        {"Int32[]", true, "[|Int32] 1"},
        {"Int32[,]", true, "[|Int32] 2"},
        {"Int32[*]", true, "[|Int32] -2 1"},
        {"Int32[][]", true, "[|Int32] 1 1"},
        {"Int32*[]", true, "[|Int32] -1 1"},
        {"Int32**", true, "[|Int32] -1 -1"},
        {"Int32&", true, "[|Int32] 0"},
        {"Int32[]&", true, "[|Int32] 1 0"},
        {"Int32&&", false, ""},
        {"Int32[]*", false, ""},
        {"Int32[ ]", true, "[|Int32] 1"},
        {"Int32[  ]", true, "[|Int32]<[|]>"},
        {"Int32[x", false, ""},
        {"Int32[,", false, ""},
        {"Int32 , mscorlib", true, "[|Int32 ] @mscorlib"},
        {"Int32, ", false, ""},
        {"List`x", false, ""},
        {"List`", false, ""},
        {"A.", false, ""},
        {"", false, ""},
        {"   ", false, ""},
        {"A\\+B", true, "[|A\\+B]"},
        {"A\\", true, "[|A\\]"},
        {"Int32 trailing]", false, ""},
        {"List`99999999999[A]", false, ""},
        // No name holds a NUL: the text before it must not stand for the name.
        {std::string("System.Int32\0Evil", 17), false, ""},
        {std::string("System.Int32, mscorlib\0Evil", 27), false, ""},
    };
    for (const Case& c : cases)
    {
        ParsedTypeName parsed;
        bool parses = TypeNameParser::ParseTypeName(c.text, &parsed);
        EXPECT_EQ(parses, c.parses) << c.text;
        // The description is compared only when success was both expected and reached. A wrong
        // result has already been recorded above, and the loop goes on to the remaining rows.
        if (c.parses && parses)
        {
            EXPECT_EQ(Describe(parsed), c.described) << c.text;
        }
    }
}

TEST(TypeNameParser, AssemblyProperties)
{
    ParsedTypeName parsed;
    // The assembly is everything after the first top-level comma, so its properties are read in
    // the same pass as the type.
    ASSERT_TRUE(TypeNameParser::ParseTypeName("Int32, mscorlib, Version=2.0.0.0, Culture=neutral", &parsed));
    const ParsedAssemblyName& qualified = parsed.Root().Assembly();
    EXPECT_EQ(qualified.name, "mscorlib");
    EXPECT_EQ(qualified.major, 2);
    EXPECT_EQ(qualified.minor, 0);
    EXPECT_EQ(qualified.culture, "neutral");

    ParsedAssemblyName assembly;
    ASSERT_TRUE(TypeNameParser::ParseAssemblyName("Game, Version=1.2.3.4, Culture=de, PublicKeyToken=B77A5C561934E089, PublicKey=00ff",
                                                  &assembly));
    EXPECT_EQ(assembly.name, "Game");
    EXPECT_EQ(assembly.major, 1);
    EXPECT_EQ(assembly.minor, 2);
    EXPECT_EQ(assembly.build, 3);
    EXPECT_EQ(assembly.revision, 4);
    EXPECT_EQ(assembly.culture, "de");
    // The parsed token keeps the letter case of the text; lower case appears only when the name is
    // formatted below.
    EXPECT_STREQ(assembly.publicKeyToken, "B77A5C561934E089");
    EXPECT_EQ(assembly.publicKey, "00ff");
    // Formatting writes the token in lower case and leaves out the full public key, so the text is
    // not an exact round trip of what was parsed.
    EXPECT_EQ(TypeNameParser::FormatAssemblyName(assembly), "Game, Version=1.2.3.4, Culture=de, PublicKeyToken=b77a5c561934e089");
    EXPECT_FALSE(TypeNameParser::ParseAssemblyName("  ", &assembly));

    // Spaces around '=' and values belong to the key or value.
    ASSERT_TRUE(TypeNameParser::ParseAssemblyName("Game, Culture= en", &assembly));
    EXPECT_EQ(assembly.culture, " en");
    ASSERT_TRUE(TypeNameParser::ParseAssemblyName("Game, Culture =en", &assembly));
    // With the space, the key is "Culture " and does not match, yet parsing still succeeds. The
    // empty result also shows that " en" from the previous parse into this same record was
    // cleared.
    EXPECT_EQ(assembly.culture, "");
}

TEST(TypeNameParser, PropertiesThatStopKeepWhatCameBefore)
{
    // A property that cannot be read ends the reading. ParseTypeName then succeeds only if no text
    // is left: "Version=1.2" at the end passes, but with ", Culture=de" behind it the parse fails
    // and the culture stays empty. A token of "null" is no such stop; it leaves the token empty
    // and the culture after it is read.
    struct Case
    {
        std::string text;
        bool typeParses;
        // Version numbers are stored one at a time, each only once it has proved whole. "1.2"
        // keeps major 1 but not the 2, which has no dot after it, and "1.2.3.4.5" keeps 1, 2, 3
        // but not the 4, which is not the last. "65536.1.1.1" gives four zeros; a wrapped major
        // would have let the three ones through.
        uint16_t major, minor, build, revision;
        std::string token;
        std::string culture;
    };
    const std::vector<Case> cases = {
        {"T, a, Version=1.2", true, 1, 0, 0, 0, "", ""},
        {"T, a, Version=1.2.3", true, 1, 2, 0, 0, "", ""},
        {"T, a, Version=1.2, Culture=de", false, 1, 0, 0, 0, "", ""}, // the stop leaves text behind
        {"T, a, PublicKeyToken=0123456789abcde", true, 0, 0, 0, 0, "", ""},
        {"T, a, PublicKeyToken=null, Culture=de", true, 0, 0, 0, 0, "", "de"},
        {"T, a, Unknown=1, Culture=de", false, 0, 0, 0, 0, "", ""},
        {"T, a, Culture", false, 0, 0, 0, 0, "", ""},
        {"T, a, Culture=", false, 0, 0, 0, 0, "", ""},
        {"T, a, Version=65535.0.0.65535", true, 65535, 0, 0, 65535, "", ""},
        // Out-of-range and malformed numbers are refused, not wrapped or read as far as they go.
        {"T, a, Version=65536.1.1.1", true, 0, 0, 0, 0, "", ""},
        {"T, a, Version=99999999999999999999.1.1.1", true, 0, 0, 0, 0, "", ""},
        {"T, a, Version=1.2.3.70000", true, 1, 2, 3, 0, "", ""},
        {"T, a, Version=1.-2.3.4", true, 1, 0, 0, 0, "", ""},
        {"T, a, Version=1.2x.3.4", true, 1, 0, 0, 0, "", ""},
        {"T, a, Version=1..3.4", true, 1, 0, 0, 0, "", ""},
        {"T, a, Version= 1.2.3.4", true, 0, 0, 0, 0, "", ""},
        {"T, a, Version=1.2.3.4.5", true, 1, 2, 3, 0, "", ""},
    };
    for (const Case& c : cases)
    {
        ParsedTypeName parsed;
        EXPECT_EQ(TypeNameParser::ParseTypeName(c.text, &parsed), c.typeParses) << c.text;
        // Read even when the parse returned false: the record must stay usable after a failure and
        // hold what was read up to the stop.
        const ParsedAssemblyName& a = parsed.Root().Assembly();
        EXPECT_EQ(a.name, "a") << c.text;
        EXPECT_EQ(a.major, c.major) << c.text;
        EXPECT_EQ(a.minor, c.minor) << c.text;
        EXPECT_EQ(a.build, c.build) << c.text;
        EXPECT_EQ(a.revision, c.revision) << c.text;
        EXPECT_EQ(std::string(a.publicKeyToken), c.token) << c.text;
        EXPECT_EQ(a.culture, c.culture) << c.text;
    }
}

TEST(TypeNameParser, NeverReadsPastTheText)
{
    // Each prefix of a long name is scanned inside its own bounds (the bytes after it differ).
    const std::string full = "Ns.List`2+Inner`1[[A.B, asm, Version=1.2.3.4],C*[,][*]&], lib, Culture=x";
    // Runs from the empty text up to and including the whole name, so the scan is cut off inside
    // each bracket, number and property.
    for (size_t length = 0; length <= full.size(); ++length)
    {
        std::string text = full.substr(0, length);
        ParsedTypeName parsed;
        // The result is ignored because many prefixes are not valid names; what counts here is
        // that the call returns without leaving the text.
        TypeNameParser::ParseTypeName(std::string_view(text.data(), length), &parsed);
        ParsedAssemblyName assembly;
        TypeNameParser::ParseAssemblyName(std::string_view(text.data(), length), &assembly);
    }
    ParsedTypeName parsed;
    EXPECT_TRUE(TypeNameParser::ParseTypeName(full, &parsed));
    EXPECT_EQ(parsed.Root().GenericArguments().size(), 2u);
    ParsedTypeName copy = parsed;
    EXPECT_EQ(Describe(copy), Describe(parsed));
}

TEST(TypeNameParser, ACopyOwnsEveryPart)
{
    ParsedTypeName copy;
    std::string described;
    {
        std::string text = "Ns.G`2+In[[A.B, asm, Version=1.2.3.4, Culture=de],C*[,]&], lib, Culture=x";
        ParsedTypeName parsed;
        ASSERT_TRUE(TypeNameParser::ParseTypeName(text, &parsed));
        described = Describe(parsed);
        copy = parsed;
        // Overwrites the source after the copy is made, and then both the source and the first
        // record go out of scope. A copy that still pointed into either would no longer match the
        // description taken beforehand.
        text.assign(text.size(), '#');
    }
    EXPECT_EQ(Describe(copy), described);
    EXPECT_EQ(described, "[Ns|G`2]+In<[A|B] @asm><[|C] -1 2 0> @lib");
    const TypeNameView first = *copy.Root().GenericArguments().begin();
    EXPECT_EQ(first.Assembly().major, 1);
    EXPECT_EQ(first.Assembly().revision, 4);
    EXPECT_EQ(first.Assembly().culture, "de");
    EXPECT_EQ(copy.Root().Assembly().culture, "x");
    // Each piece is also a C string, as class lookup reads it.
    EXPECT_STREQ(copy.Root().NameSpace().data(), "Ns");
    EXPECT_STREQ(first.Name().data(), "B");
}

TEST(TypeNameParser, ParsingAgainReadsOnlyTheNewName)
{
    ParsedTypeName parsed;
    // The first name fills the namespace, two nested names, two arguments and a pointer modifier.
    // Anything the second parse failed to clear would show up in the description.
    ASSERT_TRUE(TypeNameParser::ParseTypeName("Ns.A+B+C[X[], Y]*", &parsed));
    ASSERT_TRUE(TypeNameParser::ParseTypeName("D+E&", &parsed));
    EXPECT_EQ(Describe(parsed), "[|D]+E 0");
}

TEST(TypeNameParser, FormatsEveryPartOfAnAssemblyName)
{
    struct Case
    {
        const char* text;
        uint32_t flags;
        const char* formatted;
    };
    const Case cases[] = {
        {"Game", 0, "Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"},
        {"A name longer than any string holds in itself, Version=65535.65535.65535.65535, Culture=de-CH, "
         "PublicKeyToken=0123456789ABCDEF",
         0x100,
         "A name longer than any string holds in itself, Version=65535.65535.65535.65535, Culture=de-CH, "
         "PublicKeyToken=0123456789abcdef, Retargetable=Yes"},
    };
    for (const Case& c : cases)
    {
        ParsedAssemblyName assembly;
        ASSERT_TRUE(TypeNameParser::ParseAssemblyName(c.text, &assembly)) << c.text;
        // The flags are not part of the parsed text, so they are set by hand between parsing and
        // formatting. In the row with a flag set, the output gains ", Retargetable=Yes" at its
        // end.
        assembly.flags = c.flags;
        EXPECT_EQ(TypeNameParser::FormatAssemblyName(assembly), c.formatted);
    }
}

TEST(TypeNameParser, NestingIsBounded)
{
    // Deeply nested generic arguments fail cleanly instead of exhausting the stack.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "G`1[[";
        text += "T";
        for (int i = 0; i < depth; ++i)
            text += "]]";
        return text;
    };
    ParsedTypeName parsed;
    // The limit itself is still accepted and one level more is refused, which pins the boundary
    // exactly.
    EXPECT_TRUE(TypeNameParser::ParseTypeName(nested(kMaxTypeNameNesting), &parsed));
    ParsedTypeName deeper;
    EXPECT_FALSE(TypeNameParser::ParseTypeName(nested(kMaxTypeNameNesting + 1), &deeper));
    ParsedTypeName huge;
    EXPECT_FALSE(TypeNameParser::ParseTypeName(nested(200000), &huge));
}

TEST(TypeNameParser, ArityReservesNoMoreArgumentsThanTheTextHolds)
{
    // The arity is only a hint: room is kept for no more arguments than the rest of the text can
    // close, and a list longer than its arity still reads whole.
    struct Case
    {
        std::string text;
        size_t arguments;
    };
    const std::vector<Case> cases = {
        {"G`64[A]", 1},
        {"G`2147483647[A,B]", 2},
        {"G`2[A,B]", 2},
        {"G[A,B,C,D,E]", 5},
    };
    for (const Case& c : cases)
    {
        ParsedTypeName parsed;
        ASSERT_TRUE(TypeNameParser::ParseTypeName(c.text, &parsed)) << c.text;
        EXPECT_EQ(parsed.Root().GenericArguments().size(), c.arguments) << c.text;
        // The bound is the text from '[' to the end. "G`64[A]" has 7 characters with '[' at index
        // 4, so at most 3 places may be reserved, not 64. Trusting the arity in
        // "G`2147483647[A,B]" would ask for a huge block for two arguments.
        EXPECT_LE(parsed.ArgumentCapacity(), std::max<size_t>(c.arguments, c.text.size() - c.text.find('[')))
            << c.text;
    }
}
