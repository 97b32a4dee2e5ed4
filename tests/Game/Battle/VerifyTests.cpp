// The game server's check of a reported battle (GameBattleTool verify): the records chapter1.json's
// battle gives, reported whole, are verified by the tool; a report tampered in one place (a life in
// the end snapshot, a hurt beyond the rules' range, a record after the end, records out of order,
// another hero acting, stars, result) is refused with its reason.

#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/Mono/WebRequestHooks.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "tests/Game/Battle/Tool/ToolText.h"
#include "tests/Game/Battle/Tool/Verify.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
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

// What a client reports of the battle it fought: its action and rune records as the sync request
// carries them, in the order they were made, its result and stars and its end snapshot.
json ReportOf(const Fight& fight, int result, int stars)
{
    json records = json::array();
    const std::vector<battletool::PlayedRune> none;
    const std::vector<battletool::PlayedRune>& runes = fight.Runes() != nullptr ? fight.Runes()->Played() : none;
    auto rune = runes.begin();
    auto runesAfter = [&](int actions) {
        for (; rune != runes.end() && rune->after <= actions; ++rune)
            records.push_back({{"Rune", rune->record}});
    };
    runesAfter(0);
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
        runesAfter(id);
    }
    json heroes = json::array();
    for (const battletool::FighterEnd& end : fight.Ends())
        heroes.push_back({{"Team", end.team}, {"Poscell", end.cell}, {"Hp", end.life}, {"Fufur", end.fury}});
    return {{"records", records}, {"Result", result}, {"Score", stars}, {"Enddata", {{"Team", 1}, {"Finish", 0}, {"Hero", heroes}}}};
}

// One change to a good report and the reason the check refuses the changed report for.
struct Tampering
{
    const char* change;
    std::function<void(json&)> tamper;
    const char* reason;
};

void ExpectEachRefused(const json& good, std::span<const Tampering> cases, const std::function<battletool::Verdict(const json&)>& verify)
{
    for (const Tampering& c : cases)
    {
        SCOPED_TRACE(c.change);
        json report = good;
        c.tamper(report);
        const battletool::Verdict verdict = verify(report);
        EXPECT_FALSE(verdict.accepted);
        EXPECT_EQ(verdict.reason, c.reason);
    }
}

class VerifyTest : public BattleTest
{
protected:
    // The battle file fought and reported with the result and stars given; its result line.
    static json FoughtReport(const std::string& battle, int result, int stars, std::string* resultLine = nullptr,
                             battletool::Computing computing = battletool::Computing::Shown)
    {
        Fight fight;
        std::string error;
        EXPECT_TRUE(fight.SetUp(battle, error, computing)) << error;
        fight.Run();
        for (const std::string& line : fight.Lines())
            if (resultLine != nullptr && line.rfind("result ", 0) == 0)
                *resultLine = line;
        return ReportOf(fight, result, stars);
    }

    // chapter1.json fought: its left side wins in round 7 with one hero of three standing.
    static json Chapter1Report() { return FoughtReport(kChapter1, 1, 1); }

