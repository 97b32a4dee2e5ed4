#pragma once
// What the engine's platform-neutral code asks about the device, forwarded from the shell's device
// model and identifier, and the few answers of this machine's own.

#include <string>

const char* GetDeviceModelName();
int GetDeviceGeneration();
const char* GetDeviceUniqueIdentifier();
const char* GetOperatingSystemName();
const char* GetOperatingSystemVersion();
// "<name> <version>".
std::string GetOperatingSystemString();
// The machine's architecture name, or "UNKNOWN".
const char* GetProcessorArchitectureName();
// Physical memory in megabytes (rounded down), cached after the first answer above 0; 0 when the
// machine cannot tell (the next call asks again).
int GetPhysicalMemoryMB();
// Whether the shell's system level is not below low and below high.
bool IsSystemVersionInRange(const char* low, const char* high);
bool IsSystemVersionInRange(const std::string& version, const char* low, const char* high);
