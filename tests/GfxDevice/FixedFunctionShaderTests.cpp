/*
 * Turns fixed-function state keys into GLSL and checks the result at several depths: exact text
 * for small keys, glslangValidator and a real link for a table of keys, then the program cache and
 * the uniforms a program sends. The last tests cover the step before that, in which device state
 * is condensed into a key. A key packs its data tightly, with a bit or a few bits per unit or
 * light, so many expected values are bit patterns. Tests that touch the global caps or the
 * published device state put them back at their end.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// A combiner word: operation (two-operand form), operand A and B sources and modifiers, scale.
uint32_t Combiner(int operation, int sourceA, int modifierA, int sourceB, int modifierB, int scale = 1)
{
    // B's source sits in bits 0-1 and its modifier from bit 2, the operation from bit 8, A's
    // source in bits 16-17 and its modifier from bit 18, the scale from bit 24. Sources are 0
    // previous, 1 texture, 2 environment colour, 3 vertex colour; modifiers are 0 colour, 1 alpha,
    // 2 one minus colour, 3 one minus alpha.
    return static_cast<uint32_t>(sourceB) | static_cast<uint32_t>(modifierB) << 2 |
           static_cast<uint32_t>(operation) << 8 | static_cast<uint32_t>(sourceA) << 16 |
           static_cast<uint32_t>(modifierA) << 18 | static_cast<uint32_t>(scale) << 24;
}

// A three-operand word: function 0 lerp, 1 multiply-add, 3 multiply-subtract; C's modifier 2k+1.
uint32_t Combiner3(int function, int sourceA, int sourceB, int sourceC, int k)
{
    // Bit 15 (0x8000) marks the three-operand form, and the function sits just below it from bit
    // 13. Lerp of previous to texture by the environment colour's alpha, Combiner3(0, 1, 0, 2, 0),
    // gives 0x01018200.
    return static_cast<uint32_t>(sourceB) | static_cast<uint32_t>(sourceC) << 8 | static_cast<uint32_t>(k) << 11 |
           static_cast<uint32_t>(function) << 13 | 0x8000u | static_cast<uint32_t>(sourceA) << 16 | 1u << 24;
}

// Texture times previous at scale 1, which packs to 0x01010100.
const uint32_t kModulateTexturePrevious = Combiner(1, 1, 0, 0, 0);

FixedFunctionStateGLES Key(int units = 0)
{
    // Gives every test the same starting point: no flags, lights, fog or alpha test, and modulate
    // in the units that count. Combiner slots from the unit count upwards are left as the
    // constructor made them.
    FixedFunctionStateGLES key;
    key.flags = 0;
    key.unitCount = static_cast<uint8_t>(units);
    key.lightCount = 0;
    key.fogMode = 0;
    key.alphaFunc = 0;
    key.lightTypes = 0xFFFFFFFFu;
    for (int i = 0; i < units; ++i)
        key.colorCombiners[i] = key.alphaCombiners[i] = kModulateTexturePrevious;
    return key;
}

TEST(FixedFunctionShaderTest, TheSimplestKeyGivesElevenLines)
{
    // Version 200 text carries no #version line and uses attribute and varying. The comparison is
    // on the whole text, so a change in spacing or declaration order fails here too.
    std::string vertex = GenerateFixedFunctionVertexShaderGLES(Key(), 200, false);
    EXPECT_EQ(vertex, "    uniform highp mat4 glstate_matrix_mvp;\n"
                      "attribute highp vec4 _glesVertex;\n"
                      "attribute mediump vec3 _glesNormal;\n"
                      "attribute lowp vec4 _glesColor;\n"
                      "varying lowp vec4 v_color;\n"
                      "\nvoid main()\n"
                      "{\n"
                      "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                      "    vec4 vertexColor = _glesColor;\n"
                      "    v_color = vertexColor;\n"
                      "}\n");
    EXPECT_EQ(GenerateFixedFunctionFragmentShaderGLES(Key(), 200), "varying lowp vec4 v_color;\n"
                                                                  "\nvoid main()\n"
                                                                  "{\n"
                                                                  "    lowp vec4 color = v_color;\n"
                                                                  "    gl_FragColor = color;\n"
                                                                  "}\n");
}

TEST(FixedFunctionShaderTest, OneTexturedUnitOnVersion300)
{
    FixedFunctionStateGLES key = Key(1);
    // Colour and alpha words differ, so the unit gets one line for rgb and one for a. Scale 2 adds
    // the float(2.0) factor, while the alpha word has scale 1 and gets none.
    key.colorCombiners[0] = Combiner(1, 1, 0, 0, 0, 2);
    key.alphaCombiners[0] = Combiner(0, 1, 1, 0, 0);
    key.fogMode = 1;
    // Function 5 passes when alpha is greater than the reference, so the shader discards on the
    // opposite, <=. The test reads color.a, the combined alpha before fog, even though the fogged
    // output is written first.
    key.alphaFunc = 5;
    EXPECT_EQ(GenerateFixedFunctionFragmentShaderGLES(key, 300),
              "#version 300 es\n"
              "in lowp vec4 v_color;\n"
              "uniform lowp float _glesAlphaTestReference;\n"
              "in lowp vec4 _glesFogColorPreMul;\n"
              "in lowp vec4 _glesFogVar;\n"
              "in mediump vec2 v_texCoord0;\n"
              "uniform sampler2D u_sampler0;\n"
              "uniform lowp vec4 _glesTextureEnvColor0;\n"
              "out lowp vec4 _glesFragColor;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    {\n        /* Combiner 0 */\n"
              "        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"
              "        lowp vec4 prev = v_color;\n"
              "        color.rgb = (texture).rgb * (prev).rgb * float(2.0);\n"
              "        color.a = (texture).a;\n"
              "    }\n"
              "    _glesFragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
              "    if (color.a <=_glesAlphaTestReference)\n"
              "        discard;\n"
              "}\n");
}

