#pragma once
// The player preferences: the engine's and the game's small settings between runs, kept in the
// standard user defaults. Keys are UTF-8 text, each its own preference: the store holds them with
// '@' and '%' escaped ("%40", "%25"), every other key unchanged. Only saving can fail towards its
// caller.

#include <string>
#include <string_view>

// The text stored under key, else defaultValue (also when the key holds a number).
std::string PlayerPrefsGetString(std::string_view key, std::string_view defaultValue);
bool PlayerPrefsSetString(std::string_view key, std::string_view value);
// The integer stored under key, else defaultValue (also when the key holds another type).
int PlayerPrefsGetInt(std::string_view key, int defaultValue);
bool PlayerPrefsSetInt(std::string_view key, int value);
// The float stored under key, else defaultValue (also when the key holds an integer).
float PlayerPrefsGetFloat(std::string_view key, float defaultValue);
bool PlayerPrefsSetFloat(std::string_view key, float value);
// Whether any value is stored under key.
bool PlayerPrefsHasKey(std::string_view key);
void PlayerPrefsDeleteKey(std::string_view key);
// Why the stored preferences could not be read at start (a damaged file), once; empty when they
// could.
std::string PlayerPrefsTakeLoadProblem();
// Writes the preferences to storage; false when they could not be written, with failure (when
// given) naming the file and why. The previous file then stays as it was.
bool PlayerPrefsSave(std::string* failure = nullptr);
