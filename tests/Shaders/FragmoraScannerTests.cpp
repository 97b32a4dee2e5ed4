// The Fragmora scanner: tokens, values, modes and lines of short texts.

#include "Runtime/Shaders/Fragmora/Scanner.h"

#include "tests/Shaders/FragmoraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;
using Tokens = std::vector<std::string>;

struct ScanCase
{
    const char* text;
    Tokens tokens;
    ScannerMode mode;
    int line;
};

const ScanCase kScanCases[] = {
    // Keywords in any letter case; a longer name is a name.
    {"shader SHADER ShAdEr Shader2 PassX #Line5", {"SHADER", "SHADER", "SHADER", "Identifier(Shader2)", "Identifier(PassX)", "Identifier(#Line5)"}, kScanNormal, 1},
    // Numbers: no exponent, no plus.
    {"-1.5 +1 1. .5 -.5 1.5.5 1e5", {"Number(-1.5)", "'+'", "Number(1)", "Number(1)", "Number(0.5)", "Number(-0.5)", "Number(1.5)", "Number(0.5)", "Number(1)", "Identifier(e5)"}, kScanNormal, 1},
    // Property references.
    {"[_Color] [a b.c(d),e]", {"PropertyReference(_Color)", "PropertyReference(a b.c(d),e)"}, kScanNormal, 1},
    {"[1a]", {"'['", "Number(1)", "Identifier(a)", "']'"}, kScanNormal, 1},
    {"[ a]", {"'['", "Identifier(a)", "']'"}, kScanNormal, 1},
    // Strings keep everything, count their line feeds and have no escapes.
    {"\"a\nb\nc\" x", {"QuotedString(a\nb\nc)", "Identifier(x)"}, kScanNormal, 3},
    {"\"a\\\" b\"", {"QuotedString(a\\)", "Identifier(b)", "'\"'"}, kScanNormal, 1},
    {"\"a\rb\"", {"QuotedString(a\rb)"}, kScanNormal, 1},
    // A byte of 128 or more outside strings is a negative code; inside a string it is text.
    {"PASS \x80 PASS", {"PASS", "negative"}, kScanNormal, 1},
    {"\"\xC3\xA9\"", {"QuotedString(\xC3\xA9)"}, kScanNormal, 1},
    // Line ends: CR LF, LF CR, lone CR and lone LF count one each.
    {"a\r\nb\n\rc\rd\ne\r\rf", {"Identifier(a)", "Identifier(b)", "Identifier(c)", "Identifier(d)", "Identifier(e)", "Identifier(f)"}, kScanNormal, 7},
    {"a // comment LOD\nb", {"Identifier(a)", "Identifier(b)"}, kScanNormal, 2},
    // Modes: BLEND and PASS set normal wherever they stand.
    {"ZTEST BLEND SRCALPHA", {"ZTEST", "BLEND", "BlendFactorValue(5)"}, kScanNormal, 1},
    {"ZTEST PASS", {"ZTEST", "PASS"}, kScanNormal, 1},
    {"ZTEST LEQUAL SETTEXTURE", {"ZTEST", "CompareFuncValue(4)", "SETTEXTURE"}, kScanTexture, 1},
    // Compare mode stays after a reference, ON or OFF: SETTEXTURE is a name there.
    {"ZTEST [_ZT] SETTEXTURE", {"ZTEST", "PropertyReference(_ZT)", "Identifier(SETTEXTURE)"}, kScanCompare, 1},
    {"ZTEST ON 2D", {"ZTEST", "ON", "Number(2)", "Identifier(D)"}, kScanCompare, 1},
    {"ALPHATEST GREATER [_Cutoff]", {"ALPHATEST", "CompareFuncValue(5)", "PropertyReference(_Cutoff)"}, kScanNormal, 1},
    {"COLORMASK RGB", {"COLORMASK", "ColorMaskValue(14)"}, kScanNormal, 1},
    {"COLORMASK a", {"COLORMASK", "ColorMaskValue(1)"}, kScanNormal, 1},
    {"COLORMASK 0", {"COLORMASK", "ColorMaskValue(0)"}, kScanNormal, 1},
    {"COLORMASK R1", {"COLORMASK", "Identifier(R1)"}, kScanColorMask, 1},
    {"COLORMASK OFF VECTOR", {"COLORMASK", "OFF", "Identifier(VECTOR)"}, kScanColorMask, 1},
    // Bind mode: the channel words win over COLOR.
    {"BIND \"vertex\", Color", {"BIND", "QuotedString(vertex)", "','", "ChannelValue(2)"}, kScanNormal, 1},
    {"BIND TEXCOORD3 BIND ATTR15 BIND ATTR0", {"BIND", "ChannelValue(8)", "BIND", "ChannelValue(28)", "BIND", "ChannelValue(13)"}, kScanNormal, 1},
    // Texture mode: combiner words; an alpha source takes exactly one blank.
    {"SETTEXTURE [_A] { COMBINE texture alpha * previous  alpha DOUBLE }",
     {"SETTEXTURE", "PropertyReference(_A)", "'{'", "COMBINE", "CombinerSourceValue(5)", "'*'", "CombinerSourceValue(0)", "Identifier(alpha)", "DOUBLE", "'}'"}, kScanNormal, 1},
    {"2D ONE -", {"TextureDimensionValue(2)", "ONE", "'-'"}, kScanTexture, 1},
    // After a texture property without braces the scanner stays in texture mode.
    {"CUBE) = \"\" COLOR FLOAT", {"TextureDimensionValue(4)", "')'", "'='", "QuotedString()", "Identifier(COLOR)", "FLOAT"}, kScanTexture, 1},
    {"RECT { TEXGEN CubeReflect }", {"TextureDimensionValue(2)", "'{'", "TEXGEN", "TexGenModeValue(4)", "'}'"}, kScanNormal, 1},
    // Fog and stencil modes.
    {"FOG { MODE EXP2 COLOR (1,0,0) RANGE 1, 2 } OFF", {"FOG", "'{'", "MODE", "FogModeValue(3)", "COLOR", "'('", "Number(1)", "','", "Number(0)", "','", "Number(0)", "')'", "RANGE", "Number(1)", "','", "Number(2)", "'}'", "OFF"}, kScanNormal, 1},
    {"STENCIL { PASS ZERO COMP NOTEQUAL }", {"STENCIL", "'{'", "STENCILPASS", "StencilOpValue(1)", "COMP", "CompareFuncValue(6)", "'}'"}, kScanNormal, 1},
    // Colour material mode skips everything but its two words, line ends uncounted.
    {"COLORMATERIAL\n\nEMISSION x", {"COLORMATERIAL", "ColorMaterialModeValue(1)", "Identifier(x)"}, kScanNormal, 1},
    {"BLEND ONE CONSTANTALPHA ONEMINUSCONSTANTCOLOR", {"BLEND", "BlendFactorValue(1)", "BlendFactorValue(1)", "BlendFactorValue(0)"}, kScanNormal, 1},
    {"BLENDOP LOGICALORINVERTED CULL FRONT", {"BLENDOP", "BlendOpValue(20)", "CULL", "CullFaceValue(1)"}, kScanNormal, 1},
    // Block comments nest.
    {"/* a /* b */ c */ x", {"Identifier(x)"}, kScanNormal, 1},
    {"/* a\r\n b \n*/ x /**/ y /***/ z", {"Identifier(x)", "Identifier(y)", "Identifier(z)"}, kScanNormal, 3},
    {"/* a ***/ b /*/ c */ d", {"Identifier(b)", "Identifier(d)"}, kScanNormal, 1},
    {"/* a */* b", {"'*'", "Identifier(b)"}, kScanNormal, 1},
    // Directives.
    {"#LINE 40\nx", {"Identifier(x)"}, kScanNormal, 40},
    {"#LINE\nx", {"Identifier(x)"}, kScanNormal, 0},
    {"#LINE 1 2\nx", {"Identifier(x)"}, kScanNormal, 12},
    {"#LINE 7\r\nx", {"Identifier(x)"}, kScanNormal, 8},
    {"#LINE12 x", {"Identifier(#LINE12)", "Identifier(x)"}, kScanNormal, 1},
    {"#LINE 99999999999999\nx\ny", {"Identifier(x)", "Identifier(y)"}, kScanNormal, 2147483647},
    {"#warning  check this\nx", {"Identifier(x)"}, kScanNormal, 1},
};

