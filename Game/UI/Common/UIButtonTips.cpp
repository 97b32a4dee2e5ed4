/*
 * Explains a disabled control when it is clicked: Start caches the toggle or the button of its
 * object, and OnClick goes on only while that widget exists and is disabled. A missing row, a
 * missing manager or a caught exception ends in a fixed error text added to UIGlobal::commonTips.
 */
#include "Game/UI/Common/UIButtonTips.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/vm/Exception.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
bool IsTipRow(int32_t id)
{
    Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>> rows = gamedata::ConfigsData::cfg_boxTip;
    // The sign is tested before the cast, which would otherwise turn an id of -1 into the key
    // 4294967295.
    return id >= 0 && rows.Get() != nullptr && rows->ContainsKey(uint32_t(id));
}
}

void UIButtonTips::Start()
{
    if (Toggle)
        toggle = GetComponent<uikit::UIToggle>();
    else
        button = GetComponent<uikit::UIButton>();
}

void UIButtonTips::OnClick()
{
    Ref<ovrinengine::Behaviour> widget = Toggle ? Ref<ovrinengine::Behaviour>(toggle.Get()) : Ref<ovrinengine::Behaviour>(button.Get());
    if (!Object::op_Implicit(widget) || widget->get_enabled())
        return;
    Ref<UIBoxManager> box = UIBoxManager::instance;
    try
    {
        if (Object::op_Implicit(box) && IsTipRow(tipsId))
        {
            box->CommonTips(uint32_t(tipsId));
            return;
        }
    }
    catch (const TavrecExceptionWrapper&)
    {
    }
    // Straight to the queue: the manager may be the part that failed.
    Ref<corlib::List<StringRef>> pending = UIGlobal::commonTips;
    pending->Add(u"提示id错误!"_managed);
}

void UIButtonTips::OnDestroy()
{
    button = nullptr;
    toggle = nullptr;
}
}
