/*
 * Sets up a battle from the values that the menus left in UIGlobal and runs it as a state machine.
 * Awake copies those values into GameData, Start sets Ready, and Update then calls the handler of
 * the current warstate once per frame. OnReady picks the map and starts the preloading; Init then
 * waits for it, creates both sides on one frame and opens the war on a later one, once LoadLeft
 * and LoadRight are set. The Load and LoadRun flags in LocalData gate the last step into
 * Takesplace. A battle that cannot be set up goes out through LeaveBattle instead of waiting in
 * Init.
 */
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/BattleFile.h"
#include "Game/Battle/BattleManagerSteps.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/PVPHeroData.tav.h"
#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using gameui::UIGlobal;

namespace
{
StringRef ManagerText(const std::string& text)
{
    return tavrec::vm::String::New(text.c_str());
}

void ManagerLog(const std::string& line)
{
    gamelogin::Debuger::Log(ManagerText(line));
}

// The state's number is the index, so the table must keep the order of the states: 4 gives "War".
// A new state needs both an entry and a higher bound; numbers outside the range give "unknown".
const char* ManagerStateName(int32_t state)
{
    static const char* const names[] = {"Loading", "Ready", "Stand", "Move", "War", "Haswar", "Win",
                                        "Fail", "Init", "Clearinghouse", "Takesplace", "Over", "Dialogue"};
    return state >= 0 && state <= 12 ? names[state] : "unknown";
}


// The player's own team: the player's names, formation heroes and runes.
FightData ManagerOwnTeam()
{
    // Value-initialised, so without player data the name and the numbers stay empty or zero and
    // the team is still usable.
    FightData team{};
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; player.Get() != nullptr)
    {
        team.Playername = player->get_Nickname();
        team.PlayerFighting = player->get_FightCapability();
        team.PlayerAvatar = player->get_HeadIcon();
        team.PlayerID = player->get_PlayerId();
    }
    // Empty lists where the player has no formation or runes: the record's readers take them as lists.
    team.hero = CHeroData::GetFormatHeros();
    if (team.hero.Get() == nullptr)
        team.hero = New<tavrec::vm::corlib::List<Ref<HeroProperty>>>();
    if (Ref<msg::Runes> runes = UIGlobal::runesData; runes.Get() != nullptr)
        team.rune = runes->get_Rune();
    if (team.rune.Get() == nullptr)
        team.rune = New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    team.AI_play = false;
    return team;
}

// The runes of a side's first team; an empty list where it has none.
ListOf<msg::Rune> ManagerRunesOf(ListOf<FightData> teams)
{
    if (teams.Get() != nullptr && teams->Count() > 0 && teams->Get(0).rune.Get() != nullptr)
        return teams->Get(0).rune;
    return New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
}

ListOf<FightData> ManagerOneTeam(const FightData& team)
{
    ListOf<FightData> list = New<tavrec::vm::corlib::List<FightData>>();
    list->Add(team);
    return list;
}

// The index of the player's id among the teams' owners; -1 when absent.
int32_t ManagerOwnerIndex(ListOf<FightData> teams, uint32_t playerId)
{
    // PlayerID is taken as the key; if two teams carried the same id, the first would win.
    // PrepareInput adds 1 to the index to get Player_ID and treats -1 as not being on that side.
    if (teams.Get() != nullptr)
        for (int32_t i = 0; i < teams->Count(); ++i)
            if (teams->Get(i).PlayerID == playerId)
                return i;
    return -1;
}

int32_t ManagerTeamCount(ListOf<FightData> teams)
{
    return teams.Get() != nullptr ? teams->Count() : 0;
}

}

Ref<ZemmoManager> ZemmoManager::StandaloneBody()
{
    Ref<ovrinengine::GameObject> holder = New<ovrinengine::GameObject>(u"ZemmoManager"_managed);
    // The holder is switched off before the component is added, because the engine does not run
    // Awake on an inactive object. Otherwise Awake would run inside AddComponent, before the
    // caller has the manager in hand.
    holder->SetActive(false);
    return ovrinengine::ComponentAs<ZemmoManager>(holder->AddComponent(ovrinengine::TypeObjectOf<ZemmoManager>()).Get());
}

