/*
 * Pins down the text edits that add fog to a pair of GLSL sources, and the small parsers that go
 * with them. PatchGLSLForFog changes both strings in place: declarations go behind the leading
 * directives, the fog factor behind the gl_Position statement, and the blend before the closing
 * brace, with writes to the output sent to a temporary first. The third argument chooses the fog
 * mode and the fourth selects two varyings instead of one. No GL context is needed, since the
 * results are compared as text, so even a changed space or line break in the patch fails here.
 */
#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ovrintest
{
namespace
{
// The leading directive is there to show where the declarations go: behind it, but ahead of the
// first ordinary line.
const char* const kVertex100 = "#define FOO\n"
                               "attribute vec4 _glesVertex;\n"
                               "void main() {\n"
                               "  gl_Position = _glesVertex;\n"
                               "}\n";
// This one has no directive, so its declarations land at the very start of the text.
const char* const kFragment100 = "void main() {\n"
                                 "  gl_FragColor = vec4(1.0);\n"
                                 "}\n";

TEST(GLSLFogPatchTest, OneVaryingLinearFogIsPatchedAsTheGoldenText)
{
    std::string vertex = kVertex100;
    std::string fragment = kFragment100;
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    // Whole texts are compared here, while the later tests look for fragments. Mode 1 scales by
    // the parameters' z and adds their w, then clamps the factor to between 0 and 1.
    EXPECT_EQ(vertex, "#define FOO\n"
                      "uniform highp vec4 _ovrin_FogParams;\nvarying lowp float _ovrin_FogVar;\n"
                      "attribute vec4 _glesVertex;\n"
                      "void main() {\n"
                      "  gl_Position = _glesVertex;\n"
                      "  _ovrin_FogVar = clamp (_ovrin_FogParams.z * gl_Position.z + _ovrin_FogParams.w, 0.0, 1.0);\n"
                      "}\n");
    // The factor is the weight of the shader's own colour in the mix: 1 leaves it as it was and 0
    // gives pure fog colour. Only rgb is mixed, so alpha passes through unchanged.
    EXPECT_EQ(fragment, "uniform lowp vec4 _ovrin_FogColor;\nvarying lowp float _ovrin_FogVar;\n"
                        "void main() {\n"
                        "lowp vec4 _patchFragColor;\n"
                        "\n"
                        "  _patchFragColor = vec4(1.0);"
                        "\n  _patchFragColor.rgb = mix (_ovrin_FogColor.rgb, _patchFragColor.rgb, _ovrin_FogVar); "
                        "gl_FragColor = _patchFragColor;\n"
                        "\n}\n");
}

// With two varyings the vertex stage hands over a fog colour that is already multiplied, and the
// fragment stage needs just one multiplication and one addition. The fog colour uniform therefore
// moves to the vertex source.
TEST(GLSLFogPatchTest, TwoVaryingsUseInAndOutFromVersion150)
{
    std::string vertex = "#version 300 es\n#define X 1\nin vec4 v;\nvoid main() { gl_Position = v; x = 1; }\n";
    std::string fragment = "#version 300 es\nout lowp vec4 _glesFragData[0];\nvoid main() { _glesFragData[0] = vec4(0); }";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 2, true));
    // A result of 0 from find means that the text begins with this string, so the version line is
    // still first, as GLSL ES requires, and the declarations follow the #define.
    EXPECT_EQ(vertex.find("#version 300 es\n#define X 1\nuniform highp vec4 _ovrin_FogParams;\nuniform lowp vec4 "
                          "_ovrin_FogColor;\nout lowp vec4 _ovrin_FogColorPreMul;\nout lowp vec4 _ovrin_FogVar;\nin vec4"),
              0u);
    // Mode 2 reads the parameters' y. The fog code follows directly on the statement's semicolon,
    // ahead of the rest of that line.
    EXPECT_NE(vertex.find("gl_Position = v;  float _patchFog = _ovrin_FogParams.y * gl_Position.z;\n"), std::string::npos);
    EXPECT_EQ(fragment.find("#version 300 es\nin lowp vec4 _ovrin_FogColorPreMul;\nin lowp vec4 _ovrin_FogVar;\nout "
                            "lowp vec4 _glesFragData[0];"),
              0u)
        << "the output's own declaration keeps its name";
    EXPECT_NE(fragment.find("_patchFragColor = vec4(0);"), std::string::npos);
    EXPECT_NE(fragment.find("\n  _glesFragData[0] = _patchFragColor * _ovrin_FogVar + _ovrin_FogColorPreMul;\n"),
              std::string::npos);
}

// The content shaders' GLSL ES 3.00 programs write one output that is not an array.
TEST(GLSLFogPatchTest, ASingleES3OutputIsBlendedAsTheArraysFirstElementIs)
{
    std::string vertex = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
    std::string fragment = "#version 300 es\nout lowp vec4 _glesFragData;\nvoid main() { _glesFragData = vec4(0); }";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    EXPECT_NE(fragment.find("out lowp vec4 _glesFragData;\nvoid main() {"), std::string::npos)
        << "the output's own declaration keeps its name";
    // The write inside main goes to the temporary, although the same name in the declaration above
    // it is left alone.
    EXPECT_NE(fragment.find("_patchFragColor = vec4(0);"), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("_patchFragColor.rgb = mix (_ovrin_FogColor.rgb, _patchFragColor.rgb, _ovrin_FogVar); "
                            "_glesFragData = _patchFragColor;\n"),
              std::string::npos)
        << fragment;
}

