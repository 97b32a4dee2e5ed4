#pragma once
// The cameras a webcam texture can open, as the shell's camera capture lists them: each with a name
// made unique among those listed before it and its facing, and the shell's capture controllers the
// texture runs. The shell installs these at start-up (InstallShellHooks); until then, and on this
// machine without a capture service, there is no camera.

#include <cstdint>
#include <string>
#include <vector>

struct WebCamCaptureRecord;

struct WebCamCaptureHooks
{
    // Calls back once per camera in the platform's order with its localized name (UTF-8) and 1 when
    // it faces the user.
    void (*listDevices)(void* userData, void (*callback)(void* userData, const char* name, int frontFacing));
    // A controller for the camera at the index that hands each frame to the record
    // (BaseVideoTexture::AttachNativeTexture, on the main thread); null when none can be made.
    void* (*create)(int deviceIndex, int width, int height, int frameRate, WebCamCaptureRecord* record);
    void (*start)(void* controller);
    void (*pause)(void* controller);
    // Stops the capture and frees the controller.
    void (*stop)(void* controller);
    void (*frameSize)(void* controller, int* width, int* height);
    // The last frame, width x height 32-bit BGRA pixels, rows bottom first.
    void (*readToMemory)(void* controller, void* destination, int width, int height);
    int (*videoRotationDegrees)(void* controller);
    bool (*isFlipped)(void* controller);
    // The platform's texture cache is there, so a webcam texture may be left unreadable.
    bool (*textureCacheAvailable)();
    // The rendering API chosen at start-up (4: Metal).
    int (*selectedRenderingAPI)();
};

WebCamCaptureHooks& GetWebCamCaptureHooks();

// Bit 0 of m_Flags: the camera faces the user.
const int32_t kWebCamFrontFacing = 1;

struct WebCamDevice
{
    std::string m_Name;
    int32_t m_Flags;
};

// The name followed by " 1", " 2", ... until no listed camera has it; the suffixes accumulate, so a
// third "Cam" beside "Cam" and "Cam 1" becomes "Cam 1 2".
std::string MakeWebCamDeviceNameUnique(const std::vector<WebCamDevice>& devices, const std::string& name);
void AddWebCamDevice(std::vector<WebCamDevice>& devices, const char* name, bool frontFacing);
// Every camera the shell lists, in its order.
std::vector<WebCamDevice> EnumerateWebCamDevices();
// The index of the first camera of exactly that name, or for an empty name the first camera; -1
// with the logged error when there is none.
int FindWebCamDeviceIndex(const std::string& name);
