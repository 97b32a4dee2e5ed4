#pragma once
// What the silver wheel (UILuckyRoller) and the gold roulette page (UIOpenSerLuckyRoller) share:
// the wheel's three motions through the tween kit, the start button's state, the prize's row with
// a drawn id the table lacks logged once, and the prize's announcement. A wheel's owner offers
// SetBeginButton(bool) and PoupItem().

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>

namespace gameui
{
// The hero card both wheels' portraits show.
constexpr uint32_t kRollerHeroCard = 202101;

using RollerRows =
    tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<gamedata::ConfigsData::TxtLuckyRoller>>;

// The wind-up: a quarter of a second's circle back (-180 degrees in 0.5 s), then OnComplete.
void RollerWindUp(tavrec::vm::Ref<ovrinengine::GameObject> wheel);
// The stop: the endless spin off, the wheel set to z, then one slowing full turn to rest at z
// (-360 degrees in 2 s), then OnCompleteEnd.
void RollerStop(tavrec::vm::Ref<ovrinengine::GameObject> wheel, tavrec::vm::Ref<uikit::TweenRotation> spin,
                float z);
// The button takes taps exactly when takesTaps; the cost label shows while idle.
void SetRollerButton(tavrec::vm::Ref<uikit::UIButton> button, tavrec::vm::Ref<uikit::UILabel> cost,
                     bool takesTaps, bool idle);
// The row of the drawn prize, or null with the id logged once for the table (who names it).
tavrec::vm::Ref<gamedata::ConfigsData::TxtLuckyRoller> RollerPrizeRow(tavrec::vm::Ref<RollerRows> rows,
                                                                      uint32_t id, const char* who);
// "[00ff66]获得<name>×<count>" as a tip; when the prize is player experience that crossed a level
// (item 1006, level 2 or more, experience now below the prize), the level-up box runs on owner.
void AnnounceRollerPrize(tavrec::vm::Ref<ovrinengine::MonoBehaviour> owner,
                         tavrec::vm::Ref<gamedata::ConfigsData::TxtLuckyRoller> row);
// Logs "得到物品" (the prize is in).
void LogRollerAtRest();
// A random angle of the prize's sector, both ends included.
float RollerPrizeAngle(tavrec::vm::Ref<gamedata::ConfigsData::TxtLuckyRoller> row);

// The wheel's motions for its owner (see the wheel classes).
template <class Owner>
void RollerBegin(tavrec::vm::Ref<ovrinengine::GameObject> wheel, tavrec::vm::Ref<Owner> owner)
{
    if (ovrinengine::Object::op_Implicit(owner))
        owner->SetBeginButton(false);
    RollerWindUp(wheel);
}

template <class Owner>
void RollerAtSpeed(tavrec::vm::Ref<uikit::TweenRotation> spin, tavrec::vm::Ref<Owner> owner)
{
    if (ovrinengine::Object::op_Implicit(spin))
        spin->set_enabled(true);
    if (ovrinengine::Object::op_Implicit(owner))
        owner->SetBeginButton(true);
}

template <class Owner>
void RollerEnd(tavrec::vm::Ref<ovrinengine::GameObject> wheel, tavrec::vm::Ref<uikit::TweenRotation> spin,
               tavrec::vm::Ref<Owner> owner, float z)
{
    if (ovrinengine::Object::op_Implicit(owner))
        owner->SetBeginButton(false);
    RollerStop(wheel, spin, z);
}

// PoupItem, then the button free again unless the announcement closed the owner.
template <class Owner> void RollerAtRest(tavrec::vm::Ref<Owner> owner)
{
    if (!ovrinengine::Object::op_Implicit(owner))
        return;
    owner->PoupItem();
    LogRollerAtRest();
    if (ovrinengine::Object::op_Implicit(owner))
        owner->SetBeginButton(true);
}

// The tap that stops a spinning wheel: it comes to rest inside the drawn prize's sector; a prize
// the table lacks stops it where it is, frees the button and puts the labels right. The owner is
// idle again either way.
template <class Owner, class Wheel>
void RollerStopTap(tavrec::vm::Ref<Owner> owner, tavrec::vm::Ref<Wheel> wheel,
                   tavrec::vm::Ref<RollerRows> rows, const char* who)
{
    tavrec::vm::Ref<gamedata::ConfigsData::TxtLuckyRoller> row = RollerPrizeRow(rows, owner->getId, who);
    owner->isBegin = true;
    if (row.Get() == nullptr)
    {
        if (ovrinengine::Object::op_Implicit(wheel))
            wheel->Halt();
        owner->SetBeginButton(true);
        owner->UpdateSilver();
        owner->UpdateGold();
        return;
    }
    if (ovrinengine::Object::op_Implicit(wheel))
        wheel->End(RollerPrizeAngle(row));
}
}
