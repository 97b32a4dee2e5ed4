// The story's cutscene before the recorded battle: scene 1 (the right team runs in over the
// scrolling scenery, then dialogue group 1), scene 2 (the scenery comes back, the left team runs in,
// group 2, three strikes and the camera's pan right), the events of dialogue group 3 (the right team
// turns, flees and is replaced by the boss), scene 4 (the pan back, group 4, the left team advances)
// and the team poses they use.

#include "Game/Battle/ZemmoManager2.tav.h"

#include "Game/Battle/BattleManagerSteps.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/String.h"

#include <optional>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// How far a team stands off screen, and how far the scenery scrolls under an entrance.
constexpr float kOffScreen = 512.0f;
// Scene 1's run starts this far left of the cell and covers kOffScreen, so a hero whose cell is at
// x 300 runs from -724 to -212, not yet onto its cell.
constexpr float kRightStart = 1024.0f;
// How far behind its cell the left team starts its run in scene 2, and the camera's pan.
constexpr float kLeftStart = 400.0f;
constexpr float kCameraPan = 512.0f;

// Visits the heroes of a team that still exist; a null team or hero table means no visits. With
// livingOnly a hero also needs Cur_lift of at least 1, so poses that must reach fallen heroes pass
// false.
template <class Visit> void EachOf(Ref<ZemmoTeam> team, bool livingOnly, Visit visit)
{
    if (team == nullptr || team->heroteam == nullptr)
        return;
    team->heroteam->ForEach([&](int32_t, Ref<ZemmoHero> hero) {
        if (Object::op_Implicit(hero) && (!livingOnly || hero->Cur_lift >= 1))
            visit(hero);
    });
}

void Face(Ref<ZemmoHero> hero, float x)
{
    managersteps::FaceUnit(hero, x);
}

bool HasCell(Ref<ZemmoHero> hero)
{
    return Object::op_Implicit(hero->m_pos_cell);
}

// Reads the cell object without a check, so HasCell must have returned true for this hero first.
Vector3 CellOf(Ref<ZemmoHero> hero)
{
    return hero->m_pos_cell->get_transform()->get_position();
}

// Gives null for a missing team or hero table, so callers test one result instead of three.
Ref<ZemmoHero> HeroAt(Ref<ZemmoTeam> team, int32_t cell)
{
    return team == nullptr || team->heroteam == nullptr ? Ref<ZemmoHero>() : team->Find(cell);
}

// Scene 2's strikes: the left fourth to sixth cells on the right first to third.
struct StoryStrike
{
    int32_t striker, target;
    // Each strike has its own flag on the manager, so one that has landed is not repeated while
    // the others still wait for their clips.
    bool ZemmoManager2::*fired;
};
constexpr StoryStrike kStrikes[] = {{4, 1, &ZemmoManager2::n4}, {5, 2, &ZemmoManager2::n5}, {6, 3, &ZemmoManager2::n6}};

// The target joins the striker's normal attack's targets and the attack's effect lands on it.
void Strike(Ref<ZemmoHero> striker, Ref<ZemmoHero> target)
{
    // The target has to be in listhurt before GetEFF is called. A striker with no normal attack
    // still makes its own move and the target still plays its reaction.
    Ref<ZemmoAtSkill> attack = striker->zemmoatpugong;
    if (attack != nullptr)
        attack->listhurt->Add(target);
    striker->OnAtacckepianyi();
    if (attack != nullptr)
        attack->GetEFF();
    target->OnPlayAnimShouji();
}

// Whether the striker's clip has reached the moment its skill in use lets its effect go.
bool StrikeDue(Ref<ZemmoHero> striker)
{
    // The skill in use comes before the normal attack, and with neither the strike is due at once.
    // With Creat_Efftime 0.4, a clip time of 0.35 is too early and 0.4 is due.
    Ref<ZemmoAtSkill> use = striker->useSkill != nullptr ? striker->useSkill : striker->zemmoatpugong;
    const float time = striker->OnSkillTimeAime();
    return use == nullptr || time >= use->Creat_Efftime;
}

