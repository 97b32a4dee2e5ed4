// The native halves of OvrinEngine.SocialPlatforms.GameCenter's GameCenterPlatform and
// GcLeaderboard: each forwards to the platform layer's social calls, texts crossing as UTF-8 (a
// null one as the empty text). A GcLeaderboard owns the handle in its m_InternalLeaderboard.

#include "Managed/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "Runtime/IOSPlatform/SocialAchievements.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace
{
using ovrinengine::socialplatforms::gamecenter::GameCenterPlatform;
using ovrinengine::socialplatforms::gamecenter::GcLeaderboard;
using StringArray = tavrec::vm::ArrayOf<tavrec::vm::StringRef>;

// The identifiers of a managed array (null: none; a null entry: the empty text).
std::vector<std::string> Texts(StringArray* array)
{
    // Built afresh for each call, so the platform layer gets native copies and nothing that points
    // into the managed array.
    std::vector<std::string> texts;
    if (array == nullptr)
        return texts;
    // Order and duplicates are kept, so entry i of the result is entry i of the array: {"a", null,
    // "a"} becomes "a", "", "a".
    for (int32_t i = 0; i < array->Length(); ++i)
        texts.push_back(Text(array->Data()[i].Get()));
    return texts;
}

// Asked of the platform layer on every call and not cached here, so each binding works on the user
// reported at that moment.
GcLocalUser* LocalUser()
{
    return GameCenterGetLocalUser();
}

// The bindings are free functions, so the managed receiver arrives as a plain pointer. A null one
// becomes a managed null-reference exception here, before a field is touched; the dereference
// relies on that throw not returning.
GcLeaderboard& Receiver(GcLeaderboard* self)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    return *self;
}

// Only borrows the handle: the field goes on owning it, unlike in DisposeHandle, where Take
// empties the field.
GcLeaderboardHandle* HandleOf(GcLeaderboard& self)
{
    return static_cast<GcLeaderboardHandle*>(self.m_InternalLeaderboard.Get());
}

// A second load replaces the handle: the earlier one, and its platform leaderboard, go first.
void DisposeHandle(GcLeaderboard& self)
{
    // Take hands over the pointer and empties the field in one step, so a repeated dispose cannot
    // free the same handle twice; it passes null instead.
    GcLeaderboardDispose(static_cast<GcLeaderboardHandle*>(self.m_InternalLeaderboard.Take()));
}
}

namespace GameCenterPlatformBindings
{
void Internal_Authenticate()
{
    GameCenterAuthenticate(LocalUser());
}
bool Internal_Authenticated()
{
    return GameCenterIsAuthenticated(LocalUser());
}
TavrecString* Internal_UserName()
{
    return ManagedText(GameCenterLocalUserName(LocalUser()));
}
TavrecString* Internal_UserID()
{
    return ManagedText(GameCenterLocalUserID(LocalUser()));
}
bool Internal_Underage()
{
    return GameCenterIsUnderage(LocalUser());
}
// The platform's image is a native object: its scripting wrapper is fetched first and then typed
// as the managed Texture2D that the binding returns.
ovrinengine::Texture2D* Internal_UserImage()
{
    return ManagedAs<ovrinengine::Texture2D>(ObjectToScriptingWrapper(GameCenterLocalUserImage(LocalUser())));
}
void Internal_LoadFriends()
{
    GameCenterLoadFriends(LocalUser());
}
void Internal_LoadAchievementDescriptions()
{
    GameCenterLoadAchievementDescriptions();
}
void Internal_LoadAchievements()
{
    GameCenterLoadAchievements();
}
// The progress goes on as given, without clamping or scaling here.
void Internal_ReportProgress(TavrecString* id, double progress)
{
    GameCenterReportProgress(Text(id), progress);
}
// The score stays 64 bits wide all the way, so large scores are not cut.
void Internal_ReportScore(int64_t score, TavrecString* category)
{
    GameCenterReportScore(score, Text(category));
}
// Leaves no handle behind; a load with a range, scopes or chosen users goes through
// GcLeaderboard's calls below.
void Internal_LoadScores(TavrecString* category)
{
    GameCenterLoadLeaderboardScores(Text(category));
}
void Internal_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}
void Internal_ShowLeaderboardUI()
{
    GameCenterShowLeaderboardUI();
}
// A null array reaches the platform as an empty list.
void Internal_LoadUsers(StringArray* userIds)
{
    GameCenterLoadUsers(Texts(userIds));
}
void Internal_ResetAllAchievements()
{
    GameCenterResetAchievements();
}
void Internal_ShowDefaultAchievementBanner(ManagedBoolean value)
{
    GameCenterSetShowBanner(value);
}
void Internal_ShowSpecificLeaderboardUI(TavrecString* leaderboardID, int32_t timeScope)
{
    GameCenterShowLeaderboardUIForCategory(Text(leaderboardID), timeScope);
}