TEST(FixedFunctionShaderTest, CombinerLinesForEachOperation)
{
    const struct
    {
        uint32_t word;
        // Mode 0 writes colour and alpha in one line, 1 only rgb, 2 only a. The dot products are
        // the exception: operation 7 fills all four components from the rgb call, and operation 6
        // emits nothing in the alpha call.
        int mode;
        const char* line;
    } cases[] = {
        {Combiner(0, 3, 0, 0, 0), 0, "        color = (v_color).rgba;\n"},
        {Combiner(2, 1, 2, 2, 1), 1, "        color.rgb = ((vec4(1.0) - texture).rgb + (_glesTextureEnvColor3).aaa);\n"},
        {Combiner(3, 1, 0, 0, 3), 2, "        color.a = ((texture).a + (vec4(1.0) - prev).a - float(0.5));\n"},
        {Combiner(4, 1, 0, 0, 0), 0, "        color = ((texture).rgba - (prev).rgba);\n"},
        {Combiner(7, 1, 0, 0, 0), 1, "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        {Combiner(6, 1, 0, 0, 0), 2, ""},
        {Combiner3(0, 1, 0, 2, 0), 0, "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor3).a);\n"},
        {Combiner3(1, 1, 0, 3, 1), 1, "        color.rgb = ((texture).rgb * (vec4(1.0) - v_color).aaa + (prev).rgb);\n"},
        {Combiner3(3, 1, 0, 3, 0), 0, "        color = ((texture).rgba * (v_color).aaaa - (prev).rgba);\n"},
    };
    for (const auto& c : cases)
    {
        std::string line;
        EmitTextureCombinerGLSL(line, 3, c.word, c.mode);
        EXPECT_EQ(line, c.line) << std::hex << c.word;
    }
    // Opened after the table, so the messages found below come from the two unsupported words
    // alone.
    LogCapture capture;
    std::string line;
    // Operation 20 shifted to bit 8 is 0x1400, which stays clear of bit 15, so the word is still
    // read as a two-operand one. Its result is replaced by constant white.
    EmitTextureCombinerGLSL(line, 0, Combiner(20, 1, 0, 0, 0), 1);
    EXPECT_EQ(line, "        color.rgb = vec3(1.0);\n");
    // The string is emptied so that the check for how the text starts sees only the second call's
    // output.
    line.clear();
    EmitTextureCombinerGLSL(line, 0, Combiner3(2, 1, 0, 2, 0), 0);
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    // Function 2 is treated as function 0.
    EXPECT_EQ(line.rfind("        color = mix(", 0), 0u);
    EXPECT_TRUE(capture.HasMessageContaining("Error: Unsupported combiner operation 20"));
    EXPECT_TRUE(capture.HasMessageContaining("Combiner function not supported by OpenGLES, defaulting to LERP!"));
}

TEST(FixedFunctionShaderTest, LightsBeyondFourAreDeclaredButNotCalled)
{
    FixedFunctionStateGLES key = Key();
    key.flags = FixedFunctionStateGLES::kLighting;
    key.lightCount = 5;
    // Each light has four bits, the first light in the lowest. All five are type 2 here, the point
    // light.
    key.lightTypes = 0x22222u;
    std::string vertex = GenerateFixedFunctionVertexShaderGLES(key, 300, false);
    EXPECT_NE(vertex.find("uniform vec4 ovrin_LightAtten3;\n"), std::string::npos);
    // Light indices stop at 3. The fifth light, index 4, has neither a colour uniform nor any
    // light4 in the text, although the key counts five.
    EXPECT_EQ(vertex.find("ovrin_LightColor4"), std::string::npos);
    EXPECT_NE(vertex.find("computePointLight(light3,"), std::string::npos);
    EXPECT_EQ(vertex.find("light4"), std::string::npos);
    EXPECT_NE(vertex.find("    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"), std::string::npos);

    key.lightCount = 1;
    key.lightTypes = 0x1u;
    // Directional lights don't depend on where the vertex is, so with this flag the eye-space
    // position is left out. The flag is set by hand because the key isn't built from device state
    // here.
    key.flags |= FixedFunctionStateGLES::kAllLightsDirectional;
    EXPECT_EQ(GenerateFixedFunctionVertexShaderGLES(key, 300, false).find("eyePosition  ="), std::string::npos);
}

// A cube unit without a transform never names the texture matrix it does not declare.
TEST(FixedFunctionShaderTest, ACubeUnitWithoutTransformLeavesItsCoordinates)
{
    FixedFunctionStateGLES key = Key(1);
    // One bit per unit: bit 0 makes unit 0 a cube unit, whose coordinates keep three components.
    key.cubeMask = 1;
    std::string vertex = GenerateFixedFunctionVertexShaderGLES(key, 300, false);
    EXPECT_EQ(vertex.find("glstate_matrix_texture0"), std::string::npos);
    EXPECT_NE(vertex.find("    v_texCoord0 = _glesMultiTexCoord0.xyz;\n"), std::string::npos);
    // Two bits per unit, the lower for transform and the upper for projection, so bit 0 is unit
    // 0's transform. Declaration and use of the matrix have to appear together.
    key.texTransformBits = 1;
    vertex = GenerateFixedFunctionVertexShaderGLES(key, 300, false);
    EXPECT_NE(vertex.find("uniform highp mat4 glstate_matrix_texture0;\n"), std::string::npos);
    EXPECT_NE(vertex.find("    v_texCoord0 = vec3(glstate_matrix_texture0 * _glesMultiTexCoord0);\n"), std::string::npos);
}

// The keys of the table, each a case a reader can check.
std::vector<std::pair<std::string, FixedFunctionStateGLES>> KeyTable()
{
    // The keys must differ from one another, because the cache test expects as many programs as
    // there are entries. Their order must also be the same on every call, since that test matches
    // a second table to the first by position.
    std::vector<std::pair<std::string, FixedFunctionStateGLES>> keys;
    keys.emplace_back("plain", Key());
    FixedFunctionStateGLES lit = Key(1);
    lit.flags = FixedFunctionStateGLES::kLighting | FixedFunctionStateGLES::kSpecular |
                FixedFunctionStateGLES::kColorMaterialAmbientDiffuse;
    lit.lightCount = 3;
    // Light 0 has type 0, light 1 type 1 and light 2 type 2, so one key covers three light types.
    lit.lightTypes = 0x210u;
    keys.emplace_back("three lights", lit);
    FixedFunctionStateGLES eight = Key(8);
    eight.colorCombiners[7] = Combiner3(0, 1, 0, 2, 0);
    // Unit 2's alpha word now differs from its colour word, so this key also covers a unit that
    // needs separate rgb and a lines.
    eight.alphaCombiners[2] = Combiner(2, 1, 0, 3, 1);
    eight.texTransformBits = 0x8004u; // unit 1 transforms, unit 7 projects
    // Bit 14 is unit 7's transform and bit 15 its projection, so together with unit 1's bit 2 the
    // mask becomes 0xC004.
    eight.texTransformBits |= 1u << 14;
    keys.emplace_back("eight units", eight);
    FixedFunctionStateGLES texgen = Key(4);
    texgen.texGen[0] = 1;
    texgen.texGen[1] = 2;
    texgen.texGen[2] = 3;
    texgen.texGen[3] = 4;
    // Bit 3 makes unit 3 the cube unit, the one with texture generation 4. The 0x55 below sets the
    // lower bit of each pair, a transform for units 0 to 3.
    texgen.cubeMask = 8;
    texgen.texTransformBits = 0x55u;
    keys.emplace_back("texgen", texgen);
    FixedFunctionStateGLES cubes = Key(2);
    cubes.cubeMask = 3;
    cubes.texTransformBits = 0x4u;
    keys.emplace_back("cube units", cubes);
    for (int fog = 1; fog <= 3; ++fog)
    {
        FixedFunctionStateGLES fogged = Key(1);
        fogged.fogMode = static_cast<int8_t>(fog);
        fogged.flags = FixedFunctionStateGLES::kNoVertexColor | FixedFunctionStateGLES::kPoints;
        keys.emplace_back("fog " + std::to_string(fog), fogged);
    }
    // Goes up to 8, which BuildFixedFunctionStateGLES never puts in a key since it turns 8 into 0;
    // the generator is still expected to cope with it.
    for (int alpha = 1; alpha <= 8; ++alpha)
    {
        FixedFunctionStateGLES tested = Key(1);
        tested.alphaFunc = static_cast<int8_t>(alpha);
        keys.emplace_back("alpha " + std::to_string(alpha), tested);
    }
    return keys;
}

// glslangValidator's verdict on a text: the empty string when it passes.
std::string Validate(const TemporaryFolder& folder, const std::string& text, const char* stage)
{
    // Without a version line a text is GLSL ES 100; the validator wants it said.
    std::string source = text.rfind("#version", 0) == 0 ? text : "#version 100\n" + text;
    // glslangValidator takes the shader stage from the file's extension, so stage has to be "vert"
    // or "frag". Each call with the same stage overwrites the previous file.
    std::string path = folder.File(std::string("shader.") + stage);
    // The unnamed stream is closed at the end of this statement, so the text is fully on disk
    // before the validator starts.
    std::ofstream(path) << source;
    int status = -1;
    std::string output = RunCommandOutput("glslangValidator " + path, &status);
    // A failure returns the validator's output followed by the source, so the failing comparison
    // prints the text its messages refer to.
    return status == 0 ? std::string() : output + "\n" + source;
}

class FixedFunctionShaderGLTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Context.IsCurrent()) << m_Context.Error(); }

    GLESTestContext m_Context;
};

