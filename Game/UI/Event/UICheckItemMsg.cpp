/*
 * Fills one reward cell with a hero's icon or an item's picture, its colour and its count, and
 * opens the matching details on a tap. Init keeps the id, type and number in fields, and
 * OnClickBody reads them later, so a tap shows what the last Init was given.
 */
#include "Game/UI/Event/UICheckItemMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
constexpr uint32_t kCheckItemItem = 1;
constexpr uint32_t kCheckItemHero = 2;

// A hero reward the table lacks: logged once a hero (main thread only).
void LogMissingRewardHero(uint32_t id)
{
    static std::set<uint32_t> s_Logged;
    if (s_Logged.insert(id).second)
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("UICheckItemMsg: no hero row " + std::to_string(id)).c_str()));
}
}

void UICheckItemMsg::Init(uint32_t id, uint32_t type, uint32_t num, uint32_t color)
{
    // Stored before the branches: UIItemBase::Init takes no arguments, and a tap still finds the
    // id and type when the hero row is missing and the method returns early.
    recType = type;
    itemId = id;
    itemNum = num;
    if (type == kCheckItemHero)
    {
        Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> heroes = ConfigsData::cfg_hero;
        Ref<ConfigsData::Hero> row;
        if (heroes.Get() == nullptr || !heroes->TryGetValue(id, &row) || row.Get() == nullptr)
        {
            LogMissingRewardHero(id);
            return;
        }
        UIMethod::SetHeroIcon(row->icon, sp_icon);
    }
    else if (type == kCheckItemItem)
        UIItemBase::Init();
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetItemColorIcon(color));
    if (Object::op_Implicit(lb_num))
        lb_num->set_text(tavrec::vm::corlib::Concat({u"×"_managed, UIMethod::SetNum(num).Get()}));
}

// A type other than 1 or 2 has no details to show, so the tap does nothing.
void UICheckItemMsg::OnClickBody()
{
    if (recType == kCheckItemHero)
        UIPopupManager::ShowHeroMoreInfo(itemId);
    else if (recType == kCheckItemItem)
        UIPopupManager::ShowItemInfo(itemId, itemNum);
}
}
