#pragma once
// The process-wide device: creation for the player, and the accessors through which all code
// finds it. Drawing code uses CurrentGfxDevice; code that needs the API object behind a resource
// uses RealGfxDevice, which is the same device when no threaded client exists.

class GfxDevice;

// Maps the rendering interface the platform chose (2, 3 or 4) to a renderer kind, creates that
// device directly and makes it the current device. False (current device null) for an interface
// no device serves.
bool CreateGfxDeviceForPlayer(int renderingAPI);
// Renderer kind 8, 11 or 16 from rendering interface 2, 3 or 4; 4 for any other.
int RendererKindForRenderingAPI(int renderingAPI);
// Null for a kind no device of this build serves.
GfxDevice* CreateRealGfxDevice(int rendererKind, bool option);

// A device maker per renderer kind; the device areas install theirs at start-up, tests a fake.
using GfxDeviceCreator = GfxDevice* (*)(bool option);
void SetGfxDeviceCreator(int rendererKind, GfxDeviceCreator creator);

GfxDevice* CurrentGfxDevice();
// The current device's renderer kind; 4 (unknown) in a process without one, the writer's, the
// tests' and benchmarks', which must keep every shader program rather than judge them against
// a renderer they do not have.
int CurrentRendererKind();
GfxDevice* GfxDeviceGlobal();
bool IsGfxDeviceCreated();
void SetCurrentGfxDevice(GfxDevice* device);
GfxDevice* RealGfxDevice();
GfxDevice* GetRealGfxDeviceForResources();
// The device SetRealGfxDevice registered, without RealGfxDevice's fallback to the current one.
GfxDevice* RegisteredRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetGfxRenderThreadId();
bool IsGfxRenderThread();
// Destroys the real device behind a client; nothing when there is none.
void DestroyRealGfxDevice();
void SetGfxDeviceRendererValue(int clientMode);
int GetGfxDeviceRendererValue();

// The threaded choice the factory computes (it still creates the device directly).
bool ShouldUseThreadedGfxDevice(int threadingMode, bool interactive, int processorCount);

