// Laying out large glyphs overflows a dynamic font's texture, whose rebuild notice runs scripts; a
// script may destroy the font being laid out with, or the element laying out. Every layout path
// then ends with no text and uses nothing that is gone.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextFormatter.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Text/DynamicTestFont.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int32_t kLargeSize = 120;

std::vector<int32_t> s_Victims;
int s_Notices = 0;
void DestroyVictimsOnRebuildNotice(Font&)
{
    ++s_Notices;
    // As a script's DestroyImmediate: a component leaves its game object.
    for (int32_t id : s_Victims)
        if (Object* victim = Object::FindByInstanceIDUnlocked(id))
            DestroyObjectImmediate(victim);
    s_Victims.clear();
}

UTF16String Units(const char* text)
{
    UTF16String units;
    units.FromUTF8(text);
    return units;
}

class FontDestroyedMidLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Saved = GetDynamicFontTextureHooks();
        DynamicFontTextureHooks hooks = m_Saved;
        hooks.textureRebuilt = DestroyVictimsOnRebuildNotice;
        SetDynamicFontTextureHooks(hooks);
        s_Notices = 0;
        font = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, kLargeSize);
        ASSERT_NE(font, nullptr);
        // GUIText draws and measures only a font with a material.
        m_Material = CreateObjectFromCode<Material>();
        font->SetMaterial(m_Material);
        fontID = font->GetInstanceID();
        m_FontTextureID = font->GetTexture().GetInstanceID();
    }
    void TearDown() override
    {
        s_Victims.clear();
        SetDynamicFontTextureHooks(m_Saved);
        TextMeshGenerator::Flush();
        Object::DeleteObject(ResolveInstanceIDAs<Font>(fontID));
        Object::DeleteObject(Object::FindByInstanceIDUnlocked(m_FontTextureID));
        Object::DeleteObject(m_Material);
    }
    void ExpectTheNoticeRanAndTookTheFont()
    {
        EXPECT_GE(s_Notices, 1) << "the font texture was rebuilt and the notice ran";
        EXPECT_EQ(ResolveInstanceIDAs<Font>(fontID), nullptr);
    }

    ovrintest::LogCapture log;
    Font* font = nullptr;
    int32_t fontID = 0;

private:
    DynamicFontTextureHooks m_Saved;
    int32_t m_FontTextureID = 0;
    Material* m_Material = nullptr;
};
} // namespace

TEST_F(FontDestroyedMidLayout, TheFormatterEndsWithNoText)
{
    TextLayoutSettings settings;
    settings.fontSize = kLargeSize;
    settings.maxHeight = std::numeric_limits<float>::max();
    settings.wrapWidth = 200.0f;
    DynamicArray<UIVertex> vertices;
    const UTF16String text = Units(kAlphabet);
    TextFormatter formatter(text, *font, settings, vertices);
    s_Victims = {fontID};
    EXPECT_FALSE(formatter.Prepare());
    ExpectTheNoticeRanAndTookTheFont();
    EXPECT_TRUE(formatter.IsFontLost());
    EXPECT_FALSE(formatter.Layout());
    EXPECT_EQ(vertices.Size(), 0u);
    EXPECT_EQ(formatter.GetVertexWritePosition(), 0);
    EXPECT_TRUE(formatter.GetIndices(0).Empty());
    EXPECT_EQ(formatter.GetMaxCharacters(), 0);
    ASSERT_EQ(formatter.GetCursorPositions().Size(), 1u);
    EXPECT_EQ(formatter.GetCursorPositions()[0].x, 0.0f);
    EXPECT_TRUE(formatter.GetLineStarts().Empty());
    const Rectf bounds = formatter.GetBounds();
    EXPECT_EQ(bounds.width, 0.0f);
    EXPECT_EQ(bounds.height, 0.0f);
}

TEST_F(FontDestroyedMidLayout, TheTextMeshGeneratorHandsOutAndKeepsNone)
{
    const size_t before = TextMeshGenerator::GetGeneratorCount();
    s_Victims = {fontID};
    EXPECT_EQ(TextMeshGenerator::Get(Units(kAlphabet), font, 0, 0, 0.0f, 4.0f, 1.0f, false, false,
                                     ColorRGBA32(255, 255, 255, 255), kLargeSize, 0),
              nullptr);
    ExpectTheNoticeRanAndTookTheFont();
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), before);
}

