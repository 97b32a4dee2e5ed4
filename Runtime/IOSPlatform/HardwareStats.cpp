#include "Runtime/IOSPlatform/HardwareStats.h"

#include "Platform/System/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/SystemInfo.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ObjectModel/Utilities/YesNoSetting.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Bits 6, 7 and 11 are always set; the low four bits carry nothing here.
constexpr int kHardwareStatsFlags = (1 << 6) | (1 << 7) | (1 << 11);

bool IsConfiguredForHTTPS(const HardwareStatsSettings& settings)
{
    return settings.enabled && settings.address.compare(0, 8, "https://") == 0 && !settings.salt.empty();
}

std::string EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
}

HardwareStatsSettings& GetHardwareStatsSettings()
{
    static HardwareStatsSettings s_Settings;
    return s_Settings;
}

void LoadHardwareStatsSettingsFromEnvironment()
{
    HardwareStatsSettings& settings = GetHardwareStatsSettings();
    settings.enabled = EnvironmentText("OVRIN_HARDWARE_REPORT") == "1";
    settings.address = EnvironmentText("OVRIN_HARDWARE_REPORT_URL");
    settings.salt = EnvironmentText("OVRIN_HARDWARE_REPORT_SALT");
}

std::string EscapeFormValue(const std::string& value)
{
    static const char kEscaped[] = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    for (unsigned char c : value)
    {
        if (c == ' ')
            out += '+';
        else if (c < 32 || c > 126 || std::strchr(kEscaped, c) != nullptr)
        {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02x", c);
            out += hex;
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string ShortenGraphicsVersion(const std::string& version, const std::string& driver)
{
    const size_t at = driver.empty() ? std::string::npos : version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    return version.substr(0, at - 1) + version.substr(at + driver.size());
}

void SendHardwareStats(WWW** slot)
{
    PlayerSettings* player = PeekPlayerSettings();
    if (!IsInteractiveRun() || player == nullptr || !player->enableHWStatistics || ReadYesNoSetting("StatsDone", false))
        return;
    const HardwareStatsSettings& settings = GetHardwareStatsSettings();
    if (!IsConfiguredForHTTPS(settings))
        return; // no consent, or nowhere safe to send it: nothing is sent and nothing marked
    WriteYesNoSetting("StatsDone", true);

    const GraphicsCaps& caps = GetGraphicsCaps();
    const std::string os = GetOperatingSystemString();
    const std::string cpu = GetProcessorArchitectureName();
    const std::string gfxVersion = ShortenGraphicsVersion(caps.versionString, caps.driverVersionString);
    const std::string uuid = GetDeviceUniqueIdentifier();
    std::string dataVersion = "0.0.0";
    if (BuildSettings* build = PeekBuildSettings())
        dataVersion = build->m_Version;
    char screen[64];
    std::snprintf(screen, sizeof(screen), "%u x %u", static_cast<unsigned>(GetScreenState().currentWidth),
                  static_cast<unsigned>(GetScreenState().currentHeight));

    const std::string hashed = settings.salt + uuid + os + cpu + caps.rendererString + caps.vendorString + gfxVersion;
    uint8_t digest[16];
    ComputeMD5(hashed.data(), hashed.size(), digest);

    std::string form;
    form += "os=" + EscapeFormValue(os);
    form += "&cpu=" + EscapeFormValue(cpu);
    form += "&gfxname=" + EscapeFormValue(caps.rendererString);
    form += "&gfxvendor=" + EscapeFormValue(caps.vendorString);
    form += "&gfxversion=" + EscapeFormValue(gfxVersion);
    form += "&gfxdriver=" + EscapeFormValue(caps.driverVersionString);
    form += "&cpucount=" + IntToString(GetProcessorCount());
    form += "&ram=" + IntToString(GetPhysicalMemoryMB());
    form += "&vram=" + IntToString(static_cast<int>(caps.videoMemoryMB));
    form += "&screen=" + EscapeFormValue(screen);
    form += "&platform=" + IntToString(GetRuntimePlatform());
    form += "&flags=" + IntToString(kHardwareStatsFlags);
    form += "&hash=" + EncodeBytesAsHex(digest, sizeof(digest));
    form += "&appId=" + EscapeFormValue(player->iPhoneBundleIdentifier);
    form += "&uuid=" + uuid;
    form += "&model=" + std::string(GetDeviceModelName());
    form += "&ovrin=" + std::string(kWWWEngineVersion);
    form += "&build=" + dataVersion;

    const StringMap headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    *slot = CreateWWWRequest(settings.address.c_str(), form.data(), static_cast<int32_t>(form.size()), headers);
}

void ReleaseHeldWWW(WWW** slot)
{
    if (*slot == nullptr)
        return;
    WWW::Release(*slot);
    *slot = nullptr;
}
