// Notification payloads read field by field, the stores, local notifications coming due, the
// calendar tables and the pending platform events.

#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/PlatformValue.h"
#include "Platform/System/MonotonicClock.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
// Turns JSON text into value trees through one parser and checks what the notification code makes
// of them, then drives the stores, the due-time delivery and the pending script events. Parse
// serves texts that have to be valid: a refusal fails the test with the text and the parser's
// message, but the value is still returned and the test goes on. The stores, the event hooks and
// the tick source outlive a single test, so the tests that touch them put them back before they
// end.
PlatformValue Parse(const std::string& json)
{
    PlatformValue value;
    std::string error;
    EXPECT_TRUE(ParsePlatformValueJSON(json, value, &error)) << json << ": " << error;
    return value;
}

TEST(PlatformValueJSON, ReadsEveryKindAndRefusesWhatIsNoValue)
{
    const PlatformValue value = Parse(R"({"t":"a\u00e9\ud83d\ude00\n","i":-7,"r":2.5e1,"b":false,"n":null,"a":[1,[]],"t":"last"})");
    ASSERT_EQ(value.type, PlatformValue::kDictionary);
    // Seven keys are written but "t" comes twice, which leaves six fields; the later "last"
    // replaces the earlier text.
    EXPECT_EQ(value.fields.size(), 6u) << "a repeated key keeps one place";
    EXPECT_EQ(value.Find("t")->text, "last");
    EXPECT_EQ(value.Find("i")->integer, -7);
    EXPECT_EQ(value.Find("r")->real, 25.0);
    EXPECT_EQ(value.Find("b")->type, PlatformValue::kBoolean);
    EXPECT_EQ(value.Find("n")->type, PlatformValue::kNull);
    EXPECT_EQ(value.Find("a")->items.size(), 2u);
    EXPECT_EQ(Parse(R"("a\u00e9\ud83d\ude00")").text, "a\xc3\xa9\xf0\x9f\x98\x80");

    // The brackets balance, so the nesting depth, two past the limit, is the one reason to refuse
    // this text.
    std::string deep(kMaxPlatformValueDepth + 2, '[');
    deep += std::string(kMaxPlatformValueDepth + 2, ']');
    for (const std::string& bad : {std::string(""), std::string("{"), std::string("[1,]"), std::string("{\"a\" 1}"),
                                   std::string("\"open"), std::string("\"\\ud800\""), std::string("01x"), std::string("1 2"),
                                   std::string("\"\x01\""), std::string("-"), std::string("1."), deep})
    {
        PlatformValue value;
        std::string error;
        EXPECT_FALSE(ParsePlatformValueJSON(bad, value, &error)) << bad;
        EXPECT_FALSE(error.empty());
        // A refusal has to leave a null value even when part was read: "[1,]" fails after its
        // first item, and no half-filled array may remain.
        EXPECT_EQ(value.type, PlatformValue::kNull);
    }
}

