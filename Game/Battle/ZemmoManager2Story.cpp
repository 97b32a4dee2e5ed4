// The story's three tables, its dialogue groups and what each line's event and each group's end
// set going.

#include "Game/Battle/ZemmoManager2.tav.h"

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableText.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Guide/CUIDialogue.tav.h"
#include "Game/UI/Guide/CUIGuide.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string>
#include <string_view>
#include <vector>

namespace gamebattle
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
namespace String = tavrec::vm::String;

namespace
{
// The cells of one row of a story table, with the row's line in the text.
struct StoryRow
{
    // Counts from 1 and includes the lines that are skipped, so a logged number matches the line
    // in the table's text.
    int line = 0;
    // The views point into ReadTable's local copy and are refilled for each row, so a row reader
    // must not keep them.
    std::vector<std::u16string_view> cells;
};

// A row that cannot be read: skipped, the table and line logged, the rest of the table read on.
struct BadRow
{
    std::string why;
};

void LogSkipped(const char* table, int line, const std::string& why)
{
    gamelogin::Debuger::LogError(
        String::New((std::string(table) + " line " + std::to_string(line) + ": " + why + "; the row is skipped").c_str()));
}

// Must be called before cells are read, because the cell readers index without a check. Extra
// cells are accepted.
void NeedCells(const StoryRow& row, size_t count)
{
    if (row.cells.size() < count)
        throw BadRow{"it has " + std::to_string(row.cells.size()) + " cells of the " + std::to_string(count) + " it needs"};
}

int32_t IntCell(const StoryRow& row, size_t cell)
{
    int32_t value = 0;
    // The cell number in the message counts from 0, like the indexes the row readers use.
    if (!gamedata::TryParseInt32(row.cells[cell], value))
        throw BadRow{"cell " + std::to_string(cell) + " is no number"};
    return value;
}

uint32_t UIntCell(const StoryRow& row, size_t cell)
{
    uint32_t value = 0;
    if (!gamedata::TryParseUInt32(row.cells[cell], value))
        throw BadRow{"cell " + std::to_string(cell) + " is no number"};
    return value;
}

// Makes a managed string of its own from the view, so the value can be stored after the table's
// text is gone.
StringRef TextCell(const StoryRow& row, size_t cell)
{
    return String::FromUtf16(row.cells[cell].data(), int32_t(row.cells[cell].size()));
}

// Each row of the text as the shared splitter reads it (lines at line feeds, a line of one
// character or less no row, cells at commas and carriage returns) through readRow, which reaches
// the manager through a local reference (a lambda that captured this would copy a managed
// pointer). The cells view a copy of the text: nothing here keeps the managed text alive.
template <class ReadRow> void ReadTable(const char* table, StringRef txt, ReadRow readRow)
{
    const std::u16string text(gamedata::ViewOf(txt));
    StoryRow row;
    // The end position is allowed as a start, so a text ending in a line feed yields one last
    // empty line, which is counted and then skipped. Setting start past the size ends the loop.
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
        ++row.line;
        start = end + 1;
        // This also drops a blank line that holds only a carriage return.
        if (line.size() <= 1)
            continue;
        row.cells.clear();
        for (size_t cell = 0; cell <= line.size();)
        {
            // A carriage return ends a cell too, so "7,2" followed by one gives three cells, "7",
            // "2" and an empty one. That last cell counts towards NeedCells.
            const size_t stop = std::min(line.find_first_of(u",\r", cell), line.size());
            row.cells.push_back(line.substr(cell, stop - cell));
            cell = stop + 1;
        }
        // The catch sits inside the loop so that a bad row costs only itself. The readers check
        // and fill a new object first and add it at the end, so a rejected row leaves nothing
        // behind.
        try
        {
            readRow(row);
        }
        catch (const BadRow& bad)
        {
            LogSkipped(table, row.line, bad.why);
        }
    }
}

// The cells each recorded step's kind reads, its id and kind included.
size_t StepCells(int32_t playtype)
{
    // Kinds 1, 2, 4 and 5 read up to cell 5, and kinds 3, 6 and 7 stop at cell 2. A new cell read
    // in OnReadWardate needs its count raised here.
    switch (playtype)
    {
    case 1:
    case 2:
    case 4:
    case 5:
        return 6;
    case 3:
    case 6:
    case 7:
        return 3;
    default:
        return 2;
    }
}
}

