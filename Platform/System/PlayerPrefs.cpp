#include "Platform/System/PlayerPrefs.h"

#include "Platform/System/UserDefaults.h"

namespace
{
// The store's key for a script's key: '@' becomes "%40" and '%' "%25", so no key of the store holds
// an '@' and no two script keys share one ("a@b" and "a_b" stay apart). Keys without either
// character are stored as they are, so stored preferences keep their names.
std::string PreferenceKeyFromText(std::string_view key)
{
    std::string converted;
    converted.reserve(key.size());
    for (char c : key)
    {
        if (c == '@')
            converted += "%40";
        else if (c == '%')
            converted += "%25";
        else
            converted += c;
    }
    return converted;
}
}

std::string PlayerPrefsGetString(std::string_view key, std::string_view defaultValue)
{
    std::string value;
    if (!GetStandardUserDefaults().GetText(PreferenceKeyFromText(key), value))
        value = defaultValue;
    return value;
}

bool PlayerPrefsSetString(std::string_view key, std::string_view value)
{
    GetStandardUserDefaults().SetText(PreferenceKeyFromText(key), value);
    return true;
}

int PlayerPrefsGetInt(std::string_view key, int defaultValue)
{
    int32_t value = defaultValue;
    GetStandardUserDefaults().GetInteger(PreferenceKeyFromText(key), value);
    return value;
}

bool PlayerPrefsSetInt(std::string_view key, int value)
{
    GetStandardUserDefaults().SetInteger(PreferenceKeyFromText(key), value);
    return true;
}

float PlayerPrefsGetFloat(std::string_view key, float defaultValue)
{
    float value = defaultValue;
    GetStandardUserDefaults().GetFloat(PreferenceKeyFromText(key), value);
    return value;
}

bool PlayerPrefsSetFloat(std::string_view key, float value)
{
    GetStandardUserDefaults().SetFloat(PreferenceKeyFromText(key), value);
    return true;
}

bool PlayerPrefsHasKey(std::string_view key)
{
    return GetStandardUserDefaults().HasKey(PreferenceKeyFromText(key));
}

void PlayerPrefsDeleteKey(std::string_view key)
{
    GetStandardUserDefaults().Remove(PreferenceKeyFromText(key));
}

std::string PlayerPrefsTakeLoadProblem()
{
    return GetStandardUserDefaults().TakeLoadProblem();
}

bool PlayerPrefsSave(std::string* failure)
{
    UserDefaults& defaults = GetStandardUserDefaults();
    std::string reason;
    if (defaults.Synchronize(&reason))
        return true;
    if (failure != nullptr)
        *failure = (defaults.Path().empty() ? std::string("the preferences") : defaults.Path()) + ": " + reason;
    return false;
}
