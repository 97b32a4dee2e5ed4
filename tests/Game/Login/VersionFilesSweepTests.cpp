// Every damaged form of a downloaded list and bundle: a list cut at every byte or with a byte
// replaced reads with only safe entries or counts as absent (the shipped copy is used); a bundle
// cut, grown or with any byte changed fails its check.

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/VersionFiles.h"
#include "libtavrec/vm/String.h"
#include "tests/Net/NetFixture.h"
#include "tests/Tavrec/ManagedText.h"

#include <gtest/gtest.h>

#include <nettle/sha2.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace tavrec::vm;
using ovrintest::M;
using ovrintest::U;
using gamedata::DownResourceXMl;
using gamelogin::DownLoad;

namespace
{
// Entries are named b0, b1 and so on, with version i + 2, so List(6) holds versions 2 to 7. The
// text ends in a newline after the root element, so a cut of the last byte alone still leaves a
// complete list.
std::string List(int entries)
{
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionNum>\n";
    for (int i = 0; i < entries; ++i)
        list += "  <File TypeResource=\"1\" ResName=\"b" + std::to_string(i) + ".assetbundle\" Downpath=\"Texture/Hero\" VerNum=\"" +
                std::to_string(i + 2) + "\" Size=\"5\" SHA256=\"00\" />\n";
    return list + "</VersionNum>\n";
}

class VersionFilesSweep : public ::testing::Test
{
protected:
    // Damage can turn a number into text that does not parse, which may be reported to the debug
    // observer. An observer that does nothing keeps those reports out of the sweep.
    void SetUp() override { gamedata::SetDebugObserver([](TavrecString*) {}); }
    void TearDown() override { gamedata::SetDebugObserver(nullptr); }
};

TEST_F(VersionFilesSweep, EveryDamagedLocalListReadsSafelyOrFallsBackToTheShippedOne)
{
    const std::string good = List(6);
    const std::string shipped = "<VersionNum><File ResName=\"shipped\" Downpath=\"Config\" VerNum=\"1\"/></VersionNum>";
    // Each byte breaks the text in its own way: three are XML markup, the slash and dot can turn a
    // name into a path, 0x01 is not allowed in XML 1.0, 0xff does not occur in UTF-8, and a space
    // mostly leaves the XML well-formed.
    const char replacements[] = {'<', '&', '"', '/', '.', '\x01', '\xff', ' '};
    int fellBack = 0, read = 0;
    // An ASSERT inside the inner lambda returns from that lambda alone, so a bad entry is reported
    // and the sweep goes on.
    const auto check = [&](const std::string& damaged) {
        auto list = DownLoad::DeviceList(M(damaged), M(shipped));
        list->ForEach([&](StringRef key, DownResourceXMl entry) {
            ASSERT_TRUE(gamedata::IsSafeListPath(U(entry.ResName.Get()), U(entry.Downpath.Get()))) << damaged;
            ASSERT_EQ(U(key.Get()), U(entry.ResName.Get()) + U(entry.Downpath.Get()));
        });
        // The shipped list has one entry, keyed by name plus folder as shippedConfig. No single
        // cut or replaced byte turns the good list into that, so the key tells which source was
        // used.
        if (list->Count() == 1 && list->ContainsKey(M("shippedConfig")))
            ++fellBack;
        else
            ++read;
    };
    for (size_t cut = 0; cut < good.size(); ++cut)
        check(good.substr(0, cut));
    for (size_t at = 0; at < good.size(); ++at)
        for (const char replacement : replacements)
        {
            std::string damaged = good;
            damaged[at] = replacement;
            check(damaged);
        }
    check("not xml at all");
    check(std::string(3000, '<'));
    // Both counters must have moved, or the sweep would have exercised just one of the two
    // outcomes.
    EXPECT_GT(fellBack, 0);
    EXPECT_GT(read, 0);
    // No local copy, and a shipped copy that is damaged too: an empty list, so every remote entry
    // is fetched.
    EXPECT_EQ(DownLoad::DeviceList(StringRef(), M(shipped))->Count(), 1);
    EXPECT_EQ(DownLoad::DeviceList(M("<cut"), M("<cut"))->Count(), 0);
    EXPECT_EQ(DownLoad::DeviceList(StringRef(), StringRef())->Count(), 0);
}

TEST_F(VersionFilesSweep, EveryDamagedLocalVersionFileFallsBackToTheShippedOne)
{
    // The two sources differ in Num, 7 here against 2 in the shipped copy, and Num is what the
    // record holds under Version. The attribute that is itself called Version is not compared
    // here.
    const std::string good = "<?xml version=\"1.0\"?>\n<Version>\n  <Game Version=\"1.0\" Num=\"7\" Gamepath=\"\" />\n</Version>\n";
    const std::string shipped = "<Version><Game Num=\"2\"/></Version>";
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        auto record = DownLoad::DeviceVersion(M(good.substr(0, cut)), M(shipped));
        const std::string version = U(record->Get(M("Version")).Get());
        EXPECT_TRUE(version == "2" || version == "7") << cut;
    }
    EXPECT_EQ(U(DownLoad::DeviceVersion(M(good), M(shipped))->Get(M("Version")).Get()), "7");
    EXPECT_EQ(U(DownLoad::DeviceVersion(M("<Version/>"), M(shipped))->Get(M("Version")).Get()), "2")
        << "a file without a version element counts as absent";
    EXPECT_EQ(U(DownLoad::DeviceVersion(StringRef(), M(shipped))->Get(M("Version")).Get()), "2");
    // When neither text reads, the caller gets an empty record and not a null one.
    EXPECT_EQ(DownLoad::DeviceVersion(M("x"), M("y"))->Count(), 0);
    EXPECT_TRUE(nettest::LogLines::Contains("the local Version.xml is not well-formed"));
}