TEST_F(FixedFunctionShaderGLTest, EveryGeneratedTextValidatesAndLinksOnMesa)
{
    TemporaryFolder folder;
    for (const auto& [name, key] : KeyTable())
    {
        for (int version : {200, 300})
        {
            for (bool uniformBuffers : {false, true})
            {
                // Uniform blocks came with GLSL ES 3.00, so a key is tried in three forms: 200,
                // 300 and 300 with blocks.
                if (uniformBuffers && version < 300)
                    continue;
                SCOPED_TRACE(name + " version " + std::to_string(version) + (uniformBuffers ? " blocks" : ""));
                std::string vertex = GenerateFixedFunctionVertexShaderGLES(key, version, uniformBuffers);
                std::string fragment = GenerateFixedFunctionFragmentShaderGLES(key, version);
                EXPECT_EQ(Validate(folder, vertex, "vert"), "");
                EXPECT_EQ(Validate(folder, fragment, "frag"), "");
                std::string error;
                // The validator judges each stage alone; linking also shows that the vertex
                // outputs match the fragment inputs.
                GLuint program = LinkTestProgram(vertex.c_str(), fragment.c_str(), error);
                EXPECT_NE(program, 0u) << error << "\n" << vertex << "\n" << fragment;
                // After a failed link the name is 0, which GL ignores here.
                glDeleteProgram(program);
            }
        }
    }
}

