/*
 * Adds a count label to the base item and opens the item's info popup on a click. Both use
 * itemNum, which must be set before Init runs.
 */
#include "Game/UI/Common/UIDropItem.tav.h"

#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

namespace gameui
{
void UIDropItem::InitBody()
{
    UIItemBase::InitBody();
    // The base's Init may run handlers that destroy the icon.
    if (!ovrinengine::Object::op_Implicit(this))
        return;
    if (Ref<uikit::UILabel> count = lb_num; ovrinengine::Object::op_Implicit(count))
        count->set_text(UIMethod::SetNum(itemNum));
}

void UIDropItem::OnClickBody()
{
    UIPopupManager::ShowItemInfo(itemId, itemNum);
}
}