// ReadCommandLineBattleFile has to come first, since the battle type, the player data and
// PrepareInput are all read from UIGlobal after it. The Loading flag is separate from the Loading
// state: it holds OnInitBody back even after warstate has moved on to Init.
void ZemmoManager::Awake()
{
    // A developer run's battle file stands in for the opening screens' values.
    ReadCommandLineBattleFile();
    M_Teamzhanghao = 1;
    _instance = this;
    Chapter_num = uint32_t(Test_Chapter);
    Is_GameOver = false;
    warstate = int32_t(WarState::Loading);
    Loading = true;
    wartype = WarType(int32_t(UIGlobal::warType));
    GameData->playerdata = UIGlobal::playerdata;
    if (mfuwen.Get() != nullptr)
        mfuwen->m_luenhuishu = mfuwen->N_luenghuigeshu;
    PrepareInput();
    // Runes are switched off for BossMode alone. OnReady reads this flag to decide whether to
    // start AddfewenEff, so it must be set by then.
    if (mfuwen.Get() != nullptr)
        mfuwen->Is_useFuwen = wartype != WarType::BossMode;
}

void ZemmoManager::Start()
{
    ovrinengine::Time::set_timeScale(G_time);
    G_WaitTime = G_WaitTimeOne;
    ovrinengine::Resources::UnloadUnusedAssets();
    // Until this line warstate is Loading, for which ZemmoUpdateBody has no work; Ready lets the
    // next Update prepare the scene.
    warstate = Ready;
}

void ZemmoManager::Update()
{
    m_Updatetime = ovrinengine::Time::get_deltaTime();
    // A negative m_LoggedState means that nothing has been logged yet, so the starting state gets
    // a line of its own.
    if (m_LoggedState < 0)
        ManagerLog(std::string("ZemmoManager: state ") + ManagerStateName(warstate));
    // The state is noted before the handler runs, so the comparison after it shows what the
    // handler changed: OnReady, for instance, logs "state Ready -> Init". A result line follows
    // when the new state is Win or Fail.
    m_LoggedState = warstate;
    ZemmoUpdate(m_Updatetime);
    // The handler may have destroyed the battle.
    if (!ovrinengine::Object::op_Implicit(this) || warstate == m_LoggedState)
        return;
    ManagerLog(std::string("ZemmoManager: state ") + ManagerStateName(m_LoggedState) + " -> " + ManagerStateName(warstate));
    m_LoggedState = warstate;
    if (warstate == Win || warstate == Fail)
        ManagerLog(std::string("ZemmoManager: result ") + (warstate == Win ? "Win" : "Fail") + " after round " +
                   std::to_string(m_bout) + ", wave " + std::to_string(m_Curwar_num) + " of " + std::to_string(m_monwar_num));
}

void ZemmoManager::OnDestroy()
{
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local.Get() != nullptr)
    {
        local->OnCleat();
        local->GameCamera = nullptr;
    }
    // The static instance is cleared just when it still points here. If another battle's Awake has
    // already taken it over, that one must stay reachable.
    if (ReferenceEquals(_instance.Get(), this))
        _instance = nullptr;
    ovrinengine::Resources::UnloadUnusedAssets();
}

void ZemmoManager::ZemmoUpdateBody(float u_time)
{
    switch (warstate)
    {
    case Ready:
        OnReady();
        break;
    case Stand:
        ManagerLog("OnStand");
        break;
    case Move:
        ManagerLog("OnMove");
        break;
    case War:
        // War can be the current state while IsPlay is false; the battle then stands still without
        // leaving the state. Once playing, a networked battle is stepped by OnWarIniternet and a
        // local one by OnWar.
        if (!IsPlay)
            break;
        if (Servercline.Get() != nullptr && Servercline->GetInternet())
            OnWarIniternet(u_time);
        else
            OnWar(u_time);
        break;
    case Haswar:
        OnHaswar();
        break;
    case Win:
        OnWin();
        break;
    case Fail:
        OnFail();
        break;
    case Init:
        OnInit();
        break;
    case Clearinghouse:
        managersteps::ScreenLog("OnClearinghouse");
        break;
    case Takesplace:
        OnTakesplace(u_time);
        break;
    case Over:
        OnOver();
        break;
    default: // Loading, Dialogue
        break;
    }
}

