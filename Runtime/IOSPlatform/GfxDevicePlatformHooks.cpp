#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"

#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/System/MD5.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ShellHooks.h"

namespace
{
GLESContext* s_MainRenderingContext = nullptr;
GLESContext* s_MainDisplayContext = nullptr;

GLESContext* FetchMainDisplayContext()
{
    ShellHooks& hooks = GetShellHooks();
    if (hooks.mainDisplayContext == nullptr)
        return nullptr;
    GLESContext* context = hooks.mainDisplayContext();
    return context != nullptr ? context : hooks.mainDisplayContext();
}
}

bool InitRenderingSurfaceForDevice(int)
{
    ShellHooks& hooks = GetShellHooks();
    s_MainRenderingContext = hooks.mainGLContext != nullptr ? hooks.mainGLContext() : nullptr;
    int width = 0, height = 0;
    if (hooks.initMainDisplayRendering != nullptr)
        hooks.initMainDisplayRendering(&width, &height);
    s_MainDisplayContext = FetchMainDisplayContext();
    SetCurrentGLESContext(s_MainDisplayContext);
    return s_MainRenderingContext != nullptr;
}

bool PlatformReturnsTrue()
{
    return true;
}

bool PlatformClearFlagReturnsTrue(bool* needsReset)
{
    const bool lost = TakeGLESContextLostFlag();
    if (needsReset != nullptr)
        *needsReset = lost;
    return true;
}

void MakeMainGLContextCurrent()
{
    if (s_MainDisplayContext == nullptr)
        s_MainDisplayContext = FetchMainDisplayContext();
    SetCurrentGLESContext(s_MainDisplayContext);
}

void GLES2MakeContextCurrent()
{
    MakeMainGLContextCurrent();
}

void GLES3MakeContextCurrent()
{
    MakeMainGLContextCurrent();
}

void GLES2ClearCurrentContext()
{
    SetCurrentGLESContext(nullptr);
}

void GLES3ClearCurrentContext()
{
    SetCurrentGLESContext(nullptr);
}

int PlatformPassThrough(int value)
{
    return value;
}

PlatformDictionary HeaderMapToDictionary(const std::map<std::string, std::string>& headers)
{
    PlatformDictionary dictionary;
    for (const auto& [key, value] : headers)
        dictionary[NSStringFromStdString(key)] = NSStringFromStdString(value);
    return dictionary;
}

int ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
    ComputeMD5Digest(data, length, digest);
    return 1;
}

void InstallGfxDevicePlatformHooks()
{
    s_MainRenderingContext = s_MainDisplayContext = nullptr;
    SetGfxDevicePlatformHooks({InitRenderingSurfaceForDevice, PresentFrameWithStats, MakeMainGLContextCurrent,
                               GLES2ClearCurrentContext, PlatformClearFlagReturnsTrue});
    // Every device presents through the same hook, whichever rendering API the shell selected.
    GetMetalPlatformHooks().presentFrameWithStats = PresentFrameWithStats;
}
