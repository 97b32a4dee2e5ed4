// Materials drawn on the OpenGL ES 3.0 device into the scene fixture's framebuffer, read back
// against the same quad drawn with raw GL.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Shaders/MaterialDrawSupport.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace
{
using ovrintest::ContentShaderText;
using ovrintest::UnlitColorWithState;

class MaterialPixelTest : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        GLES30SceneTest::TearDown();
    }
    Shader* MakeShader(const char* file) { return MakeShaderFromText(ContentShaderText(file)); }
    Shader* MakeShaderFromText(const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text));
        return shader;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterialForShader(shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // A quad over the whole frame with positions only, drawn through the device's VBO.
    void DrawMeshQuad(const VertexChannelAssigns& channels)
    {
        VBO* mesh = ovrintest::MakeFrameQuadMesh(*m_Device);
        mesh->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        m_Device->DeleteVBO(mesh);
    }

    // The back buffer, whole and cleared to black, with identity matrices.
    static void ClearFullFrame(GfxDevice& device)
    {
        const float black[4] = {0, 0, 0, 1};
        device.InvalidateState();
        RenderSurfaceHandle colors[1] = {device.GetBackBufferColorSurface()};
        device.SetRenderTargets(1, colors, device.GetBackBufferDepthSurface(), 0, 0);
        device.SetViewport(0, 0, ovrintest::kSceneSize, ovrintest::kSceneSize);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    }

    // One frame of the material's first pass over a full-frame mesh, drawn through device.
    static void DrawFrameOn(GfxDevice& device, Material& material)
    {
        ClearFullFrame(device);
        VBO* mesh = ovrintest::MakeFrameQuadMesh(device);
        const VertexChannelAssigns* channels = material.SetPass(0, 0);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
            mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        device.DeleteVBO(mesh);
        device.FinishRendering();
    }
    // The material drawn through a client attached after it was prepared on the device, directly
    // and threaded, reads back as the device's frame; the client makes its own state block and
    // combiner set (a fixed-function pass's, bound only while no program draws), and none of its
    // objects is left in the pass once it is destroyed.
    void DrawThroughClientsLikeTheDevice(Shader& shader, Material& material, const std::vector<uint8_t>& direct,
                                         bool fixedFunction);

    std::vector<Object*> m_Objects;
};

