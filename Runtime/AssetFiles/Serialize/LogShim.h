#pragma once
// Stand-in for the engine log (Runtime/ObjectModel/Utilities/LogAssert.h) until it lands on main:
// the same names, so switching is an include change. Delete this file then.

#include <cstdarg>
#include <string>

enum LogMode : int
{
    kLogModeError = 0x1,
    kLogModeNote = 0x4,
    kLogModeSevere = 0x10,
    kLogModeWarning = 0x200,
    kLogModeCritical = 0x8000,
};
enum LogMask : int
{
    kLogMaskCorruptFile = kLogModeSevere | kLogModeError,
    kLogMaskCriticalError = kLogModeCritical | kLogModeSevere | kLogModeError,
};

void LogEngineMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                      int instanceID = 0, int identifier = 0);
std::string FormatLogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

using ShimLogSink = void (*)(const char* message, int mode);
void SetShimLogSink(ShimLogSink sink);

#define OVRIN_LOG_AT_SITE(message, mode, instanceID) LogEngineMessage((message), 0, __FILE__, __LINE__, (mode), (instanceID))
#define ErrorString(message) OVRIN_LOG_AT_SITE(message, kLogModeError, 0)
