// The engine's screenshot of a frame the player renders holds the frame's overlay canvases: the
// render step draws them before the present reads the framebuffer into the requested PNG file,
// which is clean under pngcheck and matches the raw GL scene under ImageMagick's compare.

#include "Runtime/IOSPlatform/ScreenShot.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "tests/Support/LogCapture.h"
#include "tests/UICanvas/CanvasPixelTest.h"

#include <gtest/gtest.h>

namespace
{
using canvastest::CanvasPixelTest;
using ovrintest::kSceneSize;

// A green right half and a red top-left quarter: a file whose rows ran bottom first would differ.
TEST_F(CanvasPixelTest, ScreenShotOfTheRenderedFrameHoldsItsOverlays)
{
    // The player's start-up installed the canvas manager's points of the frame.
    ASSERT_NE(GetPlayerLoopModuleHooks().CanvasOverlayRender, nullptr);
    Canvas& canvas = m_Tree->MakeCanvas("overlay");
    m_Tree->MakeQuad("right", *canvas.GetGameObjectPtr(), &UIMaterial(), 0, -8, 8, 8, ColorRGBA32(0, 255, 128, 255));
    m_Tree->MakeQuad("corner", *canvas.GetGameObjectPtr(), &UIMaterial(), -8, 0, 0, 8, ColorRGBA32(255, 0, 0, 255));

    ClearTo(0, 0, 0);
    m_Device->InvalidateState();
    GetPlayerLoopModuleHooks().CanvasUpdateRectTransforms();
    RenderPlayerFrame(false);
    const std::string path = m_Folder.File("screenshot.png");
    RequestScreenShot(path);
    CaptureScreenShotNow(kSceneSize, kSceneSize);
    EXPECT_FALSE(IsScreenShotRequested());
    ExpectFileMatches(path,
                      {{0.0f, 1.0f, {0.0f, 1.0f, 128.0f / 255.0f, 1.0f}}, {-1.0f, 0.0f, {1, 0, 0, 1}, 0.0f, 1.0f}},
                      "screenshot");
}

// A file that cannot be written is an error of the capture, and the request is used up all the same.
TEST_F(CanvasPixelTest, AScreenShotThatCannotBeWrittenIsReportedAsAFailedCapture)
{
    ClearTo(0, 0, 0);
    ovrintest::LogCapture log;
    RequestScreenShot(m_Folder.File("missing/screenshot.png"));
    CaptureScreenShotNow(kSceneSize, kSceneSize);
    EXPECT_FALSE(IsScreenShotRequested());
    EXPECT_EQ(log.CountMessagesContaining("Failed to capture screen shot: "), 1u);
}
}
