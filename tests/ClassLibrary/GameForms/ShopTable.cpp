/*
 * Splits comma-separated text into rows of cells and builds the shop table from them, keyed by the
 * first cell. Numbers go through uintParse, which yields 0 for empty or malformed text, so a bad
 * cell does not stop the load.
 */
#include "tests/ClassLibrary/GameForms/ShopTable.tav.h"
#include "tests/ClassLibrary/GameForms/StandIns.h"

namespace gameforms
{
Ref<List<Ref<ArrayOf<StringRef>>>> ToolCSV::ReadTXTBody(StringRef fileText)
{
    Ref<List<Ref<ArrayOf<StringRef>>>> rows = New<List<Ref<ArrayOf<StringRef>>>>();
    Ref<ArrayOf<StringRef>> lines = Split(fileText, u'\n');
    for (int32_t i = 0; i < lines->Length(); i++)
    {
        // Drops blank lines, including a lone carriage return and the piece after a final newline.
        if (lines->Get(i)->length < 2)
            continue;
        // Splitting on the carriage return keeps it out of the last value: "1,2\r" gives "1", "2"
        // and an empty cell.
        rows->Add(Split(lines->Get(i), u',', u'\r'));
    }
    return rows;
}

void ConfigsData::StaticCtorBody()
{
    Statics()->cfg_shopData = New<Dictionary<uint32_t, Ref<TxtShopData>>>();
}

uint32_t ConfigsData::uintParseBody(StringRef str)
{
    if (str == u""_managed)
        return 0;
    uint32_t value;
    if (UInt32::TryParse(str, value))
        return value;
    return 0;
}

void ConfigsData::InitShopDataBody(StringRef txt)
{
    Ref<List<Ref<ArrayOf<StringRef>>>> rows = ToolCSV::ReadTXT(txt);
    for (int32_t i = 0; i < rows->Count(); i++)
    {
        Ref<ArrayOf<StringRef>> cells = rows->Get(i);
        Ref<TxtShopData> row = New<TxtShopData>();
        row->no = uintParse(cells->Get(0));
        row->shopType = uintParse(cells->Get(1));
        row->itemId = uintParse(cells->Get(2));
        row->moneyType = uintParse(cells->Get(3));
        row->moneyValue = uintParse(cells->Get(4));
        row->itemValue = uintParse(cells->Get(5));
        // Cell 6 is not read, and a row needs at least nine cells.
        row->needLv = uintParse(cells->Get(7));
        row->needVip = uintParse(cells->Get(8));
        Statics()->cfg_shopData->Set(row->no, row);
    }
}
}
