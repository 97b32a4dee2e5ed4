#pragma once
// A remote notification's payload as the shell keeps it: the alert body, whether to show the
// view, the badge, the sound and every other top-level key.

#include "Platform/Application/PlatformValue.h"

#include <cstdint>
#include <string>

struct RemoteNotificationRecord
{
    std::string alertBody;
    bool showView = true;
    int32_t badgeNumber = 0;
    std::string soundName;
    // Every top-level key but "aps"; a dictionary once there is one, null before.
    PlatformValue userData;
};

// Reads the payload field by field: a field whose value has another type than expected (text for
// a body or sound, a number for a badge, a boolean or number for "show-view", a dictionary for
// "aps") is ignored and the others are still read.
RemoteNotificationRecord ParseRemoteNotification(const PlatformValue& payload);