TEST_F(MaterialPixelTest, AnUnlitColourMaterialDrawsItsColour)
{
    Material* material = MakeMaterial(MakeShader("Unlit-Color.shader"));
    material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_NE(material->SetPass(0, 0), nullptr);
    const float white[4] = {1, 1, 1, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    const float expected[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    EXPECT_EQ(ReadFrame(), ovrintest::RawQuadFrame(-1.0f, 1.0f, expected));
    ClearTo(0, 0, 0);
    ASSERT_NE(material->SetPass(0, 0), nullptr);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    EXPECT_EQ(ReadFrame(), ovrintest::RawQuadFrame(-1.0f, 1.0f, expected));
}

// The UI kit's soft-clip shader: its clip range maps the region onto -1..1 and the last part of
// each side (the reciprocal of its clip argument) fades out, so across a region that is the
// frame's left half the pixels are full in the middle, half faded at its edges, black beyond it.
TEST_F(MaterialPixelTest, TheKitsSoftClipShaderFadesTowardsTheRegionsEdge)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    const TextureID texture = 9004;
    m_Device->UploadTexture2D(texture, 2, white, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    Material* material = MakeMaterial(MakeShader("Unlit-TransparentColoredSoftClip.shader"));
    material->GetProperties()->SetTextureFromId(Fragmora::PropertyID("_MainTex"), texture, 1, 1, 1, 1, 1, 1);
    // x from -1 to 0 becomes -1 to 1; y stays, with an edge too sharp to see.
    material->SetColor(Fragmora::PropertyID("_ClipRange0"), ColorRGBAf(1.0f, 0.0f, 2.0f, 1.0f));
    material->SetColor(Fragmora::PropertyID("_ClipArgs0"), ColorRGBAf(4.0f, 1000.0f, 0.0f, 1.0f));
    ASSERT_NE(material->SetPass(0, 0), nullptr);
    const float opaque[4] = {1, 1, 1, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, opaque);
    const std::vector<uint8_t> frame = ReadFrame();
    // Pixel columns 0 and 7 sit an eighth inside the region's edges (alpha 0.5, blended over the
    // cleared black and its alpha of 1), 3 and 4 in its middle, 8 and 15 outside.
    ovrintest::ExpectNear(At(frame, 0, 8), {128, 128, 128, 191}, "the left edge, half faded");
    ovrintest::ExpectNear(At(frame, 3, 8), {255, 255, 255, 255}, "inside");
    ovrintest::ExpectNear(At(frame, 4, 8), {255, 255, 255, 255}, "inside");
    ovrintest::ExpectNear(At(frame, 7, 8), {128, 128, 128, 191}, "the right edge, half faded");
    ovrintest::ExpectNear(At(frame, 8, 8), {0, 0, 0, 255}, "just outside");
    ovrintest::ExpectNear(At(frame, 15, 8), {0, 0, 0, 255}, "outside");
    m_Device->DeleteTexture(texture);
}

// The fixture counts GL errors: the default shader draws without one.
TEST_F(MaterialPixelTest, ABrokenShaderDrawsWithTheDefaultShader)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    m_Objects.push_back(shader);
    EXPECT_FALSE(shader->SetScript("Shader \"Broken\" { SubShader { Pass { Program \"vp\" { } } } }"));
    Material* material = MakeMaterial(shader);
    const VertexChannelAssigns* channels = material->SetPass(0, 0);
    const float white[4] = {1, 1, 1, 1};
    if (channels != nullptr)
        ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    ReadFrame();
}

// Each material's quad over black against the raw quad of the colour its state leaves.
TEST_F(MaterialPixelTest, MaterialStatesReadBackAsTheRawQuad)
{
    struct Case
    {
        const char* what;
        const char* state;
        float color[4];
        float expected[4];
    };
    const Case cases[] = {
        {"opaque", "", {0.2f, 0.4f, 0.6f, 1.0f}, {0.2f, 0.4f, 0.6f, 1.0f}},
        {"alpha blend",
         "Blend SrcAlpha OneMinusSrcAlpha",
         {1.0f, 0.5f, 0.0f, 0.5f},
         {0.5f, 0.25f, 0.0f, 0.75f}},
        {"additive", "Blend One One", {0.25f, 0.5f, 0.75f, 1.0f}, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"colour mask", "ColorMask RG", {0.75f, 0.25f, 1.0f, 0.5f}, {0.75f, 0.25f, 0.0f, 1.0f}},
        {"depth test fails behind the cleared depth",
         "ZTest Greater",
         {1.0f, 1.0f, 1.0f, 1.0f},
         {0, 0, 0, 1}},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = MakeMaterial(MakeShaderFromText(UnlitColorWithState(c.state)));
        material->SetColor(Fragmora::PropertyID("_Color"),
                           ColorRGBAf(c.color[0], c.color[1], c.color[2], c.color[3]));
        ClearTo(0, 0, 0);
        ASSERT_NE(material->SetPass(0, 0), nullptr);
        ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
        const std::vector<uint8_t> frame = ReadFrame();
        const std::vector<uint8_t> raw = ovrintest::RawQuadFrame(-1.0f, 1.0f, c.expected);
        for (int y : {1, 8, 14})
            for (int x : {1, 8, 14})
                ovrintest::ExpectNear(At(frame, x, y), At(raw, x, y), c.what);
    }
}

// A mesh drawn with a material: the program's uniform and a fixed-function pass's colour bound to
// the same property, each following it at every SetPass.
TEST_F(MaterialPixelTest, AMeshDrawnWithAMaterialFollowsItsColourProperty)
{
    const std::string texts[] = {
        UnlitColorWithState(""),
        "Shader \"Bound\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color "
        "[_Color] } } }",
    };
    const int32_t color = Fragmora::PropertyID("_Color");
    for (const std::string& text : texts)
    {
        Material* material = MakeMaterial(MakeShaderFromText(text));
        UseNoTextureStages();
        for (float shade : {0.0f, 0.5f, 1.0f})
        {
            material->SetColor(color, ColorRGBAf(shade, 1.0f - shade, 0.25f, 1.0f));
            ClearTo(0, 0, 0);
            const VertexChannelAssigns* channels = material->SetPass(0, 0);
            ASSERT_NE(channels, nullptr);
            DrawMeshQuad(*channels);
            const float expected[4] = {shade, 1.0f - shade, 0.25f, 1.0f};
            const std::vector<uint8_t> frame = ReadFrame();
            const std::vector<uint8_t> raw = ovrintest::RawQuadFrame(-1.0f, 1.0f, expected);
            ovrintest::ExpectNear(At(frame, 8, 8), At(raw, 8, 8), text.c_str());
        }
    }
}

// A fixed-function pass of the given state and texture stages over the two 1x1 textures of the
// fixed-function tests.
std::string FixedFunctionShader(const std::string& passBody)
{
    return "Shader \"FixedFunction\" { Properties { _MainTex (\"a\", 2D) = \"white\" {} _Second (\"b\", 2D) = "
           "\"white\" {} _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { " +
           passBody + " } } }";
}

// The fixed-function rows (texture stages, combiners, alpha test, fog, cull) and the colour each
// leaves over black. Their textures are one texel each, so every coordinate reads it; _Color is
// (0.25, 0.25, 0.25, 0.5).
constexpr uint8_t kMainTexel[4] = {255, 128, 64, 255}, kSecondTexel[4] = {64, 128, 255, 128};
struct FixedFunctionCase
{
    const char* what;
    std::string pass;
    float expected[4];
};
std::vector<FixedFunctionCase> FixedFunctionCases()
{
    const float t[4] = {1.0f, 128 / 255.0f, 64 / 255.0f, 1.0f}, u[4] = {64 / 255.0f, 128 / 255.0f, 1.0f, 128 / 255.0f};
    return {
        {"one texture stage", "SetTexture [_MainTex] { combine texture }", {t[0], t[1], t[2], t[3]}},
        {"texture times the pass colour",
         "Color (0.5, 1, 0.5, 1) SetTexture [_MainTex] { combine texture * primary }",
         {t[0] * 0.5f, t[1], t[2] * 0.5f, t[3]}},
        {"a second stage adding its texture",
         "SetTexture [_MainTex] { combine texture } SetTexture [_Second] { combine texture + previous }",
         {1.0f, t[1] + u[1], std::min(1.0f, t[2] + u[2]), 1.0f}},
        {"constant colour lerped by the texture's alpha",
         "SetTexture [_Second] { constantColor (0, 1, 0, 1) combine texture lerp(texture) constant, texture }",
         {u[0] * u[3], u[1] * u[3] + (1 - u[3]), u[2] * u[3], u[3]}},
        {"the bound colour property", "Color [_Color] SetTexture [_MainTex] { combine primary * texture double }",
         {std::min(1.0f, 2 * t[0] * 0.25f), 2 * t[1] * 0.25f, 2 * t[2] * 0.25f, 1.0f}},
        {"alpha test passing", "Color (0.2, 0.4, 0.6, 0.75) AlphaTest Greater 0.5", {0.2f, 0.4f, 0.6f, 0.75f}},
        {"alpha test failing", "Color (0.2, 0.4, 0.6, 0.25) AlphaTest Greater 0.5", {0, 0, 0, 1}},
        {"alpha test against a property", "Color (0.2, 0.4, 0.6, 0.25) AlphaTest LEqual [_Color]", {0, 0, 0, 1}},
        // At eye depth 0 linear fog over [-1, 3] keeps three quarters of the colour.
        {"linear fog", "Color (1, 0, 0, 1) Fog { Mode Linear Range -1, 3 Color (0, 0, 1, 1) }",
         {0.75f, 0.0f, 0.25f, 1.0f}},
        {"fog off", "Color (1, 0, 0, 1) Fog { Mode Off }", {1, 0, 0, 1}},
        {"cull off", "Color (0, 1, 0, 1) Cull Off", {0, 1, 0, 1}},
        // The quad's corners run clockwise on the screen, the devices' front-face winding.
        {"cull back keeps the front", "Color (0, 1, 0, 1) Cull Back", {0, 1, 0, 1}},
        {"cull front", "Color (0, 1, 0, 1) Cull Front", {0, 0, 0, 1}},
    };
}

// A material of the case's pass, its textures the two given.
Material* MakeFixedFunctionMaterial(const FixedFunctionCase& c, TextureID mainTexture, TextureID secondTexture)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    EXPECT_TRUE(shader->SetScript(FixedFunctionShader(c.pass))) << c.pass;
    Material* material = Material::CreateMaterialForShader(shader, 0);
    material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(0.25f, 0.25f, 0.25f, 0.5f));
    Fragmora::PropertySheet* sheet = material->GetProperties();
    sheet->SetTextureFromId(Fragmora::PropertyID("_MainTex"), mainTexture, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    sheet->SetTextureFromId(Fragmora::PropertyID("_Second"), secondTexture, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    return material;
}

// Deletes the material and its shader.
void DeleteWithShader(Material* material)
{
    Shader* shader = material->GetShader();
    Object::DeleteObject(material);
    Object::DeleteObject(shader);
}

TEST_F(MaterialPixelTest, FixedFunctionRowsReadBackAsTheRawQuad)
{
    const TextureID mainTexture = 9001, secondTexture = 9002;
    m_Device->UploadTexture2D(mainTexture, 2, kMainTexel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    m_Device->UploadTexture2D(secondTexture, 2, kSecondTexel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    for (const FixedFunctionCase& c : FixedFunctionCases())
    {
        SCOPED_TRACE(c.what);
        Material* material = MakeFixedFunctionMaterial(c, mainTexture, secondTexture);
        ClearTo(0, 0, 0);
        const VertexChannelAssigns* channels = material->SetPass(0, 0);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
            DrawMeshQuad(*channels);
        DeleteWithShader(material);
        const std::vector<uint8_t> frame = ReadFrame();
        const std::vector<uint8_t> raw = ovrintest::RawQuadFrame(-1.0f, 1.0f, c.expected);
        for (int y : {1, 8, 14})
            for (int x : {1, 8, 14})
                ovrintest::ExpectNear(At(frame, x, y), At(raw, x, y), c.what);
    }
    m_Device->DeleteTexture(mainTexture);
    m_Device->DeleteTexture(secondTexture);
}

// A quad drawn with a stencil-writing material masks where a second material, testing the
// stencil, draws: only the left half, where the first quad wrote 1, shows the second colour.
TEST_F(MaterialPixelTest, StencilStatesMaskTheSecondMaterial)
{
    Material* writer = MakeMaterial(MakeShaderFromText(
        FixedFunctionShader("Color (1, 0, 0, 1) Stencil { Ref 1 Comp Always Pass Replace }")));
    Material* tester = MakeMaterial(MakeShaderFromText(
        FixedFunctionShader("Color (0, 0, 1, 1) Stencil { Ref [_Ref] Comp Equal Pass Keep }")));
    tester->SetFloat(Fragmora::PropertyID("_Ref"), 1.0f);
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    UseNoTextureStages();
    ASSERT_NE(writer->SetPass(0, 0), nullptr);
    ImmediateQuad(-1.0f, 0.0f, 0.0f, white);
    ASSERT_NE(tester->SetPass(0, 0), nullptr);
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    const ovrintest::RawQuad quads[] = {{-1.0f, 0.0f, {0, 0, 1, 1}}};
    const std::vector<uint8_t> raw = ovrintest::RawQuadsFrame(quads, 1);
    const std::vector<uint8_t> frame = ReadFrame();
    for (int x : {2, 6, 10, 14})
        ovrintest::ExpectNear(At(frame, x, 8), At(raw, x, 8), "stencil");
}

// After a lost context the device's reload parses every shader again: a program material and a
// fixed-function one draw the frames they drew before.
TEST_F(MaterialPixelTest, MaterialsDrawTheSameAfterALostContext)
{
    Material* program = MakeMaterial(MakeShaderFromText(UnlitColorWithState("Blend SrcAlpha OneMinusSrcAlpha")));
    program->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(0.25f, 0.75f, 0.5f, 0.5f));
    Material* fixedFunction =
        MakeMaterial(MakeShaderFromText(FixedFunctionShader("Color [_Color] AlphaTest Greater 0.25 Cull Front")));
    fixedFunction->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    std::vector<std::vector<uint8_t>> before;
    for (Material* material : {program, fixedFunction})
    {
        DrawFrameOn(*m_Device, *material);
        before.push_back(ReadFrame());
    }
    LoseContext();
    for (size_t i = 0; i < before.size(); ++i)
    {
        DrawFrameOn(*m_Device, i == 0 ? *program : *fixedFunction);
        EXPECT_EQ(ReadFrame(), before[i]) << i;
    }
}

GLESContext* s_ClientSceneContext = nullptr;
void MakeClientSceneContextCurrent()
{
    SetCurrentGLESContext(s_ClientSceneContext);
}
void ClearClientSceneContext()
{
    SetCurrentGLESContext(nullptr);
}

// The same material frames through the device client, forwarding on the test's thread and replayed
// on its render thread, read back bit-identical with those drawn on the device directly. The
// shader is built on the device it draws with, as the player builds its shaders after making the
// client: its passes keep that device's state objects.
TEST_F(MaterialPixelTest, MaterialFramesThroughTheClientAreBitIdentical)
{
    const int32_t colorID = Fragmora::PropertyID("_Color");
    const auto drawFrame = [&](GfxDevice& device)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(UnlitColorWithState("Blend SrcAlpha OneMinusSrcAlpha")));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        ClearFullFrame(device);
        VBO* mesh = ovrintest::MakeFrameQuadMesh(device);
        for (float shade : {0.25f, 0.75f})
        {
            material->SetColor(colorID, ColorRGBAf(shade, 1.0f - shade, 0.5f, 0.5f));
            const VertexChannelAssigns* channels = material->SetPass(0, 0);
            EXPECT_NE(channels, nullptr);
            if (channels != nullptr)
                mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        device.DeleteVBO(mesh);
        device.FinishRendering();
        Object::DeleteObject(material);
        Object::DeleteObject(shader);
    };
    drawFrame(*m_Device);
    const std::vector<uint8_t> direct = ReadFrame();
    EXPECT_NE(At(direct, 8, 8)[0], 0) << "something was drawn";
    s_ClientSceneContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks(
        {nullptr, nullptr, MakeClientSceneContextCurrent, ClearClientSceneContext, nullptr});
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        std::vector<uint8_t> throughClient;
        {
            GfxDeviceClient client(threaded, 0, nullptr);
            client.AttachExistingDevice(m_Device);
            SetCurrentGfxDevice(&client);
            drawFrame(client);
            client.AcquireThreadOwnership();
            throughClient = ReadFrame();
            client.ReleaseThreadOwnership();
            SetCurrentGfxDevice(m_Device);
        }
        EXPECT_EQ(throughClient, direct);
    }
}

