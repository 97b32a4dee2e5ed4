/*
 * Runs the cornucopia page, where the player makes up to ten gold investments in a fixed order and
 * sees the promised pay-back. The state comes from UIGlobal::activityInfo, whose CollectNum counts
 * the investments left, so the next one is always worked out as 11 minus that count. OnAdd only
 * sends the request; the texts and the button follow when the update methods run. PlayEff plays
 * the effect and lets SetGold reveal the gold piles a little later.
 */
#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Rendering/ParticleSystem.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kCollectGoldRequest = 213;
constexpr float kPileDelay = 3.5f;

uint32_t InvestmentsLeft()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    return info.Get() != nullptr ? info->get_CollectNum() : 0;
}

uint32_t PayBack()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    return info.Get() != nullptr ? info->get_CollectGold() : 0;
}

// The next investment's row (number 11 - CollectNum); null when none are left or the table lacks it.
Ref<ConfigsData::TxtCornucopia> NextInvestment()
{
    // With 10 left this gives row 1, and with 1 left row 10. A count above ten is refused because
    // the unsigned subtraction below would reach 0 or wrap round.
    const uint32_t left = InvestmentsLeft();
    if (left == 0 || left > UIOpenSerCornucopia::kInvestments)
        return nullptr;
    return gamedata::TableRowOf(ConfigsData::cfg_open_cornucopia.Get(), UIOpenSerCornucopia::kInvestments + 1 - left);
}

std::string Green(uint64_t value)
{
    return "[00ff66]" + std::to_string(value) + "[-]";
}

// The invested and pay-back text.
void WriteAddGold(Ref<uikit::UILabel> label)
{
    const uint32_t left = InvestmentsLeft();
    // Investments 1 to 10 - CollectNum are made (none for a count above ten).
    uint64_t invested = 0;
    // Adds up the cost of the investments already made: with 7 left, k runs over rows 1 to 3. The
    // first condition guards the bound, since 11 - 12 would wrap to a huge number and the loop
    // would run on.
    for (uint32_t k = 1; left < UIOpenSerCornucopia::kInvestments && k < UIOpenSerCornucopia::kInvestments + 1 - left; ++k)
        if (Ref<ConfigsData::TxtCornucopia> row = gamedata::TableRowOf(ConfigsData::cfg_open_cornucopia.Get(), k);
            row.Get() != nullptr)
            invested += row->gold;
    // X is replaced before Y. The inserted colour code and digits contain neither letter, so the
    // second pass cannot alter the first result.
    const std::string text = ReplaceEvery(
        ReplaceEvery("您已投入X金币，活动结束您将获得Y金币", 'X', Green(invested)), 'Y', Green(PayBack()));
    SetLabelText(label, String::New(text.c_str()));
}

// Enabled while an investment is left and the player's gold covers its cost.
void EnableInvest(Ref<uikit::UIButton> button)
{
    if (!Object::op_Implicit(button))
        return;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<ConfigsData::TxtCornucopia> next = NextInvestment();
    // Missing player data or a missing next row disables the button, and both are tested before
    // the gold is compared.
    button->set_isEnabled(next.Get() != nullptr && player.Get() != nullptr && player->get_Gold() >= next->gold);
}
}

void UIOpenSerCornucopia::Awake()
{
    instance = this;
}

void UIOpenSerCornucopia::Start()
{
    if (Object::op_Implicit(bt_add))
        EventDelegate::Add(bt_add->onClick, EventDelegate::Callback::New<&UIOpenSerCornucopia::OnAdd>(this));
}

void UIOpenSerCornucopia::Init()
{
    WriteAddGold(lb_addGlod);
    UpdateNum();
    SetGold();
}

void UIOpenSerCornucopia::UpdateAddGold()
{
    RecordCall("UIOpenSerCornucopia.UpdateAddGold");
    WriteAddGold(lb_addGlod);
}

void UIOpenSerCornucopia::UpdateNum()
{
    RecordCall("UIOpenSerCornucopia.UpdateNum");
    SetLabelText(lb_num,
                 corlib::Concat(u"剩余次数: "_managed, UIConstValue::get_Greed().Get(), InvestmentsLeft(), u"次"_managed));
    Ref<ConfigsData::TxtCornucopia> next = NextInvestment();
    // When no investment is left the cost reads 0, and EnableInvest turns the button off for the
    // same reason.
    SetLabelText(lb_glod, next.Get() != nullptr ? StringRef(corlib::Concat(next->gold)) : u"0"_managed);
    EnableInvest(bt_add);
    WriteAddGold(lb_addGlod);
}

void UIOpenSerCornucopia::UpdataButton()
{
    RecordCall("UIOpenSerCornucopia.UpdataButton");
    EnableInvest(bt_add);
}

void UIOpenSerCornucopia::SetGold()
{
    const uint32_t left = InvestmentsLeft();
    // One pile appears after the first investment, a second after the fourth and a third after the
    // seventh: 9 left gives 1, 6 left gives 2 and 3 left gives 3.
    const int32_t piles = left >= 10 ? 0 : left >= 7 ? 1 : left >= 4 ? 2 : 3;
    // Piles are only ever switched on here, so one already shown stays shown.
    for (int32_t i = 0; go_gold.Get() != nullptr && i < piles && i < go_gold->Count(); ++i)
        ShowPart(go_gold->Get(i), true);
}

void UIOpenSerCornucopia::OnAdd()
{
    // Notes the number of the investment being requested while the count is still the old one:
    // with 10 left it is 1, and with 4 left it is 7.
    recCornucopiaNum = kInvestments + 1 - InvestmentsLeft();
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kCollectGoldRequest);
}

void UIOpenSerCornucopia::PlayEff()
{
    RecordCall("UIOpenSerCornucopia.PlayEff");
    // The page object may already be destroyed when this is called, and then neither the effect
    // nor the delayed call may start.
    if (!Object::op_Implicit(this))
        return;
    if (Object::op_Implicit(eff))
        eff->Play();
    // Delayed so that the new pile appears 3.5 seconds after the effect starts. SetGold is found
    // by name and reads the count when it runs, not now.
    Invoke(u"SetGold"_managed, kPileDelay);
}

void UIOpenSerCornucopia::OnDestroy()
{
    if (Ref<UIOpenSerCornucopia> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}
}
