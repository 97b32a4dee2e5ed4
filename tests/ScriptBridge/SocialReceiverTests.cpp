// The social platform as scripts see it: the player installs the social script invoker at its
// start, the platform layer's results reach GameCenterPlatform's and GcLeaderboard's entry points
// by name (from the main thread or another, a script exception logged and dropped), and those turn
// them into the records and call the script's callbacks (SocialReceiver.tav records them). The
// platform service is the tests' fake: its completions run when a test says, on any thread, and
// reach scripts at the frame's last step.

#include "Managed/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/SocialAchievements.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "Runtime/IOSPlatform/SocialScriptInvoker.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"
#include "tests/IOSPlatform/FakeGameKit.h"
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/SocialReceiver.tav.h"
#include "tests/Support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace bridgetest::social
{
using namespace ovrinengine::socialplatforms;
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
// Writes a null string as "null", so an event can tell it apart from an empty one.
std::string Utf8(TavrecString* text)
{
    return text == nullptr ? "null" : ScriptingStringToUtf8(text);
}

// Appends one line to the shared BridgeEvents list: the receiver's name, a space, then what it was
// given. A receiver named "signed in" that gets true leaves "signed in True". The suffix for other
// threads is part of the text, so tests that compare the whole list check order, count and thread
// together.
void Record(SocialCallbacks* self, const std::string& what)
{
    BridgeEvents().push_back(Utf8(self->name.Get()) + " " + what +
                             (IsMainThread() ? "" : " off the main thread"));
}
}

// The constructor's text becomes the prefix of each event this receiver records, which is how a
// test tells several callbacks apart.
void SocialCallbacks::CtorBody(StringRef text)
{
    name = text;
}

void SocialCallbacks::OnResult(bool success)
{
    Record(this, success ? "True" : "False");
}

// Joins the users' texts with "; " inside brackets, so two users read as "[a; b]" and an empty
// array as "[]". An entry that is null, or is not an impl::UserProfile, shows as "null" and keeps
// its place in the list.
void SocialCallbacks::OnUsers(Ref<ArrayOf<Ref<IUserProfile>>> users)
{
    std::string list;
    for (int32_t i = 0; i < users->Length(); ++i)
    {
        Ref<IUserProfile> user = users[i];
        auto object = tavrec::vm::As<impl::UserProfile>(user);
        list += (i > 0 ? "; " : "") + (object == nullptr ? std::string("null") : Utf8(object->ToString()));
    }
    Record(this, "[" + list + "]");
}

// Uses the same bracketed form as OnUsers, including "null" for an entry that does not convert to
// the record class.
void SocialCallbacks::OnDescriptions(Ref<ArrayOf<Ref<IAchievementDescription>>> descriptions)
{
    std::string list;
    for (int32_t i = 0; i < descriptions->Length(); ++i)
    {
        auto object = tavrec::vm::As<impl::AchievementDescription>(descriptions[i].operator Ref<IAchievementDescription>());
        list += (i > 0 ? "; " : "") + (object == nullptr ? std::string("null") : Utf8(object->ToString()));
    }
    Record(this, "[" + list + "]");
}

// Writes each achievement through its own ToString, so the event also checks the converted date
// and flags. An empty array still leaves an event, "[]", which proves that the callback ran.
void SocialCallbacks::OnAchievements(Ref<ArrayOf<Ref<IAchievement>>> achievements)
{
    std::string list;
    for (int32_t i = 0; i < achievements->Length(); ++i)
    {
        auto object = tavrec::vm::As<impl::Achievement>(achievements[i].operator Ref<IAchievement>());
        list += (i > 0 ? "; " : "") + Utf8(object->ToString());
    }
    Record(this, "[" + list + "]");
}

void SocialCallbacks::OnScores(Ref<ArrayOf<Ref<IScore>>> scores)
{
    std::string list;
    for (int32_t i = 0; i < scores->Length(); ++i)
    {
        auto object = tavrec::vm::As<impl::Score>(scores[i].operator Ref<IScore>());
        list += (i > 0 ? "; " : "") + Utf8(object->ToString());
    }
    Record(this, "[" + list + "]");
}

// Reads m_LocalUser while the callback is running. The event therefore shows the user as a script
// would find it at that moment; fields filled in after the callback would be missing from the
// text.
void SocialCallbacks::OnSignedIn(bool success)
{
    auto user = ovrinengine::socialplatforms::gamecenter::GameCenterPlatform::m_LocalUser.Get();
    Record(this, std::string(success ? "True" : "False") + " as " +
                     (user == nullptr ? "nobody" : Utf8(user->ToString())) +
                     (user != nullptr && user->get_authenticated() ? ", authenticated" : ""));
}

// Raises a managed exception with a known message, which the test then looks for in the log.
void SocialCallbacks::Throwing(bool)
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateFormat("the receiver failed"));
}
}

