/*
 * Shows the result of a boss fight: damage, rank and the rewards. Whoever creates the box calls
 * Init to fill the labels, while Start links the back button to OnBack. That either goes to MainUI
 * through UIGlobal or destroys the box.
 */
#include "Game/UI/Common/UIBossFinish.tav.h"

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;
namespace String = tavrec::vm::String;

void UIBossFinish::Start()
{
    if (Object::op_Implicit(bt_back))
        uikit::EventDelegate::Add(bt_back->onClick, uikit::EventDelegate::Callback::New<&UIBossFinish::OnBack>(this));
}

void UIBossFinish::Init(uint32_t damage, uint32_t rank, ListOf<msg::ItemList> items)
{
    RecordCall(CallText("UIBossFinish.Init", {ArgText(damage), ArgText(rank), ArgText(items.Get() != nullptr ? items->Count() : 0)}));
    SetLabelText(lb_hurtAndRank, String::New(("本次伤害总值 " + std::to_string(damage) + "\n伤害排名 " + std::to_string(rank)).c_str()));
    std::string lines;
    // The null test sits in the loop condition, so a null list leaves lines empty and the reward
    // label is set to an empty text. Three of an item named X give the line "获得X   3".
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::ItemList> item = items->Get(i);
        // An item the table lacks (its lookup logs the id) has no name to show: left out.
        Ref<gamedata::ConfigsData::ItemDateTxt> row = item.Get() != nullptr ? gamedata::ConfigsData::GetItemData(item->get_Id()) : nullptr;
        if (row.Get() == nullptr)
            continue;
        const std::string name = row->Name.Get() != nullptr ? String::ToUtf8(row->Name.Get()) : std::string();
        lines += "获得" + name + "   " + std::to_string(item->get_Num()) + "\n";
    }
    SetLabelText(lb_rewards, String::New(lines.c_str()));
}

void UIBossFinish::OnBack()
{
    // Both must hold: the fighting screen is current and the battle is of the boss kind. An
    // ordinary fight takes the other path.
    if (UIGlobal::currentUI == UI::FIGHTING && UIGlobal::warType == int32_t(gamebattle::WarType::BossMode))
    {
        UIGlobal::OnLoade(u"MainUI"_managed);
        return;
    }
    // Shown in the city or another battle, the box has nowhere to lead: back closes it.
    Object::Destroy(get_gameObject());
}

void UIBossFinish::SetNull()
{
    lb_hurtAndRank = lb_rewards = nullptr;
    bt_back = nullptr;
}

void UIBossFinish::OnDestroy()
{
    SetNull();
}
}
