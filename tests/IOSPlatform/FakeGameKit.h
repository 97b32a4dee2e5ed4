#pragma once
// A player-account service that tests drive: every request is recorded and its completion waits
// until the test runs it, on the test's thread or on a worker thread. Answers come from the
// public fields at the time of the request. Also a recorder of the calls scripts receive.

#include "Platform/Social/GameKitService.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ovrintest
{
class FakeGameKit : public gamekit::Service
{
public:
    FakeGameKit();
    ~FakeGameKit() override;

    // Answers.
    bool hasLocalPlayer = true;
    std::string systemVersion = "7.0";
    bool authenticated = false;
    bool authenticateSucceeds = true;
    std::optional<std::string> alias = std::string("Ayla");
    std::optional<std::string> playerID = std::string("G:1");
    std::vector<std::string> friendIDs;
    gamekit::Error friendsError;
    std::vector<gamekit::Player> players; // answered for any identifiers
    gamekit::Error playersError;
    std::optional<gamekit::Image> photo = gamekit::Image{32, 16, {}};
    gamekit::Error photoError;
    std::vector<gamekit::AchievementDescription> descriptions;
    gamekit::Error descriptionsError;
    std::vector<gamekit::Achievement> achievements;
    gamekit::Error achievementsError;
    gamekit::Error reportError;
    std::vector<gamekit::Score> scores;
    std::optional<gamekit::Score> localScore;
    gamekit::Error scoresError;
    bool screensAvailable = true;

    // What was asked, in order ("LoadPhoto G:1", "ReportAchievement a 50", ...).
    std::vector<std::string> requests;
    std::vector<gamekit::Achievement> reported;
    std::vector<gamekit::Leaderboard> loadedLeaderboards; // as asked
    std::function<void()> finishScreen;                    // closes the shown screen
    int dismissCount = 0;

    size_t PendingCount() const;
    // Runs the pending completion at the index (in request order), or all of them in order.
    void CompleteAt(size_t index);
    void CompleteAll();
    // The same, on a worker thread that has ended when this returns.
    void CompleteAllOnWorkerThread();

    bool HasLocalPlayer() const override { return hasLocalPlayer; }
    std::string SystemVersion() const override { return systemVersion; }
    bool LocalPlayerAuthenticated() const override;
    std::optional<std::string> LocalPlayerAlias() const override { return alias; }
    std::optional<std::string> LocalPlayerID() const override { return playerID; }
    bool LocalPlayerUnderage() const override { return false; }
    void Authenticate(std::function<void(gamekit::Error)> completion) override;
    void LoadPhoto(const std::string& id, std::function<void(std::optional<gamekit::Image>, gamekit::Error)> completion) override;
    void LoadFriendIDs(std::function<void(std::optional<std::vector<std::string>>, gamekit::Error)> completion) override;
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(std::optional<std::vector<gamekit::Player>>, gamekit::Error)> completion) override;
    void LoadAchievementDescriptions(std::function<void(std::vector<gamekit::AchievementDescription>, gamekit::Error)> completion) override;
    void LoadAchievementImage(const std::string& id, std::function<void(std::optional<gamekit::Image>, gamekit::Error)> completion) override;
    void LoadAchievements(std::function<void(std::vector<gamekit::Achievement>, gamekit::Error)> completion) override;
    void ReportAchievement(const gamekit::Achievement& achievement, std::function<void(gamekit::Error)> completion) override;
    void ResetAchievements(std::function<void(gamekit::Error)> completion) override;
    void ReportScore(const std::string& category, int64_t value, std::function<void(gamekit::Error)> completion) override;
    void LoadScores(std::shared_ptr<gamekit::Leaderboard> leaderboard,
                    std::function<void(std::vector<gamekit::Score>, gamekit::Error)> completion) override;
    bool ShowAchievementsScreen(std::function<void()> onFinished) override;
    bool ShowLeaderboardScreen(const std::optional<std::string>& category, int32_t timeScope, std::function<void()> onFinished) override;
    void DismissScreen() override { ++dismissCount; }

private:
    void Pend(std::string request, std::function<void()> completion);
    mutable std::mutex m_Mutex;
    std::vector<std::function<void()>> m_Pending;
    bool m_AuthenticatedNow = false;
};

// One call a script received, as text ("ClearFriends 3", "SetFriends Ayla 0", ...), and the thread.
struct RecordedScriptCall
{
    std::string text;
    std::thread::id thread;
    SocialScriptCall call;
};

// Installs itself as the social platform's script invoker and its service (with the fake, or
// none); resets the social platform around the test.
class SocialRecorder
{
public:
    explicit SocialRecorder(FakeGameKit* service);
    ~SocialRecorder();
    static std::vector<RecordedScriptCall>& Calls();
    // The texts since the last Take.
    static std::vector<std::string> Take();
    // One frame's last step; the texts it delivered.
    static std::vector<std::string> Frame();
};
}
