// The battle manager's fight: the entry walk, the turn pacing, the turn ring, fallen teams and
// waves, and the result.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/BattleManagerSteps.h"
#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/CKO.tav.h"
#include "Game/Battle/CameraSceneFollow.tav.h"
#include "Game/Battle/Eff_Fuwen.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
// The id of the last action computed: the bout system's, the manager's own before the first turn.
int32_t TurnsLastWarId(ZemmoManager* battle)
{
    Ref<MainWarManager> bouts = battle->mainwar;
    if (bouts.Get() != nullptr && bouts->AlgSkill.Get() != nullptr && bouts->AlgSkill->warAlg.Get() != nullptr)
        return bouts->AlgSkill->warAlg->ID_war;
    return battle->ID_war;
}

// The team's heroes in the order its ring hand-out gives them (cell order, living ones).
ListOf<ZemmoHero> TurnsRankedHeroes(Ref<ZemmoTeam> team)
{
    ListOf<ZemmoHero> heroes = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    if (team.Get() != nullptr)
        for (Ref<ZemmoHero> hero = team->OnrankingAttack(); hero.Get() != nullptr; hero = team->OnrankingAttack())
            heroes->Add(hero);
    return heroes;
}

// The computing client of a networked fight tells the server which side a fall left without teams
// (FXServer 5: this player's side won, 4: the other's), in the shared battle's sides (1 the left
// player's); the server's end record then ends the fight on every client.
void TurnsReportDecidedFight(ZemmoManager* battle)
{
    Ref<ServerClinet> link = battle->Servercline;
    if (link.Get() == nullptr || !link->GetInternet() || !link->GetServer() || (battle->FXServer != 4 && battle->FXServer != 5))
        return;
    const int32_t own = battle->GameData.Get() != nullptr ? battle->GameData->PlayerLR : 1;
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->OnSetPlaytoOne(battle->FXServer == 5 ? own : 3 - own);
}

bool TurnsNetworked(ZemmoManager* battle)
{
    Ref<ServerClinet> link = battle->Servercline;
    return link.Get() != nullptr && link->GetInternet();
}

// What a networked fight's fall leads to, in the shared battle's codes: a side without a team left
// decides the fight (the own side's loss first when both fell), else the sides that fell move on
// (5 the left player's side to `team`, 6 the right player's, 4 both).
struct NetworkedFall
{
    bool decided = false;
    bool ownWon = false;
    int32_t finish = 0;
    int32_t team = 1;
};

NetworkedFall TurnsNetworkedFall(ZemmoManager* battle, bool left, bool right)
{
    const int32_t own = battle->GameData.Get() != nullptr ? battle->GameData->PlayerLR : 1;
    NetworkedFall fall;
    if (left && battle->m_OneselfCurwar_num >= battle->m_Oneself_num)
        fall.decided = true;
    else if (right && battle->m_Curwar_num >= battle->m_monwar_num)
        fall.decided = fall.ownWon = true;
    else if (left && right)
        fall.finish = 4;
    else if (right)
    {
        fall.finish = own == 1 ? 6 : 5;
        fall.team = battle->m_Curwar_num + 1;
    }
    else
    {
        fall.finish = own == 1 ? 5 : 6;
        fall.team = battle->m_OneselfCurwar_num + 1;
    }
    return fall;
}

// The knock-out of the next fall plays from its start.
void TurnsRestartKnockOut(ZemmoManager* battle)
{
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->Ko_time = 0;
}

