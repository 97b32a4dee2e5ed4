// The tables' reading and lookups against what a user would write: the hero and gem tables at 500
// rows each read by ConfigsData (its text reader, column lists and dictionaries) against a plain
// reader splitting the same bytes and parsing the same cells with std::from_chars into structs;
// every table of the game's content at 500 rows each, likewise; GetItemData on 10,000 ids against
// std::unordered_map::find over the same rows.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/FreshStatics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace tavrec::vm;
using gamedata::ConfigsData;

namespace
{
// Also the modulus in LookupIds, so the ids it means to hit stay within the 1 to 500 that
// TableText writes.
constexpr int kRows = 500;

// Benchmarks that use ConfigsData call this before making their first managed string. The
// function-local static runs the lambda on the first call only, so the benchmarks can run in any
// order or alone; the plain peers need no runtime and skip it.
void StartRuntimeOnce()
{
    static bool started = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        // This observer drops what it is handed, so messages cost no output during a run.
        gamedata::SetDebugObserver([](TavrecString*) {});
        return true;
    }();
    (void)started;
}

// 500 rows of a table whose cells are whole numbers but for the text and fractional columns given.
std::string TableText(int cells, std::vector<int> textColumns, std::vector<int> floatColumns, int placementColumn = -1)
{
    std::string text;
    for (int row = 1; row <= kRows; ++row)
    {
        for (int k = 0; k < cells; ++k)
        {
            if (k > 0)
                text += ',';
            // The tests run in order: id, placement, text, then number. Column 0 counts from 1,
            // which gives distinct, dense ids. In the gem table, row 7 begins "7,text1,text2,3"
            // and its column 16 reads "16.5".
            if (k == 0)
                text += std::to_string(row);
            else if (k == placementColumn)
                text += "1.5#-2#0.8";
            else if (std::find(textColumns.begin(), textColumns.end(), k) != textColumns.end())
                text += "text" + std::to_string(k);
            else
                text += std::to_string(k) + (std::find(floatColumns.begin(), floatColumns.end(), k) != floatColumns.end() ? ".5" : "");
        }
        // Split with ",\r" takes the carriage return as a separator, so each plain row gets one
        // extra empty cell after its real ones; the fill functions index from the front and never
        // reach it.
        text += "\r\n";
    }
    return text;
}

const std::string& HeroText()
{
    // Built once and handed out by reference, so both readers work on the same bytes. Column 48 is
    // the "#"-joined placement cell that FillHero splits again.
    static const std::string text = TableText(50, {1, 3, 4, 5, 26, 37, 38, 49},
                                                {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36}, 48);
    return text;
}

const std::string& GemText()
{
    // Column 25 is the link cell, but here it holds plain text without a ":", so FillItem gets one
    // piece from it.
    static const std::string text = TableText(29, {1, 2, 12, 24, 25}, {16});
    return text;
}

// The plain peer: rows of cells split by hand, numbers through std::from_chars into plain structs
// a user would declare, kept in a std::unordered_map by id.
struct PlainHero : GlibcHeapObject
{
    uint32_t id = 0;
    std::array<uint32_t, 10> numbers{};
    // Entries 0 to 13 come from columns 12 to 25, and 14 to 20 from columns 30 to 36.
    std::array<float, 21> stats{};
    std::array<GlibcString, 8> texts;
    std::array<uint32_t, 6> advancement{};
    // The cell carries two position values and one scale, so pos[2] stays 0 and the scale is
    // copied to all three axes.
    float pos[3] = {}, scale[3] = {};
};
struct PlainItem : GlibcHeapObject
{
    uint32_t id = 0;
    std::array<uint32_t, 18> numbers{};
    float magdef = 0;
    std::array<GlibcString, 4> texts;
    uint32_t linkType = 0;
    GlibcVector<uint32_t> link;
};
template <class Row>
using PlainTable = GlibcUnorderedMap<uint32_t, std::unique_ptr<Row>>;

