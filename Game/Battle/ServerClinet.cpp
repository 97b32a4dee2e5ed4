// The networked battle's coordinator: the turn pacing on the computing client, the election of
// the computing client, the bout records that keep both clients' teams in step, the other player's
// end records and rune placements, and the count of sends without an answer.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/CBoutData.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
using tavrec::vm::New;
using tavrec::vm::Ref;

// Acknowledgements missing this long mark the silent side absent; in a team replacement the
// shorter limit holds.
constexpr float kAcknowledgementSeconds = 4.0f;
constexpr float kReplacementSeconds = 2.0f;
constexpr float kPacingCheckSeconds = 0.5f;
// A computing request must come back within this for its sender to claim the role; a speed
// answer whose own echo comes back faster refuses the requester.
constexpr float kRequestEchoSeconds = 1.5f;
constexpr float kSpeedEchoSeconds = 1.0f;
// The waiting side's complaint brings the acknowledgement limit nearer by this.
constexpr float kLongWaitSeconds = 0.5f;
constexpr float kEndRepeatSeconds = 2.0f;
constexpr int32_t kMaxEndRepeats = 10;

float Now()
{
    return ovrinengine::Time::get_realtimeSinceStartup();
}

// A record the coordinator cannot apply is logged once a battle and dropped.
void Missing(ServerClinet& link, const std::string& what)
{
    if (link.loggedMissing)
        return;
    link.loggedMissing = true;
    gamelogin::Debuger::LogError(tavrec::vm::String::New(("ServerClinet: " + what + ": the record is dropped").c_str()));
}

int32_t OwnSide(Ref<ZemmoManager> battle)
{
    Ref<HeroGameData> data = battle->GameData;
    return data.Get() != nullptr ? data->PlayerLR : 1;
}

// Every control send counts as a sync left unanswered until a record arrives.
void SendControl(ServerClinet& link, int32_t code, int32_t lsType, int32_t bout = 0, bool withBout = false)
{
    link.hasARP = true;
    ++link.Num_degree;
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return;
    auto record = New<msg::CBoutData>();
    record->set_Serverlr(code);
    record->set_LsType(lsType);
    if (withBout)
        record->set_Bout(bout);
    send->SEND_CG_REQ_REQ_SYNC_CAMP_SERVE(record);
}

// The connection-loss rule, and the disconnection popup when it holds.
void CheckConnection(ServerClinet& link)
{
    if (!link.GetINTARP())
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<WarMainUI> screen = battle.Get() != nullptr ? Ref<WarMainUI>(battle->mainui) : Ref<WarMainUI>();
    if (ovrinengine::Object::op_Implicit(screen))
        screen->Creatdiaoxiang();
    else
        Missing(link, "a lost connection without a battle screen");
    gamelogin::Debuger::LogError(tavrec::vm::String::New("本机已掉线"));
}

// A team change's end record starts the replacement pause afresh: the sides' finishes (7, 8) come
// once their next teams stand, and the readiness reports waiting for the next action are answered.
void BeginTeamChange(ServerClinet& link, Ref<ZemmoManager> battle)
{
    link.Replacetheteam = true;
    link.Re_left = link.Re_right = false;
    link.waritime = 0;
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->Enddiaoxian = 0;
}

// The team numbers a bout record carries: the own side's on the left when this player is side 1.
void FillTeams(Ref<msg::CBoutData> record, Ref<ZemmoManager> battle)
{
    if (battle.Get() == nullptr)
        return;
    const bool ownLeft = OwnSide(battle) == 1;
    record->set_TeamL(ownLeft ? battle->m_OneselfCurwar_num : battle->m_Curwar_num);
    record->set_TeamR(ownLeft ? battle->m_Curwar_num : battle->m_OneselfCurwar_num);
}
}

void ServerClinet::SetServer(bool server)
{
    IS_Server = server;
}

bool ServerClinet::GetServer()
{
    return IS_Server;
}

