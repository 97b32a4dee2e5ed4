/*
 * Drives a prize wheel through wind-up, endless spin and a slowing stop, then announces what was
 * won. The two tweens hand control on by callback name, while the spin between them is a separate
 * component that RollerStop switches off. The header's templates put these steps in order and set
 * the owner's button around them. The stop angle comes from the prize's row, so the row must be
 * found before the wheel is stopped.
 */
#include "Game/UI/Event/RollerSpin.h"

#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/TweenKit/iTween.tav.h"

#include <set>
#include <string>
#include <utility>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

namespace
{
constexpr uint32_t kRollerExpItem = 1006;
}

void RollerWindUp(Ref<ovrinengine::GameObject> wheel)
{
    // iTween finds OnComplete by name on the wheel object, so renaming that method breaks the
    // hand-over without a compile error.
    tweenkit::iTween::RotateAdd(wheel, tweenkit::iTween::HashOf("z", -180.0f, "time", 0.5f, "oncomplete",
                                                                "OnComplete", "easetype", "easeInCirc"));
}

void RollerStop(Ref<ovrinengine::GameObject> wheel, Ref<uikit::TweenRotation> spin, float z)
{
    // The spin goes off first, as it would otherwise keep turning the wheel against the tween.
    if (Object::op_Implicit(spin))
        spin->set_enabled(false);
    // The turn is relative, so the wheel must stand at z before it starts: from 40 it runs to
    // -320, which is 40 again.
    wheel->get_transform()->set_localRotation(ovrinengine::Quaternion::Euler(0.0f, 0.0f, z));
    tweenkit::iTween::RotateAdd(wheel, tweenkit::iTween::HashOf("z", -360.0f, "time", 2.0f, "oncomplete",
                                                                "OnCompleteEnd", "easetype", "easeOutCirc"));
}

void SetRollerButton(Ref<uikit::UIButton> button, Ref<uikit::UILabel> cost, bool takesTaps, bool idle)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(takesTaps);
    if (Object::op_Implicit(cost))
        cost->get_gameObject()->SetActive(idle);
}

Ref<ConfigsData::TxtLuckyRoller> RollerPrizeRow(Ref<RollerRows> rows, uint32_t id, const char* who)
{
    Ref<ConfigsData::TxtLuckyRoller> row = gamedata::TableRowOf(rows, id);
    if (row.Get() == nullptr)
    {
        // The key includes the wheel's name, so two wheels lacking the same id each log it once.
        static std::set<std::pair<std::string, uint32_t>> logged;
        if (logged.insert({who, id}).second)
            gamelogin::Debuger::LogError(tavrec::vm::String::New(
                (std::string(who) + ": no wheel row for the drawn prize " + std::to_string(id)).c_str()));
    }
    return row;
}

void AnnounceRollerPrize(Ref<ovrinengine::MonoBehaviour> owner, Ref<ConfigsData::TxtLuckyRoller> row)
{
    // Needs a row, so a null from RollerPrizeRow has to be dropped before this call. An item
    // without data still gives a tip, with an empty name.
    Ref<ConfigsData::ItemDateTxt> item = ConfigsData::GetItemData(row->itemId);
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(tavrec::vm::corlib::Concat(
            {UIConstValue::get_Greed().Get(), u"获得"_managed,
             item.Get() != nullptr ? StringRef(item->Name) : u""_managed, u"×"_managed,
             tavrec::vm::String::New(std::to_string(row->itemNum).c_str())}));
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // For a prize of 500, experience of 120 afterwards means the count restarted at a new level,
    // while 500 or more means no level was crossed. Level 1 cannot have been reached by levelling
    // up.
    if (row->itemId != kRollerExpItem || player.Get() == nullptr || player->get_Lv() < 2 ||
        player->get_Exp() >= row->itemNum)
        return;
    // Set even when no box can be shown, and before the coroutine starts.
    UIGlobal::isLvUpNow = true;
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance;
        Object::op_Implicit(boxes) && Object::op_Implicit(owner))
        owner->StartCoroutine(boxes->PlayerLvUp());
}

void LogRollerAtRest()
{
    gamelogin::Debuger::Log(u"得到物品"_managed);
}

float RollerPrizeAngle(Ref<ConfigsData::TxtLuckyRoller> row)
{
    return ovrinengine::Random::Range(row->minAngle, row->maxAngle);
}
}
