/*
 * Connects social requests made by scripts to the native Game Center calls and brings the results
 * back. A request stores its callback in a static slot and then starts the native call; a wrapper
 * later picks the callback up from that slot, so a second request of the same kind replaces the
 * first one's callback. Lists of friends, users and achievement descriptions arrive piecemeal: the
 * array must be sized first, then its entries set, then their images, and last the trigger run.
 * Leaderboard loads also keep an entry in m_GcBoards until they finish.
 */
#include "Managed/Engine/SocialPlatforms/GameCenterPlatform.h"

#include "Managed/Engine/Rendering/Texture.h"
#include "libtavrec/vm/Exception.h"

#include <type_traits>

namespace ovrinengine::socialplatforms::gamecenter
{
using impl::Leaderboard;
using impl::LocalUser;
using tavrec::vm::ArrayOf;
using tavrec::vm::New;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
using tavrec::vm::corlib::Action;

namespace
{
// True just for the one-character string "0". Null, an empty string and "00" all give false, and
// the length test comes first so that the character read is in range.
bool IsDefaultUserID(TavrecString* id)
{
    return id != nullptr && tavrec::vm::String::GetLength(id) == 1 &&
           tavrec::vm::String::GetChars(id)[0] == u'0';
}

// Takes the callback as a raw pointer and holds it in a Ref for the length of the call, so a
// callback that overwrites its own slot does not lose the object being invoked. The slot is not
// cleared afterwards.
template <class Argument> void InvokeIfSet(Action<Argument>* callback, Argument argument)
{
    if (callback != nullptr)
        Ref<Action<Argument>>(callback)->Invoke(argument);
}
}

void GameCenterPlatform::CtorBody() {}

// The callback is stored before the native call starts, so a result that comes back at once still
// finds it. The user argument is not used.
void GameCenterPlatform::AuthenticateBody(Ref<ILocalUser>, Ref<Action<bool>> callback)
{
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

void GameCenterPlatform::LoadFriendsBody(Ref<ILocalUser>, Ref<Action<bool>> callback)
{
    s_FriendsCallback = callback;
    Internal_LoadFriends();
}

Ref<ILocalUser> GameCenterPlatform::get_localUser()
{
    Ref<LocalUser> user = GetOrCreateLocalUser();
    // Fills the user in on the first read after authentication. Once a real ID replaces "0" the
    // test fails, so later reads return the same object without copying the native values again.
    if (Internal_Authenticated() && IsDefaultUserID(user->get_id().Get()))
        PopulateLocalUser();
    return user.Get();
}

// Makes the user on first need and returns the same object from then on, so references handed to
// scripts see later updates.
Ref<LocalUser> GameCenterPlatform::GetOrCreateLocalUserBody()
{
    Ref<LocalUser> user = m_LocalUser;
    if (user == nullptr)
    {
        m_LocalUser = New<LocalUser>();
        user = m_LocalUser;
    }
    return user;
}

void GameCenterPlatform::PopulateLocalUserBody()
{
    // Fetches the user directly rather than through get_localUser, which would call back into this
    // method for as long as the ID is still "0".
    Ref<LocalUser> user = GetOrCreateLocalUser();
    user->SetAuthenticated(Internal_Authenticated());
    user->SetUserName(Internal_UserName());
    user->SetUserID(Internal_UserID());
    user->SetUnderage(Internal_Underage());
    user->SetImage(Internal_UserImage());
}

bool GameCenterPlatform::VerifyAuthentication()
{
    // Reading through get_localUser gives a user still holding the default ID the chance to be
    // filled in before the flag is tested.
    if (get_localUser()->get_authenticated())
        return true;
    Debug::Log(u"Must authenticate first"_managed);
    return false;
}

void GameCenterPlatform::LoadUsers(Ref<ArrayOf<StringRef>> userIds,
                                   Ref<Action<Ref<ArrayOf<Ref<IUserProfile>>>>> callback)
{
    if (!VerifyAuthentication())
    {
        // A refused request answers at once, inside this call, with an empty array rather than
        // null. The stored callback of an earlier request is left alone.
        callback->Invoke(AsInterfaceArray<IUserProfile>(ArrayOf<Ref<UserProfile>>::New(0)));
        return;
    }
    s_UsersCallback = callback;
    Internal_LoadUsers(userIds);
}

void GameCenterPlatform::LoadAchievementDescriptions(
    Ref<Action<Ref<ArrayOf<Ref<IAchievementDescription>>>>> callback)
{
    if (!VerifyAuthentication())
    {
        // The empty array is made with the concrete class and then viewed as its interface, the
        // same form a real result takes.
        callback->Invoke(
            AsInterfaceArray<IAchievementDescription>(ArrayOf<Ref<AchievementDescription>>::New(0)));
        return;
    }
    s_AchievementDescriptionLoaderCallback = callback;
    Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(Ref<Action<Ref<ArrayOf<Ref<IAchievement>>>>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(AsInterfaceArray<IAchievement>(ArrayOf<Ref<Achievement>>::New(0)));
        return;
    }
    s_AchievementLoaderCallback = callback;
    Internal_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(StringRef id, double progress, Ref<Action<bool>> callback)
{
    if (!VerifyAuthentication())
    {
        // When not authenticated, the caller hears false before this method returns and nothing is
        // sent.
        callback->Invoke(false);
        return;
    }
    s_ProgressCallback = callback;
    Internal_ReportProgress(id, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, StringRef board, Ref<Action<bool>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_ScoreCallback = callback;
    Internal_ReportScore(score, board);
}

void GameCenterPlatform::LoadScores(StringRef category, Ref<Action<Ref<ArrayOf<Ref<IScore>>>>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(AsInterfaceArray<IScore>(ArrayOf<Ref<Score>>::New(0)));
        return;
    }
    s_ScoreLoaderCallback = callback;
    Internal_LoadScores(category);
}

void GameCenterPlatform::LoadScores(Ref<ILeaderboard> board, Ref<Action<bool>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_LeaderboardCallback = callback;
    auto leaderboard = Ref<Leaderboard>(reinterpret_cast<Leaderboard*>(tavrec::vm::Exception::CheckedCast(
        reinterpret_cast<TavrecObjectHeader*>(board.Get()), tavrec::vm::ClassOf<Leaderboard>())));
    // A null board or filter raises before anything is kept.
    Ref<ArrayOf<StringRef>> filter = leaderboard->GetUserFilter();
    // Decides which load to run: a filter with at least one user ID asks for those users, an empty
    // one asks for a range.
    const bool withUsers = filter->Length() > 0;
    // The wrapper ties the script's board to the native load, so the results delivered to it end
    // up on that board.
    auto gcBoard = New<GcLeaderboard>(leaderboard);
    // Listed before the load starts, so GetLoading can find it and the completion sweep can remove
    // it.
    m_GcBoards->Add(gcBoard);
    // The load by users passes no range and no user scope. The other one does: a range of from 1
    // and count 10 goes across as the two integers 1 and 10.
    if (withUsers)
        gcBoard->Internal_LoadScoresWithUsers(leaderboard->get_id(),
                                              static_cast<int32_t>(leaderboard->get_timeScope()), filter);
    else
    {
        const Range range = leaderboard->get_range();
        gcBoard->Internal_LoadScores(leaderboard->get_id(), range.from, range.count,
                                     static_cast<int32_t>(leaderboard->get_userScope()),
                                     static_cast<int32_t>(leaderboard->get_timeScope()));
    }
}

// Finds the first entry that wraps this very board object and asks it. A board with no entry,
// whether never loaded or already swept, reports false.
bool GameCenterPlatform::GetLoading(Ref<ILeaderboard> board)
{
    if (!VerifyAuthentication())
        return false;
    auto leaderboard = tavrec::vm::As<Leaderboard>(reinterpret_cast<TavrecObjectHeader*>(board.Get()));
    auto boards = m_GcBoards.Get();
    for (int32_t i = 0; i < boards->Count(); ++i)
        if (Ref<GcLeaderboard> entry = boards->Get(i); entry->Contains(leaderboard))
            return entry->Loading();
    return false;
}

void GameCenterPlatform::ShowAchievementsUI()
{
    Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    Internal_ShowLeaderboardUI();
}

void GameCenterPlatform::ShowLeaderboardUIBody(StringRef leaderboardID, TimeScope timeScope)
{
    Internal_ShowSpecificLeaderboardUI(leaderboardID, static_cast<int32_t>(timeScope));
}

// Makes no authentication check of its own, unlike the load and report methods.
void GameCenterPlatform::ResetAllAchievementsBody(Ref<Action<bool>> callback)
{
    s_ResetAchievements = callback;
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBannerBody(bool value)
{
    Internal_ShowDefaultAchievementBanner(value);
}

Ref<ILeaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return New<Leaderboard>().Get();
}

Ref<IAchievement> GameCenterPlatform::CreateAchievement()
{
    return New<Achievement>().Get();
}

// The wrappers and the local user: made here on first need, so a result that arrives before any
// script read localUser still lands.
void GameCenterPlatform::AuthenticateCallbackWrapperBody(int32_t result)
{
    // Without a callback the method stops here, so the local user is not refreshed either;
    // get_localUser does that on its next read.
    if (s_AuthenticateCallback.operator Action<bool>*() == nullptr)
        return;
    PopulateLocalUser();
    // Populating ran native code: read the slot again.
    InvokeIfSet<bool>(s_AuthenticateCallback, result == 1);
}

void GameCenterPlatform::ClearFriendsBody(int32_t size)
{
    // Sizes the array for the entries to come. SetFriendsBody drops numbers outside it, so this
    // has to run first.
    SafeClearArray(s_friends, size);
}

void GameCenterPlatform::SetFriendsBody(GcUserProfileData data, int32_t number)
{
    data.AddToArray(s_friends, number);
}

void GameCenterPlatform::SetFriendImageBody(Ref<Texture2D> texture, int32_t number)
{
    SafeSetUserImage(s_friends, texture, number);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapperBody(int32_t result)
{
    // The friends are put on the local user before the callback runs, so a script can read them
    // from inside it. With no array yet, the user's current friends stay as they are.
    if (auto friends = s_friends.Get())
        GetOrCreateLocalUser()->SetFriends(AsInterfaceArray<IUserProfile>(friends));
    // Just the value 1 counts as success; 0, 2 or -1 all report false.
    InvokeIfSet<bool>(s_FriendsCallback, result == 1);
}

void GameCenterPlatform::ClearUsersBody(int32_t size)
{
    SafeClearArray(s_users, size);
}

void GameCenterPlatform::SetUserBody(GcUserProfileData data, int32_t number)
{
    data.AddToArray(s_users, number);
}

void GameCenterPlatform::SetUserImageBody(Ref<Texture2D> texture, int32_t number)
{
    SafeSetUserImage(s_users, texture, number);
}

void GameCenterPlatform::TriggerUsersCallbackWrapperBody()
{
    if (auto callback = s_UsersCallback.Get())
        callback->Invoke(AsInterfaceArray<IUserProfile>(
            Ref<ArrayOf<Ref<UserProfile>>>(s_users.operator ArrayOf<Ref<UserProfile>>*())));
}

void GameCenterPlatform::ClearAchievementDescriptionsBody(int32_t size)
{
    auto cache = s_adCache.Get();
    // Allocates when there is no cache or its length differs. With an equal length the array is
    // reused, and old entries stay until SetAchievementDescriptionBody replaces them.
    if (cache == nullptr || cache->Length() != size)
        s_adCache = ArrayOf<Ref<AchievementDescription>>::New(size);
}

void GameCenterPlatform::SetAchievementDescriptionBody(GcAchievementDescriptionData data, int32_t number)
{
    Ref<ArrayOf<Ref<AchievementDescription>>> cache =
        s_adCache.operator ArrayOf<Ref<AchievementDescription>>*();
    // Converted first, as the entry is read: a bad number raises IndexOutOfRangeException.
    Ref<AchievementDescription> description = data.ToAchievementDescription();
    cache[number] = description;
}

void GameCenterPlatform::SetAchievementDescriptionImageBody(Ref<Texture2D> texture, int32_t number)
{
    Ref<ArrayOf<Ref<AchievementDescription>>> cache =
        s_adCache.operator ArrayOf<Ref<AchievementDescription>>*();
    // Checked by hand so that a bad number is logged and dropped instead of raising. With three
    // descriptions, 0 to 2 pass while -1 and 3 are logged.
    if (number < 0 || number >= cache->Length())
    {
        Debug::Log(u"Achievement description number out of bounds when setting image"_managed);
        return;
    }
    // The image goes onto an existing description, so the entry has to be set before its image
    // arrives.
    Ref<AchievementDescription> description = cache[number];
    description->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallbackBody()
{
    auto callback = s_AchievementDescriptionLoaderCallback.Get();
    auto cache = s_adCache.Get();
    if (callback == nullptr || cache == nullptr)
        return;
    // An empty result is logged but still delivered, so the caller learns that loading has ended.
    if (cache->Length() == 0)
        Debug::Log(u"No achivevement descriptions returned"_managed);
    callback->Invoke(AsInterfaceArray<IAchievementDescription>(cache));
}

void GameCenterPlatform::AchievementCallbackWrapperBody(Ref<ArrayOf<GcAchievementData>> result)
{
    // Tested first so that no records are converted when nobody is waiting.
    if (s_AchievementLoaderCallback.operator Action<Ref<ArrayOf<Ref<IAchievement>>>>*() == nullptr)
        return;
    if (result->Length() == 0)
        Debug::Log(u"No achivevements returned"_managed);
    auto achievements = ArrayOf<Ref<Achievement>>::New(result->Length());
    for (int32_t i = 0; i < result->Length(); ++i)
    {
        GcAchievementData data = result[i];
        achievements[i] = data.ToAchievement();
    }
    // The slot is read afresh here, after the conversions, and tested for null again by
    // InvokeIfSet.
    InvokeIfSet<Ref<ArrayOf<Ref<IAchievement>>>>(s_AchievementLoaderCallback,
                                                 AsInterfaceArray<IAchievement>(achievements));
}

void GameCenterPlatform::ProgressCallbackWrapperBody(bool success)
{
    InvokeIfSet<bool>(s_ProgressCallback, success);
}

void GameCenterPlatform::ScoreCallbackWrapperBody(bool success)
{
    InvokeIfSet<bool>(s_ScoreCallback, success);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapperBody(Ref<ArrayOf<GcScoreData>> result)
{
    if (s_ScoreLoaderCallback.operator Action<Ref<ArrayOf<Ref<IScore>>>>*() == nullptr)
        return;
    // Each native record becomes a new Score at the same index, so the order received is the order
    // delivered. An empty result gives an empty array.
    auto scores = ArrayOf<Ref<Score>>::New(result->Length());
    for (int32_t i = 0; i < result->Length(); ++i)
    {
        GcScoreData data = result[i];
        scores[i] = data.ToScore();
    }
    InvokeIfSet<Ref<ArrayOf<Ref<IScore>>>>(s_ScoreLoaderCallback, AsInterfaceArray<IScore>(scores));
}

void GameCenterPlatform::LeaderboardCallbackWrapperBody(bool success)
{
    // A load's results are all in once this arrives: its entry goes, with its native leaderboard,
    // so GetLoading answers from a load still running and finished loads do not pile up.
    auto boards = m_GcBoards.Get();
    // The index moves on only past entries still loading, since RemoveAt shifts the next one into
    // place. With A finished, B loading and C finished, A goes at 0, B is then at 0 and kept, and
    // C goes at 1.
    for (int32_t i = 0; i < boards->Count();)
    {
        Ref<GcLeaderboard> entry = boards->Get(i);
        if (entry->Loading())
        {
            ++i;
            continue;
        }
        // Removed from the list before being disposed, so the list does not hold a disposed entry;
        // the local Ref keeps the object alive in between.
        boards->RemoveAt(i);
        entry->Dispose();
    }
    // Runs after the sweep, so a callback that asks GetLoading or starts another load works on the
    // shortened list.
    InvokeIfSet<bool>(s_LeaderboardCallback, success);
}

void GameCenterPlatform::TriggerResetAchievementCallbackBody(bool result)
{
    InvokeIfSet<bool>(s_ResetAchievements, result);
}

void GameCenterPlatform::SafeClearArrayBody(Ref<ArrayOf<Ref<UserProfile>>>& array, int32_t size)
{
    // The array is taken by reference, so a replacement lands in the caller's slot. An array that
    // already has the right length is kept along with its contents.
    if (array.Get() == nullptr || array->Length() != size)
        array = ArrayOf<Ref<UserProfile>>::New(size);
}

void GameCenterPlatform::SafeSetUserImageBody(Ref<ArrayOf<Ref<UserProfile>>>& array, Ref<Texture2D> texture,
                                              int32_t number)
{
    if (texture.Get() == nullptr)
    {
        Debug::Log(u"Invalid texture when setting user image"_managed);
        // A missing image is replaced by a new 76 by 76 texture, so the profile still gets one.
        // This comes before the range check: a null texture for number 5 in an array of 3 logs
        // both messages and sets nothing.
        texture = New<Texture2D>(76, 76);
    }
    if (number < 0 || number >= array->Length())
    {
        Debug::Log(u"User number out of bounds when setting image"_managed);
        return;
    }
    Ref<UserProfile> profile = array[number];
    profile->SetImage(texture);
}

// From here on, each Internal method of the platform makes one native call. The methods above add
// the callback slots and checks around them.
void GameCenterPlatform::Internal_AuthenticateBody()
{
    Calls::Internal_Authenticate::Call();
}
bool GameCenterPlatform::Internal_AuthenticatedBody()
{
    return Calls::Internal_Authenticated::Call();
}
StringRef GameCenterPlatform::Internal_UserNameBody()
{
    return Calls::Internal_UserName::Call();
}
StringRef GameCenterPlatform::Internal_UserIDBody()
{
    return Calls::Internal_UserID::Call();
}
bool GameCenterPlatform::Internal_UnderageBody()
{
    return Calls::Internal_Underage::Call();
}
Ref<Texture2D> GameCenterPlatform::Internal_UserImageBody()
{
    return Calls::Internal_UserImage::Call();
}
void GameCenterPlatform::Internal_LoadFriendsBody()
{
    Calls::Internal_LoadFriends::Call();
}
void GameCenterPlatform::Internal_LoadAchievementDescriptionsBody()
{
    Calls::Internal_LoadAchievementDescriptions::Call();
}
void GameCenterPlatform::Internal_LoadAchievementsBody()
{
    Calls::Internal_LoadAchievements::Call();
}
void GameCenterPlatform::Internal_ReportProgressBody(StringRef id, double progress)
{
    Calls::Internal_ReportProgress::Call(id, progress);
}
void GameCenterPlatform::Internal_ReportScoreBody(int64_t score, StringRef category)
{
    Calls::Internal_ReportScore::Call(score, category);
}
void GameCenterPlatform::Internal_LoadScoresBody(StringRef category)
{
    Calls::Internal_LoadScores::Call(category);
}
void GameCenterPlatform::Internal_ShowAchievementsUIBody()
{
    Calls::Internal_ShowAchievementsUI::Call();
}
void GameCenterPlatform::Internal_ShowLeaderboardUIBody()
{
    Calls::Internal_ShowLeaderboardUI::Call();
}
void GameCenterPlatform::Internal_LoadUsersBody(Ref<ArrayOf<StringRef>> userIds)
{
    Calls::Internal_LoadUsers::Call(userIds);
}
void GameCenterPlatform::Internal_ResetAllAchievementsBody()
{
    Calls::Internal_ResetAllAchievements::Call();
}
void GameCenterPlatform::Internal_ShowDefaultAchievementBannerBody(bool value)
{
    Calls::Internal_ShowDefaultAchievementBanner::Call(value);
}
void GameCenterPlatform::Internal_ShowSpecificLeaderboardUIBody(StringRef leaderboardID, int32_t timeScope)
{
    Calls::Internal_ShowSpecificLeaderboardUI::Call(leaderboardID, timeScope);
}

void GcLeaderboard::CtorBody(Ref<Leaderboard> board)
{
    m_GenericLeaderboard = board;
}

void GcLeaderboard::FinalizeBody()
{
    Dispose();
}

// Compares object identity, so two boards with equal IDs remain distinct.
bool GcLeaderboard::Contains(Ref<Leaderboard> board)
{
    return m_GenericLeaderboard.Get() == board.Get();
}

// Builds the complete array first and hands it to the board in one step, so the board does not see
// a half-converted list.
void GcLeaderboard::SetScores(Ref<ArrayOf<GcScoreData>> scoreDatas)
{
    if (m_GenericLeaderboard.Get() == nullptr)
        return;
    auto scores = ArrayOf<Ref<Score>>::New(scoreDatas->Length());
    for (int32_t i = 0; i < scoreDatas->Length(); ++i)
    {
        GcScoreData data = scoreDatas[i];
        scores[i] = data.ToScore();
    }
    // Converting made objects: read the board again.
    if (Ref<Leaderboard> board = m_GenericLeaderboard; board.Get() != nullptr)
        board->SetScores(AsInterfaceArray<IScore>(scores));
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    if (m_GenericLeaderboard.Get() == nullptr)
        return;
    // Converted before the board is fetched again, for the same reason as in SetScores.
    Ref<Score> score = scoreData.ToScore();
    if (Ref<Leaderboard> board = m_GenericLeaderboard; board.Get() != nullptr)
        board->SetLocalUserScore(score.Get());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    // One test is enough here, as nothing is converted between reading the board and using it.
    if (Ref<Leaderboard> board = m_GenericLeaderboard; board.Get() != nullptr)
        board->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(StringRef title)
{
    if (Ref<Leaderboard> board = m_GenericLeaderboard; board.Get() != nullptr)
        board->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(StringRef category, int32_t from, int32_t count, int32_t playerScope,
                                        int32_t timeScope)
{
    Calls::Internal_LoadScores::Call(this, category, from, count, playerScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(StringRef category, int32_t timeScope,
                                                 Ref<ArrayOf<StringRef>> userIDs)
{
    Calls::Internal_LoadScoresWithUsers::Call(this, category, timeScope, userIDs);
}

// Asked of the native side each time. Both GetLoading and the sweep in
// LeaderboardCallbackWrapperBody rely on this answer, and the sweep disposes an entry as soon as
// it is false.
bool GcLeaderboard::Loading()
{
    return Calls::Loading::Call(this);
}

void GcLeaderboard::Dispose()
{
    Calls::Dispose::Call(this);
}
}