void CutsceneLog(const std::string& line)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New(("ZemmoManager2: " + line).c_str()));
}

// The shift is relative to where the hero stands now, so calling it twice moves the hero twice as
// far.
void Shift(Ref<ZemmoHero> hero, float dx)
{
    Ref<ovrinengine::Transform> at = hero->get_transform();
    Vector3 position = at->get_position();
    position.x += dx;
    at->set_position(position);
}
}

void ZemmoManager2::OnStoryID()
{
    // Stages 3 and 5 have no step here: dialogue events and group ends carry the story through
    // them. The steps add the frame's delta time to their timers, so they count on one call per
    // frame.
    switch (StoryID)
    {
    case 1:
        Onjuqing01();
        break;
    case 2:
        Onjuqing02();
        break;
    case 4:
        Onjuqing04();
        break;
    default:
        break;
    }
}

void ZemmoManager2::OnHide()
{
    // Moves the living heroes outwards, left team to the left and right team to the right. Nothing
    // is remembered for undoing it; later steps put heroes back by setting positions from their
    // cells.
    EachOf(ZemmoTeamLeft, true, [](Ref<ZemmoHero> hero) { Shift(hero, -kOffScreen); });
    EachOf(ZemmoTeamRight, true, [](Ref<ZemmoHero> hero) { Shift(hero, kOffScreen); });
}

namespace
{
// The team's living heroes run in facing left, each placed dx beside its cell unless dx is none;
// the scenery readies its scroll under them. The first hero without a cell object, or none.
Ref<ZemmoHero> RunIn(Ref<ZemmoTeam> team, Ref<WarScene> scene, std::optional<float> dx)
{
    // A dx of zero and no dx differ: zero puts a hero exactly on its cell, none leaves it where it
    // is and never reports a missing cell.
    Ref<ZemmoHero> lost;
    EachOf(team, true, [&](Ref<ZemmoHero> hero) {
        hero->OnPlayAnimRun();
        if (dx && HasCell(hero))
            hero->get_transform()->set_position(Vector3::op_Addition(CellOf(hero), Vector3{*dx, 0.0f, 0.0f}));
        else if (dx && lost == nullptr)
            lost = hero;
        Face(hero, -1.0f);
    });
    if (Object::op_Implicit(scene))
        scene->onScene();
    return lost;
}
}

void ZemmoManager2::OnRunR01()
{
    // The flag keeps scene 1's second step running and scrolling; that step lowers it when the
    // scenery has finished.
    warscenemove = true;
    // RunIn is called in the condition's initializer, so the team runs in on every call; the
    // logged flag only limits the message to once.
    if (Ref<ZemmoHero> lost = RunIn(ZemmoTeamRight, warscene, -kOffScreen); lost != nullptr && !m_CutsceneGapLogged)
    {
        m_CutsceneGapLogged = true;
        CutsceneLog(tavrec::vm::String::ToUtf8(lost->In_name) + " has no cell object: it does not run in");
    }
}

void ZemmoManager2::OnRunR02()
{
    warscenemove = true;
    // Only the clip and the facing change, since no offset is passed and the heroes keep their
    // positions.
    RunIn(ZemmoTeamRight, warscene, std::nullopt);
}

void ZemmoManager2::OnRunL()
{
    warscenemove = true;
    RunIn(ZemmoTeamLeft, warscene, 0.0f);
}

void ZemmoManager2::OnStandR4()
{
    // Fallen heroes are included. Positions are set outright from the cells, so repeated calls, as
    // in scene 4, hold the team in place without drift.
    EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) {
        hero->OnPlayAnimStand();
        if (HasCell(hero))
            hero->get_transform()->set_position(CellOf(hero));
    });
}