// Any single character of separators ends a piece. Empty pieces are kept so that column indexes
// stay right: "a,,b" gives three pieces, and an empty text gives one empty piece. The pieces are
// views, so the text must outlive them.
GlibcVector<std::string_view> Split(std::string_view text, std::string_view separators)
{
    GlibcVector<std::string_view> pieces;
    size_t start = 0;
    // Running one step past the last character lets the final piece be pushed without a separator
    // after it.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos)
        {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return pieces;
}

// A cell that does not parse, or is out of range, leaves the value at zero, with no error
// reported. Parsing stops at the first character that does not fit, so "3.5" read as a whole
// number gives 3.
template <class T>
T Number(std::string_view cell)
{
    T value{};
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return value;
}

// The fill function must set row.id, because it becomes the key. If two rows share an id, the
// later one replaces the earlier.
template <class Row, class Fill>
[[gnu::noinline]] void ReadPlain(const std::string& text, PlainTable<Row>& table, Fill fill)
{
    for (std::string_view line : Split(text, "\n"))
    {
        // Text ending in a newline yields an empty last piece, and a blank line leaves a lone
        // carriage return; neither is a row.
        if (line.size() < 2)
            continue;
        GlibcVector<std::string_view> cells = Split(line, ",\r");
        auto row = std::make_unique<Row>();
        fill(*row, cells);
        // std::move is only a cast here. The pointer is taken inside the assignment, after row->id
        // has been read for the key.
        table[row->id] = std::move(row);
    }
}

// Cells are read with at(), so a row with fewer than 50 cells throws instead of reading past the
// end.
void FillHero(PlainHero& row, const GlibcVector<std::string_view>& cells)
{
    row.id = Number<uint32_t>(cells.at(0));
    const int numbers[] = {2, 6, 7, 8, 9, 10, 11, 27, 28, 29};
    for (size_t i = 0; i < 10; ++i)
        row.numbers[i] = Number<uint32_t>(cells.at(numbers[i]));
    for (size_t i = 0; i < 14; ++i)
        row.stats[i] = Number<float>(cells.at(12 + i));
    // Columns 26 to 29 are a text and three whole numbers, so the fractional columns come in two
    // runs.
    for (size_t i = 0; i < 7; ++i)
        row.stats[14 + i] = Number<float>(cells.at(30 + i));
    const int texts[] = {1, 3, 4, 5, 26, 37, 38, 49};
    for (size_t i = 0; i < 8; ++i)
        row.texts[i] = GlibcString(cells.at(texts[i]));
    for (size_t i = 0; i < 6; ++i)
        row.advancement[i] = Number<uint32_t>(cells.at(41 + i));
    // "1.5#-2#0.8" gives pos 1.5, -2, 0 and a scale of 0.8 on each axis.
    GlibcVector<std::string_view> placement = Split(cells.at(48), "#");
    row.pos[0] = Number<float>(placement.at(0));
    row.pos[1] = Number<float>(placement.at(1));
    for (float& s : row.scale)
        s = Number<float>(placement.at(2));
}

void FillItem(PlainItem& row, const GlibcVector<std::string_view>& cells)
{
    row.id = Number<uint32_t>(cells.at(0));
    const int numbers[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 17, 18, 19, 20, 21, 22};
    for (size_t i = 0; i < 18; ++i)
        row.numbers[i] = Number<uint32_t>(cells.at(numbers[i]));
    row.magdef = Number<float>(cells.at(16));
    const int texts[] = {1, 2, 12, 24};
    for (size_t i = 0; i < 4; ++i)
        row.texts[i] = GlibcString(cells.at(texts[i]));
    // The first piece is the type and the rest are list entries: "2:5:9" gives linkType 2 and link
    // 5, 9. The generated "text25" has one piece that is no number, so linkType is 0 and link
    // stays empty.
    GlibcVector<std::string_view> link = Split(cells.at(25), ":");
    row.linkType = Number<uint32_t>(link.at(0));
    for (size_t i = 1; i < link.size(); ++i)
        row.link.push_back(Number<uint32_t>(link[i]));
}

void ConfigsDataReadsTables(benchmark::State& state)
{
    StartRuntimeOnce();
    // Both texts become managed strings before the loop, so that copying is not timed.
    StringRef hero = String::New(HeroText().c_str());
    StringRef gem = String::New(GemText().c_str());
    WithFreshStatics<ConfigsData>([&] {
        for (auto _ : state)
        {
            ConfigsData::ReadConfigText(String::New("Hero"), hero);
            ConfigsData::ReadConfigText(String::New("Jewel"), gem);
            benchmark::DoNotOptimize(ConfigsData::Statics()->cfg_hero->Count());
        }
    });
    // One iteration reads both texts, so the byte count is their sum, as in the plain peer.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HeroText().size() + GemText().size()));
}

void PlainReaderReadsTables(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Declared inside the loop, so each iteration fills empty tables and its time includes
        // freeing them.
        PlainTable<PlainHero> heroes;
        PlainTable<PlainItem> items;
        ReadPlain(HeroText(), heroes, &FillHero);
        ReadPlain(GemText(), items, &FillItem);
        benchmark::DoNotOptimize(heroes.size() + items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HeroText().size() + GemText().size()));
}

