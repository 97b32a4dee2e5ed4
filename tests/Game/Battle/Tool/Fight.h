#pragma once
// A battle run headless from a battle file, for GameBattleTool's "fight" and the battle tests:
//   {"seed": <uint>, "tables": "<folder of the CSV tables, relative to the file unless absolute>",
//    "player": {"heroes", "team", "formation"} (as PlayerJson.h reads them: the player's side, left),
//    "monsters": [{"Cell", "Id", "Lv", "Kind", "Leader"}...] (the right side, from the Monster table;
//    "Leader" 1 makes the monster its wave's leader, whose fall ends the wave),
//    "waves": [[{"Cell", "Id", "Lv", "Kind"}...]...] (optional: the right side's later waves, each
//    coming in when the one before fell, a "wave" line and its fighters' lines in the transcript),
//    "runes": {...} (optional, as FightRunes.h reads it: both sides' runes and their placements)}
// The fighters are game objects with the unit components and no renderer; the bout system walks the
// turn ring one action per call under the scripts' generator seeded from the file. As the battle
// screen fights (and a client's chapter battle is fought and reported), each action is played as its
// hero's walk plays it and a buff lasts its rounds; computed without presentation, as the quick
// battle is (the manager's AIData), the rules change life and rage at once and every buff and rune
// cell of both sides is cleared after each action. Every action is kept as plain numbers and printed
// as one line, with the rune lines between the actions; the result and every fighter's end life
// follow.
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/Game/Battle/Tool/FightRunes.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace battletool
{
using tavrec::vm::Ref;

// How the bout system's actions take effect.
enum class Computing
{
    // As the battle screen plays them, as a client's chapter battle is fought and reported.
    Shown,
    // Without presentation, as the quick battle computes (the manager's AIData).
    Unshown,
};

// The action just handed to the acting hero played headless as its walk plays it: a skill's rage
// spent on arrival, each strike delivered, the record's own rage gained once home, then the
// attack's end (the buffs after an attack, the hero's cast buffs counted down, its skill's buffs
// laid).
void PlayShownAction(Ref<gamebattle::ZemmoHero> acting);

// A fighter of the team on the cell: the hero with its buff and talent managers bound, placed on its
// side of the running battle when that side exists.
Ref<gamebattle::ZemmoHero> NewFighter(int team, int cell);

struct FightHit
{
    int team, cell, kind, hurt, drains, rebound, fury;
    // Each buff the hit delivers: "<id>@<team>:<cell>x<num>".
    std::vector<std::string> buffs;
};

// One action as its record left it: War_type 0 (no action), 1 (normal attack) or 2 (skill).
struct FightAction
{
    int round, turn, team, cell, type, fury;
    std::vector<FightHit> hits;
};

struct FighterEnd
{
    int team, cell, life, fury;
    bool operator==(const FighterEnd&) const = default;
};

class Fight
{
public:
    Fight() = default;
    Fight(const Fight&) = delete;
    Fight& operator=(const Fight&) = delete;
    // Destroys the fighters and ends the running battle.
    ~Fight();

    // Reads the battle file and its tables and sets the battle up, seeded; false with the reason for
    // a file, table or row that does not hold a battle.
    bool SetUp(const std::string& path, std::string& error, Computing computing = Computing::Shown);
    // Runs the battle to its result; the lines of the fighters, every action and the result.
    void Run();

    const std::vector<std::string>& Lines() const { return m_Lines; }
    const std::vector<FightAction>& Actions() const { return m_Actions; }
    // The battle's runes; null for a battle without.
    FightRunes* Runes() const { return m_Runes.get(); }
    // Every fighter's life and rage now, left side first, each in cell order.
    std::vector<FighterEnd> Ends() const;

    // The line of one action, as Run prints it.
    static std::string ActionLine(const FightAction& action);

private:
    void Add(Ref<gamebattle::ZemmoHero> hero);
    // The wave's monsters as fighters of the battle's right team; false with the reason.
    bool AddWave(const nlohmann::json& monsters, const std::string& path, std::string& error);
    std::string ResultLine() const;

    // The fighters' objects and the bout system, where the collector sees them.
    tavrec::gc::ScannedVector<ovrinengine::Object*> m_Made;
    tavrec::gc::Root<gamebattle::MainWarManager> m_Bouts;
    std::vector<std::string> m_Lines;
    std::vector<FightAction> m_Actions;
    // The battle's runes; none for a battle without.
    std::unique_ptr<FightRunes> m_Runes;
    Computing m_Computing = Computing::Shown;
};
}
