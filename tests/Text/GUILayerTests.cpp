#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ASSERT_NE(GetGUIElementList(), nullptr) << "the GUILayer class makes the list at start-up";
        GetGUIElementList()->ApplyPendingCommands();
    }
    bool Listed(const Object& object) const { return GetGUIElementList()->elements.count(object.GetInstanceID()) != 0; }
};
} // namespace

// Membership changes wait for the next GUI layer render; hit tests meanwhile see the list as it was.
TEST_F(GUILayerTest, ElementsJoinAndLeaveAtTheNextRender)
{
    ovrintest::TestScene scene;
    GameObject& cameraObject = scene.MakeActive("camera");
    scene.AddComponent<Camera>(cameraObject);
    GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
    GameObject& textObject = scene.MakeActive("text");
    GUIText& text = scene.AddComponent<GUIText>(textObject);
    EXPECT_FALSE(Listed(text)) << "queued, not yet applied";
    layer.RenderGUIElements();
    EXPECT_TRUE(Listed(text));
    text.SetEnabled(false);
    EXPECT_TRUE(Listed(text)) << "still listed until the next render";
    layer.RenderGUIElements();
    EXPECT_FALSE(Listed(text));

    text.SetEnabled(true);
    text.SetEnabled(false);
    layer.RenderGUIElements();
    EXPECT_FALSE(Listed(text)) << "added and removed before a render";
}

TEST_F(GUILayerTest, HitTestNeedsACameraAndAPointInsideItsViewport)
{
    ovrintest::TestScene scene;
    GameObject& bare = scene.MakeActive("no camera");
    GUILayer& alone = scene.AddComponent<GUILayer>(bare);
    EXPECT_EQ(alone.HitTest(Vector2f(1, 1)), nullptr);
    GameObject& cameraObject = scene.MakeActive("camera");
    Camera& camera = scene.AddComponent<Camera>(cameraObject);
    GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
    const Rectf pixels = camera.ComputePixelRect(true);
    EXPECT_EQ(layer.HitTest(Vector2f(pixels.width, 1)), nullptr) << "viewport x of exactly 1";
    EXPECT_EQ(layer.HitTest(Vector2f(-1, 1)), nullptr);
}