// The other order: a shader prepared on the device and drawn through a client attached later
// (then on the device again) makes its states on each device and draws the same frames.
TEST_F(MaterialPixelTest, AShaderPreparedOnTheDeviceDrawsThroughALaterClient)
{
    const int32_t colorID = Fragmora::PropertyID("_Color");
    Shader* shader = MakeShaderFromText(UnlitColorWithState("Blend SrcAlpha OneMinusSrcAlpha\nZWrite Off Cull Off"));
    Material* material = MakeMaterial(shader);
    material->SetColor(colorID, ColorRGBAf(0.25f, 0.75f, 0.5f, 0.5f));
    DrawFrameOn(*m_Device, *material);
    const std::vector<uint8_t> direct = ReadFrame();
    EXPECT_NE(At(direct, 8, 8)[0], 0) << "something was drawn";
    DrawThroughClientsLikeTheDevice(*shader, *material, direct, false);
    DrawFrameOn(*m_Device, *material);
    EXPECT_EQ(ReadFrame(), direct) << "the device still draws with its own block";
}

// The same for a fixed-function pass's combiner set, made when the device found the pass
// supported: each client makes its own set (its record of the real device's), which goes with
// the client.
TEST_F(MaterialPixelTest, ACombinerSetMadeOnTheDeviceDrawsThroughALaterClient)
{
    const uint8_t texel[4] = {255, 128, 64, 255};
    const TextureID texture = 9003;
    m_Device->UploadTexture2D(texture, 2, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    Shader* shader = MakeShaderFromText(
        FixedFunctionShader("Color (0.5, 1, 0.5, 1) SetTexture [_MainTex] { combine texture * primary }"));
    Material* material = MakeMaterial(shader);
    material->GetProperties()->SetTextureFromId(Fragmora::PropertyID("_MainTex"), texture, 1, 1, 1, 1, 1, 1);
    DrawFrameOn(*m_Device, *material);
    const std::vector<uint8_t> direct = ReadFrame();
    ovrintest::ExpectNear(At(direct, 8, 8), {128, 128, 32, 255}, "texture times colour");
    DrawThroughClientsLikeTheDevice(*shader, *material, direct, true);
    DrawFrameOn(*m_Device, *material);
    EXPECT_EQ(ReadFrame(), direct) << "the device still draws with its own set";
    m_Device->DeleteTexture(texture);
}

void MaterialPixelTest::DrawThroughClientsLikeTheDevice(Shader& shader, Material& material,
                                                        const std::vector<uint8_t>& direct, bool fixedFunction)
{
    Fragmora::Pass& pass = *shader.GetShaderLabShader()->GetSubShader(0).GetPass(0);
    s_ClientSceneContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeClientSceneContextCurrent, ClearClientSceneContext, nullptr});
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        std::vector<uint8_t> throughClient;
        uint64_t clientSerial = 0;
        {
            GfxDeviceClient client(threaded, 0, nullptr);
            clientSerial = client.GetSerial();
            client.AttachExistingDevice(m_Device);
            SetCurrentGfxDevice(&client);
            DrawFrameOn(client, material);
            const Fragmora::PassStateBlock* own = pass.state.FindBlock(0, &client);
            ASSERT_NE(own, nullptr) << "the client made its own block";
            EXPECT_NE(own->blend, pass.state.FindBlock(0, m_Device)->blend);
            if (fixedFunction)
            {
                TextureCombinersHandle* clientSet = pass.GetTextureCombiners();
                SetCurrentGfxDevice(m_Device);
                EXPECT_NE(clientSet, nullptr);
                EXPECT_NE(clientSet, pass.GetTextureCombiners());
                SetCurrentGfxDevice(&client);
            }
            client.AcquireThreadOwnership();
            throughClient = ReadFrame();
            client.ReleaseThreadOwnership();
            SetCurrentGfxDevice(m_Device);
        }
        EXPECT_EQ(throughClient, direct);
        for (const Fragmora::PassStateBlock& block : pass.state.GetBlocks())
            EXPECT_NE(block.device, clientSerial) << "the client's block went with it";
        if (fixedFunction)
            EXPECT_NE(pass.GetTextureCombiners(), nullptr) << "the device keeps its own set";
    }
}

