/*
 * Sends each engine message to one process-wide sink, or to standard output while none is set, and
 * turns printf-style arguments into strings.
 */
#include "Runtime/AssetFiles/Serialize/LogShim.h"

#include <cstdio>
#include <vector>

static ShimLogSink s_Sink = nullptr;

void SetShimLogSink(ShimLogSink sink)
{
    s_Sink = sink;
}

void LogEngineMessage(const char* message, int, const char* file, int line, int mode, int, int)
{
    if (s_Sink != nullptr)
        s_Sink(message, mode);
    else
        std::printf("%s \n(Filename: %s Line: %d)\n\n", message, file, line);
}

std::string FormatLogMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Measuring consumes its argument list, so it works on a copy and leaves the original for the
    // writing pass.
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}
