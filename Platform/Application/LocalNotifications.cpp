/*
 * Keeps pending notifications in one list sorted by fire time, so the due ones are a run at the
 * front that is copied out and erased under a single lock.
 */
#include "Platform/Application/LocalNotifications.h"

#include <algorithm>
#include <mutex>

namespace
{
std::mutex s_Mutex;
std::vector<LocalNotification> s_Scheduled; // sorted by fire time, stable
}

void ScheduleLocalNotification(const LocalNotification& notification)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Finds the place after equal times: with 5, 8 and 9 waiting, a new 8 goes between the old 8
    // and the 9.
    auto at = std::upper_bound(s_Scheduled.begin(), s_Scheduled.end(), notification.fireTime,
                               [](double time, const LocalNotification& n) { return time < n.fireTime; });
    s_Scheduled.insert(at, notification);
}

void CancelAllLocalNotifications()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Scheduled.clear();
}

size_t GetScheduledLocalNotificationCount()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Scheduled.size();
}

std::vector<LocalNotification> TakeDueLocalNotifications(double now)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // A fire time equal to now is already due.
    auto end = std::find_if(s_Scheduled.begin(), s_Scheduled.end(), [&](const LocalNotification& n) { return n.fireTime > now; });
    std::vector<LocalNotification> due(s_Scheduled.begin(), end);
    s_Scheduled.erase(s_Scheduled.begin(), end);
    return due;
}