namespace ovrintest
{
namespace
{
using bridgetest::BridgeEvents;
using bridgetest::social::SocialCallbacks;
using namespace ovrinengine::socialplatforms;
using gamecenter::GameCenterPlatform;
using gamecenter::GcLeaderboard;
using tavrec::vm::ArrayOf;
using tavrec::vm::New;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
using tavrec::vm::corlib::Action;

using BoolCallback = Action<bool>;
using UsersCallback = Action<Ref<ArrayOf<Ref<IUserProfile>>>>;
using DescriptionsCallback = Action<Ref<ArrayOf<Ref<IAchievementDescription>>>>;
using AchievementsCallback = Action<Ref<ArrayOf<Ref<IAchievement>>>>;
using ScoresCallback = Action<Ref<ArrayOf<Ref<IScore>>>>;

// Makes a new SocialCallbacks with the given name and binds its OnResult as the delegate. The
// answer then shows up in BridgeEvents as the name followed by True or False.
Ref<BoolCallback> ResultCallback(const char* name)
{
    return BoolCallback::New<&SocialCallbacks::OnResult>(
        New<SocialCallbacks>(StringRef(tavrec::vm::String::New(name))));
}

std::string Utf8(TavrecString* text)
{
    return text == nullptr ? "null" : ScriptingStringToUtf8(text);
}

// The class name of the managed exception the call raised, or "none".
template <class F> std::string Raised(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        // The wrapper's exception is viewed as a runtime object so that the API can name its
        // class. Other C++ exceptions are not caught here and go on to the test framework.
        return tavrec::api::ClassName(
            tavrec::api::ObjectClass(reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())));
    }
    return "none";
}

// The platform's statics as a fresh process has them.
void ResetManagedPlatform()
{
    // The callback slots are static and outlive a test. One left filled would be called by a later
    // test's result and add an event that test does not expect.
    GameCenterPlatform::s_AuthenticateCallback = nullptr;
    GameCenterPlatform::s_FriendsCallback = nullptr;
    GameCenterPlatform::s_AchievementDescriptionLoaderCallback = nullptr;
    GameCenterPlatform::s_AchievementLoaderCallback = nullptr;
    GameCenterPlatform::s_ProgressCallback = nullptr;
    GameCenterPlatform::s_ScoreCallback = nullptr;
    GameCenterPlatform::s_ScoreLoaderCallback = nullptr;
    GameCenterPlatform::s_LeaderboardCallback = nullptr;
    GameCenterPlatform::s_UsersCallback = nullptr;
    GameCenterPlatform::s_ResetAchievements = nullptr;
    // The caches start as arrays of length 0 and not as null, so code that reads their length or
    // indexes them meets an array.
    GameCenterPlatform::s_adCache = ArrayOf<Ref<impl::AchievementDescription>>::New(0);
    GameCenterPlatform::s_friends = ArrayOf<Ref<impl::UserProfile>>::New(0);
    GameCenterPlatform::s_users = ArrayOf<Ref<impl::UserProfile>>::New(0);
    // With no local user stored, the next read of localUser or the next sign-in result has to make
    // one, which some tests depend on.
    GameCenterPlatform::m_LocalUser = nullptr;
    GameCenterPlatform::m_GcBoards = New<tavrec::vm::corlib::List<Ref<GcLeaderboard>>>();
}

// The player's start-up installs the invoker: in a fresh process (the player starts once), the
// sign-in of a machine without the social platform answers the script at once with false.
[[noreturn]] void SignInAfterThePlayersStart()
{
    StartBridgeForTests();
    const char* const arguments[] = {"OvrinPlayer"};
    ParseCommandLine(1, arguments);
    // Nothing in this function sets an invoker or a service, so the event can be recorded only if
    // start-up has put the invoker in place. No queue is dispatched either: the answer has to come
    // within the call.
    New<GameCenterPlatform>()->Authenticate(nullptr, ResultCallback("signed in"));
    // The death test matches its pattern against the child's stderr, so the events are printed
    // there one per line.
    for (const std::string& event : BridgeEvents())
        std::fprintf(stderr, "event: %s\n", event.c_str());
    // _Exit runs no exit handlers or static destructors and is not bound to flush streams, so the
    // output is flushed first.
    std::fflush(stderr);
    std::_Exit(0);
}

// A plain TEST without the fixture, because SocialScriptTest::SetUp installs the invoker by hand
// and would hide a start-up that does not.
TEST(SocialScriptInvoker, ThePlayersStartInstallsItAndASignInReachesTheScripts)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style set above runs the statement in a newly executed process, so this
    // process's bridge is left alone. Both the exit code 0 and the event line on stderr have to
    // match.
    EXPECT_EXIT(SignInAfterThePlayersStart(), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("event: signed in False\n"));
}

