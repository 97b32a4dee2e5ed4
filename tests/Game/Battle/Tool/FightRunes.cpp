/*
 * Drives the runes of a headless battle and records each step as a text line. The calls build on
 * each other: SetUp creates the screens, board and cells, OpeningDeal fills the bars, then
 * BeforeTurn fires due runes and AfterAction refills and plays. m_Seconds picks one of two modes:
 * at 0 the scripted placements go through Place, above 0 the rune players act in game frames and
 * Observe turns what changed into lines. ZemmoManager holds one rune state and one screen at a
 * time, so side 2's are swapped in for a call and the left side's put back afterwards.
 */
#include "tests/Game/Battle/Tool/FightRunes.h"

#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/Tool/ToolText.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace battletool
{
namespace
{
namespace engine = ovrinengine;
using gamebattle::ClreRune;
using gamebattle::FuwenCell;
using gamebattle::FuwenSkill;
using gamebattle::MainWarManager;
using gamebattle::MFuwen;
using gamebattle::WarFuwenBase;
using gamebattle::WarMainUI;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using gamedata::ConfigsData;
using tavrec::vm::ListOf;
using tavrec::vm::New;

// The game's frame while a rune's trigger plays: a trigger lasts well under this many.
constexpr float kRuneFrame = 0.05f;
// Bounds the wait for one trigger, so a rune that never reports its end cannot hang the battle. At
// 0.05 a frame, 200 frames are 10 seconds of battle time.
constexpr int kMostTriggerFrames = 200;
// Upper limit on the frames SetUpPlayers spends bringing the battle clock to whole steps.
constexpr int kSettlingFrames = 5;

const char* BarName(bool right)
{
    return right ? "right" : "left";
}

// The team whose cells a side's bar aims at: its left bar its own team, its right bar the other.
int TeamOfBar(int side, bool rightBar)
{
    // Side 1's right bar compares true with true and gives team 2, its left bar gives 1. For side
    // 2 the comparison flips: right gives 1, left gives 2.
    return rightBar == (side == 1) ? 2 : 1;
}

void RunFrame()
{
    // The step is fixed before the time manager updates, so this frame already uses it. Behaviours
    // run next and delayed calls last, both on the new time.
    GetTimeManager().SetFixedFrameStep(kRuneFrame);
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

bool Alive(engine::Object* object)
{
    // The null test has to come first. The engine's own conversion then tells a destroyed object
    // from a living one, which the pointer alone does not show.
    return object != nullptr && engine::Object::op_Implicit(object);
}

int Int(const nlohmann::json& object, const char* key, int otherwise)
{
    // A missing key, a value such as 2.5 or "4", or JSON that is no object at all gives the
    // fallback instead of an exception. SetUp relies on this when it reads a placement before
    // checking its shape.
    auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<int>() : otherwise;
}

ListOf<msg::Rune> RunesOf(const nlohmann::json& ids)
{
    // The result is a list even when the JSON is absent or no array, so callers need no null
    // check. Negative, fractional and text entries are skipped, and repeated ids are kept as
    // separate runes.
    auto runes = New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    if (ids.is_array())
        for (const nlohmann::json& id : ids)
            if (id.is_number_unsigned())
            {
                auto rune = New<msg::Rune>();
                rune->set_Id(id.get<uint32_t>());
                runes->Add(rune);
            }
    return runes;
}

// A bar as its groups: "102x2" for a merged group, the id alone for a card on its own.
std::string BarText(ListOf<WarFuwenBase> bar)
{
    // Each entry starts with a space, so the text can follow a bar's name directly. Two merged
    // cards with Useid 102 and then a lone card 7 give " 102x2 7".
    std::ostringstream text;
    for (int32_t i = 0; i < bar->Count();)
    {
        Ref<WarFuwenBase> card = bar->Get(i);
        const int32_t group = card->m_ObjectFuwen2->Count();
        text << " ";
        if (group >= 2)
            text << card->Useid << "x" << group;
        else
            text << card->id;
        // Steps over the whole group, which counts on merged cards lying next to each other in the
        // bar. A group list of 0 or 1 entries marks a card on its own.
        i += group >= 2 ? group : 1;
    }
    return text.str();
}

// The record as the protocol carries it, the local player's side computing.
nlohmann::json RuneRecordJson(Ref<ClreRune> rune)
{
    nlohmann::json hits = nlohmann::json::array(), buffs = nlohmann::json::array();
    for (int32_t i = 0; i < rune->skill->Count(); ++i)
    {
        Ref<gamebattle::RuneCell> hit = rune->skill->Get(i);
        hits.push_back({{"PosCell", hit->pos_cell}, {"Hurt", hit->hurt}, {"Team", hit->Team}});
    }
    for (int32_t i = 0; i < rune->buffData->Count(); ++i)
    {
        Ref<gamebattle::BuffData> buff = rune->buffData->Get(i);
        nlohmann::json each = {{"PosCell", buff->pos_cell}, {"Team", buff->Team}, {"BuffNum", buff->Buff_num}, {"Id", buff->ID},
                               {"Buffdata", buff->buffdata}};
        // The StruData key is left out when there is no text, so a reader of the record has to
        // treat it as optional.
        if (buff->stru_data.Get() != nullptr)
            each["StruData"] = tavrec::vm::String::ToUtf8(buff->stru_data);
        buffs.push_back(std::move(each));
    }
    // Without a running battle the computing side falls back to 1.
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return {{"Id", rune->ID},     {"Team", rune->Team},       {"PosCell", rune->pos_cell}, {"IdWar", rune->ID_war},
            {"Skill", hits},      {"Buffdata", buffs},        {"Account", rune->account},
            {"Serverlr", battle.Get() != nullptr ? battle->GameData->PlayerLR : 1}};
}

std::string RuneLine(Ref<ClreRune> rune)
{
    // Targets are written as team:cell. A hit of 40 on team 2's cell 5 reads "2:5 hurt 40"; buff
    // 31 there with number 3 and data 40 reads "31@2:5x3=40". An empty list is a single "-", so
    // each section is present in every line.
    std::ostringstream line;
    line << "rune " << rune->ID << " by " << rune->account << " on " << rune->Team << ":" << rune->pos_cell << " at "
         << rune->ID_war << " | hits";
    if (rune->skill->Count() == 0)
        line << " -";
    for (int32_t i = 0; i < rune->skill->Count(); ++i)
    {
        Ref<gamebattle::RuneCell> hit = rune->skill->Get(i);
        line << (i > 0 ? "," : "") << " " << hit->Team << ":" << hit->pos_cell << " hurt " << hit->hurt;
    }
    line << " | buffs";
    if (rune->buffData->Count() == 0)
        line << " -";
    for (int32_t i = 0; i < rune->buffData->Count(); ++i)
    {
        Ref<gamebattle::BuffData> buff = rune->buffData->Get(i);
        line << (i > 0 ? "," : "") << " " << buff->ID << "@" << buff->Team << ":" << buff->pos_cell << "x" << buff->Buff_num << "="
             << buff->buffdata;
        if (buff->stru_data.Get() != nullptr)
            line << "[" << tavrec::vm::String::ToUtf8(buff->stru_data) << "]";
    }
    return line.str();
}
}

bool FightRunes::SetUp(const nlohmann::json& runes, const std::string& folder, std::string& error)
{
    // Needs a running battle whose heroes already stand in their teams, since the manager is used
    // directly and cells are made for the heroes found. On false, error holds the reason and the
    // setup may be only partly done.
    if (!runes.is_object())
    {
        error = "\"runes\" is not an object";
        return false;
    }
    const std::string named = runes.contains("tables") && runes["tables"].is_string() ? runes["tables"].get<std::string>() : "";
    // A path starting with "/" is taken as it stands. Any other is appended to folder without a
    // separator, so folder has to bring its own: "data/" and "t1" lead to "data/t1/RuneSkill.csv".
    const std::string tables = !named.empty() && named[0] == '/' ? named : folder + named;
    const bool players = runes.contains("players");
    // The type is tested before get, which would throw on text. Scripted placements and rune
    // players exclude each other, because both would play cards from the same bars.
    if (players && (!runes["players"].is_number() || !(runes["players"].get<double>() > 0.0) || runes.contains("placements")))
    {
        error = "\"players\" needs the seconds an action lasts, above 0, and no \"placements\"";
        return false;
    }
    // From here on m_Seconds also serves as the mode switch: OpeningDeal, BeforeTurn and
    // AfterAction take the rune players' path when it is above 0.
    m_Seconds = players ? runes["players"].get<float>() : 0.0f;
    // The rune players choose their cells by the rune-AI table.
    std::vector<const char*> names{"RuneSkill", "HeroBuff"};
    if (players)
        names.push_back("RuneAI");
    for (const char* table : names)
    {
        std::string rows;
        if (!ReadTextFile(tables + "/" + table + ".csv", rows))
        {
            error = "no table " + tables + "/" + table + ".csv";
            return false;
        }
        ConfigsData::ReadConfigText(tavrec::vm::String::New(table), tavrec::vm::String::New(rows.c_str()));
    }
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // A hand of negative size holds no card: nothing is dealt, and the battle goes on without runes.
    int hand = Int(runes, "hand", 4);
    if (hand < 0)
    {
        const std::string text = "runes: a hand of " + std::to_string(hand) + " cards deals nothing";
        engine::Debug::LogWarning(tavrec::vm::String::New(text.c_str()));
        hand = 0;
    }
    m_Hand = hand;
    battle->m_mofazhi = Int(runes, "mana", 10);
    // Each side's screen holds its bars and records only: on an inactive object it runs no frame.
    auto screenOf = [this](const char* name) {
        // The object is switched off before the component is added, so the screen is never active
        // with its component on it. Putting it in m_Made hands it to the fight to destroy.
        auto go = New<engine::GameObject>(tavrec::vm::String::New(name));
        m_Made.push_back(go.Get());
        go->SetActive(false);
        return engine::ComponentAs<WarMainUI>(go->AddComponent(engine::TypeObjectOf<WarMainUI>()).Get());
    };
    m_LeftScreen = screenOf("left battle screen");
    m_RightScreen = screenOf("right battle screen");
    battle->mainui = Ref<WarMainUI>(m_LeftScreen);
    // Has to exist before the loop below, because Runes(2) returns this object.
    m_RightRunes = New<MFuwen>();
    for (int side = 1; side <= 2; ++side)
    {
        Ref<MFuwen> state = Runes(side);
        state->Is_useFuwen = true;
        state->m_Nfuwen = hand;
        // A refill of 0 or less becomes 1. The countdown starts full, so with 5 and room on a bar
        // throughout, AfterAction sees 5, 4, 3, 2, 1 and deals after the fifth action.
        state->N_luenghuigeshu = std::max(Int(runes, "refill", 5), 1);
        state->m_luenhuishu = state->N_luenghuigeshu;
        // The rune players' battle deals the left side through its rune share and the right side's
        // hands are the computer player's own.
        if (!players)
            state->OnsetFuwen(RunesOf(runes.contains(side == 1 ? "left" : "right") ? runes[side == 1 ? "left" : "right"] : nlohmann::json()));
    }

    auto boardObject = New<engine::GameObject>(tavrec::vm::String::New("rune board"));
    m_Made.push_back(boardObject.Get());
    m_Board = engine::ComponentAs<gamebattle::FuwenManager>(boardObject->AddComponent(engine::TypeObjectOf<gamebattle::FuwenManager>()).Get());
    gamebattle::FuwenManager::_inst = Ref<gamebattle::FuwenManager>(m_Board);

    // A cell on every fighter, side by side with it.
    for (int team = 1; team <= 2; ++team)
        for (int cell = 1; cell <= 9; ++cell)
            if (Ref<ZemmoHero> hero = ZemmoTeam::OfSide(team)->Find(cell); hero.Get() != nullptr)
            {
                // Only positions with a hero get a cell. CellOf finds a cell through its hero, so
                // a placement aimed at an empty position is skipped when it is played, not refused
                // here.
                auto go = New<engine::GameObject>(tavrec::vm::String::New("rune cell"));
                m_Made.push_back(go.Get());
                Ref<FuwenCell> at = engine::ComponentAs<FuwenCell>(go->AddComponent(engine::TypeObjectOf<FuwenCell>()).Get());
                at->ID = cell;
                at->TeamID = team;
                at->SendHero2(hero);
            }

    if (players)
    {
        SetUpPlayers(runes);
        return true;
    }
    const nlohmann::json placements = runes.contains("placements") ? runes["placements"] : nlohmann::json::array();
    for (const nlohmann::json& p : placements)
    {
        const std::string bar = p.is_object() && p.contains("bar") && p["bar"].is_string() ? p["bar"].get<std::string>() : "";
        // The fallbacks lie outside the accepted ranges, so a missing key fails the check below
        // just as a bad value does. The card index has no upper limit here, because the bar's
        // length is known only when the card is played.
        const Placement placement{Int(p, "after", -1), Int(p, "side", 0), Int(p, "card", -1), Int(p, "cell", 0), bar == "right"};
        if (!p.is_object() || placement.after < 0 || (placement.side != 1 && placement.side != 2) || (bar != "left" && bar != "right") ||
            placement.card < 0 || placement.cell < 1 || placement.cell > 9)
        {
            error = "a placement needs \"after\" of 0 or more, \"side\" 1 or 2, \"bar\" \"left\" or \"right\", a \"card\" index and "
                    "a \"cell\" of 1 to 9";
            return false;
        }
        m_Placements.push_back(placement);
    }
    return true;
}

Ref<MFuwen> FightRunes::Runes(int side) const
{
    // Side 1's state is read from the manager on each call, so while Deal has swapped the
    // manager's state, Runes(1) gives the swapped one.
    return side == 1 ? Ref<MFuwen>(ZemmoManager::_instance->mfuwen) : Ref<MFuwen>(m_RightRunes);
}

Ref<WarMainUI> FightRunes::Screen(int side) const
{
    return side == 1 ? Ref<WarMainUI>(m_LeftScreen) : Ref<WarMainUI>(m_RightScreen);
}

Ref<FuwenCell> FightRunes::CellOf(int team, int cell) const
{
    // Gives null for an unknown team, an empty position or a hero without a cell; callers test the
    // result with Alive.
    Ref<ZemmoTeam> side = ZemmoTeam::OfSide(team);
    Ref<ZemmoHero> hero = side.Get() != nullptr ? side->Find(cell) : Ref<ZemmoHero>();
    return hero.Get() != nullptr ? Ref<FuwenCell>(hero->m_fuwenCell) : Ref<FuwenCell>();
}

void FightRunes::OpeningDeal(std::vector<std::string>& lines)
{
    if (m_Seconds > 0.0f)
    {
        // The rune share deals the left side's first cards; the computer's player has dealt its own.
        if (Alive(m_Field.Get()))
            m_Field->OninitFuwen(ListOf<msg::Rune>(m_LeftRuneIds));
        // The list is needed for this one deal only, and dropping the root lets it be collected.
        m_LeftRuneIds = nullptr;
        Observe(lines);
        return;
    }
    // A hand of 0 also covers a negative one, which SetUp has turned into 0.
    if (m_Hand == 0)
        return;
    // The opening dealer runs twice for each side, and side 1 is finished before side 2 starts.
    // Each run merges the bars when it dealt something, so a side can write its bars twice.
    for (int side = 1; side <= 2; ++side)
        for (int twice = 0; twice < 2; ++twice)
            Deal(side, true, lines);
}

void FightRunes::Deal(int side, bool opening, std::vector<std::string>& lines)
{
    // The manager deals the player's runes; the other side's take its place for the call.
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Kept so that the player's own state can go back after the call. The dealer reads the
    // manager, so both the rune state and the screen must belong to the side before it runs.
    Ref<MFuwen> own = battle->mfuwen;
    battle->mfuwen = Runes(side);
    battle->mainui = Screen(side);
    if (opening)
        battle->Initfuwen();
    else
        battle->InitFuwen();
    // Restored as soon as the dealer is done; TakeDealt works from the screen alone.
    battle->mfuwen = own;
    TakeDealt(side, lines);
    // Merge resets the screen too, but it does not run when nothing was dealt, so the reset is
    // needed here as well.
    battle->mainui = Ref<WarMainUI>(m_LeftScreen);
    battle->UPdataFuwen = false;
}

bool FightRunes::TakeDealt(int side, std::vector<std::string>& lines)
{
    // The dealer leaves its cards in listnewfuwen. Each becomes a real card object on a bar, and
    // the Merge that follows writes the bars as they then stand.
    Ref<WarMainUI> screen = Screen(side);
    for (int32_t i = 0; i < screen->listnewfuwen->Count(); ++i)
    {
        Ref<WarMainUI::S_fuwen> dealt = screen->listnewfuwen->Get(i);
        auto go = New<engine::GameObject>(tavrec::vm::String::New("rune card"));
        m_Made.push_back(go.Get());
        Ref<WarFuwenBase> card = engine::ComponentAs<WarFuwenBase>(go->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get());
        card->setData(dealt->id);
        // Only the value 2 means the right bar; any other goes to the left.
        const bool right = dealt->fanxing == 2;
        (right ? screen->m_ObjectFuwenRight : screen->m_ObjectFuwenLeft)->Add(card);
        lines.push_back("deal " + std::to_string(side) + " " + BarName(right) + " " + std::to_string(dealt->id));
    }
    const bool dealtAny = screen->listnewfuwen->Count() > 0;
    // Emptied once the cards are taken, or the next call would deal the same ones again. The count
    // is read before this, as it decides on the merge and the return value.
    screen->listnewfuwen->Clear();
    if (dealtAny)
        Merge(side, lines);
    return dealtAny;
}

void FightRunes::Merge(int side, std::vector<std::string>& lines)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<WarMainUI> screen = Screen(side);
    battle->mainui = screen;
    // The board is lent this side's bars for the merge. The lines below read them from the screen
    // again, so board and screen have to work on the same lists.
    m_Board->m_ObjectFuwenLeft = screen->m_ObjectFuwenLeft;
    m_Board->m_ObjectFuwenRight = screen->m_ObjectFuwenRight;
    // Noted before the merge, so that a chain line is written only when a chain forms now and not
    // on each later merge while it lasts.
    const bool chainedLeft = screen->c_fuwenliansuoL->Bm_fuwenliansuo, chainedRight = screen->c_fuwenliansuoR->Bm_fuwenliansuo;
    m_Board->initFuwen();
    m_Board->Fewen();
    for (bool right : {false, true})
    {
        lines.push_back("bar " + std::to_string(side) + " " + BarName(right) +
                        BarText(right ? screen->m_ObjectFuwenRight : screen->m_ObjectFuwenLeft));
        const bool before = right ? chainedRight : chainedLeft;
        if (!before && (right ? screen->c_fuwenliansuoR : screen->c_fuwenliansuoL)->Bm_fuwenliansuo)
            lines.push_back("chain " + std::to_string(side) + " " + BarName(right));
    }
    // The board's own frames merge the player's bars, as the battle screen would have them.
    battle->mainui = Ref<WarMainUI>(m_LeftScreen);
    m_Board->m_ObjectFuwenLeft = m_LeftScreen->m_ObjectFuwenLeft;
    m_Board->m_ObjectFuwenRight = m_LeftScreen->m_ObjectFuwenRight;
}

void FightRunes::BeforeTurn(int warId, std::vector<std::string>& lines)
{
    // Kept for Observe, which writes firings outside this call and needs the counter for their
    // lines.
    m_WarId = warId;
    if (m_Seconds > 0.0f)
    {
        // As the battle manager's frames do: the turn waits while a due rune fires, a frame at a time.
        for (int frame = 0; frame < kMostTriggerFrames; ++frame)
        {
            // Fetched anew each frame, since a frame can end the battle and take the manager with
            // it.
            Ref<ZemmoManager> battle = ZemmoManager::_instance;
            if (battle.Get() == nullptr || battle->RunesLetTurnRun(warId))
                break;
            PlayerFrame(lines);
        }
        Observe(lines);
        return;
    }
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    while (battle.Get() != nullptr && battle->m_fuwenlist->Count() > 0)
    {
        // The first rune due later ends the pass, so the queue has to be in order of ID_war. With
        // warId 3, runes due at 2 and 3 fire and one due at 5 stays with all that follow it.
        Ref<FuwenSkill> head = battle->m_fuwenlist->Get(0);
        if (head.Get() != nullptr && head->ID_war > warId)
            return;
        // Taken off before it is triggered, so the loop moves on even when the entry is null, its
        // cell is gone or its trigger never ends.
        battle->m_fuwenlist->RemoveAt(0);
        Ref<FuwenCell> cell = head.Get() != nullptr ? Ref<FuwenCell>(head->fuwencell) : Ref<FuwenCell>();
        if (head.Get() == nullptr || !Alive(cell.Get()))
            continue;
        for (int frame = 0; frame < kMostTriggerFrames && !head->Is_usbEnd; ++frame)
        {
            RunFrame();
            // Checked again after the frame, which may have destroyed the cell.
            if (Alive(cell.Get()))
                cell->triggerRune(head);
        }
        // The effect's arrivals deal the hits; a fallen hero's rune dealt them without one.
        if (head->effectStarted)
            for (int32_t i = 0; i < head->listhurt->Count(); ++i)
                head->OnAttack(i);
        // Built after the hits are dealt, so the life shown is what each hero has left. Heroes
        // that are gone are passed over.
        std::ostringstream line;
        line << "fire " << head->runeId << " on " << cell->TeamID << ":" << cell->ID << " at " << warId << " |";
        for (int32_t i = 0; i < head->listhurt->Count(); ++i)
        {
            Ref<FuwenSkill::Hurtlist> hit = head->listhurt->Get(i);
            Ref<ZemmoHero> hero = hit->hero;
            if (Alive(hero.Get()))
                line << " " << hero->TeamID << ":" << hero->m_pos_ID << " life " << hero->Cur_lift;
        }
        if (head->listhurt->Count() == 0)
            line << " no hits";
        lines.push_back(line.str());
        // The firing may have ended the battle, and the loop's condition tests this fresh value.
        battle = ZemmoManager::_instance;
    }
}

void FightRunes::AfterAction(int actions, MainWarManager* bouts, std::vector<std::string>& lines)
{
    if (m_Seconds > 0.0f)
    {
        // The battle manager has moved the refill countdown; the action's seconds pass in frames.
        Observe(lines);
        // Rounding keeps a quotient that falls just under a whole number from losing a frame: 1.5
        // seconds at 0.05 are 30 frames. Times too short for one frame still get one, as 0.01
        // rounds to 0 and is raised to 1.
        const int frames = std::max(int(std::lround(m_Seconds / kRuneFrame)), 1);
        for (int frame = 0; frame < frames && ZemmoManager::_instance.Get() != nullptr; ++frame)
            PlayerFrame(lines);
        return;
    }
    // Each side's countdown runs while one of its bars has room; at its end one card is dealt.
    for (int side = 1; side <= 2; ++side)
    {
        Ref<MFuwen> state = Runes(side);
        Ref<WarMainUI> screen = Screen(side);
        // With both bars full the countdown stands still and goes on from the same value once a
        // card has been played. Cards are counted one by one, merged or not.
        if (screen->m_ObjectFuwenLeft->Count() >= state->m_Nfuwen && screen->m_ObjectFuwenRight->Count() >= state->m_Nfuwen)
            continue;
        // The value before the step decides: 2 only counts down, 1 deals now.
        const int before = state->m_luenhuishu;
        state->m_luenhuishu -= 1;
        if (before > 1)
            continue;
        Deal(side, false, lines);
        state->m_luenhuishu = state->N_luenghuigeshu;
    }
    // Runs after the refill, so a card index counts cards dealt in this same step. Placements due
    // together are played in script order, and each shifts the bar: once a lone card 0 is played,
    // the former card 1 answers to index 0.
    for (const Placement& placement : m_Placements)
        if (placement.after == actions)
            Place(placement, bouts, lines);
}

void FightRunes::Place(const Placement& placement, MainWarManager* bouts, std::vector<std::string>& lines)
{
    Ref<WarMainUI> screen = Screen(placement.side);
    ListOf<WarFuwenBase> bar = placement.rightBar ? screen->m_ObjectFuwenRight : screen->m_ObjectFuwenLeft;
    const int team = TeamOfBar(placement.side, placement.rightBar);
    const std::string what = "place " + std::to_string(placement.side) + " " + BarName(placement.rightBar) + " card " +
                             std::to_string(placement.card) + " on " + std::to_string(team) + ":" + std::to_string(placement.cell);
    // An index past the end is reported and skipped, and the battle goes on.
    if (placement.card >= bar->Count())
    {
        lines.push_back(what + " skipped: the bar holds " + std::to_string(bar->Count()) + " cards");
        return;
    }
    Ref<FuwenCell> cell = CellOf(team, placement.cell);
    if (!Alive(cell.Get()) || !cell->GetCell())
    {
        lines.push_back(what + " skipped: no living hero free for a rune there; the card is kept");
        return;
    }
    // The card's merged group is played as one rune; a card on its own as its own.
    Ref<WarFuwenBase> card = bar->Get(placement.card);
    const bool grouped = card->m_ObjectFuwen2->Count() >= 2;
    // A merged group plays the rune it has grown into, a lone card its own id, the same choice
    // BarText shows.
    const uint32_t rune = grouped ? card->Useid : card->id;
    // The cards are collected first, because the group's list belongs to card, which may itself be
    // among those destroyed below.
    auto played = New<tavrec::vm::corlib::List<Ref<WarFuwenBase>>>();
    if (grouped)
        for (int32_t i = 0; i < card->m_ObjectFuwen2->Count(); ++i)
            played->Add(card->m_ObjectFuwen2->Get(i));
    else
        played->Add(card);
    for (int32_t i = 0; i < played->Count(); ++i)
    {
        Ref<WarFuwenBase> item = played->Get(i);
        // Off the bar before it is destroyed, since Merge and BarText read each item left there.
        // m_Made still holds the card's object, so a user of Made() must expect entries that are
        // already destroyed.
        bar->Remove(item);
        engine::Object::DestroyImmediate(item->get_gameObject().Get());
    }
    lines.push_back(what + ": rune " + std::to_string(rune) + " of " + std::to_string(played->Count()) + " cards");

    // The round system leaves its result in bouts->rune, so the record has to be read straight
    // after this call, before another rune is run.
    bouts->RuneRuning(int32_t(rune), cell->hero, placement.side);
    Ref<ClreRune> record = bouts->rune;
    lines.push_back(RuneLine(record));
    m_Played.push_back({placement.after, RuneRecordJson(record)});
    // Taking cards out can bring equal ones side by side, so the bars are merged and written
    // again.
    Merge(placement.side, lines);
}

FightRunes::~FightRunes()
{
    // The fight may have destroyed the object already, hence the test.
    if (Alive(m_AutoPlay.Get()))
        m_AutoPlay->SetAIplay(false);
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local.Get() != nullptr)
        local->m_IaAIplay = false;
    if (Ref<gamebattle::WarFuwenMove> drag = gamebattle::WarFuwenMove::_inst.Get(); Alive(drag.Get()))
        engine::Object::DestroyImmediate(drag->get_gameObject().Get());
    // The static handle outlives this battle; cleared, it cannot lead the next one in the same
    // process to a destroyed object.
    gamebattle::WarFuwenMove::_inst = nullptr;
}