// A material's pass and draw recorded into a display list on the threaded client keep a value the
// shader reads from the global sheet a reference: each call draws the global colour of that call.
TEST_F(MaterialPixelTest, ADisplayListReadsGlobalValuesAtEveryCall)
{
    const int32_t colorID = Fragmora::PropertyID("_Color");
    // _Color undeclared: the program reads it from the global sheet.
    std::string text = UnlitColorWithState("");
    text.erase(text.find("Properties {"), text.find("SubShader") - text.find("Properties {"));
    Material* material = MakeMaterial(MakeShaderFromText(text));
    Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    ASSERT_NE(global, nullptr);
    const float shades[2] = {0.0f, 1.0f};
    std::vector<uint8_t> raw[2];
    for (int i = 0; i < 2; ++i)
    {
        const float color[4] = {shades[i], 1.0f - shades[i], 0.5f, 1.0f};
        raw[i] = ovrintest::RawQuadFrame(-1.0f, 1.0f, color);
    }
    s_ClientSceneContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeClientSceneContextCurrent, ClearClientSceneContext, nullptr});
    GfxDeviceClient client(true, 0, nullptr);
    client.AttachExistingDevice(m_Device);
    SetCurrentGfxDevice(&client);
    client.InvalidateState();
    RenderSurfaceHandle colors[1] = {client.GetBackBufferColorSurface()};
    client.SetRenderTargets(1, colors, client.GetBackBufferDepthSurface(), 0, 0);
    client.SetViewport(0, 0, ovrintest::kSceneSize, ovrintest::kSceneSize);
    client.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    client.SetProjectionMatrix(Matrix4x4f::identity);
    client.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    VBO* mesh = ovrintest::MakeFrameQuadMesh(client);
    global->SetVectorComponents(colorID, 0.25f, 0.25f, 0.25f, 1.0f);
    ASSERT_TRUE(client.BeginDisplayListRecording());
    const VertexChannelAssigns* channels = material->SetPass(0, 0);
    ASSERT_NE(channels, nullptr);
    mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndDisplayListRecording(list));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        global->SetVectorComponents(colorID, shades[i], 1.0f - shades[i], 0.5f, 1.0f);
        const float black[4] = {0, 0, 0, 1};
        client.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        client.CallDisplayList(*list);
        client.FinishRendering();
        client.AcquireThreadOwnership();
        const std::vector<uint8_t> frame = ReadFrame();
        client.ReleaseThreadOwnership();
        ovrintest::ExpectNear(At(frame, 8, 8), At(raw[i], 8, 8), "the global colour at the call");
    }
    list->Release();
    client.DeleteVBO(mesh);
    client.FinishRendering();
    SetCurrentGfxDevice(m_Device);
}

