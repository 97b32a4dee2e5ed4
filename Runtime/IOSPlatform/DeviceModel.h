#pragma once
// Which device the engine runs on: system name and version, the machine identifier with its
// device generation and screen density, the resolution of the target-resolution presets, and the
// permission for camera and microphone capture. Computed once and cached. On this machine the
// identifier is the kernel's machine name unless OVRIN_DEVICE_MODEL names a device (tests and
// installs choose the device the content was made for).

#include <string>

const char* OvrinSystemName();
const char* OvrinSystemVersion();
const char* OvrinDeviceModel();
int OvrinDeviceGeneration();
// -1.0 for an unknown generation (not cached, recomputed every call).
float OvrinScreenDPI();
// The resolution the player settings' target-resolution preset asks for, from the main screen's
// pixel size.
void GetResolutionForPreset(int& width, int& height);
// Kind 1 video, 2 audio: 0 not asked yet, 1 allowed, 2 not allowed or unknown.
int OvrinMediaAuthorizationStatus(int kind);

// The generation number of a machine identifier ("iPhone5,2" gives 13).
int DeviceGenerationFromMachine(const char* machine);
int ScreenDPIForGeneration(int generation);
// The preset's resolution for a screen size on a generation.
void ResolutionForPreset(int preset, int generation, int screenWidth, int screenHeight, int& width, int& height);

// The shell's feature level, compared like a system version ("8.2"); ignores the kernel's version.
const char* OvrinShellSystemLevel();
// Numeric comparison part by part: "8.1" is above "8.0.2", "10.0" above "9.3".
int CompareSystemVersions(const std::string& a, const std::string& b);

// Forgets the cached answers and uses this identifier (empty: the machine's own) and level.
void SetDeviceModelForTests(const std::string& machine, const std::string& systemLevel = "8.2");
