#include "Runtime/IOSPlatform/SocialAchievements.h"

#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <map>

namespace
{
// Identifier to the platform's achievement; absent until the first load or progress report.
std::optional<std::map<std::string, gamekit::Achievement>> s_ProgressCache;
bool s_ShowDefaultCompletionBanner = false;
bool s_AchievementsScreenShown = false;
bool s_LeaderboardScreenShown = false;
// The live handles by serial: a load that completes after its handle was disposed finds none.
std::map<uint32_t, GcLeaderboardHandle*> s_LiveHandles;
uint32_t s_NextHandleSerial = 1;

const int32_t kAllTimeScope = 2;

const char* Text(const std::optional<std::string>& text)
{
    return text.has_value() ? text->c_str() : "(null)";
}

GcScoreData ScoreData(const gamekit::Score& score)
{
    const uint64_t bits = static_cast<uint64_t>(score.value);
    return GcScoreData{score.category, static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)),
                       static_cast<int32_t>(score.date), score.formattedValue, score.playerID, score.rank};
}

void ReportProgressWithCache(double percent, const std::string& identifier)
{
    std::map<std::string, gamekit::Achievement>& cache = *s_ProgressCache;
    auto found = cache.find(identifier);
    const gamekit::Achievement* report = nullptr;
    if (found != cache.end())
    {
        if (found->second.percentComplete < 100.0 && found->second.percentComplete < percent)
        {
            found->second.percentComplete = percent;
            report = &found->second;
        }
    }
    else
    {
        gamekit::Achievement created;
        created.identifier = identifier;
        created.percentComplete = percent;
        created.showsCompletionBanner = s_ShowDefaultCompletionBanner;
        report = &cache.emplace(identifier, created).first->second;
    }
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (report == nullptr || service == nullptr)
    {
        QueueSocialCallback("ProgressCallbackWrapper", 0);
        return;
    }
    service->ReportAchievement(*report, [](gamekit::Error error) {
        PostSocialCompletion([error] { QueueSocialCallback("ProgressCallbackWrapper", error.has_value() ? 0 : 1); });
    });
}

// The completion of a score load, with the handle's serial (0: a load for GameCenterPlatform).
void DeliverScores(const std::shared_ptr<gamekit::Leaderboard>& leaderboard, uint32_t serial, const std::vector<gamekit::Score>& scores,
                   const gamekit::Error& error)
{
    std::vector<GcScoreData> data;
    if (error.has_value())
        LogPrintf("Failed to load scores %s\n", error->c_str());
    else
        for (size_t i = 0; i < scores.size(); ++i)
        {
            LogPrintf("Nr %d: %s - %s - %.0f\n", static_cast<int>(i), Text(scores[i].playerID), Text(scores[i].formattedValue), scores[i].date);
            data.push_back(ScoreData(scores[i]));
        }
    if (serial == 0)
    {
        InvokeSocialCallback({"ScoreLoaderCallbackWrapper", nullptr, std::move(data)});
        return;
    }
    if (!error.has_value())
    {
        // Each call may dispose the leaderboard: look the handle up again before the next.
        auto object = [serial]() -> void* {
            auto live = s_LiveHandles.find(serial);
            return live != s_LiveHandles.end() ? live->second->scriptObject.Get() : nullptr;
        };
        if (void* target = object())
            InvokeSocialCallback({"SetScores", target, std::move(data)});
        if (leaderboard->localPlayerScore.has_value())
            if (void* target = object())
                InvokeSocialCallback({"SetLocalScore", target, ScoreData(*leaderboard->localPlayerScore)});
        if (void* target = object())
            InvokeSocialCallback({"SetMaxRange", target, SocialScriptCall::MaxRange{leaderboard->maxRange}});
        if (void* target = object())
            InvokeSocialCallback({"SetTitle", target, SocialScriptCall::Title{leaderboard->title.value_or("")}});
    }
    if (auto live = s_LiveHandles.find(serial); live != s_LiveHandles.end())
        live->second->scriptObject = nullptr;
    QueueSocialCallback("LeaderboardCallbackWrapper", error.has_value() ? 0 : 1);
}

void LoadScores(std::shared_ptr<gamekit::Leaderboard> leaderboard, uint32_t serial)
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr)
    {
        DeliverScores(leaderboard, serial, {}, std::string("The social platform is not available"));
        return;
    }
    service->LoadScores(leaderboard, [leaderboard, serial](std::vector<gamekit::Score> scores, gamekit::Error error) {
        PostSocialCompletion([=] { DeliverScores(leaderboard, serial, scores, error); });
    });
}
}

