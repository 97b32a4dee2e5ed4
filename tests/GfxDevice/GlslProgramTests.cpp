/*
 * Runs GLSL program texts through stage splitting, default precision, compiling, linking, uniform
 * enumeration and fog patching, and compares the results with what a live OpenGL ES context
 * reports. Most tests share a fixture that owns the context, the device and the buffer set, and
 * whose helper makes a program from text and keeps its parameter tables for later lookups. Values
 * travel from a property sheet into a prepared byte buffer, then through the program's apply call
 * into GL, where they are read back. Capabilities, the program maker and the device state are
 * globals, so they must be set before a program is made and put back afterwards. The binary cache
 * test starts the test executable again as child processes and parses one line that each prints.
 */
#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "tests/Support/TestPropertySheet.h"
#include "Runtime/ShaderNames/ShaderLoading.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"
#include "tests/GfxDevice/GLCallCounters.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/TestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
TEST(GLSLSourceTest, SectionsEndAtTheMatchingEndif)
{
    // Text outside the stage blocks goes first and the stage's own section after it. In "both
    // stages" the vertex text is "#version 300 es", "shared();", then the section. The section
    // starts with the newline that ended its #ifdef line, hence the blank line in between, and
    // this order keeps #version on top. A block without its #endif is not cut out, so both stages
    // receive the whole text.
    const struct
    {
        const char* name;
        const char* source;
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"both stages", "#version 300 es\n#ifdef VERTEX\nv();\n#endif\n#ifdef FRAGMENT\nf();\n#endif\nshared();\n",
         "#version 300 es\nshared();\n\nv();\n", "#version 300 es\nshared();\n\nf();\n"},
        {"nested block kept", "#ifdef VERTEX\n#ifdef FOG\nfog();\n#endif\nv();\n#endif\n",
         "\n#ifdef FOG\nfog();\n#endif\nv();\n", ""},
        {"#if counts as nesting", "#ifdef VERTEX\n#if 1\na\n#else\nb\n#endif\n#endif\n#ifdef FRAGMENT\nf\n#endif\n",
         "\n#if 1\na\n#else\nb\n#endif\n", "\nf\n"},
        {"no fragment marker", "top\n#ifdef VERTEX\nv\n#endif\nbottom\n", "top\nbottom\n\nv\n", "top\nbottom\n"},
        {"unclosed vertex", "#ifdef VERTEX\nv\n", "#ifdef VERTEX\nv\n", "#ifdef VERTEX\nv\n"},
        {"endif at the very end", "#ifdef FRAGMENT\nf\n#endif", "", "\nf\n"},
    };
    for (const auto& c : cases)
    {
        std::string vertex, fragment;
        SplitGLSLSource(c.source, vertex, fragment);
        EXPECT_EQ(vertex, c.vertex) << c.name;
        EXPECT_EQ(fragment, c.fragment) << c.name;
    }
    // A failed extraction still empties the section, so a caller cannot take an old text for a
    // result, but it leaves the remainder as it was.
    std::string section = "stale", remainder = "kept";
    EXPECT_FALSE(ExtractGLSLSection(section, "FRAGMENT", "#ifdef VERTEX\n#endif\n", &remainder));
    EXPECT_EQ(section, "");
    EXPECT_EQ(remainder, "kept");
}

