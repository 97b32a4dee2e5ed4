#include "Game/UI/UIMethod.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Msg/Classes/PkFightData.tav.h"
#include "Game/UI/StandInCalls.h"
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
