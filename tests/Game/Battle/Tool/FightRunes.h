#pragma once
// The runes of a headless battle, from the battle file's "runes" object:
//   {"tables": "<folder of RuneSkill.csv and HeroBuff.csv, relative to the file>", "mana": <int>,
//    "hand": <cards a bar holds; a negative one none>, "refill": <actions between refills>,
//    "left": [rune ids of side 1], "right": [rune ids of side 2],
//    "placements": [{"after": <actions done>, "side": 1|2, "bar": "left"|"right", "card": <index>,
//                    "cell": <1..9>}...]}
// Each side deals from decks of its own runes onto its two bars (a rune for its own team's cells on
// its left bar, for the other team's on its right bar), the board merges each bar after a deal, and a
// side's placement plays the card's merged group on the cell of the team its bar aims at, scripted
// until the rune players decide it. A placed rune goes through the round system's RuneRuning; the
// skill built from its record waits on its cell and fires, through the cell's trigger, before the
// turn after the one it takes effect at. Every deal, bar, chain, placement, rune record and firing
// is one line.

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace battletool
{
using tavrec::vm::Ref;

class FightRunes
{
public:
    struct Placement
    {
        int after, side, card, cell;
        bool rightBar;
    };

    // Reads the runes and their tables and binds a rune cell to every fighter; false with the reason.
    bool SetUp(const nlohmann::json& runes, const std::string& folder, std::string& error);
    // Both sides' opening deal, side 1 first.
    void OpeningDeal(std::vector<std::string>& lines);
    // Fires the runes due at the action counter, in queue order.
    void BeforeTurn(int warId, std::vector<std::string>& lines);
    // After an action: both sides' refill countdown, then the placements scripted after it.
    void AfterAction(int actions, gamebattle::MainWarManager* bouts, std::vector<std::string>& lines);
    // The objects made for the runes (cells, cards, the board), for the fight to destroy.
    const tavrec::gc::ScannedVector<ovrinengine::Object*>& Made() const { return m_Made; }

private:
    Ref<gamebattle::MFuwen> Runes(int side) const;
    Ref<gamebattle::WarMainUI> Screen(int side) const;
    // Runs the battle manager's dealer for the side, then grows the dealt cards and merges the bars.
    void Deal(int side, bool opening, std::vector<std::string>& lines);
    void Merge(int side, std::vector<std::string>& lines);
    void Place(const Placement& placement, gamebattle::MainWarManager* bouts, std::vector<std::string>& lines);
    Ref<gamebattle::FuwenCell> CellOf(int team, int cell) const;

    tavrec::gc::Root<gamebattle::MFuwen> m_RightRunes;
    tavrec::gc::Root<gamebattle::WarMainUI> m_RightScreen;
    tavrec::gc::Root<gamebattle::WarMainUI> m_LeftScreen;
    tavrec::gc::Root<gamebattle::FuwenManager> m_Board;
    tavrec::gc::ScannedVector<ovrinengine::Object*> m_Made;
    std::vector<Placement> m_Placements;
    // The most cards a bar holds; 0 deals none.
    int m_Hand = 0;
};
}