TEST(GLSLSourceTest, ThePrecisionLineFollowsTheLeadingDirectives)
{
    // The line goes in front of the first character that is neither blank space nor part of a #
    // line. In the second case the two spaces before "void" are already passed, so they end up
    // before "precision". #version must stay ahead of other statements in GLSL, which is why
    // directives are skipped. An empty text still gets the line.
    const struct
    {
        const char* text;
        bool highp;
        const char* prepared;
    } cases[] = {
        {"void main() {}", false, "precision mediump float;\nvoid main() {}"},
        {"#extension GL_OES_standard_derivatives : enable\n#define X 1\n  void main() {}", true,
         "#extension GL_OES_standard_derivatives : enable\n#define X 1\n  precision highp float;\nvoid main() {}"},
        {"\n#version 300 es\r\nout vec4 c;", false, "\n#version 300 es\r\nprecision mediump float;\nout vec4 c;"},
        {"  #define A\n\t\n", false, "  #define A\n\t\nprecision mediump float;\n"},
        {"", false, "precision mediump float;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertGLSLDefaultPrecision(c.text, c.highp), c.prepared) << c.text;
}

TEST(GLSLSourceTest, BuiltinUniformNamesMapToEngineNames)
{
    // The array index moves from the brackets to the end of the name: "[2].atten" gives
    // "ovrin_LightAtten2". Index 4 and a name in another case come back unchanged, so an unknown
    // name passes through as its own engine name.
    EXPECT_EQ(GLSLUniformEngineName("_glesLightSource[2].atten"), "ovrin_LightAtten2");
    EXPECT_EQ(GLSLUniformEngineName("_glesLightSource[0].diffuse"), "ovrin_LightColor0");
    EXPECT_EQ(GLSLUniformEngineName("_glesLightSource[3].spotDirection"), "ovrin_SpotDirection3");
    EXPECT_EQ(GLSLUniformEngineName("_glesLightModel.ambient"), "glstate_lightmodel_ambient");
    EXPECT_EQ(GLSLUniformEngineName("_glesLightSource[4].atten"), "_glesLightSource[4].atten");
    EXPECT_EQ(GLSLUniformEngineName("_gleslightmodel.ambient"), "_gleslightmodel.ambient") << "case-sensitive";
    // The light constants must be consecutive, since light 2 is reached as the constant of light 0
    // plus 2. A property that is no built-in vector gives -1.
    EXPECT_EQ(BuiltinVectorOfProperty(Fragmora::PropertyID("ovrin_LightAtten2")), kShaderVecLightAtten0 + 2);
    EXPECT_EQ(BuiltinVectorOfProperty(Fragmora::PropertyID("_glesFFColor")), kShaderVecFFColor);
    EXPECT_EQ(BuiltinVectorOfProperty(Fragmora::PropertyID("_NotBuiltin")), -1);
}

TEST(GLESParamApplierTest, TexturesReachTheDeviceWithTheirArgumentsInDeviceOrder)
{
    FakeGfxDevice device;
    UniformCacheGLES cache;
    GLESParamApplier applier(device, cache);
    // The applier takes the dimension before the texture and the device takes them the other way
    // round. So 4, 42 arrives as 42, 4, followed by an infinite last argument that the applier
    // adds itself.
    applier.SetTexture(2, 3, -1, 4, 42);
    EXPECT_EQ(device.log, (std::vector<std::string>{"SetTexture 2 3 -1 42 4 inf"}));
}

// A device of a renderer kind, current and real while it lives.
class KindDevice : public NullGfxDevice
{
public:
    explicit KindDevice(int kind)
    {
        m_RendererKind = kind;
        // The object publishes its own address, so it must stay in place while it is current. The
        // destructor sets the current device to null and does not bring back an earlier one, so
        // these devices must not be nested.
        SetCurrentGfxDevice(this);
    }
    ~KindDevice() override { SetCurrentGfxDevice(nullptr); }
    void SetTexture(int, int unit, int, TextureID texture, int, float) override
    {
        // Keeps the unit and the texture of each call in call order, so a test can compare the
        // whole list and notice an extra or missing bind.
        boundTextures.push_back({unit, texture});
    }

    std::vector<std::pair<int, TextureID>> boundTextures;
};

// A current context, the capability fields the layer reads filled from it, the GLSL maker
// installed and a state block published; all put back afterwards.
class GlslProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp, and GoogleTest then skips the test body, so no test runs
        // its GL calls without a context.
        ASSERT_TRUE(m_Context.IsCurrent()) << m_Context.Error();
        // The copy is taken before any field is changed. Tests lower single limits in the same
        // global object later, and TearDown undoes those changes from this copy too.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &caps.glesMaxVertexAttribs);
        glGetIntegerv(GL_MAX_VARYING_VECTORS, &caps.glesMaxVaryingVectors);
        glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &caps.glesMaxVertexTextureUnits);
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &caps.maxTextureImageUnits);
        caps.glesHasUniformBuffers = true;
        // With the cache off, a test gets its program by compiling and not from a file of an
        // earlier run. The cache child switches it on for itself.
        caps.glesHasProgramBinaryCache = false;
        SetGlslGpuProgramMaker(CreateGlslGpuProgramGLES);
        m_State.constantBuffers = &m_Buffers;
        // The global points into this fixture object, so TearDown has to clear it before the
        // object goes away.
        gGLESDeviceState = &m_State;
        Fragmora::ShaderNameBeingLoaded() = "Test/Shader";
    }
    void TearDown() override
    {
        // The buffers are cleared here while the context is still alive, because members are
        // destroyed only after TearDown has returned.
        m_Buffers.Clear();
        gGLESDeviceState = nullptr;
        SetGlslGpuProgramMaker(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The program of a "!!GLES3" text, made through the factory; its tables stay in m_Info.
    std::unique_ptr<GlslGpuProgramGLES> Make(const std::string& text)
    {
        // Every call replaces the tables, so pointers from Find() and references into m_Info of an
        // earlier program are dead after the next Make(). A test that needs two programs must
        // finish with the first one's tables before it makes the second.
        m_Info = std::make_unique<GpuProgramParameterInfo>();
        GpuProgram* program = CreateGpuProgram(("!!GLES3" + text).c_str(), *m_Info);
        EXPECT_NE(program, nullptr);
        // The cast is unchecked. It holds because SetUp installed CreateGlslGpuProgramGLES as the
        // maker. The caller owns the program, and a null result stays null after the failed
        // expectation.
        return std::unique_ptr<GlslGpuProgramGLES>(static_cast<GlslGpuProgramGLES*>(program));
    }
    // Names are resolved before the search, which goes by property ID. The result points into the
    // tables of the latest Make(), or is null when no value parameter has that name. Built-in
    // matrices and textures live in other tables and are not found here.
    const ValueParameter* Find(const char* name)
    {
        GpuProgramParameters& parameters = *m_Info->parameters;
        parameters.EnsureNamesResolved();
        return parameters.FindValueParamByName(Fragmora::PropertyID(name), nullptr);
    }
    std::vector<uint8_t> Prepare(const TestPropertySheet& sheet)
    {
        GpuProgramParameters& parameters = *m_Info->parameters;
        parameters.EnsureNamesResolved();
        std::vector<uint8_t> bytes(static_cast<size_t>(parameters.GetPreparedSize()));
        // PrepareValues returns the end of what it wrote. Requiring that to be the end of the
        // buffer proves that the announced size and the written size agree, neither short nor
        // over.
        EXPECT_EQ(parameters.PrepareValues(sheet, bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
        return bytes;
    }

    // Members are destroyed in reverse order, so the context, declared first, outlives the device,
    // the buffers and the state. Keep it first.
    GLESTestContext m_Context;
    KindDevice m_Device{kRendererGLES30};
    GraphicsCaps m_SavedCaps;
    ConstantBufferSetGLES m_Buffers;
    DeviceStateGLES m_State;
    std::unique_ptr<GpuProgramParameterInfo> m_Info;
};

// Holds one uniform of each shape the enumeration has to tell apart: a struct array, a vector
// array, 4x4 and 3x3 matrices, an integer, a plain vector and two kinds of sampler. Each is used
// in main(), because a linker may drop a uniform that has no effect and its location would then be
// -1.
const char* const kProgram = R"(#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
struct LightSource { vec4 diffuse; vec4 atten; };
uniform LightSource _glesLightSource[4];
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Skew;
uniform highp vec4 _Offsets[4];
out mediump vec2 v_uv;
out lowp vec4 v_light;
void main() {
    gl_Position = glstate_matrix_mvp * _Skew * (_glesVertex + _Offsets[0] + _Offsets[1] + _Offsets[2] + _Offsets[3]);
    v_uv = _glesMultiTexCoord0.xy + _glesNormal.xy;
    v_light = _glesLightSource[0].diffuse + _glesLightSource[1].atten + _glesLightSource[2].atten + _glesLightSource[3].diffuse;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform int _Count;
uniform mediump mat3 _Rot;
uniform sampler2D _MainTex;
uniform samplerCube _Cube;
in mediump vec2 v_uv;
in lowp vec4 v_light;
out lowp vec4 _glesFragData0;
void main() {
    vec3 r = _Rot * vec3(v_uv, 1.0);
    _glesFragData0 = _Color * float(_Count) * texture(_MainTex, v_uv) * texture(_Cube, r) + v_light;
}
#endif
)";

TEST_F(GlslProgramTest, AProgramTextLinksAndEnumeratesItsUniforms)
{
    std::unique_ptr<GlslGpuProgramGLES> program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetProgramType(), kGpuProgramCombinedGLSL);
    EXPECT_TRUE(m_Info->programFlag);
    // Index 0 is the program without fog; the fog variants sit at the index of their mode.
    GLuint gl = program->GetGLProgram(0);
    ASSERT_NE(gl, 0u);
    EXPECT_EQ(glGetAttribLocation(gl, "_glesNormal"), 2);
    EXPECT_EQ(glGetAttribLocation(gl, "_glesMultiTexCoord0"), 3);
    const VertexChannelAssigns& channels = *m_Info->channels;
    // A target number is not an attribute location. The normal is target 3 at location 2 and reads
    // channel 1; the first texture coordinate is target 5 at location 3 and reads channel 3.
    EXPECT_EQ(channels.channelForTarget[1], 0);
    EXPECT_EQ(channels.channelForTarget[3], 1);
    EXPECT_EQ(channels.channelForTarget[5], 3);
    EXPECT_EQ(program->GetSource().find("#ifdef"), std::string::npos) << "the prepared fragment text";

    GpuProgramParameters& parameters = *m_Info->parameters;
    // The combined matrix is filed as built-in state with its GL location as index, which is why
    // the search by name further down must not find it.
    EXPECT_EQ(parameters.GetBuiltinParams().stateMatrices[kShaderInstanceMatMVP].index,
              glGetUniformLocation(gl, "glstate_matrix_mvp"));
    // Type 0 is float and 1 is integer, and a vector counts as one row. An array becomes one
    // parameter per element with the index joined to the name, so "_Offsets[3]" is found as
    // "_Offsets3" and the bare "_Offsets" does not exist. Struct members appear under their engine
    // names.
    const struct
    {
        const char* name;
        const char* glslName;
        int type, rows, columns;
    } expected[] = {
        {"_Skew", "_Skew", 0, 4, 4},
        {"_Offsets0", "_Offsets[0]", 0, 1, 4},
        {"_Offsets3", "_Offsets[3]", 0, 1, 4},
        {"ovrin_LightColor0", "_glesLightSource[0].diffuse", 0, 1, 4},
        {"ovrin_LightAtten2", "_glesLightSource[2].atten", 0, 1, 4},
        {"_Color", "_Color", 0, 1, 4},
        {"_Count", "_Count", 1, 1, 1},
        {"_Rot", "_Rot", 0, 3, 3},
    };
    for (const auto& e : expected)
    {
        const ValueParameter* parameter = Find(e.name);
        ASSERT_NE(parameter, nullptr) << e.name;
        EXPECT_EQ(parameter->index, glGetUniformLocation(gl, e.glslName)) << e.name;
        EXPECT_EQ(parameter->type, e.type) << e.name;
        EXPECT_EQ(parameter->rows, e.rows) << e.name;
        EXPECT_EQ(parameter->columns, e.columns) << e.name;
    }
    EXPECT_EQ(Find("_Offsets"), nullptr);
    EXPECT_EQ(Find("glstate_matrix_mvp"), nullptr) << "a built-in state matrix";
    ASSERT_EQ(parameters.GetTextureParams().Size(), 2u);
    for (const TextureParameter& texture : parameters.GetTextureParams())
    {
        // The order of the two samplers is left to the driver, so each entry is recognised by its
        // name ID. Dimension 4 is the cube map and 2 the flat texture.
        bool cube = texture.nameID == Fragmora::PropertyID("_Cube");
        EXPECT_EQ(texture.dimension, cube ? 4 : 2);
        GLint unit = -1;
        // Nothing has been applied yet, so the unit read here was stored in the sampler uniform
        // when the program was made. It has to match the index under which the texture is bound
        // later.
        glGetUniformiv(gl, glGetUniformLocation(gl, cube ? "_Cube" : "_MainTex"), &unit);
        EXPECT_EQ(unit, texture.index);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlslProgramTest, UnchangedValuesAreNotSentAgain)
{
    std::unique_ptr<GlslGpuProgramGLES> program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    GLuint gl = program->GetGLProgram(0);
    TestPropertySheet sheet;
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    sheet.SetVector(Fragmora::PropertyID("_Color"), color);
    sheet.SetFloat(Fragmora::PropertyID("_Count"), 2.9f);
    std::vector<uint8_t> values = Prepare(sheet);
    // The return value is the fog mode that was really applied. This call also makes the program
    // current, which the direct glUniform call below depends on.
    EXPECT_EQ(program->ApplyForFog(*m_Info->parameters, values.data()), 0);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), gl);
    float read[4] = {};
    GLint location = glGetUniformLocation(gl, "_Color");
    glGetUniformfv(gl, location, read);
    EXPECT_EQ(std::memcmp(read, color, sizeof(color)), 0);
    GLint count = 0;
    glGetUniformiv(gl, glGetUniformLocation(gl, "_Count"), &count);
    EXPECT_EQ(count, 2) << "ints truncate toward zero";

    // Writes to GL behind the cache's back. The cache still holds 0.25, 0.5, 0.75, 1, so applying
    // the same values sends nothing and the 9 stays. Had the vector been sent, 0.25 would be read.
    const float elsewhere[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    glUniform4fv(location, 1, elsewhere);
    program->ApplyForFog(*m_Info->parameters, values.data());
    glGetUniformfv(gl, location, read);
    EXPECT_EQ(read[0], 9.0f) << "an unchanged value was sent again";

    // Only the last float differs from the cached vector, while GL still holds 9 in all four.
    // Reading back 0.25 in front therefore proves that the whole vector was sent and not just the
    // changed float.
    const float changed[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    sheet.SetVector(Fragmora::PropertyID("_Color"), changed);
    sheet.SetFloat(Fragmora::PropertyID("_Count"), -2.9f);
    values = Prepare(sheet);
    program->ApplyForFog(*m_Info->parameters, values.data());
    glGetUniformfv(gl, location, read);
    EXPECT_EQ(std::memcmp(read, changed, sizeof(changed)), 0) << "one float changed: the whole vector";
    glGetUniformiv(gl, glGetUniformLocation(gl, "_Count"), &count);
    EXPECT_EQ(count, -2);

    // Single named values: vectors through the same cache, other column counts send nothing.
    GLESParamApplier applier(m_Device, program->GetUniformCache(0));
    // The first call repeats what the cache already holds. The second has a count of 5, which is
    // no vector size, so its nines must not arrive.
    applier.SetVector(false, location, changed, 4);
    applier.SetVector(false, location, elsewhere, 5);
    glGetUniformfv(gl, location, read);
    EXPECT_EQ(std::memcmp(read, changed, sizeof(changed)), 0) << "unchanged through the applier";
    const float seven[4] = {7.9f, 0.0f, 0.0f, 0.0f};
    // True selects an integer uniform: 7.9 is cut to 7 before it is sent, as with prepared values.
    applier.SetVector(true, glGetUniformLocation(gl, "_Count"), seven, 1);
    glGetUniformiv(gl, glGetUniformLocation(gl, "_Count"), &count);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A fragment text sampling n textures.
std::string Samplers(int count)
{
    // Each texture is declared and also added to the sum, since an unused sampler may be dropped
    // by the linker and would not count against the units. Samplers(2) ends in "c = vec4(0.0) +
    // texture(_T0, vec2(0.5)) + texture(_T1, vec2(0.5))".
    std::string text = "#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                       "#endif\n#ifdef FRAGMENT\nout lowp vec4 c;\n";
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < count; ++i)
    {
        text += "uniform sampler2D _T" + std::to_string(i) + ";\n";
        sum += " + texture(_T" + std::to_string(i) + ", vec2(0.5))";
    }
    return text + "void main() { c = " + sum + "; }\n#endif\n";
}

TEST_F(GlslProgramTest, ABadTextLogsItsErrorAndIsUnsupported)
{
    // The capture must exist before Make(), because compiling and its messages happen inside that
    // call.
    LogCapture capture;
    std::unique_ptr<GlslGpuProgramGLES> program =
        Make("#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n"
             "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n");
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(capture.HasMessageContaining("-------- Test/Shader\n"));
    EXPECT_TRUE(capture.HasMessageContaining("-------- failed compiling vertex program:\n"));
    EXPECT_TRUE(capture.HasMessageContaining("-------- GLSL error: "));
    std::string console = capture.ConsoleText();
    EXPECT_NE(console.find("void main() { gl_Position = undeclared; }"), std::string::npos) << "the source";
    EXPECT_NE(console.find("Warning: Creation of shader 'Test/Shader' failed."), std::string::npos) << console;
    // Empty parameters and a null buffer are fine here: an unsupported program has to return
    // before it looks at either.
    EXPECT_EQ(program->ApplyForFog(GpuProgramParameters(), nullptr), 0);

    // Vertex textures on a device without vertex texture units fail before compiling.
    capture.Clear();
    GetGraphicsCaps().glesMaxVertexTextureUnits = 0;
    // The word texture2D stands only in a comment of the vertex part, yet the program is refused.
    // The check searches the text itself, which is how it can run before any shader object exists.
    std::unique_ptr<GlslGpuProgramGLES> sampling = Make(Samplers(1) + "#ifdef VERTEX\n// texture2D\n#endif\n");
    EXPECT_FALSE(sampling->IsSupported());
    EXPECT_TRUE(capture.HasMessageContaining("GLES20: Test/Shader:\n"));
    EXPECT_TRUE(capture.HasMessageContaining("GLES20: vprog textures are used, but not supported.\n"));
    EXPECT_EQ(sampling->GetVertexShader(0), 0u) << "nothing was compiled";

    // An unsupported program is still an object that applies nothing; an empty text is supported.
    std::unique_ptr<GlslGpuProgramGLES> empty = Make("");
    EXPECT_TRUE(empty->IsSupported());
    EXPECT_EQ(empty->GetGLProgram(0), 0u);
    EXPECT_EQ(empty->ApplyForFog(GpuProgramParameters(), nullptr), 0);
}

TEST_F(GlslProgramTest, TexturesBeyondTheDeviceUnitsMakeTheProgramUnsupported)
{
    // The limit is lowered below what the real device has, so the program with four textures still
    // links and just the check against the capability fails. Three textures with three units is
    // the last case that passes.
    GetGraphicsCaps().maxTextureImageUnits = 3;
    EXPECT_TRUE(Make(Samplers(3))->IsSupported());
    LogCapture capture;
    std::unique_ptr<GlslGpuProgramGLES> program = Make(Samplers(4));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(program->GetGLProgram(0), 0u) << "still linked";
    EXPECT_NE(capture.ConsoleText().find(
                  "Warning: Shader 'Test/Shader' exceeds the number of texture image units, marking as unsupported."),
              std::string::npos);
}

TEST_F(GlslProgramTest, AttributesBeyondTheDeviceAndTheTangentRule)
{
    const char* fragment = "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    // Allows inputs 0 to 7. Two texture coordinate sets are declared so that a loop which carried
    // on after the first refusal could log twice; the count of one shows that it ends there.
    GetGraphicsCaps().glesMaxVertexAttribs = 8;
    {
        LogCapture capture;
        std::unique_ptr<GlslGpuProgramGLES> program =
            Make(std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord5;\n"
                             "in highp vec4 _glesMultiTexCoord6;\nvoid main() { gl_Position = _glesVertex + "
                             "_glesMultiTexCoord5 + _glesMultiTexCoord6; }\n#endif\n") +
                 fragment);
        EXPECT_TRUE(capture.HasMessageContaining("Shader uses too many vertex attributes for this platform"));
        EXPECT_EQ(capture.CountMessagesContaining("too many vertex attributes"), 1u) << "binding stops there";
        EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(0), "_glesVertex"), 0);
    }
    // Back to a roomy limit, as the tangent cases below are about how often the name occurs and
    // not about running out of inputs.
    GetGraphicsCaps().glesMaxVertexAttribs = 16;
    const struct
    {
        const char* position;
        int tangentTarget; // 0: none
    } cases[] = {
        {"_glesVertex", 0},                // "TANGENT" once: only declared
        {"_glesVertex + _glesTANGENT", 7}, // twice: the first free input from 7
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<GlslGpuProgramGLES> program =
            Make(std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesTANGENT;\n") +
                 "void main() { gl_Position = " + c.position + "; }\n#endif\n" + fragment);
        ASSERT_TRUE(program->IsSupported()) << c.position;
        // Taken anew in each round, because Make() has just replaced m_Info.
        const VertexChannelAssigns& channels = *m_Info->channels;
        // Bit 5 of the source mask is the tangent channel. A tangent that is declared but not used
        // must not ask the mesh for that data.
        if (c.tangentTarget == 0)
            EXPECT_EQ(channels.sourceMask & (1u << 5), 0u) << c.position;
        else
        {
            EXPECT_EQ(channels.channelForTarget[c.tangentTarget], 5) << c.position;
            // Target 7 sits at attribute location 5, the same distance of two as between target 5
            // and location 3 of the first texture coordinate.
            EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(0), "_glesTANGENT"), c.tangentTarget - 2);
        }
    }
}