void FightRunes::SetUpPlayers(const nlohmann::json& runes)
{
    // The battle clock's first frames stand still or step short (and a clock kept from an earlier
    // battle steps from its last frame): it is brought to whole frames before the players start, so
    // that every battle, in any process, plays to the same times.
    for (int frame = 0; frame < kSettlingFrames && std::fabs(gamebattle::GameTime::get_deltaTime() - kRuneFrame) > 1e-6f; ++frame)
        RunFrame();
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    m_LeftScreen->Is_showFuwen = true;
    // The right side's runes go to its player below, while these wait for OpeningDeal to pass them
    // to the rune share.
    m_LeftRuneIds = RunesOf(runes.contains("left") ? runes["left"] : nlohmann::json());
    // The tool merges the bars after each change itself, so that each merge is a line.
    m_Board->set_enabled(false);

    auto manager = New<engine::GameObject>(tavrec::vm::String::New("battle manager"));
    m_Made.push_back(manager.Get());
    m_Field = engine::ComponentAs<gamebattle::ZemmoRuneField>(manager->AddComponent(engine::TypeObjectOf<gamebattle::ZemmoRuneField>()).Get());
    battle->runefield = Ref<gamebattle::ZemmoRuneField>(m_Field);
    m_Field->SetRunePlayer(2, true, RunesOf(runes.contains("right") ? runes["right"] : nlohmann::json()));

    auto autoPlay = New<engine::GameObject>(tavrec::vm::String::New("auto battle"));
    m_Made.push_back(autoPlay.Get());
    m_AutoPlay = engine::ComponentAs<gamebattle::CRunebaseAI>(autoPlay->AddComponent(engine::TypeObjectOf<gamebattle::CRunebaseAI>()).Get());
    // Comes last, when the screen, the board and the rune share are in place for auto battle to
    // act on. The destructor switches it off again.
    m_AutoPlay->SetAIplay(true);
}

