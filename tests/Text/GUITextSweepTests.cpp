/*
 * Stores one GUIText as bytes, then feeds damaged variants of those bytes back into fresh objects.
 * Each variant goes through the same path: read, ask for font and rectangle, write again, delete.
 * Nothing checks which values survive the damage, only that the answers are usable and that the
 * rewrite yields bytes.
 */
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Text/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Every damaged form of a stored GUIText reads, answers its screen rectangle and font, and writes
// again without a crash or a leak.
class GUITextStoredFormSweep : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    ovrintest::LogCapture log;
};

TEST_F(GUITextStoredFormSweep, EveryDamagedFormReadsAndAnswersCleanly)
{
    ovrintest::TestScene scene;
    Font* font = layouttest::NewHandWorkedFont();
    GUIText& good = scene.AddComponent<GUIText>(scene.MakeActive("text"));
    good.SetText("<b>AV</b>\tW");
    good.SetFont(font);
    good.SetAnchor(4);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        GUIText& text = scene.MakeDetached<GUIText>();
        ovrintest::ReadObject(text, bytes);
        text.GetFontAndMaterial();
        const Rectf rect = text.GetScreenRect(Rectf(0, 0, 100, 100));
        // A non-finite x passes only together with a width of exactly zero.
        ASSERT_TRUE(std::isfinite(rect.x) || rect.width == 0.0f) << what;
        std::vector<uint8_t> rewritten = ovrintest::WriteObject(text);
        ASSERT_FALSE(rewritten.empty()) << what;
        Object::DeleteObject(&text);
        TextMeshGenerator::Flush();
    });
    // Deleted after the sweep, because a form whose font reference survived may still use it.
    Object::DeleteObject(font);
}