// The template argument names the managed call, the function argument its native half; a new call
// needs both a function above and an entry here.
const ScriptBindingList s_Bindings{
    Bind<GameCenterPlatform::Calls::Internal_Authenticate>(&Internal_Authenticate),
    Bind<GameCenterPlatform::Calls::Internal_Authenticated>(&Internal_Authenticated),
    Bind<GameCenterPlatform::Calls::Internal_UserName>(&Internal_UserName),
    Bind<GameCenterPlatform::Calls::Internal_UserID>(&Internal_UserID),
    Bind<GameCenterPlatform::Calls::Internal_Underage>(&Internal_Underage),
    Bind<GameCenterPlatform::Calls::Internal_UserImage>(&Internal_UserImage),
    Bind<GameCenterPlatform::Calls::Internal_LoadFriends>(&Internal_LoadFriends),
    Bind<GameCenterPlatform::Calls::Internal_LoadAchievementDescriptions>(
        &Internal_LoadAchievementDescriptions),
    Bind<GameCenterPlatform::Calls::Internal_LoadAchievements>(&Internal_LoadAchievements),
    Bind<GameCenterPlatform::Calls::Internal_ReportProgress>(&Internal_ReportProgress),
    Bind<GameCenterPlatform::Calls::Internal_ReportScore>(&Internal_ReportScore),
    Bind<GameCenterPlatform::Calls::Internal_LoadScores>(&Internal_LoadScores),
    Bind<GameCenterPlatform::Calls::Internal_ShowAchievementsUI>(&Internal_ShowAchievementsUI),
    Bind<GameCenterPlatform::Calls::Internal_ShowLeaderboardUI>(&Internal_ShowLeaderboardUI),
    Bind<GameCenterPlatform::Calls::Internal_LoadUsers>(&Internal_LoadUsers),
    Bind<GameCenterPlatform::Calls::Internal_ResetAllAchievements>(&Internal_ResetAllAchievements),
    Bind<GameCenterPlatform::Calls::Internal_ShowDefaultAchievementBanner>(
        &Internal_ShowDefaultAchievementBanner),
    Bind<GameCenterPlatform::Calls::Internal_ShowSpecificLeaderboardUI>(&Internal_ShowSpecificLeaderboardUI),
};
}

namespace GcLeaderboardBindings
{
// Starts a load for this leaderboard object; the range and both scopes are passed on as the script
// gave them.
void Internal_LoadScores(GcLeaderboard* self, TavrecString* category, int32_t from, int32_t count,
                         int32_t playerScope, int32_t timeScope)
{
    GcLeaderboard& board = Receiver(self);
    // Done before the new load starts, so the field is empty meanwhile and never names a handle
    // already disposed.
    DisposeHandle(board);
    // The platform also gets the managed object itself, to tie the load to it. The returned handle
    // belongs to the field until the next load or Dispose.
    board.m_InternalLeaderboard =
        GcLeaderboardLoadScores(self, Text(category), from, count, playerScope, timeScope);
}

void Internal_LoadScoresWithUsers(GcLeaderboard* self, TavrecString* category, int32_t timeScope,
                                  StringArray* userIDs)
{
    // The same order as in Internal_LoadScores: receiver test, old handle out, new handle in.
    GcLeaderboard& board = Receiver(self);
    DisposeHandle(board);
    board.m_InternalLeaderboard =
        GcLeaderboardLoadScoresWithUsers(self, Text(category), timeScope, Texts(userIDs));
}

// Reads the state without taking the handle, so it can be polled during a load; after Dispose the
// platform is asked with a null handle.
bool Loading(GcLeaderboard* self)
{
    return GcLeaderboardLoading(HandleOf(Receiver(self)));
}

// May be called again, as the first call leaves the field empty. A null receiver throws here,
// while the keyboard's Destroy ignores one.
void Dispose(GcLeaderboard* self)
{
    DisposeHandle(Receiver(self));
}

const ScriptBindingList s_Bindings{
    Bind<GcLeaderboard::Calls::Internal_LoadScores>(&Internal_LoadScores),
    Bind<GcLeaderboard::Calls::Internal_LoadScoresWithUsers>(&Internal_LoadScoresWithUsers),
    Bind<GcLeaderboard::Calls::Loading>(&Loading),
    Bind<GcLeaderboard::Calls::Dispose>(&Dispose),
};
}