// A networked fight's fall (the manager's OnWinfail): true when a team fell.
bool TurnsNetworkedWinfail(ZemmoManager* battle, bool left, bool right)
{
    if (!left && !right)
        return false;
    const NetworkedFall fall = TurnsNetworkedFall(battle, left, right);
    if (fall.decided)
    {
        // Every client plays the deciding fall's knock-out; the computing client reports the fight
        // once it has played (OnHaswar), and the server's end record ends it.
        battle->FXServer = fall.ownWon ? 5 : 4;
        TurnsRestartKnockOut(battle);
        battle->Game_FW(left ? 3 : 2);
        if (left)
            battle->ZemmoTeamLeft->SetDead();
        if (right)
            battle->ZemmoTeamRight->SetDead();
        return true;
    }
    // The computing client announces the change; the server's end record brings the knock-out
    // and the next teams to every client (ReplaceTeamL, ReplaceTeamR, ReplaceTeamLR).
    Ref<ServerClinet> link = battle->Servercline;
    Ref<WarMainUI> screen = battle->mainui;
    if (!link->GetServer() || link->Replacetheteam || !ovrinengine::Object::op_Implicit(screen))
        return true;
    link->Replacetheteam = true;
    link->Re_left = link->Re_right = false;
    link->waritime = 0;
    if (fall.finish == 4)
        screen->OnSetPlaytoOne(4);
    else
        screen->OnSendReplaceTeam(fall.finish, fall.team);
    return true;
}
}

void ZemmoManager::OnTakesplace(float u_time)
{
    Take += u_time;
    ZemmoTeamLeft->OnUpdate(u_time);
    ZemmoTeamRight->OnUpdate(u_time);
    if (Take <= 0.5f)
        return;
    if (ZemmoTeamLeft->OnACState() && ZemmoTeamRight->OnACState())
    {
        if (has_Dialogue)
        {
            // The dialogue table arrives with the battle screen: a step without lines ends at once.
            cfgdialogue = New<tavrec::vm::corlib::List<uint32_t>>();
            Dia_QH = 1;
            warstate = Dialogue;
            if (GetDialogue() == nullptr)
                InWarruning();
        }
        else
            OnStartWar();
    }
    Take = 0;
}

void ZemmoManager::OnStartWar()
{
    Onreset();
    if (TurnsNetworked(this))
    {
        // A team mate's team fighting locks the rune board. Once the fight has begun (after a team
        // change) the player whose team now stands tells the others its side is on the field.
        UIShowFuwen = Player_ID != m_OneselfCurwar_num;
        if (Ref<WarMainUI> screen = mainui; Servercline->begin && M_Teamzhanghao != 3 && ovrinengine::Object::op_Implicit(screen))
        {
            const bool leftPlayer = GameData->PlayerLR == 1;
            M_Teamzhanghao = leftPlayer ? 1 : 2;
            screen->SetFighting();
            screen->OnSetPlaytoOne(leftPlayer ? 7 : 8);
        }
    }
    wait_time = 0;
    G_WaitTime = G_WaitTimeOne;
    warstate = War;
}

void ZemmoManager::Onreset()
{
    ZemmoTeamRight->OncleatGift();
    ZemmoTeamLeft->OncleatGift();
    ZemmoTeamRight->Setqidong();
    ZemmoTeamLeft->Setqidong();
    ZemmoTeamRight->GetguanghuanData();
    ZemmoTeamLeft->GetguanghuanData();
}

void ZemmoManager::OnWar(float u_time)
{
    ZemmoTeamLeft->OnUpdate(u_time);
    ZemmoTeamRight->OnUpdate(u_time);
    // The updates may have ended the battle.
    if (warstate != War)
        return;
    IS_xifanfuwen = false;
    Ref<ZemmoHero> acting = m_at_Zemmo;
    if (acting.Get() == nullptr || (ovrinengine::Object::op_Implicit(acting) && acting->IsOnAttack()))
        return;
    if (AIData)
    {
        OnBout();
        return;
    }
    IS_xifanfuwen = true;
    wait_time += u_time;
    if (RunesLetTurnRun(TurnsLastWarId(this)) && wait_time > G_WaitTime)
    {
        G_WaitTime = G_WaitTimeluenhui;
        OnBout();
        wait_time = 0;
    }
}