TEST_F(GlslProgramTest, BlockMembersArePlacedByOffsetAndBlocksRegistered)
{
    std::unique_ptr<GlslGpuProgramGLES> program = Make(R"(#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
layout(std140) uniform PerDraw { highp vec4 _First; highp vec4 _Second; highp vec4 _Pair[2]; };
void main() { gl_Position = _glesVertex + _First + _Second + _Pair[0] + _Pair[1]; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
out lowp vec4 c;
void main() { c = texture(_MainTex, vec2(0.5)); }
#endif
)");
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& parameters = *m_Info->parameters;
    ASSERT_EQ(parameters.GetConstantBuffers().Size(), 1u);
    const ConstantBufferParams& block = parameters.GetConstantBuffers()[0];
    EXPECT_EQ(block.nameID, Fragmora::PropertyID("PerDraw"));
    // Under std140 each highp vec4 takes 16 bytes, array elements included: two vectors and a pair
    // make 4 * 16 = 64.
    EXPECT_EQ(block.size, 64);
    EXPECT_EQ(block.bindPoint, 0);
    parameters.EnsureNamesResolved();
    const struct
    {
        const char* name;
        int offset;
    } members[] = {{"_First", 0}, {"_Second", 16}, {"_Pair0", 32}, {"_Pair1", 48}};
    for (const auto& member : members)
    {
        // Starts at a value that is no valid buffer index, so reading 0 afterwards shows that the
        // lookup wrote it. For a block member the parameter's index is a byte offset in the block
        // and not a GL location.
        int where = -2;
        const ValueParameter* parameter = parameters.FindValueParamByName(Fragmora::PropertyID(member.name), &where);
        ASSERT_NE(parameter, nullptr) << member.name;
        EXPECT_EQ(parameter->index, member.offset) << member.name;
        EXPECT_EQ(where, 0) << member.name;
    }
    // The block's values sit in the prepared buffer before the textures; applying skips them.
    TestPropertySheet sheet;
    TestTexEnv texture;
    texture.textureID = 77;
    texture.dimension = 2;
    sheet.SetTexture(Fragmora::PropertyID("_MainTex"), 2, texture);
    std::vector<uint8_t> values = Prepare(sheet);
    // 64 bytes of block values come first and 80 bytes follow for the rest of the table.
    EXPECT_EQ(values.size(), 4u * 16u + 80u);
    program->ApplyForFog(parameters, values.data());
    // If applying did not step over the 64 block bytes, it would read them as the texture entry
    // and the pair 0, 77 would not come out.
    EXPECT_EQ(m_Device.boundTextures, (std::vector<std::pair<int, TextureID>>{{0, 77}}));

    ASSERT_EQ(m_Buffers.GetBufferCount(), 1u) << "registered with the device";
    AllocationRecord record;
    // The tracker's key is the GL buffer name with high bits set, not a real address: name 1
    // becomes 0xB0000001. It is computed before Clear(), since the name cannot be asked for
    // afterwards.
    const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(m_Buffers.GetGLBuffer(0) | 0xB0000000u));
    ASSERT_TRUE(AllocationTracker::Find(key, &record));
    EXPECT_EQ(record.size, 64u);
    EXPECT_EQ(record.owner, reinterpret_cast<uintptr_t>(&m_Buffers));
    // Clearing must also take the buffer out of the tracker. TearDown clears the same set again,
    // so clearing an empty set has to work.
    m_Buffers.Clear();
    EXPECT_FALSE(AllocationTracker::Find(key, &record));
}

