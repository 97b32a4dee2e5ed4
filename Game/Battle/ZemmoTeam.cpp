#include "Game/Battle/ZemmoTeam.tav.h"

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
Ref<ZemmoHero> ZemmoTeam::Find(int32_t cell)
{
    Ref<ZemmoHero> hero;
    if (!heroteam->TryGetValue(cell, &hero) || !ovrinengine::Object::op_Implicit(hero))
        return {};
    return hero;
}

Ref<ZemmoTeam> ZemmoTeam::OfSideBody(int32_t team)
{
    Ref<ZemmoManager> manager = ZemmoManager::_instance;
    if (manager.Get() == nullptr)
        return {};
    return team == 1 ? Ref<ZemmoTeam>(manager->ZemmoTeamLeft) : Ref<ZemmoTeam>(manager->ZemmoTeamRight);
}
}

namespace gamebattle
{
void ZemmoTeam::OncleatBuff()
{
    heroteam->ForEach([](int32_t, Ref<ZemmoHero> hero) {
        if (hero.Get() != nullptr && ovrinengine::Object::op_Implicit(hero) && hero->c_buffmanager.Get() != nullptr)
            hero->c_buffmanager->OnCleat();
    });
}
}

namespace gamebattle
{
int32_t ZemmoTeam::get_AllAtk()
{
    return allatk;
}

int32_t ZemmoTeam::get_Defense()
{
    return defense;
}

float ZemmoTeam::get_Leve()
{
    return leve;
}

void ZemmoTeam::GetFuwenall(int32_t id)
{
    // A talent may end a fighter: each is looked up as it comes.
    heroteam->ForEach([id](int32_t, Ref<ZemmoHero> hero) {
        if (hero.Get() != nullptr && ovrinengine::Object::op_Implicit(hero) && hero->GiftMessages.Get() != nullptr)
            hero->GiftMessages->GetFuwenall(id);
    });
}

void ZemmoTeam::GetAllATK()
{
    allatk = 0;
    defense = 0;
    leve = 0.0f;
    num_hero = 0;
    for (int32_t cell = 1; cell <= 9; ++cell)
    {
        Ref<ZemmoHero> hero = Find(cell);
        if (hero.Get() == nullptr || hero->Cur_lift < 1)
            continue;
        allatk += hero->get_getAttacak();
        defense += hero->get_getPhydef() + hero->get_getMagdef();
        leve += hero->lv;
        num_hero += 1;
    }
    if (num_hero > 0)
        leve /= float(num_hero);
}
}