// Fills GameData's two sides for the battle type. Types whose enemies are created later, by
// initMon or InitBossData, start with an empty enemy list; the others take their opponents from
// UIGlobal. The checks at the end leave both lists non-null, which CreatOneselfhero, initvsMode
// and OnTeamHeroArena rely on when they count them.
void ZemmoManager::PrepareInput()
{
    Ref<HeroGameData> data = GameData;
    switch (wartype)
    {
    case WarType::Chapter:
    case WarType::BossMode:
    case WarType::HeroWar:
    case WarType::Wanted:
        data->enemyData->Clear();
        data->OneselfData = ManagerOneTeam(ManagerOwnTeam());
        break;
    case WarType::Arena:
    case WarType::Contend:
        // Without given opponents the list already in GameData stays as it is.
        if (ListOf<FightData> given = UIGlobal::enemyData.Get(); given.Get() != nullptr)
            data->enemyData = given;
        data->OneselfData = ManagerOneTeam(ManagerOwnTeam());
        break;
    case WarType::ChapterMode: {
        data->IS_Guide_ChapterMode = UIGlobal::UIGuideId.Get() != nullptr && UIGlobal::UIGuideId->Contains(3019);
        data->enemyData->Clear();
        const FightData own = ManagerOwnTeam();
        data->OneselfData = ManagerOneTeam(own);
        if (data->IS_Guide_ChapterMode)
        {
            // The tutorial activity gives the player a second team of one guest hero to call in.
            FightData guest = own;
            // The guest team starts as a copy of the player's, and the copy shares the same hero
            // list. It needs a list of its own, or adding the guest hero would also put it into
            // the first team. If the hero cannot be made, the second team is still added, without
            // heroes.
            guest.hero = New<tavrec::vm::corlib::List<Ref<HeroProperty>>>();
            if (Ref<HeroProperty> hero = New<PVPHeroData>()->GetHeroProperty(200709, 45, 1, 2); hero.Get() != nullptr)
                guest.hero->Add(hero);
            data->OneselfData->Add(guest);
        }
        break;
    }
    case WarType::VSMODE:
    case WarType::VSPVP:
    case WarType::VS_FriendPk: {
        data->OneselfData = ManagerOneTeam(ManagerOwnTeam());
        data->enemyData = ManagerOneTeam(UIGlobal::VSHero);
        M_Teamzhanghao = 3;
        Player_ID = 1;
        if (UIGlobal::VS_Slot == 1 || UIGlobal::VS_Slot == 2)
            data->PlayerLR = UIGlobal::VS_Slot;
        Servercline->internet = true;
        // players_ID is unique across both sides: the left side is numbered first and the right
        // side continues after it. With one team on each side, the left player gets 1 and the
        // right player 1 + 1 = 2.
        if (data->PlayerLR == 1)
        {
            if (Player_ID == 1)
                Servercline->IS_Server = true;
            Servercline->players_ID = Player_ID;
        }
        else
            Servercline->players_ID = Player_ID + ManagerTeamCount(data->enemyData);
        break;
    }
    case WarType::VS_TeamPVPSeq: {
        UIGlobal::VS_Slot = 0;
        const uint32_t me = data->playerdata.Get() != nullptr ? data->playerdata->get_PlayerId() : 0;
        // The player is looked up in both of UIGlobal's lists, and the list that holds the id
        // becomes the own side. Found in enemyData, the lists change places and PlayerLR is 2;
        // found in OneselfData, they stay as they are and PlayerLR is 1. An index of 2 gives
        // Player_ID 3.
        if (int32_t i = ManagerOwnerIndex(UIGlobal::enemyData, me); i >= 0)
        {
            Player_ID = i + 1;
            data->OneselfData = UIGlobal::enemyData;
            M_Teamzhanghao = 3;
            data->PlayerLR = 2;
            data->enemyData = UIGlobal::OneselfData;
        }
        else
        {
            data->enemyData = UIGlobal::enemyData;
            if (int32_t j = ManagerOwnerIndex(UIGlobal::OneselfData, me); j >= 0)
            {
                Player_ID = j + 1;
                data->OneselfData = UIGlobal::OneselfData;
                M_Teamzhanghao = 3;
                data->PlayerLR = 1;
            }
            else
                data->enemyData = UIGlobal::OneselfData;
        }
        Servercline->internet = true;
        if (data->PlayerLR == 1 && Player_ID == 1)
            Servercline->IS_Server = true;
        // Computer-played teams make this client the server as well, whatever its slot.
        if (UIGlobal::hasAI)
        {
            Servercline->AI_ComputerPlayers = true;
            Servercline->IS_Server = true;
        }
        // Same numbering as in the modes above, with larger sides: the second player on the right,
        // facing three teams on the left, gets 3 + 2 = 5, while the second player on the left gets
        // 2.
        Servercline->players_ID = data->PlayerLR == 1 ? Player_ID : ManagerTeamCount(data->enemyData) + Player_ID;
        break;
    }
    default:
        break;
    }
    if (data->enemyData.Get() == nullptr)
        data->enemyData = New<tavrec::vm::corlib::List<FightData>>();
    if (data->OneselfData.Get() == nullptr)
        data->OneselfData = New<tavrec::vm::corlib::List<FightData>>();
}

