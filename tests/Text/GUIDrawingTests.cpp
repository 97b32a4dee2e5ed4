// Screen-space drawing on a recording device: GUITexture's rectangles, nine-slice grid and sheet,
// DrawGUITexture's quads and grids, GUIText's placement over a camera, and TextMesh's own mesh.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Text/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace layouttest;

namespace
{
// A one-pass shader over "_MainTex", as the built-in GUI shaders are to the code (the recording
// device runs no programs).
constexpr const char* kGUITestShader =
    "Shader \"Test/GUITexture\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
    "SubShader { Pass { SetTexture [_MainTex] { Combine texture * primary } } } }";

// The loader is a plain function with no access to the fixture, so the shader it hands out is kept
// in a file-level variable. SetUp fills it and TearDown clears it after the shader is deleted.
Shader* s_GUIShader = nullptr;
// Only the one name the GUI code asks for is answered. Any other name gives null, as a missing
// shader would.
Shader* LoadTestGUIShader(const char* name)
{
    return std::strcmp(name, "Internal-GUITexture.shader") == 0 ? s_GUIShader : nullptr;
}

// Must match the vertex layout of the drawn chunks byte for byte, because ChunkVertices copies raw
// memory into it: 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all with
// no padding.
struct Vertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};

// Every view matrix the device is given, so that a draw's placement can be read after the
// matrices are restored.
class PlacementDevice : public ovrintest::FakeGfxDevice
{
public:
    // The matrix is copied before it is passed on, and the base class still gets it, so
    // device.view keeps showing the matrix now in force while views keeps the history.
    void SetViewMatrix(const float matrix[16]) override
    {
        views.emplace_back(matrix);
        FakeGfxDevice::SetViewMatrix(matrix);
    }
    // Fixed-function passes are valid here: their combiners are made and dropped.
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet*, bool, bool) override
    {
        return NewTextureCombiners(count, environments);
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        FreeTextureCombiners(combiners);
    }
    // Grows with each call until a test clears it. A test that draws more than once clears it
    // first, so that the last entries belong to the draw it checks.
    std::vector<Matrix4x4f> views;
};

// Swaps in the recording device, the test shader and a private copy of the global hooks for one
// test, then puts the old ones back. The shared GUI material, the shader loader and the hooks are
// process-wide, so whatever a test leaves in them would reach the next one.
class GUIDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_PreviousDevice = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
        m_SavedHooks = GetDynamicFontTextureHooks();
        s_GUIShader = CreateObjectFromCode<Shader>();
        // A failed assertion here returns from SetUp before the loader is installed, and the test
        // body is then skipped by gtest, while TearDown still runs.
        ASSERT_TRUE(s_GUIShader->SetScript(kGUITestShader)) << log.ConsoleText();
        SetBuiltinShaderLoader(&LoadTestGUIShader);
        // Done after the loader is set, so that the shared state a test starts from is built with
        // the test shader and not carried over from earlier drawing.
        GUITexture::CleanupClass();
    }
    void TearDown() override
    {
        // Generators are laid out from fonts that the loop below deletes, so they are flushed
        // while those fonts still exist.
        TextMeshGenerator::Flush();
        GUITextureShared& shared = GetGUITextureShared();
        // The shared material was made from s_GUIShader and goes before it. It is fetched before
        // CleanupClass, while the shared state still refers to it.
        Object::DeleteObject(shared.material.Get());
        GUITexture::CleanupClass();
        // This flag keeps the missing shader message to one per run. Two tests each expect to
        // count exactly one message, so it has to be cleared between them.
        shared.missingShaderLogged = false;
        SetBuiltinShaderLoader(nullptr);
        // The scene's components refer to the textures and fonts in m_Objects, so they are
        // destroyed first.
        m_Scene.reset();
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        // Last of the objects, since the materials in m_Objects were created for this shader.
        Object::DeleteObject(s_GUIShader);
        s_GUIShader = nullptr;
        // Tests may point the built-in font hook at a font that has just been deleted, so the
        // saved hooks must return before anything else asks for that font.
        SetDynamicFontTextureHooks(m_SavedHooks);
        // The recording device is a member and dies with the fixture, so it can't stay current. It
        // is replaced only now, so that everything deleted above still finds the device it was
        // used with.
        SetCurrentGfxDevice(m_PreviousDevice);
    }
    Texture2D* NewTexture(int width, int height, bool mipMaps = false)
    {
        // Registered for deletion before InitTexture, so that a texture whose initialisation fails
        // is still cleaned up. The check is an EXPECT because gtest's ASSERT macros can't be used
        // in a function that returns a value.
        Texture2D* texture = NewTexture2DObject(0, kMemTexture);
        m_Objects.push_back(texture);
        EXPECT_TRUE(
            texture->InitTexture(width, height, kTexFormatRGBA32, mipMaps ? kTextureInitMipMaps : 0, 1, 0));
        return texture;
    }
    // Reads the vertices of the most recent chunk out of the recorded buffer. The count must not
    // exceed what that chunk holds, and the result is a copy, so it stays valid after the next
    // draw.
    std::vector<Vertex> ChunkVertices(size_t count) const
    {
        std::vector<Vertex> vertices(count);
        std::memcpy(vertices.data(), device.dynamicVBO.vertices.data(), count * sizeof(Vertex));
        return vertices;
    }
    // Made on first use, which is after SetUp has started the engine. Tests that draw without game
    // objects never build a scene.
    ovrintest::TestScene& Scene()
    {
        if (!m_Scene)
            m_Scene = std::make_unique<ovrintest::TestScene>();
        return *m_Scene;
    }

    PlacementDevice device;
    ovrintest::LogCapture log;
    std::vector<Object*> m_Objects;

