// The keychain over a Secret Service: the game's keychain installed over the session's service
// keeps, replaces and deletes a secret, which never reaches the preferences. The service is a
// gnome-keyring of the test's own session bus (dbus-run-session), started for the test; the test
// binary runs itself again inside that session.

#include "Game/Login/Debuger.tav.h"
#include "Platform/Keychain/SecretStore.h"
#include "libtavrec/vm/String.h"
#include "tests/Net/NetFixture.h"
#include "tests/Tavrec/ManagedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tavrec::vm;
using ovrintest::U;

namespace
{
constexpr const char* kInsideSession = "OVRIN_KEYCHAIN_SESSION";

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

TEST(KeychainStore, ASecretServiceKeepsTheGamesSecrets)
{
    if (std::getenv(kInsideSession) == nullptr)
    {
        if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon"))
            GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are needed (setup/debian-packages.txt)";
        // A keyring of its own: a fresh home, unlocked with a throwaway password, only for this run.
        const std::string home = ::testing::TempDir() + "/keychain-home-" + std::to_string(::getpid());
        const std::string command = "rm -rf '" + home + "' && mkdir -p '" + home + "' && HOME='" + home + "' XDG_DATA_HOME='" + home +
                                    "' " + kInsideSession + "=1 dbus-run-session -- sh -c \"printf 'keyring-of-the-test' | gnome-keyring-daemon --unlock "
                                    "--components=secrets >/dev/null && exec '" + SelfPath() +
                                    "' --gtest_filter=KeychainStore.ASecretServiceKeepsTheGamesSecrets\" > '" + home +
                                    ".log' 2>&1; status=$?; cat '" + home + ".log'; rm -rf '" + home + "' '" + home + ".log'; exit $status";
        EXPECT_EQ(std::system(command.c_str()), 0) << "the run inside the session failed";
        return;
    }
    ASSERT_TRUE(platformkeychain::Available()) << "the session's Secret Service does not answer";
    gamelogin::Keychain::SetStore({&platformkeychain::Load, &platformkeychain::Save, &platformkeychain::Remove});
    EXPECT_EQ(gamelogin::Keychain::Load(String::New("PassWord")).Get(), nullptr) << "a new keyring holds nothing";
    gamelogin::Keychain::Save(String::New("PassWord"), String::New("first-secret"));
    EXPECT_EQ(U(gamelogin::Keychain::Load(String::New("PassWord")).Get()), "first-secret");
    gamelogin::Keychain::Save(String::New("PassWord"), String::New("second-secret"));
    EXPECT_EQ(U(gamelogin::Keychain::Load(String::New("PassWord")).Get()), "second-secret") << "replaced, not added";
    EXPECT_FALSE(nettest::Preferences::Has("PassWord"));
    // Straight from the service: the same item, under the game's schema.
    std::string secret;
    EXPECT_TRUE(platformkeychain::Load("PassWord", secret));
    EXPECT_EQ(secret, "second-secret");
    gamelogin::Keychain::Delete(String::New("PassWord"));
    EXPECT_EQ(gamelogin::Keychain::Load(String::New("PassWord")).Get(), nullptr);
    EXPECT_FALSE(platformkeychain::Load("Other", secret));
}
}
