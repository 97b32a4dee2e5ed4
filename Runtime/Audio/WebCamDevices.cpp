/*
 * Lists the cameras through the shell's hooks and turns a device name into an index.
 * EnumerateWebCamDevices hands its vector to the listing hook, whose callback appends through
 * AddWebCamDevice, which makes the names distinct. FindWebCamDeviceIndex lists afresh on each call
 * and searches the result.
 */
#include "Runtime/Audio/WebCamDevices.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

WebCamCaptureHooks& GetWebCamCaptureHooks()
{
    // Value-initialized, so the hooks start out null and callers test them before use.
    static WebCamCaptureHooks hooks{};
    return hooks;
}

namespace
{
bool IsListed(const std::vector<WebCamDevice>& devices, const std::string& name)
{
    return std::any_of(devices.begin(), devices.end(), [&](const WebCamDevice& device) { return device.m_Name == name; });
}
}

std::string MakeWebCamDeviceNameUnique(const std::vector<WebCamDevice>& devices, const std::string& name)
{
    std::string unique = name;
    // The loop ends because the name grows on each pass and the list is finite.
    for (int n = 1; IsListed(devices, unique); ++n)
        unique += " " + std::to_string(n);
    return unique;
}

void AddWebCamDevice(std::vector<WebCamDevice>& devices, const char* name, bool frontFacing)
{
    // A std::string must not be built from a null pointer, hence the substitute.
    devices.push_back({MakeWebCamDeviceNameUnique(devices, name != nullptr ? name : ""), frontFacing ? kWebCamFrontFacing : 0});
}

std::vector<WebCamDevice> EnumerateWebCamDevices()
{
    std::vector<WebCamDevice> devices;
    // The lambda captures nothing so that it converts to a plain function pointer; the vector
    // travels as user data instead. One entry is appended per callback, which keeps positions
    // equal to the platform's camera indices that the create hook takes.
    if (GetWebCamCaptureHooks().listDevices != nullptr)
        GetWebCamCaptureHooks().listDevices(&devices, [](void* list, const char* name, int frontFacing) {
            AddWebCamDevice(*static_cast<std::vector<WebCamDevice>*>(list), name, frontFacing != 0);
        });
    return devices;
}

int FindWebCamDeviceIndex(const std::string& name)
{
    const std::vector<WebCamDevice> devices = EnumerateWebCamDevices();
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].m_Name == name)
                return static_cast<int>(i);
        ErrorString(("Cannot find webcam device " + name + ".").c_str());
        return -1;
    }
    if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other "
                    "applications (like Skype).");
        return -1;
    }
    return 0;
}