// The centre pixel of a quad over the frame drawn with raw GL and the test's own GLSL.
ovrintest::Pixel RawQuadCentre(const float color[4])
{
    const std::vector<uint8_t> frame = ovrintest::RawQuadFrame(-1.0f, 1.0f, color);
    constexpr int kCentre = ovrintest::kSceneSize / 2;
    const uint8_t* pixel = &frame[size_t((kCentre * ovrintest::kSceneSize + kCentre) * 4)];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The same materials on the ES 2.0 device (its "gles" programs and generated fixed-function ones),
// drawn as meshes into a framebuffer of the scene's size.
TEST(MaterialES2PixelTest, MaterialsDrawAsTheRawES2Quad)
{
    if (!ovrintest::InES2ChildProcess())
        return;
    ovrintest::StartEngineForTests();
    ovrintest::GLES20Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDevice& device = *scene.device;
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    Fragmora::InitializeGlobals();

    const std::string texts[] = {
        UnlitColorWithState(""),
        "Shader \"Bound\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color "
        "[_Color] } } }",
    };
    const int32_t colorID = Fragmora::PropertyID("_Color");
    VBO* mesh = ovrintest::MakeFrameQuadMesh(device);
    for (const std::string& text : texts)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(text)) << text;
        Material* material = Material::CreateMaterialForShader(shader, 0);
        for (float shade : {0.0f, 0.5f, 1.0f})
        {
            const float color[4] = {shade, 1.0f - shade, 0.25f, 1.0f};
            material->SetColor(colorID, ColorRGBAf(color[0], color[1], color[2], color[3]));
            const float black[4] = {0, 0, 0, 1};
            device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
            const VertexChannelAssigns* channels = material->SetPass(0, 0);
            ASSERT_NE(channels, nullptr);
            mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
            uint8_t pixel[4] = {};
            glReadPixels(ovrintest::kSceneSize / 2, ovrintest::kSceneSize / 2, 1, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixel);
            const ovrintest::Pixel drawn = {pixel[0], pixel[1], pixel[2], pixel[3]};
            ovrintest::ExpectNear(drawn, RawQuadCentre(color), text.c_str());
            device.InvalidateState(); // the raw calls changed what the device caches
        }
        Object::DeleteObject(material);
        Object::DeleteObject(shader);
    }
    // The fixed-function rows, whose programs the ES 2.0 device generates.
    const TextureID mainTexture = 9001, secondTexture = 9002;
    device.UploadTexture2D(mainTexture, 2, kMainTexel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device.UploadTexture2D(secondTexture, 2, kSecondTexel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    for (const FixedFunctionCase& c : FixedFunctionCases())
    {
        SCOPED_TRACE(c.what);
        Material* material = MakeFixedFunctionMaterial(c, mainTexture, secondTexture);
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        const VertexChannelAssigns* channels = material->SetPass(0, 0);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
            mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        DeleteWithShader(material);
        uint8_t pixel[4] = {};
        glReadPixels(ovrintest::kSceneSize / 2, ovrintest::kSceneSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const ovrintest::Pixel drawn = {pixel[0], pixel[1], pixel[2], pixel[3]};
        ovrintest::ExpectNear(drawn, RawQuadCentre(c.expected), c.what);
        device.InvalidateState();
    }
    device.DeleteTexture(mainTexture);
    device.DeleteTexture(secondTexture);
    device.DeleteVBO(mesh);
}
}

namespace
{
// What the player's OpenGL ES 3.0 device makes of the UI's shaders: each supported as written,
// with no unsupported line, so the panels draw with their own pass and not the error shader.
TEST_F(MaterialPixelTest, TheUiShadersAreSupportedAsWritten)
{
    for (const char* file : ovrintest::kContentUiShaderFiles)
    {
        SCOPED_TRACE(file);
        ovrintest::LogCapture capture;
        Shader* shader = MakeShader(file);
        EXPECT_TRUE(shader->IsSupported());
        EXPECT_EQ(capture.ConsoleText(), "");
    }
}
}