void GameCenterLoadAchievementDescriptions()
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    auto failed = [](const std::string& reason) {
        LogPrintf("Failed to load achievement descriptions %s\n", reason.c_str());
        QueueSocialCallback("ClearAchievementDescriptions", 0);
        QueueSocialCallbackNoArgument("TriggerAchievementDescriptionCallback");
    };
    if (service == nullptr)
    {
        failed("The social platform is not available");
        return;
    }
    service->LoadAchievementDescriptions([failed](std::vector<gamekit::AchievementDescription> descriptions, gamekit::Error error) {
        PostSocialCompletion([=] {
            if (error.has_value())
            {
                failed(*error);
                return;
            }
            const int32_t count = static_cast<int32_t>(descriptions.size());
            InvokeSocialCallback({"ClearAchievementDescriptions", nullptr, count});
            if (count == 0)
            {
                QueueSocialCallbackNoArgument("TriggerAchievementDescriptionCallback");
                return;
            }
            // Counted per load, so overlapping loads each end once.
            auto arrived = std::make_shared<int32_t>(0);
            for (int32_t i = 0; i < count; ++i)
            {
                const gamekit::AchievementDescription& d = descriptions[static_cast<size_t>(i)];
                GcAchievementDescriptionData record{d.identifier, d.title, nullptr, d.achievedDescription, d.unachievedDescription,
                                                    d.hidden ? 1 : 0, d.maximumPoints};
                InvokeSocialCallback({"SetAchievementDescription", nullptr, SocialScriptCall::Description{record, i}});
                gamekit::Service* current = GameKitServiceIfAvailable();
                if (current == nullptr)
                    continue;
                current->LoadAchievementImage(d.identifier.value_or(""), [i, count, arrived](std::optional<gamekit::Image> image, gamekit::Error imageError) {
                    PostSocialCompletion([=] {
                        if (!imageError.has_value())
                            InvokeSocialCallback({"SetAchievementDescriptionImage", nullptr, SocialScriptCall::Image{TextureFromUIImage(image), i}});
                        if (++*arrived == count)
                            QueueSocialCallbackNoArgument("TriggerAchievementDescriptionCallback");
                    });
                });
            }
        });
    });
}

void GameCenterLoadAchievements()
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr)
    {
        LogPrintf("Failed to load achievements %s\n", "The social platform is not available");
        InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, std::vector<GcAchievementData>{}});
        return;
    }
    service->LoadAchievements([](std::vector<gamekit::Achievement> achievements, gamekit::Error error) {
        PostSocialCompletion([=] {
            std::vector<GcAchievementData> data;
            if (error.has_value())
            {
                LogPrintf("Failed to load achievements %s\n", error->c_str());
                InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, std::move(data)});
                return;
            }
            s_ProgressCache.emplace();
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const gamekit::Achievement& a = achievements[i];
                LogPrintf("Nr %d: %s - %d - %.0f\n", static_cast<int>(i), a.identifier.c_str(), a.completed ? 1 : 0, a.lastReportedDate);
                (*s_ProgressCache)[a.identifier] = a;
                data.push_back({a.identifier, a.percentComplete, a.completed ? 1 : 0, a.hidden ? 1 : 0, static_cast<int32_t>(a.lastReportedDate)});
            }
            InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, std::move(data)});
        });
    });
}

void GameCenterReportProgress(const std::string& identifier, double percent)
{
    // With a cache the report is answered from it once; only without one are the player's
    // achievements loaded first.
    if (s_ProgressCache.has_value())
    {
        ReportProgressWithCache(percent, identifier);
        return;
    }
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr)
        return;
    service->LoadAchievements([identifier, percent](std::vector<gamekit::Achievement> achievements, gamekit::Error error) {
        PostSocialCompletion([=] {
            if (error.has_value())
                return;
            if (!s_ProgressCache.has_value())
            {
                s_ProgressCache.emplace();
                for (const gamekit::Achievement& a : achievements)
                    (*s_ProgressCache)[a.identifier] = a;
            }
            ReportProgressWithCache(percent, identifier);
        });
    });
}

void GameCenterResetAchievements()
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr)
    {
        QueueSocialCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    service->ResetAchievements([](gamekit::Error error) {
        PostSocialCompletion([error] { QueueSocialCallback("TriggerResetAchievementCallback", error.has_value() ? 0 : 1); });
    });
}

void GameCenterSetShowBanner(bool show)
{
    s_ShowDefaultCompletionBanner = show;
}

void GameCenterReportScore(int64_t score, const std::string& category)
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr)
    {
        QueueSocialCallback("ScoreCallbackWrapper", 0);
        return;
    }
    service->ReportScore(category, score, [](gamekit::Error error) {
        PostSocialCompletion([error] { QueueSocialCallback("ScoreCallbackWrapper", error.has_value() ? 0 : 1); });
    });
}

