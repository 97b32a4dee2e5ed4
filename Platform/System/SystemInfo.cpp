/*
 * Asks sysconf on each call, turning its -1 failure into 0.
 */
#include "Platform/System/SystemInfo.h"

#include <unistd.h>

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 0;
}
