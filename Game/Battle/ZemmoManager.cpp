#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
void ZemmoManager::OnJumpOver()
{
    ++jumpOvers;
}

void ZemmoManager::SetShake(float strength)
{
    ++shakes;
    shakeStrength = strength;
}

bool ServerClinet::GetInternet()
{
    return internet;
}

Ref<msg::CBoutData> ServerClinet::SetBoutdata()
{
    ++boutRecords;
    return boutdata;
}
}
