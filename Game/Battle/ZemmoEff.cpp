/*
 * Runs one battle effect from its placement to its destruction. InitAnim or InitZemmo supplies the
 * table row, and Init3VN then stores the points, works out the duration, places the object and
 * activates it; the row has to be there first, since timing and placement both read it. Each
 * Update adds a fraction of the duration to run_time and moves the effect by its movement type.
 * RunStep, shared by all movements, starts the next effect of the chain, applies the hit and
 * destroys the object once run_time passes 1. Calls out of this class may destroy the effect, so
 * objects are tested again after them.
 */
#include "Game/Battle/ZemmoEff.tav.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/EffMessages.tav.h"
#include "Game/Battle/EffectRows.h"
#include "Game/Battle/Eff_Fuwen.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace gamebattle
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Moving effects fly this many world units a second, horizontally.
constexpr float kFlightSpeed = 2000.0f;
// The arc runs at a fifth of the computed rate; its height curve is this much steeper per unit apart.
constexpr float kArcSlowdown = 0.2f;
constexpr float kArcSteepness = 2.5f;

Vector3 Lerp01(Vector3 from, Vector3 to, float t)
{
    // run_time overshoots 1 on the last frame and may even be infinite; the clamp then leaves the
    // effect exactly on its end point.
    t = std::clamp(t, 0.0f, 1.0f);
    return Vector3{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}

// These types travel between two points, so OnUsetime derives their duration from distance.
bool IsMovingType(uint32_t movetype)
{
    return movetype == 2 || movetype == 4 || movetype == 5;
}
}

void ZemmoEff::InitAnim(Ref<EffMessages> eff, Ref<ConfigsData::TxtEff> txt)
{
    // RunStep tests skill as well as haspskill, so clearing it here stops hits from reaching a
    // FuwenSkill set earlier.
    skill = nullptr;
    ceffhero = eff;
    txteff = txt;
    Ref<ZemmoHero> owner = eff->herogame;
    Ref<ovrinengine::Transform> own = get_transform();
    Ref<ovrinengine::Transform> visual = Object::op_Implicit(Effectbase) ? Effectbase->get_transform() : nullptr;
    Vector3 scale = own->get_localScale();
    // Team 1 and the others get opposite facings. The scale branches test the sign before
    // flipping, so a repeated call changes nothing: 1 becomes -1 and stays there.
    if (owner->TeamID == 1)
    {
        if (mode == EffMode::Particle)
        {
            if (Object::op_Implicit(visual))
                visual->set_localRotation(ovrinengine::Quaternion::get_identity());
        }
        else if (scale.x > 0)
        {
            // Left-side effects are drawn mirrored.
            scale.x = -scale.x;
            own->set_localScale(scale);
        }
        return;
    }
    if (mode != EffMode::Particle)
    {
        if (scale.x < 0)
        {
            scale.x = -scale.x;
            own->set_localScale(scale);
        }
        return;
    }
    if (!Object::op_Implicit(visual))
        return;
    // This offset has no sign test: a second call would turn -30 back into 30, so a particle
    // effect needs exactly one call.
    Vector3 at = visual->get_localPosition();
    at.x = -at.x;
    visual->set_localPosition(at);
    if (rotY)
        visual->set_localRotation(ovrinengine::Quaternion::Euler(0, 180, 0));
    // Each call may end the effect.
    if (Ref<CEffectbase> look = Effectbase; Object::op_Implicit(look))
        look->SetRotation();
    if (Ref<CEffectbase> look = Effectbase; Object::op_Implicit(look))
        look->SetbufengRotation();
    if (Ref<CEffectbase> look = Effectbase; Object::op_Implicit(look))
        look->SetLRParticle();
}