TEST_F(VersionFilesSweep, EveryDamagedBundleFailsItsCheck)
{
    std::string bundle;
    // As 7 shares no factor with 256, the first 256 bytes take each byte value once, zero
    // included; the other 44 repeat the start.
    for (int i = 0; i < 300; ++i)
        bundle += char(i * 7 + 3);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bundle.size(), reinterpret_cast<const uint8_t*>(bundle.data()));
    sha256_digest(&context, sizeof(digest), digest);
    std::string hex;
    for (const uint8_t byte : digest)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    DownResourceXMl entry{};
    entry.Size = int64_t(bundle.size());
    entry.SHA256 = M(hex);
    const auto bytes = [](const std::string& text) {
        auto array = ArrayOf<uint8_t>::New(int32_t(text.size()));
        std::memcpy(array->Data(), text.data(), text.size());
        return array;
    };
    // The undamaged bytes have to pass first; otherwise a check that refused everything would
    // satisfy the rest of the test.
    ASSERT_TRUE(DownLoad::IsIntact(bytes(bundle), entry));
    for (size_t cut = 0; cut < bundle.size(); ++cut)
        ASSERT_FALSE(DownLoad::IsIntact(bytes(bundle.substr(0, cut)), entry)) << cut;
    ASSERT_FALSE(DownLoad::IsIntact(bytes(bundle + "x"), entry));
    for (size_t at = 0; at < bundle.size(); ++at)
    {
        std::string damaged = bundle;
        // Flipping one bit always changes the byte and leaves the size at 300, so the hash alone
        // has to catch it.
        damaged[at] = char(damaged[at] ^ 0x20);
        ASSERT_FALSE(DownLoad::IsIntact(bytes(damaged), entry)) << at;
    }
    // A list that names another size or hash fails the right bytes.
    DownResourceXMl wrong = entry;
    wrong.Size = entry.Size + 1;
    EXPECT_FALSE(DownLoad::IsIntact(bytes(bundle), wrong));
    wrong = entry;
    wrong.SHA256 = M(std::string(64, '0'));
    EXPECT_FALSE(DownLoad::IsIntact(bytes(bundle), wrong));
}
}
