/*
 * Forwards device and system questions to the shell's functions, and works out the architecture
 * and the memory size from the operating system. Those two answers are kept in function statics,
 * so later calls return the stored value. Both range checks end in the overload that takes a
 * version.
 */
#include "Runtime/IOSPlatform/SystemInfo.h"

#include "Runtime/IOSPlatform/DeviceIdentifier.h"
#include "Runtime/IOSPlatform/DeviceModel.h"

#include <cstdint>
#include <sys/utsname.h>
#include <unistd.h>

const char* GetDeviceModelName()
{
    return OvrinDeviceModel();
}

int GetDeviceGeneration()
{
    return OvrinDeviceGeneration();
}

const char* GetDeviceUniqueIdentifier()
{
    return OvrinDeviceUniqueIdentifier();
}

const char* GetOperatingSystemName()
{
    return OvrinSystemName();
}

const char* GetOperatingSystemVersion()
{
    return OvrinSystemVersion();
}

std::string GetOperatingSystemString()
{
    return std::string(GetOperatingSystemName()) + " " + GetOperatingSystemVersion();
}

const char* GetProcessorArchitectureName()
{
    static std::string s_Architecture;
    // A failed uname is cached too, since "UNKNOWN" is not empty.
    if (s_Architecture.empty())
    {
        utsname names{};
        s_Architecture = uname(&names) == 0 && names.machine[0] != '\0' ? names.machine : "UNKNOWN";
    }
    return s_Architecture.c_str();
}

int GetPhysicalMemoryMB()
{
    static int s_Megabytes = 0;
    if (s_Megabytes > 0)
        return s_Megabytes;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // The product is taken in 64 bits before the shift: 262144 pages of 16384 bytes are 4294967296
    // bytes, which gives 4096.
    if (pages > 0 && pageSize > 0)
        s_Megabytes = static_cast<int>(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) >> 20);
    return s_Megabytes;
}

bool IsSystemVersionInRange(const std::string& version, const char* low, const char* high)
{
    return CompareSystemVersions(version, low) >= 0 && CompareSystemVersions(version, high) < 0;
}

bool IsSystemVersionInRange(const char* low, const char* high)
{
    return IsSystemVersionInRange(OvrinShellSystemLevel(), low, high);
}
