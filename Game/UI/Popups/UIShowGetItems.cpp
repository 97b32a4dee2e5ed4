/*
 * Shows a list of gained items and hides it after three seconds. Init destroys the rows of the
 * last fill, builds one row per item under the grid and arms the hide timer, while msgs keeps the
 * rows so that OnExit can destroy them. The exit button removes the rows early; the object itself
 * stays active until the timer fires.
 */
#include "Game/UI/Popups/UIShowGetItems.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

constexpr float kGotItemsShownSeconds = 3.0f;

void UIShowGetItems::Start()
{
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIShowGetItems::OnExit>(this));
}

// Called by name through the timer, so renaming it means changing the strings in Init as well.
void UIShowGetItems::Hide()
{
    get_gameObject()->SetActive(false);
}

void UIShowGetItems::OnExit()
{
    // The list keeps its entries: the next fill destroys them again, which does nothing.
    for (int32_t i = 0; i < msgs->Count(); ++i)
        Object::Destroy(msgs->Get(i));
}

void UIShowGetItems::Init(ListOf<msg::Item> items)
{
    // Stops the timer of the fill before. Otherwise a list refilled after two seconds would vanish
    // one second later.
    CancelInvoke(u"Hide"_managed);
    // Must come before Clear, because the rows are destroyed through msgs.
    OnExit();
    msgs->Clear();
    const bool canFill = Object::op_Implicit(go_item) && Object::op_Implicit(grid);
    if (!canFill)
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat({u"Got-items list "_managed, get_gameObject()->get_name().Get(), u" has no go_item or grid"_managed}));
    for (int32_t i = 0; canFill && items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::Item> item = items->Get(i);
        if (item.Get() == nullptr)
            continue;
        gamelogin::Debuger::Log(tavrec::vm::corlib::Concat(item->get_ItemId(), u":"_managed, item->get_Num()));
        Ref<GameObject> row = uikit::NGUITools::AddChild(grid->get_gameObject(), go_item);
        // Noted before the row is filled, so even a fill that ends this method early leaves the
        // row where the next pass can destroy it.
        msgs->Add(row);
        if (Ref<UIItemBase> widget = row->GetComponent<UIItemBase>(); Object::op_Implicit(widget))
        {
            widget->itemId = item->get_ItemId();
            widget->itemNum = item->get_Num();
            widget->Init();
        }
        // A row's fill may run handlers that destroy the list or its parts.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(grid) || !Object::op_Implicit(go_item))
            return;
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    // Also reached when no row could be built, so an empty window closes itself too.
    Invoke(u"Hide"_managed, kGotItemsShownSeconds);
}
}