// Gives each test cleared native and managed social state and a new platform object. SetUp does
// not install the fake service: a test does so through SignIn, or calls SetService itself when it
// has to watch the sign-in or do without it.
class SocialScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ResetSocialPlatformForTests();
        ResetSocialAchievementsForTests();
        ResetManagedPlatform();
        // Installs by hand what the player's start-up installs; without it, platform results would
        // have no way into the scripts.
        SetSocialScriptInvoker(InvokeSocialScriptMethod);
        platform = New<GameCenterPlatform>().Get();
    }
    void TearDown() override
    {
        // The service is a member of this fixture, so its address has to be withdrawn before the
        // fixture is destroyed.
        gamekit::SetService(nullptr);
        SetSocialScriptInvoker(nullptr);
        // Clears the static slots again, so they do not keep this test's receivers alive after it.
        ResetManagedPlatform();
        ResetSocialPlatformForTests();
        ResetSocialAchievementsForTests();
        BridgeTest::TearDown();
    }
    // The fake service installed, the player signed in through the platform.
    void SignIn()
    {
        gamekit::SetService(&service);
        platform->Authenticate(nullptr, ResultCallback("signed in"));
        service.CompleteAll(); // sign-in, then the photo
        // CompleteAll finishes the requests the fake holds and their results are queued; the
        // dispatch hands them to the scripts. Finishing one step can start the next request, the
        // photo after the sign-in, so the pair is repeated. The extra dispatch at the end takes
        // what was still queued after the one before it.
        DispatchQueuedSocialCallbacks();
        service.CompleteAll();
        DispatchQueuedSocialCallbacks();
        DispatchQueuedSocialCallbacks();
        // Drops the "signed in True" event, so a test that starts with SignIn compares its own
        // events alone.
        BridgeEvents().clear();
    }
    // Reads localUser as a script would, which also makes the user if there is none yet. The cast
    // from the interface is unchecked and relies on the getter returning an impl::LocalUser.
    impl::LocalUser* LocalUser()
    {
        return reinterpret_cast<impl::LocalUser*>(platform->get_localUser().Get());
    }

    FakeGameKit service;
    tavrec::gc::Root<GameCenterPlatform> platform; // the fixture lives where the collector does not look
};

using SocialScriptInvokerTest = SocialScriptTest;

TEST_F(SocialScriptInvokerTest, EachCallRunsItsMethodWithItsArgumentFromAnyThread)
{
    GameCenterPlatform::s_AuthenticateCallback = ResultCallback("signed in");
    GameCenterPlatform::s_UsersCallback =
        UsersCallback::New<&SocialCallbacks::OnUsers>(New<SocialCallbacks>(StringRef(u"users"_managed)));
    // A call names the method, the object to run it on and the argument. A null object stands for
    // a static method of GameCenterPlatform.
    InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, int32_t{1}});
    // ClearUsers makes s_users an array of the given length, so it has to come before SetUser:
    // with length 1, index 0 is the one place to fill.
    InvokeSocialCallback({"ClearUsers", nullptr, int32_t{1}});
    // The profile's 1 arrives as True and its id is printed first, which gives "G:7 - Rook - True
    // - Offline" in the users event.
    InvokeSocialCallback(
        {"SetUser", nullptr, SocialScriptCall::Profile{{"Rook", std::string("G:7"), 1, nullptr}, 0}});
    // This call is only queued; the users callback runs in the dispatch on the next line, still
    // ahead of the thread's call.
    QueueSocialCallbackNoArgument("TriggerUsersCallbackWrapper");
    DispatchQueuedSocialCallbacks();
    // Seven arrives as False where 1 arrived as True: the entry point takes 1 for success, not
    // just any number other than zero. The thread is joined before the events are read, so the
    // list is not used from two threads at once.
    std::thread([] { InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, int32_t{7}}); }).join();
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{
                                  "signed in True",
                                  "users [G:7 - Rook - True - Offline]",
                                  "signed in False off the main thread",
                              }));
}

// The native records arrive as the managed records of their names, field by field, and lists of
// them as arrays (collected under stress between the fields and the call); the user images are
// the textures the platform made.
TEST_F(SocialScriptInvokerTest, RecordsAndTheirListsArriveAsManagedRecords)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    // Four places make index 3, used by the next call, the last valid one.
    InvokeSocialCallback({"ClearUsers", nullptr, int32_t{4}});
    // The id is left out with std::nullopt and reaches the record as a null string. The text then
    // begins with the separator: " - Rook - True - Offline".
    InvokeSocialCallback(
        {"SetUser", nullptr, SocialScriptCall::Profile{{"Rook", std::nullopt, 1, texture}, 3}});
    impl::UserProfile* user =
        GameCenterPlatform::s_users.operator ArrayOf<Ref<impl::UserProfile>>*()->Data()[3].Get();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(Utf8(user->ToString()), " - Rook - True - Offline") << "a null text joins as nothing";
    // Equal instance IDs show that the managed image stands for the very texture passed in and not
    // for a copy.
    EXPECT_EQ(ScriptingObjectGetInstanceID(ToScriptingObject(user->m_Image.Get())), texture->GetInstanceID());

    GameCenterPlatform::s_AchievementLoaderCallback =
        AchievementsCallback::New<&SocialCallbacks::OnAchievements>(
            New<SocialCallbacks>(StringRef(u"achievements"_managed)));
    // The two flags of the first record, 0 and 1, print as "False - True". Its date counts seconds
    // from 1970, so 1700000000 becomes 11/14/2023 22:13:20, and the second record's 0 becomes
    // 01/01/1970.
    std::vector<GcAchievementData> achievements = {{"first", 50.5, 0, 1, 1700000000},
                                                   {"second", 100.0, 1, 0, 0}};
    InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, achievements});
    // The capture begins after the first call, so the message looked for below belongs to the
    // empty list.
    LogCapture log;
    InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, std::vector<GcAchievementData>{}});
    // An empty list is both logged and delivered: the callback still runs and records
    // "achievements []".
    EXPECT_TRUE(log.HasMessageContaining("No achivevements returned"));
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{
                                  "achievements [first - 50.5 - False - True - 11/14/2023 22:13:20; "
                                  "second - 100 - True - False - 01/01/1970 00:00:00]",
                                  "achievements []",
                              }));
    ::Object::DeleteObject(texture);
}

