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

template <class Row>
struct Column
{
    int32_t index;
    void (*read)(Row& row, StringRef cell);
};

// Lenient numbers: empty or invalid text is 0 (invalid text also goes to the debug hook).
template <auto Field>
constexpr Column<RowOf<Field>> Uint(int32_t index)
{
    return {index, [](RowOf<Field>& row, StringRef cell) { row.*Field = ConfigsData::uintParse(cell); }};
}
template <auto Field>
constexpr Column<RowOf<Field>> Int(int32_t index)
{
    return {index, [](RowOf<Field>& row, StringRef cell) { row.*Field = ConfigsData::intParse(cell); }};
}
template <auto Field>
constexpr Column<RowOf<Field>> Float(int32_t index)
{
    return {index, [](RowOf<Field>& row, StringRef cell) { row.*Field = ConfigsData::floatParse(cell); }};
}

// Strict numbers: anything but a valid number, the empty cell included, raises FormatException,
// which ends the loading run.
[[noreturn]] void ThrowBadCell(StringRef cell);
template <auto Field>
constexpr Column<RowOf<Field>> StrictUint(int32_t index)
{
    return {index, [](RowOf<Field>& row, StringRef cell) {
                if (!TryParseUInt32(cell.Get(), row.*Field))
                    ThrowBadCell(cell);
            }};
}
template <auto Field>
constexpr Column<RowOf<Field>> StrictFloat(int32_t index)
{
    return {index, [](RowOf<Field>& row, StringRef cell) {
                if (!TryParseSingle(cell.Get(), row.*Field))
                    ThrowBadCell(cell);
            }};
}

// The cell as it is, spaces and all.
template <auto Field>
constexpr Column<RowOf<Field>> Text(int32_t index)
{
    return {index, [](RowOf<Field>& row, StringRef cell) { row.*Field = cell; }};
}

// Every row of the text, from the first line, read through the columns and stored under its key;
// a later row of the same key replaces the earlier. A row shorter than a column it needs raises
// IndexOutOfRangeException before it is stored. The row count is returned.
template <class Row, class Key, class Table>
int32_t ReadRows(StringRef txt, std::initializer_list<Column<Row>> columns, Key Row::*key, const Table& table)
{
    Ref<tavrec::vm::corlib::List<Ref<ArrayOf<StringRef>>>> rows = ToolCSV::ReadTXT(txt);
    for (int32_t i = 0; i < rows->Count(); i++)
    {
        Ref<ArrayOf<StringRef>> cells = rows->Get(i);
        Ref<Row> row = New<Row>();
        for (const Column<Row>& column : columns)
            column.read(*row.Get(), cells->Get(column.index));
        table->Set((*row.Get()).*key, row);
    }
    return rows->Count();
}
}

namespace gamedata
{
// Where the parsers' summaries and bad lenient cells go: LogDebuger's OnDebuger unless a test has
// installed an observer of its own (null restores the component).
using DebugObserver = void (*)(TavrecString* text);
void SetDebugObserver(DebugObserver observer);
void HandToDebugHook(StringRef text);
}
