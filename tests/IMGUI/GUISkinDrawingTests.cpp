// The clipped drawing's mask and matrix, the clipped text's matrices and texture, and the built-in
// default font, on a recording device.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/IMGUI/GUISkinDrawing.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The clip shaders as the code needs them: "_MainTex" and "_Color", one pass.
constexpr const char* kClipTestShader =
    "Shader \"Test/GUIClip\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} "
    "_Color (\"Color\", Color) = (1,1,1,1) } "
    "SubShader { Pass { SetTexture [_MainTex] { Combine texture * primary } } } }";
// Made and deleted by the fixture around each test; the loader below hands out this one shader.
Shader* s_ClipShader = nullptr;
// 23 is the length of the prefix, so names that go on after it get the same shader. For other
// names the result is null.
Shader* LoadClipShader(const char* name)
{
    return std::strncmp(name, "Internal-GUITextureClip", 23) == 0 ? s_ClipShader : nullptr;
}

// Fixed-function passes are valid here: their combiners are made and dropped.
class CombinerDevice : public ovrintest::FakeGfxDevice
{
public:
    // Makes real combiners from the pass's environments, so the test shader's SetTexture pass
    // counts as usable. DeleteTextureCombiners frees them again.
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet*, bool, bool) override
    {
        return NewTextureCombiners(count, environments);
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        FreeTextureCombiners(combiners);
    }
};

class GUISkinDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // The previous device and the font hooks are saved before anything replaces them. The
        // shader is made after the switch, so that its pass is set up on the recording device.
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
        m_SavedHooks = GetDynamicFontTextureHooks();
        s_ClipShader = CreateObjectFromCode<Shader>();
        ASSERT_TRUE(s_ClipShader->SetScript(kClipTestShader));
        SetBuiltinShaderLoader(&LoadClipShader);
    }
    // Undoes SetUp from the users down to what they use: text meshes, then the clip materials,
    // then their shader. The device is put back last, so all of this is freed while the device it
    // was made on is still current.
    void TearDown() override
    {
        TextMeshGenerator::Flush();
        // Taken away before the materials are asked for, so the shader about to be deleted is not
        // handed out again during the cleanup.
        SetBuiltinShaderLoader(nullptr);
        if (Material* material = GetGUITextClipMaterial())
            Object::DeleteObject(material);
        if (Material* material = GetGUITextureClipMaterial())
            Object::DeleteObject(material);
        Object::DeleteObject(s_ClipShader);
        SetDynamicFontTextureHooks(m_SavedHooks);
        SetCurrentGfxDevice(m_Previous);
    }
    // Transforms a point in the plane z = 0 and drops the resulting z.
    static Vector2f Map(const Matrix4x4f& m, float x, float y)
    {
        const Vector3f p = m.MultiplyPoint3(Vector3f(x, y, 0));
        return Vector2f(p.x, p.y);
    }

    CombinerDevice device;
    // Starts with the fixture, so the counts cover messages from the whole test.
    ovrintest::LogCapture log;

private:
    GfxDevice* m_Previous = nullptr;
    DynamicFontTextureHooks m_SavedHooks;
};
} // namespace

