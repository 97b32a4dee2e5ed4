// The battle's command-line tool over the game's assembly, headless (no player, no level):
//   GameBattleTool fight [--unshown] <battle.json>
// runs the battle of the file (Fight.h) and prints its fighters, one line per action and the result;
// as the battle screen fights it, or with --unshown as the quick battle computes it;
//   GameBattleTool attributes <tables folder> <player.json>
// reads the data tables from the folder's CSV files (each named after its table), the player's
// heroes and team from the JSON file (as given, else in the tables' folder), and prints every owned hero's combined attribute record, one
// line per hero and value: "<Cid> <field> <value>", heroes in the order they first appear.
//   GameBattleTool verify <battle data> <reported records>
// replays a client's reported records onto the battle data's teams (Verify.h) and prints one line,
// "verified: ..." (exit 0) or "refused: <why>" (exit 1); input it cannot read exits 2.
// The game's resource loads (a fighter's effects, its model) are answered from local files at once,
// as the player's would be from its data folder: OVRIN_BUNDLE_PATH names the content writer's output
// as for the player (else the tool's own folder), and the downloaded copy is looked for in a folder
// of the tool's own, empty, unless OVRIN_USER_DATA_PATH names one. A resource found in neither is
// what a player missing it would see; nothing goes to a network.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/Property.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "tests/Game/Battle/Tool/PlayerJson.h"
#include "tests/Game/Battle/Tool/ToolText.h"
#include "tests/Game/Battle/Tool/Verify.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "tests/Support/ScriptedEngineStart.h"
#include "tests/Support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// The tool ends with the engine and the script runtime up, as the player does (which runs without
// the leak check too): what they hold at exit is no leak of the battle's, and the exit code is the
// verdict the game server's double reads.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
using namespace tavrec::vm;
using gamebattle::CHeroData;
using gamebattle::HeroProperty;

// The tables the attribute records read, by their asset names.
constexpr const char* kTables[] = {"Hero", "HeroPto", "HeroSkill", "Gift", "Giftlist", "Equipt"};

// The battle's clock keeps itself across level loads; the tool loads no level.
void KeepAcrossLoadsForTool(ovrinengine::Object*)
{
}