void GameCenterLoadLeaderboardScores(const std::string& category)
{
    auto leaderboard = std::make_shared<gamekit::Leaderboard>();
    leaderboard->category = category;
    leaderboard->timeScope = kAllTimeScope;
    leaderboard->rangeStart = 1;
    leaderboard->rangeLength = 1;
    LoadScores(leaderboard, 0);
}

void GameCenterShowAchievementsUI()
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr || s_AchievementsScreenShown)
        return;
    s_AchievementsScreenShown = service->ShowAchievementsScreen([] {
        PostSocialCompletion([] {
            s_AchievementsScreenShown = false;
            if (gamekit::Service* current = GameKitServiceIfAvailable())
                current->DismissScreen();
        });
    });
}

void GameCenterShowLeaderboardUIForCategory(const std::string& category, int32_t timeScope)
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (service == nullptr || s_LeaderboardScreenShown)
        return;
    // Category and time scope apply only when a category is given.
    const std::optional<std::string> chosen = category.empty() ? std::nullopt : std::optional<std::string>(category);
    s_LeaderboardScreenShown = service->ShowLeaderboardScreen(chosen, chosen.has_value() ? timeScope : kAllTimeScope, [] {
        PostSocialCompletion([] {
            if (gamekit::Service* current = GameKitServiceIfAvailable())
                current->DismissScreen();
            s_LeaderboardScreenShown = false;
        });
    });
}

void GameCenterShowLeaderboardUI()
{
    GameCenterShowLeaderboardUIForCategory("", kAllTimeScope);
}

void GcLeaderboardHandle::Init()
{
    leaderboard.reset();
    scriptObject = nullptr;
    serial = s_NextHandleSerial++;
    s_LiveHandles[serial] = this;
}

void GcLeaderboardHandle::Create()
{
    leaderboard = std::make_shared<gamekit::Leaderboard>();
}

void GcLeaderboardHandle::CreateForPlayers(const std::vector<std::string>& playerIDs)
{
    Create();
    leaderboard->playerIDs = playerIDs;
}

void GcLeaderboardHandle::SetScriptObject(void* object)
{
    scriptObject = static_cast<TavrecObjectHeader*>(object);
}

void GcLeaderboardHandle::LoadScores(const std::string& category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    if (leaderboard == nullptr)
        return;
    leaderboard->category = category;
    leaderboard->timeScope = timeScope;
    leaderboard->playerScope = playerScope;
    leaderboard->rangeStart = from;
    leaderboard->rangeLength = count;
    ::LoadScores(leaderboard, serial);
}

bool GcLeaderboardHandle::IsLoading() const
{
    return leaderboard != nullptr && leaderboard->loading;
}

void GcLeaderboardHandle::Dispose()
{
    leaderboard.reset();
    s_LiveHandles.erase(serial);
}

GcLeaderboardHandle* GcLeaderboardLoadScores(void* scriptObject, const std::string& category, int32_t from, int32_t count,
                                             int32_t playerScope, int32_t timeScope)
{
    auto* handle = new GcLeaderboardHandle;
    handle->Init();
    handle->Create();
    handle->SetScriptObject(scriptObject);
    handle->LoadScores(category, from, count, playerScope, timeScope);
    return handle;
}

GcLeaderboardHandle* GcLeaderboardLoadScoresWithUsers(void* scriptObject, const std::string& category, int32_t timeScope,
                                                      const std::vector<std::string>& playerIDs)
{
    auto* handle = new GcLeaderboardHandle;
    handle->Init();
    handle->CreateForPlayers(playerIDs);
    handle->SetScriptObject(scriptObject);
    handle->LoadScores(category, 1, 10, 0, timeScope);
    return handle;
}

bool GcLeaderboardLoading(const GcLeaderboardHandle* handle)
{
    return handle != nullptr && handle->IsLoading();
}

void GcLeaderboardDispose(GcLeaderboardHandle* handle)
{
    if (handle == nullptr)
        return;
    if (!IsMainThread())
    {
        PostSocialCompletion([handle] { GcLeaderboardDispose(handle); });
        return;
    }
    handle->Dispose();
    delete handle;
}

bool IsAchievementsScreenShown()
{
    return s_AchievementsScreenShown;
}

bool IsLeaderboardScreenShown()
{
    return s_LeaderboardScreenShown;
}

void ResetSocialAchievementsForTests()
{
    s_ProgressCache.reset();
    s_ShowDefaultCompletionBanner = false;
    s_AchievementsScreenShown = s_LeaderboardScreenShown = false;
}
