/*
 * Sorts a battle's dialogue rows into nine lists, by three moments and three waves, and hands them
 * out by wave and moment. Init fills the lists from row ids and GetDialogue reads them.
 */
#include "Game/Battle/CDialoguebase.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
using Row = gamedata::ConfigsData::TxtDialogue;
using Rows = ListOf<Row>;

namespace
{
Rows NewDialogueRows()
{
    return New<corlib::List<Ref<Row>>>();
}
}

void CDialoguebase::CtorBody()
{
    // With no ids this makes nine empty lists, so GetDialogue has lists to return before the real
    // ids arrive.
    Init(nullptr);
}

void CDialoguebase::Init(ListOf<uint32_t> ids)
{
    // Built aside: a missing row leaves no half-sorted table behind.
    Rows made[3][3] = {{NewDialogueRows(), NewDialogueRows(), NewDialogueRows()},
                       {NewDialogueRows(), NewDialogueRows(), NewDialogueRows()},
                       {NewDialogueRows(), NewDialogueRows(), NewDialogueRows()}};
    bool complete = true;
    for (int32_t i = 0; ids.Get() != nullptr && i < ids->Count(); ++i)
    {
        const uint32_t id = ids->Get(i);
        if (id == 0)
            continue;
        Ref<Row> row;
        if (auto table = gamedata::ConfigsData::Statics()->cfg_dialogue; table.Get() != nullptr)
            table->TryGetValue(id, &row);
        // A missing table ends here as well, as row is still null. One missing row gives up the
        // whole set, while an id of 0 or a wave outside 1 to 3 is merely skipped.
        if (row.Get() == nullptr)
        {
            gamelogin::Debuger::LogError(
                tavrec::vm::String::New(("CDialoguebase: no dialogue row " + std::to_string(id) + ": the battle plays none").c_str()));
            complete = false;
            break;
        }
        if (row->Wavenumber < 1 || row->Wavenumber > 3)
            continue;
        // A row with PlayTime 1 and Wavenumber 2 goes to made[0][1], which becomes
        // Cfg_ChapterDiaQ2 and is what GetDialogue(2, 1) returns. A PlayTime other than 1 or 2
        // counts as the third moment.
        const int moment = row->PlayTime == 1 ? 0 : row->PlayTime == 2 ? 1 : 2;
        made[moment][row->Wavenumber - 1]->Add(row);
    }
    if (!complete)
        for (auto& moment : made)
            for (Rows& wave : moment)
                wave = NewDialogueRows();
    Cfg_ChapterDiaQ1 = made[0][0];
    Cfg_ChapterDiaQ2 = made[0][1];
    Cfg_ChapterDiaQ3 = made[0][2];
    Cfg_ChapterDiaH1 = made[1][0];
    Cfg_ChapterDiaH2 = made[1][1];
    Cfg_ChapterDiaH3 = made[1][2];
    Cfg_ChapterDiaS1 = made[2][0];
    Cfg_ChapterDiaS2 = made[2][1];
    Cfg_ChapterDiaS3 = made[2][2];
}

ListOf<gamedata::ConfigsData::TxtDialogue> CDialoguebase::GetDialogue(int32_t wave, int32_t moment)
{
    const Rows q[] = {Cfg_ChapterDiaQ1, Cfg_ChapterDiaQ2, Cfg_ChapterDiaQ3};
    const Rows h[] = {Cfg_ChapterDiaH1, Cfg_ChapterDiaH2, Cfg_ChapterDiaH3};
    const Rows s[] = {Cfg_ChapterDiaS1, Cfg_ChapterDiaS2, Cfg_ChapterDiaS3};
    // The caller gets an empty list, not null, for a wave out of range; otherwise it gets the
    // stored list itself, so changing it changes the table.
    if (wave < 1 || wave > 3)
        return NewDialogueRows();
    return (moment == 1 ? q : moment == 2 ? h : s)[wave - 1];
}
}
