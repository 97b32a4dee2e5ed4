/*
 * Fills the spending-rank page: a request for the ranking goes out when the page is opened, and a
 * second Init, given the ranking record, fills the rows. Each row widget stands for one group of
 * rank positions and shows its prize, its spending condition and the names that hold its places.
 * kRankGroups ties the page and the rows together, since its keys are both the config table's row
 * keys and the way a row finds its own range.
 */
#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/ActConRank.tav.h"
#include "Game/Msg/Classes/ConRank.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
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
constexpr int32_t kActConRankRequest = 212;

// One group of neighbouring rank positions; first and last are both inclusive, and places is how
// many names the group is meant to hold.
struct RankGroup
{
    uint32_t key;
    uint32_t first, last; // rank positions
    uint32_t places;
};
// The keys are 1, 2 and 4, not 1 to 3, because each equals the first position of its group. The
// last group has no upper bound, so every position from 4 on falls into it.
constexpr RankGroup kRankGroups[] = {{1, 1, 1, 1}, {2, 2, 3, 2}, {4, 4, UINT32_MAX, 9}};

// "      您当前活动消费金额：[00ff66]<gold spent>", no closing colour.
void WriteConsumeNum(Ref<uikit::UILabel> label)
{
    // Without a player record the sum is written as 0, so the label is never left with old text.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    SetLabelText(label, corlib::Concat(u"      您当前活动消费金额："_managed, UIConstValue::get_Greed().Get(),
                                       player.Get() != nullptr ? player->get_PayGold() : 0u));
}
}

void UIOpenServiceConsumeRank::Awake()
{
    instance = this;
}

void UIOpenServiceConsumeRank::Start()
{
    if (Object::op_Implicit(bt_pay))
        EventDelegate::Add(bt_pay->onClick, EventDelegate::Callback::New<&UIOpenServiceConsumeRank::OnPay>(this));
}

// Only sends the request; no widget changes until the overload below is called with a record.
void UIOpenServiceConsumeRank::Init()
{
    RecordCall("UIOpenServiceConsumeRank.Init");
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kActConRankRequest);
}

void UIOpenServiceConsumeRank::Init(Ref<msg::ActConRank> rank)
{
    ListOf<msg::ConRank> rows = rank.Get() != nullptr ? rank->get_Data() : nullptr;
    RecordCall(CallText("UIOpenServiceConsumeRank.Init", {ArgText(rows.Get() != nullptr ? rows->Count() : 0)}));
    // Widgets are matched to groups by position, so msgList entries 0, 1 and 2 get the keys 1, 2
    // and 4. The loop ends at the shorter of the two lists. A null rank is passed on and gives
    // rows with free places only.
    for (int32_t i = 0; i < int32_t(std::size(kRankGroups)) && msgList.Get() != nullptr && i < msgList->Count(); ++i)
        if (Ref<UIOpenServiceConsumeRankMsg> row = msgList->Get(i); Object::op_Implicit(row))
            row->Init(kRankGroups[i].key, rank);
    WriteConsumeNum(lb_consumeNum);
    ResetScrollPanel(pan);
}

void UIOpenServiceConsumeRank::UpdateConsumeNum()
{
    RecordCall("UIOpenServiceConsumeRank.UpdateConsumeNum");
    WriteConsumeNum(lb_consumeNum);
}

void UIOpenServiceConsumeRank::OnPay()
{
    EnterPayShop(this);
}

void UIOpenServiceConsumeRank::OnDestroy()
{
    // A page that loaded later and took over instance keeps it.
    if (Ref<UIOpenServiceConsumeRank> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

void UIOpenServiceConsumeRankMsg::Init(uint32_t slot, Ref<msg::ActConRank> data)
{
    Ref<ConfigsData::TxtOpenService> group = gamedata::TableRowOf(ConfigsData::cfg_open_consumeRank.Get(), slot);
    // With no config row, the prize and condition keep what they showed, but the names below are
    // still filled in.
    if (group.Get() != nullptr)
    {
        ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(group->rewardId, UIMethod::RewardType::OTHER);
        // Only the first reward is shown, as the row has a single item widget.
        if (Ref<UIItemBase> prize = item; Object::op_Implicit(prize) && rewards.Get() != nullptr && rewards->Count() > 0)
            if (Ref<ConfigsData::TxtReward> first = rewards->Get(0); first.Get() != nullptr)
            {
                prize->itemId = first->itemId;
                prize->itemNum = first->num;
                prize->Init();
            }
        // The X in the sentence stands for the group's threshold: with a parameter of 500 it reads
        // "消耗500金币以上…".
        const std::string desc = ReplaceEvery("消耗X金币以上的玩家可以况竞逐排名", 'X', std::to_string(group->parameter));
        SetLabelText(lb_desc, String::New(desc.c_str()));
    }
    const RankGroup* rankGroup = nullptr;
    for (const RankGroup& candidate : kRankGroups)
        if (candidate.key == slot)
            rankGroup = &candidate;
    // A key outside kRankGroups has no range to search, so the names are blanked and the row ends
    // here, with lb_num untouched.
    if (rankGroup == nullptr)
    {
        SetLabelText(lb_name, u""_managed);
        return;
    }
    std::string names;
    uint32_t count = 0;
    ListOf<msg::ConRank> entries = data.Get() != nullptr ? data->get_Data() : nullptr;
    // Names appear in the order of the record, not sorted by rank. An entry without a name still
    // takes a line and counts as a filled place.
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
        if (Ref<msg::ConRank> entry = entries->Get(i);
            entry.Get() != nullptr && entry->get_Slot() >= rankGroup->first && entry->get_Slot() <= rankGroup->last)
        {
            if (StringRef name = entry->get_Name(); name.Get() != nullptr)
                names += String::ToUtf8(name.Get());
            names += "\n";
            ++count;
        }
    // Fills up the free places. For key 2 with one entry at position 3, the text is that name plus
    // one "虚位以待" line, and the count reads （1/2）. If count has reached places, nothing is added.
    for (uint32_t free = count; free < rankGroup->places; ++free)
        names += "虚位以待\n";
    SetLabelText(lb_num, String::New(("（" + std::to_string(count) + "/" + std::to_string(rankGroup->places) + "）").c_str()));
    SetLabelText(lb_name, String::New(names.c_str()));
}
}
