/*
 * Fills a notice board from the config table and opens one notice in full on request.
 * UINotice::Init makes a row for each table entry and hands it a callback; a click on the row
 * passes its key and notice back to InitMore, which fills the detail panel. msgList holds the rows
 * so that the next Init can destroy them before it builds new ones.
 */
#include "Game/UI/Common/UINotice.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using tavrec::vm::corlib::Concat;

namespace
{
// The table writes a line break as the two characters "/n".
StringRef NoticeLines(StringRef desc)
{
    std::string text = desc.Get() != nullptr ? tavrec::vm::String::ToUtf8(desc.Get()) : std::string();
    // Each pair becomes a single character, so the search can go on one place further: "a/nb" is
    // matched at 1, shrinks to three characters and is searched again from 2.
    for (size_t at = text.find("/n"); at != std::string::npos; at = text.find("/n", at + 1))
        text.replace(at, 2, "\n");
    return tavrec::vm::String::FromUtf8Length(text.data(), text.size());
}
}

void UINotice::Start()
{
    instance = this;
}

void UINotice::Init()
{
    RecordCall("UINotice.Init");
    for (int32_t i = 0; i < msgList->Count(); ++i)
        if (Ref<GameObject> row = msgList->Get(i); Object::op_Implicit(row))
            Object::Destroy(row);
    // Destroyed rows must leave the list too, or the count below would include them.
    msgList->Clear();
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtNotice>>> notices = ConfigsData::cfg_notice;
    if (notices.Get() != nullptr && Object::op_Implicit(go_msg) && Object::op_Implicit(grid))
        for (auto [key, notice] : *notices)
        {
            Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_msg);
            if (Ref<UINoticeMsg> row = go->GetComponent<UINoticeMsg>(); Object::op_Implicit(row))
                row->Init(key, notice, UINoticeMsg::ClickDelegate::New<&UINotice::InitMore>(this));
            msgList->Add(go);
        }
    // Set after the loop so that one layout pass covers all the new rows.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    if (msgList->Count() > 0 && Object::op_Implicit(ui_cur))
        ui_cur->SetActive(true);
}

void UINotice::InitMore(uint32_t, Ref<ConfigsData::TxtNotice> info)
{
    if (info.Get() == nullptr)
        return;
    StringRef black = UIConstValue::get_Black();
    SetLabelText(lb_title, Concat({black.Get(), info->title.Get()}));
    SetLabelText(lb_desc, Concat({u"      "_managed, black.Get(), NoticeLines(info->desc).Get()}));
    SetLabelText(lb_name, Concat({black.Get(), info->name.Get()}));
    SetLabelText(lb_time, Concat({black.Get(), info->time.Get()}));
    if (Object::op_Implicit(ui_more))
        ui_more->SetActive(true);
}

void UINotice::OnDestroy()
{
    go_msg = nullptr;
    grid = nullptr;
    bt_eixt = nullptr;
    ui_cur = nullptr;
    ui_more = nullptr;
    lb_title = nullptr;
    lb_desc = nullptr;
    lb_name = nullptr;
    lb_time = nullptr;
    // A newer UINotice may have taken over instance in its Start; that one must stay.
    if (Ref<UINotice> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

// Key and notice are stored for OnClick to pass on later. A null notice is stored as well, but
// leaves the title as it is.
void UINoticeMsg::Init(uint32_t key, Ref<ConfigsData::TxtNotice> info, Ref<ClickDelegate> click)
{
    localKey = key;
    local = info;
    if (info.Get() != nullptr)
        SetLabelText(lb_title, Concat({info->time.Get(), u"    "_managed, info->title.Get()}));
    if (click.Get() != nullptr)
        add_clickEvent(click);
}

void UINoticeMsg::OnClick()
{
    if (Ref<ClickDelegate> handlers = clickEvent; handlers.Get() != nullptr)
        handlers->Invoke(localKey, local);
}

void UINoticeMsg::OnDestroy()
{
    lb_title = nullptr;
}
}
