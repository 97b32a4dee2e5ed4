#pragma once
// Boolean settings kept as the texts "yes" and "no" in the player preferences (the hardware
// report's "StatsDone" marker is one).

#include <string_view>

// "yes" gives true, "no" false; a missing key or any other text gives defaultValue.
bool ReadYesNoSetting(std::string_view key, bool defaultValue);
void WriteYesNoSetting(std::string_view key, bool value);