TEST_F(SocialScriptInvokerTest, ALeaderboardsCallsRunItsOwnMethods)
{
    auto board = New<impl::Leaderboard>();
    // The GcLeaderboard receives the calls and writes into the Leaderboard it was made with, so
    // the checks below read board and not gcBoard.
    auto gcBoard = New<GcLeaderboard>(board);
    InvokeSocialCallback({"SetTitle", gcBoard.Get(), SocialScriptCall::Title{"Weekly"}});
    // 4000000000 is above the signed 32-bit limit of 2147483647, so this fails if the value passes
    // through a signed int on its way to the text.
    InvokeSocialCallback({"SetMaxRange", gcBoard.Get(), SocialScriptCall::MaxRange{4000000000u}});
    // The score's value comes as a low and a high 32-bit word. The low word -2147483648 has the
    // bits 0x80000000 and counts as unsigned, so with a high word of 0 the value is 2147483648.
    InvokeSocialCallback({"SetScores", gcBoard.Get(),
                          std::vector<GcScoreData>{{std::string("arena"), -2147483648, 0, 0,
                                                    std::string("2.1k"), std::string("G:2"), 1}}});
    EXPECT_EQ(Utf8(board->ToString()),
              "ID: 'Invalid' Title: 'Weekly' Loading: 'False' Range: [1,10] MaxRange: '4000000000' "
              "Scores: '1' UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0");
    auto* score = reinterpret_cast<impl::Score*>(board->m_Scores->Data()[0].Get());
    EXPECT_EQ(Utf8(score->ToString()),
              "Rank: '1' Value: '2147483648' Category: 'arena' PlayerID: 'G:2' Date: '01/01/1970 00:00:00");
}

TEST_F(SocialScriptInvokerTest, WhatCannotBeDeliveredIsLoggedAndTheCallerCarriesOn)
{
    LogCapture log;
    GameCenterPlatform::s_ProgressCallback =
        BoolCallback::New<&SocialCallbacks::Throwing>(New<SocialCallbacks>(StringRef(u"thrower"_managed)));
    // The receiver's exception must end inside this call. If it came through, the test would stop
    // here and the checks below would not run.
    InvokeSocialCallback({"ProgressCallbackWrapper", nullptr, int32_t{1}});
    EXPECT_TRUE(log.HasMessageContaining("the receiver failed"));
    // An unknown method name is no error for the caller either: the log names the class and the
    // method, and nothing is called.
    InvokeSocialCallback({"NoSuchCallback", nullptr, int32_t{1}});
    EXPECT_TRUE(log.HasMessageContaining("GameCenterPlatform.NoSuchCallback is not in the scripts"));
    EXPECT_TRUE(BridgeEvents().empty());
    // Refilling the slot and sending the same call again shows that neither failure above has left
    // the invoker unusable.
    GameCenterPlatform::s_ProgressCallback = ResultCallback("progress");
    InvokeSocialCallback({"ProgressCallbackWrapper", nullptr, int32_t{1}});
    EXPECT_EQ(BridgeEvents(), std::vector<std::string>{"progress True"}) << "later calls still arrive";
}

TEST_F(SocialScriptTest, TheRecordsDefaultsAndTexts)
{
    EXPECT_EQ(Utf8(New<impl::Leaderboard>()->ToString()),
              "ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' "
              "UserScope: 'Global' "
              "TimeScope: 'AllTime' UserFilter: '0");
    // A new profile has the id "0" and a placeholder name. A failed sign-in leaves both empty
    // instead, so the two states can be told apart by their text.
    EXPECT_EQ(Utf8(New<impl::UserProfile>()->ToString()), "0 - Uninitialized - False - Offline");
    // The date is DateTime's own zero, year 1, and not the 1970 that a native date of 0 converts
    // to.
    EXPECT_EQ(Utf8(New<impl::Achievement>()->ToString()),
              "unknown - 0 - False - False - 01/01/0001 00:00:00");
    auto score = New<impl::Score>(StringRef(u"arena"_managed), int64_t{42});
    // A score made from a category and a value has no place on a board yet, and its rank says so
    // with -1.
    EXPECT_EQ(score->m_Rank, -1);
    EXPECT_EQ(Utf8(score->m_UserID.Get()), "0");
    EXPECT_EQ(Utf8(score->m_FormattedValue.Get()), "");
    auto board = New<impl::Leaderboard>();
    // The filter starts as an empty array. Loading with a null filter raises
    // NullReferenceException, so a null default would make every plain board load fail.
    ASSERT_NE(board->GetUserFilter().Get(), nullptr);
    EXPECT_EQ(board->GetUserFilter()->Length(), 0);
    auto description =
        New<impl::AchievementDescription>(StringRef(u"a"_managed), StringRef(u"T"_managed), nullptr,
                                          StringRef(u"done"_managed), StringRef(u"not yet"_managed), true, 5);
    // The text puts the points before the hidden flag, the reverse of the constructor's order, and
    // leaves out the image, which is null here.
    EXPECT_EQ(Utf8(description->ToString()), "a - T - done - not yet - 5 - True");
    // A null score list makes the text raise, as the records store what they are given.
    board->SetScores(nullptr);
    EXPECT_EQ(Raised([&] { board->ToString(); }), "NullReferenceException");
}

