#pragma once
// The native routines behind System.ConsoleDriver, over the operating-system layer's terminal.

#include <cstdint>

struct TavrecArray;
struct TavrecString;

namespace tavrec::os
{
struct FileHandle;
}

namespace tavrec::icalls::ConsoleCalls
{
bool Isatty(tavrec::os::FileHandle* handle);
int32_t InternalKeyAvailable(int32_t timeoutMs);
bool SetEcho(bool on);
bool SetBreak(bool on);
// Always true; a new 17-byte array is stored, holding the control characters when set-up worked.
bool TtySetup(TavrecString* keypad, TavrecString* teardown, TavrecArray** controlCharacters, int32_t** windowSize);
}