TEST(PlatformValueJSON, ARefusalNamesTheByteWhereReadingStopped)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "at byte 0: a value is missing"},
        {"  nul", "at byte 2: not a value"},
        {"[1,]", "at byte 3: not a value"},
        {"[true false]", "at byte 6: ',' or ']' is missing"},
        {R"({"k":1,})", "at byte 7: a key is missing"},
        {R"({"a" 1})", "at byte 5: ':' is missing"},
        {R"({"a":[1,2,{"b":"c\)", "at byte 18: a string is not closed"},
        {"\"a\x01\"", "at byte 3: a control character in a string"},
        {R"("\q")", "at byte 3: an unknown escape"},
        {R"("\u12G4")", "at byte 6: a bad \\u escape"},
        {R"("\ud800\u0041")", "at byte 13: a lone surrogate"},
        {R"("\udc00")", "at byte 7: a lone surrogate"},
        {"1.", "at byte 2: digits are missing after '.'"},
        {"1e+", "at byte 3: digits are missing in the exponent"},
        {"-0.5e-3x", "at byte 7: text after the value"},
    };
    for (const auto& c : cases)
    {
        PlatformValue value;
        std::string error;
        EXPECT_FALSE(ParsePlatformValueJSON(c.text, value, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Plain runs and escapes alternate in one text.
    EXPECT_EQ(Parse(R"(["ab\"cd\\\/ef\tg", "\u0041BC"])").items[0].text, "ab\"cd\\/ef\tg");
    EXPECT_EQ(Parse(R"(["ab\"cd\\\/ef\tg", "\u0041BC"])").items[1].text, "ABC");
}

TEST(RemoteNotifications, PayloadFieldsAreReadAsThePlatformGivesThem)
{
    RemoteNotificationRecord record =
        ParseRemoteNotification(Parse(R"({"aps":{"alert":{"body":"Hi","show-view":false},"badge":3,"sound":"ping.caf"},"id":7})"));
    EXPECT_EQ(record.alertBody, "Hi");
    EXPECT_FALSE(record.showView);
    EXPECT_EQ(record.badgeNumber, 3);
    EXPECT_EQ(record.soundName, "ping.caf");
    // A key beside "aps" lands in userData. The check is an ASSERT because the next line
    // dereferences the result.
    ASSERT_NE(record.userData.Find("id"), nullptr);
    EXPECT_EQ(record.userData.Find("id")->integer, 7);

    record = ParseRemoteNotification(Parse(R"({"aps":{"alert":"Hello"}})"));
    EXPECT_EQ(record.alertBody, "Hello");
    // A plain string alert has no place for "show-view", so the flag keeps its default of true.
    EXPECT_TRUE(record.showView);
    EXPECT_EQ(record.userData.type, PlatformValue::kNull) << "no extra keys: no dictionary";
}

TEST(RemoteNotifications, FieldsOfUnexpectedTypesAreIgnoredOneByOne)
{
    struct Case
    {
        const char* payload;
        const char* body;
        bool showView;
        int32_t badge;
        const char* sound;
    };
    // A field of the wrong type falls back to its default without spoiling its neighbours: in the
    // second row the body is dropped while badge 2 and the sound are kept. Numbers are converted
    // where they fit: 4.9 becomes 4, 1e300 is beyond int32_t and gives 0, and a numeric 0 turns
    // showView off, while the text "no" leaves it on.
    const Case cases[] = {
        {R"({"aps":{"alert":42,"badge":"three","sound":["a"]}})", "", true, 0, ""},
        {R"({"aps":{"alert":{"body":{"x":1},"show-view":"no"},"badge":2,"sound":"s.caf"}})", "", true, 2, "s.caf"},
        {R"({"aps":{"alert":["Hi"],"badge":1e300,"sound":null}})", "", true, 0, ""},
        {R"({"aps":{"alert":{"body":"ok","show-view":0},"badge":4.9}})", "ok", false, 4, ""},
        {R"({"aps":"not a dictionary"})", "", true, 0, ""},
        {R"({"aps":[1,2,3]})", "", true, 0, ""},
        {R"(["no", "dictionary"])", "", true, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        const RemoteNotificationRecord record = ParseRemoteNotification(Parse(c.payload));
        EXPECT_EQ(record.alertBody, c.body);
        EXPECT_EQ(record.showView, c.showView);
        EXPECT_EQ(record.badgeNumber, c.badge);
        EXPECT_EQ(record.soundName, c.sound);
    }
}

TEST(RemoteNotifications, TheStoresKeepWhatArrived)
{
    ResetPlatformNotifications();
    AddRemoteNotification(Parse(R"({"aps":{"alert":"one"}})"));
    AddRemoteNotification(Parse(R"({"aps":{"alert":"two"}})"));
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 2u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[1].alertBody, "two");
    SetDeviceToken({1, 2, 3});
    // A new token replaces the old one whole; the longer first token must leave no trailing 3.
    SetDeviceToken({4, 5});
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{4, 5}));
    SetNotificationRegistrationError(nullptr);
    EXPECT_EQ(GetNotificationRegistrationError(), "unknown error");
    SetNotificationRegistrationError("no network");
    EXPECT_EQ(GetNotificationRegistrationError(), "no network");
    ResetPlatformNotifications();
}

// Static storage lets the tick source lambda read the counter without a capture; time moves only
// when the test adds to it.
uint64_t s_Ticks = 0;