// Best fit lays out at several sizes, each of which may rebuild the texture: the notice may come in
// any round.
TEST_F(FontDestroyedMidLayout, TheTextGeneratorIsLeftEmptyAndNotValid)
{
    for (const bool bestFit : {false, true})
    {
        SCOPED_TRACE(bestFit);
        TextGenerator record;
        s_Victims = {fontID};
        TextGenerator::Populate(record, kAlphabet, font, ColorRGBA32(255, 255, 255, 255), kLargeSize, 1.0f, 0,
                                false, bestFit, 10, kLargeSize, 0, 0, false, 0, Vector2f(300.0f, 2000.0f),
                                Vector2f(0.5f, 0.5f), false);
        ExpectTheNoticeRanAndTookTheFont();
        EXPECT_FALSE(record.valid);
        EXPECT_EQ(record.vertexCount, 0);
        EXPECT_TRUE(record.vertices.Empty());
        EXPECT_TRUE(record.characters.Empty());
        EXPECT_TRUE(record.lines.Empty());
        // A new font for the second round.
        TearDown();
        SetUp();
    }
}

TEST_F(FontDestroyedMidLayout, ATextMeshKeepsItsMeshAndDrawsNothingFromTheLostFont)
{
    ovrintest::TestScene scene;
    TextMesh& text = scene.MakeDetached<TextMesh>();
    text.Reset();
    text.SetFont(font);
    text.SetFontSize(kLargeSize);
    const int32_t textID = text.GetInstanceID();
    s_Victims = {fontID};
    text.SetText(kAlphabet);
    ExpectTheNoticeRanAndTookTheFont();
    ASSERT_EQ(ResolveInstanceIDAs<TextMesh>(textID), &text);
    text.RebuildMesh();
    EXPECT_NE(text.GetOrCreateMesh(), nullptr);
}

// A GUI layer's hit test measures each element's text: the notice may take the font, the element
// being measured, or another listed element.
TEST_F(FontDestroyedMidLayout, AGUILayerHitTestGoesOnWithWhatLives)
{
    enum Victim { kFont, kMeasured, kOther };
    for (const Victim victim : {kFont, kMeasured, kOther})
    {
        SCOPED_TRACE(victim);
        ovrintest::TestScene scene;
        GameObject& cameraObject = scene.MakeActive("camera");
        Camera& camera = scene.AddComponent<Camera>(cameraObject);
        GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
        GUIText* texts[2] = {};
        for (GUIText*& text : texts)
        {
            GameObject& object = scene.MakeActive("text");
            object.QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
            text = &scene.AddComponent<GUIText>(object);
            text->Reset();
            text->SetFont(font);
            text->SetPixelCorrect(false);
        }
        layer.RenderGUIElements(); // applies the queued membership; no text is laid out yet
        const int32_t ids[2] = {texts[0]->GetInstanceID(), texts[1]->GetInstanceID()};
        // The list's order is not the test's to know: the notice runs while the first one is
        // measured, and takes both for "the measured one".
        if (victim == kFont)
            s_Victims = {fontID};
        else if (victim == kMeasured)
            s_Victims = {ids[0], ids[1], fontID};
        else
            s_Victims = {ids[1]};
        for (GUIText* text : texts)
            text->SetText(kAlphabet);
        const Rectf pixels = camera.ComputePixelRect(true);
        const Vector2f centre(pixels.width * 0.5f, pixels.height * 0.5f);
        GUIElement* hit = layer.HitTest(centre);
        EXPECT_GE(s_Notices, 1);
        if (hit != nullptr)
            EXPECT_TRUE(hit == ResolveInstanceIDAs<GUIElement>(ids[0]) || hit == ResolveInstanceIDAs<GUIElement>(ids[1]));
        if (victim != kOther)
            EXPECT_EQ(hit, nullptr) << "no font or no element is left to hit";
        TearDown();
        SetUp();
    }
}
