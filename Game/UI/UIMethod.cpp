#include "Game/UI/UIMethod.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/HeadInfo.tav.h"
#include "Game/Msg/Classes/PkFightData.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gameui
{
namespace
{
// "#.##" of a single-precision quotient: the float read at its seven significant digits (as the
// float's own text gives it), rounded half away from zero to two decimals, no trailing zeros.
std::string TwoDecimals(float quotient)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7g", double(quotient));
    const double value = std::strtod(digits, nullptr);
    const long long hundredths = std::llround(value * 100.0);
    std::string text = std::to_string(hundredths / 100);
    if (const long long fraction = hundredths % 100; fraction != 0)
    {
        text += fraction < 10 ? ".0" + std::to_string(fraction) : "." + std::to_string(fraction);
        if (text.back() == '0')
            text.pop_back();
    }
    return text;
}
}

StringRef UIMethod::SetNumBody(uint32_t value)
{
    std::string text;
    if (value >= 100000000u)
        text = TwoDecimals(float(value) / 100000000.0f) + "亿";
    else if (value < 10000u)
        text = std::to_string(value);
    else
        text = TwoDecimals(float(value) / 10000.0f) + "万";
    return String::New(text.c_str());
}

void UIMethod::EnterVSFightBody(Ref<msg::PkFightData> data)
{
    Ref<msg::FightData> fight = data.Get() != nullptr ? data->get_Data() : nullptr;
    if (fight.Get() == nullptr)
    {
        // No opponent to fight: the battle would start against nobody.
        gamelogin::Debuger::LogError(String::New("UIMethod.EnterVSFight: the fight data has no opponent; no battle"));
        return;
    }
    Ref<msg::HeadInfo> info = fight->get_Info();
    // The opponent's owner fields and team; PlayerID and AI_play stay as they were.
    gamebattle::FightData opponent = UIGlobal::VSHero;
    opponent.Playername = info.Get() != nullptr ? info->get_Name() : StringRef(String::New(""));
    opponent.PlayerAvatar = info.Get() != nullptr ? info->get_Head() : 0;
    opponent.PlayerFighting = info.Get() != nullptr ? info->get_Score() : 0;
    opponent.rune = fight->get_Rune();
    opponent.hero = gamebattle::CHeroData::GetFormatHeros(fight->get_Hero(), fight->get_Team());
    UIGlobal::VSHero = opponent;
    UIGlobal::VS_Slot = int32_t(data->get_Slot());
    using gamebattle::WarType;
    // The return screen is recorded before the battle scene empties the open screens.
    switch (data->get_Type())
    {
    case 1:
        UIGlobal::warType = int32_t(WarType::VSPVP);
        UIBackMainScene::RecUI(UIBackMainScene::ARENA);
        break;
    case 2:
        UIGlobal::warType = int32_t(WarType::VS_FriendPk);
        UIBackMainScene::backUI = UIBackMainScene::NULL_UI;
        break;
    case 3:
        UIGlobal::warType = int32_t(WarType::VSMODE);
        UIBackMainScene::RecUI(UIBackMainScene::VS);
        break;
    default: break;
    }
    UIQuickEnter::LoadMainGame();
}
}
