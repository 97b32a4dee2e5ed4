#pragma once
// The two ways the stream classes report: an error to the engine log, a line to the console.

#include <string>

void LogStreamError(const std::string& message);
void PrintStreamConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStreamMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
