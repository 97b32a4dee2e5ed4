#include "Game/Battle/ZemmoManager.tav.h"

namespace gamebattle
{
void ZemmoManager::OnJumpOver()
{
    ++jumpOvers;
}
}