    // The report checked against the battle file's teams, chapter1.json's unless named.
    static battletool::Verdict Verify(const json& report, const std::string& battle = kChapter1)
    {
        Fight fight;
        std::string error;
        EXPECT_TRUE(fight.SetUp(battle, error)) << error;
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
    const Tampering cases[] = {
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
    ExpectEachRefused(good, cases, [](const json& report) { return Verify(report); });
    // Untouched, the same report stands.
    EXPECT_TRUE(Verify(good).accepted);
}

// The first section's battle data as the game server sends it, on the content's own tables: its
// fighters load their effects as the game does (through the web requests, answered from local
// files; a battle-test player has no downloaded copy), the lone level-5 hero fells the wolves'
// leader with its first blow, which ends the wave as in the game, and the stored report of that
// fight, the one the server's double replays, is verified by the tool as the double runs it.
const std::string kSection10001 = std::string(OVRIN_BATTLE_FOLDER) + "/../doubles/battles/section-10001.json";
const std::string kSection10001Report = std::string(OVRIN_BATTLE_FOLDER) + "/../doubles/battles/section-10001.report.json";

TEST_F(VerifyTest, TheFirstSectionIsFoughtOnTheContentsTablesAndItsReportVerified)
{
    const WebRequestHooks before = GetWebRequestHooks();
    InstallWebRequestScriptHooks(WWWSource::LocalFiles);
    json report;
    {
        Fight fight;
        std::string error;
        ASSERT_TRUE(fight.SetUp(kSection10001, error)) << error;
        fight.Run();
        ASSERT_FALSE(fight.Lines().empty());
        EXPECT_EQ(fight.Lines()[fight.Lines().size() - 4], "result left wins after 1 actions in round 1");
        for (const battletool::FightAction& action : fight.Actions())
            for (const battletool::FightHit& hit : action.hits)
                EXPECT_NE(hit.kind, 2) << "no first-chapter monster is immune to the hero's blows";
        report = ReportOf(fight, 1, 3);
    }
    GetWebRequestHooks() = before;
    if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
        std::ofstream(kSection10001Report) << report.dump(1) << "\n";
    std::string stored;
    ASSERT_TRUE(battletool::ReadTextFile(kSection10001Report, stored));
    EXPECT_EQ(json::parse(stored), report);
    auto verdicts = [](const std::string& line) { return line.rfind("verified: ", 0) == 0 || line.rfind("refused: ", 0) == 0; };
    EXPECT_EQ(battletool::CommandLines(std::string(OVRIN_BATTLE_TOOL) + " verify " + kSection10001 + " " + kSection10001Report + " 2>/dev/null",
                                       verdicts),
              std::vector<std::string>{"verified: won with 3 stars after 1 actions"});
}

// A battle with runes (runes_strikes.json: both sides place their striking runes between the
// actions) reports its rune records among the actions, in the order they were made. A rune that
// deals other than its formula gives, lands on an empty cell, is no rune of the tables or comes
// late is refused with its reason; the first two actions and runes (the first fired after the
// second action), reported as a loss, stand.
TEST_F(VerifyTest, ARuneBattlesRecordsAreReplayedAndATamperedRuneRefused)
{
    const std::string battle = kBattles + "/runes_strikes.json";
    const auto verify = [&](const json& report) { return Verify(report, battle); };
    json good = FoughtReport(battle, 2, 0);
    ASSERT_EQ(std::count_if(good["records"].begin(), good["records"].end(), [](const json& r) { return r.contains("Rune"); }), 7);
    ASSERT_GE(good["records"].size(), 4u);
    good["records"].erase(good["records"].begin() + 4, good["records"].end());
    good.erase("Enddata");
    const battletool::Verdict verdict = verify(good);
    EXPECT_TRUE(verdict.accepted) << verdict.reason;
    EXPECT_EQ(verdict.reason, "lost after 2 actions");

    // The first rune record (102, two cards merged, on 2:1 after the first action, hitting 2:1 and
    // 2:2 for 72).
    auto firstRune = [](json& report) -> json& {
        for (json& record : report["records"])
            if (record.contains("Rune"))
                return record["Rune"];
        throw std::logic_error("no rune record");
    };
    ASSERT_EQ(good["records"][1].value("Rune", json()).value("Id", 0), 102);
    const Tampering cases[] = {
        {"a hit harder than the rune deals", [&](json& r) { firstRune(r)["Skill"][1]["Hurt"] = 720; },
         "record 2: rune 102 on 2:1 hits 2:2 for 720, the rune deals 72"},
        {"a hit on an empty cell", [&](json& r) { firstRune(r)["Skill"][1]["PosCell"] = 9; }, "record 2: rune 102 on 2:1 hits 2:9: no hero there"},
        {"a rune on an empty cell", [&](json& r) { firstRune(r)["PosCell"] = 8; }, "record 2: rune 102 on 2:8: no living hero there"},
        {"a rune the tables lack", [&](json& r) { firstRune(r)["Id"] = 999; }, "record 2: rune 999 on 2:1: the tables hold no such rune"},
        {"a rune for a later action", [&](json& r) { firstRune(r)["IdWar"] = 9; },
         "record 2: rune 102 on 2:1 takes effect at action 9, the battle is at action 1"},
    };
    ExpectEachRefused(good, cases, verify);
}

// The whole rune battle fought as the battle screen fights it and reported honestly
// (runes_strikes.json, won in 25 actions with 1:1 and 1:5 standing) is verified. Its Scorch (buff
// 601 of rune 103, 25 a burn, one round) fired on 1:1 before 1:1's own turn burns it once in that
// turn; the one on 2:5 lasts until its caster's next attack and burns 2:5 at 2:5's turn. A report
// that leaves a burn out, burns 1:1 again at its later turns, or drops 2:5's Scorch after the next
// action (as a battle computed without presentation does) is refused.
TEST_F(VerifyTest, AWholeRuneBattleWithABurningBuffIsVerified)
{
    const std::string battle = kBattles + "/runes_strikes.json";
    const auto verify = [&](const json& report) { return Verify(report, battle); };
    std::string result;
    const json good = FoughtReport(battle, 1, 2, &result);
    ASSERT_EQ(result, "result left wins after 25 actions in round 6");
    const battletool::Verdict verdict = verify(good);
    EXPECT_TRUE(verdict.accepted) << verdict.reason;
    EXPECT_EQ(verdict.reason, "won with 2 stars after 25 actions");

    ASSERT_EQ(good["Enddata"]["Hero"][0].value("Hp", 0), 137);
    ASSERT_EQ(good["Enddata"]["Hero"][5].value("Hp", 0), -59);
    const Tampering cases[] = {
        {"the burn left out", [](json& r) { r["Enddata"]["Hero"][0]["Hp"] = 162; },
         "the end snapshot's 1:1 has life 162 and rage 25, the records give 137 and 25"},
        {"burnt again at 1:1's two later turns", [](json& r) { r["Enddata"]["Hero"][0]["Hp"] = 87; },
         "the end snapshot's 1:1 has life 87 and rage 25, the records give 137 and 25"},
        {"2:5's Scorch dropped after the next action", [](json& r) { r["Enddata"]["Hero"][5]["Hp"] = -34; },
         "the end snapshot's 2:5 has life -34 and rage 125, the records give -59 and 125"},
    };
    ExpectEachRefused(good, cases, verify);
}

// runes_rally.json: the left side's Ward II (rune 202) lays Rally (buff 602, attack +20 for two
// rounds of its caster) on 1:1 before the third action. The battle screen keeps it, so 1:1's next
// blows are harder (its round-2 hit on 2:1 deals 102, not 83): the check keeps it as well and
// allows the raised hurts (98 to 112), and refuses the unraised one, as it refuses the report of the
// battle computed without presentation, whose clear after the second action took the rune off its
// cell before it fired. A hurt beyond even the raised range is refused.
TEST_F(VerifyTest, AReportUnderALastingRallyIsVerifiedWithItsRaisedHurts)
{
    const std::string battle = kBattles + "/runes_rally.json";
    const auto verify = [&](const json& report) { return Verify(report, battle); };
    std::string result;
    const json good = FoughtReport(battle, 1, 2, &result);
    ASSERT_EQ(result, "result left wins after 35 actions in round 9");
    const battletool::Verdict verdict = verify(good);
    EXPECT_TRUE(verdict.accepted) << verdict.reason;
    EXPECT_EQ(verdict.reason, "won with 2 stars after 35 actions");

    auto seventh = [](json& report) -> json& {
        for (json& record : report["records"])
            if (record.contains("Waralg") && record["Waralg"].value("IdWar", 0) == 7)
                return record["Waralg"]["Wardata"][0];
        throw std::logic_error("no seventh action");
    };
    json raised = good;
    ASSERT_EQ(seventh(raised).value("Hurt", 0), 102);
    const Tampering cases[] = {
        {"the Rally left out of 1:1's blow", [&](json& r) { seventh(r)["Hurt"] = 83; }, "record 8: action 7 of 1:1 on 2:1: hurt 83 is outside 98 to 112 for kind 8"},
        {"a blow beyond the raised range", [&](json& r) { seventh(r)["Hurt"] = 140; }, "record 8: action 7 of 1:1 on 2:1: hurt 140 is outside 98 to 112 for kind 8"},
    };
    ExpectEachRefused(good, cases, verify);
    EXPECT_EQ(verify(FoughtReport(battle, 1, 2, nullptr, battletool::Computing::Unshown)).reason,
              "record 8: action 7 of 1:1 on 2:1: hurt 83 is outside 98 to 112 for kind 8");
}
}
}

