/*
 * Plays the Game Center service for tests and records what the social code then sends to scripts.
 * An asynchronous request is logged and its completion queued; nothing is answered until the test
 * completes it, in the order and on the thread it chooses. Answers are copied from the fake's
 * fields when the request is made, so they must be set beforehand. A SocialRecorder installs the
 * service and the recording invoker for its lifetime. The recorded calls are shared by the whole
 * file, so only one recorder should exist at a time.
 */
#include "tests/IOSPlatform/FakeGameKit.h"

#include "Runtime/IOSPlatform/SocialAchievements.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <sstream>

namespace ovrintest
{
namespace
{
std::vector<RecordedScriptCall> s_Calls;
// Index of the first call that Take has not returned yet; it has to go back to 0 when a new
// recorder empties the list.
size_t s_Taken = 0;

// Gives the method name followed by its argument: three scores become "[3]" after the name, and a
// profile without a user name at index 2 becomes "null 2". std::visit needs an overload for each
// kind of argument, so a new kind must be added to the visitor too.
std::string Describe(const SocialScriptCall& call)
{
    std::ostringstream text;
    text << call.method;
    struct Visitor
    {
        std::ostringstream& out;
        void operator()(SocialScriptCall::NoArgument) {}
        void operator()(int32_t value) { out << ' ' << value; }
        void operator()(const SocialScriptCall::Profile& p) { out << ' ' << p.record.userName.value_or("null") << ' ' << p.index; }
        void operator()(const SocialScriptCall::Image& i)
        {
            out << ' ';
            if (i.texture == nullptr)
                out << "null";
            else
                out << i.texture->GetDataWidth() << 'x' << i.texture->GetDataHeight();
            out << ' ' << i.index;
        }
        void operator()(const SocialScriptCall::Description& d) { out << ' ' << d.record.m_Identifier.value_or("null") << ' ' << d.index; }
        void operator()(const std::vector<GcAchievementData>& a) { out << " [" << a.size() << ']'; }
        void operator()(const std::vector<GcScoreData>& s) { out << " [" << s.size() << ']'; }
        void operator()(const GcScoreData& s) { out << ' ' << s.m_ValueLow; }
        void operator()(const SocialScriptCall::MaxRange& m) { out << ' ' << m.value; }
        void operator()(const SocialScriptCall::Title& t) { out << ' ' << t.value; }
    };
    std::visit(Visitor{text}, call.argument);
    return text.str();
}

void Record(const SocialScriptCall& call)
{
    // Runs on the thread that made the call, so the stored thread id shows where the script would
    // have been called. The call itself is kept as well, because the recorder's destructor needs
    // its textures.
    s_Calls.push_back({Describe(call), std::this_thread::get_id(), call});
}

// A stream prints 50.0 as "50", where std::to_string would give "50.000000".
std::string Percent(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}
}

FakeGameKit::FakeGameKit() = default;
FakeGameKit::~FakeGameKit() = default;

size_t FakeGameKit::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.size();
}

// The log of requests only grows while the queue shrinks, so an index into one does not fit the
// other once something has completed.
void FakeGameKit::Pend(std::string request, std::function<void()> completion)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    requests.push_back(std::move(request));
    m_Pending.push_back(std::move(completion));
}

void FakeGameKit::CompleteAt(size_t index)
{
    std::function<void()> completion;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Taken out of the queue first and run after the lock is released: a completion may make a
        // new request, which locks the same mutex and would deadlock. An index past the end
        // throws. Later entries move down, so after completing 1 the former 2 is the new 1.
        completion = std::move(m_Pending.at(index));
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(index));
    }
    completion();
}

void FakeGameKit::CompleteAll()
{
    // The count is read again each time round, so requests made by the completions are finished
    // too, oldest first.
    while (PendingCount() > 0)
        CompleteAt(0);
}

void FakeGameKit::CompleteAllOnWorkerThread()
{
    std::thread worker([this] { CompleteAll(); });
    // Joined before returning, so all effects of the completions are in place when the test goes
    // on.
    worker.join();
}

bool FakeGameKit::LocalPlayerAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Either the test has set the player as signed in from the start, or the latest completed
    // Authenticate succeeded.
    return authenticated || m_AuthenticatedNow;
}

void FakeGameKit::Authenticate(std::function<void(gamekit::Error)> completion)
{
    const bool succeeds = authenticateSucceeds;
    Pend("Authenticate", [this, succeeds, completion] {
        {
            // The lock covers only the flag. The completion may ask whether the player is
            // authenticated, which takes the same mutex.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_AuthenticatedNow = succeeds;
        }
        completion(succeeds ? gamekit::Error() : gamekit::Error("cancelled"));
    });
}

void FakeGameKit::LoadPhoto(const std::string& id, std::function<void(std::optional<gamekit::Image>, gamekit::Error)> completion)
{
    Pend("LoadPhoto " + id, [photo = photo, error = photoError, completion] { completion(photo, error); });
}

void FakeGameKit::LoadFriendIDs(std::function<void(std::optional<std::vector<std::string>>, gamekit::Error)> completion)
{
    // On an error the completion gets no list at all, which differs from the empty list of a
    // player without friends.
    std::optional<std::vector<std::string>> ids;
    if (!friendsError.has_value())
        ids = friendIDs;
    Pend("LoadFriendIDs", [ids, error = friendsError, completion] { completion(ids, error); });
}

void FakeGameKit::LoadPlayers(const std::vector<std::string>& ids,
                              std::function<void(std::optional<std::vector<gamekit::Player>>, gamekit::Error)> completion)
{
    std::optional<std::vector<gamekit::Player>> answer;
    if (!playersError.has_value())
        answer = players;
    // Only the number of ids is logged, and the answer is the prepared players whichever ids were
    // asked for.
    Pend("LoadPlayers " + std::to_string(ids.size()), [answer, error = playersError, completion] { completion(answer, error); });
}

