/*
 * Shows a title and a text in a box that its button destroys. Callers pass the texts directly or
 * give an id, which SetLabel looks up in the tips table before handing over to the two-text form.
 * An unknown id leaves the box open with both labels blank.
 */
#include "Game/UI/Common/UIBoxInfo.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;

void UIBoxInfo::Start()
{
    if (Object::op_Implicit(bt_canel))
        uikit::EventDelegate::Add(bt_canel->onClick, uikit::EventDelegate::Callback::New<&UIBoxInfo::OnCanel>(this));
}

void UIBoxInfo::OnCanel()
{
    Object::Destroy(get_gameObject());
}

void UIBoxInfo::SetLabel(StringRef title, StringRef content)
{
    if (Object::op_Implicit(lb_content))
        lb_content->set_text(content);
    if (Object::op_Implicit(lb_title))
        lb_title->set_text(title);
}

void UIBoxInfo::SetLabel(uint32_t id)
{
    Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>> rows = gamedata::ConfigsData::cfg_boxTip;
    Ref<gamedata::ConfigsData::UIBoxTips> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(id, &row) || row.Get() == nullptr)
    {
        gamelogin::Debuger::LogWarning(String::New(("UIBoxInfo: no Msgtip row " + std::to_string(id)).c_str()));
        // Blanks the labels so that text placed in the prefab, or left by an earlier call, does
        // not stay on show.
        SetLabel(u""_managed, u""_managed);
        return;
    }
    // Either column may be null on its own; the other still shows.
    SetLabel(row->cntitle.Get() != nullptr ? StringRef(row->cntitle) : StringRef(u""_managed),
             row->cncontent.Get() != nullptr ? StringRef(row->cncontent) : StringRef(u""_managed));
}

void UIBoxInfo::SetNull()
{
    lb_title = nullptr;
    lb_content = nullptr;
    bt_canel = nullptr;
}

void UIBoxInfo::OnDestroy()
{
    SetNull();
}
}
