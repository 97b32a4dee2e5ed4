// The story's cutscene before the recorded battle: scene 1 (the right team runs in over the
// scrolling scenery, then dialogue group 1), the team poses it uses, and the events of dialogue
// group 3 (the right team turns, flees and is replaced by the boss).

#include "Game/Battle/ZemmoManager2.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// How far a team stands off screen, and how far the scenery scrolls under an entrance.
constexpr float kOffScreen = 512.0f;
constexpr float kRightStart = 1024.0f;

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
    if (Object::op_Implicit(hero->boneAnimation))
        hero->boneAnimation->get_transform()->set_localScale(Vector3{x, 1.0f, 1.0f});
}

bool HasCell(Ref<ZemmoHero> hero)
{
    return Object::op_Implicit(hero->m_pos_cell);
}

Vector3 CellOf(Ref<ZemmoHero> hero)
{
    return hero->m_pos_cell->get_transform()->get_position();
}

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
    // Scenes 2 and 4 are not built: their StoryID runs no script.
    if (StoryID == 1)
        Onjuqing01();
}

void ZemmoManager2::OnHide()
{
    EachOf(ZemmoTeamLeft, true, [](Ref<ZemmoHero> hero) { Shift(hero, -kOffScreen); });
    EachOf(ZemmoTeamRight, true, [](Ref<ZemmoHero> hero) { Shift(hero, kOffScreen); });
}

void ZemmoManager2::OnRunR01()
{
    warscenemove = true;
    Ref<ZemmoManager2> self(this);
    EachOf(ZemmoTeamRight, true, [&](Ref<ZemmoHero> hero) {
        hero->OnPlayAnimRun();
        if (HasCell(hero))
            hero->get_transform()->set_position(Vector3::op_Subtraction(CellOf(hero), Vector3{kOffScreen, 0.0f, 0.0f}));
        else if (!self->m_CutsceneGapLogged)
        {
            self->m_CutsceneGapLogged = true;
            gamelogin::Debuger::LogError(tavrec::vm::String::New(
                ("ZemmoManager2: " + tavrec::vm::String::ToUtf8(hero->In_name) + " has no cell object: it does not run in").c_str()));
        }
        Face(hero, -1.0f);
    });
    if (Object::op_Implicit(warscene))
        warscene->onScene();
}

void ZemmoManager2::OnStandL()
{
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
    switch (JuqingID01)
    {
    case 1:
        cur_Dialogue = 0;
        OnHide();
        OnRunR01();
        JuqingID01 = 2;
        EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) {
            if (HasCell(hero))
                hero->m_StartPos = Vector3::op_Subtraction(CellOf(hero), Vector3{kRightStart, 0.0f, 0.0f});
        });
        break;
    case 2:
        if (warscenemove)
        {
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
    taoli = false;
    EachOf(ZemmoTeamRight, false, [](Ref<ZemmoHero> hero) { Object::Destroy(hero->get_gameObject()); });
    ZemmoherosArena->heroteam->Clear();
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
    ZemmoTeamRight = ZemmoherosArena;
    if (Object::op_Implicit(warscene))
        unit->m_pos_cell = warscene->CellOf(2, unit->m_pos_ID);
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
    if (!Object::op_Implicit(owner))
        return false;
    if (m_Kind == 0)
    {
        // A flight ended, or stopped by the boss, stays over: a second one ends at once.
        if (!owner->taoli)
            return false;
        m_Progress += ovrinengine::Time::get_deltaTime();
        const float progress = m_Progress;
        EachOf(owner->ZemmoTeamRight, false, [&](Ref<ZemmoHero> hero) {
            Face(hero, -1.0f);
            if (!HasCell(hero))
                return;
            const Vector3 from = CellOf(hero);
            const Vector3 at = hero->get_transform()->get_position();
            hero->get_transform()->set_position(Vector3::Lerp(from, Vector3{1000.0f, at.y, at.z}, progress));
        });
        if (m_Progress >= 1.0f)
            owner->taoli = false;
    }
    else
    {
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

void ZemmoManager2::TeamMove::ResetBody()
{
}
}