// Every key of the table links through the device's caches, each key once.
void ExpectEveryKeyLinksThroughTheCache(int version, bool uniformBuffers)
{
    // The caps are global, and this copy is what the last line restores. Checks in this function
    // use EXPECT, which lets a failure run on to that clean-up.
    GraphicsCaps saved = GetGraphicsCaps();
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &GetGraphicsCaps().glesMaxVertexAttribs);
    GetGraphicsCaps().glesHasUniformBuffers = uniformBuffers;
    ConstantBufferSetGLES buffers;
    DeviceStateGLES state;
    state.constantBuffers = uniformBuffers ? &buffers : nullptr;
    // Points at a local variable, so it must be cleared before this function returns.
    gGLESDeviceState = &state;
    {
        // The inner scope destroys the cache and its programs while the device state, the constant
        // buffers and the caps they were made with are still in place.
        FixedFunctionProgramCacheGLES cache(version, uniformBuffers);
        std::vector<FixedFunctionProgramGLES*> made;
        for (const auto& [name, key] : KeyTable())
        {
            // A fresh capture for each key, so a logged message is charged to the key that caused
            // it.
            LogCapture capture;
            FixedFunctionProgramGLES* program = cache.FindOrCreate(key);
            EXPECT_NE(program->GetProgram(), 0u) << name << " version " << version << "\n"
                                                 << capture.ConsoleText();
            EXPECT_EQ(capture.EntryCount(), 0u) << name;
            made.push_back(program);
        }
        size_t index = 0;
        for (const auto& [name, key] : KeyTable())
        {
            // The first request follows one for a different key and has to be found in the maps.
            // The second repeats the key just asked for and can be answered from the kept last
            // result. Only the second advances the index, so both compare with the same program.
            EXPECT_EQ(cache.FindOrCreate(key), made[index]) << name << ": one object per key";
            EXPECT_EQ(cache.FindOrCreate(key), made[index++]) << name << ": asked again at once";
        }
        EXPECT_EQ(cache.GetProgramCount(), KeyTable().size());
        // The last answer is kept beside the maps: emptied, the cache links its key afresh.
        const FixedFunctionStateGLES last = KeyTable().back().second;
        for (bool forget : {false, true})
        {
            if (forget)
                cache.ForgetAll();
            else
                cache.Clear();
            // A last answer that survived the emptying would be returned here without a new entry,
            // and the count below would be 0 instead of 1.
            FixedFunctionProgramGLES* relinked = cache.FindOrCreate(last);
            EXPECT_EQ(cache.GetProgramCount(), 1u) << (forget ? "forgotten" : "cleared");
            EXPECT_NE(relinked->GetProgram(), 0u);
            EXPECT_TRUE(glIsProgram(relinked->GetProgram()));
        }
        if (uniformBuffers)
        {
            EXPECT_GT(buffers.GetBufferCount(), 0u) << "the matrix blocks are registered";
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    buffers.Clear();
    gGLESDeviceState = nullptr;
    GetGraphicsCaps() = saved;
}

TEST_F(FixedFunctionShaderGLTest, EveryKeyLinksThroughTheCacheOnce)
{
    ExpectEveryKeyLinksThroughTheCache(300, false);
    ExpectEveryKeyLinksThroughTheCache(300, true);
}

TEST(FixedFunctionShaderES2Test, EveryKeyLinksThroughTheCacheOnAnES2Context)
{
    // Where this answers false the test ends without checks and without making a context. The rest
    // needs an ES 2 context of its own, so the fixture, which makes its own context, isn't used.
    if (!InES2ChildProcess())
        return;
    GLESTestContext context(kGLESAPI2);
    ASSERT_TRUE(context.IsCurrent()) << context.Error();
    ExpectEveryKeyLinksThroughTheCache(200, false);
}

TEST_F(FixedFunctionShaderGLTest, StagesAreSharedBetweenKeysThatDifferOnlyElsewhere)
{
    FixedFunctionProgramCacheGLES cache(300, false);
    FixedFunctionStateGLES key = Key(1);
    key.alphaFunc = 5;
    FixedFunctionProgramGLES* greater = cache.FindOrCreate(key);
    // Only the alpha function changes. That alters the discard line in the fragment text and
    // nothing in the vertex text, hence one vertex shader and two fragment shaders for two
    // programs.
    key.alphaFunc = 2;
    FixedFunctionProgramGLES* less = cache.FindOrCreate(key);
    EXPECT_NE(greater, less);
    EXPECT_EQ(cache.GetVertexShaderCount(), 1u) << "the vertex stage does not test alpha";
    EXPECT_EQ(cache.GetFragmentShaderCount(), 2u);
    // With one unit in the key, slots 3 and 5 can't affect the shaders. The cache must ignore them
    // when comparing keys, or leftovers in unused slots would link the same program again.
    key.colorCombiners[3] = Combiner(2, 1, 0, 3, 1); // beyond the unit count
    key.alphaCombiners[5] = 7;
    EXPECT_EQ(cache.FindOrCreate(key), less);
    EXPECT_EQ(cache.GetProgramCount(), 2u);
    cache.Clear();
    EXPECT_EQ(cache.GetProgramCount() + cache.GetVertexShaderCount() + cache.GetFragmentShaderCount(), 0u);
}

TEST_F(FixedFunctionShaderGLTest, AProgramSendsTheBuiltinValuesThatChanged)
{
    GraphicsCaps saved = GetGraphicsCaps();
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &GetGraphicsCaps().glesMaxVertexAttribs);
    DeviceStateGLES state;
    FixedFunctionProgramCacheGLES cache(300, false);
    FixedFunctionStateGLES key = Key(1);
    // Without vertex colours the shader takes its colour from the _glesFFColor uniform, which the
    // checks below read back.
    key.flags = FixedFunctionStateGLES::kNoVertexColor;
    key.alphaFunc = 5;
    FixedFunctionProgramGLES* program = cache.FindOrCreate(key);
    GLuint gl = program->GetProgram();
    ASSERT_NE(gl, 0u);
    EXPECT_EQ(glGetAttribLocation(gl, "_glesMultiTexCoord0"), 3);
    GLint sampler = -1;
    glGetUniformiv(gl, glGetUniformLocation(gl, "u_sampler0"), &sampler);
    EXPECT_EQ(sampler, 0);
    auto builtins = std::make_unique<BuiltinShaderParamValues>();
    builtins->vectors[kShaderVecFFColor] = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
    // The shader declares the reference as a single float, so only one component arrives and only
    // read[0] is meaningful afterwards.
    builtins->vectors[kShaderVecFFAlphaTestRef] = Vector4f(0.125f, 0.125f, 0.125f, 0.125f);
    program->Apply(&state, *builtins);
    EXPECT_EQ(state.activeProgram, gl);
    float read[4] = {};
    glGetUniformfv(gl, glGetUniformLocation(gl, "_glesFFColor"), read);
    EXPECT_EQ(read[1], 0.5f);
    glGetUniformfv(gl, glGetUniformLocation(gl, "_glesAlphaTestReference"), read);
    EXPECT_EQ(read[0], 0.125f);
    const float elsewhere[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    // Changes the uniform without the program knowing; this reaches the right program because
    // Apply has made it current. If the second Apply compares with what it last sent, it finds
    // nothing new and the 9 stays.
    glUniform4fv(glGetUniformLocation(gl, "_glesFFColor"), 1, elsewhere);
    program->Apply(&state, *builtins);
    glGetUniformfv(gl, glGetUniformLocation(gl, "_glesFFColor"), read);
    EXPECT_EQ(read[0], 9.0f) << "an unchanged value was sent again";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GetGraphicsCaps() = saved;
}
}
}

