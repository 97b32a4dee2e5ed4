#include "Game/Battle/ZemmoTeam.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
Ref<ZemmoHero> ZemmoTeam::Find(int32_t cell)
{
    Ref<ZemmoHero> hero;
    if (!heroteam->TryGetValue(cell, &hero) || hero == nullptr)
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
    // The fighters' buff managers are fetched ahead of their clears, which otherwise start each on a
    // cold manager (a computed battle clears them all after every call).
    for (auto entry : *heroteam)
        if (Ref<ZemmoHero> hero = entry.Value; hero.Get() != nullptr)
            if (Ref<CBuffManager> buffs = hero->c_buffmanager; buffs.Get() != nullptr)
            {
                __builtin_prefetch(buffs.Get());
                __builtin_prefetch(buffs->poison.Get());
            }
    // Ending a buff may run its effect's handlers: each fighter is looked up again for its cell.
    heroteam->ForEach([](int32_t, Ref<ZemmoHero> hero) {
        if (hero != nullptr && hero->c_buffmanager.Get() != nullptr)
            hero->c_buffmanager->OnCleat();
        if (hero != nullptr)
            if (Ref<FuwenCell> cell = hero->m_fuwenCell; cell != nullptr)
                cell->OnCleat();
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
}
