#pragma once
// The platform's player-account service (sign-in, friends, photos, achievements, scores,
// leaderboards and their screens) as the social platform uses it. This machine has none: until a
// service is installed every query answers "not available". Completions may run on any thread and
// at any later time; callers must not assume either.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gamekit
{
// A picture as the service delivers it: size in points and 8-bit RGBA rows, top first.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Texts are absent (nullopt) where the service gives none.
struct Player
{
    std::optional<std::string> alias;
    std::optional<std::string> playerID;
    bool isFriend = false;
};

struct AchievementDescription
{
    std::optional<std::string> identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    double lastReportedDate = 0.0; // seconds since 1970
    bool showsCompletionBanner = false;
};

struct Score
{
    std::optional<std::string> category, formattedValue, playerID;
    int64_t value = 0;
    double date = 0.0; // seconds since 1970
    int32_t rank = 0;
};

// One leaderboard query and, after a load, its answer.
struct Leaderboard
{
    std::optional<std::string> category;
    std::vector<std::string> playerIDs; // empty: every player
    int32_t timeScope = 2;              // all time
    int32_t playerScope = 0;            // global
    int32_t rangeStart = 1;
    int32_t rangeLength = 10;
    bool loading = false;
    // Filled by a load.
    std::optional<Score> localPlayerScore;
    uint32_t maxRange = 0;
    std::optional<std::string> title;
};

// An error is a description; no value means success.
using Error = std::optional<std::string>;

class Service
{
public:
    virtual ~Service() = default;
    // Whether the local-player class exists, and the system version as "major.minor".
    virtual bool HasLocalPlayer() const = 0;
    virtual std::string SystemVersion() const = 0;

    virtual bool LocalPlayerAuthenticated() const = 0;
    virtual std::optional<std::string> LocalPlayerAlias() const = 0;
    virtual std::optional<std::string> LocalPlayerID() const = 0;
    virtual bool LocalPlayerUnderage() const = 0;
    virtual void Authenticate(std::function<void(Error)> completion) = 0;
    // The photo in the small size; with an error there may still be a photo.
    virtual void LoadPhoto(const std::string& playerID, std::function<void(std::optional<Image>, Error)> completion) = 0;
    // The identifiers of the local player's friends; none on failure.
    virtual void LoadFriendIDs(std::function<void(std::optional<std::vector<std::string>>, Error)> completion) = 0;
    virtual void LoadPlayers(const std::vector<std::string>& playerIDs,
                             std::function<void(std::optional<std::vector<Player>>, Error)> completion) = 0;

    virtual void LoadAchievementDescriptions(std::function<void(std::vector<AchievementDescription>, Error)> completion) = 0;
    virtual void LoadAchievementImage(const std::string& identifier, std::function<void(std::optional<Image>, Error)> completion) = 0;
    virtual void LoadAchievements(std::function<void(std::vector<Achievement>, Error)> completion) = 0;
    virtual void ReportAchievement(const Achievement& achievement, std::function<void(Error)> completion) = 0;
    virtual void ResetAchievements(std::function<void(Error)> completion) = 0;
    virtual void ReportScore(const std::string& category, int64_t value, std::function<void(Error)> completion) = 0;
    // The service sets leaderboard->loading while it works and fills the answer before completing.
    virtual void LoadScores(std::shared_ptr<Leaderboard> leaderboard, std::function<void(std::vector<Score>, Error)> completion) = 0;

    // The two screens; false when the screen cannot be made. onFinished runs when the player closes it.
    virtual bool ShowAchievementsScreen(std::function<void()> onFinished) = 0;
    virtual bool ShowLeaderboardScreen(const std::optional<std::string>& category, int32_t timeScope, std::function<void()> onFinished) = 0;
    virtual void DismissScreen() = 0;
};

// The installed service, or null: this machine has none of its own.
Service* GetService();
// Tests install a fake; null removes it.
void SetService(Service* service);
}