void ZemmoManager2::OnStandR3()
{
    // A missing hero costs only the turn: group 3 starts either way. The caller must have set
    // storygroup to 3, because SetGuideDialogue looks the line up by group and index.
    if (Ref<ZemmoHero> turned = HeroAt(ZemmoTeamRight, 5); turned != nullptr)
        Face(turned, 1.0f);
    else
        CutsceneLog("no hero on the right cell 5 turns before group 3");
    cur_Dialogue = 0;
    SetGuideDialogue();
}

void ZemmoManager2::OnStandL4()
{
    cur_Dialogue = 0;
    SetGuideDialogue();
}

void ZemmoManager2::Onbianhao4()
{
    // The order matters for the right team: OnHide moves both teams away, then OnStandR4 brings
    // the right one back to its cells, leaving just the left team shifted.
    OnHide();
    OnStandR4();
    cur_Dialogue = 0;
    SetGuideDialogue();
}

void ZemmoManager2::Onleatbutt()
{
    if (ZemmoTeamRight != nullptr)
        ZemmoTeamRight->OncleatBuff();
}

void ZemmoManager2::newjineng()
{
    // Plays the three strikes in one go, without waiting for the clips and without setting the
    // fired flags. A pair with a missing hero is passed over.
    for (const StoryStrike& strike : kStrikes)
        if (Ref<ZemmoHero> striker = HeroAt(ZemmoTeamLeft, strike.striker), target = HeroAt(ZemmoTeamRight, strike.target);
            striker != nullptr && target != nullptr)
            Strike(striker, target);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager2::Onzhanghaogongji()
{
    // TeamMove's kinds are 0 for the right team's flight, 1 for the fall from above and 2 for the
    // start of the strikes.
    return New<TeamMove>(this, 2);
}

void ZemmoManager2::OnStandL()
{
    // Changes clip and facing only, so the heroes stop wherever their run has brought them.
    EachOf(ZemmoTeamLeft, false, [](Ref<ZemmoHero> hero) {
        hero->OnPlayAnimStand();
        Face(hero, -1.0f);
    });
}

void ZemmoManager2::OnStandR()
{
    EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) {
        hero->OnPlayAnimStand();
        Face(hero, -1.0f);
    });
}

void ZemmoManager2::Onjuqing01()
{
    const float dt = GameTime::get_deltaTime();
    // The steps go 1 (set up), 2 (run, then a pause), 3 (wait for the dialogue) and 4, which has
    // no case and so leaves the scene at rest.
    switch (JuqingID01)
    {
    case 1:
        cur_Dialogue = 0;
        OnHide();
        OnRunR01();
        JuqingID01 = 2;
        // This comes after OnRunR01, which has just placed the team 512 left of its cells. From
        // the next call the run is computed from m_StartPos and replaces that placement.
        EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) {
            if (HasCell(hero))
                hero->m_StartPos = Vector3::op_Subtraction(CellOf(hero), Vector3{kRightStart, 0.0f, 0.0f});
        });
        break;
    case 2:
        if (warscenemove)
        {
            // The run's progress grows at twice real time, so it reaches 1 after half a second;
            // the scenery advances at its own rate and decides when the step ends.
            run01time += 2.0f * dt;
            const float progress = run01time;
            EachOf(ZemmoTeamRight, true, [&](Ref<ZemmoHero> hero) {
                hero->OnPlayAnimRun();
                hero->get_transform()->set_position(
                    Vector3::Lerp(hero->m_StartPos, Vector3::op_Addition(hero->m_StartPos, Vector3{kOffScreen, 0.0f, 0.0f}), progress));
                Face(hero, -1.0f);
            });
            // Without a scene there is no scroll to wait for.
            if (!Object::op_Implicit(warscene) || warscene->OnMoveScene(2.5f * dt))
            {
                warscenemove = false;
                OnStandL();
                OnStandR();
            }
        }
        else if ((juqing01wrai += dt) > 1.0f)
        {
            // The pause timer grows only once warscenemove is down, so the first line comes a
            // little over a second after the team has stopped.
            SetGuideDialogue();
            JuqingID01 = 3;
        }
        break;
    case 3: {
        if (Object::op_Implicit(mainui) && mainui->GethasDialogue())
        {
            OnStandR();
            break;
        }
        if (Object::op_Implicit(mainui))
            mainui->GetHitDialogue();
        // The ended group picks the next stage: after group 1, storygroup and StoryID both become
        // 2 and the next OnStoryID call enters Onjuqing02. After group 3 StoryID becomes 4.
        const uint32_t group = storygroup;
        storygroup = group + 1;
        cur_Dialogue = 0;
        if (group == 3)
            StoryID = 4;
        else if (group == 1)
            StoryID = 2;
        JuqingID01 = 4;
        break;
    }
    default:
        break;
    }
}