class FragmoraScannerTest : public ::testing::Test
{
protected:
    ovrintest::ScannerSession m_Session;
};

TEST_F(FragmoraScannerTest, TextsGiveTheirTokensModesAndLines)
{
    for (const ScanCase& scanCase : kScanCases)
    {
        SCOPED_TRACE(scanCase.text);
        const auto result = m_Session.ScanAll(scanCase.text);
        EXPECT_EQ(result.tokens, scanCase.tokens);
        EXPECT_EQ(result.mode, scanCase.mode);
        EXPECT_EQ(result.line, scanCase.line);
    }
}

struct StopCase
{
    const char* text;
    std::vector<std::string> errors;
};

const StopCase kStopCases[] = {
    {"x /* a\n b", {"2: Parse error: Block comment not closed (EOF in comment)"}},
    {"x\n#LINE 4", {"2: Parse error: EOF in #LINE directive"}},
    {"#error\nx", {"1: Parse error: #error not terminated"}},
    {"#warning \t", {"1: Parse error: #warning not terminated"}},
    {"#error no end", {"1: Parse error: #error not terminated"}},
    {"\n#error stop here\nx\n#warning w\ny", {"2: stop here", "3: warning: w"}},
};

TEST_F(FragmoraScannerTest, CommentsAndDirectivesRecordTheirMessagesAtTheirLine)
{
    for (const StopCase& stopCase : kStopCases)
    {
        SCOPED_TRACE(stopCase.text);
        m_Session.m_Errors = {};
        const auto result = m_Session.ScanAll(stopCase.text);
        EXPECT_EQ(ovrintest::ErrorLines(m_Session.m_Errors), stopCase.errors);
    }
}

