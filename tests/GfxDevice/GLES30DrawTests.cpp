// Scenes drawn through the OpenGL ES 3.0 device's draw preparation and immediate mode, read back
// and compared with the same scene drawn with raw GL calls or with analytic colours.

#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/TextureCombinerScenes.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPropertySheet.h"

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using GLES30DrawTest = GLES30SceneTest;

// Each scene is drawn twice. The raw frame gets the edges already shifted, while the device gets
// the unshifted edges and a world translation. In the third scene the raw quad spans 0 to 1, and
// the device draws -1 to 0 moved by 1, so the frames agree only if the world matrix reaches the
// vertices.
TEST_F(GLES30DrawTest, ImmediateQuadsWithVertexColoursMatchTheRawScene)
{
    struct Scene
    {
        const char* name;
        float left, right;
        float color[4];
        float worldShift; // the world matrix moves the quad along x
    };
    const Scene scenes[] = {
        {"full screen", -1.0f, 1.0f, {0.2f, 0.4f, 0.6f, 1.0f}, 0.0f},
        {"left half", -1.0f, 0.0f, {1.0f, 0.5f, 0.0f, 1.0f}, 0.0f},
        {"moved right by the world matrix", -1.0f, 0.0f, {0.0f, 1.0f, 0.25f, 1.0f}, 1.0f},
    };
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        std::vector<uint8_t> expected =
            RawQuadFrame(scene.left + scene.worldShift, scene.right + scene.worldShift, scene.color);
        // The raw draw has just used GL directly, so the device has to forget what it believes is
        // bound before it draws the same scene.
        m_Device->InvalidateState();
        ClearTo(0.0f, 0.0f, 0.0f);
        Matrix4x4f world = Matrix4x4f::identity;
        world.SetTranslate(Vector3f(scene.worldShift, 0.0f, 0.0f));
        m_Device->SetWorldMatrix(world.GetPtr());
        ImmediateQuad(scene.left, scene.right, 0.0f, scene.color);
        std::vector<uint8_t> frame = ReadFrame();
        int different = 0;
        // The bytes are promoted to int before the subtraction, so a negative difference survives
        // until abs. A tolerance of 3 absorbs the different roundings: 0.5 becomes 127 where
        // colours are truncated to bytes, and may become 128 in the raw shader's output.
        for (size_t i = 0; i < frame.size(); ++i)
            different += std::abs(frame[i] - expected[i]) > 3;
        EXPECT_EQ(different, 0);
    }
}

// The comparison is exact on purpose. 1.5 clamps to 255 and -1 to 0, while 0.5 * 255 = 127.5 must
// give 127. Rounding to nearest would give 128, which a check with a tolerance would let through.
TEST_F(GLES30DrawTest, ColoursAreClampedAndTruncatedToBytes)
{
    const float color[4] = {1.5f, -1.0f, 0.5f, 1.0f};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, color);
    EXPECT_EQ(At(ReadFrame(), 8, 8), (Pixel{255, 0, 127, 255}));
}