void ZemmoManager::OnWarIniternet(float u_time)
{
    ZemmoTeamLeft->OnUpdate(u_time);
    ZemmoTeamRight->OnUpdate(u_time);
    if (warstate != War)
        return;
    Ref<WarMainUI> screen = mainui;
    if (!begin)
    {
        if (ovrinengine::Object::op_Implicit(screen))
            screen->SendInternebeginnew();
        return;
    }
    IS_xifanfuwen = false;
    Ref<ZemmoHero> acting = m_at_Zemmo;
    if (acting.Get() == nullptr || (ovrinengine::Object::op_Implicit(acting) && acting->IsOnAttack()))
        return;
    IS_xifanfuwen = true;
    wait_time += u_time;
    if (!RunesLetTurnRun(TurnsLastWarId(this)) || wait_time <= G_WaitTime)
        return;
    G_WaitTime = G_WaitTimeluenhui;
    const int32_t side = GameData.Get() != nullptr ? GameData->PlayerLR : 1;
    // The computing client's coordinator paces the turn; the others report that they are ready. A
    // fallen team needs no pacing: every client takes the fall as soon as it is ready, so that a
    // decided fight's knock-out starts as many frames after the fall on each, whenever the other
    // side's acknowledgement comes. A team change announced holds the turns until the sides have
    // brought their next teams on.
    Ref<ServerClinet> link = Servercline;
    if (link.Get() != nullptr && link->GetServer())
    {
        if (link->Replacetheteam || !OnWinfail())
            link->OnBout(side);
        return;
    }
    // A follower's fall that decides the fight plays its knock-out and waits for the end record;
    // for a team change it goes on reporting until the server's end record brings the change.
    if (OnWinfail() && warstate != War)
        return;
    if (screen = mainui; !ovrinengine::Object::op_Implicit(screen))
        return;
    else if (M_Teamzhanghao == 1 || M_Teamzhanghao == 2)
        screen->SendInternet(side, ID_war);
    else
        screen->Sendoutsider(GameData, ID_war);
}

void ZemmoManager::OnBout()
{
    if (OnWinfail())
        return;
    if (mainwar.Get() == nullptr)
    {
        mainwar = New<MainWarManager>();
        mainwar->H_luenhui = ID_war;
        mainwar->InitCringnode();
    }
    const int32_t before = TurnsLastWarId(this);
    Ref<MainWarManager> bouts = mainwar;
    bouts->OnNewBout();
    // An action its hero does not act out has ended within its turn: the hero's action end (the
    // rune refill countdown) follows at once. The turn's handlers may have ended the battle.
    if (_instance.Get() != this || TurnsLastWarId(this) == before)
        return;
    if (Ref<ZemmoHero> acting = bouts->m_at_Zemmo; acting.Get() == nullptr || !ovrinengine::Object::op_Implicit(acting) || !acting->IsOnAttack())
        OnSetm_luenhuishu();
}

void ZemmoManager::OnSetm_luenhuishuBody()
{
    if (Ref<ZemmoRuneField> runes = runefield; runes.Get() != nullptr)
        runes->OnSetm_luenhuishu();
}

bool ZemmoManager::RunesLetTurnRun(int32_t warId)
{
    // A rune's effects deal its hits as they arrive: the next turn waits for them.
    if (Ref<Eff_Fuwen> effects = C_effmessages; ovrinengine::Object::op_Implicit(effects) && !effects->OnUpdate(m_Updatetime))
        return false;
    Ref<ZemmoRuneField> runes = runefield;
    return runes.Get() == nullptr || (runes->GetG_Fuwen(warId) && runes->Gethasfuwen(warId));
}

void ZemmoManager::OnrankingAttack()
{
    ZemmoTeamLeft->m_rank = ZemmoTeamLeft->m_richnum = 0;
    ZemmoTeamRight->m_rank = ZemmoTeamRight->m_richnum = 0;
    Heroring->Oncleat();
    Heroring->Build(TurnsRankedHeroes(ZemmoTeamLeft), TurnsRankedHeroes(ZemmoTeamRight), wartype, GameData->PlayerLR);
    // The hero before the first, so that the first step reaches the first hero.
    if (Ref<Cringnode::Node> last = Heroring->lastNode; last.Get() != nullptr)
        m_at_Zemmo = last->hero;
}