TEST_F(GlslProgramTest, ArraysBeyondNinetyNineElementsAreCut)
{
    LogCapture capture;
    std::unique_ptr<GlslGpuProgramGLES> program = Make(R"(#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp vec4 _Big[120];
uniform highp float _One[1];
void main() { gl_Position = _glesVertex + _Big[int(_glesVertex.x)] * _One[0]; }
#endif
#ifdef FRAGMENT
out lowp vec4 c;
void main() { c = vec4(1.0); }
#endif
)");
    // A cut array is reported but does not make the program unsupported. Elements 0 to 98 are
    // kept, which makes 99, and _Big99 is the first one missing. The shader picks the element at
    // run time, so the linker cannot shorten the array.
    ASSERT_TRUE(program->IsSupported());
    EXPECT_TRUE(capture.HasMessageContaining("GLSL: array sizes larger than 99 not supported"));
    GLuint gl = program->GetGLProgram(0);
    EXPECT_NE(Find("_Big98"), nullptr);
    EXPECT_EQ(Find("_Big99"), nullptr);
    ASSERT_NE(Find("_Big10"), nullptr);
    EXPECT_EQ(Find("_Big10")->index, glGetUniformLocation(gl, "_Big[10]")) << "two-digit suffixes";
    ASSERT_NE(Find("_One0"), nullptr) << "an array of one element keeps its suffix";
    EXPECT_EQ(Find("_One0")->index, glGetUniformLocation(gl, "_One[0]"));
}

