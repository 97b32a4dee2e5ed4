#pragma once
// The terminal behind the class library's console: raw-ish input on standard input, echo and break
// switches, the window size, and the settings put back once at process exit.

#include <cstdint>
#include <string>

namespace tavrec::os
{
struct FileHandle;

namespace Console
{
constexpr int kControlCharacterCount = 17;

int32_t IsAtty(const FileHandle* handle);
// Turns off canonical input and flow control on standard input, fills the control characters and
// stores the address of the window size word (rows low, columns high; -1 unknown), which a window
// change rewrites. 0 when the settings cannot be read or applied.
int32_t TtySetup(const std::string& keypad, const std::string& teardown,
                 uint8_t controlCharacters[kControlCharacterCount], int32_t** windowSize);
// Bytes waiting on standard input after at most timeoutMs (negative: no limit); 0 when none came.
int32_t KeyAvailable(int32_t timeoutMs);
// 1, or 0 when the terminal settings cannot be read.
int32_t SetEcho(bool on);
int32_t SetBreak(bool on);
}
}