TEST(GLSLFogPatchTest, ModeZeroAddsDeclarationsAndBlendButNoVertexFogCode)
{
    std::string vertex = kVertex100;
    std::string fragment = kFragment100;
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 0, false));
    // The search includes the equals sign, so it finds an assignment and not the declaration,
    // which the next line expects to be present.
    EXPECT_EQ(vertex.find("_ovrin_FogVar ="), std::string::npos);
    EXPECT_NE(vertex.find("varying lowp float _ovrin_FogVar;"), std::string::npos);
    EXPECT_NE(fragment.find("mix (_ovrin_FogColor.rgb"), std::string::npos);
}

// The output named only in a comment is not the code's output: the real one is fogged.
TEST(GLSLFogPatchTest, NamesInCommentsAreNotTheCodes)
{
    // Both sources name an output in a comment ahead of the real one. A plain text search would
    // stop at the comment and put the fog code there, or would take gl_FragData[0] for the output.
    std::string vertex = "// gl_Position here is a comment\nvoid main() {\n  gl_Position = vec4(0);\n}\n";
    std::string fragment = "/* writes gl_FragData[0] one day */\nvoid main() {\n  gl_FragColor = vec4(1.0); // gl_FragData[0]\n}\n";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 3, false));
    // Mode 3 reads the parameters' x, where mode 2 reads y and mode 1 reads z and w.
    EXPECT_NE(vertex.find("gl_Position = vec4(0);\n  float _patchFog = _ovrin_FogParams.x"), std::string::npos);
    EXPECT_NE(fragment.find("_patchFragColor = vec4(1.0);"), std::string::npos);
    EXPECT_NE(fragment.find("gl_FragColor = _patchFragColor;"), std::string::npos);
    // The blend must end in the output that the code really writes, not the one that the comments
    // mention.
    EXPECT_EQ(fragment.find("gl_FragData[0] = _patchFragColor"), std::string::npos);
    EXPECT_NE(fragment.find("/* writes gl_FragData[0] one day */"), std::string::npos);
}

