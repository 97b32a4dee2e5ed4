/*
 * Keeps what the notification callbacks deliver in one process-wide store, and keeps pending
 * platform events as flags. Callbacks only raise a flag; DispatchPendingPlatformScriptEvents later
 * takes each one and calls the matching script hook. The pending asynchronous operation is held by
 * a counted reference until it completes or is replaced.
 */
#include "Runtime/IOSPlatform/PlatformNotifications.h"

#include "Platform/Application/NotificationCenter.h"
#include "Platform/System/MonotonicClock.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"

#include <cstring>

const char* const kOvrinDidReceiveLocalNotification = "kOvrinDidReceiveLocalNotification";
const char* const kOvrinDidReceiveRemoteNotification = "kOvrinDidReceiveRemoteNotification";
const char* const kOvrinDidRegisterForRemoteNotificationsWithDeviceToken = "kOvrinDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kOvrinDidFailToRegisterForRemoteNotificationsWithError = "kOvrinDidFailToRegisterForRemoteNotificationsWithError";
const char* const kOvrinOnOpenURL = "kOvrinOnOpenURL";

namespace
{
struct NotificationStore
{
    std::vector<LocalNotification> local;
    std::vector<RemoteNotificationRecord> remote;
    std::vector<uint8_t> deviceToken;
    std::string registrationError;
};

NotificationStore& Store()
{
    static NotificationStore s_Store;
    return s_Store;
}

struct PendingEvents
{
    bool bannerClicked = false;
    bool bannerLoaded = false;
    bool interstitialLoaded = false;
    bool completeAsyncOperation = false;
    AsyncOperation* operation = nullptr;
    bool operationCompleted = false;
};

PendingEvents s_Pending;

void Raise(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// Reads and clears in one step, so several raises before a dispatch count as one.
bool Take(bool& flag)
{
    const bool raised = flag;
    flag = false;
    return raised;
}
}

void AddLocalNotification(const LocalNotification& notification)
{
    Store().local.push_back(notification);
}

void AddRemoteNotification(const PlatformValue& payload)
{
    Store().remote.push_back(ParseRemoteNotification(payload));
}

const std::vector<LocalNotification>& GetReceivedLocalNotifications()
{
    return Store().local;
}

const std::vector<RemoteNotificationRecord>& GetReceivedRemoteNotifications()
{
    return Store().remote;
}

void SetDeviceToken(const std::vector<uint8_t>& token)
{
    Store().deviceToken = token;
}

const std::vector<uint8_t>& GetDeviceToken()
{
    return Store().deviceToken;
}

// Null and empty text both become "unknown error", so a recorded failure never reads as blank.
void SetNotificationRegistrationError(const char* description)
{
    Store().registrationError = description != nullptr && description[0] != '\0' ? description : "unknown error";
}

const std::string& GetNotificationRegistrationError()
{
    return Store().registrationError;
}

void DeliverDueLocalNotifications()
{
    for (const LocalNotification& notification : TakeDueLocalNotifications(GetMachTimeSeconds()))
    {
        AddLocalNotification(notification);
        // The user info points at the element just stored in the vector. A later addition may move
        // it, so an observer that needs the notification afterwards has to copy it.
        NotificationCenter::Default().Post(kOvrinDidReceiveLocalNotification, nullptr, &Store().local.back());
    }
}

void ResetPlatformNotifications()
{
    // Only the received data is dropped; the pending events and the script hooks keep their state.
    Store() = NotificationStore{};
}

const char* GetCalendarIdentifier(int index)
{
    // The bound 11 is written out here and in GetCalendarIndex, so both change along with the
    // table. Index 5 gives "islamic-civil", index 11 gives null.
    static const char* const kIdentifiers[] = {"gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
                                               "japanese", "roc", "persian", "indian", "iso8601"};
    return index >= 0 && index < 11 ? kIdentifiers[index] : nullptr;
}

int GetCalendarIndex(const char* identifier)
{
    // A null identifier ends the loop at once and gives -1. The comparison is case-sensitive, so
    // "Gregorian" is not found.
    for (int index = 0; identifier != nullptr && index < 11; ++index)
    {
        if (std::strcmp(GetCalendarIdentifier(index), identifier) == 0)
            return index;
    }
    return -1;
}

PlatformScriptEventHooks& GetPlatformScriptEventHooks()
{
    static PlatformScriptEventHooks s_Hooks{};
    return s_Hooks;
}

void SetPendingBannerWasClicked()
{
    s_Pending.bannerClicked = true;
}

void SetPendingBannerWasLoaded()
{
    s_Pending.bannerLoaded = true;
}

void SetPendingInterstitialWasLoaded()
{
    s_Pending.interstitialLoaded = true;
}

void SetPendingAsyncOperation(AsyncOperation* operation)
{
    // The new operation is retained before the old one is released, so passing the one already
    // held cannot drop its last reference. A replaced operation is released without its completion
    // being invoked.
    if (operation != nullptr)
        operation->Retain();
    if (s_Pending.operation != nullptr)
        s_Pending.operation->Release();
    s_Pending.operation = operation;
    s_Pending.operationCompleted = false;
}

void SetPendingAsyncOperationCompletion()
{
    s_Pending.completeAsyncOperation = true;
}

void CompletePendingAsyncOperation()
{
    // Set before the completion runs, so code called from it already sees the operation as
    // completed. It is set with no operation pending too, and SetPendingAsyncOperation clears it
    // again.
    s_Pending.operationCompleted = true;
    AsyncOperation* operation = s_Pending.operation;
    if (operation == nullptr)
        return;
    s_Pending.operation = nullptr; // the completion may set a new one
    operation->InvokeCompletion();
    // Gives up the reference the slot held; until here it kept the operation alive through its own
    // completion.
    operation->Release();
}

bool IsPendingAsyncOperationCompleted()
{
    return s_Pending.operationCompleted;
}

void DispatchPendingPlatformScriptEvents()
{
    // Each flag is read and cleared before its script runs, so a script that raises it again is
    // heard next frame.
    const PlatformScriptEventHooks& hooks = GetPlatformScriptEventHooks();
    if (ConsumePendingDisplaysUpdated())
        Raise(hooks.fireDisplaysUpdated);
    if (Take(s_Pending.bannerClicked))
        Raise(GetPlatformScriptEventHooks().fireBannerWasClicked);
    if (Take(s_Pending.bannerLoaded))
        Raise(GetPlatformScriptEventHooks().fireBannerWasLoaded);
    if (Take(s_Pending.interstitialLoaded))
        Raise(GetPlatformScriptEventHooks().fireInterstitialWasLoaded);
    if (Take(s_Pending.completeAsyncOperation))
        CompletePendingAsyncOperation();
}