bool ZemmoManager::OnWinfail()
{
    const bool left = ZemmoTeamLeft.Get() == nullptr || ZemmoTeamLeft->OnIsFail();
    const bool right = ZemmoTeamRight.Get() == nullptr || ZemmoTeamRight->OnIsFail();
    if (TurnsNetworked(this))
        return TurnsNetworkedWinfail(this, left, right);
    const bool leftHasNext = m_OneselfCurwar_num < m_Oneself_num;
    const bool rightHasNext = m_Curwar_num < m_monwar_num;
    if (left && right)
    {
        if (!rightHasNext)
        {
            FXServer = leftHasNext ? 5 : 4;
            Game_FW(leftHasNext ? 2 : 3);
        }
        else if (!leftHasNext)
        {
            FXServer = 4;
            gamelogin::Debuger::Log(u"4"_managed);
            Game_FW(2);
        }
        else
        {
            // Both bring their next team: the fight pauses as after any fall.
            FXServer = 3;
            Game_FW(2);
        }
        return true;
    }
    if (left)
    {
        FXServer = leftHasNext ? 1 : 4;
        Game_FW(3);
        ZemmoTeamLeft->SetDead();
        return true;
    }
    if (right)
    {
        FXServer = rightHasNext ? 2 : 5;
        Game_FW(2);
        ZemmoTeamRight->SetDead();
        return true;
    }
    return false;
}

void ZemmoManager::Game_FW(int32_t)
{
    ZemmoTeamRight->OncleatBuff();
    ZemmoTeamLeft->OncleatBuff();
    // A team that fell to a final blow ends its close-up (only while one shows).
    Therelapse();
    // The dialogue table arrives with the battle screen: no step has lines yet.
    warstate = Haswar;
    OnDingWinfail();
}

void ZemmoManager::OnDingWinfail()
{
    // A rune being dragged when a team falls is put back.
    if (Ref<WarFuwenMove> drag = WarFuwenMove::_inst.Get(); ovrinengine::Object::op_Implicit(drag))
        drag->OnNOShowfuwen();
    managersteps::ClearCells(warscene);
}

void ZemmoManager::OnHaswar()
{
    Therelapse();
    managersteps::ScreenLog("OnHaswar");
    switch (wartype)
    {
    case WarType::Chapter:
    case WarType::Arena:
    case WarType::Contend:
    case WarType::ChapterMode:
    case WarType::BossMode:
    case WarType::HeroWar:
    case WarType::Wanted:
        ModeAIPlay();
        break;
    case WarType::VSMODE:
    case WarType::VSPVP:
    case WarType::VS_TeamPVPSeq:
    case WarType::VS_FriendPk:
        ZemmoTeamRight->OnFallenUpdate(m_Updatetime);
        ZemmoTeamLeft->OnFallenUpdate(m_Updatetime);
        // The knock-out banner, then the next teams; the server's end record decides the battle,
        // reported once the banner has played so that the knock-out comes before the settlement.
        if (Ref<WarMainUI> screen = mainui; !ovrinengine::Object::op_Implicit(screen) || screen->OnPlayAnimKO(m_Updatetime))
        {
            Take = 0;
            warstate = Over;
            TurnsReportDecidedFight(this);
        }
        break;
    case WarType::functionaltest:
        ZemmoTeamRight->OnUpdate(m_Updatetime);
        ZemmoTeamLeft->OnUpdate(m_Updatetime);
        if (m_monwar_num <= m_Curwar_num)
        {
            warstate = Win;
            managersteps::ShowGameOver(*this);
        }
        break;
    default:
        break;
    }
}

void ZemmoManager::ModeAIPlay()
{
    ZemmoTeamRight->OnUpdate(m_Updatetime);
    ZemmoTeamLeft->OnUpdate(m_Updatetime);
    switch (FXServer)
    {
    case 5:
        warstate = Win;
        managersteps::ShowGameOver(*this);
        break;
    case 4:
        warstate = Fail;
        ZemmoTeamRight->OncleatBuff();
        ZemmoTeamLeft->OncleatBuff();
        managersteps::ShowGameOver(*this);
        break;
    case 1:
    case 2:
    case 3:
        // The next team comes in one second after the fall.
        Has_time += GameTime::get_deltaTime();
        if (Has_time > 1.0f)
        {
            OnButtonJixv();
            Has_time = 0;
        }
        break;
    default:
        break;
    }
}