// Every table of Game/Content/Tables grown to 500 rows by repeating its rows, each repeat's
// numeric ids moved on so that the keys stay distinct (a group's continuation rows stay as they
// are). The three story texts, kept whole, are left out: nothing parses them.
struct ContentTable
{
    std::string name;
    std::string text;
    // Per column: whether the peer parses it as a whole number, a fraction, or keeps the text.
    std::vector<char> kinds;
};

const std::vector<ContentTable>& ContentTables()
{
    static const std::vector<ContentTable> tables = [] {
        std::vector<ContentTable> all;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(OVRIN_GAME_CONTENT) + "/Tables"))
            if (entry.path().extension() == ".csv")
                files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting makes the table order repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
        {
            const std::string name = file.stem().string();
            if (name == "TheWarDatalianmeng" || name == "HeroDatalianmeng" || name == "Dialougelianmeng")
                continue;
            std::ifstream in(file, std::ios::binary);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                if (line.size() >= 2)
                    lines.push_back(line);
            // A table without rows (an empty notice list) has nothing to repeat.
            if (lines.empty())
                continue;
            ContentTable table{name, "", {}};
            for (int row = 0; row < kRows; ++row)
            {
                // Wraps round to the first line when the file has fewer than 500.
                std::string line = lines[static_cast<size_t>(row) % lines.size()];
                const size_t comma = line.find(',');
                uint32_t id = 0;
                const std::string first = line.substr(0, comma);
                if (!first.empty() && std::from_chars(first.data(), first.data() + first.size(), id).ec == std::errc() && name != "Wanted" &&
                    name != "CheckInRewards" && name != "Refine_Value")
                    line = std::to_string(id + 100000u * static_cast<uint32_t>(static_cast<size_t>(row) / lines.size())) + line.substr(comma);
                table.text += line + "\n";
            }
            for (std::string_view cell : Split(lines[0], ","))
            {
                uint32_t whole = 0;
                float fraction = 0;
                const char* end = cell.data() + cell.size();
                // A kind counts only if the parse consumes the whole cell. Whole numbers are tried
                // first because "5" would also pass as a fraction; "3.5" stops at the point and
                // becomes 'f', while "1#2" or an empty cell becomes 't'.
                if (!cell.empty() && std::from_chars(cell.data(), end, whole).ptr == end)
                    table.kinds.push_back('u');
                else if (!cell.empty() && std::from_chars(cell.data(), end, fraction).ptr == end)
                    table.kinds.push_back('f');
                else
                    table.kinds.push_back('t');
            }
            all.push_back(std::move(table));
        }
        return all;
    }();
    return tables;
}

size_t ContentBytes()
{
    size_t bytes = 0;
    for (const ContentTable& table : ContentTables())
        bytes += table.text.size();
    return bytes;
}

// The plain peer's row of any table: its cells by the column kinds of its first row.
struct PlainRow : GlibcHeapObject
{
    uint32_t id = 0;
    // Cells are packed by kind in column order, so an index here is not a column number.
    GlibcVector<uint32_t> wholes;
    GlibcVector<float> fractions;
    GlibcVector<GlibcString> texts;
};

[[gnu::noinline]] void ReadPlainTable(const ContentTable& table, PlainTable<PlainRow>& rows)
{
    for (std::string_view line : Split(table.text, "\n"))
    {
        if (line.size() < 2)
            continue;
        GlibcVector<std::string_view> cells = Split(line, ",\r");
        auto row = std::make_unique<PlainRow>();
        // Both bounds matter: a row may be shorter than the first row, or longer, and cells
        // without a known kind are ignored.
        for (size_t k = 0; k < cells.size() && k < table.kinds.size(); ++k)
            if (table.kinds[k] == 'u')
                row->wholes.push_back(Number<uint32_t>(cells[k]));
            else if (table.kinds[k] == 'f')
                row->fractions.push_back(Number<float>(cells[k]));
            else
                row->texts.emplace_back(cells[k]);
        // The key is the first whole-number column, which need not be column 0. Rows with equal
        // keys overwrite each other, so the map can end with fewer than 500 entries.
        row->id = row->wholes.empty() ? 0 : row->wholes.front();
        rows[row->id] = std::move(row);
    }
}

