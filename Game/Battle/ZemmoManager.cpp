#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
void ZemmoManager::OnJumpOver()
{
    ++jumpOvers;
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