// The offsets count from the start of the source, comments included. In the third case two
// slashes, 11 letters and a line break put the second name at 14. In the fourth the star that
// opens the comment cannot also close it, so the rest of the text stays hidden.
TEST(GLSLFogPatchTest, SearchesSkipOnlyWhatCommentsHide)
{
    struct Case
    {
        const char* source;
        const char* text;
        size_t start;
        size_t found;
    };
    // Stands for a text that is not found, including one cut short by the end of the source, as
    // gl_ is in the case behind a closed comment.
    const size_t none = std::string::npos;
    const Case cases[] = {
        {"a / gl_Position", "gl_Position", 0, 4},
        {"a/gl_Position", "gl_Position", 0, 2},
        {"//gl_Position\ngl_Position", "gl_Position", 0, 14},
        {"/*/ gl_Position", "gl_Position", 0, none},
        {"/**/gl_Position", "gl_Position", 0, 4},
        {"a/", "/", 0, 1},
        {"a//", "/", 0, none},
        {"gl_Position gl_Position", "gl_Position", 1, 12},
        {"/* x */ gl_", "gl_Position", 0, none},
        {"}/*}*/", "}", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGLSLOutsideComments(c.source, c.text, c.start), c.found) << c.source;
}

TEST(GLSLFogPatchTest, BlendGoesBeforeTheLastBraceOutsideComments)
{
    std::string vertex = kVertex100;
    // The last two closing braces of this text sit in comments. Taking the final brace of the
    // string would put the blend inside a comment, where it would have no effect.
    std::string fragment = "void main() {\n  gl_FragColor = c;\n}\n/* } */ // }\n";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    const std::string tail =
        "_patchFragColor = c;\n  _patchFragColor.rgb = mix (_ovrin_FogColor.rgb, "
        "_patchFragColor.rgb, _ovrin_FogVar); gl_FragColor = _patchFragColor;\n\n}\n/* } */ // }\n";
    // Sizes are unsigned, so without this check a result shorter than the tail would make the
    // subtraction below wrap round.
    ASSERT_GE(fragment.size(), tail.size());
    EXPECT_EQ(fragment.substr(fragment.size() - tail.size()), tail);
}

TEST(GLSLFogPatchTest, EveryOutputWriteInMainIsReplacedButNotThoseInCommentsOrBeforeMain)
{
    std::string vertex = kVertex100;
    // The name appears once before main, where it must stay, and six times inside it. Two of those
    // are in comments and stay as well; the other four change, including one with a component
    // behind it and one with neither operator nor semicolon.
    std::string fragment = "lowp vec4 f() { return gl_FragColor; }\n"
                           "void main() {\n"
                           "  gl_FragColor = a; /* gl_FragColor */ gl_FragColor += b;// gl_FragColor\n"
                           "  gl_FragColor.a = 1.0;gl_FragColor\n"
                           "}\n";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    EXPECT_NE(fragment.find("lowp vec4 f() { return gl_FragColor; }"), std::string::npos);
    EXPECT_NE(fragment.find("  _patchFragColor = a; /* gl_FragColor */ _patchFragColor += b;// gl_FragColor\n"
                            "  _patchFragColor.a = 1.0;_patchFragColor\n"),
              std::string::npos);
}

// Most cases pair one broken source with a valid constant, so a failure points at one stage; the
// last has both empty. Only the returned false is checked, and nothing is promised here about the
// strings after a failed patch.
TEST(GLSLFogPatchTest, SourcesThatCannotBePatchedFail)
{
    const struct
    {
        const char* name;
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"gl_Position ends the text", "void main() { gl_Position = v;\n\n", kFragment100},
        {"no gl_Position", "void main() { }", kFragment100},
        {"gl_Position only in a comment", "void main() { /* gl_Position = v; */ }", kFragment100},
        {"no fragment output", kVertex100, "void main() { x = 1; }"},
        {"no main", kVertex100, "gl_FragColor = vec4(1.0);"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
    {
        std::string vertex = c.vertex;
        std::string fragment = c.fragment;
        EXPECT_FALSE(PatchGLSLForFog(vertex, fragment, 1, false)) << c.name;
    }
}

// Two varyings are added to those already declared: 6 + 2 = 8 just fits a limit of 8, while 7 + 2
// = 9 does not. The last case has seven declarations in its text, but one is in a comment and
// takes no room.
TEST(GLSLFogPatchTest, TwoVaryingsFitWhenTheCountLeavesRoom)
{
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += "varying vec4 v" + std::to_string(i) + ";\n";
    EXPECT_TRUE(CanAddFogVarying(six, 8));
    EXPECT_FALSE(CanAddFogVarying(six + "varying vec4 extra;\n", 8));
    EXPECT_TRUE(CanAddFogVarying(six + "// varying vec4 unused;\n", 8));
}

TEST(GLSLFogPatchTest, VersionAndBodyStart)
{
    EXPECT_EQ(ParseGLSLVersion(" \t# \tversion  150\n", 0), 150);
    // The version counts only as the first directive. 0 means that none was found, as it does for
    // an empty text or a lone hash sign.
    EXPECT_EQ(ParseGLSLVersion("#define A\n#version 300 es\n", 0), 0);
    EXPECT_EQ(ParseGLSLVersion("", 0), 0);
    EXPECT_EQ(ParseGLSLVersion("#", 0), 0);
    // The two directive lines take 16 and 10 characters, line breaks included, and the two blanks
    // before int are skipped too: 16 + 10 + 2 = 28.
    EXPECT_EQ(FindGLSLBodyStart("#version 300 es\n#define A\n  int x;", 0), 28u);
    // A directive that ends without a line break leads to the end of the text, 9, and not beyond
    // it.
    EXPECT_EQ(FindGLSLBodyStart("#define A", 0), 9u);
    // Every space from tab to carriage return, and no other control character, is skipped.
    EXPECT_EQ(ParseGLSLVersion("\v\f\r\n#\tversion 300 es", 0), 300);
    // Backspace is character 8, just below tab, so it is ordinary text and the directive no longer
    // comes first.
    EXPECT_EQ(ParseGLSLVersion("\b#version 300 es", 0), 0);
    // Character 14 is the first one above carriage return. The search stops on it at index 8,
    // after both directives and the spaces between them.
    EXPECT_EQ(FindGLSLBodyStart("#a\r\v\f#b\n\x0e", 0), 8u);
    EXPECT_EQ(FindGLSLBodyStart("#a", 5), 2u) << "a start past the end";
}

// A name counts as an array if it ends in [0] or if its size is above 1; the bracket flag reports
// the ending alone. So x with size 4 is an array without a bracket, while a bare [0] has no name
// in front and is neither.
TEST(GLSLFogPatchTest, ArrayUniformNames)
{
    const struct
    {
        const char* name;
        int arraySize;
        bool result;
        bool bracket;
    } cases[] = {{"_Lights[0]", 1, true, true}, {"_Tint", 1, false, false}, {"x", 4, true, false}, {"[0]", 1, false, false}};
    for (const auto& c : cases)
    {
        // The flag starts as the opposite of what is expected, so a call that fails to write it
        // cannot pass by luck.
        bool bracket = !c.bracket;
        EXPECT_EQ(IsGLSLArrayUniformName(c.name, std::strlen(c.name), c.arraySize, &bracket), c.result) << c.name;
        EXPECT_EQ(bracket, c.bracket) << c.name;
    }
    // The flag is optional: null is accepted when a caller wants only the answer.
    EXPECT_TRUE(IsGLSLArrayUniformName("abcd[0]", 7, 1, nullptr));
}
}
}
