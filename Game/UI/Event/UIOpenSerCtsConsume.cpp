#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerCtsConsume::Init()
{
    RecordCall("UIOpenSerCtsConsume.Init");
}

void UIOpenSerCtsConsume::GetItem(uint32_t id)
{
    RecordCall(CallText("UIOpenSerCtsConsume.GetItem", {ArgText(id)}));
}
}