private:
    GfxDevice* m_PreviousDevice = nullptr;
    DynamicFontTextureHooks m_SavedHooks;
    std::unique_ptr<ovrintest::TestScene> m_Scene;
};
} // namespace

// Matches floor(value + 0.5): -1.5 becomes floor(-1.0) = -1 and -0.5 becomes 0. std::round would
// give -2 and -1, moving edges left of or below zero by a pixel relative to the others.
TEST(GUITextureRounding, RoundsHalfUpOnBothSidesOfZero)
{
    const struct
    {
        float value, rounded;
    } cases[] = {{10.5f, 11}, {10.4f, 10}, {-0.5f, 0}, {-0.6f, -1}, {70.4f, 70}, {-1.5f, -1}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundGUIPixel(c.value), c.rounded) << c.value;
}

// The scale part is centred on the position and the inset is added uncentred. In the third case
// the scale gives 0.5 * 100 = 50 by 25 pixels, so x = 0 - 25 + 10 = -15, y = 0 - 12.5 + 20 = 7.5,
// width = 50 + 5 = 55 and height = 25 - 5 = 20.
TEST_F(GUIDrawingTest, GUITextureScreenRectangles)
{
    const struct
    {
        Vector3f position, scale;
        Rectf inset, camera, expected;
    } cases[] = {
        {{0.5f, 0.5f, 0}, {0, 0, 1}, {-32, -32, 64, 64}, {0, 0, 480, 320}, {208, 128, 64, 64}},
        {{0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0, 0, 0}, {7, 9, 200, 100}, {0, 0, 200, 100}},
        {{0, 0, 0}, {0.5f, 0.25f, 1}, {10, 20, 5, -5}, {0, 0, 100, 100}, {-15, 7.5f, 55, 20}},
    };
    for (const auto& c : cases)
    {
        GameObject& object = Scene().MakeActive("texture");
        GUITexture& texture = Scene().AddComponent<GUITexture>(object);
        object.QueryComponent<Transform>()->SetPosition(c.position);
        object.QueryComponent<Transform>()->SetLocalScale(c.scale);
        texture.SetPixelInset(c.inset);
        EXPECT_EQ(texture.GetScreenRect(c.camera), c.expected) << "camera x and y are not used";
    }
}

TEST_F(GUIDrawingTest, GUITextureResetAndColourPacking)
{
    GUITexture& texture = Scene().MakeDetached<GUITexture>();
    texture.Reset();
    EXPECT_EQ(texture.GetColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // A channel is clamped to 0..1 and then rounded to a byte: 0.5 * 255 = 127.5 becomes 128, 2
    // becomes 255 and -1 becomes 0.
    const struct
    {
        ColorRGBAf color;
        uint8_t packed[4];
    } cases[] = {{{0.5f, 0.5f, 0.5f, 0.5f}, {128, 128, 128, 128}}, {{2, -1, 1, 0}, {255, 0, 255, 0}}};
    Texture2D* image = NewTexture(8, 8);
    GameObject& object = Scene().MakeActive("texture");
    GUITexture& drawn = Scene().AddComponent<GUITexture>(object);
    drawn.SetTexture(image);
    for (const auto& c : cases)
    {
        drawn.SetColor(c.color);
        drawn.RenderGUIElement(Rectf(0, 0, 100, 100));
        // GUITexture sends its 4 by 4 grid even though no borders are set here, so 16 vertices are
        // read and not 4. Vertex 5 is an inner one, at row 1 and column 1.
        const std::vector<Vertex> vertices = ChunkVertices(16);
        EXPECT_EQ(std::memcmp(vertices[5].color, c.packed, 4), 0) << c.color.r;
    }
}

// The grid of 16 vertices and 54 indices, u and v across 0..1 with the borders' texture share.
TEST_F(GUIDrawingTest, GUITextureDrawsANineSliceGridInCameraPixels)
{
    Texture2D* image = NewTexture(32, 16);
    GameObject& object = Scene().MakeActive("texture");
    object.QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.5f, 0));
    object.QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 1));
    GUITexture& texture = Scene().AddComponent<GUITexture>(object);
    // The edges are rounded, not the size. The lower edge is 0.5 * 100 - 20.4 = 29.6 and the upper
    // one 29.6 + 40 = 69.6, which land on 30 and 70.
    texture.SetPixelInset(Rectf(-50, -20.4f, 100, 40));
    // The arguments are left, right, top and bottom, in pixels of both screen and texture. With
    // row 0 at the bottom, the bottom border of 6 gives the second row at 30 + 6 = 36 and the top
    // border of 2 gives the third at 70 - 2 = 68.
    texture.SetBorders(4, 8, 2, 6);
    texture.SetTexture(image);
    // Drops what the setup recorded, so the counts below cover this one draw.
    device.log.clear();
    texture.RenderGUIElement(Rectf(0, 0, 200, 100));
    ASSERT_EQ(device.Count("DynamicVBO::GetChunk 13 16 54 " + std::to_string(kPrimitiveTriangles)), 1);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 16u);
    EXPECT_EQ(device.dynamicVBO.releasedIndices, 54u);
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 1) << "one pass";
    const std::vector<Vertex> v = ChunkVertices(16);
    // x: 50, 54, 142, 150; y: round(29.6) = 30, 36, 68, round(69.6) = 70.
    const float xs[4] = {50, 54, 142, 150}, ys[4] = {30, 36, 68, 70};
    // Texture coordinates are the border pixels divided by the texture's size, here 32 by 16, so
    // they don't depend on how large the element is on screen.
    const float us[4] = {0, 4.0f / 32, 1 - 8.0f / 32, 1}, vs[4] = {0, 6.0f / 16, 1 - 2.0f / 16, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const Vertex& vertex = v[size_t(4 * row + column)];
            EXPECT_EQ(vertex.x, xs[column]) << row << "," << column;
            EXPECT_EQ(vertex.y, ys[row]) << row << "," << column;
            EXPECT_FLOAT_EQ(vertex.u, us[column]);
            EXPECT_FLOAT_EQ(vertex.v, vs[row]);
            EXPECT_EQ(vertex.z, 0.0f);
        }
    // Each of the 9 cells takes 6 indices, two triangles on its lowest vertex i: i, i+4, i+1 and
    // i+1, i+4, i+5. The first 12 indices cover the cells at vertices 0 and 1, and the last 6 the
    // cell at vertex 10. Vertices 3, 7 and 11 end their rows and start no cell.
    const std::vector<uint16_t>& indices = device.dynamicVBO.indices;
    const std::vector<uint16_t> first(indices.begin(), indices.begin() + 12);
    const std::vector<uint16_t> last(indices.end() - 6, indices.end());
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6}));
    EXPECT_EQ(last, (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));

    // Makes the next chunk request fail, after which the draw has to stop without releasing or
    // drawing a chunk it never got.
    device.dynamicVBO.chunkSucceeds = false;
    device.log.clear();
    texture.RenderGUIElement(Rectf(0, 0, 200, 100));
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 0) << "a refused chunk draws nothing";
}