// Chooses Map_ID and, where the type has one, the chapter. A missing section, city or table row
// leaves the earlier value in place, so InitMap may still be given the map that was set before.
void ZemmoManager::PrepareScene()
{
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    // Guide battles alone keep the has_Dialogue value they came with; for the other types it
    // starts false and the cases below may raise it.
    if (wartype != WarType::Guide)
        has_Dialogue = false;
    switch (wartype)
    {
    case WarType::Chapter:
    case WarType::Wanted: {
        if (Ref<msg::Section> section = UIGlobal::curSection; section.Get() != nullptr)
        {
            Chapter_num = section->get_SectionId();
            if (wartype == WarType::Chapter)
                Score = section->get_Score();
        }
        if (wartype == WarType::Chapter && !IS_TestOneDialogue)
        {
            // The section's dialogues play once.
            has_Dialogue = UIGlobal::curTalk == 1;
            if (has_Dialogue)
                UIGlobal::curTalk = 0;
        }
        if (wartype == WarType::Wanted)
        {
            GameData->WantedMonster = UIGlobal::WantedMonster;
            GameData->Wantedintensity = UIGlobal::Wantedintensity;
        }
        // The row supplies both the number of waves and the map, so without it m_monwar_num and
        // Map_ID keep their values together.
        if (Ref<gamedata::ConfigsData::FB_Section> row = gamedata::ConfigsData::Getcfg_section(Chapter_num); row.Get() != nullptr)
        {
            m_monwar_num = int32_t(row->war_num);
            Map_ID = row->SceneID;
        }
        break;
    }
    case WarType::Arena:
    case WarType::functionaltest:
    case WarType::VSMODE:
    case WarType::VSPVP:
    case WarType::VS_TeamPVPSeq:
    case WarType::VS_TeamPVPCheck:
    case WarType::VS_FriendPk:
        Map_ID = local->get_ArenaID();
        break;
    case WarType::Contend:
        if (Ref<msg::City> city = UIGlobal::curCity; city.Get() != nullptr)
            Map_ID = local->CityMapID(city->get_CityId());
        break;
    case WarType::Guide:
        Map_ID = 10001;
        break;
    case WarType::ChapterMode: {
        if (Ref<msg::Section> section = UIGlobal::curSection; section.Get() != nullptr)
            Chapter_num = section->get_SectionId();
        Ref<gamedata::ConfigsData::TxtChallengeFB> row;
        if (auto rows = gamedata::ConfigsData::cfg_ChallengeFb.Get(); rows.Get() != nullptr && rows->TryGetValue(Chapter_num, &row) && row.Get() != nullptr)
            Map_ID = row->scene;
        else
            ManagerLog("no activity row " + std::to_string(Chapter_num) + ": the map stays " + std::to_string(Map_ID));
        if (GameData->IS_Guide_ChapterMode)
            has_Dialogue = true;
        break;
    }
    case WarType::BossMode:
        // OnReady clears UIShowFuwen just before it calls this method, so the flag has to be
        // raised here and not earlier.
        UIShowFuwen = true;
        BossZemmoHero->ID = UIGlobal::bossId;
        BossZemmoHero->Init_HP = UIGlobal::bossCon;
        Map_ID = local->get_BossMapID();
        break;
    case WarType::HeroWar: {
        if (auto road = UIGlobal::herosRoad.Get(); road.Get() != nullptr)
            Chapter_num = road->get_CurFloor();
        Ref<gamedata::ConfigsData::TxtHerosRoad> row;
        if (auto rows = gamedata::ConfigsData::cfg_herosRoad.Get(); rows.Get() != nullptr && rows->TryGetValue(Chapter_num, &row) && row.Get() != nullptr)
            Map_ID = row->mapID;
        else
            ManagerLog("no hero road row " + std::to_string(Chapter_num) + ": the map stays " + std::to_string(Map_ID));
        break;
    }
    default: // None, Tiltyard, Wilderness, Resource, VS_TeamPvPTest
        break;
    }
}