void ZemmoManager::OnButtonJixv()
{
    const int32_t outcome = FXServer;
    if (outcome == 2 || outcome == 3)
    {
        if (ovrinengine::Object::op_Implicit(warscene))
            warscene->onScene();
        m_Curwar_num += 1;
        OnWaring(m_Curwar_num);
    }
    if (outcome == 1 || outcome == 3)
    {
        m_OneselfCurwar_num += 1;
        OnVSWaringL(m_OneselfCurwar_num);
    }
    if (outcome < 1 || outcome > 3)
        return;
    warstate = Over;
    ZemmoTeamRight->InitAt();
    ZemmoTeamLeft->InitAt();
    OnAllgongjiliL();
    // The round shows 1 again.
    m_bout = 0;
    if (M_Teamzhanghao == 1 && mainwar.Get() != nullptr)
        mainwar->m_bout = 0;
}

void ZemmoManager::OnWaring(int32_t n)
{
    managersteps::ClearCells(warscene);
    ListOf<ZemmoHero> left = ZemmoTeamLeft->Heroes();
    for (int32_t i = 0; i < left->Count(); ++i)
        managersteps::TellCell(warscene, 1, int32_t(left->Get(i)->m_pos_ID), "OnSetHero", left->Get(i));
    if (n < 1 || n > ZemmoMonsterTeam->Count())
    {
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("no wave " + std::to_string(n) + " to bring in").c_str()));
        return;
    }
    ListOf<ZemmoHero> gone = ZemmoTeamRight->Heroes();
    for (int32_t i = 0; i < gone->Count(); ++i)
        ovrinengine::Object::Destroy(gone->Get(i)->get_gameObject());
    ZemmoTeamRight = ZemmoMonsterTeam->Get(n - 1);
    ListOf<ZemmoHero> entering = ZemmoTeamRight->Heroes();
    for (int32_t i = 0; i < entering->Count(); ++i)
    {
        Ref<ZemmoHero> hero = entering->Get(i);
        managersteps::ScreenLog(("ID=====" + std::to_string(int32_t(hero->m_pos_ID) - 1)));
        hero->get_gameObject()->SetActive(true);
        if (ovrinengine::Object::op_Implicit(warscene))
        {
            warscene->FitUnit(hero->get_transform());
            hero->m_pos_cell = warscene->CellOf(2, int32_t(hero->m_pos_ID));
            managersteps::TellCell(warscene, 2, int32_t(hero->m_pos_ID), "SendHero", hero);
            if (ovrinengine::Object::op_Implicit(hero->m_pos_cell))
                hero->get_transform()->set_position(hero->m_pos_cell->get_transform()->get_position());
        }
    }
    ZemmoTeamRight->SetTeam(2);
    OnrankingAttack();
}

void ZemmoManager::ReplaceTeamLR()
{
    ZemmoTeamRight->OncleatBuff();
    ZemmoTeamLeft->OncleatBuff();
    OnDingWinfail();
    m_OneselfCurwar_num += 1;
    m_Curwar_num += 1;
    warstate = Haswar;
    FXServer = 3;
    TurnsRestartKnockOut(this);
}

void ZemmoManager::ReplaceTeamL(int32_t nub)
{
    ZemmoTeamRight->OncleatBuff();
    ZemmoTeamLeft->OncleatBuff();
    m_OneselfCurwar_num = nub;
    warstate = Haswar;
    OnDingWinfail();
    FXServer = 1;
    TurnsRestartKnockOut(this);
}

void ZemmoManager::ReplaceTeamR(int32_t nub)
{
    ZemmoTeamRight->OncleatBuff();
    ZemmoTeamLeft->OncleatBuff();
    m_Curwar_num = nub;
    warstate = Haswar;
    OnDingWinfail();
    FXServer = 2;
    TurnsRestartKnockOut(this);
}

namespace
{
// Why the side's team n cannot come onto the cells; empty when it can. Checked before anything
// changes, so that a refused replacement leaves both sides as they were.
std::string TurnsReplacementRefusal(Ref<WarScene> scene, ListOf<ZemmoTeam> teams, int32_t side, int32_t n)
{
    if (n < 1 || n > teams->Count() || teams->Get(n - 1).Get() == nullptr)
        return "no team " + std::to_string(n) + " of " + std::to_string(teams->Count()) + " on side " + std::to_string(side);
    if (!ovrinengine::Object::op_Implicit(scene))
        return {}; // a headless battle has no cells to fill
    ListOf<ZemmoHero> heroes = teams->Get(n - 1)->Heroes();
    for (int32_t i = 0; i < heroes->Count(); ++i)
        if (!ovrinengine::Object::op_Implicit(scene->CellOf(side, int32_t(heroes->Get(i)->m_pos_ID))))
            return "cell " + std::to_string(heroes->Get(i)->m_pos_ID) + " of side " + std::to_string(side) + " has no object";
    return {};
}
}