TEST_F(GLES30DrawTest, ADirectionalLightShadesTheMaterialsDiffuseColour)
{
    const float ambient[4] = {0, 0, 0, 1}, diffuse[4] = {1.0f, 0.5f, 0.25f, 1.0f}, black[4] = {0, 0, 0, 1};
    m_Device->SetMaterial(ambient, diffuse, black, black, 0.0f);
    m_Device->SetAmbient(black);
    // Value initialisation zeroes the fields not set below, so the light carries no stray values
    // from the stack.
    GfxVertexLight light = {};
    light.position[2] = -1.0f; // shines along -z, onto the quad's +z normal
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.type = 1;
    m_Device->SetLight(0, light);
    m_Device->DisableLights(1);
    m_Device->SetLightingFlags(true, false, false);
    const float white[4] = {1, 1, 1, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    // The light is white and meets the quad head on, so the result is the diffuse colour itself:
    // 0.5 * 255 is about 128 and 0.25 * 255 about 64. Ambient is black and adds nothing.
    ExpectNear(At(ReadFrame(), 8, 8), {255, 128, 64, 255}, "lit");

    // Only red, green and blue are halved. The expected colour halves with them, from 255, 128, 64
    // to 128, 64, 32, and alpha stays at 255.
    light.color[0] = light.color[1] = light.color[2] = 0.5f;
    m_Device->SetLight(0, light);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    ExpectNear(At(ReadFrame(), 8, 8), {128, 64, 32, 255}, "half the light");
}

// A linear fog factor divides by end minus start, which is 5 - 5 = 0 here. The test pins down that
// the device passes plain zeros in z and w instead of an infinity or NaN, and that the quad then
// takes the fog colour completely.
TEST_F(GLES30DrawTest, LinearFogWithStartAtEndGivesTheFogColour)
{
    GfxFogParams fog = {1, {0.0f, 1.0f, 0.0f, 1.0f}, 5.0f, 5.0f, 0.5f};
    m_Device->EnableFog(fog);
    const float red[4] = {1, 0, 0, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, red);
    const Vector4f& params = m_Device->GetBuiltinParamValues().vectors[kShaderVecFFFogParams];
    // Both values scale with the density of 0.5, giving about 0.60056 in x and 0.72135 in y. They
    // are expected even though this fog is linear.
    EXPECT_FLOAT_EQ(params.x, 0.5f * 1.2011224f);
    EXPECT_FLOAT_EQ(params.y, 0.5f * 1.442695f);
    EXPECT_EQ(params.z, 0.0f);
    EXPECT_EQ(params.w, 0.0f);
    ExpectNear(At(ReadFrame(), 8, 8), {0, 255, 0, 255}, "all fog");

    // Nothing is cleared in between, so the red quad has to replace the green one. A fog setting
    // that outlived DisableFog would leave the frame green.
    m_Device->DisableFog();
    ImmediateQuad(-1.0f, 1.0f, 0.0f, red);
    ExpectNear(At(ReadFrame(), 8, 8), {255, 0, 0, 255}, "no fog");
}

// Checks the batching through the frame statistics alone; no pixels are read back. The cases sit
// on both sides of the batch limit, and the empty batch must not cause a draw call.
TEST_F(GLES30DrawTest, ImmediateBatchesFlushAtPrimitiveBoundaries)
{
    struct Case
    {
        int kind;
        int vertices;
        int draws;
        // Quads are counted as the two triangles they are drawn with: 2,048 vertices make 512
        // quads and so 1,024 primitives. For lines it is one per vertex pair, so 6 vertices give
        // 3.
        int primitives;
    };
    // 2,046 triangle vertices (682 triangles) or 2,044 quad vertices (511 quads) are drawn before
    // the next vertex joins a new batch.
    const Case cases[] = {
        {kPrimitiveTriangles, 2046, 1, 682}, {kPrimitiveTriangles, 2049, 2, 683}, {kPrimitiveQuads, 4, 1, 2},
        {kPrimitiveQuads, 2044, 1, 1022},    {kPrimitiveQuads, 2048, 2, 1024},    {kPrimitiveLines, 6, 1, 3},
        {kPrimitiveTriangles, 0, 0, 0},
    };
    const float white[4] = {1, 1, 1, 1};
    m_Device->ImmediateColor(white[0], white[1], white[2], white[3]);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.vertices) + " vertices");
        // The counters add up over draws, so they start from zero for each case. Otherwise the
        // second case would also see the first one's draw.
        m_Device->GetFrameStats().ResetDrawCounters();
        m_Device->ImmediateBegin(c.kind);
        // The positions only have to be valid numbers, since the checks below look at counts and
        // not at what was covered.
        for (int v = 0; v < c.vertices; ++v)
            m_Device->ImmediateVertex(static_cast<float>(v % 2), static_cast<float>(v % 3) * 0.5f, 0.0f);
        m_Device->ImmediateEnd();
        EXPECT_EQ(m_Device->GetFrameStats().drawCalls, c.draws);
        EXPECT_EQ(m_Device->GetFrameStats().primitives, c.primitives);
        EXPECT_EQ(m_Device->GetFrameStats().vertices, c.vertices);
    }
}

TEST_F(GLES30DrawTest, ATexCoordForUnitEightIsRefused)
{
    // The capture has to exist before the call, because the refusal shows up here only as a
    // console message.
    LogCapture log;
    m_Device->ImmediateTexCoord(8, 1.0f, 2.0f, 3.0f);
    EXPECT_NE(log.ConsoleText().find("Invalid unit for texcoord"), std::string::npos);
}

// The scenes name their properties before the device makes its first program: a built-in
// matrix in a uniform block is found by its block's name ID, whatever IDs other names took.
TEST_F(GLES30DrawTest, TextureCombinersRenderTheColoursTheyCombine)
{
    DrawTextureCombinerScenes(*m_Device,
                              []
                              {
                                  // Pixel (1, 1) stands for the whole frame, so a combiner scene
                                  // has to cover that corner with its result.
                                  const Pixel pixel = At(ReadFrame(), 1, 1);
                                  // Packs red into the lowest byte and alpha into the highest:
                                  // {255, 0, 127, 255} becomes 0xFF7F00FF. Alpha is shifted as an
                                  // unsigned value because 255 << 24 does not fit a signed int.
                                  return static_cast<uint32_t>(pixel[0] | pixel[1] << 8 | pixel[2] << 16) |
                                         static_cast<uint32_t>(pixel[3]) << 24;
                              });
}

