#include "Game/UI/Shop/UIAltar.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIAltar::UpdateGold()
{
    RecordCall("UIAltar.UpdateGold");
}

void UIAltar::UpdateSilver()
{
    RecordCall("UIAltar.UpdateSilver");
}

void UIAltar::Init()
{
    RecordCall("UIAltar.Init");
}
}