// Leaves Ready in a single pass. The placeholder heroes and the scene choice come first because
// the preloading and InitMap follow from them, and Init is set last, so OnInitBody starts on a
// later frame.
void ZemmoManager::OnReady()
{
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    if (ovrinengine::Object::op_Implicit(GameCamera))
    {
        GameCamera->get_transform()->set_position(ovrinengine::Vector3{0.0f, 1000.0f, -600.0f});
        GameCamera->get_transform()->set_rotation(ovrinengine::Quaternion::get_identity());
    }
    else if (Ref<ovrinengine::GameObject> found = ovrinengine::GameObject::Find(u"Main Camera"_managed); ovrinengine::Object::op_Implicit(found))
    {
        GameCamera = found;
        if (Ref<ovrinengine::Camera> camera = ovrinengine::ComponentAs<ovrinengine::Camera>(found->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
            ovrinengine::Object::op_Implicit(camera) && camera->get_aspect() > 0)
            camera->set_orthographicSize(1.6f / camera->get_aspect() * 320.0f);
    }
    // LocalData gets the camera component for the length of the battle; OnDestroy sets it back to
    // null.
    if (ovrinengine::Object::op_Implicit(GameCamera))
        local->GameCamera = ovrinengine::ComponentAs<ovrinengine::Camera>(GameCamera->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
    Oncherosdata_text();
    UIShowFuwen = false;
    PrepareScene();
    // The preloading alone clears Loading: without it a battle off real data would wait in Init
    // for ever, so it always runs (an empty list ends it at once).
    if (!Onlong)
        ManagerLog("battle scene " + tavrec::vm::String::ToUtf8(get_gameObject()->get_name()) + " runs off placeholder data");
    if (mfuwen.Get() != nullptr && mfuwen->Is_useFuwen)
        StartCoroutine(AddfewenEff());
    StartCoroutine(AddHeromoxing());
    InitMap(Map_ID);
    OnPlaySoundBG();
    WarFindTarget::get_instance();
    warstate = Init;
}

// An unknown map id leaves the scene untouched. The screen effect is optional: an empty name, a
// missing camera or a prefab that does not load ends the method after the scene itself has been
// set.
void ZemmoManager::InitMap(uint32_t MapID)
{
    Ref<gamedata::ConfigsData::SceneMap> map = gamedata::ConfigsData::Getcfg_SceneMap(MapID);
    if (map.Get() == nullptr)
        return;
    if (ovrinengine::Object::op_Implicit(warscene))
        warscene->InitScene(map->map_name, map->boshu, map->minEff, map->start_pos);
    StringRef effect = map->mainEffname;
    if (effect.Get() == nullptr || effect->length == 0 || !ovrinengine::Object::op_Implicit(GameCamera))
        return;
    Ref<ovrinengine::GameObject> prefab = tavrec::vm::As<ovrinengine::GameObject>(
        ovrinengine::Resources::Load(corlib::Concat(u"Effects/EFF_Scene/"_managed, effect)));
    if (!ovrinengine::Object::op_Implicit(prefab))
        return;
    Ref<ovrinengine::GameObject> made = tavrec::vm::As<ovrinengine::GameObject>(ovrinengine::Object::Instantiate(prefab));
    if (!ovrinengine::Object::op_Implicit(made))
        return;
    Ref<ovrinengine::Transform> at = made->get_transform();
    // The effect hangs on the camera and so moves with it. Its local place and rotation are set
    // after the parent, because they are measured from it.
    at->set_parent(GameCamera->get_transform());
    at->set_localPosition(ovrinengine::Vector3{0, 0, 0});
    at->set_localRotation(ovrinengine::Quaternion::get_identity());
}

// Puts one placeholder hero in each of the cells 1 to 6, in both lists. A separate object is made
// for each list, so a change to one side's hero does not show on the other. CreatArenahero fields
// these heroes when OnTeamHeroArena has not replaced the list.
void ZemmoManager::Oncherosdata_text()
{
    listHers->Clear();
    listHersArena->Clear();
    for (uint32_t cell = 1; cell <= 6; ++cell)
        for (auto list : {listHers, listHersArena})
        {
            Ref<HeroProperty> hero = New<HeroProperty>();
            hero->leader = 0;
            hero->formatSlot = cell;
            hero->con = 10000;
            hero->attack = 100;
            hero->phydef = hero->magdef = hero->hit = hero->rat = hero->cri = 10;
            hero->criadd = 5;
            hero->res = hero->blo = hero->pen = 10;
            hero->cardName = u"hero_nvjing_09"_managed;
            hero->stype = 1;
            hero->id_Skill = hero->id_Pugong = 10002;
            hero->AttackType = 1;
            list->Add(hero);
        }
}

// Called on each frame of Init and does its work in steps, each behind its own flag: wait for
// Loading to clear, create the sides once, open the war once, then hand over to Takesplace.
void ZemmoManager::OnInitBody()
{
    if (Loading)
        return;
    if (!Is_InitOK)
    {
        OnTeamHero();
        begin = true;
        IS_wangchengR = true;
        switch (wartype)
        {
        case WarType::Chapter:
        case WarType::ChapterMode:
        case WarType::HeroWar:
        case WarType::Wanted:
            CreatOneselfhero();
            initMon();
            break;
        case WarType::Arena:
        case WarType::functionaltest:
            CreatOneselfhero();
            OnTeamHeroArena();
            CreatArenahero();
            break;
        case WarType::Contend:
            CreatOneselfhero();
            OnSetContend();
            break;
        case WarType::BossMode:
            CreatOneselfhero();
            InitBossData();
            break;
        case WarType::VSMODE:
        case WarType::VSPVP:
        case WarType::VS_TeamPVPSeq:
        case WarType::VS_FriendPk:
            CreatOneselfhero();
            begin = false;
            IS_wangchengR = false;
            initvsMode();
            break;
        default:
            // Nothing would ever create the sides: leave rather than wait in Init for ever.
            LeaveBattle(ManagerText("battle mode " + std::to_string(int32_t(wartype)) + " has no creation step"));
            return;
        }
        // The creation step is marked as done and the method returns, so the opening is tried from
        // the next frame on and can wait until both sides report that they are loaded.
        Is_InitOK = true;
        return;
    }

    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    // Load is still false here and is set at the end of the block, so the opening runs once even
    // though this method is called on each frame.
    if (LoadLeft && LoadRight && !local->Load)
    {
        // A side without a unit would lose or win before a turn: bad input, not a battle.
        const bool noLeft = Oneselfhero->Count() == 0 || Oneselfhero->Get(0)->HeroCount() == 0;
        // The checks go from the list's count to its first team, so Get(0) is not reached on an
        // empty list. The code below takes the first team of both sides without asking again, and
        // therefore needs this guard.
        if (noLeft || ZemmoMonsterTeam->Count() == 0 || ZemmoMonsterTeam->Get(0)->HeroCount() == 0)
        {
            LeaveBattle(ManagerText(std::string("the battle has no ") + (noLeft ? "left" : "right") + " team"));
            return;
        }
        m_OneselfCurwar_num = 1;
        ZemmoTeamLeft = Oneselfhero->Get(0);
        // In a networked battle M_Teamzhanghao was set to 3 by PrepareInput. The player whose
        // number matches the opening team now gets the side's own value, 1 or 2; Player_ID 2 keeps
        // 3 while team 1 is fighting.
        if (Servercline->GetInternet() && Player_ID == m_OneselfCurwar_num)
        {
            if (GameData->PlayerLR == 2)
                M_Teamzhanghao = 2;
            else if (GameData->PlayerLR == 1)
                M_Teamzhanghao = 1;
        }
        // The battle's share of the runes lives on its object; the player's runes deal the first hands.
        MakeRuneField()->OninitFuwen(ManagerRunesOf(GameData->OneselfData));
        N_Heros = ZemmoTeamLeft->HeroCount();
        m_Curwar_num = 1;
        ZemmoTeamRight = ZemmoMonsterTeam->Get(0);
        // Needs both teams to be assigned, since it places the heroes of both. It also comes
        // before SetHerofix, because a hero's Herofix records its current position as Posstart.
        OnOpenWar();
        ZemmoTeamLeft->SetHerofix();
        ZemmoTeamRight->SetHerofix();
        OnAllgongjiliL();
        // The larger side opens the attack order; ties go to the right.
        if (ZemmoTeamRight->HeroCount() < ZemmoTeamLeft->HeroCount())
            ZemmoTeamLeft->initAttackhero();
        else
            ZemmoTeamRight->initAttackhero();
        OnrankingAttack();
        local->Load = true;
        // A side the computer plays gets its rune player; the deal above may have ended the battle.
        if (Ref<ZemmoRuneField> runes = runefield; ovrinengine::Object::op_Implicit(runes))
        {
            runes->SetRunePlayer(1, ZemmoTeamLeft->AI_Play, ManagerRunesOf(GameData->OneselfData));
            if (ovrinengine::Object::op_Implicit(runes))
                runes->SetRunePlayer(2, ZemmoTeamRight->AI_Play, ManagerRunesOf(GameData->enemyData));
        }
    }
    // LoadRun is a second gate, so this block may run in the same pass as the opening or many
    // frames later. The heroes are sent to their cells before the main UI is initialised.
    if (local->Load && local->LoadRun)
    {
        for (int32_t side : {1, 2})
        {
            ListOf<ZemmoHero> heroes = (side == 1 ? ZemmoTeamLeft : ZemmoTeamRight)->Heroes();
            for (int32_t i = 0; i < heroes->Count() && ovrinengine::Object::op_Implicit(warscene); ++i)
                managersteps::TellCell(warscene, side, int32_t(heroes->Get(i)->m_pos_ID), "SendHero", heroes->Get(i));
        }
        local->OnCleat2(1);
        if (ovrinengine::Object::op_Implicit(mainui))
            mainui->Init();
        // Moving on to Takesplace ends the calls to this method, so the heroes are sent out once.
        warstate = Takesplace;
        Onreset();
        is_GameInit = true;
    }
}

// The caller must return straight after this call, as OnInitBody does: the battle has no usable
// teams, and the steps that follow would read them.
void ZemmoManager::LeaveBattle(StringRef why)
{
    gamelogin::Debuger::LogError(ManagerText("the battle cannot be set up: " + tavrec::vm::String::ToUtf8(why) +
                                             "; back to the previous screen"));
    // No handler runs in Loading: the battle stands still until the level changes.
    warstate = int32_t(WarState::Loading);
    Is_GameOver = true;
    UIGlobal::OnLoade2(u"MainUI"_managed);
}

// Replaces the placeholder list just when Onlong is set and the player has a formation; a null
// formation keeps what is there.
void ZemmoManager::OnTeamHero()
{
    if (Onlong)
        if (auto heroes = CHeroData::GetFormatHeros(); heroes.Get() != nullptr)
            listHers = heroes;
}

// Teams are created in the order of OneselfData, and that order counts: team 0 opens the battle
// and belongs to Player_ID 1. New teams are added without clearing the list, so a second call
// would double them; Is_InitOK prevents that. LoadLeft is set even for an empty side, which
// OnInitBody then turns away.
void ZemmoManager::CreatOneselfhero()
{
    for (int32_t i = 0; i < GameData->OneselfData->Count(); ++i)
    {
        const FightData team = GameData->OneselfData->Get(i);
        Oneselfhero->Add(CreatHeroTeam(team.hero, team.AI_play));
    }
    m_Oneself_num = GameData->OneselfData->Count();
    LoadLeft = true;
}

void ZemmoManager::OnTeamHeroArena()
{
    if (Onlong && GameData->enemyData->Count() > 0)
        listHersArena = GameData->enemyData->Get(0).hero;
}

// The opponent is a single team, so the battle has one wave.
void ZemmoManager::CreatArenahero()
{
    ZemmoMonsterTeam->Add(CreatHeroTeam(listHersArena, false));
    m_monwar_num = 1;
    LoadRight = true;
}

// Clears the right side first, so running it again replaces the teams instead of adding to them.
// Each opposing team counts as one wave: three teams give an m_monwar_num of 3.
void ZemmoManager::initvsMode()
{
    ZemmoMonsterTeam->Clear();
    for (int32_t i = 0; i < GameData->enemyData->Count(); ++i)
    {
        const FightData team = GameData->enemyData->Get(i);
        ZemmoMonsterTeam->Add(CreatHeroTeam(team.hero, team.AI_play));
    }
    if (UIGlobal::VS_Slot == 1 || UIGlobal::VS_Slot == 2)
        GameData->PlayerLR = UIGlobal::VS_Slot;
    m_monwar_num = ZemmoMonsterTeam->Count();
    LoadRight = true;
}

// Puts the opening teams on the field. The cells are cleared before heroes are assigned to them,
// and each team gets its side number before its heroes are placed.
void ZemmoManager::OnOpenWar()
{
    ZemmoTeamLeft->SetTeam(1);
    managersteps::ClearCells(warscene);
    for (int32_t side : {1, 2})
    {
        if (side == 2)
            ZemmoTeamRight->SetTeam(2);
        ListOf<ZemmoHero> heroes = (side == 1 ? ZemmoTeamLeft : ZemmoTeamRight)->Heroes();
        for (int32_t i = 0; i < heroes->Count(); ++i)
        {
            Ref<ZemmoHero> hero = heroes->Get(i);
            if (side == 2)
                managersteps::ScreenLog("ID=====" + std::to_string(int32_t(hero->m_pos_ID) - 1));
            // The cell is stored but the hero is not put on it yet; Therelapse later uses it as
            // the hero's home.
            if (ovrinengine::Object::op_Implicit(warscene))
                hero->m_pos_cell = warscene->CellOf(side, int32_t(hero->m_pos_ID));
            // Both sides start away from their cells, the left at x -600 and the right at 600.
            hero->get_transform()->set_position(ovrinengine::Vector3{side == 1 ? -600.0f : 600.0f, 0.0f, 0.0f});
            // The left side's model is mirrored by a negative x scale, so the two sides face
            // opposite ways. The scale goes on the model's transform and not on the hero's, so the
            // hero's other children are not flipped by it.
            if (side == 1 && ovrinengine::Object::op_Implicit(hero->boneAnimation))
                hero->boneAnimation->get_transform()->set_localScale(ovrinengine::Vector3{-1.0f, 1.0f, 1.0f});
            if (ovrinengine::Object::op_Implicit(warscene))
                warscene->FitUnit(hero->get_transform());
            // The object is switched on last, when its cell, place and scale are set, so it is not
            // drawn at an earlier position.
            hero->get_gameObject()->SetActive(true);
        }
    }
}
}
