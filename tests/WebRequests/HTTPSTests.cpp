// Over HTTPS to a server of the test's own: one credential answer from the address, the engine's
// version header, and the hardware report, which goes nowhere else and only with consent.

#include "Platform/Application/RunLoop.h"
#include "Platform/Network/WWWConnection.h"
#include "Platform/System/PlayerPrefs.h"
#include "Runtime/IOSPlatform/HardwareStats.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/YesNoSetting.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackHTTPServer.h"
#include "tests/Support/TestSupport.h"
#include "tests/WebRequests/TLSTestServer.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
void RunUntilDone(WWW* request)
{
    while (!request->IsDone())
        RunLoopRunOnce(true);
}

class HTTPSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(m_Server.Port(), 0);
        GetWWWConnectionSettings().certificateAuthorityFile = m_Server.CertificateFile();
    }
    void TearDown() override
    {
        GetWWWConnectionSettings().certificateAuthorityFile.clear();
        RunLoopDiscardPendingCalls();
    }
    std::string URL(const std::string& credentials, const std::string& path) const
    {
        return "https://" + credentials + "127.0.0.1:" + std::to_string(m_Server.Port()) + path;
    }

    TemporaryFolder m_Folder;
    TLSTestServer m_Server{m_Folder};
};
}

TEST_F(HTTPSTest, CredentialsFromTheAddressAnswerOneChallenge)
{
    WWW* right = CreateWWWRequest(URL("hero:secret@", "/auth").c_str(), nullptr, 0, {});
    RunUntilDone(right);
    EXPECT_EQ(right->GetError(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(right->GetData()), right->GetSize()), "ok");
    EXPECT_EQ(right->GetURL(), URL("", "/auth")) << "the address without the credentials";
    EXPECT_EQ(m_Server.NextRequest().find("Authorization"), std::string::npos) << "no credentials before a challenge";
    EXPECT_NE(m_Server.NextRequest().find("\"Authorization\": \"Basic aGVybzpzZWNyZXQ=\""), std::string::npos);
    WWW::Release(right);

    WWW* wrong = CreateWWWRequest(URL("hero:wrong@", "/auth").c_str(), nullptr, 0, {});
    RunUntilDone(wrong);
    ASSERT_NE(wrong->GetError(), nullptr);
    EXPECT_STREQ(wrong->GetError(), "401: unauthorized") << "answered once, then refused";
    m_Server.NextRequest();
    m_Server.NextRequest();
    WWW::Release(wrong);
    WWW* none = CreateWWWRequest(URL("", "/after").c_str(), nullptr, 0, {});
    RunUntilDone(none);
    EXPECT_NE(m_Server.NextRequest().find("\"/after\""), std::string::npos) << "no third attempt came first";
    WWW::Release(none);
}

// The engine's version header goes on https requests too, in place of a caller's.
TEST_F(HTTPSTest, AnHTTPSRequestCarriesTheEngineVersionInPlaceOfTheCallers)
{
    WWW* request = CreateWWWRequest(URL("", "/version").c_str(), nullptr, 0,
                                    {{"X-Ovrin-Version", "caller's"}, {"Accept", "text/plain"}});
    RunUntilDone(request);
    EXPECT_EQ(request->GetError(), nullptr);
    const std::string sent = m_Server.NextRequest();
    EXPECT_NE(sent.find("\"path\": \"/version\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"X-Ovrin-Version\": \"4.6.3p4\""), std::string::npos) << sent;
    EXPECT_EQ(sent.find("caller's"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"Accept\": \"text/plain\""), std::string::npos) << sent;
    WWW::Release(request);
}

