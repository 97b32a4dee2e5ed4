// The game server's check of a reported battle (GameBattleTool verify): the records chapter1.json's
// battle gives, reported whole, are verified by the tool; a report tampered in one place (a life in
// the end snapshot, a hurt beyond the rules' range, a record after the end, records out of order,
// another hero acting, stars, result) is refused with its reason.

#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "tests/Game/Battle/Tool/ToolText.h"
#include "tests/Game/Battle/Tool/Verify.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace battletest
{
namespace
{
using battletool::Fight;
using battletool::FightAction;
using nlohmann::json;

const std::string kBattles = std::string(OVRIN_BATTLE_FOLDER) + "/battles";
const std::string kChapter1 = kBattles + "/chapter1.json";
const std::string kChapter1Report = kBattles + "/chapter1.report.json";

// What a client reports of the battle it fought: its action records as the sync request carries
// them, its result and stars and its end snapshot.
json ReportOf(const Fight& fight, int result, int stars)
{
    json records = json::array();
    int id = 0;
    for (const FightAction& action : fight.Actions())
    {
        json hits = json::array();
        for (const battletool::FightHit& hit : action.hits)
            hits.push_back({{"Team", hit.team}, {"PosCell", hit.cell}, {"Hurttype", hit.kind}, {"Hurt", hit.hurt},
                            {"Drains", hit.drains}, {"Hurtrebound", hit.rebound}, {"Fury", hit.fury}});
        records.push_back({{"Waralg",
                            {{"IdWar", ++id}, {"FlowId", 1}, {"Rounds", action.round}, {"WarMod", 1}, {"WarType", action.type},
                             {"Team", action.team}, {"PosCell", action.cell}, {"Fury", action.fury}, {"Wardata", hits}}}});
    }
    json heroes = json::array();
    for (const battletool::FighterEnd& end : fight.Ends())
        heroes.push_back({{"Team", end.team}, {"Poscell", end.cell}, {"Hp", end.life}, {"Fufur", end.fury}});
    return {{"records", records}, {"Result", result}, {"Score", stars}, {"Enddata", {{"Team", 1}, {"Finish", 0}, {"Hero", heroes}}}};
}

class VerifyTest : public BattleTest
{
protected:
    // chapter1.json fought: its left side wins in round 7 with one hero of three standing.
    static json Chapter1Report()
    {
        Fight fight;
        std::string error;
        EXPECT_TRUE(fight.SetUp(kChapter1, error)) << error;
        fight.Run();
        return ReportOf(fight, 1, 1);
    }

    static battletool::Verdict Verify(const json& report)
    {
        Fight fight;
        std::string error;
        EXPECT_TRUE(fight.SetUp(kChapter1, error)) << error;
        return battletool::VerifyReport(fight, report);
    }
};

// The stored report is the battle's own (rewritten under OVRIN_WRITE_GOLDEN), and the tool verifies
// it as the game server's double runs it: one line, exit 0.
TEST_F(VerifyTest, TheToolVerifiesTheReportTheBattleGives)
{
    const json report = Chapter1Report();
    if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
        std::ofstream(kChapter1Report) << report.dump(1) << "\n";
    std::string stored;
    ASSERT_TRUE(battletool::ReadTextFile(kChapter1Report, stored));
    EXPECT_EQ(json::parse(stored), report);

    const std::string tool = std::string(OVRIN_BATTLE_TOOL) + " verify " + kChapter1 + " ";
    auto verdicts = [](const std::string& line) { return line.rfind("verified: ", 0) == 0 || line.rfind("refused: ", 0) == 0; };
    EXPECT_EQ(battletool::CommandLines(tool + kChapter1Report + " 2>/dev/null", verdicts),
              std::vector<std::string>{"verified: won with 1 stars after 27 actions"});
    EXPECT_EQ(std::system((tool + kChapter1Report + " >/dev/null 2>&1").c_str()), 0);

    // A tampered copy exits 1; a report that is no JSON exits 2.
    const std::filesystem::path tampered = std::filesystem::temp_directory_path() / ("verify-" + std::to_string(::getpid()) + ".json");
    json changed = report;
    changed["Enddata"]["Hero"][2]["Hp"] = 311;
    std::ofstream(tampered) << changed.dump();
    EXPECT_EQ(battletool::CommandLines(tool + tampered.string() + " 2>/dev/null", verdicts),
              std::vector<std::string>{"refused: the end snapshot's 1:5 has life 311 and rage 0, the records give 310 and 0"});
    EXPECT_EQ(WEXITSTATUS(std::system((tool + tampered.string() + " >/dev/null 2>&1").c_str())), 1);
    std::ofstream(tampered) << "{\"records\": [";
    EXPECT_EQ(WEXITSTATUS(std::system((tool + tampered.string() + " >/dev/null 2>&1").c_str())), 2);
    std::filesystem::remove(tampered);
}

TEST_F(VerifyTest, AReportTamperedInOnePlaceIsRefusedWithItsReason)
{
    const json good = Chapter1Report();
    ASSERT_GE(good["records"].size(), 27u);
    auto action = [](json& report, size_t i) -> json& { return report["records"][i]["Waralg"]; };
    const struct
    {
        const char* change;
        std::function<void(json&)> tamper;
        const char* reason;
    } cases[] = {
        {"the winner's life in the end snapshot", [](json& r) { r["Enddata"]["Hero"][2]["Hp"] = 400; },
         "the end snapshot's 1:5 has life 400 and rage 0, the records give 310 and 0"},
        {"a fighter left out of the end snapshot", [](json& r) { r["Enddata"]["Hero"].erase(0); }, "the end snapshot leaves out 1:1"},
        // 1:1 Aric on 2:1 Ghoul (chapter1.worked.md): (90 - 34) x R in 90..109 gives 50 to 61, hurt 80 to 91.
        {"a hurt beyond the rules' range", [&](json& r) { action(r, 0)["Wardata"][0]["Hurt"] = 95; },
         "record 1: action 1 of 1:1 on 2:1: hurt 95 is outside 80 to 91 for kind 8"},
        {"a record after the end", [](json& r) { r["records"].push_back(r["records"][26]); },
         "record 28: comes after the end of the battle (action 27 ended it)"},
        {"records out of order", [](json& r) { std::swap(r["records"][1], r["records"][2]); },
         "record 2: action 3 of 1:2 is out of order: action 2 comes next"},
        {"another hero acting out of turn", [&](json& r) { action(r, 0)["PosCell"] = 2; },
         "record 1: action 1 of 1:2: the turn ring's next is 1:1"},
        {"a skill without full rage", [&](json& r) { action(r, 0)["WarType"] = 2; }, "record 1: action 1 of 1:1 plays its skill on 0 rage"},
        {"a hit on an empty cell", [&](json& r) { action(r, 0)["Wardata"][0]["PosCell"] = 9; }, "record 1: action 1 of 1:1 on 2:9: no hero there"},
        {"a win with the records cut short", [](json& r) { r["records"].erase(r["records"].begin() + 5, r["records"].end()); },
         "the reported win does not follow: the right side still stands"},
        {"three stars for one standing hero", [](json& r) { r["Score"] = 3; }, "the reported 3 stars do not follow: the records give 1"},
        {"a loss the records make a win", [](json& r) { r["Result"] = 2; },
         "the reported loss does not follow: the records give the left side the win"},
        {"no records list", [](json& r) { r.erase("records"); }, "the report holds no \"records\" list"},
        {"an action field that is text", [&](json& r) { action(r, 3)["Team"] = "1"; }, "record 4: the action is not the protocol's record"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        json report = good;
        c.tamper(report);
        const battletool::Verdict verdict = Verify(report);
        EXPECT_FALSE(verdict.accepted);
        EXPECT_EQ(verdict.reason, c.reason);
    }
    // Untouched, the same report stands.
    EXPECT_TRUE(Verify(good).accepted);
}
}
}