// Dates: 1970-01-01 plus whole seconds, as Python's datetime.utcfromtimestamp gives them.
TEST_F(SocialScriptTest, ScoreRecordsConvertTheirTwoWordsAndDates)
{
    // The value is high times 2^32 plus low read as unsigned. With low 5 and high 1 that is
    // 4294967296 + 5 = 4294967301. With both words -1 it is -4294967296 + 4294967295 = -1, so a
    // negative value needs its sign from the high word alone.
    struct Case
    {
        int32_t low, high, date;
        int64_t value;
        const char* text;
    } cases[] = {
        {-2147483648, 0, 0, 2147483648LL, "01/01/1970 00:00:00"},
        {-1, -1, 86399, -1, "01/01/1970 23:59:59"},
        {5, 1, 951782400, 4294967301LL, "02/29/2000 00:00:00"},
        {0, -2147483648, -2147483647 - 1, INT64_MIN, "12/13/1901 20:45:52"},
        {0, 0, 2147483647, 0, "01/19/2038 03:14:07"},
    };
    for (const Case& c : cases)
    {
        gamecenter::GcScoreData data{};
        data.m_ValueLow = c.low;
        data.m_ValueHigh = c.high;
        data.m_Date = c.date;
        auto score = data.ToScore();
        EXPECT_EQ(score->get_value(), c.value) << c.text;
        // The date field is a signed count of seconds. Its lowest value, -2147483648, goes back
        // from 1970 to 12/13/1901, and its highest, 2147483647, ends at 01/19/2038.
        tavrec::vm::corlib::DateTime date = score->m_Date;
        EXPECT_EQ(Utf8(date.ToStringBody()), c.text);
    }
}

TEST_F(SocialScriptTest, BeforeSignInGuardedRequestsAnswerAtOnceWithoutThePlatform)
{
    // The fake is installed although nobody signs in, so the empty request list checked below
    // shows that the guard stopped the calls and not that a service was lacking.
    gamekit::SetService(&service);
    impl::LocalUser* user = LocalUser();
    EXPECT_EQ(Utf8(user->ToString()), "0 - Uninitialized - False - Offline");
    EXPECT_FALSE(user->get_authenticated());

    LogCapture log;
    // Each request below answers its callback before it returns, which is why no dispatch follows.
    // Bool callbacks get False and list callbacks get an empty array rather than null.
    platform->ReportScore(10, StringRef(u"arena"_managed), ResultCallback("score"));
    platform->ReportProgress(StringRef(u"a"_managed), 50.0, ResultCallback("progress"));
    platform->LoadScores(platform->CreateLeaderboard(), ResultCallback("board"));
    platform->LoadAchievements(AchievementsCallback::New<&SocialCallbacks::OnAchievements>(
        New<SocialCallbacks>(StringRef(u"achievements"_managed))));
    platform->LoadUsers(nullptr, UsersCallback::New<&SocialCallbacks::OnUsers>(
                                     New<SocialCallbacks>(StringRef(u"users"_managed))));
    // GetLoading is behind the same guard and returns false for a board that was just created.
    EXPECT_FALSE(platform->GetLoading(platform->CreateLeaderboard()));
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{"score False", "progress False", "board False",
                                                        "achievements []", "users []"}));
    EXPECT_TRUE(log.HasMessageContaining("Must authenticate first"));
    EXPECT_TRUE(service.requests.empty());
    EXPECT_EQ(GameCenterPlatform::s_ScoreCallback.operator BoolCallback*(), nullptr)
        << "the slot is left alone";
    // Without a callback the immediate answer raises, as the script asked for it.
    EXPECT_EQ(Raised([&] { platform->ReportScore(10, StringRef(u"arena"_managed), nullptr); }),
              "NullReferenceException");
}

