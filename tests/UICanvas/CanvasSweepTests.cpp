// Every damaged form of a stored canvas reads, is checked, woken on a live game object and drawn,
// and writes again without a crash or a leak; the scale a stored canvas keeps stays usable.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/RenderManager.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/LogCapture.h"
#include "tests/UICanvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using CanvasStoredFormSweep = canvastest::CanvasTest;

TEST_F(CanvasStoredFormSweep, EveryDamagedFormReadsWakesDrawsAndWritesCleanly)
{
    ovrintest::LogCapture log;
    // Stored without a game object, so that no damaged form names one the test's canvases are not on.
    Canvas& good = scene.MakeDetached<Canvas>();
    good.SetRenderMode(kRenderModeScreenSpaceOverlay);
    good.SetPlaneDistance(42.0f);
    good.SetSortingOrder(-3);
    good.SetOverrideSorting(true);
    good.SetPixelPerfect(true);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ASSERT_FALSE(stored.empty());
    Material& material = MakeMaterial();
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        GameObject& holder = scene.MakeGameObject("holder", false);
        scene.AddComponent<RectTransform>(holder);
        Canvas& canvas = scene.MakeDetached<Canvas>();
        ovrintest::ReadObject(canvas, bytes);
        holder.AddComponentInternal(canvas);
        canvas.CheckConsistency();
        holder.Activate();
        canvas.AfterLoad(0);
        MakeQuad("quad", holder, &material, 0, 0, 10, 10);
        canvas.UpdateCanvasRectTransform(true);
        uint16_t order = 0;
        if (canvas.GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
            canvas.DrawOverlayCanvas();
        else
            canvas.Draw(nullptr, order);
        ASSERT_TRUE(canvas.GetScaleFactor() >= 0.001f) << what;
        ASSERT_FALSE(ovrintest::WriteObject(canvas).empty()) << what;
        DestroyObjectImmediate(&holder);
    });
    IntermediateRenderersClear();
}
}