void ServerClinet::SetComputerPlayers(bool computer)
{
    AI_ComputerPlayers = computer;
}

bool ServerClinet::GetAIComputer()
{
    return AI_ComputerPlayers;
}

void ServerClinet::SetInternet(bool networked)
{
    internet = networked;
}

bool ServerClinet::GetInternet()
{
    return internet;
}

void ServerClinet::SetBegin(bool started)
{
    // The first wait for acknowledgements starts with the fight, not with the player.
    if (started && !begin)
        Oldwaritime = Now();
    begin = started;
}

bool ServerClinet::GetINTARP()
{
    if (Num_degree > 2 && hasARP)
        Is_ARP = true;
    return Is_ARP;
}

void ServerClinet::Init()
{
    if (mainwar.Get() == nullptr)
        mainwar = New<MainWarManager>();
    if (ZemmoManager::_instance.Get() == nullptr)
        return Missing(*this, "a round system without a battle");
    Ref<MainWarManager> rounds = mainwar;
    rounds->InitCringnode();
}

void ServerClinet::OnBout(int32_t LR)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return Missing(*this, "a turn without a battle");
    if (battle->Is_GameOver)
        return;
    if (battle->M_Teamzhanghao == 1 || battle->M_Teamzhanghao == 2)
    {
        if (LR == 2)
            Team_Right = true;
        else if (LR == 1)
            Team_left = true;
    }
    if (!IS_Server)
        return;
    if (Replacetheteam)
    {
        if (Re_left && Re_right)
        {
            Replacetheteam = Re_left = Re_right = false;
            Bout = 0;
            waritime = 0;
            // The wait for the new teams' acknowledgements starts now, not at the fallen team's
            // last turn.
            Oldwaritime = Now();
            return;
        }
        waritime += ovrinengine::Time::get_deltaTime();
        if (waritime <= kReplacementSeconds)
        {
            Re_left = Re_left || Is_ARP_left;
            Re_right = Re_right || Is_ARP_Right;
        }
        else
        {
            Is_ARP_left = Is_ARP_left || !Re_left;
            Is_ARP_Right = Is_ARP_Right || !Re_right;
            Re_left = Re_right = true;
        }
        CheckConnection(*this);
        return;
    }
    if (!GetWar())
        return;
    if (mainwar.Get() == nullptr)
        Init();
    // The turn's handlers may end the battle or the scene.
    if (Ref<MainWarManager> rounds = mainwar; rounds.Get() != nullptr)
        rounds->Boutsystem();
    Team_left = Team_Right = false;
}

bool ServerClinet::GetWar()
{
    if (!begin)
        return false;
    const float now = Now();
    if (now - warbout < kPacingCheckSeconds)
        return false;
    warbout = now;
    if (AI_ComputerPlayers)
        return true;
    if (Team_left && Team_Right)
    {
        waritime = 0;
        Oldwaritime = now;
        return true;
    }
    waritime = now - Oldwaritime;
    if (waritime <= kAcknowledgementSeconds)
    {
        Team_left = Team_left || Is_ARP_left;
        Team_Right = Team_Right || Is_ARP_Right;
        return false;
    }
    // The silent side is absent from now on: the next check lets the turn run.
    Team_left = Team_Right = true;
    CheckConnection(*this);
    Is_ARP_left = Is_ARP_Right = true;
    gamelogin::Debuger::Log(tavrec::vm::String::New("等待时间过长"));
    return false;
}

Ref<msg::CBoutData> ServerClinet::SetBoutdata()
{
    auto record = New<msg::CBoutData>();
    hasARP = true;
    ++Num_degree;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (IS_Server)
    {
        if (mainwar.Get() == nullptr)
            Init();
        if (Ref<MainWarManager> rounds = mainwar; rounds.Get() != nullptr)
        {
            record->set_WarId(rounds->H_luenhui);
            record->set_AtId(rounds->GetAtID());
        }
        record->set_Bout(Bout);
        FillTeams(record, battle);
        record->set_Serverlr(players_ID);
        record->set_LsType(players_ID);
        return record;
    }
    FillTeams(record, battle);
    record->set_Serverlr(0);
    record->set_LsType(players_ID);
    record->set_WarId(0);
    record->set_AtId(0);
    return record;
}