// The program cache is reached through a static function and so is shared between tests. The
// absolute counts below hold because SetUp empties it. Two equal draws must share a program, and
// turning on an alpha test must add a program and a fragment shader but reuse the vertex shader.
TEST_F(GLES30DrawTest, OneProgramPerFixedFunctionStateAndStagesSharedAcrossAlphaTests)
{
    FixedFunctionProgramCacheGLES& cache = GfxDeviceGLES30::FixedFunctionPrograms();
    const float white[4] = {1, 1, 1, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    EXPECT_EQ(cache.GetProgramCount(), 1u);
    GfxBlendStateDescriptor blend = {};
    blend.sourceColor = blend.sourceAlpha = 1;
    blend.writeMask = 15;
    blend.alphaTest = 5;
    // The reference value is given when the state is set and is not part of the descriptor. The
    // last check finds it again in the w of a built-in vector, where the shader can read it.
    m_Device->SetBlendState(m_Device->CreateBlendState(&blend), 0.5f);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    EXPECT_EQ(cache.GetProgramCount(), 2u);
    EXPECT_EQ(cache.GetVertexShaderCount(), 1u) << "the vertex stage does not test alpha";
    EXPECT_EQ(cache.GetFragmentShaderCount(), 2u);
    EXPECT_FLOAT_EQ(m_Device->GetBuiltinParamValues().vectors[kShaderVecFFAlphaTestRef].w, 0.5f);
}

TEST_F(GLES30DrawTest, AShaderProgramDrawsWithItsValuesAndTheBuiltinMatrices)
{
    // One text holds both stages; the VERTEX and FRAGMENT defines select the part to compile. The
    // matrix and position use the device's built-in names, while _Color has to come from the
    // property sheet.
    const std::string text = R"(#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData0;
void main() { _glesFragData0 = _Color; }
#endif
)";
    GpuProgramParameterInfo info;
    std::unique_ptr<GpuProgram> program(CreateGpuProgram(("!!GLES3" + text).c_str(), info));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& parameters = *info.parameters;
    // The names are resolved before the values are prepared, so that _Color in the table and
    // _Color in the sheet meet under the same property ID.
    parameters.EnsureNamesResolved();
    TestPropertySheet sheet;
    const float color[4] = {0.25f, 0.75f, 0.5f, 1.0f};
    sheet.SetVector(Fragmora::PropertyID("_Color"), color);
    // The buffer has exactly the prepared size, and PrepareValues receives its end as well as its
    // start.
    std::vector<uint8_t> values(static_cast<size_t>(parameters.GetPreparedSize()));
    parameters.PrepareValues(sheet, values.data(), values.data() + values.size());

    // The program goes into slot 1 of six, and its table and values go into the same slot of their
    // arrays. The remaining slots are null.
    GpuProgram* programs[6] = {nullptr, program.get()};
    const GpuProgramParameters* tables[6] = {nullptr, &parameters};
    const uint8_t* prepared[6] = {nullptr, values.data()};
    m_Device->SetShadersThreadable(nullptr, programs, tables, prepared);
    EXPECT_TRUE(m_Device->IsShaderActive(0));
    // Wiping the buffer before the draw makes this visible: a device that still read the caller's
    // memory would draw with a zero colour.
    values.assign(values.size(), 0); // the device keeps its own copy

    // The projection halves x: the quad over [-1, 1] covers the middle half.
    Matrix4x4f projection = Matrix4x4f::identity;
    projection.Get(0, 0) = 0.5f;
    m_Device->SetProjectionMatrix(projection);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, color);
    std::vector<uint8_t> frame = ReadFrame();
    // Pixel 8 has its centre at 8.5 / 16 * 2 - 1 = 0.0625, inside the halved quad from -0.5 to
    // 0.5. Pixel 1 lies at -0.8125 and keeps the black of SetUp's clear.
    ExpectNear(At(frame, 8, 8), {64, 191, 128, 255}, "inside");
    EXPECT_EQ(At(frame, 1, 8), (Pixel{0, 0, 0, 255})) << "outside";

    // Null arrays return the device to fixed function. This comes before the unique_ptr frees the
    // program at the end of the scope, so the device is not left using it.
    m_Device->SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(m_Device->IsShaderActive(0));
}

