// The graphics resource reload: each area sets its own part of the hooks without clearing the
// others', and the parts run in their order.

#include "Runtime/GfxDevice/GraphicsResources.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_ReloadCalls;

TEST(GraphicsResourceReload, EachPartIsSetAloneAndRunsInItsOrder)
{
    SetGraphicsResourceReloadHooks({});
    SetRecreateAllGpuProgramsHook([] { g_ReloadCalls += "programs "; });
    SetReleaseAllRenderTexturesHook([] {
        g_ReloadCalls += "render-textures ";
        return false;
    });
    SetReuploadAllTexturesHook([] { g_ReloadCalls += "textures "; });
    g_ReloadCalls.clear();
    EXPECT_FALSE(ReloadGraphicsResources(kReloadAllGraphicsResources)) << "the render textures' answer";
    EXPECT_EQ(g_ReloadCalls, "textures programs render-textures ");

    g_ReloadCalls.clear();
    SetReuploadAllTexturesHook(nullptr);
    EXPECT_TRUE(ReloadGraphicsResources(kReloadTextures | kReloadGpuPrograms));
    EXPECT_EQ(g_ReloadCalls, "programs ") << "the other parts stay";
    SetGraphicsResourceReloadHooks({});
}
}