TEST_F(GUISkinDrawingTest, ClipMaskIsOpaqueInsideItsFrame)
{
    Texture2D* mask = GetGUIClipTexture();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(GetGUIClipTexture(), mask) << "made once";
    EXPECT_EQ(mask->GetDataWidth(), 16);
    EXPECT_EQ(mask->GetHideFlags(), 13u);
    EXPECT_EQ(mask->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(mask->GetSettings().m_WrapMode, 1);
    const uint8_t* pixels = mask->GetRawImageData();
    int opaque = 0, clear = 0;
    // A pixel that is neither 0 nor 255 adds 0 to the clear count, so any in-between value makes
    // the two totals fall short of 256.
    for (int i = 0; i < 256; ++i)
        (pixels[i] == 255 ? opaque : clear) += pixels[i] == 255 || pixels[i] == 0;
    // The mask is 16 by 16 with a transparent border one texel wide: 14 * 14 = 196 opaque texels,
    // and 256 - 196 = 60 clear ones.
    EXPECT_EQ(opaque, 196);
    EXPECT_EQ(clear, 60);
    EXPECT_EQ(pixels[0], 0);
    // Index 17 is row 1, column 1, the first texel inside the border.
    EXPECT_EQ(pixels[17], 255);
    const Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    ASSERT_NE(global, nullptr);
    EXPECT_NE(global->GetTexEnv(Fragmora::PropertyID("_GUIClipTexture")), nullptr) << "bound globally";
}

TEST_F(GUISkinDrawingTest, ClipMatrixMapsTheRectangleOntoTheMasksInside)
{
    const Matrix4x4f m = BuildGUIClipMatrix(Rectf(100, 50, 200, 100));
    // 0.0625 is 1/16 and 0.9375 is 15/16, the edges of the mask's opaque part. The rectangle's
    // left edge 100 lands on the first and its right edge 300 on the second, so points outside
    // fall on the transparent border.
    EXPECT_FLOAT_EQ(Map(m, 100, 50).x, 0.0625f);
    EXPECT_FLOAT_EQ(Map(m, 100, 50).y, 0.0625f);
    EXPECT_FLOAT_EQ(Map(m, 300, 150).x, 0.9375f);
    EXPECT_FLOAT_EQ(Map(m, 300, 150).y, 0.9375f);
    SetGUIClipRect(Rectf(100, 50, 200, 100));
    // Setting the rectangle stores the same matrix on the device; 64 bytes are its 16 floats.
    EXPECT_EQ(std::memcmp(device.GetBuiltinParamValues().matrices[13].GetPtr(), m.GetPtr(), 64), 0);

    // No size: every point on the transparent texel (0, 0), nothing infinite or NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers a zero width, a negative height, a NaN width and no size at all. Dividing by such
    // sizes would give infinities, NaN or a mirrored mapping.
    for (const Rectf& empty :
         {Rectf(10, 10, 0, 5), Rectf(10, 10, 5, -1), Rectf(0, 0, nan, 3), Rectf(0, 0, 0, 0)})
        for (const Vector2f& point : {Vector2f(0, 0), Vector2f(10, 10), Vector2f(1e30f, -1e30f)})
        {
            const Vector2f uv = Map(BuildGUIClipMatrix(empty), point.x, point.y);
            // NaN compares unequal to everything, so this also catches a NaN result, even for the
            // points at 1e30.
            EXPECT_EQ(uv.x, 0.0f) << empty.width << "x" << empty.height;
            EXPECT_EQ(uv.y, 0.0f) << empty.width << "x" << empty.height;
        }
}

TEST_F(GUISkinDrawingTest, MissingDefaultFontIsSaidOnceUntilItLoads)
{
    // Empty hooks offer no way to get a font, so all three calls fail and share one message.
    SetDynamicFontTextureHooks(DynamicFontTextureHooks{});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetBuiltinDefaultFont(), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("Couldn't load default font or font material!"), 1u);
    // Static, so the lambda below can read it without capturing anything.
    static Font* s_Font;
    s_Font = CreateObjectFromCode<Font>();
    DynamicFontTextureHooks hooks;
    hooks.builtinFont = [] { return s_Font; };
    SetDynamicFontTextureHooks(hooks);
    EXPECT_EQ(GetBuiltinDefaultFont(), s_Font);
    SetDynamicFontTextureHooks(DynamicFontTextureHooks{});
    // The hook is gone, so this font can only be the one remembered from the call before.
    EXPECT_EQ(GetBuiltinDefaultFont(), s_Font) << "held while it lives";
    Object::DeleteObject(s_Font);
    // Once deleted, the remembered font must come back as null and not as a stale pointer.
    EXPECT_EQ(GetBuiltinDefaultFont(), nullptr);
    // Finding a font in between made the message due again, which brings the total to two.
    EXPECT_EQ(log.CountMessagesContaining("Couldn't load default font or font material!"), 2u)
        << "said again once it went";
}