// A 307 keeps the method, body and headers: followed to https, refused before anything goes out in
// the clear.
TEST_F(HTTPSTest, AnHTTPSRequestIsRedirectedOnlyToHTTPS)
{
    LoopbackHTTPServer clear([](const HTTPRequest&, HTTPResponder& out) { out.Respond(200, "OK", "leaked"); });
    const char body[] = "token=secret";
    const StringMap headers{{"X-Session", "a session"}};

    WWW* followed = CreateWWWRequest(URL("", "/redirect?to=" + URL("", "/final")).c_str(), body, sizeof body - 1, headers);
    RunUntilDone(followed);
    EXPECT_EQ(followed->GetError(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(followed->GetData()), followed->GetSize()), "ok");
    m_Server.NextRequest();
    const std::string final = m_Server.NextRequest();
    EXPECT_NE(final.find("\"path\": \"/final\""), std::string::npos) << final;
    EXPECT_NE(final.find("\"body\": \"token=secret\""), std::string::npos) << final;
    WWW::Release(followed);

    WWW* refused = CreateWWWRequest(URL("", "/redirect?to=" + clear.URL("/leak")).c_str(), body, sizeof body - 1, headers);
    RunUntilDone(refused);
    ASSERT_NE(refused->GetError(), nullptr);
    EXPECT_STREQ(refused->GetError(), "An https request is not redirected to an address that is not https.");
    EXPECT_EQ(refused->GetSize(), 0u);
    m_Server.NextRequest();
    WWW::Release(refused);
    EXPECT_TRUE(clear.Requests().empty()) << "nothing reached the plain server";
}

TEST_F(HTTPSTest, TheHardwareReportIsSentOnlyWithConsentToTheConfiguredHTTPSAddress)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    player->enableHWStatistics = true;
    player->iPhoneBundleIdentifier = "com.example.heroes";
    SetGameManagerSlot(kPlayerSettingsSlot, player);
    PlayerPrefsDeleteKey("StatsDone");
    HardwareStatsSettings& settings = GetHardwareStatsSettings();
    settings = HardwareStatsSettings{};

    WWW* slot = nullptr;
    LogCapture log;
    SendHardwareStats(&slot);
    EXPECT_EQ(slot, nullptr) << "off by default";
    settings.enabled = true;
    settings.salt = "a configured salt";
    settings.address = "http://127.0.0.1:" + std::to_string(m_Server.Port()) + "/HWStats.cgi";
    SendHardwareStats(&slot);
    EXPECT_EQ(slot, nullptr) << "never over plain HTTP";
    EXPECT_FALSE(PlayerPrefsHasKey("StatsDone"));

    settings.address = URL("", "/HWStats.cgi");
    SendHardwareStats(&slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(ReadYesNoSetting("StatsDone", false)) << "marked before the answer";
    RunUntilDone(slot);
    EXPECT_EQ(slot->GetError(), nullptr);
    const std::string request = m_Server.NextRequest();
    EXPECT_NE(request.find("\"method\": \"POST\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"path\": \"/HWStats.cgi\""), std::string::npos);
    EXPECT_NE(request.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(request.find("\"X-Ovrin-Version\": \"4.6.3p4\""), std::string::npos);
    EXPECT_NE(request.find("&appId=com.example.heroes&uuid="), std::string::npos);
    EXPECT_NE(request.find("&ovrin=4.6.3p4&build="), std::string::npos);
    EXPECT_EQ(request.find("a configured salt"), std::string::npos) << "the salt is only hashed";
    EXPECT_EQ(log.ConsoleText().find("a configured salt"), std::string::npos);
    ReleaseHeldWWW(&slot);
    EXPECT_EQ(slot, nullptr);

    SendHardwareStats(&slot);
    EXPECT_EQ(slot, nullptr) << "once per installation";
    settings = HardwareStatsSettings{};
    PlayerPrefsDeleteKey("StatsDone");
    SetGameManagerSlot(kPlayerSettingsSlot, nullptr);
    Object::DestroyByInstanceID(player->GetInstanceID());
}

TEST(HardwareStatsForm, ValuesAreFormEncodedAndTheDriverLeavesTheVersion)
{
    EXPECT_EQ(EscapeFormValue("A B/C"), "A+B%2fC");
    EXPECT_EQ(EscapeFormValue("\xE4"), "%e4");
    EXPECT_EQ(EscapeFormValue("640 x 1136"), "640+x+1136");
    EXPECT_EQ(EscapeFormValue("@&;:<>=?\"'/\\!#%+~"), "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b~");
    EXPECT_EQ(ShortenGraphicsVersion("OpenGL ES 3.0 drv1", "drv1"), "OpenGL ES 3.0");
    EXPECT_EQ(ShortenGraphicsVersion("drv1 rest", "drv1"), "drv1 rest");
    EXPECT_EQ(ShortenGraphicsVersion("Xdrv1", "drv1"), "Xdrv1") << "position 1 is kept";
    EXPECT_EQ(ShortenGraphicsVersion("OpenGL ES", "none"), "OpenGL ES");
}
}
