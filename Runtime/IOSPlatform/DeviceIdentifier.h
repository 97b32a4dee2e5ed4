#pragma once
// The device identifier the engine and scripts read: 32 lower-case hexadecimal digits, random,
// made once per installation and kept in the user library folder ("Library/DeviceIdentifier"), so
// it is stable across runs, says nothing about the hardware and differs between installations.
// And the conversions between engine text (UTF-8) and the platform's strings (UTF-16).

#include <string>

// Made once per installation, when there is no identifier file yet, and kept owner-only. Empty
// when no identifier can be had (no user data folder, a file that cannot be written, or one that
// exists but cannot be read, which is never overwritten); a later call tries again.
const char* OvrinDeviceUniqueIdentifier();
// The identifier file's path under the library folder.
std::string DeviceIdentifierPath();
// Forgets the cached identifier (tests move the user data folder).
void ResetDeviceIdentifierCacheForTests();

using PlatformString = std::u16string;

// Null, or a string that is not well-formed UTF-16, gives an empty text.
std::string StdStringFromNSString(const PlatformString* string);
// Null, or bytes that are not valid UTF-8, give an empty string (never null).
PlatformString NSStringFromCString(const char* text);
PlatformString NSStringFromStdString(const std::string& text);