void ZemmoManager2::Onjuqing02()
{
    const float dt = GameTime::get_deltaTime();
    if (JuqingID02 == 1)
    {
        JuqingID02 = 2;
        storygroup = 2;
        cur_Dialogue = 0;
        // Group 2's first line shows alone: a click closes it.
        Ref<tavrec::vm::corlib::List<Ref<TxtDialogue>>> lines;
        // The line is handed straight to the battle screen, so its event is not played and
        // cur_Dialogue stays 0. With no such line the scene moves on as soon as no dialogue is
        // open.
        if (Con_Dialoguelist->TryGetValue(2, &lines) && lines->Count() > 0 && Object::op_Implicit(mainui))
        {
            Ref<TxtDialogue> first = lines->Get(0);
            auto row = New<gamedata::ConfigsData::TxtDialogue>();
            row->Car_ID = first->Car_ID;
            row->Aspect = first->Aspect;
            row->Hero_name = first->Hero_name;
            row->Dialoguebase = first->Dialoguebase;
            mainui->OnSetDialogueOne(row);
        }
        return;
    }
    if (JuqingID02 == 2)
    {
        if (!Object::op_Implicit(mainui) || !mainui->GethasDialogue())
            JuqingID02 = 3;
        return;
    }
    // One timer drives both the scenery's return and the left team's run, and is set back to zero
    // between them. At a delta time of 0.05 it gains 0.1 a call, so each half takes about ten
    // calls.
    Ltomove02_time += 2.0f * dt;
    if (!Is_Ltomove02)
    {
        // The scenery comes back the way scene 1 scrolled it, under the right team on its cells.
        if (Object::op_Implicit(warscene))
            warscene->OnScenehoutui(Ltomove02_time);
        EachOf(ZemmoTeamRight, true, [](Ref<ZemmoHero> hero) {
            if (HasCell(hero))
                hero->get_transform()->set_position(CellOf(hero));
        });
        if (Ltomove02_time >= 1.0f)
        {
            // Raising warscenemove lets this same call enter the run below with progress 0, so the
            // left team appears at its start at once. A hero whose cell is at x -200 runs from
            // -600 to -200.
            Is_Ltomove02 = true;
            warscenemove = true;
            if (Object::op_Implicit(warscene))
                warscene->onLocal();
            Ltomove02_time = 0.0f;
            EachOf(ZemmoTeamLeft, false, [](Ref<ZemmoHero> hero) {
                if (HasCell(hero))
                    hero->m_StartPos = Vector3::op_Subtraction(CellOf(hero), Vector3{kLeftStart, 0.0f, 0.0f});
            });
            cur_Dialogue = 1;
        }
    }
    if (warscenemove)
    {
        const float progress = Ltomove02_time;
        EachOf(ZemmoTeamLeft, true, [&](Ref<ZemmoHero> hero) {
            hero->OnPlayAnimRun();
            if (HasCell(hero))
                hero->get_transform()->set_position(Vector3::Lerp(hero->m_StartPos, CellOf(hero), progress));
            Face(hero, -1.0f);
        });
        // The time test stands first so that the scenery begins to scroll only after the team has
        // reached its cells; OnMoveScene is not called before that.
        if (Ltomove02_time > 1.0f && (!Object::op_Implicit(warscene) || warscene->OnMoveScene(2.0f * dt)))
        {
            warscenemove = false;
            OnStandL();
            OnStandR();
            SetGuideDialogue();
        }
    }
    // SetGuideDialogue may have played an event that ended this object, so it is tested before
    // more members are used. An open dialogue holds back the strikes and the pan.
    if (!Object::op_Implicit(this) || (Object::op_Implicit(mainui) && mainui->GethasDialogue()))
        return;
    if (IS_Story02Skill)
    {
        bool waiting = false;
        for (const StoryStrike& strike : kStrikes)
        {
            // A strike that has landed is skipped, and a missing pair does not stop the others
            // from landing in the same pass.
            if (this->*strike.fired)
                continue;
            Ref<ZemmoHero> striker = HeroAt(ZemmoTeamLeft, strike.striker);
            Ref<ZemmoHero> target = HeroAt(ZemmoTeamRight, strike.target);
            if (striker == nullptr || target == nullptr)
            {
                // The strike cannot take place: the scene waits for it until the story gives up.
                waiting = true;
                if (!m_StrikeGapLogged)
                {
                    m_StrikeGapLogged = true;
                    CutsceneLog("scene 2's strike of the left cell " + std::to_string(strike.striker) + " on the right cell " +
                                std::to_string(strike.target) + " misses a hero");
                }
                continue;
            }
            if (!StrikeDue(striker))
                continue;
            // The strike runs skill and hero code, so the manager is tested again before its flag
            // is written.
            Strike(striker, target);
            if (!Object::op_Implicit(this))
                return;
            this->*strike.fired = true;
        }
        // The wait grows only on calls where some pair lacks a hero, and it adds up over them. A
        // hero that turns up in time lets the scene go on.
        if (waiting && (m_StrikeWait += dt) > kStuckTimeout)
        {
            IS_Story02Skill = false;
            EndStoryEarly(tavrec::vm::String::New("scene 2's strikes never took place"));
            return;
        }
        if (n4 && n5 && n6)
        {
            IS_Story02Skill = false;
            L_cammove02 = true;
            // Both ends of the pan are kept in members because scene 4 runs the same path
            // backwards. Without a camera the path starts at zero.
            camera_pos = Object::op_Implicit(GameCamera) ? GameCamera->get_transform()->get_position() : Vector3{};
            camera_pos2 = Vector3::op_Addition(camera_pos, Vector3{kCameraPan, 0.0f, 0.0f});
        }
    }
    if (L_cammove02)
    {
        L_Cameratime += 2.0f * dt;
        PanCamera(camera_pos, camera_pos2);
        if (Object::op_Implicit(warscene))
            warscene->onMovehuojing1(L_Cameratime, warscenehuojie);
        if (L_Cameratime > 1.0f)
        {
            L_cammove02 = false;
            // The group must be set before OnStandR3, which shows its first line. StoryID 3 has no
            // step, so Onjuqing02 is no longer called from OnStoryID, and the timer goes back to
            // zero for scene 4's pan.
            storygroup = 3;
            StoryID = 3;
            OnStandR3();
            L_Cameratime = 0.0f;
        }
    }
}