bool ZemmoManager::OnVSWaringL(int32_t n)
{
    return BringTeamOn(1, n);
}

bool ZemmoManager::OnVSWaringR(int32_t n)
{
    return BringTeamOn(2, n);
}

bool ZemmoManager::BringTeamOn(int32_t side, int32_t n)
{
    ListOf<ZemmoTeam> teams = side == 1 ? Oneselfhero : ZemmoMonsterTeam;
    if (std::string refusal = TurnsReplacementRefusal(warscene, teams, side, n); !refusal.empty())
    {
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("team replacement refused: " + refusal).c_str()));
        return false;
    }
    managersteps::ClearCells(warscene);
    // The other side stays: its cells record their heroes again.
    const int32_t other = side == 1 ? 2 : 1;
    ListOf<ZemmoHero> standing = (other == 1 ? ZemmoTeamLeft : ZemmoTeamRight)->Heroes();
    for (int32_t i = 0; i < standing->Count(); ++i)
        managersteps::TellCell(warscene, other, int32_t(standing->Get(i)->m_pos_ID), "OnSetHero", standing->Get(i));
    ListOf<ZemmoHero> old = (side == 1 ? ZemmoTeamLeft : ZemmoTeamRight)->Heroes();
    for (int32_t i = 0; i < old->Count(); ++i)
        old->Get(i)->get_gameObject()->SetActive(false);
    Ref<ZemmoTeam> team = teams->Get(n - 1);
    if (side == 1)
        ZemmoTeamLeft = team;
    else
        ZemmoTeamRight = team;
    ListOf<ZemmoHero> entering = team->Heroes();
    for (int32_t i = 0; i < entering->Count(); ++i)
    {
        Ref<ZemmoHero> hero = entering->Get(i);
        hero->get_transform()->set_localScale(ovrinengine::Vector3{side == 1 ? -1.0f : 1.0f, 1.0f, 1.0f});
        hero->get_gameObject()->SetActive(true);
        if (!ovrinengine::Object::op_Implicit(warscene))
            continue;
        warscene->FitUnit(hero->get_transform());
        hero->m_pos_cell = warscene->CellOf(side, int32_t(hero->m_pos_ID));
        managersteps::TellCell(warscene, side, int32_t(hero->m_pos_ID), "SendHero", hero);
        hero->get_transform()->set_position(hero->m_pos_cell->get_transform()->get_position());
    }
    team->SetTeam(side);
    OnrankingAttack();
    return true;
}

void ZemmoManager::OnAllgongjiliL()
{
    AllgongjiliL = ZemmoTeamLeft->GetAllATK();
    AllgongjiliR = ZemmoTeamRight->GetAllATK();
}

void ZemmoManager::OnOver()
{
    if (Servercline.Get() != nullptr && Servercline->GetInternet())
    {
        // The fallen go on fading between fights and while a decided fight waits here for the
        // server's end record.
        ZemmoTeamRight->OnFallenUpdate(m_Updatetime);
        ZemmoTeamLeft->OnFallenUpdate(m_Updatetime);
        switch (FXServer)
        {
        case 3: ReplaceHeroTeamLR(); break;
        case 2: ReplaceHeroTeamR(); break;
        case 1: ReplaceHeroTeamL(); break;
        default: break;
        }
        FXServer = 0;
        return;
    }
    managersteps::ScreenLog("OnOver");
    if (FXServer != 1)
        ZemmoTeamLeft->OnRun();
    ZemmoTeamLeft->OnUpdate(m_Updatetime);
    ZemmoTeamRight->OnFallenUpdate(m_Updatetime);
    ZemmoTeamRight->OnScenepos();
    // A battle without its scene (headless) has no scroll to wait for.
    if (ovrinengine::Object::op_Implicit(warscene) && !warscene->OnMoveScene(m_Updatetime * M_moveScale))
        return;
    ZemmoTeamLeft->OnStand();
    ZemmoTeamRight->OnStand();
    gamelogin::Debuger::Log(u"运行"_managed);
    Onreset();
    warstate = War;
    wait_time = 0;
    G_WaitTime = G_WaitTimeOne;
}

