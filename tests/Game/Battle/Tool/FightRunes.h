#pragma once
// The runes of a headless battle, from the battle file's "runes" object:
//   {"tables": "<folder of RuneSkill.csv and HeroBuff.csv, relative to the file>", "mana": <int>,
//    "hand": <cards a bar holds; a negative one none>, "refill": <actions between refills>,
//    "left": [rune ids of side 1], "right": [rune ids of side 2],
//    "placements": [{"after": <actions done>, "side": 1|2, "bar": "left"|"right", "card": <index>,
//                    "cell": <1..9>}...],
//    "players": <seconds of battle time an action lasts> (instead of "placements")}
// Each side deals from decks of its own runes onto its two bars (a rune for its own team's cells on
// its left bar, for the other team's on its right bar), the board merges each bar after a deal, and a
// side's placement plays the card's merged group on the cell of the team its bar aims at, scripted
// until the rune players decide it. A placed rune goes through the round system's RuneRuning; the
// skill built from its record waits on its cell and fires, through the cell's trigger, before the
// turn after the one it takes effect at. Every deal, bar, chain, placement, rune record and firing
// is one line.
// With "players" the rune players play both sides as in a battle against the computer: the left
// side's bars by auto battle (CRunebaseAI dragging its items onto cells), the right side's hands by
// the computer's rune player (CRuneEnemyAI), both on the battle clock, which runs the given seconds
// after each action in game frames; the battle's rune share deals, refills and fires the runes. Each
// hand the computer's player holds is a line when it changes.

#include "Game/Battle/CRuneEnemyAI.tav.h"
#include "Game/Battle/CRunebaseAI.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace battletool
{
using tavrec::vm::Ref;

// A rune placed after the given number of actions, as the protocol's rune record carries it
// ("Id", "Team", "PosCell", "IdWar", "Skill", "Buffdata", "Account", "Serverlr").
struct PlayedRune
{
    int after;
    nlohmann::json record;
};

class FightRunes
{
public:
    struct Placement
    {
        int after, side, card, cell;
        bool rightBar;
    };

    FightRunes() = default;
    FightRunes(const FightRunes&) = delete;
    FightRunes& operator=(const FightRunes&) = delete;
    // Switches auto battle off again: the switch is the process's.
    ~FightRunes();

    // Reads the runes and their tables and binds a rune cell to every fighter; false with the reason.
    bool SetUp(const nlohmann::json& runes, const std::string& folder, std::string& error);
    // Both sides' opening deal, side 1 first.
    void OpeningDeal(std::vector<std::string>& lines);
    // Fires the runes due at the action counter, in queue order.
    void BeforeTurn(int warId, std::vector<std::string>& lines);
    // After an action: both sides' refill countdown, then the placements scripted after it.
    void AfterAction(int actions, gamebattle::MainWarManager* bouts, std::vector<std::string>& lines);
    // The runes the scripted placements played, in order.
    const std::vector<PlayedRune>& Played() const { return m_Played; }
    // The objects made for the runes (cells, cards, the board), for the fight to destroy.
    const tavrec::gc::ScannedVector<ovrinengine::Object*>& Made() const { return m_Made; }

private:
    Ref<gamebattle::MFuwen> Runes(int side) const;
    Ref<gamebattle::WarMainUI> Screen(int side) const;
    // Runs the battle manager's dealer for the side, then grows the dealt cards and merges the bars.
    void Deal(int side, bool opening, std::vector<std::string>& lines);
    void Merge(int side, std::vector<std::string>& lines);
    // The cards the dealer gave the side become items on its bars, which then merge; false when none
    // was dealt.
    bool TakeDealt(int side, std::vector<std::string>& lines);
    void Place(const Placement& placement, gamebattle::MainWarManager* bouts, std::vector<std::string>& lines);
    // The rune players' battle: the rune share, the computer's player on the right and auto battle
    // on the left, started over the sides' runes.
    void SetUpPlayers(const nlohmann::json& runes);
    // One game frame of the rune players' battle, and what it changed.
    void PlayerFrame(std::vector<std::string>& lines);
    // The battle screen's share: the cards dealt become bar items, the spent items leave the bars,
    // and the bars merge; the new placed runes, the fired runes and the computer's hands are lines.
    void Observe(std::vector<std::string>& lines);
    // A placed rune's lines, from the skill that waits on its cell.
    void PlacedLines(gamebattle::FuwenSkill* skill, std::vector<std::string>& lines);
    // A fired rune's hits dealt (headless, no effect arrives to deal them) and its line.
    void FiredLine(gamebattle::FuwenSkill* skill, int warId, std::vector<std::string>& lines);
    std::string HandsText() const;
    Ref<gamebattle::FuwenCell> CellOf(int team, int cell) const;

    tavrec::gc::Root<gamebattle::MFuwen> m_RightRunes;
    tavrec::gc::Root<gamebattle::WarMainUI> m_RightScreen;
    tavrec::gc::Root<gamebattle::WarMainUI> m_LeftScreen;
    tavrec::gc::Root<gamebattle::FuwenManager> m_Board;
    tavrec::gc::ScannedVector<ovrinengine::Object*> m_Made;
    std::vector<Placement> m_Placements;
    std::vector<PlayedRune> m_Played;
    // The most cards a bar holds; 0 deals none.
    int m_Hand = 0;
    // The rune players' battle: seconds of battle time after each action; 0 plays the placements.
    float m_Seconds = 0.0f;
    tavrec::gc::Root<gamebattle::ZemmoRuneField> m_Field;
    tavrec::gc::Root<gamebattle::CRunebaseAI> m_AutoPlay;
    // The placed runes and fired runes written so far; the computer's hands as last written.
    tavrec::gc::ScannedVector<gamebattle::FuwenSkill*> m_Placed;
    size_t m_FiredSeen = 0;
    tavrec::gc::ScannedVector<gamebattle::FuwenSkill*> m_FiredPending;
    std::string m_Hands;
    int m_WarId = 0;
    // The left side's runes until the opening deal.
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<msg::Rune>>> m_LeftRuneIds;
};
}
