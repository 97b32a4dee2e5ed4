#pragma once
// What the battle manager's steps share: the cells' messages and the on-screen debug log.

#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cmath>
#include <string>

namespace gamebattle
{
struct ZemmoManager;
}

namespace gamebattle::managersteps
{
// The end of the battle, once: the battle screen's game-over (which records the result a battle on
// real data reports), then Is_GameOver set.
void ShowGameOver(ZemmoManager& battle);

// Turns the unit to face along x (1 or -1) on its bone animation, keeping the size the battle scene
// fitted it to: the animation may be on the unit's own object.
inline void FaceUnit(tavrec::vm::Ref<ZemmoHero> hero, float x)
{
    if (!ovrinengine::Object::op_Implicit(hero->boneAnimation))
        return;
    tavrec::vm::Ref<ovrinengine::Transform> at = hero->boneAnimation->get_transform();
    const ovrinengine::Vector3 scale = at->get_localScale();
    at->set_localScale(ovrinengine::Vector3{x * std::fabs(scale.x), scale.y, scale.z});
}

// A message by name to the side's cell object; a missing cell or receiver ignores it.
inline void TellCell(tavrec::vm::Ref<WarScene> scene, int32_t side, int32_t cell, const char* message,
                     tavrec::vm::ObjectRef value = {})
{
    if (!ovrinengine::Object::op_Implicit(scene))
        return;
    if (tavrec::vm::Ref<ovrinengine::GameObject> target = scene->CellOf(side, cell); ovrinengine::Object::op_Implicit(target))
        target->SendMessage(tavrec::vm::String::New(message), value, ovrinengine::SendMessageOptions::DontRequireReceiver);
}

// "OnCleat" to every cell, left then right at each index.
inline void ClearCells(tavrec::vm::Ref<WarScene> scene)
{
    for (int32_t cell = 1; cell <= 9; ++cell)
    {
        TellCell(scene, 1, cell, "OnCleat");
        TellCell(scene, 2, cell, "OnCleat");
    }
}

inline void ScreenLog(const std::string& line)
{
    if (tavrec::vm::Ref<gamedata::LogDebuger> screen = gamedata::LogDebuger::get_instance(); screen.Get() != nullptr)
        screen->OnDebuger(tavrec::vm::String::New(line.c_str()));
}
}