// The sign-in answers through the queue; the callback sees the populated user, whose picture is
// a texture of the photo's size.
TEST_F(SocialScriptTest, SignInPopulatesTheLocalUserBeforeTheCallback)
{
    gamekit::SetService(&service);
    platform->Authenticate(nullptr, BoolCallback::New<&SocialCallbacks::OnSignedIn>(
                                        New<SocialCallbacks>(StringRef(u"signed in"_managed))));
    EXPECT_TRUE(BridgeEvents().empty()) << "the platform answers later";
    // The loop runs more rounds than it counts steps: sign-in and photo each need a completion and
    // a dispatch, and a round with nothing pending does nothing. The single event below shows that
    // the extra rounds do not call the callback again.
    for (int frame = 0; frame < 4; ++frame)
    {
        service.CompleteAll();
        DispatchQueuedSocialCallbacks();
    }
    EXPECT_EQ(BridgeEvents(),
              std::vector<std::string>{"signed in True as G:1 - Ayla - False - Offline, authenticated"});
    impl::LocalUser* user =
        reinterpret_cast<impl::LocalUser*>(GameCenterPlatform::m_LocalUser.operator impl::LocalUser*());
    ASSERT_NE(user, nullptr);
    // Goes from the managed picture to the native texture behind it, whose width and height can be
    // read without a script.
    auto* image = ScriptingWrapperTo<Texture2D>(ToScriptingObject(user->m_Image.Get()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDataWidth(), 32);
    EXPECT_EQ(image->GetDataHeight(), 16);
}

TEST_F(SocialScriptTest, AFailedSignInAnswersFalse)
{
    // Has to be set before the request is completed, as that is when the fake gives its answer.
    service.authenticateSucceeds = false;
    gamekit::SetService(&service);
    platform->Authenticate(nullptr, BoolCallback::New<&SocialCallbacks::OnSignedIn>(
                                        New<SocialCallbacks>(StringRef(u"signed in"_managed))));
    for (int frame = 0; frame < 3; ++frame)
    {
        service.CompleteAll();
        DispatchQueuedSocialCallbacks();
    }
    // The empty id and name are the null texts of a failed sign-in, in place of the "0" and
    // "Uninitialized" of an untouched user. The result was therefore stored even though it failed,
    // and the missing ", authenticated" shows that the user does not count as signed in.
    EXPECT_EQ(BridgeEvents(), std::vector<std::string>{"signed in False as  -  - False - Offline"});
}

// A result arriving before any script read localUser still lands on a local user made for it.
TEST_F(SocialScriptTest, ResultsBeforeTheFirstLocalUserReadMakeIt)
{
    GameCenterPlatform::s_AuthenticateCallback = ResultCallback("signed in");
    InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, int32_t{0}});
    // No friends callback is set, so this trigger has to pass without an event and without
    // raising. It also needs a local user to exist, as the friends are handed to that user.
    InvokeSocialCallback({"TriggerFriendsCallbackWrapper", nullptr, int32_t{1}});
    EXPECT_EQ(BridgeEvents(), std::vector<std::string>{"signed in False"});
    EXPECT_NE(GameCenterPlatform::m_LocalUser.operator impl::LocalUser*(), nullptr);
}

TEST_F(SocialScriptTest, AFriendsBatchReachesTheLocalUserBeforeTheCallback)
{
    SignIn();
    // The load takes three requests in turn: identifiers, the players behind them, then their
    // photos. Each answer has to be dispatched before the next request can be completed, hence the
    // pairs below.
    service.friendIDs = {"G:2", "G:3", "G:4"};
    service.players = {{std::string("Bo"), std::string("G:2"), true},
                       {std::string("Cy"), std::string("G:3"), true},
                       {std::string("Di"), std::string("G:4"), true}};
    platform->LoadFriends(nullptr, ResultCallback("friends"));
    service.CompleteAll(); // identifiers
    DispatchQueuedSocialCallbacks();
    service.CompleteAll(); // players
    DispatchQueuedSocialCallbacks();
    service.CompleteAll(); // photos
    DispatchQueuedSocialCallbacks();
    DispatchQueuedSocialCallbacks(); // the trigger
    EXPECT_EQ(BridgeEvents(), std::vector<std::string>{"friends True"});
    ArrayOf<Ref<impl::UserProfile>>* friends = GameCenterPlatform::s_friends;
    ASSERT_EQ(friends->Length(), 3);
    // The local user shares the array with s_friends instead of holding a copy, so a picture set
    // later through s_friends shows on the user's friends too.
    EXPECT_EQ(reinterpret_cast<void*>(LocalUser()->m_Friends.Get()), reinterpret_cast<void*>(friends))
        << "the array itself";
    for (int32_t i = 0; i < 3; ++i)
    {
        impl::UserProfile* profile = friends->Data()[i].Get();
        const char* const names[] = {"Bo", "Cy", "Di"};
        // The order of the identifiers is kept: index 0 is "G:2" with "Bo" and index 2 is "G:4"
        // with "Di".
        EXPECT_EQ(Utf8(profile->ToString()),
                  "G:" + std::to_string(i + 2) + " - " + names[i] + " - True - Offline");
        EXPECT_NE(ScriptingWrapperTo<Texture2D>(ToScriptingObject(profile->m_Image.Get())), nullptr);
    }

    LogCapture log;
    // Three friends fill the indices 0 to 2, so 3 is the first one past the end. The call is
    // logged and dropped.
    InvokeSocialCallback(
        {"SetFriends", nullptr, SocialScriptCall::Profile{{"Ed", std::string("G:5"), 1, nullptr}, 3}});
    EXPECT_TRUE(log.HasMessageContaining("Index number out of bounds when setting user data"));
    // One call breaks two rules, a null texture and an index of 7, and both messages are expected.
    // The texture check therefore must not end the method before the index check.
    InvokeSocialCallback({"SetFriendImage", nullptr, SocialScriptCall::Image{nullptr, 7}});
    EXPECT_TRUE(log.HasMessageContaining("Invalid texture when setting user image"));
    EXPECT_TRUE(log.HasMessageContaining("User number out of bounds when setting image"));
    // Neither bad index may make the array grow.
    EXPECT_EQ(GameCenterPlatform::s_friends.operator ArrayOf<Ref<impl::UserProfile>>*()->Length(), 3);
}

