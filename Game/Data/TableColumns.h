#pragma once
// A table's columns written once as a list: each names its cell index, the row field it fills and
// how the cell is parsed. One reader walks every table's rows through its list.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableText.h"
#include "Game/Data/ToolCSV.tav.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace gamedata
{
template <class Field>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*>
{
    using Row = R;
};
template <auto Field>
using RowOf = typename MemberOf<decltype(Field)>::Row;

using Cells = Ref<ArrayOf<StringRef>>;

// One line's cells as ToolCSV::ReadTXT splits it (at commas and carriage returns), viewed in the
// table's text: a number cell is parsed where it lies, and only a text cell becomes a string.
class RowCells
{
public:
    void Split(std::u16string_view line);
    int32_t Length() const { return static_cast<int32_t>(m_Cells.size()); }
    // Out of range raises IndexOutOfRangeException, as indexing the row's array does.
    std::u16string_view View(int32_t index) const;
    StringRef Get(int32_t index) const;

private:
    std::vector<std::u16string_view> m_Cells;
};

// A column reads its cell (or, for the tables' special cells, the cells from its index on) into
// the row.
template <class Row>
struct Column
{
    int32_t index;
    void (*read)(Row& row, const RowCells& cells, int32_t index);
};

// A column of one cell, read by `parse` into the field.
template <auto Field, auto parse>
constexpr Column<RowOf<Field>> CellColumn(int32_t index)
{
    return {index, [](RowOf<Field>& row, const RowCells& cells, int32_t at) { row.*Field = parse(cells.View(at)); }};
}

// The lenient parses of ConfigsData's uintParse, intParse and floatParse on a cell: empty is 0,
// invalid text is 0 and goes to the debug hook.
uint32_t LenientUint(std::u16string_view cell);
int32_t LenientInt(std::u16string_view cell);
float LenientFloat(std::u16string_view cell);
template <auto Field>
constexpr Column<RowOf<Field>> Uint(int32_t index)
{
    return CellColumn<Field, &LenientUint>(index);
}
template <auto Field>
constexpr Column<RowOf<Field>> Int(int32_t index)
{
    return CellColumn<Field, &LenientInt>(index);
}
template <auto Field>
constexpr Column<RowOf<Field>> Float(int32_t index)
{
    return CellColumn<Field, &LenientFloat>(index);
}

// Strict numbers: anything but a valid number, the empty cell included, raises FormatException,
// which ends the loading run.
uint32_t StrictUintParse(std::u16string_view cell);
float StrictFloatParse(std::u16string_view cell);
template <auto Field>
constexpr Column<RowOf<Field>> StrictUint(int32_t index)
{
    return CellColumn<Field, &StrictUintParse>(index);
}
template <auto Field>
constexpr Column<RowOf<Field>> StrictFloat(int32_t index)
{
    return CellColumn<Field, &StrictFloatParse>(index);
}

// The cell as it is, spaces and all.
template <auto Field>
constexpr Column<RowOf<Field>> Text(int32_t index)
{
    return {index, [](RowOf<Field>& row, const RowCells& cells, int32_t at) { row.*Field = cells.Get(at); }};
}

// A special cell read by a function of the table's own.
template <class Row>
constexpr Column<Row> Special(int32_t index, void (*read)(Row& row, const RowCells& cells, int32_t index))
{
    return {index, read};
}

[[noreturn]] void ThrowShortRow();

// A team slot of a monster team or a city map: "" is (0, 0), otherwise "id:type", both strictly.
void AppendTeamSlot(Ref<tavrec::vm::corlib::List<Ref<ConfigsData::Team>>> team, StringRef data);
// The six slot cells from the index on.
template <class Row>
void ReadTeamSlots(Row& row, const RowCells& cells, int32_t index)
{
    for (int32_t slot = index; slot < index + 6; slot++)
        AppendTeamSlot(row.team, cells.Get(slot));
}

// A table row is a shared object (a managed class) or a value record (a struct), held as the
// dictionary holds it: by reference or by value.
template <class Row>
constexpr bool kSharedRow = std::is_base_of_v<tavrec::vm::ManagedObject, Row>;
template <class Row>
using Held = std::conditional_t<kSharedRow<Row>, Ref<Row>, Row>;
template <class Row>
Row& RowIn(Held<Row>& held)
{
    if constexpr (kSharedRow<Row>)
        return *held.Get();
    else
        return held;
}

// Every row of the text, from the first line, split as ToolCSV::ReadTXT splits it (a line of fewer
// than two units is none), read through the columns (of one list or of several in order) and
// handed to store. A row of fewer than minCells cells raises
// IndexOutOfRangeException before it is stored. The row count is returned.
template <class Row, class Store>
int32_t ReadRowsInto(StringRef txt, int32_t minCells, std::initializer_list<std::span<const Column<Row>>> lists, const Store& store)
{
    // The text stays where it is (the collector does not move objects) for as long as txt holds it.
    const std::u16string_view text = ViewOf(NotNull(txt.Get()));
    RowCells cells;
    int32_t count = 0;
    for (size_t start = 0;;)
    {
        const size_t end = text.find(u'\n', start);
        const std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        if (line.size() >= 2)
        {
            cells.Split(line);
            if (cells.Length() < minCells)
                ThrowShortRow();
            Held<Row> row{};
            if constexpr (kSharedRow<Row>)
                row = New<Row>();
            for (std::span<const Column<Row>> columns : lists)
                for (const Column<Row>& column : columns)
                    column.read(RowIn<Row>(row), cells, column.index);
            store(row);
            count++;
        }
        if (end == std::u16string_view::npos)
            return count;
        start = end + 1;
    }
}
template <class Row, class Store>
int32_t ReadRowsInto(StringRef txt, int32_t minCells, std::initializer_list<Column<Row>> columns, const Store& store)
{
    return ReadRowsInto<Row>(txt, minCells, {std::span<const Column<Row>>(columns.begin(), columns.size())}, store);
}
// The same, each row stored under its key: a later row of the same key replaces the earlier.
template <class Row, class Key, class Table>
int32_t ReadRows(StringRef txt, int32_t minCells, std::initializer_list<std::span<const Column<Row>>> lists, Key Row::*key,
                 const Table& table)
{
    return ReadRowsInto<Row>(txt, minCells, lists, [&](Held<Row>& row) { table->Set(RowIn<Row>(row).*key, row); });
}
template <class Row, class Key, class Table>
int32_t ReadRows(StringRef txt, int32_t minCells, std::initializer_list<Column<Row>> columns, Key Row::*key, const Table& table)
{
    return ReadRows<Row>(txt, minCells, {std::span<const Column<Row>>(columns.begin(), columns.size())}, key, table);
}
}

namespace gamedata
{
// Where the parsers' summaries and bad lenient cells go: LogDebuger's OnDebuger unless a test has
// installed an observer of its own (null restores the component).
using DebugObserver = void (*)(TavrecString* text);
void SetDebugObserver(DebugObserver observer);
void HandToDebugHook(StringRef text);

// newReadConfig's dispatch of one text asset by its name.
void DispatchConfigAsset(const Ref<ovrinengine::TextAsset>& txt);
// Whether a bundle whose text assets have these names holds every table the loader reads.
bool HoldsEveryTable(const std::set<std::u16string>& names);

// What the debug screen shows of each table the last loading run read: its name, its rows (lines of
// two characters or more) and the first row's first two cells (its id and, in most tables, name).
struct LoadedTable
{
    std::u16string name;
    int32_t rows = 0;
    std::u16string firstId;
    std::u16string firstName;
};
const std::vector<LoadedTable>& LoadedTables();

// True the first time a lookup misses the id in the table: the misses a first-row lookup logs.
bool IsFirstMiss(const char* table, int64_t id);
}