void ConfigsDataReadsTheContent(benchmark::State& state)
{
    StartRuntimeOnce();
    const std::vector<ContentTable>& tables = ContentTables();
    // A managed array holds the converted texts, made before timing starts; the table names are
    // still converted inside the loop.
    Ref<ArrayOf<StringRef>> texts = ArrayOf<StringRef>::New(static_cast<int32_t>(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i)
        texts->Set(static_cast<int32_t>(i), String::New(tables[i].text.c_str()));
    WithFreshStatics<ConfigsData>([&] {
        for (auto _ : state)
        {
            for (size_t i = 0; i < tables.size(); ++i)
                ConfigsData::ReadConfigText(String::New(tables[i].name.c_str()), texts->Get(static_cast<int32_t>(i)));
            benchmark::DoNotOptimize(ConfigsData::Statics()->cfg_hero->Count());
        }
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ContentBytes()));
}

void PlainReaderReadsTheContent(benchmark::State& state)
{
    for (auto _ : state)
    {
        // One map per table, created and freed within each iteration, as in
        // PlainReaderReadsTables.
        GlibcVector<PlainTable<PlainRow>> tables(ContentTables().size());
        for (size_t i = 0; i < tables.size(); ++i)
            ReadPlainTable(ContentTables()[i], tables[i]);
        benchmark::DoNotOptimize(tables.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ContentBytes()));
}

// 10,000 lookups, every fourth id missing (which GetItemData logs, through the switched-off logger).
std::vector<uint32_t> LookupIds()
{
    std::vector<uint32_t> ids;
    // Every i with remainder 3 gives an id above 100000, far past the last row, so 2500 of the
    // lookups miss. The others scatter over 1 to 500: i = 1 gives 420, i = 2 gives 339, i = 3
    // gives 100003. The largest product, 9999 * 7919, still fits in 32 bits.
    for (uint32_t i = 0; i < 10000; ++i)
        ids.push_back(i % 4 == 3 ? 100000 + i : 1 + (i * 7919) % kRows);
    return ids;
}

void GetItemDataFindsItems(benchmark::State& state)
{
    StartRuntimeOnce();
    const std::vector<uint32_t> ids = LookupIds();
    WithFreshStatics<ConfigsData>([&] {
        // The table is loaded once, before the loop, so only lookups are timed.
        ConfigsData::ReadConfigText(String::New("Jewel"), String::New(GemText().c_str()));
        gamelogin::Debuger::Statics()->EnableLog = false;
        for (auto _ : state)
        {
            int64_t found = 0;
            for (uint32_t id : ids)
                found += ConfigsData::GetItemData(id) != nullptr ? 1 : 0;
            // Using the sum keeps the compiler from dropping the lookups.
            benchmark::DoNotOptimize(found);
        }
    });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

// Kept out of line so each lookup costs a real call. The result is null on a miss; otherwise the
// table still owns the row, and the pointer lasts only as long as that entry.
[[gnu::noinline]] const PlainItem* FindPlain(const PlainTable<PlainItem>& table, uint32_t id)
{
    auto found = table.find(id);
    return found != table.end() ? found->second.get() : nullptr;
}

void UnorderedMapFindsItems(benchmark::State& state)
{
    PlainTable<PlainItem> items;
    ReadPlain(GemText(), items, &FillItem);
    const std::vector<uint32_t> ids = LookupIds();
    for (auto _ : state)
    {
        int64_t found = 0;
        // The same id list as GetItemDataFindsItems, giving 7500 hits a pass.
        for (uint32_t id : ids)
            found += FindPlain(items, id) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
}

BENCHMARK(ConfigsDataReadsTables);
BENCHMARK(PlainReaderReadsTables);
BENCHMARK(ConfigsDataReadsTheContent);
BENCHMARK(PlainReaderReadsTheContent);
BENCHMARK(GetItemDataFindsItems);
BENCHMARK(UnorderedMapFindsItems);