void ZemmoManager2::PanCamera(Vector3 from, Vector3 to)
{
    // Progress comes from L_Cameratime, which the caller advances before the call; scenery and
    // camera thus move by the same value.
    if (Object::op_Implicit(GameCamera))
        GameCamera->get_transform()->set_position(Vector3::Lerp(from, to, L_Cameratime));
    else if (!m_CameraGapLogged)
    {
        m_CameraGapLogged = true;
        CutsceneLog("the story has no camera: its pans move the scenery alone");
    }
}

void ZemmoManager2::Onjuqing04()
{
    const float dt = GameTime::get_deltaTime();
    if (L_cammove04)
    {
        // The ends are swapped compared with scene 2, so the camera returns to the position saved
        // there. Group 4's first line waits until the pan is over.
        L_Cameratime += 2.0f * dt;
        PanCamera(camera_pos2, camera_pos);
        if (Object::op_Implicit(warscene))
            warscene->onMovehuojing2(L_Cameratime, warscenehuojie2);
        if (L_Cameratime > 1.0f)
        {
            L_cammove04 = false;
            cur_Dialogue = 0;
            SetGuideDialogue();
        }
    }
    // LRun04 is raised when group 4 ends, along with OnRunL, which raises warscenemove. Until both
    // hold, the left team's advance does not start.
    if (!Object::op_Implicit(this) || !LRun04 || !warscenemove)
        return;
    OnStandR4();
    if (!Object::op_Implicit(warscene) || warscene->OnMoveScene(2.0f * dt))
    {
        warscenemove = false;
        OnStandL();
        Onleatbutt();
        // Group and index are set before SetGuideDialogue so that it opens group 5 at its first
        // line. StoryID 5 has no step in OnStoryID, which ends the scripted scenes.
        storygroup = 5;
        StoryID = 5;
        cur_Dialogue = 0;
        SetGuideDialogue();
    }
}