namespace battletest
{
namespace
{
// talent_scorch.json: chapter1.json's battle with a talent on each left hero (talent 412 of list
// 300, sure to fire) that lays Scorch (buff 601, a burn of 25 for one round) on each hit it does not
// miss. The action record carries no hit's buffs; the check lays them again from the talent, burns
// the scorched monsters as the client's battle did, and verifies the honest report. A report
// without the burns is refused.
TEST_F(VerifyTest, AReportWhoseTalentScorchesItsHitsIsVerifiedWithTheBurns)
{
    const std::string battle = kBattles + "/talent_scorch.json";
    int scorched = 0;
    std::string result;
    json good;
    {
        Fight fight;
        std::string error;
        ASSERT_TRUE(fight.SetUp(battle, error)) << error;
        fight.Run();
        for (const FightAction& action : fight.Actions())
            for (const battletool::FightHit& hit : action.hits)
                scorched += int(std::count(hit.buffs.begin(), hit.buffs.end(),
                                           "601@" + std::to_string(hit.team) + ":" + std::to_string(hit.cell) + "x101"));
        for (const std::string& line : fight.Lines())
            if (line.rfind("result ", 0) == 0)
                result = line;
        good = ReportOf(fight, 1, 2);
    }
    ASSERT_EQ(scorched, 13);
    ASSERT_EQ(result, "result left wins after 24 actions in round 6");
    const auto verify = [&](const json& report) { return Verify(report, battle); };
    const battletool::Verdict verdict = verify(good);
    EXPECT_TRUE(verdict.accepted) << verdict.reason;
    EXPECT_EQ(verdict.reason, "won with 2 stars after 24 actions");

    // 2:2 (7 left after two blows) burns twice to −43 before its turn in round 2 comes.
    ASSERT_EQ(good["Enddata"]["Hero"][4].value("Hp", 0), -43);
    const Tampering cases[] = {
        {"a burn left out", [](json& r) { r["Enddata"]["Hero"][4]["Hp"] = -18; },
         "the end snapshot's 2:2 has life -18 and rage 75, the records give -43 and 75"},
    };
    ExpectEachRefused(good, cases, verify);
}
}
}
