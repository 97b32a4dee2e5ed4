// The player's start-up puts the rendering's five steps into the frame (their places in the frame
// are AFrameRunsEveryStepInItsPlace's), the screen answers whether cameras render in stereo, and
// the shell's surface sets the render manager's window.

#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RenderingStepsTest, TheStartUpInstallsTheRenderingFrameSteps)
{
    ovrintest::StartEngineForTests();
    const PlayerLoopEngineSteps saved = GetPlayerLoopEngineSteps();
    GetPlayerLoopEngineSteps() = {};
    InstallRenderingFrameSteps();
    const PlayerLoopEngineSteps& steps = GetPlayerLoopEngineSteps();
    EXPECT_EQ(steps.RendererSceneApplyPendingChanges, &RendererSceneApplyPendingChanges);
    EXPECT_EQ(steps.UpdateAllRenderers, &UpdateAllRenderers);
    EXPECT_EQ(steps.RenderOffscreenCameras, &RenderOffscreenCameras);
    EXPECT_EQ(steps.RenderCameras, &RenderCameras);
    EXPECT_EQ(steps.IntermediateRenderersClear, &IntermediateRenderersClear);
    // The quality settings reach the LOD group manager.
    ASSERT_NE(GetQualitySettingsTargets().SetLODBias, nullptr);
    GetQualitySettingsTargets().SetLODBias(2.5f);
    EXPECT_FLOAT_EQ(LODGroupManagerInstance().GetLODBias(), 2.5f);
    GetQualitySettingsTargets().SetLODBias(1.0f);
    // The camera's stereo answer is the screen manager's.
    struct StereoScreen : ScreenManager
    {
        bool IsStereoscopic() const override { return true; }
    };
    InitScreenManager(std::make_unique<StereoScreen>());
    EXPECT_TRUE(RenderingIsStereoscopic());
    InitScreenManager();
    EXPECT_FALSE(RenderingIsStereoscopic());
    GetPlayerLoopEngineSteps() = saved;
}