TEST_F(GlslProgramTest, FogVariantsAreBuiltOnceAndSendTheFogUniforms)
{
    std::unique_ptr<GlslGpuProgramGLES> program =
        Make("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n"
             "#endif\n#ifdef FRAGMENT\nout lowp vec4 _glesFragColor;\nuniform lowp vec4 _Color;\n"
             "void main() {\n  _glesFragColor = _Color;\n}\n#endif\n");
    ASSERT_TRUE(program->IsSupported());
    // A variant is a separate GL program with its own uniform locations, so it fills its own
    // table. Values prepared with one table must be applied with that same table.
    GpuProgramParameters fogParameters;
    VertexChannelAssigns channels;
    // Mode 0 asks for no fog and gets the base program, so nothing is built.
    EXPECT_EQ(program->GetFogVariant(0, fogParameters, channels), 0);
    ASSERT_EQ(program->GetFogVariant(1, fogParameters, channels), 1);
    GLuint fogged = program->GetGLProgram(1);
    ASSERT_NE(fogged, 0u);
    EXPECT_EQ(program->GetFogVariant(1, fogParameters, channels), 1);
    EXPECT_EQ(program->GetGLProgram(1), fogged) << "built once";
    EXPECT_NE(fogParameters.FindValueParamByName(Fragmora::PropertyID("_Color"), nullptr), nullptr);
    // The fog uniforms stay out of the table because no property sheet supplies them. ApplyForFog
    // sends them itself from the fog set on the device.
    EXPECT_EQ(fogParameters.FindValueParamByName(Fragmora::PropertyID("_ovrin_FogColor"), nullptr), nullptr);

    // Linear fog with start equal to end: no scale, no offset.
    GfxFogParams fog{1, {0.1f, 0.2f, 0.3f, 1.0f}, 5.0f, 5.0f, 0.5f};
    // The fog has to be on the device before applying, since ApplyForFog takes the mode and the
    // values from there.
    m_Device.EnableFog(fog);
    TestPropertySheet sheet;
    std::vector<uint8_t> values(static_cast<size_t>(fogParameters.GetPreparedSize()));
    fogParameters.PrepareValues(sheet, values.data(), values.data() + values.size());
    EXPECT_EQ(program->ApplyForFog(fogParameters, values.data()), 1);
    float params[4] = {}, color[4] = {};
    glGetUniformfv(fogged, glGetUniformLocation(fogged, "_ovrin_FogParams"), params);
    glGetUniformfv(fogged, glGetUniformLocation(fogged, "_ovrin_FogColor"), color);
    // The density of 0.5 is multiplied by two constants, giving about 0.6006 and 0.7213. Start and
    // end are both 5, so a scale would divide by 5 - 5 = 0; the expected result is plain zeros and
    // not infinity.
    EXPECT_FLOAT_EQ(params[0], 0.5f * 1.2011224f);
    EXPECT_FLOAT_EQ(params[1], 0.5f * 1.442695f);
    EXPECT_EQ(params[2], 0.0f);
    EXPECT_EQ(params[3], 0.0f);
    EXPECT_EQ(color[2], 0.3f);

    // Modes without a variant apply program 0, with its own table.
    GpuProgramParameters& parameters = *m_Info->parameters;
    // The buffer is sized and filled again for the base table, because the earlier content was
    // laid out for the fog variant.
    values.assign(static_cast<size_t>(parameters.GetPreparedSize()), 0);
    parameters.PrepareValues(sheet, values.data(), values.data() + values.size());
    // Applying does not build a variant on demand. Only GetFogVariant does, so a mode it was not
    // asked for falls back to program 0, as does the negative mode.
    fog.mode = 2;
    m_Device.EnableFog(fog);
    EXPECT_EQ(program->ApplyForFog(parameters, values.data()), 0) << "exp fog was never built";
    fog.mode = -1;
    m_Device.EnableFog(fog);
    EXPECT_EQ(program->ApplyForFog(parameters, values.data()), 0);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // The fogged program was current before, so this shows that the fallback really switched
    // programs and did not just return 0.
    EXPECT_EQ(static_cast<GLuint>(current), program->GetGLProgram(0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlslProgramTest, AFogModeThatCannotBePatchedIsNeverTriedAgain)
{
    // No fragment output to blend: the patch fails.
    std::unique_ptr<GlslGpuProgramGLES> program =
        Make("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n"
             "#endif\n#ifdef FRAGMENT\nvoid main() {\n}\n#endif\n");
    // A fragment stage without any output is still a valid program; only adding fog to it fails.
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters fogParameters;
    VertexChannelAssigns channels;
    LogCapture capture;
    EXPECT_EQ(program->GetFogVariant(2, fogParameters, channels), 0);
    EXPECT_NE(capture.ConsoleText().find("failed to patch fog code into shader"), std::string::npos);
    // Emptied so that the next search sees the second call's messages alone. The failure is
    // remembered for the mode: the second request gives 0 again without a message.
    capture.Clear();
    EXPECT_EQ(program->GetFogVariant(2, fogParameters, channels), 0);
    EXPECT_EQ(capture.ConsoleText().find("failed to patch"), std::string::npos) << "not retried";
    EXPECT_EQ(program->GetGLProgram(2), 0u);
}

// The child's part: make the program with the binary cache on and say how many shaders it compiled.
TEST_F(GlslProgramTest, ChildOfTheBinaryCacheTest)
{
    if (std::getenv("OVRIN_CACHE_CHILD") == nullptr)
        return; // run by the test below only
    // Set before Make(), which reads the flag. The renderer string is stored first because the
    // cache is opened with it.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    caps.glesHasProgramBinaryCache = InitGLESProgramBinaryCache(caps.rendererString);
    ASSERT_TRUE(caps.glesHasProgramBinaryCache) << "Mesa offers a binary format without apitrace";
    // The counter runs for the whole process, so the difference is taken around this one program.
    int before = GLCompileShaderCalls();
    std::unique_ptr<GlslGpuProgramGLES> program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_NE(Find("_Color"), nullptr) << "a loaded binary enumerates its uniforms";
    EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(0), "_glesNormal"), 2);
    // RunCacheChild() parses this line, so its wording and field order must match the pattern
    // there. The folder comes last, as it is read up to the first blank.
    std::printf("compiles=%d shader=%u folder=%s\n", GLCompileShaderCalls() - before, program->GetVertexShader(0),
                GetProgramBinaryCacheFolder().c_str());
    std::fflush(stdout);
}