void ServerClinet::ReceiveServerInternetBout(Ref<msg::CBoutData> bout)
{
    // A record after the battle's end is ignored.
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; bout.Get() == nullptr || (battle.Get() != nullptr && battle->Is_GameOver))
        return;
    Num_degree = 0;
    const int32_t from = bout->get_LsType();
    const int32_t code = bout->get_Serverlr();
    switch (code)
    {
    case RequestCode:
        if (IS_Server || players_ID < from)
            TestSpeed(from);
        if (from == players_ID)
        {
            if (Now() - playOneSpeed > kRequestEchoSeconds)
                B_ReServert = B_CreatServer = false;
            else
                B_CreatServer = true;
        }
        return;
    case ClaimCode:
        ServerID = from;
        IS_Server = from == players_ID;
        if (IS_Server)
            InitServer();
        return;
    case SpeedCode: {
        float sent = 0;
        if (from == players_ID && CS_Speed->TryGetValue(bout->get_Bout(), &sent) && Now() - sent < kSpeedEchoSeconds)
            SendRequestServerError(bout->get_Bout());
        break;
    }
    case RefusalCode:
        if (from == players_ID)
            B_ReServert = B_CreatServer = IS_Server = false;
        return;
    case LongWaitCode:
        if (IS_Server)
            waritime += kLongWaitSeconds;
        return;
    default: break;
    }
    if (code >= 1)
    {
        if (IS_Server)
        {
            // A computing client of a smaller number takes the role over.
            if (code < ServerID)
            {
                IS_Server = false;
                ServerID = code;
            }
            if (IS_Server)
            {
                if (ServerID != players_ID)
                    IS_Server = false;
                hasARP = Is_ARP = false;
                return;
            }
        }
        boutdata = bout;
        AtID = bout->get_AtId();
        SYNCData(bout);
    }
    hasARP = Is_ARP = false;
}

