/*
 * Replays a client's reported records onto the live battle and stops at the first fault, whose
 * text becomes the verdict's reason. VerifyReport checks the report's shape and gives each record
 * in turn to Replay, which turns the JSON into protocol messages, judges them against the field as
 * it stands, and only then hands them to the battle. Every later record is therefore judged
 * against what the earlier ones left. After the last record, the result, stars and end snapshot
 * are compared with that field. The field is the one behind ZemmoManager::_instance, so the Fight
 * must be set up first, and its teams are changed by the replay.
 */
#include "tests/Game/Battle/Tool/Verify.h"

#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/HitTalentBuffs.h"
#include "Game/Battle/Rules/HurtRange.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/RuneCell.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Game/Msg/Classes/WarData.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace battletool
{
namespace
{
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using tavrec::vm::New;
// The script runtime's list of references, the form in which the messages carry their hits, cells
// and buffs.
template <typename T>
using RecordList = tavrec::vm::corlib::List<Ref<T>>;

// A field of the protocol's JSON: absent reads as 0 (the protocol leaves zeros out); any other
// kind than an integer is no report.
std::optional<int32_t> Field(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return 0;
    // Only whole numbers pass: 5 is read, while 5.0, "5" and true give nullopt and make the caller
    // refuse the record.
    if (!found->is_number_integer())
        return std::nullopt;
    return found->get<int32_t>();
}

// Gives the array under the key, or an empty one when it is absent or of another kind, so callers
// can loop without a check. Unlike a wrong field, a wrong list is no fault here. The reference
// points into the object given, so it is good only while that object lives.
const nlohmann::json& List(const nlohmann::json& object, const char* key)
{
    // Static because a reference to it is returned; a local array would be gone by the time the
    // caller loops.
    static const nlohmann::json none = nlohmann::json::array();
    auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : none;
}

// Reads every named integer field of the object, each into its slot; false when one is no integer.
bool Fields(const nlohmann::json& object, std::initializer_list<std::pair<const char*, int32_t*>> slots)
{
    // Looking up a key in a JSON value that is no object finds nothing, so without this test a 5
    // or a [] in a list would read as a record full of zeros.
    if (!object.is_object())
        return false;
    for (auto [key, slot] : slots)
    {
        // Slots are filled in order and the first bad field stops the loop, leaving the later ones
        // unset. Callers leave their variables uninitialised and may read them only after true.
        std::optional<int32_t> value = Field(object, key);
        if (!value)
            return false;
        *slot = *value;
    }
    return true;
}

// Builds the action message, or returns null when a field of it or of one of its hits is no
// integer. Ranges and meaning are not looked at here; Action judges them against the field.
Ref<msg::WarALG> ActionMessage(const nlohmann::json& object)
{
    int32_t id, flow, rounds, mode, type, team, cell, time, fury;
    if (!Fields(object, {{"IdWar", &id}, {"FlowId", &flow}, {"Rounds", &rounds}, {"WarMod", &mode}, {"WarType", &type},
                         {"Team", &team}, {"PosCell", &cell}, {"GTime", &time}, {"Fury", &fury}}))
        return nullptr;
    auto action = New<msg::WarALG>();
    action->set_IdWar(id);
    action->set_FlowId(flow);
    action->set_Rounds(rounds);
    action->set_WarMod(mode);
    action->set_WarType(type);
    action->set_Team(team);
    action->set_PosCell(cell);
    action->set_GTime(time);
    action->set_Fury(fury);
    auto hits = New<RecordList<msg::WarData>>();
    // Without "Wardata" the action gets an empty list and counts as one that hits nobody. A single
    // unreadable hit voids the whole action.
    for (const nlohmann::json& each : List(object, "Wardata"))
    {
        int32_t hitTeam, hitCell, kind, hurt, drains, rebound, hitFury;
        if (!Fields(each, {{"Team", &hitTeam}, {"PosCell", &hitCell}, {"Hurttype", &kind}, {"Hurt", &hurt}, {"Drains", &drains},
                           {"Hurtrebound", &rebound}, {"Fury", &hitFury}}))
            return nullptr;
        // Only these seven numbers are taken over from the report. The buffs of a hit are added
        // later by LayTalentBuffs.
        auto hit = New<msg::WarData>();
        hit->set_Team(hitTeam);
        hit->set_PosCell(hitCell);
        hit->set_Hurttype(kind);
        hit->set_Hurt(hurt);
        hit->set_Drains(drains);
        hit->set_Hurtrebound(rebound);
        hit->set_Fury(hitFury);
        hits->Add(hit);
    }
    action->set_Wardata(hits);
    return action;
}

// Builds the rune message under the same contract as ActionMessage: null when any number in it, in
// its struck cells or in its buffs is no integer.
Ref<msg::ClreRune> RuneMessage(const nlohmann::json& object)
{
    int32_t id, team, cell, war, account, serverlr;
    if (!Fields(object, {{"Id", &id}, {"Team", &team}, {"PosCell", &cell}, {"IdWar", &war}, {"Account", &account}, {"Serverlr", &serverlr}}))
        return nullptr;
    auto rune = New<msg::ClreRune>();
    rune->set_Id(id);
    rune->set_Team(team);
    rune->set_PosCell(cell);
    rune->set_IdWar(war);
    rune->set_Account(account);
    rune->set_Serverlr(serverlr);
    auto cells = New<RecordList<msg::RuneCell>>();
    for (const nlohmann::json& each : List(object, "Skill"))
    {
        int32_t at, hurt, side;
        if (!Fields(each, {{"PosCell", &at}, {"Hurt", &hurt}, {"Team", &side}}))
            return nullptr;
        auto hit = New<msg::RuneCell>();
        hit->set_PosCell(at);
        hit->set_Hurt(hurt);
        hit->set_Team(side);
        cells->Add(hit);
    }
    rune->set_Skill(cells);
    auto buffs = New<RecordList<msg::BuffData>>();
    for (const nlohmann::json& each : List(object, "Buffdata"))
    {
        int32_t at, side, num, buffId, data;
        if (!Fields(each, {{"PosCell", &at}, {"Team", &side}, {"BuffNum", &num}, {"Id", &buffId}, {"Buffdata", &data}}))
            return nullptr;
        auto buff = New<msg::BuffData>();
        buff->set_PosCell(at);
        buff->set_Team(side);
        buff->set_BuffNum(num);
        buff->set_Id(buffId);
        buff->set_Buffdata(data);
        // The buff's text is optional: absent or not a string, it is simply not set, and the rune
        // is still read.
        if (auto text = each.find("StruData"); text != each.end() && text->is_string())
            buff->set_StruData(tavrec::vm::String::New(text->get<std::string>().c_str()));
        buffs->Add(buff);
    }
    rune->set_Buffdata(buffs);
    return rune;
}

// Names a cell for the messages as "team:cell"; team 2, cell 5 gives "2:5".
std::string Place(int32_t team, int32_t cell)
{
    return std::to_string(team) + ":" + std::to_string(cell);
}

// The team number comes straight from the report, so anything but 1 or 2 gives null here and never
// reaches OfSide. A hero returned is not thereby alive; callers that need that ask Living too.
Ref<ZemmoHero> HeroAt(int32_t team, int32_t cell)
{
    Ref<ZemmoTeam> side = team == 1 || team == 2 ? ZemmoTeam::OfSide(team) : Ref<ZemmoTeam>();
    return side.Get() != nullptr ? side->Find(cell) : Ref<ZemmoHero>();
}

// The order matters: the reference is tested for null, then the engine's own test of the object
// must pass, and only then is its life read. A life of 0 or less is fallen.
bool Living(Ref<ZemmoHero> hero)
{
    return hero.Get() != nullptr && ovrinengine::Object::op_Implicit(hero) && hero->Cur_lift >= 1;
}

// The walk of the reported records over the field, the first fault found.
class Replay
{
public:
    // Must be built before the first record is played: it takes the ring the turns start from and
    // counts the left side's heroes at full strength, which End needs for the stars. The runes
    // stay the fight's, so the fight must outlive the replay.
    Replay(Ref<ZemmoManager> battle, Fight& fight) : m_Runes(fight.Runes())
    {
        m_Ring = battle->Heroring.Get();
        m_Heroes = battle->ZemmoTeamLeft.Get() != nullptr ? battle->ZemmoTeamLeft->HeroCount() : 0;
    }

    // Returns an empty string when the record fits, else the fault. A record holding both parts
    // plays its action first, so its rune is judged with that action already counted and on the
    // field it left.
    std::string Record(size_t index, const nlohmann::json& record)
    {
        // The index counts from 0 and the message from 1: index 0 is "record 1".
        const std::string at = "record " + std::to_string(index + 1) + ": ";
        if (!record.is_object() || (!record.contains("Waralg") && !record.contains("Rune")))
            return at + "holds neither an action nor a rune";
        // The flag was set by an earlier record, so the one that ends the battle is itself
        // accepted and the next is refused.
        if (m_Ended)
            return at + "comes after the end of the battle (action " + std::to_string(m_Actions) + " ended it)";
        if (record.contains("Waralg"))
        {
            Ref<msg::WarALG> action = ActionMessage(record["Waralg"]);
            if (action.Get() == nullptr)
                return at + "the action is not the protocol's record";
            if (std::string fault = Action(action); !fault.empty())
                return at + fault;
        }
        if (record.contains("Rune"))
        {
            Ref<msg::ClreRune> rune = RuneMessage(record["Rune"]);
            if (rune.Get() == nullptr)
                return at + "the rune is not the protocol's record";
            if (std::string fault = Rune(rune); !fault.empty())
                return at + fault;
        }
        // Due runes fire before the outcome is asked for, so what they do to the teams counts in
        // deciding whether this record ended the battle.
        FireDueRunes();
        m_Ended = Decided();
        return {};
    }

    // The report's result, stars and end snapshot against the field the records left.
    std::string End(const nlohmann::json& report, std::string& accepted)
    {
        // A missing result reads as 0 and is refused with the other values that are neither 1 nor
        // 2. A missing score reads as 0 stars.
        std::optional<int32_t> result = Field(report, "Result"), score = Field(report, "Score");
        if (!result || !score || (*result != 1 && *result != 2))
            return "the result is not 1 (won) or 2 (lost)";
        // A win needs both halves: the right side down and the left still standing. When both
        // sides have fallen, the left has not won.
        const bool won = !HasLiving(2) && HasLiving(1);
        if (*result == 1 && !won)
            return "the reported win does not follow: " +
                   std::string(HasLiving(2) ? "the right side still stands" : "the left side fell too");
        if (*result == 2 && won)
            return "the reported loss does not follow: the records give the left side the win";
        // A win earns at least 1 star. With 5 heroes at the start, OnDeatHero() giving 5 makes 5 -
        // 5 + 3 = 3 stars, 4 makes 2, and 2 makes 0, which is raised to 1. The reported score is
        // compared for a win only.
        const int32_t stars = won ? std::max(battle()->OnDeatHero() - m_Heroes + 3, 1) : 0;
        if (won && *score != stars)
            return "the reported " + std::to_string(*score) + " stars do not follow: the records give " + std::to_string(stars);
        // The snapshot is optional; without it the result and the stars decide.
        if (report.contains("Enddata"))
            if (std::string fault = Snapshot(report["Enddata"]); !fault.empty())
                return fault;
        // Written only once everything agrees, as in "won with 3 stars after 12 actions". The
        // empty string returned below is what tells the caller the report holds.
        accepted = (won ? "won with " + std::to_string(stars) + " stars" : std::string("lost")) + " after " +
                   std::to_string(m_Actions) + " actions";
        return {};
    }

private:
    // Read afresh at each call, not kept, because Decided and Action test whether the manager is
    // still there after the battle has been driven.
    Ref<ZemmoManager> battle() const { return ZemmoManager::_instance; }

    // A side stands while its leader, or without one any of its heroes, lives (the game's own rule).
    static bool HasLiving(int32_t side)
    {
        // A side with no team counts as fallen.
        Ref<ZemmoTeam> team = ZemmoTeam::OfSide(side);
        return team.Get() != nullptr && !team->OnIsFail();
    }

    // After a record: a fallen wave with another to come brings it in (the ring built afresh, as
    // the shown battle does); true once the battle is over.
    bool Decided()
    {
        // With the manager gone there is nothing left to replay onto, so the battle counts as
        // over.
        Ref<ZemmoManager> battle = this->battle();
        if (battle.Get() == nullptr)
            return true;
        if (!battle->OnWinfail())
            return false;
        // Only the value 2 leads on to another wave; with any other the battle ends here.
        if (battle->FXServer != 2)
            return true;
        // The ring is taken again only after these calls have rebuilt it; turns read from the old
        // one would not match the new wave. The round starts over at 0, but m_Actions does not, so
        // action numbers run on from wave to wave.
        battle->OnButtonJixv();
        battle->Onreset();
        battle->warstate = ZemmoManager::War;
        m_Ring = battle->Heroring.Get();
        m_Round = 0;
        return false;
    }

    // Checks the action against the turn order, round, rage and hurt ranges, then plays it. All of
    // these checks come before the battle receives the action, so one refused by them changes no
    // hero. The ring has already stepped on by then, which does not matter because a fault ends
    // the replay.
    std::string Action(Ref<msg::WarALG> action)
    {
        const int32_t id = action->get_IdWar();
        const std::string named = "action " + std::to_string(id) + " of " + Place(action->get_Team(), action->get_PosCell());
        // Actions are numbered from 1 without gaps or repeats: after action 7 only 8 is taken, not
        // 7 again and not 9.
        if (id != m_Actions + 1)
            return named + " is out of order: action " + std::to_string(m_Actions + 1) + " comes next";
        if (m_Ring.Get() == nullptr)
            return named + ": the battle has no turn ring";
        // NextNode moves the ring on, so it is called exactly once per action.
        Ref<gamebattle::Cringnode> ring(m_Ring.Get());
        Ref<gamebattle::Cringnode::Node> node = ring->NextNode();
        Ref<ZemmoHero> next = node.Get() != nullptr ? Ref<ZemmoHero>(node->hero) : Ref<ZemmoHero>();
        // Landing on the first node opens a new round. A ring of three that begins at its first
        // node gives round 1 for actions 1 to 3 and round 2 at action 4.
        if (node.Get() != nullptr && node.Get() == ring->FirstNode().Get())
            ++m_Round;
        Ref<ZemmoHero> acting = HeroAt(action->get_Team(), action->get_PosCell());
        if (!Living(acting))
            return named + ": no living hero there";
        // Compares the objects themselves, not their cells. The acting hero was found living just
        // above, so two null references can't pass as a match.
        if (next.Get() != acting.Get())
            return named + ": the turn ring's next is " + (next.Get() != nullptr ? Place(next->TeamID, int32_t(next->m_pos_ID)) : "nobody");
        if (action->get_Rounds() != m_Round)
            return named + " says round " + std::to_string(action->get_Rounds()) + ", the ring is in round " + std::to_string(m_Round);
        const int32_t kind = action->get_WarType();
        if (kind < 0 || kind > 2)
            return named + " is of no kind of action (" + std::to_string(kind) + ")";
        // Kind 2 is the skill and needs at least 100 rage, read before the action is played: 99 is
        // refused, 100 passes. The other kinds are weighed with zemmoatpugong.
        Ref<gamebattle::ZemmoAtSkill> skill = kind == 2 ? acting->zemmoatskill : acting->zemmoatpugong;
        if (kind == 2 && acting->m_fury < 100)
            return named + " plays its skill on " + std::to_string(acting->m_fury) + " rage";
        auto hits = action->get_Wardata();
        for (int32_t i = 0; hits.Get() != nullptr && i < hits->Count(); ++i)
        {
            Ref<msg::WarData> hit = hits->Get(i);
            // The struck hero has only to be there; unlike the acting one, it is not asked to be
            // alive.
            Ref<ZemmoHero> struck = HeroAt(hit->get_Team(), hit->get_PosCell());
            const std::string on = named + " on " + Place(hit->get_Team(), hit->get_PosCell());
            if (struck.Get() == nullptr)
                return on + ": no hero there";
            // Talents that fire on a hit (the attacker's, the struck hero's) change its hurt
            // beyond the rules' range: a hit by or on a hero with one is not judged. The buffs on
            // the field are the fight's own, and the range counts them.
            Ref<gamebattle::CGiftMessages> talents = acting->GiftMessages, struckTalents = struck->GiftMessages;
            const bool talented = (talents.Get() != nullptr && talents->GiftAttack->Count() > 0) ||
                                  (struckTalents.Get() != nullptr && struckTalents->GiftbeiAttack->Count() > 0);
            // Both bounds belong to the range: for 90 to 110, a hurt of 110 passes and 111 is
            // refused. Kind 0, and hits for which HurtRangeOf gives no range, are not weighed.
            // Each hit is weighed against the field before any hit of this action lands.
            gamebattle::HurtRange range;
            if (kind != 0 && !talented && gamebattle::HurtRangeOf(acting, skill, struck, hit->get_Hurttype(), range) &&
                (hit->get_Hurt() < range.least || hit->get_Hurt() > range.most))
                return on + ": hurt " + std::to_string(hit->get_Hurt()) + " is outside " + std::to_string(range.least) + " to " +
                       std::to_string(range.most) + " for kind " + std::to_string(hit->get_Hurttype());
        }
        // Has to come before the battle receives the action, since the buffs travel inside the
        // message's hits.
        LayTalentBuffs(acting, kind, hits);
        battle()->ReceiveServerInternetWaralg(action, nullptr);
        // The battle returns no verdict of its own here; that it took the action shows in ID_war
        // now being this action's number.
        Ref<ZemmoManager> battle = this->battle();
        if (battle.Get() == nullptr || battle->ID_war != id)
            return named + " was refused by the battle (see the log)";
        // The client fought the battle on its screen: its heroes' buffs last their rounds, each
        // counted down at the end of its caster's attack.
        PlayShownAction(HeroAt(action->get_Team(), action->get_PosCell()));
        // Counted only once played, so Rune and FireDueRunes, which run afterwards, see this
        // action as the current one.
        ++m_Actions;
        return {};
    }

    // The record leaves out the buffs the hits' talents laid: laid again on each hit, from the field
    // before the action, as the client's computing laid them.
    static void LayTalentBuffs(Ref<ZemmoHero> acting, int32_t kind, Ref<RecordList<msg::WarData>> hits)
    {
        acting->IsSkillAt = kind == 2;
        for (int32_t i = 0; hits.Get() != nullptr && i < hits->Count(); ++i)
        {
            Ref<msg::WarData> hit = hits->Get(i);
            // The battle's own hit record, not the message of the same name: the reported hit is
            // copied into it, the talents put their buffs in its buffData, and these are then
            // turned back into messages.
            auto laid = New<gamebattle::WarData>();
            laid->Team = hit->get_Team();
            laid->Pos_cell = hit->get_PosCell();
            laid->hurttype = hit->get_Hurttype();
            laid->hurt = hit->get_Hurt();
            gamebattle::LayHitTalentBuffs(acting->GiftMessages, laid);
            // Buffs are appended to the hit's own list if it has one; a new list is made only when
            // there is none.
            auto buffs = hit->get_Buffdata().Get() != nullptr ? hit->get_Buffdata() : New<RecordList<msg::BuffData>>();
            for (int32_t b = 0; b < laid->buffData->Count(); ++b)
                buffs->Add(gamebattle::battlemessages::BuffMessage(laid->buffData->Get(b)));
            hit->set_Buffdata(buffs);
        }
    }

    // A rune lands on a living hero and takes effect at the next action (or the one under way), and
    // each of its hits deals what the rune's formula gives for the two teams as they stand.
    std::string Rune(Ref<msg::ClreRune> rune)
    {
        const std::string named = "rune " + std::to_string(rune->get_Id()) + " on " + Place(rune->get_Team(), rune->get_PosCell());
        Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(uint32_t(rune->get_Id()));
        // The row must also carry the very id asked for; a row with another id counts as no such
        // rune.
        if (row.Get() == nullptr || row->runeId != uint32_t(rune->get_Id()))
            return named + ": the tables hold no such rune";
        Ref<ZemmoHero> hero = HeroAt(rune->get_Team(), rune->get_PosCell());
        if (!Living(hero))
            return named + ": no living hero there";
        // With 6 actions played, a rune may name action 6 or 7; 5 comes too late and 8 too early.
        if (rune->get_IdWar() != m_Actions && rune->get_IdWar() != m_Actions + 1)
            return named + " takes effect at action " + std::to_string(rune->get_IdWar()) + ", the battle is at action " +
                   std::to_string(m_Actions);
        Ref<gamebattle::MainWarManager> bouts = battle()->mainwar;
        Ref<gamebattle::CALGSKILL> rules = bouts.Get() != nullptr ? Ref<gamebattle::CALGSKILL>(bouts->AlgSkill) : nullptr;
        if (rules.Get() == nullptr)
            return named + ": the battle has no rules to weigh it by";
        // The rune's hero is set on the rules before they compute. The hurt is worked out once,
        // before the battle receives the rune, and every hit must equal it exactly; there is no
        // range as for an action's hits.
        rules->F_hero = hero;
        const int32_t dealt = rules->HurtFuwenSkill(row);
        auto hits = rune->get_Skill();
        for (int32_t i = 0; hits.Get() != nullptr && i < hits->Count(); ++i)
        {
            Ref<msg::RuneCell> hit = hits->Get(i);
            const std::string on = named + " hits " + Place(hit->get_Team(), hit->get_PosCell());
            if (HeroAt(hit->get_Team(), hit->get_PosCell()).Get() == nullptr)
                return on + ": no hero there";
            if (hit->get_Hurt() != dealt)
                return on + " for " + std::to_string(hit->get_Hurt()) + ", the rune deals " + std::to_string(dealt);
        }
        battle()->ReceiveServerInternetRune(rune);
        return {};
    }

    // The runes due fire before the next turn, as in the fight.
    void FireDueRunes()
    {
        // BeforeTurn wants somewhere to put its lines; they are dropped, since only the verdict is
        // printed.
        std::vector<std::string> lines;
        if (m_Runes != nullptr && battle().Get() != nullptr)
            m_Runes->BeforeTurn(m_Actions, lines);
    }

    // Compares both ways: each hero on the field must have an entry with its exact life and rage,
    // and each entry must belong to a hero. Matched entries are removed, so whatever remains names
    // a cell where nobody is.
    std::string Snapshot(const nlohmann::json& end)
    {
        std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> reported;
        for (const nlohmann::json& each : List(end, "Hero"))
        {
            int32_t team, cell, life, rage;
            if (!Fields(each, {{"Team", &team}, {"Poscell", &cell}, {"Hp", &life}, {"Fufur", &rage}}))
                return "the end snapshot is not the protocol's record";
            // An emplace onto a taken key changes nothing and reports it, which is how a cell
            // named twice is caught.
            if (!reported.emplace(std::pair{team, cell}, std::pair{life, rage}).second)
                return "the end snapshot names " + Place(team, cell) + " twice";
        }
        // Each hero found in cells 1 to 9 of both sides is compared, whatever its life. An entry
        // for team 3 or cell 10 is never looked up, so it stays in the map and is refused below.
        for (int32_t side = 1; side <= 2; ++side)
            for (int32_t cell = 1; cell <= 9; ++cell)
                if (Ref<ZemmoHero> hero = HeroAt(side, cell); hero.Get() != nullptr)
                {
                    auto found = reported.find({side, cell});
                    if (found == reported.end())
                        return "the end snapshot leaves out " + Place(side, cell);
                    if (found->second != std::pair{hero->Cur_lift, hero->m_fury})
                        return "the end snapshot's " + Place(side, cell) + " has life " + std::to_string(found->second.first) +
                               " and rage " + std::to_string(found->second.second) + ", the records give " +
                               std::to_string(hero->Cur_lift) + " and " + std::to_string(hero->m_fury);
                    reported.erase(found);
                }
        // The map is ordered by team, then cell, so the lowest leftover is the one named.
        if (!reported.empty())
            return "the end snapshot names the empty " + Place(reported.begin()->first.first, reported.begin()->first.second);
        return {};
    }

    // A root, because the replay is a native object: it keeps the ring from being collected while
    // only this field may refer to it.
    tavrec::gc::Root<gamebattle::Cringnode> m_Ring;
    FightRunes* m_Runes;
    // The left side's heroes at the start, not those still standing.
    int32_t m_Heroes = 0;
    // Actions played so far over all waves, which is also the number of the last one accepted.
    int32_t m_Actions = 0;
    // 0 until the current ring first reaches its first node.
    int32_t m_Round = 0;
    bool m_Ended = false;
};
}

// The verdict's reason is the first fault, or the summary End wrote when there is none. An empty
// "records" list is well formed, and End then judges the untouched field.
Verdict VerifyReport(Fight& fight, const nlohmann::json& report)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return {false, "no battle to replay onto"};
    if (!report.is_object() || !report.contains("records") || !report["records"].is_array())
        return {false, "the report holds no \"records\" list"};
    // The records are played, not computed: the appliers and strikes change life and rage.
    battle->AIData = false;
    Replay replay(battle, fight);
    const nlohmann::json& records = report["records"];
    for (size_t i = 0; i < records.size(); ++i)
        if (std::string fault = replay.Record(i, records[i]); !fault.empty())
            return {false, fault};
    std::string accepted;
    if (std::string fault = replay.End(report, accepted); !fault.empty())
        return {false, fault};
    return {true, accepted};
}
}
