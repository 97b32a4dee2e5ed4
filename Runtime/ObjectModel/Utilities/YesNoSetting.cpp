/*
 * Keeps a boolean as one of two exact, case-sensitive texts, so a stored "Yes" or "1" reads back
 * as the caller's default.
 */
#include "Runtime/ObjectModel/Utilities/YesNoSetting.h"

#include "Platform/System/PlayerPrefs.h"

#include <string>

bool ReadYesNoSetting(std::string_view key, bool defaultValue)
{
    std::string text = PlayerPrefsGetString(key, "");
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

void WriteYesNoSetting(std::string_view key, bool value)
{
    PlayerPrefsSetString(key, value ? "yes" : "no");
}