namespace ovrintest
{
namespace
{
TEST(FixedFunctionKeyTest, AUnitResetFromAnyBytesHoldsItsDefaults)
{
    TextureUnitStateGLES unit;
    // Fills the unit with a pattern that matches none of the expected defaults, so a field that
    // Reset forgets shows up.
    std::memset(&unit, 0x5A, sizeof unit);
    unit.Reset();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(unit.matrix[column * 4 + row], row == column ? 1.0f : 0.0f) << row << "," << column;
    for (float component : unit.color)
        EXPECT_EQ(component, -1.0f);
    EXPECT_EQ(unit.mipBias, 1000000.0f);
    EXPECT_EQ(unit.texture, -1);
    EXPECT_EQ(unit.colorCombiner, 0xFFFFFFFFu);
    EXPECT_EQ(unit.alphaCombiner, 0xFFFFFFFFu);
    EXPECT_EQ(unit.dimension, 0);
    EXPECT_EQ(unit.texGen, -1);
    EXPECT_TRUE(unit.identityMatrix);
    EXPECT_FALSE(unit.projected || unit.needsPosition || unit.needsNormal);
}

TEST(FixedFunctionKeyTest, TheKeyFollowsTheDeviceState)
{
    FixedFunctionDeviceState state;
    state.lighting = true;
    state.lightCount = 2;
    state.lightTypes[0] = 1;
    state.lightTypes[1] = 2;
    state.specular = true;
    state.colorMaterial = 2;
    state.meshHasColors = false;
    state.unitCount = 2;
    // Comes before the individual settings below, which a later Reset would wipe out. Units 0 and
    // 1 are then changed, and the others keep their defaults.
    for (TextureUnitStateGLES& unit : state.units)
        unit.Reset();
    state.units[0].colorCombiner = state.units[0].alphaCombiner = kModulateTexturePrevious;
    state.units[1].dimension = 4;
    state.units[1].SetTexGen(4);
    state.units[1].projected = true;
    state.alphaFunc = 5;
    state.topology = 5;
    FixedFunctionStateGLES key;
    // The second argument is the fog mode, where -1 becomes 0 in the key. The third says that the
    // alpha test is done outside the shader.
    BuildFixedFunctionStateGLES(state, -1, false, key);
    EXPECT_EQ(key.lightCount, 2);
    // Light 0's type 1 is in the low four bits and light 1's type 2 in the next four, giving 0x21.
    // The mask leaves out the fields of lights that aren't in use.
    EXPECT_EQ(key.lightTypes & 0xFFu, 0x21u);
    // Compared as a whole, so an extra flag fails too. kAllLightsDirectional must be missing
    // because light 1 has type 2.
    EXPECT_EQ(key.flags, FixedFunctionStateGLES::kLighting | FixedFunctionStateGLES::kSpecular |
                             FixedFunctionStateGLES::kColorMaterialAmbientDiffuse |
                             FixedFunctionStateGLES::kNoVertexColor | FixedFunctionStateGLES::kPoints);
    EXPECT_EQ(key.cubeMask, 2);
    // Unit 1's pair is bits 2 and 3, and both transform and projection are set: 3 << 2 is 0xC.
    // Unit 0 adds nothing.
    EXPECT_EQ(key.texTransformBits, 0xCu);
    EXPECT_EQ(key.fogMode, 0);
    EXPECT_EQ(key.alphaFunc, 5);
    EXPECT_TRUE(state.units[1].needsNormal);
    EXPECT_FALSE(state.units[1].needsPosition);
    // Slot 2 is the first one past the two units and reads all ones, the same value a reset unit
    // holds.
    EXPECT_EQ(key.colorCombiners[2], 0xFFFFFFFFu);

    BuildFixedFunctionStateGLES(state, 2, true, key);
    EXPECT_EQ(key.alphaFunc, 0) << "the QCOM alpha test does it";
    EXPECT_EQ(key.fogMode, 2);
    // Values outside 1 to 7 mean no alpha test, so no discard is generated for them.
    for (int function : {-1, 0, 8})
    {
        state.alphaFunc = function;
        BuildFixedFunctionStateGLES(state, 0, false, key);
        EXPECT_EQ(key.alphaFunc, 0) << function;
    }
    // The vertex buffer code sets the topology of its draws through the published state block.
    DeviceStateGLES published;
    gGLESDeviceState = &published;
    GLESSetDrawTopology(5);
    BuildFixedFunctionStateGLES(published.fixedFunction, 0, false, key);
    EXPECT_TRUE(key.flags & FixedFunctionStateGLES::kPoints);
    // The key object is reused from the points case, so this also shows that building a key
    // replaces the old flags instead of adding to them.
    GLESSetDrawTopology(0);
    BuildFixedFunctionStateGLES(published.fixedFunction, 0, false, key);
    EXPECT_FALSE(key.flags & FixedFunctionStateGLES::kPoints);
    // The published block is a local of this test, so the global pointer must not outlive it.
    gGLESDeviceState = nullptr;

    // Both lights now have type 1, which is what makes the builder set kAllLightsDirectional.
    state.lightTypes[1] = 1;
    state.colorMaterial = 3;
    LogCapture capture;
    BuildFixedFunctionStateGLES(state, 0, false, key);
    EXPECT_TRUE(capture.HasMessageContaining("Unsupported color material mode"));
    EXPECT_TRUE(key.flags & FixedFunctionStateGLES::kAllLightsDirectional);
}
}
}
