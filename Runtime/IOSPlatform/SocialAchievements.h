#pragma once
// The social platform's achievements (descriptions with images, the player's achievements,
// progress reports over a local progress cache, reset, the completion banner), scores,
// leaderboards with a native handle per managed GcLeaderboard, and the achievement and
// leaderboard screens. Delivery as in SocialPlatform.h: completions run on the main thread at the
// frame's last step. Main thread only.

#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Object.h"

#include <memory>

void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const std::string& identifier, double percent);
void GameCenterResetAchievements();
void GameCenterSetShowBanner(bool show);
void GameCenterShowAchievementsUI();
void GameCenterReportScore(int64_t score, const std::string& category);
void GameCenterLoadLeaderboardScores(const std::string& category);
void GameCenterShowLeaderboardUI();
void GameCenterShowLeaderboardUIForCategory(const std::string& category, int32_t timeScope);

// The native half of one managed GcLeaderboard, which owns it and frees it in its Dispose. A load
// still running when the handle is disposed delivers nothing to the leaderboard.
struct GcLeaderboardHandle
{
    std::shared_ptr<gamekit::Leaderboard> leaderboard;
    // The managed GcLeaderboard, held for the collector while its load runs (this record is native
    // memory the collector does not scan); dropped once the results are delivered, so the
    // leaderboard's finalizer can still free this record.
    tavrec::gc::Root<TavrecObjectHeader> scriptObject;
    uint32_t serial; // what a running load finds the handle again by

    void Init();
    void Create();
    void CreateForPlayers(const std::vector<std::string>& playerIDs);
    void SetScriptObject(void* object);
    void LoadScores(const std::string& category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);
    bool IsLoading() const;
    void Dispose();
};

// The GcLeaderboard bindings: Internal_LoadScores and Internal_LoadScoresWithUsers make the handle
// (stored by the caller in m_InternalLeaderboard); Loading; Dispose frees it (null is ignored):
// from any thread, the finalizer's included; off the main thread the handle goes at the next
// dispatch.
GcLeaderboardHandle* GcLeaderboardLoadScores(void* scriptObject, const std::string& category, int32_t from, int32_t count,
                                             int32_t playerScope, int32_t timeScope);
GcLeaderboardHandle* GcLeaderboardLoadScoresWithUsers(void* scriptObject, const std::string& category, int32_t timeScope,
                                                      const std::vector<std::string>& playerIDs);
bool GcLeaderboardLoading(const GcLeaderboardHandle* handle);
void GcLeaderboardDispose(GcLeaderboardHandle* handle);

// Whether a screen is shown (tests).
bool IsAchievementsScreenShown();
bool IsLeaderboardScreenShown();
// Forgets the progress cache, the banner setting and the screens (tests).
void ResetSocialAchievementsForTests();
