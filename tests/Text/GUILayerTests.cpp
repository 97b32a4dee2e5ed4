/*
 * Checks when GUI elements join and leave the shared list behind GetGUIElementList(), and how a
 * GUIText is stored, finds its font and measures itself. Enabling or disabling an element only
 * queues a change, so the tests ask Listed() before and after a layer or camera render to see when
 * it lands. The list outlives a single test, so the base fixture first applies whatever is still
 * queued. The text fixture builds on that with its own font and puts back the global font hooks
 * afterwards.
 */
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Text/LayoutTestFont.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace layouttest;

namespace
{
class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        ASSERT_NE(GetGUIElementList(), nullptr) << "the GUILayer class makes the list at start-up";
        // Changes still queued from an earlier test are applied here, so a render inside the test
        // applies only what that test queued.
        GetGUIElementList()->ApplyPendingCommands();
    }
    // Looks the instance ID up in the applied set, so an element that is queued but not yet
    // applied reads as absent.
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

    // Both changes wait in the queue together and one render must settle them in the order they
    // were made. Applied the other way round, the text would end up listed.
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
    // This object has a layer but no Camera, so there is no viewport to place the point in and the
    // answer must be null.
    EXPECT_EQ(alone.HitTest(Vector2f(1, 1)), nullptr);
    GameObject& cameraObject = scene.MakeActive("camera");
    Camera& camera = scene.AddComponent<Camera>(cameraObject);
    GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
    // The right edge is exclusive: in a viewport W pixels wide that starts at 0, x = W maps to W /
    // W = 1, which is already outside. The second point lies one pixel beyond the left edge.
    const Rectf pixels = camera.ComputePixelRect(true);
    EXPECT_EQ(layer.HitTest(Vector2f(pixels.width, 1)), nullptr) << "viewport x of exactly 1";
    EXPECT_EQ(layer.HitTest(Vector2f(-1, 1)), nullptr);
}

// A camera's render ends with its enabled GUI layer (which applies the queued membership), unless
// the layer is disabled or the render sends no messages.
TEST_F(GUILayerTest, ACameraRenderDrawsItsEnabledGUILayerLast)
{
    ovrintest::FakeGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    // The fake device stays current for as long as the scene lives. The inner block destroys the
    // scene before the previous device is put back.
    SetCurrentGfxDevice(&device);
    {
        ovrintest::TestScene scene;
        GameObject& cameraObject = scene.MakeActive("camera");
        Camera& camera = scene.AddComponent<Camera>(cameraObject);
        GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
        // Culling fills a new result for each call, so the three renders below differ only in
        // their flags and in whether the layer is enabled.
        auto render = [&](int flags) {
            CameraCullResults results;
            CameraCull(camera, CullFlagsForCamera(camera), results);
            CameraRender(camera, results, flags);
        };
        GameObject& first = scene.MakeActive("first");
        GUIText& shown = scene.AddComponent<GUIText>(first);
        // The two renders that must leave the text queued come first. Once a render has applied
        // the queue the text stays listed, so the positive case has to be last.
        render(kRenderFlagNoMessages);
        EXPECT_FALSE(Listed(shown)) << "no GUI layer without messages";
        layer.SetEnabled(false);
        render(0);
        EXPECT_FALSE(Listed(shown)) << "a disabled layer draws nothing";
        layer.SetEnabled(true);
        render(0);
        EXPECT_TRUE(Listed(shown));
    }
    SetCurrentGfxDevice(previous);
}

namespace
{
class GUITextTest : public GUILayerTest
{
protected:
    void SetUp() override
    {
        // The base set-up starts the engine, which has to happen before the font and material
        // objects are created.
        GUILayerTest::SetUp();
        font = NewHandWorkedFont();
        font->SetMaterial(CreateObjectFromCode<Material>());
        saved = GetDynamicFontTextureHooks();
    }
    // The hooks go back first, so a font provider installed by a test cannot hand out the font
    // after it is deleted. The material is reached through the font, so it has to be deleted
    // before the font is.
    void TearDown() override
    {
        SetDynamicFontTextureHooks(saved);
        TextMeshGenerator::Flush();
        Object::DeleteObject(font->GetMaterial().Resolve());
        Object::DeleteObject(font);
    }
    Font* font = nullptr;
    DynamicFontTextureHooks saved;
    ovrintest::LogCapture log;
};
} // namespace