void FightRunes::PlayerFrame(std::vector<std::string>& lines)
{
    // Observing after each single frame keeps the lines in the order things happened, to within
    // one frame.
    RunFrame();
    Observe(lines);
}

void FightRunes::Observe(std::vector<std::string>& lines)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return;
    // Spent items leave the bars as the battle screen takes them off.
    bool spent = false;
    // Only the left screen is walked: in this mode the right side's cards are the computer
    // player's hands. The index runs backwards so that RemoveAt does not make the loop skip the
    // next item.
    for (ListOf<WarFuwenBase> bar : {m_LeftScreen->m_ObjectFuwenLeft, m_LeftScreen->m_ObjectFuwenRight})
        for (int32_t i = bar->Count() - 1; i >= 0; --i)
            if (!Alive(bar->Get(i).Get()))
            {
                bar->RemoveAt(i);
                spent = true;
            }
    // TakeDealt merges by itself when it dealt something. The extra merge is for the case where
    // items only left, so one change does not write the bars twice.
    if (!TakeDealt(1, lines) && spent)
        Merge(1, lines);
    battle->UPdataFuwen = false;

    for (int32_t i = 0; i < battle->m_fuwenlist->Count(); ++i)
        if (FuwenSkill* skill = battle->m_fuwenlist->Get(i).Get();
            skill != nullptr && std::find(m_Placed.begin(), m_Placed.end(), skill) == m_Placed.end())
        {
            // A skill stays in the queue over many frames, so those already written are remembered
            // and each gets one place line.
            m_Placed.push_back(skill);
            PlacedLines(skill, lines);
        }
    // m_FiredSeen is a position in m_fired and moves only forward, so this counts on new entries
    // being added at the end.
    if (Alive(m_Field.Get()))
        for (; m_FiredSeen < size_t(m_Field->m_fired->Count()); ++m_FiredSeen)
            if (FuwenSkill* fired = m_Field->m_fired->Get(int32_t(m_FiredSeen)).Get();
                fired != nullptr && std::find(m_FiredPending.begin(), m_FiredPending.end(), fired) == m_FiredPending.end())
                m_FiredPending.push_back(fired);
    // A fired rune waits here until its trigger has ended, often some frames after it was listed,
    // because only then can its hits be dealt and written.
    for (auto at = m_FiredPending.begin(); at != m_FiredPending.end();)
        if ((*at)->Is_usbEnd)
        {
            // The counter is the one last given to BeforeTurn, also for a rune that ends in the
            // frames after the action.
            FiredLine(*at, m_WarId, lines);
            at = m_FiredPending.erase(at);
        }
        else
            ++at;

    if (std::string hands = HandsText(); hands != m_Hands)
    {
        // Remembered even when empty, so hands that vanish and come back are written again though
        // their cards are the same.
        m_Hands = hands;
        if (!hands.empty())
            lines.push_back(hands);
    }
}