void ZemmoManager2::initCsv()
{
    // A table missing from the configuration keeps the rows read before (the hero table's, read
    // when the level opened).
    Ref<ZemmoManager2> self(this);
    const auto read = [&](Ref<ovrinengine::TextAsset> asset, const char* table, void (ZemmoManager2::*parse)(StringRef)) {
        if (Object::op_Implicit(asset))
            (self.Get()->*parse)(asset->get_text());
        else
            gamelogin::Debuger::LogError(String::New(("The story table " + std::string(table) + " is missing: the rows read before stay").c_str()));
    };
    read(ConfigsData::dialougelianmeng.Get(), "Dialougelianmeng", &ZemmoManager2::OnDialougelianmeng);
    // Grouping works from the rows in Con_Dialogue, so it has to follow the dialogue table. If
    // that table is missing, the earlier rows are grouped again.
    SetDlist();
    read(ConfigsData::heroDatalianmeng.Get(), "HeroDatalianmeng", &ZemmoManager2::OnHeroData);
    read(ConfigsData::warDatalianmeng.Get(), "TheWarDatalianmeng", &ZemmoManager2::OnReadWardate);
}

void ZemmoManager2::OnHeroData(StringRef txt)
{
    Ref<ZemmoManager2> self(this);
    // Only the two team lists are emptied. BossHoer keeps its earlier value unless the text has a
    // row with side 3, and the last such row wins.
    H_GuideDataL->Clear();
    H_GuideDataR->Clear();
    ReadTable("HeroDatalianmeng", txt, [&](const StoryRow& row) {
        NeedCells(row, 6);
        // Cell 1 sorts the row: 1 is the left team, 2 the right and 3 the boss. Other sides are
        // dropped without a message. In "1,2,305,Name,800,5" the right team gets ID 305 with Lift
        // 800 on cell 5.
        const int32_t side = IntCell(row, 1);
        auto hero = New<GuideData>();
        hero->ID = IntCell(row, 2);
        hero->Lift = IntCell(row, 4);
        hero->hero_name = TextCell(row, 3);
        hero->cell = IntCell(row, 5);
        if (side == 1)
            self->H_GuideDataL->Add(hero);
        else if (side == 2)
            self->H_GuideDataR->Add(hero);
        else if (side == 3)
            self->BossHoer = hero;
    });
}

void ZemmoManager2::OnDialougelianmeng(StringRef txt)
{
    Ref<ZemmoManager2> self(this);
    Con_Dialogue->Clear();
    ReadTable("Dialougelianmeng", txt, [&](const StoryRow& row) {
        NeedCells(row, 8);
        auto line = New<TxtDialogue>();
        line->ID = UIntCell(row, 0);
        line->groupDialogue = UIntCell(row, 1);
        line->Aspect = UIntCell(row, 2);
        line->Car_ID = UIntCell(row, 3);
        line->Car_name = TextCell(row, 4);
        line->Hero_name = TextCell(row, 5);
        line->Event = UIntCell(row, 6);
        line->Dialoguebase = TextCell(row, 7);
        // The first row with an id stays and later ones are logged and skipped.
        if (self->Con_Dialogue->ContainsKey(line->ID))
            throw BadRow{"id " + std::to_string(line->ID) + " was read already"};
        self->Con_Dialogue->Add(line->ID, line);
    });
}

void ZemmoManager2::SetDlist()
{
    Ref<ZemmoManager2> self(this);
    Con_Dialoguelist->Clear();
    // Lines join their group in the order the dictionary gives them, and cur_Dialogue counts along
    // that order. The groups hold the same line objects, not copies.
    Con_Dialogue->ForEach([&](uint32_t, Ref<TxtDialogue> line) {
        Ref<tavrec::vm::corlib::List<Ref<TxtDialogue>>> group;
        if (!self->Con_Dialoguelist->TryGetValue(line->groupDialogue, &group))
        {
            group = New<tavrec::vm::corlib::List<Ref<TxtDialogue>>>();
            self->Con_Dialoguelist->Add(line->groupDialogue, group);
        }
        group->Add(line);
    });
}