void ServerClinet::SYNCData(Ref<msg::CBoutData> boutda)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return Missing(*this, "a bout record without a battle");
    if (battle->Is_GameOver)
        return;
    const bool ownLeft = OwnSide(battle) == 1;
    const int32_t own = ownLeft ? boutda->get_TeamL() : boutda->get_TeamR();
    const int32_t other = ownLeft ? boutda->get_TeamR() : boutda->get_TeamL();
    // A team the side does not have is refused (logged) and its number kept.
    if (own != battle->m_OneselfCurwar_num && own > 0 && battle->OnVSWaringL(own))
        if (battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->m_OneselfCurwar_num = own;
    // The replacement may have ended the battle.
    battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return;
    if (other != battle->m_Curwar_num && other >= 1 && battle->OnVSWaringR(other))
        if (battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->m_Curwar_num = other;
}

void ServerClinet::InitServer()
{
    Init();
    Ref<MainWarManager> rounds = mainwar;
    Ref<Cringnode> ring = rounds.Get() != nullptr ? Ref<Cringnode>(rounds->Heroring) : Ref<Cringnode>();
    if (ring.Get() == nullptr)
        return Missing(*this, "the computing role without a turn ring");
    if (Ref<Cringnode::Node> node = ring->FindCurnode(AtID); node.Get() != nullptr)
        ring->CURNode(node);
}

void ServerClinet::RequestServer()
{
    if (!B_ReServert)
    {
        playOneSpeed = Now();
        B_ReServert = true;
        B_CreatServer = false;
        if (!IS_Server)
            SendControl(*this, RequestCode, players_ID);
        return;
    }
    if (B_CreatServer)
        CreatServer();
}

void ServerClinet::CreatServer()
{
    if (!IS_Server)
        SendControl(*this, ClaimCode, players_ID);
    B_ReServert = B_CreatServer = false;
}

void ServerClinet::TestSpeed(int32_t C_Player)
{
    IntSpeed = Now();
    CS_Speed->Set(C_Player, IntSpeed);
    SendControl(*this, SpeedCode, players_ID, C_Player, true);
}

void ServerClinet::SendRequestServerError(int32_t p_ID)
{
    SendControl(*this, RefusalCode, p_ID);
}

void ServerClinet::SendWaiLongtime()
{
    SendControl(*this, LongWaitCode, players_ID);
}

void ServerClinet::ReceiveServerEndEnddata(Ref<msg::WarEndData> warEndData)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return Missing(*this, "an end record without a battle");
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->hasInter(true);
    // Removing the popup ran its scripts: the battle is looked up again.
    battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr || warEndData.Get() == nullptr || battle->Is_GameOver)
        return;
    const int32_t own = OwnSide(battle);
    const int32_t team = warEndData->get_Team();
    switch (warEndData->get_Finish())
    {
    case 0:
        if (team == 1)
        {
            Team_left = true;
            Is_ARP_left = false;
        }
        else if (team == 2)
        {
            Team_Right = true;
            Is_ARP_Right = false;
        }
        break;
    case 1: battle->warstate = own == 1 ? ZemmoManager::Win : ZemmoManager::Fail; break;
    case 2: battle->warstate = own == 1 ? ZemmoManager::Fail : ZemmoManager::Win; break;
    case 4:
        BeginTeamChange(*this, battle);
        battle->ReplaceTeamLR();
        break;
    case 5:
        if (own == 1 || own == 2)
            BeginTeamChange(*this, battle);
        if (own == 1)
            battle->ReplaceTeamL(team);
        else if (own == 2)
            battle->ReplaceTeamR(team);
        break;
    case 6:
        BeginTeamChange(*this, battle);
        if (own == 1)
            battle->ReplaceTeamR(team);
        else
            battle->ReplaceTeamL(team);
        break;
    case 7:
        Re_left = true;
        Is_ARP_left = false;
        break;
    case 8:
        Re_right = true;
        Is_ARP_Right = false;
        break;
    default: break;
    }
}

void ServerClinet::ReceiveServerInternetFrune(Ref<msg::FRuneData> frunedata)
{
    if (!IS_Server || frunedata.Get() == nullptr)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return Missing(*this, "a rune placement without a battle");
    if (battle->Is_GameOver)
        return;
    // The placing player's own team is on its left: this client's left when both are the same side.
    const bool sameSide = frunedata->get_Lplayer() == frunedata->get_Team();
    const bool left = OwnSide(battle) == 1 ? sameSide : !sameSide;
    Ref<ZemmoTeam> side = left ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
    Ref<ZemmoHero> hero = side.Get() != nullptr ? side->Find(frunedata->get_PosCell()) : Ref<ZemmoHero>();
    if (hero.Get() == nullptr)
        return Missing(*this, "a rune placement on the empty " + std::string(left ? "left" : "right") + " cell " +
                                  std::to_string(frunedata->get_PosCell()));
    if (mainwar.Get() == nullptr)
    {
        mainwar = tavrec::vm::New<MainWarManager>();
        mainwar->InitCringnode();
    }
    Ref<MainWarManager> rounds = mainwar;
    rounds->RuneRuning(frunedata->get_Id(), hero, frunedata->get_Lplayer());
}

void ServerClinet::SendEndWar(int32_t id_war, int32_t team)
{
    const float now = Now();
    if (id_war == End_ID)
    {
        if (now - End_time <= kEndRepeatSeconds || Enddiaoxian > kMaxEndRepeats)
            return;
        ++Enddiaoxian;
    }
    End_ID = id_war;
    End_time = now;
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() == nullptr)
        return;
    auto end = New<msg::WarEndData>();
    end->set_Team(team);
    end->set_Finish(0);
    end->set_IdWar(id_war);
    send->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(nullptr, nullptr, end, nullptr, nullptr);
}
}
