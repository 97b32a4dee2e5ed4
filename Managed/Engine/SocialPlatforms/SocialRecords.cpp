/*
 * Keeps in-memory records for users, achievements, scores and leaderboards, and builds one-line
 * texts from them. The constructor bodies fill the fields with defaults or given values; the
 * getters and setters then read or replace them without checking anything or contacting a service.
 * For achievements and scores the shorter constructors chain into the longest one, so each field
 * is assigned in a single place. The ToStringBody methods join their parts with Concat, after the
 * Text overloads have turned flags, numbers and enums into strings.
 */
#include "Managed/ClassLibrary/DateTime.h"
#include "Managed/Engine/SocialPlatforms/SocialPlatforms.h"
#include "Managed/Engine/SocialPlatforms/SocialRecords.tav.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "libtavrec/vm/corlib/NumberText.h"

namespace ovrinengine::socialplatforms::impl
{
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::DateTime;

namespace
{
// The words are capitalised as .NET prints a Boolean.
TavrecString* Text(bool value)
{
    return value ? u"True"_managed : u"False"_managed;
}

// An int32_t has to be cast to int64_t before the call: it converts equally well to bool and to
// int64_t, so an uncast argument would be ambiguous and fail to compile.
TavrecString* Text(int64_t value)
{
    return tavrec::vm::corlib::FormatInt64(value);
}

// A new enumerator needs its own case here, or its number is printed instead of its name.
TavrecString* Text(UserState state)
{
    switch (state)
    {
    case UserState::Online:
        return u"Online"_managed;
    case UserState::OnlineAndAway:
        return u"OnlineAndAway"_managed;
    case UserState::OnlineAndBusy:
        return u"OnlineAndBusy"_managed;
    case UserState::Offline:
        return u"Offline"_managed;
    case UserState::Playing:
        return u"Playing"_managed;
    }
    return Text(static_cast<int64_t>(state)); // an undeclared value prints as its number
}

TavrecString* Text(UserScope scope)
{
    switch (scope)
    {
    case UserScope::Global:
        return u"Global"_managed;
    case UserScope::FriendsOnly:
        return u"FriendsOnly"_managed;
    }
    return Text(static_cast<int64_t>(scope));
}

TavrecString* Text(TimeScope scope)
{
    switch (scope)
    {
    case TimeScope::Today:
        return u"Today"_managed;
    case TimeScope::Week:
        return u"Week"_managed;
    case TimeScope::AllTime:
        return u"AllTime"_managed;
    }
    // The cast selects the int64_t overload. Passing scope itself would call this same function
    // again without end.
    return Text(static_cast<int64_t>(scope));
}

// Made on first use: a managed string needs the runtime.
TavrecString* Separator()
{
    return u" - "_managed;
}
}

// A profile built without arguments prints as "0 - Uninitialized - False - Offline" until the
// setters replace the name and ID.
void UserProfile::CtorBody()
{
    m_UserName = u"Uninitialized"_managed;
    m_ID = u"0"_managed;
    m_IsFriend = false;
    m_State = UserState::Offline;
    // Each default-built profile allocates its own 32 by 32 texture, so m_Image refers to a real
    // object before SetImage() is called.
    m_Image = tavrec::vm::New<Texture2D>(32, 32);
}

void UserProfile::CtorBody(StringRef name, StringRef id, bool isFriend, UserState state, Ref<Texture2D> image)
{
    m_UserName = name;
    m_ID = id;
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = image;
}

StringRef UserProfile::get_userNameBody()
{
    return m_UserName;
}
StringRef UserProfile::get_idBody()
{
    return m_ID;
}
bool UserProfile::get_isFriendBody()
{
    return m_IsFriend;
}
UserState UserProfile::get_stateBody()
{
    return m_State;
}
void UserProfile::SetUserName(StringRef name)
{
    m_UserName = name;
}
void UserProfile::SetUserID(StringRef id)
{
    m_ID = id;
}
void UserProfile::SetImage(Ref<Texture2D> image)
{
    m_Image = image;
}

// The ID comes before the name, the reverse of the order in which the constructor takes them. The
// image is left out.
TavrecString* UserProfile::ToStringBody()
{
    return Concat({get_id(), Separator(), get_userName(), Separator(), Text(get_isFriend()), Separator(),
                   Text(get_state())});
}

// Sets only the fields for friends, authentication and age; the user name, ID, state and image are
// not assigned here.
void LocalUser::CtorBody()
{
    // An empty array rather than null lets readers take its length at once. It is created with
    // UserProfile elements and then viewed as an array of the interface, which is the type the
    // field holds.
    m_Friends = AsInterfaceArray<IUserProfile>(ArrayOf<Ref<UserProfile>>::New(0));
    m_Authenticated = false;
    m_Underage = false;
}

bool LocalUser::get_authenticatedBody()
{
    return m_Authenticated;
}
// Replaces the whole list; nothing is merged with the friends already held.
void LocalUser::SetFriends(Ref<ArrayOf<Ref<IUserProfile>>> friends)
{
    m_Friends = friends;
}
void LocalUser::SetAuthenticated(bool value)
{
    m_Authenticated = value;
}
void LocalUser::SetUnderage(bool value)
{
    m_Underage = value;
}

// The other two constructors end here, so a new field needs its assignment only in this body.
void Achievement::CtorBody(StringRef identifier, double percent, bool completed, bool hidden,
                           DateTime lastReportedDate)
{
    id = identifier;
    percentCompleted = percent;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// Completed starts false whatever the percentage is, so a record built with 100.0 still reports
// false. DateTime's minimum value fills the date because the caller gave none.
void Achievement::CtorBody(StringRef identifier, double percent)
{
    CtorBody(identifier, percent, false, false, DateTime::get_MinValue());
}

void Achievement::CtorBody()
{
    CtorBody(u"unknown"_managed, 0.0);
}

StringRef Achievement::get_idBody()
{
    return id;
}
void Achievement::set_idBody(StringRef value)
{
    id = value;
}
double Achievement::get_percentCompletedBody()
{
    return percentCompleted;
}
// Stores the number as given, without a range check, and leaves m_Completed as it was.
void Achievement::set_percentCompletedBody(double value)
{
    percentCompleted = value;
}
bool Achievement::get_completedBody()
{
    return m_Completed;
}
bool Achievement::get_hiddenBody()
{
    return m_Hidden;
}
DateTime Achievement::get_lastReportedDateBody()
{
    return m_LastReportedDate;
}

TavrecString* Achievement::ToStringBody()
{
    // The date is held in a local so that ToStringBody() has a named object to run on.
    DateTime date = get_lastReportedDate();
    return Concat({get_id(), Separator(), tavrec::vm::corlib::FormatDouble(get_percentCompleted()),
                   Separator(), Text(get_completed()), Separator(), Text(get_hidden()), Separator(),
                   date.ToStringBody()});
}

// Title and texts are fixed after this call as far as these methods go; the ID and the image have
// setters.
void AchievementDescription::CtorBody(StringRef identifier, StringRef title, Ref<Texture2D> image,
                                      StringRef achievedDescription, StringRef unachievedDescription,
                                      bool hidden, int32_t points)
{
    id = identifier;
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

StringRef AchievementDescription::get_idBody()
{
    return id;
}
void AchievementDescription::set_idBody(StringRef value)
{
    id = value;
}
StringRef AchievementDescription::get_titleBody()
{
    return m_Title;
}
StringRef AchievementDescription::get_achievedDescriptionBody()
{
    return m_AchievedDescription;
}
StringRef AchievementDescription::get_unachievedDescriptionBody()
{
    return m_UnachievedDescription;
}
bool AchievementDescription::get_hiddenBody()
{
    return m_Hidden;
}
int32_t AchievementDescription::get_pointsBody()
{
    return m_Points;
}
void AchievementDescription::SetImage(Ref<Texture2D> image)
{
    m_Image = image;
}

// Both descriptions are printed, whether or not the achievement has been earned, since this record
// does not know a player's progress. The image is left out.
TavrecString* AchievementDescription::ToStringBody()
{
    return Concat({get_id(), Separator(), get_title(), Separator(), get_achievedDescription(), Separator(),
                   get_unachievedDescription(), Separator(), Text(static_cast<int64_t>(get_points())),
                   Separator(), Text(get_hidden())});
}

void Score::CtorBody(StringRef board, int64_t score, StringRef userID, DateTime date,
                     StringRef formattedValue, int32_t rank)
{
    leaderboardID = board;
    value = score;
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

// A score made from just a board and a value belongs to user "0", is dated at the moment of
// construction and has rank -1, which prints as "Rank: '-1'".
void Score::CtorBody(StringRef board, int64_t score)
{
    CtorBody(board, score, u"0"_managed, DateTime::get_Now(), u""_managed, -1);
}

StringRef Score::get_leaderboardIDBody()
{
    return leaderboardID;
}
void Score::set_leaderboardIDBody(StringRef board)
{
    leaderboardID = board;
}
int64_t Score::get_valueBody()
{
    return value;
}
// Changes the number only. m_FormattedValue keeps the text it was constructed with, so the two can
// differ after this call.
void Score::set_valueBody(int64_t score)
{
    value = score;
}

TavrecString* Score::ToStringBody()
{
    // A local copy, so the formatting call runs on it and not on the field.
    DateTime date = m_Date;
    return Concat({u"Rank: '"_managed, Text(static_cast<int64_t>(m_Rank)), u"' Value: '"_managed,
                   Text(get_value()), u"' Category: '"_managed, get_leaderboardID(), u"' PlayerID: '"_managed,
                   m_UserID.Get(), u"' Date: '"_managed, date.ToStringBody()});
}

// Every field gets a usable starting value, so a board can be printed before any scores or filter
// have been set.
void Leaderboard::CtorBody()
{
    id = u"Invalid"_managed;
    // The second number is a count, not a last rank; ToStringBody prints this default as [1,10].
    range = Range{1, 10};
    userScope = UserScope::Global;
    timeScope = TimeScope::AllTime;
    m_Loading = false;
    // Uses the short Score constructor, so this placeholder carries rank -1 and the current time
    // as its date.
    m_LocalUserScore = tavrec::vm::New<Score>(u"Invalid"_managed, int64_t{0}).Get();
    m_MaxRange = 0;
    m_Scores = AsInterfaceArray<IScore>(ArrayOf<Ref<Score>>::New(0));
    m_Title = u"Invalid"_managed;
    m_UserIDs = ArrayOf<StringRef>::New(0);
}

StringRef Leaderboard::get_idBody()
{
    return id;
}
void Leaderboard::set_idBody(StringRef value)
{
    id = value;
}
UserScope Leaderboard::get_userScopeBody()
{
    return userScope;
}
void Leaderboard::set_userScopeBody(UserScope value)
{
    userScope = value;
}
Range Leaderboard::get_rangeBody()
{
    return range;
}
// Neither from nor count is checked against m_MaxRange or against zero.
void Leaderboard::set_rangeBody(Range value)
{
    range = value;
}
TimeScope Leaderboard::get_timeScopeBody()
{
    return timeScope;
}
void Leaderboard::set_timeScopeBody(TimeScope value)
{
    timeScope = value;
}
void Leaderboard::SetLocalUserScore(Ref<IScore> score)
{
    m_LocalUserScore = score;
}
void Leaderboard::SetMaxRange(uint32_t maxRange)
{
    m_MaxRange = maxRange;
}
// Keeps a reference to the array it is given; the count shown by ToStringBody follows from it.
void Leaderboard::SetScores(Ref<ArrayOf<Ref<IScore>>> scores)
{
    m_Scores = scores;
}
void Leaderboard::SetTitle(StringRef title)
{
    m_Title = title;
}
void Leaderboard::SetUserFilter(Ref<ArrayOf<StringRef>> userIDs)
{
    m_UserIDs = userIDs;
}
// Returns the held array itself, so writing to its elements changes this board's filter.
Ref<ArrayOf<StringRef>> Leaderboard::GetUserFilter()
{
    return m_UserIDs;
}

// Scores and the user filter appear as counts, not contents. The lengths are read through m_Scores
// and m_UserIDs, so both must refer to arrays; the constructor sees to that at the start.
TavrecString* Leaderboard::ToStringBody()
{
    // Read once, so from and count come from the same range value.
    const Range shown = get_range();
    return Concat({u"ID: '"_managed,
                   get_id(),
                   u"' Title: '"_managed,
                   m_Title.Get(),
                   u"' Loading: '"_managed,
                   Text(m_Loading),
                   u"' Range: ["_managed,
                   Text(static_cast<int64_t>(shown.from)),
                   u","_managed,
                   Text(static_cast<int64_t>(shown.count)),
                   u"] MaxRange: '"_managed,
                   Text(static_cast<int64_t>(m_MaxRange)),
                   u"' Scores: '"_managed,
                   Text(static_cast<int64_t>(m_Scores->Length())),
                   u"' UserScope: '"_managed,
                   Text(get_userScope()),
                   u"' TimeScope: '"_managed,
                   Text(get_timeScope()),
                   u"' UserFilter: '"_managed,
                   Text(static_cast<int64_t>(m_UserIDs->Length()))});
}
}