TEST_F(SocialScriptTest, AchievementDescriptionsAndTheirImages)
{
    SignIn();
    // The service's record has the hidden flag before the points, while the managed text prints
    // the points first: "10 - False".
    service.descriptions = {
        {std::string("a"), std::string("First"), std::string("done"), std::string("todo"), false, 10}};
    platform->LoadAchievementDescriptions(DescriptionsCallback::New<&SocialCallbacks::OnDescriptions>(
        New<SocialCallbacks>(StringRef(u"descriptions"_managed))));
    service.CompleteAll();
    DispatchQueuedSocialCallbacks();
    // The picture is a request of its own that starts once the description has arrived, so it
    // needs a second completion and dispatch.
    service.CompleteAll(); // the image
    DispatchQueuedSocialCallbacks();
    DispatchQueuedSocialCallbacks();
    EXPECT_EQ(BridgeEvents(),
              std::vector<std::string>{"descriptions [a - First - done - todo - 10 - False]"});
    impl::AchievementDescription* description =
        GameCenterPlatform::s_adCache.operator ArrayOf<Ref<impl::AchievementDescription>>*()->Data()[0].Get();
    EXPECT_NE(ScriptingWrapperTo<Texture2D>(ToScriptingObject(description->m_Image.Get())), nullptr);

    LogCapture log;
    // With one description loaded, index 1 is out of range; this entry point checks the index
    // itself and logs a message of its own.
    InvokeSocialCallback({"SetAchievementDescriptionImage", nullptr, SocialScriptCall::Image{nullptr, 1}});
    EXPECT_TRUE(log.HasMessageContaining("Achievement description number out of bounds when setting image"));
    // Here the index is caught by the array access: it raises IndexOutOfRangeException, which the
    // invoker logs, so the caller still carries on.
    InvokeSocialCallback({"SetAchievementDescription", nullptr, SocialScriptCall::Description{{}, 1}});
    EXPECT_TRUE(log.HasMessageContaining("IndexOutOfRangeException"));
}

// Reports and score loads answer through their slots, the second request's callback taking both.
TEST_F(SocialScriptTest, ReportsAndScoreLoads)
{
    SignIn();
    // 1 << 40 is 1099511627776, too large for 32 bits; the request text at the end shows that the
    // whole value reached the service.
    platform->ReportScore(int64_t{1} << 40, StringRef(u"arena"_managed), ResultCallback("first"));
    // Both reports share the one slot s_ScoreCallback. This call replaces "first" before either
    // report has been completed, so both answers go to "second" and "first" is never called.
    platform->ReportScore(5, StringRef(u"arena"_managed), ResultCallback("second"));
    // The date of 60.0 seconds prints as one minute past midnight on 01/01/1970.
    service.scores = {{std::string("arena"), std::string("9"), std::string("G:1"), 9, 60.0, 1}};
    platform->LoadScores(
        StringRef(u"arena"_managed),
        ScoresCallback::New<&SocialCallbacks::OnScores>(New<SocialCallbacks>(StringRef(u"scores"_managed))));
    service.CompleteAll();
    for (int i = 0; i < 3; ++i)
        DispatchQueuedSocialCallbacks();
    EXPECT_EQ(
        BridgeEvents(),
        (std::vector<std::string>{
            "scores [Rank: '1' Value: '9' Category: 'arena' PlayerID: 'G:1' Date: '01/01/1970 00:01:00]",
            "second True", "second True"}));
    EXPECT_THAT(service.requests, ::testing::Contains("ReportScore arena 1099511627776"));
}