std::string Escaped(StringRef text)
{
    if (text.Get() == nullptr)
        return "null";
    std::string out;
    for (char c : String::ToUtf8(text))
        out += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

void Print(uint32_t cid, Ref<HeroProperty> r)
{
    auto number = [&](const char* field, double value) { std::printf("%u %s %.9g\n", cid, field, value); };
    auto text = [&](const char* field, StringRef value) { std::printf("%u %s %s\n", cid, field, Escaped(value).c_str()); };
    number("leader", r->leader);
    number("slot", r->slot);
    number("formatSlot", r->formatSlot);
    number("str", r->str);
    number("dex", r->dex);
    number("inte", r->inte);
    number("con", r->con);
    number("attack", r->attack);
    number("phydef", r->phydef);
    number("magdef", r->magdef);
    number("hit", r->hit);
    number("rat", r->rat);
    number("cri", r->cri);
    number("criadd", r->criadd);
    number("res", r->res);
    number("blo", r->blo);
    number("pen", r->pen);
    number("stype", r->stype);
    number("color", r->color);
    number("needLeader", r->needLeader);
    number("id_Skill", r->id_Skill);
    number("id_Pugong", r->id_Pugong);
    number("AttackType", r->AttackType);
    number("GiftID", r->GiftID);
    number("sex", r->sex);
    number("camp", r->camp);
    text("name", r->name.Get());
    text("cardName", r->cardName.Get());
    text("iconName", r->iconName.Get());
    text("desc", r->desc.Get());
    text("skillDesc", r->skillDesc.Get());
    text("shouji_soundname", r->shouji_soundname.Get());
    text("sound_Dead", r->sound_Dead.Get());
    text("about", r->about.Get());
}

int Attributes(const std::string& tables, const std::string& playerPath)
{
    for (const char* table : kTables)
    {
        std::string text;
        if (!battletool::ReadTextFile(tables + "/" + table + ".csv", text))
        {
            std::fprintf(stderr, "GameBattleTool: no table %s/%s.csv\n", tables.c_str(), table);
            return 1;
        }
        gamedata::ConfigsData::ReadConfigText(String::New(table), String::New(text.c_str()));
    }
    // The player's file as given, else in the tables' folder ("attributes <tables> player.json").
    std::string json;
    if (!battletool::ReadTextFile(playerPath, json) && !battletool::ReadTextFile(tables + "/" + playerPath, json))
    {
        std::fprintf(stderr, "GameBattleTool: cannot read %s\n", playerPath.c_str());
        return 1;
    }
    ListOf<msg::Hero> heroes;
    std::string error;
    Ref<msg::HeroTeam> team = battletool::ReadPlayer(json, heroes, error);
    if (team.Get() == nullptr)
    {
        std::fprintf(stderr, "GameBattleTool: %s: %s\n", playerPath.c_str(), error.c_str());
        return 1;
    }
    CHeroData::InitHeroProperty(heroes, CHeroData::heros.Get());
    gameui::UIGlobal::heroTeam = team;
    CHeroData::InitSlotProperty(team, CHeroData::slotProperty.Get());
    CHeroData::InitSlotGift(team, CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
    // The placed heroes' records come with their cells; the others are the plain combined records.
    ListOf<HeroProperty> placed = CHeroData::GetFormatHeros();
    std::vector<uint32_t> printed;
    for (int32_t i = 0; i < heroes->Count(); ++i)
    {
        const uint32_t cid = Ref<msg::Hero>(heroes->Get(i))->get_Cid();
        if (std::find(printed.begin(), printed.end(), cid) != printed.end())
            continue;
        printed.push_back(cid);
        Ref<HeroProperty> record;
        for (int32_t p = 0; p < placed->Count() && record.Get() == nullptr; ++p)
            if (Ref<HeroProperty> each = placed->Get(p); Ref<msg::Hero>(each->hero.Get())->get_Cid() == cid)
                record = each;
        if (record.Get() == nullptr)
            record = CHeroData::GetHeroPro(cid);
        if (record.Get() == nullptr)
        {
            std::fprintf(stderr, "GameBattleTool: hero %u has no attribute record (see the log)\n", cid);
            return 1;
        }
        Print(cid, record);
    }
    return 0;
}


int VerifyBattle(const std::string& battlePath, const std::string& reportPath)
{
    battletool::Fight fight;
    std::string error, text;
    if (!fight.SetUp(battlePath, error))
    {
        std::fprintf(stderr, "GameBattleTool: %s\n", error.c_str());
        return 2;
    }
    const nlohmann::json report =
        battletool::ReadTextFile(reportPath, text) ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
    if (report.is_discarded())
    {
        std::fprintf(stderr, "GameBattleTool: %s holds no JSON report\n", reportPath.c_str());
        return 2;
    }
    const battletool::Verdict verdict = battletool::VerifyReport(fight, report);
    std::printf("%s: %s\n", verdict.accepted ? "verified" : "refused", verdict.reason.c_str());
    return verdict.accepted ? 0 : 1;
}

int FightBattle(const std::string& path, battletool::Computing computing)
{
    battletool::Fight fight;
    std::string error;
    if (!fight.SetUp(path, error, computing))
    {
        std::fprintf(stderr, "GameBattleTool: %s\n", error.c_str());
        return 1;
    }
    fight.Run();
    for (const std::string& line : fight.Lines())
        std::printf("%s\n", line.c_str());
    return 0;
}
}

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const bool unshown = command == "fight" && argc == 4 && std::string(argv[2]) == "--unshown";
    if (!(argc == 4 && (command == "attributes" || command == "verify")) && !(command == "fight" && (argc == 3 || unshown)))
    {
        std::fprintf(stderr, "usage: GameBattleTool attributes <tables folder> <player.json>\n"
                             "       GameBattleTool fight [--unshown] <battle.json>\n"
                             "       GameBattleTool verify <battle data> <reported records>\n");
        return 2;
    }
    tavrec::vm::InternalCalls::Add("OvrinEngine.Object::DontDestroyOnLoad(OvrinEngine.Object)",
                                   reinterpret_cast<const void*>(&KeepAcrossLoadsForTool));
    // The user's own data folder stays untouched: the downloaded copy is the tool's, removed at exit.
    std::unique_ptr<ovrintest::TemporaryFolder> userData;
    if (const char* given = std::getenv("OVRIN_USER_DATA_PATH"); given == nullptr || *given == '\0')
    {
        userData = std::make_unique<ovrintest::TemporaryFolder>();
        setenv("OVRIN_USER_DATA_PATH", userData->Path().c_str(), 1);
    }
    InstallWebRequestScriptHooks(WWWSource::LocalFiles);
    ovrintest::StartScriptedEngineOnce({"OvrinEngine", "UIKit", "BoneKit", "Game"});
    // The game's code throws on what it cannot do headless: a clear line and exit 2, not an abort.
    try
    {
        if (command == "verify")
            return VerifyBattle(argv[2], argv[3]);
        if (command == "fight")
            return FightBattle(argv[argc - 1], unshown ? battletool::Computing::Unshown : battletool::Computing::Shown);
        return Attributes(argv[2], argv[3]);
    }
    catch (const TavrecExceptionWrapper& error)
    {
        StringRef message = Exception::MessageOf(error.GetException());
        std::fprintf(stderr, "GameBattleTool: the game threw: %s\n", message.Get() != nullptr ? String::ToUtf8(message).c_str() : "no message");
        return 2;
    }
}