// Stored as: Behaviour, text (length, bytes, padding), anchor, alignment, pixel offset, line spacing,
// tab size, font, material, size, style, colour, pixel correct, rich text; nothing pads the end.
TEST_F(GUITextTest, StoredFormIsInItsFixedOrder)
{
    ovrintest::TestScene scene;
    GUIText& text = scene.MakeDetached<GUIText>();
    text.SetText("ab");
    text.SetAnchor(7);
    text.SetAlignment(2);
    text.SetPixelOffset(Vector2f(1.5f, -2));
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(text);
    // A stored GUILayer serves as the measure of the Behaviour part: its length is where the
    // text's own fields begin.
    const std::vector<uint8_t> behaviour = ovrintest::WriteObject(scene.MakeDetached<GUILayer>());
    const size_t b = behaviour.size();
    // The text's own fields take 58 bytes: 8 for the text (4 length, 2 characters, 2 padding), 4
    // for anchor and alignment at 16 bits each, 8 for the pixel offset, 8 for line spacing and tab
    // size, 16 for font and material, 8 for size and style, 4 for the colour and 2 for the flags.
    ASSERT_EQ(bytes.size(), b + 8 + 4 + 8 + 8 + 16 + 8 + 4 + 2);
    auto at = [&](size_t offset, auto value) {
        // Copying the bytes out avoids a misaligned read, since b + offset need not suit the type
        // asked for.
        decltype(value) stored;
        std::memcpy(&stored, bytes.data() + b + offset, sizeof(stored));
        return stored;
    };
    EXPECT_EQ(at(0, int32_t()), 2);
    EXPECT_EQ(bytes[b + 4], 'a');
    EXPECT_EQ(at(8, int16_t()), 7) << "the anchor before the alignment";
    EXPECT_EQ(at(10, int16_t()), 2);
    EXPECT_EQ(at(12, float()), 1.5f);
    EXPECT_EQ(at(20, float()), 1.0f) << "line spacing";
    EXPECT_EQ(at(24, float()), 4.0f) << "tab size";
    EXPECT_EQ(at(52, uint32_t()), 0xFFFFFFFFu) << "opaque white";
    EXPECT_EQ(bytes[b + 56], 1) << "pixel correct";
    EXPECT_EQ(bytes[b + 57], 1) << "rich text";
    GUIText& copy = scene.MakeDetached<GUIText>();
    ovrintest::ReadObject(copy, bytes);
    EXPECT_EQ(ovrintest::WriteObject(copy), bytes);
}

TEST_F(GUITextTest, MissingDefaultFontIsLoggedOnceUntilItLoads)
{
    // Empty hooks leave no provider for the built-in font, and this text has no font of its own,
    // so each measurement has to cope without one.
    SetDynamicFontTextureHooks(DynamicFontTextureHooks{});
    ovrintest::TestScene scene;
    GUIText& text = scene.AddComponent<GUIText>(scene.MakeActive("text"));
    text.SetText("A");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(text.GetScreenRect(Rectf()).width, 0.0f);
    EXPECT_EQ(log.CountMessagesContaining("Couldn't load default font!"), 1u);
    // A static can be read by a lambda without captures, which is how the hook reaches the
    // fixture's font.
    static Font* s_Font;
    s_Font = font;
    DynamicFontTextureHooks hooks;
    hooks.builtinFont = [] { return s_Font; };
    SetDynamicFontTextureHooks(hooks);
    EXPECT_EQ(text.GetFontAndMaterial().first, font);
    EXPECT_EQ(text.GetFontAndMaterial().second, font->GetMaterial().Resolve());
}

TEST_F(GUITextTest, PixelCorrectScreenRectangleByAnchor)
{
    ovrintest::TestScene scene;
    GameObject& object = scene.MakeActive("text");
    GUIText& text = scene.AddComponent<GUIText>(object);
    text.SetFont(font);
    text.SetText("AV");
    const Rectf window = RenderManagerInstance().GetWindowRect();
    // "AV" measures 13 by 12 in this font. An upper-left anchor at y = 0 makes the text hang
    // downwards, so the rectangle starts at y = -12.
    EXPECT_EQ(text.GetScreenRect(Rectf()), Rectf(0, -12, 13, 12)) << "upper left at the origin";
    text.SetAnchor(8);
    // Position x = 1 is the window's right edge, and anchor 8 puts the text's lower right corner
    // there. The rectangle therefore starts 13 pixels in from that edge and at y = 0.
    object.QueryComponent<Transform>()->SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(text.GetScreenRect(Rectf()), Rectf(window.width - 13, 0, 13, 12));
    // Empty text yields the zero rectangle, not an empty one at the anchor, which would still sit
    // at the right edge.
    text.SetText("");
    EXPECT_EQ(text.GetScreenRect(Rectf()), Rectf(0, 0, 0, 0));
}
