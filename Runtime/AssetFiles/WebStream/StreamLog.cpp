/*
 * Writes stream errors to stderr and console lines to stdout, and formats messages into strings by
 * printf rules.
 */
#include "Runtime/AssetFiles/WebStream/StreamLog.h"

#include <cstdarg>
#include <cstdio>

void LogStreamError(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

void PrintStreamConsole(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

std::string FormatStreamMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 511 characters plus the terminating zero.
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}