void ZemmoEff::Init3VN(Vector3 one, Vector3 tar, Vector3 tarpianyi, int32_t num, Ref<ovrinengine::Transform> weapon)
{
    Weapos = weapon;
    oneself = one;
    target = tar;
    targetpianyi = tarpianyi;
    n_list = num;
    // Needs the points stored above. It also runs before SetEff, and its OnInit call may end the
    // effect, hence the test before activation.
    OnUsetime();
    SetEff();
    if (Object::op_Implicit(this))
        get_gameObject()->SetActive(true);
}

// The other way in. It leaves ceffhero alone, so hits go through the FuwenSkill, and with a cell
// present the chain goes through the battle's C_effmessages.
void ZemmoEff::InitZemmo(Ref<FuwenSkill> fuwen, Ref<ConfigsData::TxtEff> txt, Ref<FuwenCell> cell)
{
    haspskill = true;
    skill = fuwen;
    txteff = txt;
    m_cell = cell;
}

void ZemmoEff::Start()
{
    if (!Object::op_Implicit(Effectbase))
        Effectbase = ovrinengine::ComponentAs<CEffectbase>(GetComponent(ovrinengine::TypeObjectOf<CEffectbase>()).Get());
}

void ZemmoEff::Update()
{
    OnUpdate();
}

void ZemmoEff::OnUsetime()
{
    if (txteff.Get() == nullptr)
        return;
    Loop = IsMovingType(txteff->movetype);
    // OnInit supplies the duration; for the moving types the value computed below replaces it.
    if (Ref<CEffectbase> look = Effectbase; Object::op_Implicit(look))
        m_Movetime = look->OnInit(Loop, m_Movetime);
    // Only the x distance counts: from 100 to 1100 takes 1000 / 2000 = 0.5 seconds. Types 4 and 5
    // use targetpianyi here too, while their path ends at target.
    if (Loop)
        m_Movetime = std::fabs(oneself.x - targetpianyi.x) / kFlightSpeed;
}

void ZemmoEff::SetEff()
{
    if (txteff.Get() == nullptr)
        return;
    Ref<ovrinengine::Transform> own = get_transform();
    // For the moving types this place holds only until the first update, as their paths are
    // interpolated from oneself.
    const Vector3 fromWeapon = Object::op_Implicit(Weapos) ? Weapos->get_position() : oneself;
    switch (txteff->movetype)
    {
    case 0:
        own->set_position(target);
        break;
    case 1:
    case 2:
    case 4:
        own->set_position(fromWeapon);
        break;
    case 3:
        own->set_position(targetpianyi);
        break;
    case 5:
    {
        own->set_position(fromWeapon);
        const float d = kArcSteepness * std::fabs(oneself.x - target.x);
        // Between the keys the curve leaves with slope d and arrives with slope -d, so it rises
        // and then falls. At equal heights it peaks d / 4 above them: 400 units apart gives d =
        // 1000 and a peak of 250.
        ks = ArrayOf<ovrinengine::Keyframe>::New(2);
        ks->Data()[0].Ctor(0.0f, oneself.y, -d, d);
        ks->Data()[1].Ctor(1.0f, target.y, -d, d);
        curve = New<ovrinengine::AnimationCurve>(ks);
        break;
    }
    default:
        break;
    }
}

void ZemmoEff::OnUpdate()
{
    if (txteff.Get() == nullptr)
        return;
    switch (txteff->movetype)
    {
    case 0:
    case 1:
    case 3:
        Runing0();
        break;
    case 2:
        Runing2();
        break;
    case 4:
        Runing4();
        break;
    case 5:
        Runing5();
        break;
    default:
        // A movement type the table does not know would hold the effect, its hit and its hero's
        // action for ever: it runs in place instead.
        LogOncePerBattle("movetype " + std::to_string(txteff->id),
                         "effect " + std::to_string(txteff->id) + " has movement type " + std::to_string(txteff->movetype) +
                             ", outside 0 to 5: it plays in place");
        Runing0();
        break;
    }
}

// Changes no position: the effect stays where SetEff put it and only its time runs.
void ZemmoEff::Runing0()
{
    run_time += Progress();
    RunStep();
}

