// Every damaged form of a stored rect transform and canvas group reads, repairs, answers and writes
// again without a crash or a leak.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/UICanvas/RectTransformUtility.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class UICanvasStoredFormSweep : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    ovrintest::LogCapture log;
    ovrintest::TestScene scene;
};

TEST_F(UICanvasStoredFormSweep, EveryDamagedRectTransformReadsAndAnswersCleanly)
{
    GameObject& parentObject = scene.MakeGameObject("parent", false);
    RectTransform& parent = scene.AddComponent<RectTransform>(parentObject);
    parentObject.Activate();
    // Detached, so that the stored form names no game object; damage may make it name one.
    RectTransform& good = scene.MakeDetached<RectTransform>();
    good.SetParent(&parent, kLocalPositionStays);
    good.SetAnchorMin(Vector2f(0.1f, 0.2f));
    good.SetAnchorMax(Vector2f(0.9f, 0.8f));
    good.SetSizeDelta(Vector2f(-4, 6));
    good.SetPivot(Vector2f(0.3f, 0.7f));
    good.SetAnchoredPosition(Vector2f(2, -3));
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        RectTransform& rect = scene.MakeDetached<RectTransform>();
        ovrintest::ReadObject(rect, bytes);
        rect.CheckConsistency();
        rect.AfterLoad(0);
        const Rectf r = rect.GetRect();
        (void)RectangleContainsScreenPoint(&rect, Vector2f(1, 2), nullptr);
        const CanvasPixelGrid grid{false, 1.0f, &parent};
        (void)PixelAdjustRect(&rect, &grid);
        rect.SetSizeDelta(Vector2f(r.width, 1));
        ASSERT_FALSE(ovrintest::WriteObject(rect).empty()) << what;
        // A rect transform cannot be destroyed on its own while attached: detach it first.
        if (GameObject* owner = rect.GetGameObjectPtr())
        {
            const int index = owner->GetComponentIndex(&rect);
            if (index >= 0)
                owner->RemoveComponentAtIndex(index);
            rect.SetGameObjectInternal(nullptr);
        }
        DestroyObjectImmediate(&rect);
    });
}

TEST_F(UICanvasStoredFormSweep, EveryDamagedCanvasGroupReadsAndKeepsItsAlphaInRange)
{
    GameObject& holder = scene.MakeActive("holder");
    scene.MakeActive("child", &holder);
    CanvasGroup& good = scene.AddComponent<CanvasGroup>(holder);
    good.SetEnabled(false);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        // Read as a load reads, detached: the repair attaches it to the game object it names.
        CanvasGroup& group = scene.MakeDetached<CanvasGroup>();
        ovrintest::ReadObject(group, bytes);
        group.CheckConsistency();
        group.AfterLoad(0);
        ASSERT_TRUE(group.GetAlpha() >= 0.0f && group.GetAlpha() <= 1.0f) << what;
        const float product = MultiplyCanvasGroupAlphas(holder.FindTransform(), nullptr);
        ASSERT_TRUE(product >= 0.0f && product <= 1.0f) << what;
        ASSERT_FALSE(ovrintest::WriteObject(group).empty()) << what;
        DestroyObjectImmediate(&group);
    });
    DestroyObjectImmediate(&good);
}
}