// The sheet carries a scale and offset for _MainTex. The square texture has power-of-two sides.
// The other is 100 by 60, which are not powers of two, yet with this lightmap format its scale
// must stay 1 too.
TEST_F(GUIDrawingTest, GUITextureSheetScaleIsOneForTexturesThatNeedNoRatio)
{
    const int32_t mainTex = Fragmora::PropertyID("_MainTex");
    Texture2D* square = NewTexture(64, 64);
    Texture2D* rgbm = NewTexture(100, 60);
    rgbm->SetLightmapFormat(6);
    for (Texture2D* image : {square, rgbm})
    {
        GUITexture& texture = Scene().AddComponent<GUITexture>(Scene().MakeActive("texture"));
        texture.SetTexture(image);
        ASSERT_NE(texture.GetPropertySheet(), nullptr);
        const Fragmora::PropertySheet::TexEnvEntry* entry =
            texture.GetPropertySheet()->FindTexEnvEntry(mainTex);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->scaleOffset, nullptr);
        EXPECT_EQ(entry->scaleOffset[0], 1.0f);
        EXPECT_EQ(entry->scaleOffset[1], 1.0f);
    }
    EXPECT_FALSE(GUITextureNeedsSizeRatio(*square, 64, 64));
    EXPECT_FALSE(GUITextureNeedsSizeRatio(*rgbm, 100, 60));
}

// A texture that resolves only after its last refresh has no sheet at the draw: the draw builds it.
TEST_F(GUIDrawingTest, GUITextureBuildsItsSheetWhenTheTextureResolvesLate)
{
    Texture2D* image = NewTexture(8, 8);
    GameObject& object = Scene().MakeActive("texture");
    GUITexture& texture = Scene().AddComponent<GUITexture>(object);
    texture.SetTexture(image);
    SetBuiltinShaderLoader(nullptr);
    GUITextureShared& shared = GetGUITextureShared();
    // With the loader gone and the shared material destroyed, nothing is left to build a sheet
    // from. Removing the loader alone would not do, because the first texture has already caused
    // the material to be made.
    Object::DeleteObject(shared.material.Get());
    GUITexture::CleanupClass();

    GUITexture& late = Scene().AddComponent<GUITexture>(Scene().MakeActive("late"));
    late.SetTexture(image);
    EXPECT_EQ(late.GetPropertySheet(), nullptr) << "no shader, no sheet";
    // Both draws retry the sheet and fail. The message count below covers SetTexture as well,
    // since all three attempts share the one flag.
    late.RenderGUIElement(Rectf(0, 0, 10, 10));
    late.RenderGUIElement(Rectf(0, 0, 10, 10));
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 0);
    EXPECT_EQ(log.CountMessagesContaining("Internal-GUITexture.shader"), 1u)
        << "said once, not on every draw";

    SetBuiltinShaderLoader(&LoadTestGUIShader);
    // No setter is called between the loader's return and this draw, so a sheet found afterwards
    // can only have been built by the draw itself.
    late.RenderGUIElement(Rectf(0, 0, 10, 10));
    EXPECT_NE(late.GetPropertySheet(), nullptr);
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 1);
}

