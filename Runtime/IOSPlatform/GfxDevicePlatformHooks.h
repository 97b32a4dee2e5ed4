#pragma once
// What the engine's OpenGL ES devices ask of the platform: surface set-up at device creation,
// state checks that always pass, taking the main display's context onto the calling thread or
// giving it up; and two helpers of the web code: header maps as platform dictionaries, MD5.

#include "Runtime/IOSPlatform/DeviceIdentifier.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The device's creation hook: the main display's rendering is set up and its context made
// current; true when the shell has a main rendering context.
bool InitRenderingSurfaceForDevice(int api);
bool PlatformReturnsTrue();
// Writes false (no device reset needed) and reports success.
bool PlatformClearFlagReturnsTrue(bool* needsReset);
void MakeMainGLContextCurrent();
void GLES2MakeContextCurrent();
void GLES3MakeContextCurrent();
void GLES2ClearCurrentContext();
void GLES3ClearCurrentContext();
int PlatformPassThrough(int value);

using PlatformDictionary = std::map<PlatformString, PlatformString>;
PlatformDictionary HeaderMapToDictionary(const std::map<std::string, std::string>& headers);
// Writes the 16-byte digest; returns 1 for any length, 0 included.
int ComputeMD5(const void* data, size_t length, uint8_t digest[16]);

// Joins the device hooks and the present step to the graphics devices (OpenGL ES and Metal).
void InstallGfxDevicePlatformHooks();