void ZemmoManager::OnWin()
{
    if (!Is_GameOver)
    {
        managersteps::ShowGameOver(*this);
        ovrinengine::Time::set_timeScale(1);
    }
    if (!Is_SoundWin)
    {
        OnPlaySoundWin();
        Is_SoundWin = true;
    }
    ZemmoTeamLeft->OnUpdate(m_Updatetime);
    ZemmoTeamRight->OnFallenUpdate(m_Updatetime);
    ZemmoTeamLeft->OnWin();
}

void ZemmoManager::OnFail()
{
    ZemmoTeamRight->OnFallenUpdate(m_Updatetime);
    ZemmoTeamLeft->OnFallenUpdate(m_Updatetime);
    if (!Is_SoundFain)
    {
        OnPlaySoundFail();
        Is_SoundFain = true;
    }
    if (!Is_GameOver)
    {
        managersteps::ShowGameOver(*this);
        ovrinengine::Time::set_timeScale(1);
    }
}

void ZemmoManager::OnJumpOver()
{
    // A skipped battle's win stands on the stars won before: no records to replay go with it.
    if (Ref<WarMainUI> screen = mainui; ovrinengine::Object::op_Implicit(screen))
        screen->reportRecords->Clear();
    warstate = Win;
    managersteps::ShowGameOver(*this);
}

void ZemmoManager::SetShake(float strength)
{
    ++shakes;
    shakeStrength = strength;
    if (Ref<ovrinengine::GameObject> camera = GameCamera; ovrinengine::Object::op_Implicit(camera))
        camera->SendMessage(u"SetShake"_managed, tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &strength)),
                            ovrinengine::SendMessageOptions::DontRequireReceiver);
}

Ref<gamedata::ConfigsData::TxtDialogue> ZemmoManager::GetDialogueBody()
{
    if (cfgdialogue.Get() == nullptr || Ncfgdialogue >= cfgdialogue->Count())
        return nullptr;
    const uint32_t id = cfgdialogue->Get(Ncfgdialogue++);
    Ref<gamedata::ConfigsData::TxtDialogue> row;
    if (auto table = gamedata::ConfigsData::Statics()->cfg_dialogue; table.Get() != nullptr)
        table->TryGetValue(id, &row);
    if (row.Get() == nullptr)
        LogMissingBattleRow("GetDialogue", "Dialogue", id);
    return row;
}

void ZemmoManager::InWarruningBody()
{
    if (Dia_QH == 1)
        OnStartWar();
    else
        warstate = Haswar;
    Ncfgdialogue = 0;
    Dia_QH = 0;
}

void ZemmoManager::OnStoryBody()
{
}

void ZemmoManager::EndGameGuideBody()
{
}

}

