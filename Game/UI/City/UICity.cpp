#include "Game/UI/City/UICity.tav.h"

#include "Game/Msg/Classes/City.tav.h"
#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UICity::Init()
{
    RecordCall("UICity.Init");
}

void UICity::UpdateAttackCity(Ref<msg::City> city)
{
    RecordCall(CallText("UICity.UpdateAttackCity", {ArgText(city->get_CityId())}));
}
}
