#pragma once
// The game server's check of a battle a client reports, for GameBattleTool's "verify":
//   GameBattleTool verify <battle data> <reported records>
// The battle data is a battle file (Fight.h) holding the teams the server sent. The report is JSON
// in the protocol's field names:
//   {"records": [{"Waralg": {...}} | {"Rune": {...}}...]  (the sync parts as the client sent them, in order),
//    "Result": 1 won | 2 lost, "Score": <stars of a win>, "Enddata": {"Hero": [{"Team", "Poscell", "Hp", "Fufur"}...]}}
// Each record is applied to the battle data's teams through the battle's own record appliers after
// its checks: the action's id follows the last one, its hero is alive and next in the turn ring,
// its round is the ring's, each hit lands on a hero of the field and a hero's hurt lies in the range
// the action rules allow for the two heroes (R 90 to 109, the block and critical factors); a rune
// lands on a living hero, takes effect at the next action (or the one under way) and each of its
// hits deals what its formula gives, and the runes due fire before each turn as in the fight; each
// action is played as the battle screen the client fought on plays it, so a buff lasts its rounds,
// counted down at the end of its caster's attacks (Fight's Computing::Shown); a record after the
// end of the battle is refused. The reported result, stars and end snapshot must
// be what the records give.

#include "tests/Game/Battle/Tool/Fight.h"

#include <nlohmann/json.hpp>

#include <string>

namespace battletool
{
struct Verdict
{
    bool accepted = false;
    // Why the report was refused, or what it was accepted as.
    std::string reason;
};

// The report checked against the battle set up in fight (SetUp done, not run).
Verdict VerifyReport(Fight& fight, const nlohmann::json& report);
}
