/*
 * Turns the plain records received from the native side into the managed profile, achievement and
 * score objects that scripts see. Integer flags become booleans, Unix seconds become dates and a
 * score split in two halves is joined again. The platform's setters and callback wrappers call
 * these conversions once per record.
 */
#pragma once
// OvrinEngine.SocialPlatforms.GameCenter (GameCenterPlatform.tav). The native records' bodies are
// inline: the generated header includes this file last.

#include "Managed/ClassLibrary/DateTime.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/SocialPlatforms/GameCenterPlatform.tav.h"
#include "Managed/Engine/SocialPlatforms/SocialRecords.tav.h"

namespace ovrinengine::socialplatforms::gamecenter
{
using impl::Achievement;
using impl::AchievementDescription;
using impl::Score;
using impl::UserProfile;

// 1970-01-01 00:00:00 (unspecified kind) plus whole seconds.
inline tavrec::vm::corlib::DateTime DateFromUnixSeconds(int32_t seconds)
{
    tavrec::vm::corlib::DateTime epoch{};
    epoch.Ctor(1970, 1, 1, 0, 0, 0, 0);
    // 86400 gives 1970-01-02 00:00:00, and a negative count gives a time before the epoch.
    return epoch.AddSeconds(seconds);
}

inline tavrec::vm::Ref<UserProfile> GcUserProfileData::ToUserProfile()
{
    return tavrec::vm::New<UserProfile>(userName, userID, isFriend == 1, UserState::Offline, image);
}

inline void
GcUserProfileData::AddToArray(tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::Ref<UserProfile>>>& array,
                              int32_t number)
{
    // The array must already be sized; a number outside it is logged and the record dropped,
    // before any profile is made.
    if (number < 0 || number >= array->Length())
    {
        Debug::Log(u"Index number out of bounds when setting user data"_managed);
        return;
    }
    array[number] = ToUserProfile();
}

inline tavrec::vm::Ref<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription()
{
    return tavrec::vm::New<AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                                   m_UnachievedDescription, m_Hidden != 0, m_Points);
}

inline tavrec::vm::Ref<Achievement> GcAchievementData::ToAchievement()
{
    return tavrec::vm::New<Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                        DateFromUnixSeconds(m_LastReportedDate));
}

inline tavrec::vm::Ref<Score> GcScoreData::ToScore()
{
    // Both halves pass through uint32_t so that a negative low half does not sign-extend over the
    // high one. High 1 and low -1 give 0x1FFFFFFFF, which is 8589934591.
    const uint64_t bits =
        static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHigh)) << 32 | static_cast<uint32_t>(m_ValueLow);
    return tavrec::vm::New<Score>(m_Category, static_cast<int64_t>(bits), m_PlayerID,
                                  DateFromUnixSeconds(m_Date), m_FormattedValue, m_Rank);
}
}
