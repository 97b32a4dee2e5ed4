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
#include <span>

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

// A column reads its cell (or, for the tables' special cells, the cells from its index on) into
// the row.
template <class Row>
struct Column
{
    int32_t index;
    void (*read)(Row& row, const Cells& cells, int32_t index);
};

// A column of one cell, read by `parse` into the field.
template <auto Field, auto parse>
constexpr Column<RowOf<Field>> CellColumn(int32_t index)
{
    return {index, [](RowOf<Field>& row, const Cells& cells, int32_t at) { row.*Field = parse(cells->Get(at)); }};
}

// Lenient numbers: empty or invalid text is 0 (invalid text also goes to the debug hook).
template <auto Field>
constexpr Column<RowOf<Field>> Uint(int32_t index)
{
    return CellColumn<Field, &ConfigsData::uintParse>(index);
}
template <auto Field>
constexpr Column<RowOf<Field>> Int(int32_t index)
{
    return CellColumn<Field, &ConfigsData::intParse>(index);
}
template <auto Field>
constexpr Column<RowOf<Field>> Float(int32_t index)
{
    return CellColumn<Field, &ConfigsData::floatParse>(index);
}

// Strict numbers: anything but a valid number, the empty cell included, raises FormatException,
// which ends the loading run.
uint32_t StrictUintParse(StringRef cell);
float StrictFloatParse(StringRef cell);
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
inline StringRef CellText(StringRef cell)
{
    return cell;
}
template <auto Field>
constexpr Column<RowOf<Field>> Text(int32_t index)
{
    return CellColumn<Field, &CellText>(index);
}

// A special cell read by a function of the table's own.
template <class Row>
constexpr Column<Row> Special(int32_t index, void (*read)(Row& row, const Cells& cells, int32_t index))
{
    return {index, read};
}

[[noreturn]] void ThrowShortRow();

// Every row of the text, from the first line, read through the columns (of one list or of several
// in order) and handed to store. A row of fewer than minCells cells raises
// IndexOutOfRangeException before it is stored. The row count is returned.
template <class Row, class Store>
int32_t ReadRowsInto(StringRef txt, int32_t minCells, std::initializer_list<std::span<const Column<Row>>> lists, const Store& store)
{
    Ref<tavrec::vm::corlib::List<Cells>> rows = ToolCSV::ReadTXT(txt);
    for (int32_t i = 0; i < rows->Count(); i++)
    {
        Cells cells = rows->Get(i);
        if (cells->Length() < minCells)
            ThrowShortRow();
        Ref<Row> row = New<Row>();
        for (std::span<const Column<Row>> columns : lists)
            for (const Column<Row>& column : columns)
                column.read(*row.Get(), cells, column.index);
        store(row);
    }
    return rows->Count();
}
// The same, each row stored under its key: a later row of the same key replaces the earlier.
template <class Row, class Key, class Table>
int32_t ReadRows(StringRef txt, int32_t minCells, std::initializer_list<std::span<const Column<Row>>> lists, Key Row::*key,
                 const Table& table)
{
    return ReadRowsInto<Row>(txt, minCells, lists, [&](const Ref<Row>& row) { table->Set((*row.Get()).*key, row); });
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

// True the first time a lookup misses the id in the table: the misses a first-row lookup logs.
bool IsFirstMiss(const char* table, int64_t id);
}
