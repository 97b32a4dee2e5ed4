// Social results reach scripts: the player installs the social script invoker at its start, and
// each call runs the named method of a stand-in GameCenterPlatform (SocialReceiver.tav) with its
// argument, from the main thread or another, a script exception logged and dropped.

#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "Runtime/IOSPlatform/SocialScriptInvoker.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "libtavrec/vm/Exception.h"
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/SocialReceiver.tav.h"
#include "tests/Support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace bridgetest
{
using tavrec::vm::ArrayOf;
using tavrec::vm::ObjectRef;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
void RecordCall(const std::string& call)
{
    const bool onLeaderboard = call.rfind("GcLeaderboard.", 0) == 0;
    BridgeEvents().push_back((onLeaderboard ? "" : "GameCenterPlatform.") + call + (IsMainThread() ? "" : " off the main thread"));
}
}

void GameCenterPlatform::AuthenticateCallbackWrapperBody(int32_t result)
{
    RecordCall("AuthenticateCallbackWrapper(" + std::to_string(result) + ")");
}

void GameCenterPlatform::TriggerUsersCallbackWrapperBody()
{
    RecordCall("TriggerUsersCallbackWrapper()");
}

void GameCenterPlatform::SetUserImageBody(Ref<ovrinengine::Object> image, int32_t index)
{
    const int32_t instanceID = ScriptingObjectGetInstanceID(ToScriptingObject(image.Get()));
    RecordCall("SetUserImage(" + std::string(instanceID != 0 ? "a texture" : "none") + ", " + std::to_string(index) + ")");
}

void GameCenterPlatform::SetUserBody(GcUserProfileData record, int32_t index)
{
    const bool withImage = ScriptingObjectGetInstanceID(ToScriptingObject(record.image.Get())) != 0;
    RecordCall("SetUser(" + ScriptingStringToUtf8(record.userName.Get()) + ", " +
               (record.userID.Get() == nullptr ? "no ID" : ScriptingStringToUtf8(record.userID.Get())) + ", friend " +
               std::to_string(record.isFriend) + ", " + (withImage ? "a texture" : "none") + ", " + std::to_string(index) + ")");
}

void GameCenterPlatform::SetAchievementDescriptionBody(ObjectRef, int32_t index)
{
    RecordCall("SetAchievementDescription(" + std::to_string(index) + ")");
}

void GameCenterPlatform::AchievementCallbackWrapperBody(Ref<ArrayOf<GcAchievementData>> achievements)
{
    std::string list;
    for (int32_t i = 0; i < achievements->Length(); ++i)
    {
        const GcAchievementData& achievement = achievements->Data()[i];
        char percent[32];
        std::snprintf(percent, sizeof(percent), "%.1f", achievement.m_PercentCompleted);
        list += (i > 0 ? "; " : "") + ScriptingStringToUtf8(achievement.m_Identifier.Get()) + " " + percent + "% " +
                std::to_string(achievement.m_Completed) + " " + std::to_string(achievement.m_Hidden) + " " +
                std::to_string(achievement.m_LastReportedDate);
    }
    RecordCall("AchievementCallbackWrapper(" + list + ")");
}

void GcLeaderboard::SetTitle(StringRef text)
{
    title = text;
    RecordCall("GcLeaderboard.SetTitle(" + ScriptingStringToUtf8(text.Get()) + ")");
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    RecordCall("GcLeaderboard.SetMaxRange(" + std::to_string(maxRange) + ")");
}

void GameCenterPlatform::ThrowingBody(int32_t)
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateFormat("the receiver failed"));
}
}