TEST_F(GUIDrawingTest, GUITextureWithoutTextureDrawsNothingAndKeepsItsSheet)
{
    Texture2D* image = NewTexture(8, 8);
    GUITexture& texture = Scene().AddComponent<GUITexture>(Scene().MakeActive("texture"));
    texture.SetTexture(image);
    const Fragmora::PropertySheet* sheet = texture.GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    // Clearing the texture leaves the sheet allocated. The comparison is by pointer, so rebuilding
    // an equal sheet would fail too.
    texture.SetTexture(nullptr);
    EXPECT_EQ(texture.GetPropertySheet(), sheet);
    texture.RenderGUIElement(Rectf(0, 0, 10, 10));
    EXPECT_EQ(device.Count("DynamicVBO::GetChunk 13 16 54 " + std::to_string(kPrimitiveTriangles)), 0);
}

// Stored as: Behaviour, texture reference, colour (four floats), inset, four borders; no padding.
TEST_F(GUIDrawingTest, GUITextureStoredFormRoundTrips)
{
    GUITexture& texture = Scene().MakeDetached<GUITexture>();
    texture.Reset();
    texture.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    texture.SetPixelInset(Rectf(1, 2, 3, 4));
    texture.SetBorders(5, 6, 7, 8);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(texture);
    GUITexture& plain = Scene().MakeDetached<GUITexture>();
    // The Behaviour part is measured, not assumed: a second component is written and its 56 bytes
    // of own fields are taken off. Both are detached, so that leading part has the same length,
    // and b is where the texture reference starts.
    const size_t b = ovrintest::WriteObject(plain).size() - (8 + 16 + 16 + 16);
    ASSERT_EQ(bytes.size(), b + 8 + 16 + 16 + 16);
    // The second argument only picks the type to read; its value is ignored. The bytes are copied
    // with memcpy because b + offset need not be aligned for that type.
    auto at = [&](size_t offset, auto value)
    {
        decltype(value) stored;
        std::memcpy(&stored, bytes.data() + b + offset, sizeof(stored));
        return stored;
    };
    // After the 8-byte reference the colour runs from 8 to 23, the inset from 24 to 39 and the
    // borders from 40 to 55. The first and last member of each group are read, which fixes both
    // its place and its length.
    EXPECT_EQ(at(8, float()), 0.25f);
    EXPECT_EQ(at(20, float()), 1.0f);
    EXPECT_EQ(at(24, float()), 1.0f) << "inset x";
    EXPECT_EQ(at(36, float()), 4.0f) << "inset height";
    EXPECT_EQ(at(40, int32_t()), 5);
    EXPECT_EQ(at(52, int32_t()), 8);
    GUITexture& copy = Scene().MakeDetached<GUITexture>();
    ovrintest::ReadObject(copy, bytes);
    // Comparing the bytes of the copy covers the fields not looked at one by one above.
    EXPECT_EQ(ovrintest::WriteObject(copy), bytes);
}

// Passes null as the material throughout, so the shared material is used. releasedVertices
// describes the latest chunk only, which is why it goes from 4 to 16 and doesn't add up.
TEST_F(GUIDrawingTest, DrawGUITextureQuadsAndGrids)
{
    Texture2D* image = NewTexture(32, 32);
    const ColorRGBA32 color(1, 2, 3, 4);
    DrawGUITexture(Rectf(10.5f, 20.4f, 100, 50), image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, nullptr);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 4u);
    EXPECT_EQ(device.dynamicVBO.releasedIndices, 6u);
    std::vector<Vertex> v = ChunkVertices(4);
    // Both edges are rounded separately: x runs from 10.5 to 110.5, giving 11 and 111, and y from
    // 20.4 to 70.4, giving 20 and 70. The vertices start at the larger y, the reverse of
    // GUITexture's own grid.
    const float expected[4][4] = {{11, 70, 0, 0}, {111, 70, 1, 0}, {11, 20, 0, 1}, {111, 20, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[size_t(i)].x, expected[i][0]) << i;
        EXPECT_EQ(v[size_t(i)].y, expected[i][1]) << i;
        EXPECT_EQ(v[size_t(i)].u, expected[i][2]) << i;
        EXPECT_EQ(v[size_t(i)].v, expected[i][3]) << "the larger y takes the source's lower v";
        EXPECT_EQ(v[size_t(i)].color[3], 4);
    }
    EXPECT_EQ(std::vector<uint16_t>(device.dynamicVBO.indices.begin(), device.dynamicVBO.indices.begin() + 6),
              (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));

    // The source rectangle is given as position and size, so 0.5 with width 0.5 covers u from 0.5
    // to 1.
    DrawGUITexture(Rectf(0, 0, 10, 10), image, Rectf(0.5f, 0, 0.5f, 1), 0, 0, 0, 0, color, nullptr);
    v = ChunkVertices(4);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[1].u, 1.0f);

    // Borders of 4 on a 32-pixel texture give 4 / 32 = 0.125 and 1 - 0.125 = 0.875. On screen they
    // stay 4 pixels, so the second row is at 100 - 4 = 96.
    DrawGUITextureBordered(Rectf(0, 0, 100, 100), image, 4, 4, 4, 4, color, nullptr);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 16u);
    v = ChunkVertices(16);
    EXPECT_FLOAT_EQ(v[1].u, 0.125f);
    EXPECT_FLOAT_EQ(v[2].u, 0.875f);
    EXPECT_FLOAT_EQ(v[4].v, 0.125f);
    EXPECT_EQ(v[0].y, 100.0f) << "row 0 is the larger y";
    EXPECT_EQ(v[4].y, 96.0f);

    // The left border is 0 and only the right one is set, so the first two columns share one x.
    DrawGUITextureBordered(Rectf(0, 0, 100, 100), image, 0, 3, 0, 0, color, nullptr);
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 16u) << "any one border makes the grid";
    v = ChunkVertices(16);
    EXPECT_EQ(v[0].x, v[1].x) << "a zero border is a zero-width column";

    const Fragmora::PropertySheet* sheet = GetGUITextureShared().material.Get()->GetProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->GetTexEnv(Fragmora::PropertyID("_MainTex")), nullptr) << "the last texture drawn";
}

