/*
 * Shows one reward, either an item or a hero, in the same item widget. Init stores what the reward
 * is and fills the widget; a click then opens the item's or the hero's information by the stored
 * kind.
 */
#include "Game/UI/Items/UILevelUpItem.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
constexpr uint32_t kLevelUpItemKind = 1, kLevelUpHeroKind = 2;
}

void UILevelUpItem::Init(uint32_t id, uint32_t type, uint32_t num)
{
    // Stored before any fill or early return, so a click acts on the current reward even when its
    // picture could not be filled.
    recType = type;
    itemId = id;
    itemNum = num;
    if (type == kLevelUpItemKind)
    {
        UIItemBase::InitBody();
        return;
    }
    // Any other kind leaves the widget's pictures as they were, and a click on it does nothing.
    if (type != kLevelUpHeroKind)
        return;
    Ref<ConfigsData::Hero> hero = ConfigsData::Getcfg_heros2(id);
    if (hero.Get() == nullptr)
    {
        // Shared by all these widgets, so a missing hero is logged once for each id however often
        // rewards are refilled.
        static std::set<uint32_t> logged;
        if (logged.insert(id).second)
            gamelogin::Debuger::LogError(String::New(("no hero " + std::to_string(id) + " for a reward").c_str()));
        return;
    }
    if (Ref<uikit::UISprite> frame = sp_color; Object::op_Implicit(frame))
        frame->set_spriteName(UIMethod::SetItemColorIcon(hero->color));
    if (Ref<uikit::UISprite> icon = sp_icon; Object::op_Implicit(icon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        // Item icons come from another atlas, so the hero atlas is set along with the name.
        // Without the manager only the name changes.
        if (Object::op_Implicit(atlases))
            icon->set_atlas(atlases->heroAtlas);
        icon->set_spriteName(hero->icon);
    }
}

void UILevelUpItem::OnClickBody()
{
    if (recType == kLevelUpHeroKind)
        UIPopupManager::ShowHeroMoreInfo(itemId);
    else if (recType == kLevelUpItemKind)
        UIPopupManager::ShowItemInfo(itemId, itemNum);
}
}