void FakeGameKit::LoadAchievementDescriptions(std::function<void(std::vector<gamekit::AchievementDescription>, gamekit::Error)> completion)
{
    Pend("LoadAchievementDescriptions", [d = descriptions, error = descriptionsError, completion] { completion(d, error); });
}

void FakeGameKit::LoadAchievementImage(const std::string& id, std::function<void(std::optional<gamekit::Image>, gamekit::Error)> completion)
{
    // Shares the picture and the error with LoadPhoto, so setting photoError makes both fail.
    Pend("LoadAchievementImage " + id, [image = photo, error = photoError, completion] { completion(image, error); });
}

void FakeGameKit::LoadAchievements(std::function<void(std::vector<gamekit::Achievement>, gamekit::Error)> completion)
{
    Pend("LoadAchievements", [a = achievements, error = achievementsError, completion] { completion(a, error); });
}

void FakeGameKit::ReportAchievement(const gamekit::Achievement& achievement, std::function<void(gamekit::Error)> completion)
{
    // Kept at the time of the request, so it is there even if the completion never runs.
    reported.push_back(achievement);
    Pend("ReportAchievement " + achievement.identifier + " " + Percent(achievement.percentComplete),
         [error = reportError, completion] { completion(error); });
}

void FakeGameKit::ResetAchievements(std::function<void(gamekit::Error)> completion)
{
    Pend("ResetAchievements", [error = reportError, completion] { completion(error); });
}

void FakeGameKit::ReportScore(const std::string& category, int64_t value, std::function<void(gamekit::Error)> completion)
{
    Pend("ReportScore " + category + " " + std::to_string(value), [error = reportError, completion] { completion(error); });
}

void FakeGameKit::LoadScores(std::shared_ptr<gamekit::Leaderboard> leaderboard,
                             std::function<void(std::vector<gamekit::Score>, gamekit::Error)> completion)
{
    // Copied before the request changes the leaderboard, so the test sees the query as the caller
    // made it.
    loadedLeaderboards.push_back(*leaderboard);
    leaderboard->loading = true;
    Pend("LoadScores " + leaderboard->category.value_or(""),
         [leaderboard, s = scores, local = localScore, error = scoresError, completion] {
             // The results are on the leaderboard before the completion runs, so it can read them
             // there. The captured pointer keeps the leaderboard alive until then.
             leaderboard->loading = false;
             leaderboard->localPlayerScore = local;
             leaderboard->maxRange = 40;
             leaderboard->title = std::string("Arena");
             completion(s, error);
         });
}

bool FakeGameKit::ShowAchievementsScreen(std::function<void()> onFinished)
{
    if (!screensAvailable)
        return false;
    requests.push_back("ShowAchievementsScreen");
    // Not part of the queue, so CompleteAll does not close the screen; the test calls this itself.
    finishScreen = onFinished;
    return true;
}

bool FakeGameKit::ShowLeaderboardScreen(const std::optional<std::string>& category, int32_t timeScope, std::function<void()> onFinished)
{
    if (!screensAvailable)
        return false;
    requests.push_back("ShowLeaderboardScreen " + category.value_or("none") + " " + std::to_string(timeScope));
    finishScreen = onFinished;
    return true;
}

SocialRecorder::SocialRecorder(FakeGameKit* service)
{
    InitEngineRuntimeOnce();
    InitializeEngine(); // the class registry, for the textures
    // State left by an earlier test is dropped before the new service and invoker are in place.
    ResetSocialPlatformForTests();
    ResetSocialAchievementsForTests();
    s_Calls.clear();
    s_Taken = 0;
    gamekit::SetService(service);
    SetSocialScriptInvoker(Record);
}

SocialRecorder::~SocialRecorder()
{
    // Has to come before the reset below, after which the image's id would be lost. It is looked
    // up by id because the object may be gone already.
    if (GcLocalUser* user = GameCenterGetLocalUser(); user->imageInstanceID != 0)
        if (Object* image = Object::FindByInstanceIDUnlocked(user->imageInstanceID))
            Object::DeleteObject(image);
    SetSocialScriptInvoker(nullptr);
    gamekit::SetService(nullptr);
    ResetSocialPlatformForTests();
    ResetSocialAchievementsForTests();
    // The textures the calls handed to scripts are the scripts' to keep: here nobody keeps them.
    for (RecordedScriptCall& call : s_Calls)
    {
        Texture2D* texture = nullptr;
        if (auto* image = std::get_if<SocialScriptCall::Image>(&call.call.argument))
            texture = image->texture;
        else if (auto* profile = std::get_if<SocialScriptCall::Profile>(&call.call.argument))
            texture = profile->record.image;
        if (texture != nullptr)
            Object::DeleteObject(texture);
    }
    s_Calls.clear();
}

std::vector<RecordedScriptCall>& SocialRecorder::Calls()
{
    return s_Calls;
}

std::vector<std::string> SocialRecorder::Take()
{
    // Only the texts added since the last call; the entries themselves stay in the list that Calls
    // returns.
    std::vector<std::string> texts;
    for (; s_Taken < s_Calls.size(); ++s_Taken)
        texts.push_back(s_Calls[s_Taken].text);
    return texts;
}

std::vector<std::string> SocialRecorder::Frame()
{
    // Drops what was recorded earlier, so the result holds only the calls that this dispatch
    // delivered.
    Take();
    DispatchQueuedSocialCallbacks();
    return Take();
}
}