void ZemmoManager2::Envet01()
{
    EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) {
        hero->OnPlayAnimStand();
        Face(hero, 1.0f);
        if (HasCell(hero))
            hero->get_transform()->set_position(CellOf(hero));
    });
}

void ZemmoManager2::Envet03()
{
    SetShake(1.0f);
    // The coroutine moves the team only while taoli is set, and otherwise finishes on its first
    // step.
    StartCoroutine(OnRighttaoli());
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager2::OnRighttaoli()
{
    return New<TeamMove>(this, 0);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager2::OnSkydiaoluo()
{
    return New<TeamMove>(this, 1);
}

void ZemmoManager2::Envet04()
{
    // Lowering taoli ends a flight still under way at its next step, so it does not go on to move
    // the boss that takes the team's place.
    taoli = false;
    EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) { Object::Destroy(hero->get_gameObject()); });
    ZemmoherosArena->heroteam->Clear();
    // BossHoer comes from the hero table's row with side 3, and its ID selects the monster row.
    // Without either, the story ends early, after the old team has gone.
    Ref<gamedata::ConfigsData::Monster> row = BossHoer != nullptr ? gamedata::ConfigsData::Getcfg_moster(uint32_t(BossHoer->ID)) : nullptr;
    if (row == nullptr)
    {
        EndStoryEarly(tavrec::vm::String::New("the story has no boss row"));
        return;
    }
    auto boss = New<HeroProperty>();
    boss->cardName = row->card;
    boss->shouji_soundname = row->shoji_sounname;
    boss->id_Skill = row->skill;
    boss->id_Pugong = row->pugong;
    // Life and cell come from the story's hero table, while card, name, sound and skills come from
    // the monster row.
    boss->con = float(BossHoer->Lift);
    boss->formatSlot = uint32_t(BossHoer->cell);
    boss->name = row->name;
    boss->leader = 1;
    gamelogin::Debuger::Log(tavrec::vm::String::New(("he.cardName" + tavrec::vm::String::ToUtf8(row->card)).c_str()));
    Ref<ZemmoHero> unit = AddHeroToTeam(boss, ZemmoherosArena);
    if (unit == nullptr)
    {
        EndStoryEarly(tavrec::vm::String::New("the boss could not be made"));
        return;
    }
    heroswar = unit;
    instance = unit->get_gameObject();
    instance->SetActive(true);
    unit->m_fury = 50;
    unit->Boss = true;
    // From here the poses and lookups for the right team reach the boss, including the fall
    // started below.
    ZemmoTeamRight = ZemmoherosArena;
    if (Object::op_Implicit(warscene))
    {
        // The cell has to be assigned before SendHero2 and before the fall, since both are left
        // out for a unit without one.
        unit->m_pos_cell = warscene->CellOf(2, unit->m_pos_ID);
        warscene->FitUnit(unit->get_transform());
    }
    if (HasCell(unit))
        unit->m_pos_cell->SendMessage(tavrec::vm::String::New("SendHero2"), unit, ovrinengine::SendMessageOptions::DontRequireReceiver);
    ZemmoTeamRight->SetTeam(2);
    OnrankingAttack();
    StartCoroutine(OnSkydiaoluo());
    SetShake(0.3f);
}