// With the player's generation of its built-in resources, a missing font is looked up once per
// generation: every measure of a frame without the font does not search the resources again.
TEST_F(GUISkinDrawingTest, AMissingDefaultFontIsLookedUpAgainOnlyWhenTheResourcesChange)
{
    static int s_Lookups;
    static uint32_t s_Generation;
    static Font* s_Font;
    // The statics outlive the test body, so they are set here for the case that the test runs more
    // than once in a process.
    s_Lookups = 0;
    s_Generation = 7;
    s_Font = nullptr;
    DynamicFontTextureHooks hooks;
    hooks.builtinFont = [] {
        ++s_Lookups;
        return s_Font;
    };
    hooks.builtinResourcesGeneration = [] { return s_Generation; };
    SetDynamicFontTextureHooks(hooks);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetBuiltinDefaultFont(), nullptr);
    // The direct lookup shares the remembered miss, so four requests come to a single call of the
    // hook.
    EXPECT_EQ(LookUpBuiltinFont(), nullptr);
    EXPECT_EQ(s_Lookups, 1);

    // The resources loaded (or unloaded): asked again, and a font found is kept while it lives.
    s_Font = CreateObjectFromCode<Font>();
    // The generation goes from 7 to 8, which ends the remembered miss. The first request calls the
    // hook and the second is served from the font it found.
    ++s_Generation;
    EXPECT_EQ(GetBuiltinDefaultFont(), s_Font);
    EXPECT_EQ(GetBuiltinDefaultFont(), s_Font);
    EXPECT_EQ(s_Lookups, 2);
    Object::DeleteObject(s_Font);
    // The hook must not return the deleted font. The generation stays at 8, so the next lookup is
    // caused by the font's death alone.
    s_Font = nullptr;
    EXPECT_EQ(GetBuiltinDefaultFont(), nullptr);
    EXPECT_EQ(GetBuiltinDefaultFont(), nullptr);
    EXPECT_EQ(s_Lookups, 3) << "a font gone is looked up once, then remembered missing";

    // New hooks forget what the old ones found missing.
    SetDynamicFontTextureHooks(hooks);
    EXPECT_EQ(GetBuiltinDefaultFont(), nullptr);
    // The hooks and the generation are the same as before, so the extra lookup comes from setting
    // the hooks.
    EXPECT_EQ(s_Lookups, 4);
}

// The text draws at its offset and leaves the device's view and world as they were; a font
// without a texture of its own lends its material's.
TEST_F(GUISkinDrawingTest, ClippedTextRestoresTheMatricesAndUsesTheFontsTexture)
{
    Font* font = CreateObjectFromCode<Font>();
    // The font's single glyph; both letters of "AA" use it.
    CharacterInfo record;
    record.index = 'A';
    record.vert = Rectf(0, 8, 6, -8);
    record.uv = Rectf(0, 0, 0.5f, 0.5f);
    record.width = 7;
    font->SetFontSize(10);
    font->SetLineSpacing(12);
    font->GetCharacterRects().PushBack(record);
    // Must follow the push, so that the lookup tables include the new glyph before any text is
    // built from it.
    font->RebuildCharacterTables();
    Texture2D* glyphs = NewTexture2DObject(0, kMemTexture);
    ASSERT_TRUE(glyphs->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, 0));
    Material* fontMaterial = CreateObjectFromCode<Material>();
    fontMaterial->SetShader(s_ClipShader);
    // The glyph texture is set on the material alone, so the text drawing has to take it from
    // there.
    fontMaterial->SetTexture(Fragmora::PropertyID("_MainTex"), glyphs);
    font->SetMaterial(fontMaterial);

    GUIStyle style;
    style.m_Font = font;
    UTF16String text;
    text.FromUTF8("AA");
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(text, font, 0, 3, 0, 16, 1, true, true, ColorRGBA32(255, 255, 255, 255));
    ASSERT_NE(generator, nullptr);
    // Two different translations, neither of them the identity, so resetting the matrices or
    // swapping them would be noticed.
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetTranslate(Vector3f(4, 5, 6));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    // Cleared after the setup calls, so that the count below belongs to the clipped drawing.
    device.log.clear();
    DrawGUITextClipped(style, Rectf(20, 30, 100, 40), *generator);
    // Both letters go out in one draw.
    EXPECT_EQ(device.Count("DynamicVBO::DrawChunk"), 1);
    EXPECT_EQ(std::memcmp(device.view.GetPtr(), view.GetPtr(), 64), 0);
    EXPECT_EQ(std::memcmp(device.world.GetPtr(), world.GetPtr(), 64), 0);
    Material* clip = GetGUITextClipMaterial();
    ASSERT_NE(clip, nullptr);
    const Fragmora::PropertySheet* sheet = clip->GetProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->GetTexEnv(Fragmora::PropertyID("_MainTex")), nullptr);
    // Drops the cached text meshes before the font they were made from is deleted; the generator
    // pointer must not be used after this.
    TextMeshGenerator::Flush();
    Object::DeleteObject(fontMaterial);
    Object::DeleteObject(glyphs);
    Object::DeleteObject(font);
}
