#pragma once
// The native half of the social platform: the local user, sign-in, friends and other players,
// and the delivery of results to the managed GameCenterPlatform class. The platform service
// (Platform/Social/GameKitService.h) may complete on any thread; every completion is handed to
// the main thread and runs at the frame's last step (DispatchQueuedSocialCallbacks), so script
// methods run and textures are made only there. Results reach scripts either at once from that
// step ("direct") or through the social callback queue, whose oldest entry is delivered once per
// frame. Main thread only, except PostSocialCompletion and the queueing functions.

#include "Platform/Social/GameKitService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Texture2D;

// The native forms of the managed value records; the scripting bridge converts them. Texts are
// null (nullopt) where the platform gives none.
struct GcUserProfileData
{
    std::optional<std::string> userName;
    std::optional<std::string> userID;
    int32_t isFriend;
    Texture2D* image;
};

struct GcAchievementDescriptionData
{
    std::optional<std::string> m_Identifier;
    std::optional<std::string> m_Title;
    Texture2D* m_Image; // always null
    std::optional<std::string> m_AchievedDescription;
    std::optional<std::string> m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementData
{
    std::string m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate; // whole seconds since 1970
};

struct GcScoreData
{
    std::optional<std::string> m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    std::optional<std::string> m_FormattedValue;
    std::optional<std::string> m_PlayerID;
    int32_t m_Rank;
};

// One call of a managed method: a static of GameCenterPlatform, or, with a leaderboard, a method
// of that GcLeaderboard object.
struct SocialScriptCall
{
    struct NoArgument {};
    struct Indexed { int32_t index; };
    struct Profile { GcUserProfileData record; int32_t index; };
    struct Image { Texture2D* texture; int32_t index; };
    struct Description { GcAchievementDescriptionData record; int32_t index; };
    struct MaxRange { uint32_t value; };
    struct Title { std::string value; };
    using Argument = std::variant<NoArgument, int32_t, Profile, Image, Description, std::vector<GcAchievementData>,
                                  std::vector<GcScoreData>, GcScoreData, MaxRange, Title>;

    const char* method;
    void* leaderboard; // the managed GcLeaderboard, or null
    Argument argument;
};

// The scripting bridge fills this seam; until it does, calls are dropped. A script exception is
// the invoker's to log: the caller carries on.
using SocialScriptInvoker = void (*)(const SocialScriptCall& call);
void SetSocialScriptInvoker(SocialScriptInvoker invoker);
// A direct call (from the main thread).
void InvokeSocialCallback(SocialScriptCall call);

// The value that queues a call without argument.
const int32_t kSocialCallbackNoArgument = -1000;
// Any thread.
void QueueSocialCallback(const char* method, int32_t value);
void QueueSocialCallbackNoArgument(const char* method);
// Runs the work on the main thread at the next dispatch; any thread. Platform completions come here.
void PostSocialCompletion(std::function<void()> work);
// The frame's last step: every posted completion in order, then the oldest queued entry.
void DispatchQueuedSocialCallbacks();

struct GcLocalUser
{
    bool gameKitAvailable;
    int32_t imageInstanceID; // the local player's picture, 0 until made
};

GcLocalUser* GameCenterGetLocalUser();
void GameCenterAuthenticate(GcLocalUser* user);
bool GameCenterIsAuthenticated(GcLocalUser* user);
std::string GameCenterLocalUserName(GcLocalUser* user);
std::string GameCenterLocalUserID(GcLocalUser* user);
bool GameCenterIsUnderage(GcLocalUser* user);
Texture2D* GameCenterLocalUserImage(GcLocalUser* user);
void GameCenterLoadFriends(GcLocalUser* user);
// The identifiers as the bindings convert them (text that cannot be converted is empty).
void GameCenterLoadUsers(const std::vector<std::string>& playerIDs);

// The platform service when it is usable; null answers "not available".
gamekit::Service* GameKitServiceIfAvailable();
// The 76 by 76 ARGB32 default picture.
Texture2D* CreateDefaultUserImage();
// A texture of the image's size in points (0 by 0 without one).
Texture2D* TextureFromUIImage(const std::optional<gamekit::Image>& image);
// The default picture for an error without a photo, else the photo.
Texture2D* UserImageFromPhoto(const std::optional<gamekit::Image>& photo, const gamekit::Error& error);

// Forgets the local user, the queue and every pending completion (tests).
void ResetSocialPlatformForTests();
