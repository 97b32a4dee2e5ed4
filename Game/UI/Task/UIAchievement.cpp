#include "Game/UI/Task/UIAchievement.tav.h"

#include "Game/Msg/Classes/Achievement.tav.h"

#include "Game/UI/StandInCalls.h"

#include <string>

namespace gameui
{
void UIAchievement::UpdateAchievement(Ref<msg::Achievement> achievement)
{
    const std::string text = achievement.Get() == nullptr
        ? "null"
        : std::to_string(achievement->get_AchId()) + "/" + std::to_string(achievement->get_Num()) + "/" +
            std::to_string(achievement->get_State());
    RecordCall(CallText("UIAchievement.UpdateAchievement", {text}));
}
}