void ZemmoEff::Runing2()
{
    run_time += Progress();
    get_transform()->set_position(Lerp01(oneself, targetpianyi, run_time));
    // Comes last because RunStep may destroy the object, after which its transform must not be
    // touched.
    RunStep();
}

void ZemmoEff::Runing4()
{
    run_time += Progress();
    get_transform()->set_position(Lerp01(oneself, target, run_time));
    RunStep();
}

void ZemmoEff::Runing5()
{
    // At a fifth of the rate, a computed 0.5 seconds becomes 2.5 seconds in the air. x and z
    // advance evenly while the curve, when there is one, replaces the height.
    run_time += kArcSlowdown * Progress();
    Vector3 at = Lerp01(oneself, target, run_time);
    if (curve.Get() != nullptr)
        at.y = curve->Evaluate(run_time);
    get_transform()->set_position(at);
    RunStep();
}

// Returns the share of the duration this frame covers: 0.02 seconds of 0.5 is 0.04. The infinite
// value passes every threshold in RunStep at once, so the chain, the hit and the destruction all
// fall in that one step.
float ZemmoEff::Progress()
{
    const float dt = GameTime::get_deltaTime();
    // No duration ends the effect at its first moving frame; a paused frame never moves it.
    ktime = dt <= 0 ? 0.0f : m_Movetime > 0 ? dt / m_Movetime : std::numeric_limits<float>::infinity();
    return ktime;
}

void ZemmoEff::RunStep()
{
    // Held locally so the whole step reads one row, even if a call below changes txteff.
    Ref<ConfigsData::TxtEff> row = txteff;
    if (!In_eff && run_time > row->initEff)
    {
        // Set before the calls below so that the chain cannot start twice.
        In_eff = true;
        // A chain that comes back on itself or names a missing row stops, as its preloading does.
        const uint32_t first = chainFirst != 0 ? chainFirst : row->id;
        if (Ref<ConfigsData::TxtEff> next = NextEffectInChain(first, row); next.Get() != nullptr)
        {
            if (Ref<EffMessages> manager = ceffhero; Object::op_Implicit(manager))
            {
                // Carries the chain's first id while Init3VN runs. It goes back to 0 afterwards so
                // that a later start counts as a new chain, which takes its own row's id as the
                // first.
                manager->chainFirst = first;
                manager->Init3VN(oneself, target, targetpianyi, n_list, next);
                if (Object::op_Implicit(manager))
                    manager->chainFirst = 0;
            }
            if (Ref<ZemmoManager> battle = ZemmoManager::_instance; Object::op_Implicit(m_cell) && battle.Get() != nullptr)
                if (Ref<Eff_Fuwen> runes = battle->C_effmessages; Object::op_Implicit(runes))
                    runes->CreatSJ(skill, n_list, int32_t(next->id));
        }
        // The chain may have ended this effect.
        if (!Object::op_Implicit(this))
            return;
    }
    if (!IS_at && row->isaattack == 1 && run_time > row->initEff)
    {
        IS_at = true;
        if (Ref<EffMessages> manager = ceffhero; Object::op_Implicit(manager))
        {
            manager->OnAttack(n_list);
            // The manager is tested again because OnAttack may have destroyed it.
            ListOf<ZemmoHero> hit = Object::op_Implicit(manager) ? manager->OnGetAtHero(n_list) : nullptr;
            if (Ref<CEffectbase> look = Effectbase; Object::op_Implicit(look) && hit.Get() != nullptr)
                look->Onattack(hit);
        }
        if (haspskill && skill.Get() != nullptr)
            skill->OnAttack(n_list);
        if (!Object::op_Implicit(this))
            return;
    }
    // The last frame is complete before the effect goes: a step from 0.98 to 1.02 has already
    // placed it at its end and applied any hit still due.
    if (run_time > 1)
        Object::Destroy(get_gameObject());
}
}
