// The table text reader: its edge cases, its files, and agreement with Python's csv.reader on
// random comma tables without quotes.

#include "Game/Data/ToolCSV.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include "tests/Game/Data/TableTestSupport.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tavrec::vm;
using tabletest::Text;
using tabletest::Thrown;
using gamedata::ToolCSV;
using tavrec::vm::corlib::List;

namespace
{
using Table = std::vector<std::vector<std::string>>;
// Matches what Text returns for a null string, so an expected table can hold null cells. RowsOf
// turns the same marker back into a null reference.
const std::string kNull = "<null>";

std::vector<std::string> CellsOf(const Ref<ArrayOf<StringRef>>& cells)
{
    std::vector<std::string> got;
    for (int32_t j = 0; j < cells->Length(); ++j)
        got.push_back(Text(cells->Get(j).Get()));
    return got;
}

// Copies managed rows into plain vectors, so that EXPECT_EQ compares the cells by value and not by
// reference.
Table TableOf(const Ref<List<Ref<ArrayOf<StringRef>>>>& rows)
{
    Table got;
    for (int32_t i = 0; i < rows->Count(); ++i)
        got.push_back(CellsOf(rows->Get(i)));
    return got;
}

// A folder of its own under the temporary folder, removed with the fixture.
class ScratchFolder
{
public:
    // The process id keeps parallel test runs apart, and the counter keeps folders within one run
    // apart.
    ScratchFolder()
        : m_Path(std::filesystem::temp_directory_path() / ("tables-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++)))
    {
        std::filesystem::create_directories(m_Path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_Path); }
    // Only joins the names and creates nothing. An empty name gives the folder's own path, which
    // the local reader test uses as something that is not a file.
    std::string File(const char* name) const { return (m_Path / name).string(); }

private:
    static inline int s_Count = 0;
    std::filesystem::path m_Path;
};

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Store(const std::string& path, const std::string& bytes)
{
    // Opening truncates the file, and the temporary stream closes at the end of the statement, so
    // the bytes can be read back on the next line.
    std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-16 units of a UTF-8 text of the generator's characters (none beyond the basic plane).
size_t Characters(const std::string& text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "a\xe5\xad\x97" is four
    // bytes, but only 'a' and 0xe5 count, which gives 2.
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
    return count;
}

// The reverse of TableOf. An empty row becomes an array of length zero, not a missing row.
Ref<List<Ref<ArrayOf<StringRef>>>> RowsOf(const Table& table)
{
    Ref<List<Ref<ArrayOf<StringRef>>>> rows = New<List<Ref<ArrayOf<StringRef>>>>();
    for (const std::vector<std::string>& row : table)
    {
        Ref<ArrayOf<StringRef>> cells = ArrayOf<StringRef>::New(static_cast<int32_t>(row.size()));
        for (size_t j = 0; j < row.size(); ++j)
            cells->Set(static_cast<int32_t>(j), row[j] == kNull ? StringRef() : StringRef(String::New(row[j].c_str())));
        rows->Add(cells);
    }
    return rows;
}
}

TEST(ToolCSV, SplitsTextIntoRowsOfCells)
{
    enum Reader { Comma, Colon };
    struct Case
    {
        Reader reader;
        const char* text;
        // The expected rows show the rule: '\n' splits lines, the separator and '\r' both split
        // cells, and a line of fewer than two characters gives no row. So "a,b\r\n" ends with an
        // extra empty cell, while in "\r\n7\n\nab" the lines "\r", "7" and "" all vanish and only
        // "ab" stays.
        Table rows;
    } cases[] = {
        {Comma, "a,b\r\nc,d\r\n", {{"a", "b", ""}, {"c", "d", ""}}},
        {Comma, "x,,y", {{"x", "", "y"}}},
        {Comma, "\r\n7\n\nab", {{"ab"}}},
        {Comma, "", {}},
        {Comma, "\n\n", {}},
        {Comma, " a , b ", {{" a ", " b "}}},
        {Comma, "a,\n,b\n,", {{"a", ""}, {"", "b"}}},
        {Comma, "a:b,c", {{"a:b", "c"}}},
        {Comma, "\xe8\x8b\xb1\xe9\x9b\x84,2", {{"\xe8\x8b\xb1\xe9\x9b\x84", "2"}}},
        {Colon, "123:abc:3", {{"123", "abc", "3"}}},
        {Colon, "1,2:3\r\n", {{"1,2", "3", ""}}},
        {Colon, "a\n::", {{"", "", ""}}},
    };
    for (const Case& c : cases)
    {
        StringRef text = String::New(c.text);
        EXPECT_EQ(TableOf(c.reader == Comma ? ToolCSV::ReadTXT(text) : ToolCSV::ReadReceive(text)), c.rows) << c.text;
    }
    EXPECT_EQ(Thrown([] { ToolCSV::ReadTXT(nullptr); }), "NullReferenceException");
    EXPECT_EQ(Thrown([] { ToolCSV::ReadReceive(nullptr); }), "NullReferenceException");
}

TEST(ToolCSV, SplitsAColonPairIntoTwoHalves)
{
    struct Case
    {
        const char* text;
        // An accepted text always gives two slots, so an empty vector is free to mark a rejection.
        // Without a colon the second slot stays null, while ":" fills both with empty strings; a
        // second colon has no slot to go to and raises.
        std::vector<std::string> halves; // empty: rejected
    } cases[] = {
        {"a:b", {"a", "b"}},
        {"a", {"a", kNull}},
        {"", {"", kNull}},
        {":", {"", ""}},
        {"a:b:c", {}},
        {"::", {}},
    };
    for (const Case& c : cases)
    {
        if (c.halves.empty())
            EXPECT_EQ(Thrown([&] { ToolCSV::ReadTXTmaohao(String::New(c.text)); }), "IndexOutOfRangeException") << c.text;
        else
            EXPECT_EQ(CellsOf(ToolCSV::ReadTXTmaohao(String::New(c.text))), c.halves) << c.text;
    }
    EXPECT_EQ(Thrown([] { ToolCSV::ReadTXTmaohao(nullptr); }), "NullReferenceException");
}

TEST(ToolCSV, ReadsLocalFilesLineByLine)
{
    ScratchFolder folder;
    struct Case
    {
        // The byte order mark case is written as two literals because a hex escape takes every hex
        // digit after it: joined, "\xbf" and "1" would be read as one escape.
        const char* bytes;
        // These rules differ from ReadTXT's: a one-character line such as "7" is kept, '\r' alone
        // ends a line, and "\r\n" adds no empty cell. Blank lines are still skipped, and a leading
        // byte order mark is not part of the first cell.
        Table rows;
    } cases[] = {
        {"7\n", {{"7"}}},
        {"a,b\r\nc\rd,\n\n\r\n", {{"a", "b"}, {"c"}, {"d", ""}}},
        {"\xef\xbb\xbf" "1,x", {{"1", "x"}}},
        {"", {}},
        {"\xe6\x96\x87,\xe5\xad\x97\n", {{"\xe6\x96\x87", "\xe5\xad\x97"}}},
    };
    const std::string path = folder.File("local.csv");
    for (const Case& c : cases)
    {
        Store(path, c.bytes);
        EXPECT_EQ(TableOf(ToolCSV::ReadTXTAtLocal(String::New(path.c_str()))), c.rows) << c.bytes;
    }
    EXPECT_EQ(TableOf(ToolCSV::ReadTXTAtLocal(String::New(folder.File("absent.csv").c_str()))), Table{});
    // The static path holds the file last asked for, even though that file was absent.
    EXPECT_EQ(Text(ToolCSV::Statics()->filePathName.Get()), folder.File("absent.csv"));
    // What is there but is no table (a folder, an endless device) is the caller's error, not a crash
    // or a read that never ends.
    for (const std::string& unreadable : {folder.File(""), std::string("/dev/zero")})
        EXPECT_EQ(Thrown([&] { ToolCSV::ReadTXTAtLocal(String::New(unreadable.c_str())); }), "IOException") << unreadable;
}

// A packaged text that is not there reads as empty and names its path: its callers are debug
// screens, which an error would stop.
TEST(ToolCSV, ReadsAnAbsentPackagedTextAsEmptyAndLogsItsPath)
{
    downloadstandin::Install();
    gamelogin::Debuger::Statics()->EnableLog = true;
    // The check below wants exactly one matching line, so lines logged by earlier tests must go
    // first.
    nettest::LogLines::Clear();
    StringRef text = ToolCSV::ReadTXTAll(String::New("Config/no_such_text"));
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(Text(text.Get()), "");
    const std::vector<std::string> lines = nettest::LogLines::Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ReadTXTAll: no text asset at Config/no_such_text"), 1);
}

TEST(ToolCSV, WritesRowsReplacingOrAppending)
{
    ScratchFolder folder;
    const std::string path = folder.File("out.csv");
    StringRef name = String::New(path.c_str());
    // Old content lets the first write prove that the overload without a flag replaces the file.
    Store(path, "old\n");
    ToolCSV::WriteCSV(name, RowsOf({{"1", "x"}, {"2", ""}}));
    EXPECT_EQ(Contents(path), "1,x\n2,\n");
    // With true the rows are appended. The empty row becomes a blank line and the null cell is
    // written as an empty one.
    ToolCSV::WriteCSV(name, true, RowsOf({{"3"}, {}, {kNull, "\xe5\xad\x97"}}));
    EXPECT_EQ(Contents(path), "1,x\n2,\n3\n\n,\xe5\xad\x97\n");
    // The string overload appends the text exactly as given, with no newline after it.
    ToolCSV::WriteCSV(name, String::New("tail"));
    EXPECT_EQ(Contents(path), "1,x\n2,\n3\n\n,\xe5\xad\x97\ntail");
    // With false the file is replaced even when there are no rows to write, which leaves it empty.
    ToolCSV::WriteCSV(name, false, RowsOf({}));
    EXPECT_EQ(Contents(path), "");
    // What was written reads back as the same rows.
    ToolCSV::WriteCSV(name, RowsOf({{"1", "x"}, {"2", ""}}));
    // Holds for rows like these; an empty row would be lost, since it is written as a blank line
    // and the reader skips those.
    EXPECT_EQ(TableOf(ToolCSV::ReadTXTAtLocal(name)), (Table{{"1", "x"}, {"2", ""}}));
    // A folder that does not exist is the caller's error, and a missing list is a null reference.
    EXPECT_EQ(Thrown([&] { ToolCSV::WriteCSV(String::New(folder.File("no/such.csv").c_str()), RowsOf({{"1"}})); }), "IOException");
    // The typed empty reference selects the overload that takes rows.
    EXPECT_EQ(Thrown([&] { ToolCSV::WriteCSV(name, Ref<List<Ref<ArrayOf<StringRef>>>>()); }), "NullReferenceException");
}

// Random tables of LF lines without quotes, blank lines or one-character lines, read alike by
// ReadTXT and by Python's csv.reader with quoting off.
TEST(ToolCSV, AgreesWithPythonsReaderOnRandomTables)
{
    ScratchFolder folder;
    // A fixed seed makes each run test the same tables, so a failure can be repeated. The draws
    // use the generator's raw output with %, because the standard library's distributions may
    // differ between implementations.
    std::mt19937 random(20261231);
    // No piece holds a comma, quote or line break, so each separator in a table is one the loops
    // below put there. The space and tab would reveal a reader that trims its cells.
    const std::vector<std::string> pieces = {"a", "Z", "0", "9", " ", ";", ".", "-", "_", "\xe5\xad\x97", "\t"};
    std::vector<std::string> tables;
    for (int t = 0; t < 200; ++t)
    {
        std::string text;
        // Zero lines is a valid draw and tests the empty text.
        const int lines = static_cast<int>(random() % 8);
        for (int l = 0; l < lines; ++l)
        {
            std::string line;
            // Redraws lines that ReadTXT would drop but Python's reader would return as rows.
            // Characters are counted, not bytes: a lone "\xe5\xad\x97" is three bytes but still
            // too short.
            do
            {
                line.clear();
                const int cells = 1 + static_cast<int>(random() % 6);
                for (int c = 0; c < cells; ++c)
                {
                    if (c > 0)
                        line += ',';
                    const int length = static_cast<int>(random() % 4);
                    for (int k = 0; k < length; ++k)
                        line += pieces[random() % pieces.size()];
                }
            } while (Characters(line) < 2);
            text += line;
            // Lines are always separated, but the last one gets its newline only about half the
            // time, so both endings are covered.
            if (l + 1 < lines || random() % 2 == 0)
                text += '\n';
        }
        tables.push_back(text);
    }
    // Each table is preceded by its length in bytes, because its own newlines can't mark where it
    // ends: "ab\n" is stored as "3\nab\n".
    std::string input;
    for (const std::string& text : tables)
        input += std::to_string(text.size()) + "\n" + text;
    const std::string path = folder.File("tables.bin");
    Store(path, input);

    std::string reference;
    FILE* python = popen(("/usr/bin/python3 " OVRIN_CSV_REFERENCE " " + path).c_str(), "r");
    ASSERT_NE(python, nullptr);
    char buffer[4096];
    // One fread may return only part of the output, so reading goes on until it returns nothing.
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, python)) > 0;)
        reference.append(buffer, read);
    // A script that failed must stop the test here, before its partial output is taken for the
    // reference.
    ASSERT_EQ(pclose(python), 0);

    // In the reference each cell ends with 0x1f, each row with 0x1e and each table with 0x1d. The
    // rows {"a","b"} and {"c"} arrive as a 1f b 1f 1e c 1f 1e 1d. None of these bytes occurs in
    // the pieces, so cells need no escaping.
    size_t at = 0;
    for (const std::string& text : tables)
    {
        Table expected;
        while (at < reference.size() && reference[at] != '\x1d')
        {
            expected.emplace_back();
            while (reference[at] != '\x1e')
            {
                const size_t end = reference.find('\x1f', at);
                expected.back().push_back(reference.substr(at, end - at));
                at = end + 1;
            }
            ++at;
        }
        // Steps over the table's end mark. A table without rows still has one, which keeps the
        // texts and the reference in step.
        ++at;
        EXPECT_EQ(TableOf(ToolCSV::ReadTXT(String::New(text.c_str()))), expected) << text;
    }
    // Catches a reference with output left over, and one cut short, where the step over a missing
    // end mark carries the position past the end.
    EXPECT_EQ(at, reference.size());
}