TEST_F(GLES30DrawTest, ATextureOnEveryUnitIsTheOneSampledThere)
{
    // A texel of its own per unit, bound through the device; a raw program samples each unit.
    const int units = GetGraphicsCaps().maxTexUnits;
    // The colours below depend on this limit: unit 31 gives a red of 248, but a unit 32 would give
    // 256 and wrap to 0, the colour of unit 0.
    ASSERT_EQ(units, 32) << "llvmpipe's 192 units give 32";
    for (int unit = 0; unit < units; ++unit)
    {
        const uint8_t texel[4] = {static_cast<uint8_t>(unit * 8), static_cast<uint8_t>(255 - unit * 8), 77,
                                  255};
        MakeOneTexelTexture(*m_Device, 9100 + unit, texel);
    }
    for (int unit = 0; unit < units; ++unit)
        m_Device->SetTexture(2, unit, unit, 9100 + unit, 2, 0.0f);
    std::string error;
    const GLuint program =
        LinkTestProgram("#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n",
                        "#version 300 es\nprecision mediump float;\nuniform sampler2D t;\nout vec4 o;\n"
                        "void main() { o = texture(t, vec2(0.5)); }\n",
                        error);
    ASSERT_NE(program, 0u) << error;
    glUseProgram(program);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no array buffer bound, the pointer below is read as an address in client memory. With
    // one bound it would be taken as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    glDisable(GL_BLEND);
    for (int unit = 0; unit < units; ++unit)
    {
        // Only the sampler's unit changes between draws; the textures stay where SetTexture put
        // them. Blending is off, so each draw replaces the last one and no clear is needed.
        glUniform1i(glGetUniformLocation(program, "t"), unit);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(At(ReadFrame(), 8, 8), (Pixel{unit * 8, 255 - unit * 8, 77, 255})) << "unit " << unit;
    }
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    // The raw program, attribute and blend calls bypassed the device, so its cache is dropped
    // before it is used again to delete the textures.
    m_Device->InvalidateState();
    for (int unit = 0; unit < units; ++unit)
        m_Device->DeleteTexture(9100 + unit);
}

TEST_F(GLES30DrawTest, TransformsAndTextureStateFollowTheirRules)
{
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    m_Device->SetWorldMatrix(world.GetPtr());
    m_Device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    // The order of the two calls is what is tested. A caller who needs both matrices must set the
    // view first and the world after it.
    EXPECT_TRUE(m_Device->GetWorldMatrix().IsIdentity()) << "a new view resets the world";

    const TextureID texture = 9001;
    // The ID has not been used before in this test, so setting parameters has to create a GL
    // texture, enter it in the ID map and leave it bound, as the next checks show.
    m_Device->SetTextureParams(texture, 2, 2, 1, 1, false, 0);
    const intptr_t name = TextureIdMap::Query(texture);
    ASSERT_NE(name, 0);
    GLint bound = 0, minification = 0, magnification = 0, wrap = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // Without mip maps, a minification filter that reads mip levels would make the texture
    // incomplete, so the trilinear request has to fall back to GL_LINEAR.
    EXPECT_EQ(minification, GL_LINEAR) << "trilinear without mip maps";
    EXPECT_EQ(magnification, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(m_Device->GetState().UnitsInUse(), 1);

    // An identity but for its last element, which scales q. That alone must mark the unit as
    // projected, and the identity set next must clear the mark again.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    m_Device->SetTextureTransform(0, 2, 0, false, matrix);
    EXPECT_TRUE(m_Device->GetState().Unit(0).projected) << "element 15 is 2";
    m_Device->SetTextureTransform(0, 2, 3, false, Matrix4x4f::identity.GetPtr());
    EXPECT_FALSE(m_Device->GetState().Unit(0).projected);
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGenUnit(0)) << "eye-linear reads positions";
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen());
    EXPECT_FALSE(m_Device->IsNormalRequiredForTexGen());

    GfxDeviceGLES30* device = m_Device;
    // The cap is lowered by hand so that the stage limit does not depend on the driver: with 11
    // attributes, 7 stages fit and 8 do not. TearDown puts the saved caps back.
    GetGraphicsCaps().glesMaxVertexAttribs = 11;
    const std::vector<Fragmora::TexEnvDescription> stages(8, Fragmora::TexEnvDescription{});
    TextureCombinersHandle* eight = device->CreateTextureCombiners(8, stages.data(), nullptr, false, false);
    EXPECT_EQ(eight, nullptr);
    TextureCombinersHandle* seven = device->CreateTextureCombiners(7, stages.data(), nullptr, false, false);
    EXPECT_NE(seven, nullptr);
    // Deleting also clears the caller's handle, so it cannot be used again by accident.
    device->DeleteTextureCombiners(seven);
    EXPECT_EQ(seven, nullptr);

    // The texture is removed with raw GL and not through the device, so its ID map entry has to be
    // taken out separately. Otherwise the ID would still lead to a deleted name.
    GLuint gl = static_cast<GLuint>(name);
    glDeleteTextures(1, &gl);
    TextureIdMap::Remove(texture);
}
}
}