// The shared hidden material may be destroyed by a script that destroys every material it finds:
// the next draw makes another instead of drawing with the freed one.
TEST_F(GUIDrawingTest, ASharedMaterialDestroyedByAnotherIsMadeAgain)
{
    Texture2D* image = NewTexture(4, 4);
    const ColorRGBA32 color(128, 128, 128, 128);
    DrawGUITexture(Rectf(0, 0, 10, 10), image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, nullptr);
    ASSERT_NE(GetGUITextureShared().material.Get(), nullptr);
    // The id is kept, not the pointer, which would dangle after the deletion. Ids also tell the
    // two materials apart if the new one happens to get the old one's address.
    const int firstID = GetGUITextureShared().material.Get()->GetInstanceID();
    // Deletes the object directly and skips CleanupClass, so the shared state isn't told. The next
    // draw has to notice by itself that its reference no longer resolves.
    Object::DeleteObject(Object::FindByInstanceIDUnlocked(firstID));
    const int drawn = device.Count("DynamicVBO::DrawChunk");
    DrawGUITexture(Rectf(0, 0, 10, 10), image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, nullptr);
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), drawn + 1);
    ASSERT_NE(GetGUITextureShared().material.Get(), nullptr);
    EXPECT_NE(GetGUITextureShared().material.Get()->GetInstanceID(), firstID);
}

TEST_F(GUIDrawingTest, DrawGUITextureRefusesANullTextureAndAMissingShader)
{
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(0, 0, 0, 0),
                   nullptr);
    EXPECT_EQ(log.CountMessagesContaining("DrawGUITexture: texture is null"), 1u);
    // Nothing has been drawn before this in the test, so zero shows that the null texture was
    // refused before a chunk was released.
    EXPECT_EQ(device.dynamicVBO.releasedVertices, 0u);

    SetBuiltinShaderLoader(nullptr);
    Object::DeleteObject(GetGUITextureShared().material.Get());
    GUITexture::CleanupClass();
    Texture2D* image = NewTexture(4, 4);
    // Three draws, so that a message logged on every failure would show up as a count of 3.
    for (int i = 0; i < 3; ++i)
        DrawGUITexture(Rectf(0, 0, 10, 10), image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(0, 0, 0, 0),
                       nullptr);
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 0) << "no shared material, nothing drawn";
    EXPECT_EQ(log.CountMessagesContaining("Internal-GUITexture.shader"), 1u);
}

namespace
{
// Adds a font whose metrics are worked out by hand and gives it a material, without which GUIText
// draws nothing.
class GUITextDrawingTest : public GUIDrawingTest
{
protected:
    void SetUp() override
    {
        // Must come first: it creates s_GUIShader, from which the material below is made.
        GUIDrawingTest::SetUp();
        font = NewHandWorkedFont();
        m_Objects.push_back(font);
        Material* material = Material::CreateMaterialForShader(s_GUIShader, 0);
        m_Objects.push_back(material);
        font->SetMaterial(material);
    }
    // The placement of the last draw: the view matrix loaded before its passes.
    Matrix4x4f LastPlacement() const
    {
        EXPECT_GE(device.views.size(), 2u);
        return device.views.size() >= 2 ? device.views[device.views.size() - 2] : Matrix4x4f();
    }
    Font* font = nullptr;
};
} // namespace