namespace ovrintest
{
namespace
{
using bridgetest::BridgeEvents;

// The player's start-up installs the invoker: in a fresh process (the player starts once), the
// sign-in of a machine without the social platform answers the script at once with 0.
[[noreturn]] void SignInAfterThePlayersStart()
{
    StartBridgeForTests();
    const char* const arguments[] = {"OvrinPlayer"};
    ParseCommandLine(1, arguments);
    GameCenterAuthenticate(GameCenterGetLocalUser());
    for (const std::string& event : BridgeEvents())
        std::fprintf(stderr, "event: %s\n", event.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(SocialScriptInvoker, ThePlayersStartInstallsItAndASignInReachesTheScripts)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(SignInAfterThePlayersStart(), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("event: GameCenterPlatform.AuthenticateCallbackWrapper(0)\n"));
}

class SocialScriptInvokerTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        SetSocialScriptInvoker(InvokeSocialScriptMethod);
    }
    void TearDown() override
    {
        SetSocialScriptInvoker(nullptr);
        BridgeTest::TearDown();
    }
};

TEST_F(SocialScriptInvokerTest, EachCallRunsItsMethodWithItsArgumentFromAnyThread)
{
    InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, int32_t{1}});
    QueueSocialCallbackNoArgument("TriggerUsersCallbackWrapper");
    DispatchQueuedSocialCallbacks();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    InvokeSocialCallback({"SetUserImage", nullptr, SocialScriptCall::Image{texture, 2}});
    std::thread([] { InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, int32_t{7}}); }).join();
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{
                                  "GameCenterPlatform.AuthenticateCallbackWrapper(1)",
                                  "GameCenterPlatform.TriggerUsersCallbackWrapper()",
                                  "GameCenterPlatform.SetUserImage(a texture, 2)",
                                  "GameCenterPlatform.AuthenticateCallbackWrapper(7) off the main thread",
                              }));
    Object::DeleteObject(texture);
}

// The native records arrive as the managed records of their names, field by field, and lists of
// them as arrays (collected under stress between the fields and the call).
TEST_F(SocialScriptInvokerTest, RecordsAndTheirListsArriveAsManagedRecords)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    InvokeSocialCallback({"SetUser", nullptr, SocialScriptCall::Profile{{"Rook", std::nullopt, 1, texture}, 3}});
    std::vector<GcAchievementData> achievements = {{"first", 50.0, 0, 1, 1700000000}, {"second", 100.0, 1, 0, 7}};
    InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, achievements});
    InvokeSocialCallback({"AchievementCallbackWrapper", nullptr, std::vector<GcAchievementData>{}});
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{
                                  "GameCenterPlatform.SetUser(Rook, no ID, friend 1, a texture, 3)",
                                  "GameCenterPlatform.AchievementCallbackWrapper(first 50.0% 0 1 1700000000; "
                                  "second 100.0% 1 0 7)",
                                  "GameCenterPlatform.AchievementCallbackWrapper()",
                              }));
    Object::DeleteObject(texture);
}

TEST_F(SocialScriptInvokerTest, ALeaderboardsCallsRunItsOwnMethods)
{
    auto leaderboard = tavrec::vm::New<bridgetest::GcLeaderboard>();
    InvokeSocialCallback({"SetTitle", leaderboard.Get(), SocialScriptCall::Title{"Weekly"}});
    InvokeSocialCallback({"SetMaxRange", leaderboard.Get(), SocialScriptCall::MaxRange{4000000000u}});
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{"GcLeaderboard.SetTitle(Weekly)", "GcLeaderboard.SetMaxRange(4000000000)"}));
    EXPECT_EQ(ScriptingStringToUtf8(leaderboard->title.Get()), "Weekly");
}

TEST_F(SocialScriptInvokerTest, WhatCannotBeDeliveredIsLoggedAndTheCallerCarriesOn)
{
    LogCapture log;
    InvokeSocialCallback({"Throwing", nullptr, int32_t{1}});
    EXPECT_TRUE(log.HasMessageContaining("the receiver failed"));
    InvokeSocialCallback({"NoSuchCallback", nullptr, int32_t{1}});
    EXPECT_TRUE(log.HasMessageContaining("GameCenterPlatform.NoSuchCallback is not in the scripts"));
    InvokeSocialCallback({"SetAchievementDescription", nullptr, SocialScriptCall::Description{{}, 0}});
    EXPECT_TRUE(log.HasMessageContaining(
        "GameCenterPlatform.SetAchievementDescription takes a GcAchievementDescriptionData, which the scripts do not have"));
    EXPECT_TRUE(BridgeEvents().empty());
    InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, int32_t{1}});
    EXPECT_EQ(BridgeEvents().size(), 1u) << "later calls still arrive";
}
}
}