TEST(LocalNotifications, ScheduledNotificationsAreDeliveredWhenDueInTimeOrder)
{
    ResetPlatformNotifications();
    CancelAllLocalNotifications();
    s_Ticks = 1000000000ull;
    SetMonotonicTickSource([] { return s_Ticks; });
    std::vector<std::string> posted;
    // Only the address matters: it is the key under which the observer is added and later removed.
    int observer = 0;
    NotificationCenter::Default().AddObserver(&observer, kOvrinDidReceiveLocalNotification,
                                              [&](const Notification& n)
                                              { posted.push_back(static_cast<const LocalNotification*>(n.userInfo)->alertBody); });
    const double now = GetMachTimeSeconds();
    LocalNotification later, sooner;
    later.fireTime = now + 2;
    later.alertBody = "later";
    sooner.fireTime = now + 1;
    sooner.alertBody = "sooner";
    // Scheduled in reverse of the due order, so "sooner" arriving first has to come from the fire
    // times.
    ScheduleLocalNotification(later);
    ScheduleLocalNotification(sooner);
    DeliverDueLocalNotifications();
    EXPECT_TRUE(posted.empty());
    // Ticks are counted as nanoseconds: this is now + 1.5 s, past "sooner" at + 1 and short of
    // "later" at + 2. The next step reaches + 2.5 s.
    s_Ticks += 1500000000ull;
    DeliverDueLocalNotifications();
    EXPECT_EQ(posted, (std::vector<std::string>{"sooner"}));
    s_Ticks += 1000000000ull;
    DeliverDueLocalNotifications();
    EXPECT_EQ(posted, (std::vector<std::string>{"sooner", "later"}));
    EXPECT_EQ(GetReceivedLocalNotifications().size(), 2u);
    EXPECT_EQ(GetScheduledLocalNotificationCount(), 0u);
    // The observer writes to the local vector by reference, so it has to go before the test
    // returns.
    NotificationCenter::Default().RemoveObserver(&observer);
    SetMonotonicTickSource(nullptr);
    ResetPlatformNotifications();
}

TEST(PlatformScriptEvents, EachRaisedEventCallsItsScriptOncePerFrame)
{
    static std::vector<std::string> calls;
    // The vector is static so that the hooks need no capture; it therefore keeps its contents if
    // the test is run again in the same process.
    calls.clear();
    PlatformScriptEventHooks& hooks = GetPlatformScriptEventHooks();
    hooks.fireDisplaysUpdated = [] { calls.push_back("displays"); };
    // Nothing raises this event, so a "clicked" among the calls would mean that hooks fire without
    // being raised.
    hooks.fireBannerWasClicked = [] { calls.push_back("clicked"); };
    hooks.fireBannerWasLoaded = [] { calls.push_back("loaded"); };
    hooks.fireInterstitialWasLoaded = [] { calls.push_back("interstitial"); };
    SetPendingBannerWasLoaded();
    SetPendingBannerWasLoaded();
    SetPendingInterstitialWasLoaded();
    UpdateDisplayListInScripts(nullptr, 0);
    DispatchPendingPlatformScriptEvents();
    // The double raise of the banner gives one call. The display update was raised last but comes
    // first, so the order is that of the dispatch, not of the raising.
    EXPECT_EQ(calls, (std::vector<std::string>{"displays", "loaded", "interstitial"}));
    // A second pass with nothing raised in between adds no call: dispatching uses the events up.
    DispatchPendingPlatformScriptEvents();
    EXPECT_EQ(calls.size(), 3u);
    SetPendingAsyncOperationCompletion();
    DispatchPendingPlatformScriptEvents();
    EXPECT_TRUE(IsPendingAsyncOperationCompleted());
    // The reference is to the shared hooks, so this assignment removes the test's lambdas for
    // whatever runs next.
    hooks = PlatformScriptEventHooks{};
}

TEST(CalendarTables, IndexesAndIdentifiersMapBothWays)
{
    EXPECT_STREQ(GetCalendarIdentifier(0), "gregorian");
    EXPECT_STREQ(GetCalendarIdentifier(10), "iso8601");
    // Index 10 is the last valid one; past it the answer is null, and an unknown identifier gives
    // -1.
    EXPECT_EQ(GetCalendarIdentifier(11), nullptr);
    EXPECT_EQ(GetCalendarIndex("islamic-civil"), 5);
    EXPECT_EQ(GetCalendarIndex("martian"), -1);
}
}
}