struct CacheRun
{
    // Stays -1 when no report line was read, so a child that printed nothing cannot pass for a
    // cache hit with 0 compiles.
    int compiles = -1;
    unsigned shader = 0;
    std::string folder;
};

CacheRun RunCacheChild(const TemporaryFolder& home)
{
    int status = -1;
    // Starts this same executable with a filter for the child test. The path uses this process's
    // number because /proc/self would mean whichever process runs the command. The variables
    // switch the child's body on and point its data at the given folder, which is how several runs
    // share one cache.
    std::string output = RunCommandOutput("OVRIN_CACHE_CHILD=1 OVRIN_USER_DATA_PATH=" + home.Path() + " /proc/" +
                                              std::to_string(getpid()) + "/exe --gtest_filter=GlslProgramTest.ChildOfTheBinaryCacheTest",
                                          &status);
    EXPECT_EQ(status, 0) << output;
    CacheRun run;
    // GoogleTest prints its own lines around the report, so reading starts at the marker. Without
    // it the defaults are returned and the test is marked as failed.
    size_t at = output.find("compiles=");
    if (at == std::string::npos)
    {
        ADD_FAILURE() << output;
        return run;
    }
    char folder[1024] = {};
    // At most 1023 characters are read, which leaves room for the closing zero in the array of
    // 1024.
    std::sscanf(output.c_str() + at, "compiles=%d shader=%u folder=%1023s", &run.compiles, &run.shader, folder);
    run.folder = folder;
    return run;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    // Lists one level in no fixed order and throws if the folder does not exist, so a caller
    // should check the path first and not rely on positions among several files.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string());
    return files;
}