TEST_F(FragmoraScannerTest, AnUnterminatedDirectiveEndsTheTokenStream)
{
    const auto result = m_Session.ScanAll("a #error\nb c");
    EXPECT_EQ(result.tokens, Tokens{"Identifier(a)"});
    // Asking again after the stop gives the end of input, not the rest of the text.
    EXPECT_EQ(Scanner::NextToken(), 0);
}

TEST_F(FragmoraScannerTest, TheTextNeedNotEndWithNul)
{
    // A NUL byte ends the input early, for the parser and the scanner alike.
    const std::string withNul("LOD\0 LOD", 8);
    EXPECT_EQ(m_Session.ScanAll(withNul).tokens, Tokens{"LOD"});
    EXPECT_EQ(Scanner::NextToken(), 0);
    const char text[] = {'L', 'O', 'D', ' ', '4'};
    Scanner::BeginFromMemory(text, sizeof text);
    EXPECT_STREQ(TokenName(Scanner::NextToken()), "LOD");
    EXPECT_STREQ(TokenName(Scanner::NextToken()), "Number");
    EXPECT_EQ(Scanner::Value().number, 4.0f);
    EXPECT_EQ(Scanner::NextToken(), 0);
}

TEST(FragmoraNumberValue, DigitsAccumulateInDoublePrecisionThenRound)
{
    EXPECT_EQ(ScanNumberValue("0.1", 3), 0.1f);
    EXPECT_EQ(ScanNumberValue("16777217", 8), 16777216.0f);
    const std::string huge(400, '9');
    EXPECT_EQ(ScanNumberValue(huge.data(), huge.size()), __builtin_inff());
    EXPECT_EQ(ScanNumberValue(("-" + huge).data(), huge.size() + 1), -__builtin_inff());
}

// The scanner's buffer records come from the replaceable allocator; a failure there used to print
// and end the process with status 2.
int g_AllocationsBeforeFailure = 0;
void* FailingAllocation(size_t size)
{
    return g_AllocationsBeforeFailure-- > 0 ? std::malloc(size) : nullptr;
}

TEST_F(FragmoraScannerTest, ABufferFailureRecordsAParseErrorAndStopsScanning)
{
    for (int allowed = 0; allowed < 2; ++allowed)
    {
        SCOPED_TRACE(allowed);
        m_Session.m_Errors = {};
        g_AllocationsBeforeFailure = allowed;
        Scanner::SetAllocationFunction(FailingAllocation);
        const auto result = m_Session.ScanAll("SHADER \"x\" { }");
        Scanner::SetAllocationFunction(nullptr);
        const auto errors = ovrintest::ErrorLines(m_Session.m_Errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("1: Parse error: out of dynamic memory in ", 0), 0u) << errors[0];
    }
}
}
