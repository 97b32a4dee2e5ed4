#pragma once
// Local notifications: scheduled for a time of the monotonic clock, handed out once due. The
// application delegate takes the due ones each turn, as the platform would deliver them.

#include "Platform/Application/PlatformValue.h"

#include <string>
#include <vector>

struct LocalNotification
{
    double fireTime = 0; // GetMachTimeSeconds
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int32_t badgeNumber = 0;
    PlatformValue userInfo;
};

void ScheduleLocalNotification(const LocalNotification& notification);
void CancelAllLocalNotifications();
size_t GetScheduledLocalNotificationCount();
// The notifications due at now, in fire-time order (the order scheduled for equal times); they
// are no longer scheduled.
std::vector<LocalNotification> TakeDueLocalNotifications(double now);
