/*
 * Keeps the process's device pointers and render thread id in one file-local record, and makes the
 * player's device through a table of installed creators. Creation maps the rendering interface to
 * a renderer kind, looks that kind up in the table and stores the result as the current device, so
 * a creator must be installed first. The real device is registered separately, and RealGfxDevice
 * falls back to the current device while none is registered.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Platform/System/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"

#include <thread>

namespace
{
struct GfxDeviceGlobals
{
    GfxDevice* currentDevice = nullptr;
    GfxDevice* realDevice = nullptr;
    // A default id matches no running thread, so IsGfxRenderThread is false everywhere until
    // SetGfxRenderThreadId has run.
    std::thread::id renderThreadID;
    int clientMode = 0;
};
GfxDeviceGlobals s_Globals;
int s_ThreadingMode = 0;

struct CreatorSlot
{
    int rendererKind;
    GfxDeviceCreator creator;
};
CreatorSlot s_Creators[] = {{kRendererGLES20, nullptr}, {kRendererGLES30, nullptr}, {kRendererMetal, nullptr}};
}

int RendererKindForRenderingAPI(int renderingAPI)
{
    switch (renderingAPI)
    {
    case kRenderingAPIGLES20:
        return kRendererGLES20;
    case kRenderingAPIGLES30:
        return kRendererGLES30;
    case kRenderingAPIMetal:
        return kRendererMetal;
    default:
        return kRendererUnknown;
    }
}

// A kind without a slot, such as kRendererGLES20Desktop, is ignored. A second call for the same
// kind replaces its creator, and null removes it.
void SetGfxDeviceCreator(int rendererKind, GfxDeviceCreator creator)
{
    for (CreatorSlot& slot : s_Creators)
        if (slot.rendererKind == rendererKind)
            slot.creator = creator;
}

GfxDevice* CreateRealGfxDevice(int rendererKind, bool option)
{
    for (const CreatorSlot& slot : s_Creators)
        if (slot.rendererKind == rendererKind && slot.creator != nullptr)
            return slot.creator(option);
    return nullptr;
}

// Mode 1 forces threading and mode 2 forbids it; any other value needs both an interactive run and
// more than one processor.
bool ShouldUseThreadedGfxDevice(int threadingMode, bool interactive, int processorCount)
{
    if (threadingMode == 1)
        return true;
    return threadingMode != 2 && interactive && processorCount > 1;
}

bool CreateGfxDeviceForPlayer(int renderingAPI)
{
    // The threading mode is reset before it is read: the player always draws on the real device.
    s_ThreadingMode = 0;
    int mode = s_ThreadingMode;
    bool threaded = ShouldUseThreadedGfxDevice(mode, IsInteractiveRun(), GetProcessorCount());
    int kind = RendererKindForRenderingAPI(renderingAPI);
    const int kDirectRealDevice = 4;
    int flags = (threaded ? 1 : 0) | kDirectRealDevice;
    // flags is 4 or 5 here, so the bit of value 2 is clear and the creator receives false whatever
    // threaded says.
    GfxDevice* device = CreateRealGfxDevice(kind, (flags & 2) != 0);
    SetCurrentGfxDevice(device);
    return device != nullptr;
}

GfxDevice* CurrentGfxDevice()
{
    return s_Globals.currentDevice;
}

int CurrentRendererKind()
{
    return s_Globals.currentDevice != nullptr ? s_Globals.currentDevice->GetRenderer() : kRendererUnknown;
}

GfxDevice* GfxDeviceGlobal()
{
    return s_Globals.currentDevice;
}

bool IsGfxDeviceCreated()
{
    return s_Globals.currentDevice != nullptr;
}

void SetCurrentGfxDevice(GfxDevice* device)
{
    s_Globals.currentDevice = device;
}

GfxDevice* RealGfxDevice()
{
    return s_Globals.realDevice != nullptr ? s_Globals.realDevice : s_Globals.currentDevice;
}

GfxDevice* GetRealGfxDeviceForResources()
{
    return RealGfxDevice();
}

GfxDevice* RegisteredRealGfxDevice()
{
    return s_Globals.realDevice;
}

// The calling thread is recorded as the render thread, even when device is null, so the choice of
// calling thread matters.
void SetRealGfxDevice(GfxDevice* device)
{
    s_Globals.realDevice = device;
    SetGfxRenderThreadId();
}

void SetGfxRenderThreadId()
{
    s_Globals.renderThreadID = std::this_thread::get_id();
}

bool IsGfxRenderThread()
{
    return s_Globals.renderThreadID == std::this_thread::get_id();
}

void DestroyRealGfxDevice()
{
    if (s_Globals.realDevice == nullptr)
        return;
    delete s_Globals.realDevice;
    // Cleared so that a second call returns early rather than deleting twice.
    s_Globals.realDevice = nullptr;
}

void SetGfxDeviceRendererValue(int clientMode)
{
    s_Globals.clientMode = clientMode;
}

int GetGfxDeviceRendererValue()
{
    return s_Globals.clientMode;
}
