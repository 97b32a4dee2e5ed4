#pragma once
// The one-time report of the device's hardware. It names the device by its identifier, so it is
// sent only with consent: off unless the configuration enables it and names an HTTPS address and
// the salt the receiving end expects, and then once per installation ("StatsDone").

#include <string>

class WWW;

struct HardwareStatsSettings
{
    bool enabled = false;
    std::string address; // must begin "https://"
    std::string salt;    // placed before the hashed values; never logged
};
HardwareStatsSettings& GetHardwareStatsSettings();
// From OVRIN_HARDWARE_REPORT ("1" enables), OVRIN_HARDWARE_REPORT_URL and OVRIN_HARDWARE_REPORT_SALT.
void LoadHardwareStatsSettingsFromEnvironment();

// Sends the report when the run is interactive, the player settings and the configuration enable
// it and it was not sent before; the request goes into the slot.
void SendHardwareStats(WWW** slot);
void ReleaseHeldWWW(WWW** slot);

// Form encoding: a blank becomes '+'; bytes outside 32..126 and @&;:<>=?"'/\!#%+ become "%xx".
std::string EscapeFormValue(const std::string& value);
// The version text without the driver text and the character before it, when the driver text
// occurs at position 2 or later.
std::string ShortenGraphicsVersion(const std::string& version, const std::string& driver);
