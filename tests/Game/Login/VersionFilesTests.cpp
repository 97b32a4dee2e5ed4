// The version check's files: the version file and the resource list read (duplicates, names that
// would leave the local folder, numbers that do not parse), the list written back and read by
// xmllint and lxml, lists lxml writes read the same, the local files written and cleared, the
// download list, a downloaded file's checks and the cache-busting value.

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/DownLoad.tav.h"
#include "Game/Login/VersionFiles.h"
#include "Managed/ClassLibrary/Xml.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Net/NetFixture.h"
#include "tests/Tavrec/ManagedText.h"
#include "tests/Tavrec/ThrownBy.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tavrec::vm;
using ovrintest::M;
using ovrintest::U;
using ovrintest::FileText;
using gamedata::DownResourceXMl;
using tavrec::vm::corlib::Dictionary;
using gamedata::L_wwwLoad;
using gamelogin::DownLoad;
using ovrintest::ThrownBy;
namespace fs = std::filesystem;

namespace
{
// Set afresh by SetUp for each test. Python and Local build their paths from it, so neither can be
// used before SetUp has run.
std::string s_Persistent;
// Texts passed to the debug observer, in order of arrival. It lives outside the fixture so that
// the observer lambda can reach it without a capture.
std::vector<std::string> s_DebugHook;

// Runs python3 on the script with the arguments; its standard output.
std::string Python(const std::string& script, const std::string& arguments)
{
    const fs::path file = fs::path(s_Persistent) / "check.py";
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // on disk before python3 starts.
    std::ofstream(file) << script;
    std::string output;
    // The pipe carries standard output alone, and the exit status is not looked at: a script that
    // fails shows up as short or empty output, which the callers' comparisons catch. The arguments
    // go through the shell unquoted, so they must not contain spaces or shell characters.
    if (std::FILE* pipe = ::popen(("/usr/bin/python3 " + file.string() + " " + arguments).c_str(), "r"))
    {
        char buffer[512];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

// Size stays 0 and SHA256 null, so the written form of such an entry has neither attribute.
// ObjName is name plus folder, the same text the list reader uses as its key: "a" in "Texture"
// becomes "aTexture".
DownResourceXMl Entry(const char* name, const char* folder, float version)
{
    DownResourceXMl entry{};
    entry.TypeResource = 1;
    entry.ResName = M(name);
    entry.Downpath = M(folder);
    entry.VerNum = version;
    entry.ObjName = M(std::string(name) + folder);
    return entry;
}

class VersionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        downloadstandin::Install();
        // The process id keeps test processes that run side by side out of each other's folders.
        s_Persistent = (fs::temp_directory_path() / ("versionfiles-" + std::to_string(::getpid()))).string();
        downloadstandin::s_Platform = 8;
        downloadstandin::s_Persistent = s_Persistent;
        // A process that was killed may have left a folder under the same id; starting empty
        // matters because several tests check what is absent or count what is left.
        fs::remove_all(s_Persistent);
        fs::create_directories(s_Persistent);
        // Log lines outlive a test, so without this a line from an earlier one could satisfy a
        // Contains check.
        nettest::LogLines::Clear();
        s_DebugHook.clear();
        gamedata::SetDebugObserver([](TavrecString* text) { s_DebugHook.push_back(U(text)); });
    }
    void TearDown() override
    {
        gamedata::SetDebugObserver(nullptr);
        fs::remove_all(s_Persistent);
    }

    // Ends in a slash, so the tests append file names and subfolders directly. SetUp creates just
    // the parent; this folder appears with the first write.
    std::string Local() const { return s_Persistent + "/IOS/"; }
};

TEST_F(VersionFiles, TheVersionFileMapsNumToVersionAndTheLastElementCounts)
{
    // The names cross over: the attribute Num is read into the key Version, and the attribute
    // Version into GameVector. In the second row the element b replaces all that a gave, so Num 7
    // wins over 1 and Gamepath is empty; comments and text between elements are skipped.
    const struct
    {
        const char* text;
        const char* version;     // null: no key
        const char* gameVector;
        const char* gamepath;
    } cases[] = {
        {"<Version><Game Version=\"1.2\" Num=\"3\" Gamepath=\"p\"/></Version>", "3", "1.2", "p"},
        {"<v><a Num=\"1\"/><!-- c --><b Num=\"7\" Version=\"x\"/>text</v>", "7", "x", ""},
        {"<v><a Num=\"1\" Version=\"y\" Gamepath=\"g\"/><b/></v>", "", "", ""}, // the last one's empties
        {"<v/>", nullptr, nullptr, nullptr},
        {"<v><!-- only --></v>", nullptr, nullptr, nullptr},
    };
    for (const auto& row : cases)
    {
        auto record = L_wwwLoad::ReadVersionFile(M(row.text));
        if (row.version == nullptr)
        {
            // A root without child elements gives a record with no keys at all, which differs from
            // a last element without attributes, whose three values read as empty.
            EXPECT_EQ(record->Count(), 0) << row.text;
            continue;
        }
        EXPECT_EQ(U(record->Get(M("Version")).Get()), row.version) << row.text;
        EXPECT_EQ(U(record->Get(M("GameVector")).Get()), row.gameVector) << row.text;
        EXPECT_EQ(U(record->Get(M("Gamepath")).Get()), row.gamepath) << row.text;
    }
    // Not well-formed in five ways: no root, an unclosed root, plain text, an unclosed child and
    // two roots. All of them throw, as null does below, so a caller can tell a broken file from
    // one that has no version element.
    for (const char* bad : {"", "<v>", "not xml", "<v><a Num=\"1\"></v>", "<a/><b/>"})
        EXPECT_EQ(ThrownBy([&] { L_wwwLoad::ReadVersionFile(M(bad)); }), "XmlException") << bad;
    EXPECT_EQ(ThrownBy([&] { L_wwwLoad::ReadVersionFile(StringRef()); }), "XmlException");
}

TEST_F(VersionFiles, TheListKeepsTheGreaterVersionOfARepeatedFileAndRefusesNamesLeavingTheFolder)
{
    // Seven elements for four keys. The first file comes with versions 2, 5 and 4: 5 replaces 2,
    // then 4 is dropped. The second comes twice with version 3, so the sizes 12 and 99 show which
    // was kept. An empty folder, as in the last element, is allowed.
    const std::string list = "<?xml version=\"1.0\"?>\n<VersionNum>\n"
                             "  <File TypeResource=\"1\" ResName=\"a.assetbundle\" Downpath=\"Texture/Hero\" VerNum=\"2\" "
                             "Size=\"10\" SHA256=\"ab\"/>\n"
                             "  <File TypeResource=\"1\" ResName=\"a.assetbundle\" Downpath=\"Texture/Hero\" VerNum=\"5\"/>\n"
                             "  <File TypeResource=\"1\" ResName=\"a.assetbundle\" Downpath=\"Texture/Hero\" VerNum=\"4\"/>\n"
                             "  <File TypeResource=\"9\" ResName=\"config.assetbundle\" Downpath=\"Config\" VerNum=\"3\" Size=\"12\"/>\n"
                             "  <Any TypeResource=\"2\" ResName=\"config.assetbundle\" Downpath=\"Config\" VerNum=\"3\" Size=\"99\"/>\n"
                             "  <File ResName=\"b\" Downpath=\"X\" VerNum=\"x7\" TypeResource=\" 12 \"/>\n"
                             "  <File ResName=\"c\" Downpath=\"\" VerNum=\"1\"/>\n"
                             "</VersionNum>\n";
    auto records = L_wwwLoad::DownVersionFileXML(M(list));
    ASSERT_EQ(records->Count(), 4);
    DownResourceXMl a = records->Get(M("a.assetbundleTexture/Hero"));
    EXPECT_EQ(a.VerNum, 5.0f) << "the greater number replaces";
    EXPECT_EQ(U(a.ObjName.Get()), "a.assetbundleTexture/Hero");
    DownResourceXMl config = records->Get(M("config.assetbundleConfig"));
    EXPECT_EQ(config.TypeResource, 9) << "an equal number keeps the first read";
    EXPECT_EQ(config.Size, 12);
    DownResourceXMl b = records->Get(M("bX"));
    EXPECT_EQ(b.VerNum, 0.0f) << "what does not parse is 0";
    EXPECT_EQ(b.TypeResource, 12);
    // The number at the end of the logged line is the count of entries kept, 4, not the seven
    // elements read.
    EXPECT_TRUE(nettest::LogLines::Contains("dfdfdf===========4"));

    // Each row breaks a rule for a name or a folder: a parent step at the start or further in, an
    // absolute path, a drive letter, a backslash, a control character or DEL, an empty name, or a
    // slash inside the name.
    const struct
    {
        const char* name;
        const char* folder;
    } refused[] = {
        {"..", "Config"}, {"a", ".."}, {"a", "Config/../../x"}, {"a", "/etc"}, {"/etc/passwd", ""}, {"a", "C:/x"},
        {"a", "Config\\x"}, {"a\\b", "Config"}, {"a\nb", "Config"}, {"a", "Co\x01nfig"}, {"", "Config"},
        {"x/y", "Config"}, {"a\x7f", "Config"},
    };
    for (const auto& row : refused)
    {
        // A valid entry follows the bad one, so the checks below can tell that a refusal drops
        // that entry and lets the reading go on.
        const std::string text = "<VersionNum><File ResName=\"" + std::string(row.name) + "\" Downpath=\"" + row.folder +
                                 "\" VerNum=\"1\"/><File ResName=\"ok\" Downpath=\"Config\" VerNum=\"1\"/></VersionNum>";
        // Characters XML cannot carry go in as references.
        std::string escaped;
        // A raw newline in an attribute would be read as a space, so it goes in as the reference
        // for 10 to arrive as a newline. The bytes are taken as unsigned because a signed char of
        // 0x80 or more would be negative and count as a control character.
        for (const unsigned char c : text)
            escaped += c < 0x20 || c == 0x7f ? "&#" + std::to_string(c) + ";" : std::string(1, char(c));
        if (std::string(row.name).find('\x01') != std::string::npos ||
            std::string(row.folder).find('\x01') != std::string::npos)
        {
            // XML 1.0 cannot carry these at all (DEL it can): the whole list is refused.
            EXPECT_EQ(ThrownBy([&] { L_wwwLoad::DownVersionFileXML(M(escaped)); }), "XmlException") << row.name;
            continue;
        }
        auto kept = L_wwwLoad::DownVersionFileXML(M(escaped));
        EXPECT_EQ(kept->Count(), 1) << row.name << " in " << row.folder;
        EXPECT_TRUE(kept->ContainsKey(M("okConfig")));
        // The predicate is asked directly too, so the reader and the predicate have to agree on
        // each pair.
        EXPECT_FALSE(L_wwwLoad::IsSafeListEntry(M(row.name), M(row.folder))) << row.name << " in " << row.folder;
    }
    EXPECT_TRUE(nettest::LogLines::Contains("refused list entry"));
    EXPECT_EQ(ThrownBy([&] { L_wwwLoad::DownVersionFileXML(M("<VersionNum><File></VersionNum>")); }), "XmlException");
}

TEST_F(VersionFiles, TheWrittenListPassesXmllintAndLxmlReadsItBack)
{
    auto records = New<Dictionary<StringRef, DownResourceXMl>>();
    // The order z, a, then a non-ASCII name is not sorted, so the expected output also shows that
    // entries are written in the order they were added. The versions cover a whole number, a
    // fraction and one large enough for an exponent.
    const DownResourceXMl entries[] = {Entry("z.assetbundle", "Texture/Hero", 3), Entry("a&b<c>.assetbundle", "Config", 2.5f),
                                       Entry("\xe4\xb8\xad.assetbundle", "UIPrefabs", 1e20f)};
    for (const DownResourceXMl& entry : entries)
        records->Set(entry.ObjName, entry);
    // The one entry with a size and a hash; it alone gets the Size and SHA256 attributes in the
    // output expected below.
    DownResourceXMl hashed = Entry("h.assetbundle", "Config", 7);
    hashed.Size = 42;
    hashed.SHA256 = M(std::string(64, 'a'));
    records->Set(hashed.ObjName, hashed);
    L_wwwLoad::SaveVersionNumXML(records);
    const fs::path path = Local() + "ResourceXML.xml";
    ASSERT_TRUE(fs::exists(path));
    // An exit status of 0 means that xmllint found the file well-formed. The file's text is
    // printed if it did not.
    EXPECT_EQ(std::system(("xmllint --noout " + path.string()).c_str()), 0) << FileText(path);
    // For each element the script prints the attribute names in document order, then the name and
    // version after unescaping, so attribute order and escaping are both compared.
    const std::string lines = Python(R"(
import sys
from lxml import etree
root = etree.parse(sys.argv[1]).getroot()
print(root.tag)
for f in root:
    print("|".join(f.keys()) + "=" + f.get("ResName") + "=" + f.get("VerNum"))
)", path.string());
    EXPECT_EQ(lines, "VersionNum\n"
                     "TypeResource|ResName|Downpath|VerNum=z.assetbundle=3\n"
                     "TypeResource|ResName|Downpath|VerNum=a&b<c>.assetbundle=2.5\n"
                     "TypeResource|ResName|Downpath|VerNum=\xe4\xb8\xad.assetbundle=1E+20\n"
                     "TypeResource|ResName|Downpath|VerNum|Size|SHA256=h.assetbundle=7\n");
    // And it reads back as it was written.
    auto back = L_wwwLoad::DownVersionFileXML(M(FileText(path)));
    EXPECT_EQ(back->Count(), 4);
    EXPECT_EQ(back->Get(M("h.assetbundleConfig")).Size, 42);
    EXPECT_EQ(back->Get(M("z.assetbundleTexture/Hero")).VerNum, 3.0f);
    // No working file under this name stays beside the finished list.
    EXPECT_FALSE(fs::exists(path.string() + ".saving"));
}

TEST_F(VersionFiles, ListsThatLxmlWritesReadTheSame)
{
    const fs::path path = fs::path(s_Persistent) / "lxml.xml";
    // The second name holds both kinds of quote, so whichever one delimits the attribute, the
    // writer has to escape something. The comment node and the indentation add nodes that are not
    // entries.
    Python(R"(
import sys
from lxml import etree
root = etree.Element("VersionNum")
root.append(etree.Comment(" written by lxml "))
for name, folder, num in [("a&b.assetbundle", "Config", "3"), ("c'\"d.assetbundle", "Texture/Hero", "4"), ("\u00e9.assetbundle", "X", "1")]:
    etree.SubElement(root, "File", TypeResource="1", ResName=name, Downpath=folder, VerNum=num)
etree.ElementTree(root).write(sys.argv[1], xml_declaration=True, encoding="UTF-8", pretty_print=True)
)", path.string());
    const std::string text = FileText(path);
    // Also guards against a script that did not run: the text would then be empty, and the test
    // stops here and does not go on to look up keys.
    ASSERT_NE(text.find("&amp;"), std::string::npos) << text;
    auto records = L_wwwLoad::DownVersionFileXML(M(text));
    // Three and not four: the comment inside the root does not count as an entry.
    ASSERT_EQ(records->Count(), 3);
    EXPECT_EQ(records->Get(M("a&b.assetbundleConfig")).VerNum, 3.0f);
    EXPECT_EQ(records->Get(M("c'\"d.assetbundleTexture/Hero")).VerNum, 4.0f);
    EXPECT_EQ(records->Get(M("\xc3\xa9.assetbundleX")).VerNum, 1.0f);
}

TEST_F(VersionFiles, NumbersReadInvariantlyAndWhatDoesNotParseIsZero)
{
    // Spaces around a number and one sign are accepted, but the whole text must be the number, so
    // "3x" gives 0. One past the largest int32 gives 0 as an integer while the float still takes
    // it. A comma is not a decimal point, and "1e3" is 1000 just for the float.
    const struct
    {
        const char* text;
        int32_t integer;
        float number;
    } cases[] = {
        {"3", 3, 3}, {" 42 ", 42, 42}, {"-7", -7, -7}, {"+8", 8, 8}, {"", 0, 0}, {"x", 0, 0}, {"3x", 0, 0},
        {"2147483647", 2147483647, 2147483647.0f}, {"2147483648", 0, 2147483648.0f}, {"1.5", 0, 1.5f},
        {"1,5", 0, 0}, {"1e3", 0, 1000}, {"+-1", 0, 0}, {"0x10", 0, 0}, {"inf", 0, 0}, {"--1", 0, 0},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(L_wwwLoad::intParse(M(row.text)), row.integer) << row.text;
        EXPECT_EQ(L_wwwLoad::floatParse(M(row.text)), row.number) << row.text;
    }
    // The empty text comes before "x" in the table, yet the first report is for "x": an empty
    // value becomes 0 without a report. The prefix Uint shows that the report came from intParse,
    // which runs first in the loop.
    EXPECT_EQ(s_DebugHook.front(), "Uintx") << "what does not parse goes to the debug hook";
    EXPECT_EQ(L_wwwLoad::intParse(StringRef()), 0);
    EXPECT_EQ(L_wwwLoad::floatParse(StringRef()), 0.0f);
}

TEST_F(VersionFiles, TheListReadsItsNumbersAsIntParseDoes)
{
    // Plain digit runs are read in place; the rest (signs, spaces, ten digits and more, what does
    // not parse, digits outside ASCII) by the full parse: each field must come out as intParse
    // gives it, and a size that is not positive as 0.
    const char* texts[] = {"7", "007", "0", "000000000", "999999999", "1000000000", "2147483647", "2147483648",
                           "99999999999", " 12 ", "-3", "+4", "", "x7", "7x", "1.5", "\xd9\xa1", "12\xd9\xa1"};
    for (const char* text : texts)
    {
        // One text goes into three attributes at once, so each field's reading can be held against
        // the same intParse result.
        const std::string list = std::string("<VersionNum><File ResName=\"a\" Downpath=\"X\" TypeResource=\"") + text +
                                 "\" VerNum=\"" + text + "\" Size=\"" + text + "\"/></VersionNum>";
        auto records = L_wwwLoad::DownVersionFileXML(M(list));
        ASSERT_EQ(records->Count(), 1) << text;
        const DownResourceXMl entry = records->Get(M("aX"));
        const int32_t expected = L_wwwLoad::intParse(M(text));
        EXPECT_EQ(entry.TypeResource, expected) << text;
        // The list reads its version as an integer: "1.5" gives 0 here, although floatParse gives
        // 1.5 for the same text.
        EXPECT_EQ(entry.VerNum, float(expected)) << text;
        // Sizes differ from the other two fields for negative numbers: "-3" gives the kind -3 and
        // the version -3, but the size 0.
        EXPECT_EQ(entry.Size, expected > 0 ? expected : 0) << text;
    }
    // The loop compares the list with intParse, so an error common to both would not show there.
    // These two pin the values on either side of the limit: nine digits always fit an int32, while
    // ten may not, as 2147483648 shows.
    EXPECT_EQ(L_wwwLoad::intParse(M("999999999")), 999999999) << "the table's own reference";
    EXPECT_EQ(L_wwwLoad::intParse(M("1000000000")), 1000000000);
}

TEST_F(VersionFiles, LocalFilesAreWrittenWholeAndOnlyInsideTheLocalFolder)
{
    auto bytes = ArrayOf<uint8_t>::New(3);
    bytes->Data()[0] = 'a', bytes->Data()[1] = 'b', bytes->Data()[2] = 'c';
    // The third argument is 99, later 0 and 3, yet three bytes land in the file each time: the
    // array's own length decides. The folders on the way did not exist and are made by the call.
    L_wwwLoad::CreateFileOnject(bytes, M("x.assetbundle"), 99, M("Texture/Hero"));
    EXPECT_EQ(FileText(Local() + "Texture/Hero/x.assetbundle"), "abc");
    bytes->Data()[0] = 'z';
    L_wwwLoad::CreateFileOnject(bytes, M("x.assetbundle"), 0, M("Texture/Hero"));
    EXPECT_EQ(FileText(Local() + "Texture/Hero/x.assetbundle"), "zbc") << "replaced";
    L_wwwLoad::CreateFileOnject(bytes, M("Version.xml"), 3, M(""));
    EXPECT_EQ(FileText(Local() + "Version.xml"), "zbc") << "an empty folder doubles the separator harmlessly";
    EXPECT_FALSE(fs::exists(Local() + "Texture/Hero/x.assetbundle.partial"));

    // A folder inside that links outside is refused as the names are.
    fs::create_directories(fs::path(s_Persistent) / "outside");
    fs::create_symlink(fs::path(s_Persistent) / "outside", Local() + "Link");
    // The rows leave the folder through a parent step, a link as the last part of the path, a link
    // further up, a parent step in the name and an absolute folder; the last one has an empty
    // name.
    const struct
    {
        const char* name;
        const char* folder;
    } refused[] = {{"x", "../outside"}, {"x", "Link"}, {"x", "Link/deeper"}, {"../x", ""}, {"x", "/tmp"}, {"", "Config"}};
    for (const auto& row : refused)
        EXPECT_EQ(ThrownBy([&] { L_wwwLoad::CreateFileOnject(bytes, M(row.name), 3, M(row.folder)); }), "ArgumentException")
            << row.name << " in " << row.folder;
    // An exception alone would not show that nothing was written before it was thrown, so the
    // link's target is checked as well.
    EXPECT_TRUE(fs::is_empty(fs::path(s_Persistent) / "outside"));

    // A folder that cannot be made: IOException, nothing left behind.
    std::ofstream(Local() + "Blocked") << "a file";
    EXPECT_EQ(ThrownBy([&] { L_wwwLoad::CreateFileOnject(bytes, M("x"), 3, M("Blocked")); }), "IOException");
}

TEST_F(VersionFiles, ClearingAFolderRemovesFilesWhereFilesAreAndKeepsFolders)
{
    const fs::path root = fs::path(s_Persistent) / "cache";
    // withFiles holds a file of its own and so does the folder below it, so the clearing goes down
    // through both. onlyFolders holds just another folder, and the clearing stops there although a
    // file lies one level deeper.
    fs::create_directories(root / "withFiles" / "deeper");
    fs::create_directories(root / "onlyFolders" / "inner");
    std::ofstream(root / "top.txt") << "1";
    std::ofstream(root / "readonly.txt") << "1";
    // Read-only files have to go too.
    fs::permissions(root / "readonly.txt", fs::perms::owner_read);
    std::ofstream(root / "withFiles" / "a.txt") << "1";
    std::ofstream(root / "withFiles" / "deeper" / "b.txt") << "1";
    std::ofstream(root / "onlyFolders" / "inner" / "c.txt") << "1";
    L_wwwLoad::DeleteFolder(M(root.string()));
    EXPECT_FALSE(fs::exists(root / "top.txt"));
    EXPECT_FALSE(fs::exists(root / "readonly.txt"));
    EXPECT_FALSE(fs::exists(root / "withFiles" / "a.txt"));
    EXPECT_FALSE(fs::exists(root / "withFiles" / "deeper" / "b.txt")) << "cleared by the same rule";
    EXPECT_TRUE(fs::is_directory(root / "withFiles" / "deeper"));
    EXPECT_TRUE(fs::exists(root / "onlyFolders" / "inner" / "c.txt")) << "a folder without files is left alone";
    EXPECT_TRUE(fs::is_directory(root / "withFiles"));
    // A folder that does not exist is accepted without an exception.
    L_wwwLoad::DeleteFolder(M((root / "missing").string()));
    // Unlike DeleteFolder this takes the whole tree, including the file under onlyFolders that was
    // left above. The second call below shows that repeating it does no harm.
    L_wwwLoad::DeleteDirectory(M(root.string()));
    EXPECT_FALSE(fs::exists(root));
    L_wwwLoad::DeleteDirectory(M(root.string()));
}

TEST_F(VersionFiles, TheDownloadListHoldsWhatIsNewOrNewerInTheRemoteOrder)
{
    Ref<DownLoad> download = New<DownLoad>();
    // The remote list, against the device's list filled next. "new" is not on the device, "newer"
    // has 3 against 2, "same" is equal and "older" has 1 against 4, so two of the four are to be
    // fetched. "gone" is on the device alone and must not turn up.
    for (const DownResourceXMl& entry : {Entry("new", "A", 1), Entry("newer", "A", 3), Entry("same", "A", 2), Entry("older", "A", 1)})
        download->DownRxmlVersion->Set(entry.ObjName, entry);
    for (const DownResourceXMl& entry : {Entry("newer", "A", 2), Entry("same", "A", 2), Entry("older", "A", 4), Entry("gone", "A", 1)})
        download->DownDBRxmlVersion->Set(entry.ObjName, entry);
    download->CreatDownData();
    ASSERT_EQ(download->XTDownDBRxmlVersion->Count(), 2);
    EXPECT_EQ(U(download->XTDownDBRxmlVersion->Get(0).ResName.Get()), "new");
    EXPECT_EQ(U(download->XTDownDBRxmlVersion->Get(1).ResName.Get()), "newer");
    EXPECT_TRUE(nettest::LogLines::Contains("DownRxmlVersion=4"));
    // The logged number is 0 although two entries end up in the list, so this line does not report
    // the final count.
    EXPECT_TRUE(nettest::LogLines::Contains("XTDownDBRxmlVersion=0"));
    // Progress over the list without a request: the share already done.
    download->N_Sun = 4;
    download->N_XZ = 3;
    EXPECT_FLOAT_EQ(download->DownDataProgress(), 0.25f);
    download->N_Sun = 0;
    download->N_XZ = 1;
    EXPECT_FLOAT_EQ(download->DownDataProgress(), 0.0f) << "an empty count counts as 1";
}

TEST_F(VersionFiles, ADownloadedFileMustHaveItsSizeAndHash)
{
    auto bytes = ArrayOf<uint8_t>::New(3);
    std::memcpy(bytes->Data(), "abc", 3);
    // The published SHA-256 test value for the three bytes "abc", so the expected hash does not
    // come from the code under test.
    const char* abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    DownResourceXMl entry = Entry("x", "A", 1);
    // Size and hash must both match. Hex digits may be in either case, but a changed last digit,
    // an empty hash or a correct beginning of it fails. A size of 0 does not mean unknown: it
    // fails even with the right hash.
    const struct
    {
        int64_t size;
        const char* hash;
        bool intact;
    } cases[] = {
        {3, abc, true},
        {3, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
        {2, abc, false},
        {3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ae", false},
        {3, "", false},
        {0, abc, false},
        {3, "ba7816bf", false},
    };
    for (const auto& row : cases)
    {
        entry.Size = row.size;
        entry.SHA256 = M(row.hash);
        EXPECT_EQ(DownLoad::IsIntact(bytes, entry), row.intact) << row.size << " " << row.hash;
    }
    // A download that gave no bytes at all, a null array, counts as damaged and does not throw.
    EXPECT_FALSE(DownLoad::IsIntact(ArrayRef<uint8_t>(), entry));
}

TEST_F(VersionFiles, TheCacheBusterAndTheRetrySchedule)
{
    // The two numbers are joined without padding: minute 7 and day 45 give "745".
    const struct
    {
        int minute, day;
        const char* text;
    } stamps[] = {{0, 1, "01"}, {7, 45, "745"}, {59, 366, "59366"}, {10, 100, "10100"}};
    for (const auto& row : stamps)
        EXPECT_EQ(U(DownLoad::MinuteAndDay(row.minute, row.day).Get()), row.text);
    const std::string now = U(DownLoad::MinuteAndDayNow().Get());
    // One digit for the minute and one for the day make the shortest text, two and three the
    // longest.
    EXPECT_GE(now.size(), 2u);
    EXPECT_LE(now.size(), 5u);
    // Indexed by the number of failures so far. Zero and one failure both wait 1, then the delay
    // doubles up to 32; the next doubling would be 64 and is held at 60.
    const float delays[] = {1, 1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (int failures = 0; failures < 10; ++failures)
        EXPECT_EQ(DownLoad::RetryDelay(failures), delays[failures]) << failures;
    // A doubling carried on this far would be out of range for any number type, so the limit has
    // to hold for large counts too.
    EXPECT_EQ(DownLoad::RetryDelay(1000), 60.0f);

    Ref<DownLoad> download = New<DownLoad>();
    // InitPathUrl builds its addresses from these two fields, so they are set before the call. The
    // value in ll goes on the remote addresses alone; the two file addresses checked below have no
    // query.
    download->APPMode = M("IOS/");
    download->ll = M("745");
    download->InitPathUrl();
    EXPECT_EQ(U(download->D_url.Get()), "http://127.0.0.1:8080/Ovrin/IOS/Version.xml?tmp=745");
    EXPECT_EQ(U(download->DownRXML.Get()), "http://127.0.0.1:8080/Ovrin/IOS/ResourceXML.xml?tmp=745");
    EXPECT_EQ(U(download->DB_url.Get()), "file://" + s_Persistent + "/IOS/Version.xml");
    EXPECT_EQ(U(download->BResXML.Get()), "file:///app/Game.app/Data/Raw/IOS/ResourceXML.xml");
}

// A link in the local folder is never written through: one beside the file, where it is first
// written, fails the write; one in the file's own place is replaced by the file; one on the way,
// even to a folder inside, is refused. What the links point to is untouched.
TEST_F(VersionFiles, ALinkInTheLocalFolderIsNeverWrittenThrough)
{
    auto bytes = ArrayOf<uint8_t>::New(3);
    bytes->Data()[0] = 'a', bytes->Data()[1] = 'b', bytes->Data()[2] = 'c';
    // Beside the local folder but still under the test's own root, so TearDown removes it.
    const fs::path outside = fs::path(s_Persistent) / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "victim") << "keep";
    fs::create_directories(Local() + "Texture/Hero");

    // A link beside a new file is passed by (the file is named once whole), beside an older copy
    // it fails the write.
    fs::create_symlink(outside / "aside", Local() + "Texture/Hero/y.partial");
    L_wwwLoad::CreateFileOnject(bytes, M("y"), 3, M("Texture/Hero"));
    EXPECT_EQ(FileText(Local() + "Texture/Hero/y"), "abc");
    // The same call as before, but y now exists, so this time the link is in the way. The older
    // copy must survive the failed write, which its text shows afterwards.
    EXPECT_EQ(ThrownBy([&] { L_wwwLoad::CreateFileOnject(bytes, M("y"), 3, M("Texture/Hero")); }), "IOException");
    EXPECT_FALSE(fs::exists(outside / "aside"));
    EXPECT_EQ(FileText(Local() + "Texture/Hero/y"), "abc");

    fs::create_symlink(outside / "victim", Local() + "Texture/Hero/z");
    L_wwwLoad::CreateFileOnject(bytes, M("z"), 3, M("Texture/Hero"));
    // Checked apart from the text, because reading the file would follow a link and could not tell
    // the two cases apart.
    EXPECT_FALSE(fs::is_symlink(Local() + "Texture/Hero/z"));
    EXPECT_EQ(FileText(Local() + "Texture/Hero/z"), "abc");
    EXPECT_EQ(FileText((outside / "victim").string()), "keep");

    // This link stays within the local folder, yet it is refused just the same: what counts is
    // that a link is on the way, not where it leads.
    fs::create_symlink(Local() + "Texture", Local() + "Inner");
    EXPECT_EQ(ThrownBy([&] { L_wwwLoad::CreateFileOnject(bytes, M("w"), 3, M("Inner/Hero")); }), "ArgumentException");
    EXPECT_FALSE(fs::exists(Local() + "Texture/Hero/w"));
}

// The list is written straight to text; the document writer is the reference, byte for byte.
namespace
{
// An entry in plain C++ types, from which the reference text is made. A test keeps a vector of
// these in step with its dictionary, in the same order.
struct ListRow
{
    std::string name, folder;
    float version;
    // Given by hand because std::to_string would write 2.5 as 2.500000. It must be changed
    // together with version, or the comparison fails for the wrong reason.
    const char* versionText; // the writer's invariant form of version
    int32_t size = 0;
    std::string sha256;
    // Tells a null hash from an empty one in the entry; in the text both leave the attribute out.
    bool nullSha256 = false;
    int32_t type = 1;
};

// Builds the same list through pugixml. Values are passed as C strings, so one with a NUL inside
// ends there, and the writer under test has to do the same.
std::string DocumentWriterText(const std::vector<ListRow>& rows)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child("VersionNum");
    for (const ListRow& row : rows)
    {
        pugi::xml_node file = root.append_child("File");
        file.append_attribute("TypeResource") = std::to_string(row.type).c_str();
        file.append_attribute("ResName") = row.name.c_str();
        file.append_attribute("Downpath") = row.folder.c_str();
        file.append_attribute("VerNum") = row.versionText;
        // Zero and negative sizes are left out: a row with size -5 has no Size attribute.
        if (row.size > 0)
            file.append_attribute("Size") = std::to_string(row.size).c_str();
        if (!row.nullSha256 && !row.sha256.empty())
            file.append_attribute("SHA256") = row.sha256.c_str();
    }
    std::ostringstream text;
    document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
}
}

TEST_F(VersionFiles, TheWrittenListHasTheDocumentWritersBytes)
{
    // The 31 characters from 1 to 31, tab, newline and carriage return among them. NUL is left to
    // a row of its own because it ends a value.
    std::string controls;
    for (char c = 1; c < 0x20; ++c)
        controls += c;
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6"};
    std::vector<ListRow> many;
    // Long enough to go well past a small buffer. Names differ by index, every third has an
    // ampersand and a two-byte character, and the first row has size 0 and so no Size attribute.
    for (int i = 0; i < 2000; ++i)
        many.push_back({"bundle" + std::to_string(i) + (i % 3 == 0 ? "&\xc3\xa9" : "") + ".assetbundle", i % 2 ? "Texture/Hero" : "Config",
                        float(i % 7), digits[i % 7], i, std::string(64, char('a' + i % 6))});
    // One name already looks like escaped text: its ampersands must be escaped again, or it would
    // read back as something else. The values with a NUL are given an explicit length, since a
    // plain literal would stop at it.
    const struct
    {
        const char* what;
        std::vector<ListRow> rows;
    } lists[] = {
        {"empty", {}},
        {"markup",
         {{"a&b<c>\"d'e.assetbundle", "x]]>y", 3, "3"},
          {"&amp;&#38;.assetbundle", "Config", 2.5f, "2.5", 42, "q\"<>&"}}},
        {"control characters", {{"c" + controls + "\x7f.assetbundle", "F" + controls, 1e20f, "1E+20", 0, "\t\n\r"}}},
        {"non-ASCII",
         {{"\xe4\xb8\xad\xe6\x96\x87.assetbundle", "\xc3\xa9t\xc3\xa9", 1, "1"},
          {"\xf0\x9f\x90\x89.assetbundle", "UIPrefabs", 0.1f, "0.1", -5, "", true}}},
        {"a NUL ends a value", {{std::string("ab\0cd", 5), "Config", 7, "7", 9, std::string("ff\0ee", 5)}}},
        {"many", many},
    };
    for (const auto& list : lists)
    {
        auto records = New<Dictionary<StringRef, DownResourceXMl>>();
        for (const ListRow& row : list.rows)
        {
            DownResourceXMl entry{};
            entry.TypeResource = 1;
            entry.ResName = M(row.name);
            entry.Downpath = M(row.folder);
            entry.VerNum = row.version;
            entry.ObjName = M(row.name + row.folder);
            entry.Size = row.size;
            entry.SHA256 = row.nullSha256 ? StringRef() : M(row.sha256);
            // Two rows with one key would leave the dictionary shorter than the reference, so a
            // repeated key stops the test here.
            ASSERT_TRUE(records->TryAdd(entry.ObjName, entry)) << list.what;
        }
        // The lists go to the same file one after another, so each save after the first also has
        // to replace a different text completely.
        L_wwwLoad::SaveVersionNumXML(records);
        EXPECT_EQ(FileText(Local() + "ResourceXML.xml"), DocumentWriterText(list.rows)) << list.what;
    }
}

// What is in a file's place when it is written: a file (the old list, a copy a kill left beside) is
// replaced and nothing stays beside; a folder stays as it was and the write fails.
TEST_F(VersionFiles, WhatIsInAFilesPlaceIsReplacedOnlyWhenItIsAFile)
{
    auto bytes = ArrayOf<uint8_t>::New(3);
    bytes->Data()[0] = 'a', bytes->Data()[1] = 'b', bytes->Data()[2] = 'c';
    const std::string folder = Local() + "Texture/Hero/";
    // The folder in the file's place is not empty, so the check on its content shows that it was
    // neither removed nor replaced.
    fs::create_directories(folder + "held");
    std::ofstream(folder + "held/inside") << "keep";
    EXPECT_EQ(ThrownBy([&] { L_wwwLoad::CreateFileOnject(bytes, M("held"), 3, M("Texture/Hero")); }), "IOException");
    EXPECT_EQ(FileText(folder + "held/inside"), "keep");
    EXPECT_FALSE(fs::exists(folder + "held.partial"));

    std::ofstream(folder + "x") << "an older copy";
    std::ofstream(folder + "x.partial") << "left by a kill";
    L_wwwLoad::CreateFileOnject(bytes, M("x"), 3, M("Texture/Hero"));
    EXPECT_EQ(FileText(folder + "x"), "abc");
    EXPECT_FALSE(fs::exists(folder + "x.partial"));

    auto list = New<Dictionary<StringRef, DownResourceXMl>>();
    list->Add(M("aTexture"), Entry("a", "Texture", 1));
    L_wwwLoad::SaveVersionNumXML(list);
    list->Add(M("bTexture"), Entry("b", "Texture", 2));
    L_wwwLoad::SaveVersionNumXML(list);
    EXPECT_EQ(L_wwwLoad::DownVersionFileXML(M(FileText(Local() + "ResourceXML.xml")))->Count(), 2);
    // Counts what lies directly in the local folder, so a working file of any name left by either
    // save would make it three.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Local()), fs::directory_iterator()).size(), 2u) << "the list and Texture";
}

// Each save of the list leaves the document writer's bytes, whatever happened to the file since
// the last (grown or replaced by another writer, the folder removed) and however the list changed.
TEST_F(VersionFiles, EverySaveOfTheListLeavesTheWholeList)
{
    auto list = New<Dictionary<StringRef, DownResourceXMl>>();
    std::vector<ListRow> rows;
    // Keeps dictionary and rows in step. The text is "2" for anything other than 1, so the only
    // versions that may be passed here are 1 and 2.
    const auto add = [&](const std::string& name, float version) {
        list->Set(M(name + "Texture"), Entry(name.c_str(), "Texture", version));
        rows.push_back({name, "Texture", version, version == 1 ? "1" : "2", 0, ""});
    };
    const std::string file = Local() + "ResourceXML.xml";
    const auto save = [&](const char* what) {
        L_wwwLoad::SaveVersionNumXML(list);
        EXPECT_EQ(FileText(file), DocumentWriterText(rows)) << what;
    };
    // The local folder does not exist yet: this first save makes it and writes a list without
    // entries.
    save("empty");
    add("a", 1);
    save("the first entry");
    add("b", 1);
    save("one more");
    list->Set(M("aTexture"), Entry("a", "Texture", 2));
    rows[0] = {"a", "Texture", 2, "2", 0, ""};
    save("an entry changed in the middle");
    add("d", 1);
    std::ofstream(file, std::ios::app) << "<!-- another writer -->";
    save("the file grown by another writer");
    add("e", 1);
    const std::string last = FileText(file);
    // The same bytes come back as a newly made file, so neither size nor content gives the change
    // away.
    fs::remove(file);
    std::ofstream(file) << last;
    save("the file replaced by another writer");
    add("f", 1);
    fs::remove_all(Local());
    save("the folder removed");
    // The list gets shorter, so no part of the longer text may stay at the end of the file.
    list->Remove(M("fTexture"));
    rows.pop_back();
    save("an entry removed");
}

// A save copies the lines of the entries unchanged since the last: each value an entry's line
// shows, changed alone in the middle of the list, is in the next save, as is every entry after
// another list was saved in between.
TEST_F(VersionFiles, ASaveShowsEveryValueChangedSinceTheLast)
{
    auto list = New<Dictionary<StringRef, DownResourceXMl>>();
    std::vector<ListRow> rows;
    for (const char* name : {"a", "b", "c"})
    {
        list->Add(M(std::string(name) + "Texture"), Entry(name, "Texture", 1));
        rows.push_back({name, "Texture", 1, "1"});
    }
    const std::string file = Local() + "ResourceXML.xml";
    // Sets the starting point: from here on each save has an earlier one whose lines it may copy.
    L_wwwLoad::SaveVersionNumXML(list);
    ASSERT_EQ(FileText(file), DocumentWriterText(rows));
    // Each step alters the entry and its reference row alike, and the changes add up. Plain 0 and
    // -0 compare equal as floats although their texts differ, so the sign needs a step of its own.
    // Going from a null hash to an empty one must leave the line as it was.
    const struct
    {
        const char* what;
        void (*change)(DownResourceXMl&, ListRow&);
    } changes[] = {
        {"the kind", [](DownResourceXMl& e, ListRow& r) { e.TypeResource = r.type = 4; }},
        {"the name", [](DownResourceXMl& e, ListRow& r) { e.ResName = M(r.name = "b&2"); }},
        {"the folder", [](DownResourceXMl& e, ListRow& r) { e.Downpath = M(r.folder = "Config"); }},
        {"the version", [](DownResourceXMl& e, ListRow& r) { e.VerNum = 0, r.version = 0, r.versionText = "0"; }},
        {"the version's sign alone", [](DownResourceXMl& e, ListRow& r) { e.VerNum = -0.0f, r.version = -0.0f, r.versionText = "-0"; }},
        {"the size", [](DownResourceXMl& e, ListRow& r) { e.Size = r.size = 42; }},
        {"no hash to an empty one", [](DownResourceXMl& e, ListRow& r) { e.SHA256 = M(r.sha256 = ""); }},
        {"the hash", [](DownResourceXMl& e, ListRow& r) { e.SHA256 = M(r.sha256 = "ab\"<"); }},
        {"the size gone", [](DownResourceXMl& e, ListRow& r) { e.Size = r.size = 0; }},
    };
    for (const auto& change : changes)
    {
        // The key stays "bTexture" even once name and folder have changed, because the text is
        // made from the entry's fields. The entry is a local copy, so it has to be set back to
        // take effect.
        DownResourceXMl entry = list->Get(M("bTexture"));
        change.change(entry, rows[1]);
        list->Set(M("bTexture"), entry);
        L_wwwLoad::SaveVersionNumXML(list);
        EXPECT_EQ(FileText(file), DocumentWriterText(rows)) << change.what;
    }

    // Shares its first entry with the other list and has a different one in second place, so a
    // line kept from the earlier save must not turn up there.
    auto other = New<Dictionary<StringRef, DownResourceXMl>>();
    other->Add(M("aTexture"), list->Get(M("aTexture")));
    other->Add(M("zTexture"), Entry("z", "Texture", 3));
    L_wwwLoad::SaveVersionNumXML(other);
    EXPECT_EQ(FileText(file), DocumentWriterText({rows[0], {"z", "Texture", 3, "3"}})) << "another list";
    L_wwwLoad::SaveVersionNumXML(list);
    EXPECT_EQ(FileText(file), DocumentWriterText(rows)) << "the first list again";
}

// The download saves the list after every file with the copy each save replaces kept beside as
// the next save's file, written over from where it differs: after every save the list is whole
// and the spare is the list before it, whatever another writer did to the spare; the spare is
// written over only when it is a file of no other name; once the download is done nothing is
// left beside.
TEST_F(VersionFiles, TheDownloadsSavesWriteTheReplacedListOverAndLeaveNothingOnceDone)
{
    auto list = New<Dictionary<StringRef, DownResourceXMl>>();
    std::vector<ListRow> rows;
    const std::string file = Local() + "ResourceXML.xml", spare = file + ".partial";
    // Opens the local folder anew for each save, so nothing held by the folder object carries over
    // from one to the next.
    const auto write = [&] {
        gamedata::LocalFolder local(Local());
        gamedata::SaveVersionNumXMLIn(local, list, gamedata::Displaced::KeptAsSpare);
    };
    const auto save = [&](const char* what) {
        const bool wasThere = fs::exists(file);
        // Read before the save, because afterwards this text should be found in the spare. With no
        // list there before, no spare may appear either.
        const std::string before = wasThere ? FileText(file) : "";
        write();
        EXPECT_EQ(FileText(file), DocumentWriterText(rows)) << what;
        EXPECT_EQ(fs::is_regular_file(spare), wasThere) << what;
        if (wasThere)
        {
            EXPECT_EQ(FileText(spare), before) << what;
        }
    };
    for (const char* name : {"a", "b", "c", "d"})
    {
        list->Add(M(std::string(name) + "Texture"), Entry(name, "Texture", 1));
        rows.push_back({name, "Texture", 1, "1", 0, ""});
        save("growing");
    }
    // The spare holds a longer list than the next save's.
    for (const char* name : {"dTexture", "cTexture", "bTexture"})
    {
        list->Remove(M(name));
        rows.pop_back();
        save("shrinking");
    }

    // A spare changed by another writer since is written whole.
    std::ofstream(spare, std::ios::app) << "<!-- another writer -->";
    save("the spare grown by another writer");
    // Same bytes in a new file: the spare looks unchanged by its content but is not the file the
    // last save left.
    const std::string last = FileText(spare);
    fs::remove(spare);
    std::ofstream(spare) << last;
    save("the spare replaced by another writer");

    // Another name of the spare (a copy linked by another program) keeps what it held.
    const fs::path linked = fs::path(s_Persistent) / "linked";
    // Both names now lead to one file, so writing over the spare in place would change the text
    // seen under "linked" too.
    fs::create_hard_link(spare, linked);
    const std::string held = FileText(linked);
    list->Add(M("eTexture"), Entry("e", "Texture", 2));
    rows.push_back({"e", "Texture", 2, "2", 0, ""});
    save("the spare linked elsewhere");
    // By now another file is in the spare's place; a second save shows that the linked one is
    // still not touched.
    save("again");
    EXPECT_EQ(FileText(linked), held);

    // A link in the spare's place is removed, never written through.
    const fs::path outside = fs::path(s_Persistent) / "outside";
    fs::remove(spare);
    // The link's target does not exist, so a write through it would create the file that the check
    // below looks for.
    fs::create_symlink(outside, spare);
    save("a link in the spare's place");
    EXPECT_FALSE(fs::exists(outside));

    // A folder in the list's place stays, and the save fails.
    fs::remove(spare);
    fs::remove(file);
    fs::create_directories(file + "/inside");
    EXPECT_EQ(ThrownBy(write), "IOException");
    EXPECT_TRUE(fs::exists(file + "/inside"));
    EXPECT_FALSE(fs::exists(spare));
    fs::remove_all(file);
    save("the folder gone");
    // The save before this one found no list to displace and left no spare. This one does, so
    // there is something for RemoveListSpare to remove.
    save("once more");

    gamedata::LocalFolder local(Local());
    gamedata::RemoveListSpare(local);
    EXPECT_EQ(FileText(file), DocumentWriterText(rows));
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(Local()))
        left.push_back(entry.path().filename().string());
    // Compares the whole content of the folder, so a leftover of any name would show, while the
    // list itself must still be there.
    EXPECT_EQ(left, std::vector<std::string>{"ResourceXML.xml"});
}
}
