/*
 * Answers questions about the device from one cache that is filled at first use. The machine name
 * leads to a generation number, and that number to the screen density and the scale of the
 * resolution presets. Names and numbers that are not recognized give a general value, 0 or -1, not
 * an error.
 */
#include "Runtime/IOSPlatform/DeviceModel.h"

#include "Platform/Camera/CaptureService.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"

#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

namespace
{
struct DeviceCache
{
    std::string machine;
    std::string systemName;
    std::string systemVersion;
    std::string systemLevel = "8.2";
    bool filled = false;
    // 0 means not worked out yet or not recognized; either way the next call looks it up again.
    int generation = 0;
    float dpi = -1.0f;
};

DeviceCache s_Device;

DeviceCache& Device()
{
    if (!s_Device.filled)
    {
        utsname names{};
        uname(&names);
        const char* configured = std::getenv("OVRIN_DEVICE_MODEL");
        // A machine name set by SetDeviceModelForTests is kept. Otherwise a non-empty environment
        // variable goes before the name the system reports.
        if (s_Device.machine.empty())
            s_Device.machine = configured != nullptr && *configured != '\0' ? configured : names.machine;
        s_Device.systemName = names.sysname;
        s_Device.systemVersion = names.release;
        s_Device.filled = true;
    }
    return s_Device;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The caller must have checked the prefix. atoi stops at the first character that is not a digit,
// and gives 0 if there is none.
int NumberAfter(const char* machine, const char* prefix)
{
    return std::atoi(machine + std::strlen(prefix));
}
}

// Exact names and narrow prefixes come first, the family prefixes last. So "iPhone8,1" matches no
// listed model and gives 10001; testing "iPhone" earlier would hide the entries below it.
int DeviceGenerationFromMachine(const char* m)
{
    if (std::strcmp(m, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(m, "iPhone3,"))
        return 8;
    if (StartsWith(m, "iPhone4,"))
        return 11;
    if (StartsWith(m, "iPhone5,"))
        return NumberAfter(m, "iPhone5,") < 3 ? 13 : 17;
    if (StartsWith(m, "iPhone6,"))
        return 18;
    if (StartsWith(m, "iPhone7,2"))
        return 21;
    if (StartsWith(m, "iPhone7,1"))
        return 22;
    if (std::strcmp(m, "iPod1,1") == 0)
        return 4;
    if (std::strcmp(m, "iPod2,1") == 0)
        return 5;
    if (std::strcmp(m, "iPod3,1") == 0)
        return 6;
    if (std::strcmp(m, "iPod4,1") == 0)
        return 9;
    if (StartsWith(m, "iPod5,"))
        return 14;
    if (std::strcmp(m, "iPad1,1") == 0)
        return 7;
    if (StartsWith(m, "iPad2,"))
        return NumberAfter(m, "iPad2,") < 5 ? 10 : 15;
    if (StartsWith(m, "iPad3,"))
        return NumberAfter(m, "iPad3,") < 4 ? 12 : 16;
    if (StartsWith(m, "iPad4,"))
    {
        const int n = NumberAfter(m, "iPad4,");
        // 1 to 3 give 19, 4 to 6 give 20, and 7 and above give 23.
        return n < 4 ? 19 : (n >= 7 ? 23 : 20);
    }
    // "iPad5,1" and "iPad5,2" fall through to the general iPad value, 10002.
    if (StartsWith(m, "iPad5,") && NumberAfter(m, "iPad5,") >= 3)
        return 24;
    if (StartsWith(m, "iPhone"))
        return 10001;
    if (StartsWith(m, "iPad"))
        return 10002;
    if (StartsWith(m, "iPod"))
        return 10003;
    return 0;
}

// -1 for a generation without a known density, including 0.
int ScreenDPIForGeneration(int generation)
{
    switch (generation)
    {
    case 1: case 2: case 3: case 4: case 5: case 6: case 15:
        return 163;
    case 7: case 10:
        return 132;
    case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
        return 326;
    case 12: case 16: case 19: case 24: case 10002:
        return 264;
    case 22:
        return 401;
    default:
        return -1;
    }
}

void ResolutionForPreset(int preset, int generation, int screenWidth, int screenHeight, int& width, int& height)
{
    float factor = 1.0f;
    switch (preset)
    {
    case 3:
        // Generation 8 with a 640 x 960 screen gets 384 x 576.
        factor = generation == 8 ? 0.6f : (generation == 7 ? 0.5f : 0.75f);
        break;
    case 4:
        factor = generation == 8 ? 0.8f : (generation == 7 ? 0.75f : 1.0f);
        break;
    case 5:
        // The fixed presets ignore the screen and the generation.
        width = 320, height = 480;
        return;
    case 6:
        width = 640, height = 960;
        return;
    case 7:
        width = 768, height = 1024;
        return;
    default:
        break;
    }
    // The casts cut off fractions: 750 x 1334 at 0.75 gives 562 x 1000.
    width = static_cast<int>(static_cast<float>(screenWidth) * factor);
    height = static_cast<int>(static_cast<float>(screenHeight) * factor);
}

const char* OvrinSystemName()
{
    return Device().systemName.c_str();
}

const char* OvrinSystemVersion()
{
    return Device().systemVersion.c_str();
}

const char* OvrinDeviceModel()
{
    return Device().machine.c_str();
}

int OvrinDeviceGeneration()
{
    DeviceCache& device = Device();
    if (device.generation == 0)
        device.generation = DeviceGenerationFromMachine(device.machine.c_str());
    return device.generation;
}

float OvrinScreenDPI()
{
    DeviceCache& device = Device();
    if (device.dpi >= 0.0f)
        return device.dpi;
    const int dpi = ScreenDPIForGeneration(OvrinDeviceGeneration());
    // Not stored, so an unknown density is looked up again on the next call.
    if (dpi < 0)
        return -1.0f;
    device.dpi = static_cast<float>(dpi);
    return device.dpi;
}

void GetResolutionForPreset(int& width, int& height)
{
    // Without the hook the size stays 0 x 0, and so does the result of each preset that scales the
    // screen.
    int screenWidth = 0, screenHeight = 0;
    if (GetShellHooks().mainScreenSize != nullptr)
        GetShellHooks().mainScreenSize(&screenWidth, &screenHeight);
    PlayerSettings* settings = PeekPlayerSettings();
    const int preset = settings != nullptr ? settings->targetResolution : 0;
    ResolutionForPreset(preset, OvrinDeviceGeneration(), screenWidth, screenHeight, width, height);
}

int OvrinMediaAuthorizationStatus(int kind)
{
    // This machine has no capture permission service of its own: nothing is granted unless a
    // capture service is installed.
    capture::Service* service = capture::GetService();
    return service != nullptr ? service->AuthorizationStatus(kind) : 2;
}

const char* OvrinShellSystemLevel()
{
    return Device().systemLevel.c_str();
}

// Compares part by part as numbers, so "8.2" is below "8.10". A part that is absent counts as 0,
// which makes "8" equal to "8.0". A character that is not a digit counts as the digit 0.
int CompareSystemVersions(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
            x = x * 10 + (a[i] >= '0' && a[i] <= '9' ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.')
            y = y * 10 + (b[j] >= '0' && b[j] <= '9' ? b[j] - '0' : 0), ++j;
        if (x != y)
            return x < y ? -1 : 1;
        // Steps over the dots. An index may pass the end of its string, which the < tests allow
        // for.
        ++i, ++j;
    }
    return 0;
}

void SetDeviceModelForTests(const std::string& machine, const std::string& systemLevel)
{
    // A fresh cache also drops the generation and density of the previous model. filled stays
    // false, so the next Device() call still reads the system names; an empty machine is then
    // filled in as usual.
    s_Device = DeviceCache();
    s_Device.machine = machine;
    s_Device.systemLevel = systemLevel;
}