// Each run is a process of its own, as a second start of the player is.
TEST(GlslProgramCacheTest, ASecondRunLoadsTheBinaryWithoutCompiling)
{
    // Lives through all three runs: the first fills the cache, the second reads it and the third
    // finds a damaged file.
    TemporaryFolder home;
    CacheRun first = RunCacheChild(home);
    // One compile for the vertex shader and one for the fragment shader.
    EXPECT_EQ(first.compiles, 2);
    ASSERT_NE(first.folder.find("/OvrinShaderCache/"), std::string::npos);
    std::vector<std::string> files = FilesIn(first.folder);
    ASSERT_EQ(files.size(), 1u);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(ReadProgramBinaryCacheFile(files[0], stored));

    CacheRun second = RunCacheChild(home);
    EXPECT_EQ(second.compiles, 0) << "loaded from the cache";
    EXPECT_EQ(second.shader, 0u) << "a cache hit creates no shader objects";

    // A binary the driver rejects (another driver's, or damaged) is compiled again and replaced.
    std::vector<uint8_t> stale = stored;
    // The first four bytes and the length stay as they were, and each later byte changes, for
    // example 0x00 to 0x5A. The file can still be opened and read, but its content no longer
    // matches.
    for (size_t i = 4; i < stale.size(); ++i)
        stale[i] ^= 0x5A;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next child opens the file.
    std::ofstream(files[0], std::ios::binary).write(reinterpret_cast<const char*>(stale.data()),
                                                    static_cast<std::streamsize>(stale.size()));
    CacheRun third = RunCacheChild(home);
    EXPECT_EQ(third.compiles, 2);
    std::vector<uint8_t> replaced;
    ASSERT_TRUE(ReadProgramBinaryCacheFile(files[0], replaced));
    // Comparing with the first file shows that the damaged one was overwritten, and that compiling
    // the same text gave the same bytes again.
    EXPECT_EQ(replaced, stored);
}