TEST_F(SocialScriptTest, ALeaderboardLoadFillsTheBoardAndEndsItsEntry)
{
    SignIn();
    service.scores = {{std::string("arena"), std::string("1k"), std::string("G:2"), 1000, 0.0, 1}};
    // The local player's own score travels apart from the list. Rank 7 differs from the listed
    // score's rank 1, so the two cannot be mixed up unnoticed.
    service.localScore =
        gamekit::Score{std::string("arena"), std::string("5"), std::string("G:1"), 5, 0.0, 7};
    auto board = New<impl::Leaderboard>();
    board->set_id(StringRef(u"arena"_managed));
    // Start 3 and length 5, meaning ranks 3 to 7; the two numbers have to reach the service as
    // they are.
    board->set_range(Range{3, 5});
    platform->LoadScores(board.Get(), ResultCallback("board"));
    // The board counts as loading from the request until its answer is delivered, with no
    // completion needed in between.
    EXPECT_TRUE(platform->GetLoading(board.Get()));
    EXPECT_FALSE(platform->GetLoading(New<impl::Leaderboard>().Get())) << "a board never loaded";
    ASSERT_EQ(service.loadedLeaderboards.size(), 1u);
    EXPECT_EQ(service.loadedLeaderboards[0].rangeStart, 3);
    EXPECT_EQ(service.loadedLeaderboards[0].rangeLength, 5);
    service.CompleteAll();
    // The first dispatch fills the board while the callback waits for the second, so the scores
    // and the local score are in place by the time the script hears of them.
    DispatchQueuedSocialCallbacks(); // SetScores ... SetTitle
    EXPECT_EQ(board->m_Scores->Length(), 1);
    EXPECT_EQ(reinterpret_cast<impl::Score*>(board->m_LocalUserScore.Get())->m_Rank, 7);
    DispatchQueuedSocialCallbacks(); // the answer
    EXPECT_EQ(BridgeEvents(), std::vector<std::string>{"board True"});
    // m_GcBoards holds an entry for each running load. If a finished one stayed, the list would
    // grow with every load.
    EXPECT_EQ(
        GameCenterPlatform::m_GcBoards.operator tavrec::vm::corlib::List<Ref<GcLeaderboard>>*()->Count(), 0)
        << "a delivered load leaves the list";
    EXPECT_FALSE(platform->GetLoading(board.Get()));

    // With a user filter the load asks for those players, ranks 1 to 10.
    auto names = ArrayOf<StringRef>::New(2);
    names[0] = StringRef(u"G:2"_managed);
    names[1] = StringRef(u"G:3"_managed);
    board->SetUserFilter(names);
    platform->LoadScores(board.Get(), ResultCallback("filtered"));
    ASSERT_EQ(service.loadedLeaderboards.size(), 2u);
    EXPECT_EQ(service.loadedLeaderboards[1].playerIDs, (std::vector<std::string>{"G:2", "G:3"}));
    // The board still has the range {3, 5} from above, but a load by players does not use it and
    // asks for 1 and 10 instead.
    EXPECT_EQ(service.loadedLeaderboards[1].rangeStart, 1);
    EXPECT_EQ(service.loadedLeaderboards[1].rangeLength, 10);

    // Not a Leaderboard: InvalidCastException; a null filter: NullReferenceException.
    EXPECT_EQ(Raised(
                  [&]
                  {
                      // The cast passes an object of another class where C++ would refuse it, so
                      // the platform's own runtime check has to catch it.
                      platform->LoadScores(reinterpret_cast<ILeaderboard*>(New<impl::Achievement>().Get()),
                                           ResultCallback("x"));
                  }),
              "InvalidCastException");
    board->SetUserFilter(nullptr);
    EXPECT_EQ(Raised([&] { platform->LoadScores(board.Get(), ResultCallback("x")); }),
              "NullReferenceException");
    EXPECT_EQ(Raised([&] { platform->LoadScores(nullptr, ResultCallback("x")); }), "NullReferenceException");
    // The three raising calls have added no entry, so a load that fails on its arguments leaves
    // nothing that would read as loading.
    EXPECT_EQ(
        GameCenterPlatform::m_GcBoards.operator tavrec::vm::corlib::List<Ref<GcLeaderboard>>*()->Count(), 1)
        << "only the filtered load, still running, is kept";
}

// A second load on one GcLeaderboard disposes the first handle; Dispose twice, or without a load,
// does nothing more.
TEST_F(SocialScriptTest, LeaderboardHandlesAreReplacedAndDisposedOnce)
{
    SignIn();
    auto gcBoard = New<GcLeaderboard>(New<impl::Leaderboard>());
    EXPECT_FALSE(gcBoard->Loading());
    gcBoard->Dispose();
    service.scores = {{std::string("arena"), std::string("1"), std::string("G:2"), 1, 0.0, 1}};
    // Starts a load that is still pending when the second call below replaces its handle. The one
    // score set above belongs to this request.
    gcBoard->Internal_LoadScores(StringRef(u"arena"_managed), 1, 10, 0, 2);
    EXPECT_TRUE(gcBoard->Loading());
    // With the scores cleared, the second load brings a title but no scores, so the board's score
    // list stays empty.
    service.scores.clear();
    gcBoard->Internal_LoadScores(StringRef(u"arena"_managed), 1, 10, 0, 2);
    EXPECT_NE(gcBoard->m_InternalLeaderboard.Get(), nullptr);
    // Completes the older of the two pending requests, the one whose handle has been replaced. Its
    // result must go nowhere, so the title keeps its default.
    service.CompleteAt(0);
    DispatchQueuedSocialCallbacks();
    EXPECT_EQ(gcBoard->m_GenericLeaderboard->m_Title.Get(), u"Invalid"_managed)
        << "the replaced handle's load delivers nothing";
    // The finished request has left the fake's list, so index 0 is now the current load.
    service.CompleteAt(0);
    DispatchQueuedSocialCallbacks();
    EXPECT_EQ(Utf8(gcBoard->m_GenericLeaderboard->m_Title.Get()), "Arena")
        << "the current load's results arrive";
    // A score is on offer again, so if the disposed load did deliver, the board would end with one
    // score instead of the 0 checked last.
    service.scores = {{std::string("arena"), std::string("1"), std::string("G:2"), 1, 0.0, 1}};
    gcBoard->Internal_LoadScores(StringRef(u"arena"_managed), 1, 10, 0, 2);
    gcBoard->Dispose();
    // Dispose clears the handle, which lets the second call below find nothing left to release.
    EXPECT_EQ(gcBoard->m_InternalLeaderboard.Get(), nullptr);
    gcBoard->Dispose();
    EXPECT_FALSE(gcBoard->Loading());
    // The request outlives its handle and still completes, so the result has to be dropped on its
    // way to the board.
    service.CompleteAll();
    DispatchQueuedSocialCallbacks(); // the loads of disposed handles deliver nothing to the board
    EXPECT_EQ(gcBoard->m_GenericLeaderboard->m_Scores->Length(), 0);
}
}
}