namespace ovrintest
{
TEST_F(GLES30DrawTest, AfterInvalidateStateADrawBindsItsUniformBlocksAgain)
{
    const float color[4] = {0.25f, 0.75f, 0.5f, 1.0f};
    const std::vector<uint8_t> expected = RawQuadFrame(-1.0f, 0.0f, color);
    // Bytes off by more than 1/255 from the raw scene.
    auto differentBytes = [&expected](const std::vector<uint8_t>& frame)
    {
        int different = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            different += std::abs(frame[i] - expected[i]) > 1;
        return different;
    };
    ClearTo(0.0f, 0.0f, 0.0f);
    ImmediateQuad(-1.0f, 0.0f, 0.0f, color);
    // Establishes that the scene is right before the bindings are disturbed, so a difference later
    // on can be blamed on the rebinding.
    ASSERT_EQ(differentBytes(ReadFrame()), 0);

    // Behind the device, every point its draw used gets a block of zeros: a zero matrix draws nothing.
    GLuint zeros = 0;
    glGenBuffers(1, &zeros);
    glBindBuffer(GL_UNIFORM_BUFFER, zeros);
    const std::vector<uint8_t> bytes(65536, 0);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    int replaced = 0;
    for (GLuint point = 0; point < 16; ++point)
    {
        GLint bound = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, point, &bound);
        // Points without a buffer were not used by the draw and stay empty. The count of the
        // others shows whether the disturbance had any effect.
        if (bound == 0)
            continue;
        glBindBufferBase(GL_UNIFORM_BUFFER, point, zeros);
        ++replaced;
    }
    ASSERT_GT(replaced, 0) << "the fixed-function draw reads its matrices from a uniform block";

    // Without this call the device could take its blocks as still bound. The draw would then read
    // zero matrices, and the left half would stay black.
    m_Device->InvalidateState();
    ClearTo(0.0f, 0.0f, 0.0f);
    ImmediateQuad(-1.0f, 0.0f, 0.0f, color);
    EXPECT_EQ(differentBytes(ReadFrame()), 0);
    glDeleteBuffers(1, &zeros);
}

// A variant the shader system drops is freed by the device with its program and tables (ASan's
// leak check sees them otherwise), and a device drawing with it returns to fixed function.
TEST_F(GLES30DrawTest, DestroyingTheActiveVariantFreesItAndLeavesFixedFunction)
{
    // Allocated with plain new because DestroySubProgram takes over the record and frees it
    // together with what it points to.
    auto* variant = new Fragmora::SubProgram();
    GpuProgramParameterInfo info;
    variant->program =
        m_Device->CreateGpuProgram("!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
                                   "out lowp vec4 o;\nvoid main() { o = vec4(1.0); }\n#endif\n",
                                   info);
    ASSERT_NE(variant->program, nullptr);
    variant->parameters[0] = info.parameters;
    info.parameters = nullptr; // the record owns it now, as the shader system's do
    // Without the program flag, all fog modes point to one table, so the slots are not separate
    // owners and the table may be freed just once. With the flag, each further mode gets a table
    // of its own.
    for (int mode = 1; mode < Fragmora::SubProgram::kFogVariantCount; ++mode)
        variant->parameters[mode] = info.programFlag ? new GpuProgramParameters() : variant->parameters[0];
    GpuProgram* programs[6] = {nullptr, variant->program};
    const GpuProgramParameters* tables[6] = {nullptr, variant->parameters[0]};
    const uint8_t* prepared[6] = {};
    m_Device->SetShadersThreadable(nullptr, programs, tables, prepared);
    ASSERT_TRUE(m_Device->IsShaderActive(0));
    // The variant is destroyed while it is the active one. The programs and tables arrays hold
    // dangling pointers from here on and must not be passed on again.
    m_Device->DestroySubProgram(variant);
    EXPECT_FALSE(m_Device->IsShaderActive(0));
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    UseNoTextureStages();
    ImmediateQuad(-1.0f, 1.0f, 0.0f, green);
    // The destroyed shader wrote white, so green can only have come from the fixed-function draw
    // with its vertex colour.
    ExpectNear(At(ReadFrame(), 8, 8), {0, 255, 0, 255}, "fixed function after the variant");
}
}