std::string FightRunes::HandsText() const
{
    Ref<gamebattle::CRuneEnemyAI> player =
        Alive(m_Field.Get()) ? Ref<gamebattle::CRuneEnemyAI>(m_Field->cruneEnemyAI) : Ref<gamebattle::CRuneEnemyAI>();
    if (!Alive(player.Get()))
        return "";
    std::ostringstream text;
    // The 2 is the computer player's side. Cards 101 and 104 on the left and none on the right
    // read "hands 2 left 101 104 right". With the rune share or the player gone the text is empty.
    text << "hands 2";
    for (bool right : {false, true})
    {
        ListOf<gamebattle::CRuneEnemyAI::Enemfuwen> hand = right ? player->m_EnemfuwenR : player->m_EnemfuwenL;
        text << " " << BarName(right);
        for (int32_t i = 0; i < hand->Count(); ++i)
            text << " " << hand->Get(i)->m_fuwenID;
    }
    return text.str();
}

void FightRunes::PlacedLines(FuwenSkill* skill, std::vector<std::string>& lines)
{
    Ref<FuwenCell> cell = skill->fuwencell;
    // A skill whose cell is gone gets no line, and no second try either, as Observe has already
    // marked it as written.
    if (!Alive(cell.Get()))
        return;
    // The own side's slot holds the local player's runes, the other's those of the computer's player.
    const int side = cell->P_fuwenskillOne.Get() == skill ? 1 : 2;
    std::ostringstream line;
    line << "place " << side << " on " << cell->TeamID << ":" << cell->ID << ": rune " << skill->runeId << " at " << skill->ID_war
         << " | hits";
    if (skill->listhurt->Count() == 0)
        line << " -";
    for (int32_t i = 0; i < skill->listhurt->Count(); ++i)
    {
        Ref<FuwenSkill::Hurtlist> hit = skill->listhurt->Get(i);
        Ref<ZemmoHero> hero = hit->hero;
        line << (i > 0 ? "," : "") << " ";
        if (hero.Get() != nullptr)
            line << hero->TeamID << ":" << hero->m_pos_ID;
        // A hit without a hero still shows its hurt, only the target is left out, so the number of
        // entries matches the skill's list.
        line << " hurt " << hit->hurt;
    }
    line << " | buffs";
    if (skill->Buffhurt1->Count() == 0)
        line << " -";
    for (int32_t i = 0; i < skill->Buffhurt1->Count(); ++i)
    {
        Ref<FuwenSkill::bufflist> laid = skill->Buffhurt1->Get(i);
        Ref<ZemmoHero> hero = laid->hero;
        line << (i > 0 ? "," : "") << " " << laid->buff->id;
        if (hero.Get() != nullptr)
            line << "@" << hero->TeamID << ":" << hero->m_pos_ID;
        line << "=" << laid->buff->buffdata;
    }
    lines.push_back(line.str());
}

void FightRunes::FiredLine(FuwenSkill* skill, int warId, std::vector<std::string>& lines)
{
    // The effect's arrivals deal the hits; a fallen hero's rune dealt them without one.
    if (skill->effectStarted)
        for (int32_t i = 0; i < skill->listhurt->Count(); ++i)
            skill->OnAttack(i);
    // Read after the hits above, which must come first for the lives in the line to include them.
    // The cell may be gone by now, and the firing is written all the same.
    Ref<FuwenCell> cell = skill->fuwencell;
    std::ostringstream line;
    line << "fire " << skill->runeId << " on ";
    if (Alive(cell.Get()))
        line << cell->TeamID << ":" << cell->ID;
    else
        line << "a cell that is gone";
    line << " at " << warId << " |";
    for (int32_t i = 0; i < skill->listhurt->Count(); ++i)
        if (Ref<ZemmoHero> hero = skill->listhurt->Get(i)->hero; Alive(hero.Get()))
            line << " " << hero->TeamID << ":" << hero->m_pos_ID << " life " << hero->Cur_lift;
    if (skill->listhurt->Count() == 0)
        line << " no hits";
    lines.push_back(line.str());
}
}