void ZemmoManager2::OnReadWardate(StringRef txt)
{
    Ref<ZemmoManager2> self(this);
    DicCplayback->Clear();
    ReadTable("TheWarDatalianmeng", txt, [&](const StoryRow& row) {
        // Two cells are enough to learn the kind; the second check then asks for as many as that
        // kind reads.
        NeedCells(row, 2);
        auto step = New<Cplayback>();
        step->ID = IntCell(row, 0);
        const int32_t playtype = IntCell(row, 1);
        NeedCells(row, StepCells(playtype));
        Ref<Cplayback::StateType> data = step->data;
        data->playtype = static_cast<Cplayback::PlayType>(playtype);
        switch (playtype)
        {
        case 1:
            data->dialouge->Car_ID = UIntCell(row, 2);
            data->dialouge->Aspect = UIntCell(row, 3);
            data->dialouge->Dialoguebase = TextCell(row, 4);
            data->dialouge->Hero_name = TextCell(row, 5);
            break;
        case 2:
            data->attack->Team = IntCell(row, 2);
            data->attack->Cell_pos = IntCell(row, 3);
            data->attack->attacktype = IntCell(row, 4);
            // A hit list that fails to parse raises a managed exception, which ReadTable does not
            // catch. Turning it into BadRow limits the damage to this row.
            try
            {
                data->attack->listhurtH = Cplayback::GetlistH(TextCell(row, 5));
            }
            catch (const TavrecExceptionWrapper&)
            {
                throw BadRow{"its hit list does not parse"};
            }
            break;
        case 3:
            data->fewen->ID = IntCell(row, 2);
            break;
        case 4:
            data->buff->bufftype = IntCell(row, 2);
            data->buff->buffstate = IntCell(row, 3);
            data->buff->Team = IntCell(row, 4);
            data->buff->Cell_pos = IntCell(row, 5);
            break;
        case 5:
            data->zhidao->ID = IntCell(row, 2);
            data->zhidao->Team = IntCell(row, 3);
            data->zhidao->Cell_pos = IntCell(row, 4);
            data->zhidao->YindaoID = IntCell(row, 5);
            break;
        case 6:
            data->newfuwen->ID = IntCell(row, 2);
            break;
        case 7:
            data->endgame->Gameover = IntCell(row, 2);
            break;
        // An unknown kind is still added, with its id and playtype but no further data.
        default:
            break;
        }
        if (self->DicCplayback->ContainsKey(step->ID))
            throw BadRow{"id " + std::to_string(step->ID) + " was read already"};
        self->DicCplayback->Add(step->ID, step);
    });
}

namespace
{
// The current group's line at cur_Dialogue, or null when the group has none left.
Ref<ZemmoManager2::TxtDialogue> CurrentLine(ZemmoManager2* story)
{
    // A missing group, a negative index and an index past the last line all give null, which is
    // how callers learn that there is nothing more to show.
    Ref<tavrec::vm::corlib::List<Ref<ZemmoManager2::TxtDialogue>>> group;
    if (!story->Con_Dialoguelist->TryGetValue(story->storygroup, &group) || group == nullptr)
        return nullptr;
    if (story->cur_Dialogue < 0 || story->cur_Dialogue >= group->Count())
        return nullptr;
    return group->Get(story->cur_Dialogue);
}
}

void ZemmoManager2::SetGuideDialogue()
{
    Ref<TxtDialogue> line = CurrentLine(this);
    if (line == nullptr)
        return;
    // The event comes before the text and may end the story, so the manager is tested before the
    // box is used. The index moves on last, ready for the next call.
    OnEnvet(line->Event);
    if (!Object::op_Implicit(this))
        return;
    OnReadDialogue(line);
    cur_Dialogue += 1;
}

Ref<ConfigsData::TxtDialogue> ZemmoManager2::GetDialogueBody()
{
    Ref<TxtDialogue> line = CurrentLine(this);
    if (line == nullptr)
        return nullptr;
    // The event starts when the line is fetched, not when it is shown. PlayTime gives the delay:
    // event 3 yields 2, while 0 or 100 yields 0.
    OnEnvet(line->Event);
    auto row = New<ConfigsData::TxtDialogue>();
    row->Car_ID = line->Car_ID;
    row->Car_name = line->Car_name;
    row->Hero_name = line->Hero_name;
    row->Aspect = line->Aspect;
    row->Dialoguebase = line->Dialoguebase;
    // A line whose event plays shows once the event has had its two seconds.
    row->PlayTime = line->Event >= 1 && line->Event <= 99 ? 2 : 0;
    // Fetching uses the line up, just as SetGuideDialogue does, so the two share one position and
    // each call hands out the next line.
    cur_Dialogue += 1;
    return row;
}

