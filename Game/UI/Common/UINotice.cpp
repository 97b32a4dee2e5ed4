#include "Game/UI/Common/UINotice.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UINotice::Init()
{
    RecordCall("UINotice.Init");
}
}