// "!!GLES" texts of OpenGL ES 2.0 link on an ES 2.0 context.
TEST(GlslProgramES2Test, AnES2TextLinksOnAnES2Context)
{
    // The body runs only where this returns true; in the other process the test ends here and
    // counts as passed.
    if (!InES2ChildProcess())
        return;
    GLESTestContext context(kGLESAPI2);
    ASSERT_TRUE(context.IsCurrent()) << context.Error();
    // Searching backwards from position 0 is a prefix test. It is needed because a driver may
    // answer a request for 2.0 with a newer compatible context, and the test would then say
    // nothing about ES 2.0.
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES 2.0", 0), 0u);
    // There is no fixture here, so the capabilities and the maker are saved, set and put back by
    // hand.
    GraphicsCaps saved = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &caps.glesMaxVertexAttribs);
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &caps.glesMaxVertexTextureUnits);
    caps.glesHasUniformBuffers = false;
    KindDevice device(kRendererGLES20);
    SetGlslGpuProgramMaker(CreateGlslGpuProgramGLES);
    // Declared before the program, so the tables are destroyed after it.
    GpuProgramParameterInfo info;
    std::unique_ptr<GpuProgram> program(CreateGpuProgram(R"(!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec2 v_uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
varying mediump vec2 v_uv;
void main() { gl_FragColor = _Color * texture2D(_MainTex, v_uv); }
#endif
)",
                                                         info));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    ASSERT_NE(info.parameters, nullptr);
    EXPECT_EQ(info.parameters->GetTextureParams().Size(), 1u);
    // Only _Color counts as a value; the matrix goes to the built-in state and the sampler to the
    // textures.
    EXPECT_EQ(info.parameters->GetValueParams().Size(), 1u);
    EXPECT_EQ(info.parameters->GetConstantBuffers().Size(), 0u);
    // A text for a newer device gives no object at all, unlike a text that fails to compile, which
    // gives an object that reports itself unsupported.
    EXPECT_EQ(CreateGpuProgram("!!GLES3#version 300 es\n", info), nullptr) << "not for this device";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SetGlslGpuProgramMaker(nullptr);
    GetGraphicsCaps() = saved;
}
}
}