void ZemmoManager2::OnReadDialogue(Ref<TxtDialogue> p_Dialogue)
{
    // The battle screen's box is the one the story steps wait on and the clicks go through.
    if (!Object::op_Implicit(Dialogue) && Object::op_Implicit(mainui))
    {
        if (!Object::op_Implicit(mainui->Dialogue))
            mainui->InitDialogue();
        Dialogue = mainui->Dialogue;
    }
    if (!Object::op_Implicit(Dialogue))
    {
        // Only without a box from the battle screen does the story make its own from the prefab.
        // If that fails, the line is not shown.
        Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(String::New("GameScene/GameUIDialogue")));
        Ref<GameObject> made = Object::op_Implicit(prefab) ? tavrec::vm::As<GameObject>(Object::Instantiate(prefab)) : nullptr;
        if (!Object::op_Implicit(made))
        {
            gamelogin::Debuger::LogError(String::New("The story's prefab \"GameScene/GameUIDialogue\" is missing"));
            return;
        }
        // The parent is set first because position and scale are then given relative to it.
        made->get_transform()->set_parent(get_transform());
        made->get_transform()->set_localPosition(ovrinengine::Vector3::get_zero());
        made->get_transform()->set_localScale(ovrinengine::Vector3::get_one());
        Dialogue = ovrinengine::ComponentAs<gameui::CUIDialogue>(made->GetComponent(ovrinengine::TypeObjectOf<gameui::CUIDialogue>()).Get());
        if (!Object::op_Implicit(Dialogue))
            return;
    }
    Dialogue->IS_Nonext = false;
    Dialogue->OnReadDialogue(p_Dialogue->Car_name, p_Dialogue->Hero_name, p_Dialogue->Aspect, p_Dialogue->Dialoguebase);
}

void ZemmoManager2::OnEnvet(uint32_t p_ID)
{
    // Ids outside 1 to 4, including 0, play nothing, so a line without an event can pass through
    // here.
    switch (p_ID)
    {
    case 1: Envet01(); break;
    case 2: Envet02(); break;
    case 3: Envet03(); break;
    case 4: Envet04(); break;
    default: break;
    }
}

void ZemmoManager2::Envet02()
{
    SetShake(0.3f);
}

void ZemmoManager2::InWarruningBody()
{
    // Acts on the group that has just ended. Group 3 hands over to Onjuqing04 by StoryID, while
    // group 2 keeps its number until scene 2's pan sets it to 3.
    switch (storygroup)
    {
    case 3:
        storygroup = 4;
        StoryID = 4;
        break;
    case 2:
        StartCoroutine(Onzhanghaogongji());
        break;
    case 4:
        // Onjuqing04 needs both this flag and the warscenemove that OnRunL raises before it
        // scrolls the left team's advance.
        LRun04 = true;
        OnRunL();
        break;
    case 5:
        // Invoke finds the method by its name, so this text must change with Waitstorygroup06. The
        // battle state follows two seconds after group 5 ends.
        Invoke(String::New("Waitstorygroup06"), 2.0f);
        storygroup = 6;
        break;
    case 6:
        storygroup = 7;
        break;
    case 7:
        if (Object::op_Implicit(cuiGuide))
            cuiGuide->SetPlayHero();
        break;
    default:
        // Group 1 ends through scene 1's own step.
        break;
    }
}

void ZemmoManager2::Waitstorygroup06()
{
    warstate = War;
}

void ZemmoManager2::OnWinfail1()
{
    Therelapse();
    // Index and group are set before SetGuideDialogue, which starts group 7 at its first line. The
    // event of that line may end the manager, hence the test before warstate is written.
    cur_Dialogue = 0;
    storygroup = 7;
    SetGuideDialogue();
    if (Object::op_Implicit(this))
        warstate = Takesplace;
}
}
