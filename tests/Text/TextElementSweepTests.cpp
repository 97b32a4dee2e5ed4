/*
 * Puts GUITexture and TextMesh through damaged stored data and through the loss of objects they
 * depend on. The sweeps store one well-formed component, read every damaged form of those bytes
 * into a new one, use it, write it and delete it. The other tests destroy a text mesh or its
 * hidden mesh between or during rebuilds. They keep instance IDs and look objects up again,
 * because a pointer or reference may no longer be valid after such a step. The fixture lends the
 * hand-worked font as the built-in font and restores the hooks afterwards.
 */
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Text/DynamicTestFont.h"
#include "tests/Text/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <vector>

// Every damaged form of a stored GUITexture and TextMesh reads, answers and rebuilds, and writes
// again without a crash or a leak.
namespace
{
// The built-in font hook is a lambda without captures, so it reaches the font through this
// variable.
Font* s_SweepFont = nullptr;

class TextElementStoredFormSweep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Saved = GetDynamicFontTextureHooks();
        s_SweepFont = layouttest::NewHandWorkedFont();
        // Starts from the installed hooks, so that only the built-in font changes.
        DynamicFontTextureHooks hooks = m_Saved;
        hooks.builtinFont = [] { return s_SweepFont; };
        SetDynamicFontTextureHooks(hooks);
    }
    void TearDown() override
    {
        // The order matters: first the hook stops handing out the font, then the cached generators
        // laid out with it go, and the font itself is deleted last.
        SetDynamicFontTextureHooks(m_Saved);
        TextMeshGenerator::Flush();
        Object::DeleteObject(s_SweepFont);
    }
    ovrintest::LogCapture log;

private:
    DynamicFontTextureHooks m_Saved;
};
} // namespace

TEST_F(TextElementStoredFormSweep, EveryDamagedGUITextureReadsAndAnswers)
{
    ovrintest::TestScene scene;
    Texture2D* image = NewTexture2DObject(0, kMemTexture);
    ASSERT_TRUE(image->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
    GUITexture& good = scene.AddComponent<GUITexture>(scene.MakeActive("texture"));
    good.Reset();
    good.SetTexture(image);
    good.SetBorders(1, 2, 3, 4);
    good.SetPixelInset(Rectf(-4, -4, 8, 8));
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        // A new component for each form, so that nothing read from one form carries over into the
        // next.
        GUITexture& texture = scene.MakeDetached<GUITexture>();
        ovrintest::ReadObject(texture, bytes);
        texture.RefreshPropertySheet();
        texture.GetScreenRect(Rectf(0, 0, 100, 100));
        texture.RenderGUIElement(Rectf(0, 0, 100, 100));
        // The calls above have no result to compare for damaged data: they pass by returning. What
        // is checked is that the component can still be written.
        ASSERT_FALSE(ovrintest::WriteObject(texture).empty()) << what;
        Object::DeleteObject(&texture);
    });
    // Deleted only after the sweep, since forms whose reference survived the damage may still
    // point to the image.
    Object::DeleteObject(image);
}

TEST_F(TextElementStoredFormSweep, EveryDamagedTextMeshReadsAndRebuilds)
{
    ovrintest::TestScene scene;
    TextMesh& good = scene.MakeDetached<TextMesh>();
    good.Reset();
    good.SetFont(s_SweepFont);
    good.SetAnchor(4);
    good.SetCharacterSize(2);
    // A tag pair, a tab and a line break give the rebuild more to work through than plain glyphs.
    good.SetText("<b>AV</b>\tW\nB");
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        TextMesh& mesh = scene.MakeDetached<TextMesh>();
        ovrintest::ReadObject(mesh, bytes);
        mesh.RebuildMesh();
        mesh.GetOrCreateMesh()->GetBounds();
        ASSERT_FALSE(ovrintest::WriteObject(mesh).empty()) << what;
        Object::DeleteObject(&mesh);
        // Empties the generator cache, so that the next form does not meet generators left by this
        // one.
        TextMeshGenerator::Flush();
    });
}