void ZemmoManager2::TeamMove::CtorBody(Ref<ZemmoManager2> owner, int32_t kind)
{
    m_Owner = owner;
    m_Kind = kind;
}

bool ZemmoManager2::TeamMove::MoveNextBody()
{
    Ref<ZemmoManager2> owner = m_Owner;
    // The manager can be destroyed while the coroutine waits, and then the move simply ends.
    if (!Object::op_Implicit(owner))
        return false;
    if (m_Kind == 2)
    {
        // For this kind m_Progress only marks that the first step is done. The first step starts
        // the attack clips, and the second, 0.1 seconds later, lets scene 2 begin testing when
        // each strike is due.
        if (m_Progress > 0.0f)
        {
            owner->IS_Story02Skill = true;
            return false;
        }
        for (int32_t cell : {4, 5, 6})
            if (Ref<ZemmoHero> striker = HeroAt(owner->ZemmoTeamLeft, cell); striker != nullptr)
                striker->OnPlayAnimAttack();
        m_Progress = 1.0f;
        m_Current = New<ovrinengine::WaitForSeconds>(0.1f);
        return true;
    }
    if (m_Kind == 0)
    {
        // A flight ended, or stopped by the boss, stays over: a second one ends at once.
        if (!owner->taoli)
            return false;
        // Each step adds one frame's delta time, so at 0.02 the flight takes about fifty steps.
        m_Progress += ovrinengine::Time::get_deltaTime();
        const float progress = m_Progress;
        EachOf(owner->ZemmoTeamRight, false, [&](Ref<ZemmoHero> hero) {
            Face(hero, -1.0f);
            if (!HasCell(hero))
                return;
            // The path starts at the cell rather than at the present position, so progress alone
            // fixes x: from a cell at 300, half way to 1000 is 650.
            const Vector3 from = CellOf(hero);
            const Vector3 at = hero->get_transform()->get_position();
            hero->get_transform()->set_position(Vector3::Lerp(from, Vector3{1000.0f, at.y, at.z}, progress));
        });
        if (m_Progress >= 1.0f)
            owner->taoli = false;
    }
    else
    {
        // Fall progress is kept on the manager, not in this object. Once past 1, the final step
        // shakes the screen and sets the heroes exactly on their cells.
        if (owner->Sky_time > 1.0f)
        {
            owner->SetShake(0.3f);
            EachOf(owner->ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) {
                Face(hero, 1.0f);
                if (HasCell(hero))
                    hero->get_transform()->set_position(CellOf(hero));
            });
            return false;
        }
        owner->Sky_time += ovrinengine::Time::get_deltaTime();
        const float progress = owner->Sky_time;
        // The fall starts 800 above the cell: with the cell at y -100 and progress 0.25, the hero
        // is at 500.
        EachOf(owner->ZemmoTeamRight, false, [&](Ref<ZemmoHero> hero) {
            Face(hero, 1.0f);
            if (HasCell(hero))
                hero->get_transform()->set_position(
                    Vector3::Lerp(Vector3::op_Addition(CellOf(hero), Vector3{0.0f, 800.0f, 0.0f}), CellOf(hero), progress));
        });
    }
    m_Current = New<ovrinengine::WaitForSeconds>(0.02f);
    return true;
}

ObjectRef ZemmoManager2::TeamMove::get_CurrentBody()
{
    return m_Current;
}

// Nothing is rewound, because each move is started with a TeamMove of its own.
void ZemmoManager2::TeamMove::ResetBody()
{
}
}
