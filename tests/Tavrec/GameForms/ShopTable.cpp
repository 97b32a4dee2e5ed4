/*
 * Turns the text of a shop table into TxtShopData rows stored in the static cfg_shopData under
 * their number. ReadTXT splits the text into lines and cells, InitShopData maps cells to fields by
 * position, and uintParse reads an empty or unreadable cell as 0.
 */
#include "tests/Tavrec/GameForms/ShopTable.tav.h"

namespace gameforms
{
Ref<List<Ref<ArrayOf<string>>>> ToolCSV::ReadTXT(string fileText)
{
    Ref<List<Ref<ArrayOf<string>>>> rows = New<List<Ref<ArrayOf<string>>>>();
    Ref<ArrayOf<string>> lines = fileText->Split(u'\n');
    for (int32_t i = 0; i < lines->Length(); i++)
    {
        // Skips empty lines, including the lone '\r' that is left of one ended by "\r\n".
        if (lines[i]->Length() < 2)
            continue;
        // '\r' separates as well, so it stays out of the numbers: "1,2\r" gives "1", "2" and an
        // empty cell.
        rows->Add(lines[i]->Split(u',', u'\r'));
    }
    return rows;
}

uint32_t ConfigsData::uintParse(string str)
{
    if (str == u""_managed)
        return 0;
    uint32_t value;
    if (UInt32::TryParse(str, value))
        return value;
    return 0;
}

void ConfigsData::InitShopData(string txt)
{
    Ref<List<Ref<ArrayOf<string>>>> rows = ToolCSV::ReadTXT(txt);
    for (int32_t i = 0; i < rows->Count(); i++)
    {
        Ref<ArrayOf<string>> cells = rows->Get(i);
        Ref<TxtShopData> row = New<TxtShopData>();
        row->no = uintParse(cells[0]);
        row->shopType = uintParse(cells[1]);
        row->itemId = uintParse(cells[2]);
        row->moneyType = uintParse(cells[3]);
        row->moneyValue = uintParse(cells[4]);
        row->itemValue = uintParse(cells[5]);
        // Cell 6 is passed over, and a row needs at least nine cells.
        row->needLv = uintParse(cells[7]);
        row->needVip = uintParse(cells[8]);
        Statics()->cfg_shopData->Set(row->no, row);
    }
}
}