namespace gamebattle
{
void ZemmoManager::Thefinalblow()
{
    IS_Thefinalblow = true;
    if (Ref<ZemmoTeam> left = ZemmoTeamLeft; left.Get() != nullptr)
        left->Thefinalblow();
    if (Ref<ZemmoTeam> right = ZemmoTeamRight; right.Get() != nullptr)
        right->Thefinalblow();
    if (ovrinengine::Object::op_Implicit(warscene))
        warscene->Thefinalblow();
}

void ZemmoManager::Therelapse()
{
    if (!IS_Thefinalblow)
        return;
    if (ovrinengine::Object::op_Implicit(warscene))
        warscene->Therelapse();
    if (Ref<ZemmoTeam> left = ZemmoTeamLeft; left.Get() != nullptr)
        left->Therelapse();
    if (Ref<ZemmoTeam> right = ZemmoTeamRight; right.Get() != nullptr)
        right->Therelapse();
    if (Ref<CameraSceneFollow> follow = SceneFollow_GameCamera; ovrinengine::Object::op_Implicit(follow))
        if (Ref<ovrinengine::Camera> camera = ovrinengine::ComponentAs<ovrinengine::Camera>(
                follow->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
            ovrinengine::Object::op_Implicit(camera))
            camera->set_enabled(true);
    IS_Thefinalblow = false;
}
}

namespace gamebattle
{
int32_t ZemmoManager::OnDeatHero()
{
    Ref<ZemmoTeam> left = ZemmoTeamLeft;
    return left.Get() != nullptr ? left->OnDeadHero() : 0;
}

void ZemmoManager::PlayAnimStop()
{
    const Ref<ZemmoTeam> teams[] = {ZemmoTeamLeft, ZemmoTeamRight};
    for (const Ref<ZemmoTeam>& team : teams)
        if (team.Get() != nullptr)
            team->IsAnimStop();
}

void ZemmoManager::PlayAniming()
{
    const Ref<ZemmoTeam> teams[] = {ZemmoTeamLeft, ZemmoTeamRight};
    for (const Ref<ZemmoTeam>& team : teams)
        if (team.Get() != nullptr)
            team->IsAnimPlay();
}
}

namespace gamebattle
{
namespace
{
// The owner of the side's team number (1-based) on the battle screen's player panel; the screen
// is looked up at each call, the steps between may run scripts.
void ShowTeamOwner(ZemmoManager& battle, bool ownSide, int32_t number)
{
    ListOf<FightData> teams = ownSide ? battle.GameData->OneselfData : battle.GameData->enemyData;
    Ref<WarMainUI> screen = battle.mainui;
    if (teams.Get() == nullptr || number < 1 || number > teams->Count() || !ovrinengine::Object::op_Implicit(screen))
        return;
    const FightData owner = teams->Get(number - 1);
    if (ownSide)
        screen->OnshowLPlayersdata(owner.PlayerAvatar, owner.Playername, int32_t(owner.PlayerFighting), number - 1);
    else
        screen->OnshowRPlayersdata(owner.PlayerAvatar, owner.Playername, int32_t(owner.PlayerFighting), number - 1);
}
}

void ZemmoManager::ReplaceHeroTeamL()
{
    ReplaceHeroTeams(true, false);
}

void ZemmoManager::ReplaceHeroTeamR()
{
    ReplaceHeroTeams(false, true);
}

void ZemmoManager::ReplaceHeroTeamLR()
{
    ZemmoTeamRight->OncleatBuff();
    ZemmoTeamLeft->OncleatBuff();
    gamelogin::Debuger::Log(tavrec::vm::String::New(std::to_string(m_OneselfCurwar_num).c_str()));
    ReplaceHeroTeams(true, true);
}

void ZemmoManager::ReplaceHeroTeams(bool left, bool right)
{
    if (left)
    {
        ShowTeamOwner(*this, true, m_OneselfCurwar_num);
        OnVSWaringL(m_OneselfCurwar_num);
    }
    if (right)
    {
        ShowTeamOwner(*this, false, m_Curwar_num);
        OnVSWaringR(m_Curwar_num);
    }
    ZemmoTeamRight->InitAt();
    ZemmoTeamLeft->InitAt();
    OnAllgongjiliL();
    m_bout = 1;
    if (Ref<WarMainUI> screen = mainui; ovrinengine::Object::op_Implicit(screen))
        screen->OnShowHuihe();
    m_bout = 0;
    ZemmoTeamLeft->OnStand();
    ZemmoTeamRight->OnStand();
    // The knock-out banner goes with the fallen team; the next fall shows it again.
    if (Ref<WarMainUI> screen = mainui; ovrinengine::Object::op_Implicit(screen) && ovrinengine::Object::op_Implicit(screen->c_ko))
        screen->c_ko->SetUIPanel(true);
    Onreset();
    warstate = Takesplace;
    wait_time = 0;
    G_WaitTime = G_WaitTimeOne;
    const bool ownOnField = Player_ID == m_OneselfCurwar_num;
    M_Teamzhanghao = ownOnField ? GameData->PlayerLR : 3;
    UIShowFuwen = !ownOnField;
    Has_time = 0;
}
}