// "AV" is 13 wide and 12 high in the hand-worked font.
TEST_F(GUITextDrawingTest, PixelCorrectPlacementByAnchorAndAlignment)
{
    // Anchors count 0 to 8 along rows of three from the upper left, so 4 is the middle and 8 the
    // lower right. In the fourth case x = 1.0 * 101 + 2 - 13 = 90 and y = 3 + 12 = 15. Alignment
    // adds an offset because the generator shifts the lines by it; the addition brings the block
    // back to where the anchor puts it.
    const struct
    {
        int anchor, alignment;
        float x;
        Vector2f pixelOffset;
        float tx, ty;
    } cases[] = {
        {0, 0, 0.5f, {0, 0}, 51, 0},      // floor(0.5 * 101 + 0.5)
        {0, 1, 0.5f, {0, 0}, 51 + 7, 0},  // centred: + floor(13 / 2 + 0.5)
        {0, 2, 0.5f, {0, 0}, 51 + 13, 0}, // right: + w
        {8, 0, 1.0f, {2, 3}, 101 + 2 - 13, 3 + 12},
        {4, 0, 0.0f, {0, 0}, -6, 6}, // floor(-6.5 + 0.5), h / 2
    };
    for (const auto& c : cases)
    {
        GameObject& object = Scene().MakeActive("text");
        GUIText& text = Scene().AddComponent<GUIText>(object);
        text.Reset();
        text.SetFont(font);
        text.SetText("AV");
        text.SetAnchor(c.anchor);
        text.SetAlignment(c.alignment);
        text.SetPixelOffset(c.pixelOffset);
        object.QueryComponent<Transform>()->SetPosition(Vector3f(c.x, 0, 0));
        // The history of the case before would otherwise be mixed with this draw's matrices and
        // counts.
        device.views.clear();
        device.log.clear();
        text.RenderGUIElement(Rectf(0, 0, 101, 50));
        ASSERT_EQ(device.Count("DynamicVBO::DrawChunk"), 1) << c.anchor << "/" << c.alignment;
        const Matrix4x4f m = LastPlacement();
        EXPECT_EQ(m.Get(0, 3), c.tx) << c.anchor << "/" << c.alignment;
        EXPECT_EQ(m.Get(1, 3), c.ty) << c.anchor << "/" << c.alignment;
        EXPECT_EQ(m.Get(1, 1), -1.0f) << "the layout's y runs down the screen";
        EXPECT_EQ(std::memcmp(device.view.GetPtr(), Matrix4x4f::identity.GetPtr(), 64), 0)
            << "matrices restored";
    }
}

// The translation stays in viewport units, 0.25 and 0.5, and isn't multiplied by the camera's 101
// by 50 pixels. The offset of 40 would be plain to see in it if it were applied.
TEST_F(GUITextDrawingTest, ViewportPlacementScalesByThePixelScaleAndIgnoresThePixelOffset)
{
    GameObject& object = Scene().MakeActive("text");
    GUIText& text = Scene().AddComponent<GUIText>(object);
    text.Reset();
    text.SetFont(font);
    text.SetText("AV");
    text.SetPixelCorrect(false);
    text.SetPixelOffset(Vector2f(40, 40));
    object.QueryComponent<Transform>()->SetPosition(Vector3f(0.25f, 0.5f, 3));
    object.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 4, 1));
    text.RenderGUIElement(Rectf(0, 0, 101, 50));
    const Matrix4x4f m = LastPlacement();
    // The size of one layout unit: the font's pixel scale times 0.05. The object's scale of 2 and
    // 4 then multiplies it for each axis, with y negated.
    const float k = font->GetPixelScale() * 0.05f;
    EXPECT_FLOAT_EQ(m.Get(0, 0), 2 * k);
    EXPECT_FLOAT_EQ(m.Get(1, 1), -4 * k);
    EXPECT_FLOAT_EQ(m.Get(0, 3), 0.25f);
    EXPECT_FLOAT_EQ(m.Get(1, 3), 0.5f);
    EXPECT_EQ(m.Get(2, 3), 0.0f) << "depth plays no part";
}

TEST_F(GUITextDrawingTest, NothingIsDrawnWithoutTextOrMaterial)
{
    GameObject& object = Scene().MakeActive("text");
    GUIText& text = Scene().AddComponent<GUIText>(object);
    text.Reset();
    text.SetFont(font);
    text.RenderGUIElement(Rectf(0, 0, 100, 100));
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 0) << "empty text";
    text.SetText("A");
    // Takes away the font's own material, which leaves the built-in font as the other place to
    // find one. That font gets none here either.
    font->SetMaterial(nullptr);
    // Static, so that the hook's lambda can name it without a capture; a lambda with a capture
    // wouldn't convert to a plain function pointer.
    static Font* s_Bare;
    s_Bare = NewHandWorkedFont();
    m_Objects.push_back(s_Bare);
    DynamicFontTextureHooks hooks;
    hooks.builtinFont = [] { return s_Bare; };
    SetDynamicFontTextureHooks(hooks);
    text.RenderGUIElement(Rectf(0, 0, 100, 100));
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 0) << "no material anywhere";
    // The rectangle comes from the layout alone and needs no material.
    EXPECT_NE(text.GetScreenRect(Rectf()).width, 0.0f) << "still hit-testable";
}

namespace
{
class TextMeshTest : public GUITextDrawingTest
{
protected:
    // Static because the built-in font hook is a plain function and can't see the fixture
    // instance.
    static Font* s_DefaultFont;
    static Font* DefaultFont() { return s_DefaultFont; }
    void UseDefaultFont(Font* f)
    {
        s_DefaultFont = f;
        // Starts from the hooks in force and changes one, so that others such as
        // rebuildTextMeshes, which a test below calls, stay in place.
        DynamicFontTextureHooks hooks = GetDynamicFontTextureHooks();
        hooks.builtinFont = &DefaultFont;
        SetDynamicFontTextureHooks(hooks);
    }
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertexPositions(positions.data());
        return positions;
    }
};
Font* TextMeshTest::s_DefaultFont = nullptr;
} // namespace

