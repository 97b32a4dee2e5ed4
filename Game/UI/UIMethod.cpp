#include "Game/UI/UIMethod.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Msg/Classes/PkFightData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"

namespace gameui
{
void UIMethod::EnterVSFightBody(Ref<msg::PkFightData> data)
{
    if (data.Get() == nullptr)
        return;
    using gamebattle::WarType;
    switch (data->get_Type())
    {
    case 1: UIGlobal::warType = int32_t(WarType::VSPVP); break;
    case 2: UIGlobal::warType = int32_t(WarType::VS_FriendPk); break;
    case 3: UIGlobal::warType = int32_t(WarType::VSMODE); break;
    default: break;
    }
    RecordCall(CallText("UIMethod.EnterVSFight", {ArgText(data->get_Slot()), ArgText(data->get_Type())}));
}
}
