// The story's cutscene before the recorded battle: scene 1 (the right team runs in over the
// scrolling scenery, then dialogue group 1) and the team poses it uses.

#include "Game/Battle/ZemmoManager2.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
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
}
