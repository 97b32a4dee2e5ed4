/*
 * Copies a payload tree into a flat record. ParseRemoteNotification walks the top-level fields
 * once, looks up the known keys inside "aps" and keeps the other fields in userData. The Read
 * helpers take the null that Find returns for an absent key and write their output only on
 * success, so the record's defaults stand for whatever is missing or mistyped.
 */
#include "Platform/Application/RemoteNotification.h"

#include <cmath>
#include <limits>

namespace
{
bool ReadText(const PlatformValue* value, std::string& out)
{
    if (value == nullptr || value->type != PlatformValue::kText)
        return false;
    out = value->text;
    return true;
}

// A number the platform would read as an integer; reals out of range or not finite are refused.
bool ReadInteger(const PlatformValue* value, int32_t& out)
{
    if (value == nullptr)
        return false;
    if (value->type == PlatformValue::kInteger || value->type == PlatformValue::kBoolean)
    {
        const int64_t number = value->type == PlatformValue::kBoolean ? value->boolean : value->integer;
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(number);
        return true;
    }
    // The range is tested before the cast, since converting an out-of-range real to an integer is
    // undefined. The cast cuts towards zero: 3.9 gives 3.
    if (value->type == PlatformValue::kReal && std::isfinite(value->real) &&
        value->real >= std::numeric_limits<int32_t>::min() && value->real <= std::numeric_limits<int32_t>::max())
    {
        out = static_cast<int32_t>(value->real);
        return true;
    }
    return false;
}

// Goes through ReadInteger, so 2 reads as true, 0.5 is cut to 0 and reads as false, and a number
// outside 32 bits leaves out unchanged.
bool ReadBoolean(const PlatformValue* value, bool& out)
{
    int32_t number = 0;
    if (!ReadInteger(value, number))
        return false;
    out = number != 0;
    return true;
}

}

RemoteNotificationRecord ParseRemoteNotification(const PlatformValue& payload)
{
    RemoteNotificationRecord record;
    if (payload.type != PlatformValue::kDictionary)
        return record;
    for (const auto& [key, value] : payload.fields)
    {
        if (key != "aps")
        {
            if (record.userData.type != PlatformValue::kDictionary)
                record.userData.type = PlatformValue::kDictionary;
            record.userData.fields.push_back({key, value});
            continue;
        }
        if (value.type != PlatformValue::kDictionary)
            continue;
        if (const PlatformValue* alert = value.Find("alert"))
        {
            // The alert may be a dictionary or the body text itself; in the second form showView
            // keeps its default.
            if (alert->type == PlatformValue::kDictionary)
            {
                ReadText(alert->Find("body"), record.alertBody);
                ReadBoolean(alert->Find("show-view"), record.showView);
            }
            else
                ReadText(alert, record.alertBody);
        }
        ReadInteger(value.Find("badge"), record.badgeNumber);
        ReadText(value.Find("sound"), record.soundName);
    }
    return record;
}