// A destroy of every live object may take a text mesh's hidden mesh before the text mesh itself:
// the text mesh then makes another when it rebuilds, and deletes only a mesh that still lives.
TEST_F(TextElementStoredFormSweep, ATextMeshWhoseMeshWasDestroyedMakesAnotherAndDeletesNoneTwice)
{
    ovrintest::TestScene scene;
    TextMesh& text = scene.MakeDetached<TextMesh>();
    text.Reset();
    text.SetFont(s_SweepFont);
    text.SetText("AV");
    // Both IDs are taken while the objects live; after the deletes below the pointers could not be
    // asked for them.
    const int textID = text.GetInstanceID();
    const int firstID = text.GetOrCreateMesh()->GetInstanceID();
    Object::DeleteObject(Object::FindByInstanceIDUnlocked(firstID));
    text.RebuildMesh();
    Mesh* second = text.GetOrCreateMesh();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), firstID);
    EXPECT_GT(second->GetVertexCount(), 0u) << "the rebuild laid the text out into the new mesh";
    // This time the hidden mesh goes just before its owner, so deleting the text mesh has to cope
    // with a mesh that is already gone.
    Object::DeleteObject(second);
    Object::DeleteObject(Object::FindByInstanceIDUnlocked(textID));
    TextMeshGenerator::Flush();
}

namespace
{
// Instance ID of the object the next notice destroys. The notice sets it back to 0, which also
// shows the test that it ran.
int s_DestroyedByNotice = 0;
void DestroyOnRebuildNotice(Font&)
{
    Object::DeleteObject(Object::FindByInstanceIDUnlocked(s_DestroyedByNotice));
    s_DestroyedByNotice = 0;
}
} // namespace

// Laying out large glyphs overflows the font texture, whose rebuild notice runs scripts, which may
// destroy the text mesh being rebuilt or its hidden mesh: the rebuild stops or goes on with what
// lives, and nothing is used or deleted after it is gone.
TEST_F(TextElementStoredFormSweep, ARebuildNoticeMayDestroyTheTextMeshOrItsMesh)
{
    enum Victim { kTextMesh, kHiddenMesh };
    for (Victim victim : {kTextMesh, kHiddenMesh})
    {
        SCOPED_TRACE(victim);
        Font* font = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, 16);
        ASSERT_NE(font, nullptr);
        // Taken now because the texture is cleaned up after the font has been deleted, when the
        // font can no longer be asked for it.
        const int fontTextureID = font->GetTexture().GetInstanceID();
        DynamicFontTextureHooks hooks = GetDynamicFontTextureHooks();
        hooks.textureRebuilt = DestroyOnRebuildNotice;
        SetDynamicFontTextureHooks(hooks);

        ovrintest::TestScene scene;
        TextMesh& text = scene.MakeDetached<TextMesh>();
        text.Reset();
        text.SetFont(font);
        text.SetFontSize(120);
        const int textID = text.GetInstanceID(), fontID = font->GetInstanceID();
        // Asking for the mesh here makes sure it exists before the notice is armed, so that there
        // is an ID to destroy.
        const int meshID = text.GetOrCreateMesh()->GetInstanceID();
        const int victimID = victim == kTextMesh ? textID : meshID;
        // Armed only just before SetText, so that a notice raised by the setup above could not
        // destroy the victim early.
        s_DestroyedByNotice = victimID;
        // 62 different characters at size 120 are what overflow the font texture. The layout
        // happens inside SetText, so when the victim is the text mesh, the reference text is dead
        // once the call returns.
        text.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        EXPECT_EQ(s_DestroyedByNotice, 0) << "the font texture was rebuilt and the notice ran";
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(victimID), nullptr);

        // Null when the text mesh was the victim; only the hidden mesh case goes on to rebuild.
        if (TextMesh* alive = ResolveInstanceIDAs<TextMesh>(textID))
        {
            alive->RebuildMesh();
            if (victim == kHiddenMesh)
                EXPECT_NE(alive->GetOrCreateMesh()->GetInstanceID(), meshID) << "a new mesh took the lost one's place";
            Object::DeleteObject(alive);
        }
        // The generators go before the font they may have been laid out with, and the font before
        // its texture.
        TextMeshGenerator::Flush();
        Object::DeleteObject(ResolveInstanceIDAs<Font>(fontID));
        Object::DeleteObject(Object::FindByInstanceIDUnlocked(fontTextureID));
        hooks.textureRebuilt = nullptr;
        SetDynamicFontTextureHooks(hooks);
    }
}
