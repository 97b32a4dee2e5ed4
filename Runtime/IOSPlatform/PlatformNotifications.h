#pragma once
// What the platform's notification callbacks deliver (local notifications, remote payloads, the
// device token, a registration error), the calendar tables, and the pending platform events that
// callbacks raise and the player loop turns into script calls once per frame. Main thread.

#include "Platform/Application/LocalNotifications.h"
#include "Platform/Application/PlatformValue.h"
#include "Platform/Application/RemoteNotification.h"

#include <cstdint>
#include <string>
#include <vector>

class AsyncOperation;

extern const char* const kOvrinDidReceiveLocalNotification;
extern const char* const kOvrinDidReceiveRemoteNotification;
extern const char* const kOvrinDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kOvrinDidFailToRegisterForRemoteNotificationsWithError;
// User info: a PlatformValue dictionary of "url", "sourceApplication" and "annotation", each only
// when given.
extern const char* const kOvrinOnOpenURL;

void AddLocalNotification(const LocalNotification& notification);
void AddRemoteNotification(const PlatformValue& payload);
const std::vector<LocalNotification>& GetReceivedLocalNotifications();
const std::vector<RemoteNotificationRecord>& GetReceivedRemoteNotifications();
void SetDeviceToken(const std::vector<uint8_t>& token);
const std::vector<uint8_t>& GetDeviceToken();
// Null gives "unknown error".
void SetNotificationRegistrationError(const char* description);
const std::string& GetNotificationRegistrationError();
// Local notifications due now become received ones, each posted as kOvrinDidReceiveLocalNotification
// (user info: the notification). Once per frame.
void DeliverDueLocalNotifications();
// Forgets everything received (tests).
void ResetPlatformNotifications();

// Calendar indexes 0..10 to the platform's identifiers ("gregorian" ... "iso8601"); null and -1
// outside the table.
const char* GetCalendarIdentifier(int index);
int GetCalendarIndex(const char* identifier);

// The script methods of the pending events, filled by the scripting bridge; null entries are
// skipped. A script exception is the bridge's to catch and log.
struct PlatformScriptEventHooks
{
    void (*fireDisplaysUpdated)();
    void (*fireBannerWasClicked)();
    void (*fireBannerWasLoaded)();
    void (*fireInterstitialWasLoaded)();
};
PlatformScriptEventHooks& GetPlatformScriptEventHooks();

void SetPendingBannerWasClicked();
void SetPendingBannerWasLoaded();
void SetPendingInterstitialWasLoaded();
// The operation is retained until it completes.
void SetPendingAsyncOperation(AsyncOperation* operation);
void SetPendingAsyncOperationCompletion();
void CompletePendingAsyncOperation();
bool IsPendingAsyncOperationCompleted();
// Each raised event once, in order (displays, banner clicked, banner loaded, interstitial loaded),
// then the pending operation's completion.
void DispatchPendingPlatformScriptEvents();
