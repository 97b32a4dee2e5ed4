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
#include "tests/Text/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <vector>

// Every damaged form of a stored GUITexture and TextMesh reads, answers and rebuilds, and writes
// again without a crash or a leak.
namespace
{
Font* s_SweepFont = nullptr;

class TextElementStoredFormSweep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Saved = GetDynamicFontTextureHooks();
        s_SweepFont = layouttest::NewHandWorkedFont();
        DynamicFontTextureHooks hooks = m_Saved;
        hooks.builtinFont = [] { return s_SweepFont; };
        SetDynamicFontTextureHooks(hooks);
    }
    void TearDown() override
    {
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
        GUITexture& texture = scene.MakeDetached<GUITexture>();
        ovrintest::ReadObject(texture, bytes);
        texture.RefreshPropertySheet();
        texture.GetScreenRect(Rectf(0, 0, 100, 100));
        texture.RenderGUIElement(Rectf(0, 0, 100, 100));
        ASSERT_FALSE(ovrintest::WriteObject(texture).empty()) << what;
        Object::DeleteObject(&texture);
    });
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
    good.SetText("<b>AV</b>\tW\nB");
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        TextMesh& mesh = scene.MakeDetached<TextMesh>();
        ovrintest::ReadObject(mesh, bytes);
        mesh.RebuildMesh();
        mesh.GetOrCreateMesh()->GetBounds();
        ASSERT_FALSE(ovrintest::WriteObject(mesh).empty()) << what;
        Object::DeleteObject(&mesh);
        TextMeshGenerator::Flush();
    });
}