TEST_F(TextMeshTest, ResetValuesAndUnchangedSettersDoNotRebuild)
{
    TextMesh& mesh = Scene().MakeDetached<TextMesh>();
    mesh.Reset();
    EXPECT_EQ(mesh.GetOffsetZ(), 0.0f);
    EXPECT_EQ(mesh.GetCharacterSize(), 1.0f);
    EXPECT_EQ(mesh.GetAnchor(), 0);
    EXPECT_EQ(mesh.GetAlignment(), 0);
    EXPECT_EQ(mesh.GetLineSpacing(), 1.0f);
    EXPECT_EQ(mesh.GetTabSize(), 4.0f);
    EXPECT_EQ(mesh.GetFontSize(), 0);
    EXPECT_EQ(mesh.GetFontStyle(), 0);
    EXPECT_TRUE(mesh.GetRichText());
    EXPECT_EQ(mesh.GetColor(), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(mesh.GetText(), "");

    GameObject& object = Scene().MakeActive("text");
    TextMesh& text = Scene().AddComponent<TextMesh>(object);
    text.Reset();
    text.SetFont(font);
    text.SetText("AV");
    Mesh* own = text.GetOrCreateMesh();
    const uint32_t vertices = own->GetVertexCount();
    EXPECT_GT(vertices, 0u);
    // Empties the mesh behind the component's back. Its vertex count then tells whether a setter
    // rebuilt it: 0 means no rebuild has run.
    own->Clear(true);
    text.SetText("AV");
    // White is the colour Reset gives, so this too sets the value already there.
    text.SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(own->GetVertexCount(), 0u) << "unchanged text and colour leave the mesh alone";
    text.SetColor(ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(own->GetVertexCount(), vertices);
}

// s = pixel scale 0.1 * character size 2: (x, y, z) goes to (s (x + ox), s (oy - y), s z + z offset).
TEST_F(TextMeshTest, VerticesAreScaledAndFlippedByTheAnchor)
{
    GameObject& object = Scene().MakeActive("text");
    TextMesh& text = Scene().AddComponent<TextMesh>(object);
    text.Reset();
    // Set by hand so that the factor is known: 0.1 * 2 = 0.2, used for every x and y below.
    font->SetPixelScale(0.1f);
    text.SetFont(font);
    text.SetCharacterSize(2);
    text.SetOffsetZ(5);
    const struct
    {
        int anchor, alignment;
        float ox, oy;
    } cases[] = {{0, 0, 0, 0}, {0, 1, 13 / 2.0f, 0}, {0, 2, 13, 0}, {4, 0, -13 / 2.0f, 6}};
    text.SetText("AV");
    // Taken with anchor 0 and alignment 0, as the reference for the comparison at the end of the
    // loop.
    const std::vector<Vector3f> upperLeft = Positions(*text.GetOrCreateMesh());
    for (const auto& c : cases)
    {
        text.SetAnchor(c.anchor);
        text.SetAlignment(c.alignment);
        text.RebuildMesh();
        const std::vector<Vector3f> positions = Positions(*text.GetOrCreateMesh());
        // The generator's own vertices: alignment moves the lines, the offset undoes that.
        UTF16String units;
        units.FromUTF8("AV");
        // Asks for the layout with the same settings the component has after Reset, changing only
        // anchor and alignment, so that both start from equal source vertices.
        TextMeshGenerator* generator = TextMeshGenerator::Get(units, font, c.anchor, c.alignment, 0, 4, 1,
                                                              true, false, ColorRGBA32(255, 255, 255, 255));
        ASSERT_NE(generator, nullptr);
        std::vector<Vector3f> source(generator->GetMesh()->GetVertexCount());
        generator->GetMesh()->CopyVertexPositions(source.data());
        ASSERT_EQ(positions.size(), source.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            EXPECT_FLOAT_EQ(positions[i].x, 0.2f * (source[i].x + c.ox)) << c.anchor << "/" << c.alignment;
            EXPECT_FLOAT_EQ(positions[i].y, 0.2f * (c.oy - source[i].y)) << c.anchor << "/" << c.alignment;
            EXPECT_FLOAT_EQ(positions[i].z, 5.0f);
        }
        // For right alignment the generator's x values are 13 lower than for left, and ox = 13
        // cancels that. All three alignments of this single line therefore end at the same place.
        if (c.anchor == 0)
            for (size_t i = 0; i < positions.size(); ++i)
                EXPECT_FLOAT_EQ(positions[i].x, upperLeft[i].x) << "the anchor alone places the block";
    }
    // The text is flat, so every z is the offset 5 and the bounds must have moved with it.
    const AABB& bounds = text.GetOrCreateMesh()->GetBounds();
    EXPECT_FLOAT_EQ(bounds.GetCenter().z, 5.0f);
}

TEST_F(TextMeshTest, RenderersGetTheMeshAddedLaterAndWhileInactive)
{
    GameObject& object = Scene().MakeActive("text");
    TextMesh& text = Scene().AddComponent<TextMesh>(object);
    text.Reset();
    text.SetFont(font);
    text.SetText("A");
    // Added after the text was set, so no later setter call can be what hands over the mesh.
    MeshRenderer& renderer = Scene().AddComponent<MeshRenderer>(object);
    EXPECT_EQ(renderer.GetSharedMeshPPtr().Resolve(), text.GetOrCreateMesh()) << "through OnDidAddComponent";

    GameObject& inactive = Scene().MakeGameObject("inactive");
    TextMesh& hidden = Scene().AddComponent<TextMesh>(inactive);
    hidden.Reset();
    hidden.SetFont(font);
    MeshRenderer& hiddenRenderer = Scene().AddComponent<MeshRenderer>(inactive);
    // Checked before SetText, because the rebuild it causes attaches the mesh even on an inactive
    // object.
    EXPECT_EQ(hiddenRenderer.GetSharedMeshPPtr().Resolve(), nullptr) << "not attached while inactive";
    hidden.SetText("AB");
    EXPECT_EQ(hiddenRenderer.GetSharedMeshPPtr().Resolve(), hidden.GetOrCreateMesh())
        << "a rebuild hands the mesh over, active or not";
    EXPECT_GT(hidden.GetOrCreateMesh()->GetVertexCount(), 0u);
}

// Without a game object, or without any font, the rebuild has nothing to scale by or hand to.
TEST_F(TextMeshTest, NoGameObjectOrFontIsSkippedSafely)
{
    // The hook stays installed but returns null, so neither the component nor the fallback
    // supplies a font.
    UseDefaultFont(nullptr);
    TextMesh& detached = Scene().MakeDetached<TextMesh>();
    detached.Reset();
    detached.SetText("A");
    EXPECT_EQ(detached.GetOrCreateMesh()->GetVertexCount(), 0u) << "no font at all";
    // There is no game object to look for a renderer on. The call has to return without doing
    // anything, and reaching the next line is the whole check.
    detached.AttachMeshToRenderer();
    UseDefaultFont(font);
    // The text has to differ from "A", since setting the same text again wouldn't rebuild the
    // mesh.
    detached.SetText("AB");
    EXPECT_GT(detached.GetOrCreateMesh()->GetVertexCount(), 0u) << "the built-in font when none is set";
    EXPECT_EQ(detached.FontOrDefault(), font);
}

TEST_F(TextMeshTest, RebuildAllFollowsAFontRebuild)
{
    GameObject& object = Scene().MakeActive("text");
    TextMesh& text = Scene().AddComponent<TextMesh>(object);
    text.Reset();
    text.SetFont(font);
    text.SetText("AV");
    text.GetOrCreateMesh()->Clear(true);
    // Called through the hook, as the font code does when it wakes a font, so the test also shows
    // that the hook is connected to the text meshes.
    GetDynamicFontTextureHooks().rebuildTextMeshes();
    EXPECT_GT(text.GetOrCreateMesh()->GetVertexCount(), 0u);
    // One text object exists, so one generator is laid out after the flush.
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 1u) << "flushed, then laid out again";
}

// Stored as: Component, text (length, bytes, padding), offset z, character size, line spacing,
// anchor, alignment, tab size, size, style, rich text (padded), font, colour.
TEST_F(TextMeshTest, StoredFormIsInItsFixedOrder)
{
    TextMesh& text = Scene().MakeDetached<TextMesh>();
    text.Reset();
    // Five characters, so that three padding bytes follow them: 4 for the length + 5 + 3 = 12.
    text.SetText("abcde");
    text.SetAnchor(7);
    text.SetAlignment(2);
    text.SetOffsetZ(1.5f);
    text.SetColor(ColorRGBA32(1, 2, 3, 4));
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(text);
    // The sizes of the fields in stored order, 56 bytes in all. Counting back from the end finds
    // the text's start without knowing the length of the Component part.
    const size_t tail = 12 + 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 8 + 4;
    ASSERT_GE(bytes.size(), tail);
    const size_t b = bytes.size() - tail;
    auto at = [&](size_t offset, auto value)
    {
        decltype(value) stored;
        std::memcpy(&stored, bytes.data() + b + offset, sizeof(stored));
        return stored;
    };
    EXPECT_EQ(at(0, int32_t()), 5);
    EXPECT_EQ(at(12, float()), 1.5f);
    EXPECT_EQ(at(16, float()), 1.0f) << "character size";
    // Anchor and alignment take 2 bytes each and fill one 4-byte slot, which keeps the tab size at
    // 28 aligned.
    EXPECT_EQ(at(24, int16_t()), 7) << "the anchor before the alignment";
    EXPECT_EQ(at(26, int16_t()), 2);
    EXPECT_EQ(at(28, float()), 4.0f) << "tab size";
    EXPECT_EQ(bytes[b + 40], 1) << "rich text";
    EXPECT_EQ(bytes[b + 41], 0) << "padding";
    // The 8-byte font reference lies at 44, after the padded rich text flag at 40, so the colour
    // is at 52 and ends the record.
    EXPECT_EQ(at(52, uint32_t()), ColorRGBA32(1, 2, 3, 4).GetPacked());
    TextMesh& copy = Scene().MakeDetached<TextMesh>();
    ovrintest::ReadObject(copy, bytes);
    EXPECT_EQ(ovrintest::WriteObject(copy), bytes);
    EXPECT_EQ(copy.GetText(), "abcde");
}
