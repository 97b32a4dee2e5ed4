/*
 * Fills a mail screen from the mails held in UIGlobal::emailData and asks the server to open mails
 * or hand over attachments. CreateEmail makes one row per mail; a press on a row travels through
 * its click event to OnEventClick, which either sends the open command or shows the text and
 * attachments. curEmail is the mail that ShowMailContent, ShowItem and OnGetItem work on, so it
 * has to be set before they run. mailList holds the row scripts and mailGOList their objects, and
 * DeleteMail uses one index for both.
 */
#include "Game/UI/Email/UIMail.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Items/UIItem_mail.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
using uikit::EventDelegate;

namespace
{
// The values are sent as commands, and 1 and 3 are also compared with a mail's state, so changing
// one affects both uses.
constexpr uint32_t kMailOpen = 1;
constexpr uint32_t kMailTakeItems = 2;
constexpr uint32_t kMailRead = 3;
// Where the attachment grid stands when the text is zero units high; it moves down by the text's height.
constexpr float kMailItemGridX = 116.0f;
// Text 200 units high puts the grid at y = 40 - 200 = -160.
constexpr float kMailItemGridTop = 40.0f;

// Gives null when there is no mailbox yet; callers treat that as having no mails.
ListOf<msg::Email> StoredMails()
{
    Ref<msg::EmailData> mailbox = UIGlobal::emailData;
    if (mailbox.Get() == nullptr)
        return nullptr;
    return mailbox->get_Emails();
}

// Without a send handler the command is dropped silently and nothing is queued.
void SendMailCommand(uint32_t cmd, uint32_t id)
{
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() != nullptr)
        send->SEND_CG_REQ_CMD_EMAIL(cmd, id);
}

// Adding and removing a handler each build a new delegate here, so removal depends on delegates
// matching by target and method, not by identity.
Ref<UIMailMsg::ClickDelegate> MailClick(Ref<UIMail> screen)
{
    return UIMailMsg::ClickDelegate::New<&UIMail::OnEventClick>(screen);
}
}

void UIMail::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIMail::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_getItem))
        EventDelegate::Add(bt_getItem->onClick, EventDelegate::Callback::New<&UIMail::OnGetItem>(this));
    ShowNewNum();
}

// Exits first because CreateEmail only appends: rows left from an earlier entry would show up
// twice. The take button stays hidden until ShowItem finds attachments.
void UIMail::OnEnterBody()
{
    OnExit();
    CreateEmail();
    HideGetItem();
}

void UIMail::OnExitBody()
{
    // Rows are unhooked before they are destroyed, so a row that outlives this call can't call
    // back into the closed screen.
    for (int32_t i = 0; i < mailList->Count(); ++i)
        if (Ref<UIMailMsg> row = mailList->Get(i); Object::op_Implicit(row))
            row->remove_eventClick(MailClick(this));
    for (int32_t i = 0; i < mailGOList->Count(); ++i)
        if (Ref<GameObject> row = mailGOList->Get(i); Object::op_Implicit(row))
            Object::Destroy(row);
    ClearItems();
    mailList->Clear();
    mailGOList->Clear();
    SetLabelText(lb_title, u""_managed);
    SetLabelText(lb_content, u""_managed);
}

// Counts each mail whose state is not 3, so state 2 still counts as unread: states 1, 2 and 3 give
// 2. Null entries are skipped.
int32_t UIMail::UnreadCountBody()
{
    int32_t unread = 0;
    if (ListOf<msg::Email> mails = StoredMails(); mails.Get() != nullptr)
        for (int32_t i = 0; i < mails->Count(); ++i)
            if (Ref<msg::Email> mail = mails->Get(i); mail.Get() != nullptr && mail->get_State() != kMailRead)
                ++unread;
    return unread;
}

void UIMail::ShowNewNum()
{
    RecordCall("UIMail.ShowNewNum");
    const int32_t unread = UnreadCount();
    // Zero becomes empty text, so the labels go blank instead of showing "0".
    StringRef text = unread == 0 ? u""_managed : StringRef(tavrec::vm::String::New(std::to_string(unread).c_str()));
    for (int32_t i = 0; i < lb_newNum->Count(); ++i)
        SetLabelText(lb_newNum->Get(i), text);
}

void UIMail::ShowMailContent()
{
    RecordCall("UIMail.ShowMailContent");
    Ref<msg::Email> mail = curEmail;
    if (mail.Get() == nullptr)
        return;
    SetLabelText(lb_title, tavrec::vm::corlib::Concat({mail->get_Name().Get(), u"\n"_managed, mail->get_Title().Get()}));
    SetLabelText(lb_content, mail->get_Content());
    if (Object::op_Implicit(itemGrid))
    {
        // The height is read after the new content is set, so the attachments sit below this
        // mail's text and not the previous one's.
        const float textHeight = Object::op_Implicit(lb_content) ? float(lb_content->get_height()) : 0.0f;
        itemGrid->get_transform()->set_localPosition(Vector3{kMailItemGridX, kMailItemGridTop - textHeight, 0.0f});
    }
    ShowItem();
}

// Removes the first row showing this mail and opens a neighbour; the stored mail list is not
// touched. With three rows, deleting index 1 opens the old third row, which has moved to index 1,
// while deleting index 2 opens index 1. An id that no row shows only triggers a new grid layout.
void UIMail::DeleteMail(uint32_t id)
{
    RecordCall(CallText("UIMail.DeleteMail", {ArgText(id)}));
    for (int32_t i = 0; i < mailList->Count(); ++i)
    {
        Ref<UIMailMsg> row = mailList->Get(i);
        Ref<msg::Email> shown = Object::op_Implicit(row) ? Ref<msg::Email>(row->email) : nullptr;
        if (shown.Get() == nullptr || shown->get_EmailId() != id)
            continue;
        mailList->RemoveAt(i);
        if (i < mailGOList->Count())
        {
            // Switched off first: the grid closes the gap this frame, before the row is gone.
            if (Ref<GameObject> gone = mailGOList->Get(i); Object::op_Implicit(gone))
            {
                gone->SetActive(false);
                Object::Destroy(gone);
            }
            mailGOList->RemoveAt(i);
        }
        // The neighbour opens as a press would open it; the press may send and run handlers.
        int32_t next = -1;
        // After the removal, index i already names the row that followed the deleted one; if there
        // is none, the row before it is used.
        if (i < mailList->Count())
        {
            gamelogin::Debuger::Log(u"下一封邮件"_managed);
            next = i;
        }
        else if (mailList->Count() > 0)
        {
            gamelogin::Debuger::Log(u"上一封邮件"_managed);
            ClearItems();
            next = i - 1;
        }
        else
        {
            gamelogin::Debuger::Log(u"邮箱空了"_managed);
            SetLabelText(lb_title, u""_managed);
            SetLabelText(lb_content, u""_managed);
            HideGetItem();
            ClearItems();
        }
        if (next >= 0)
        {
            Ref<UIMailMsg> open = mailList->Get(next);
            if (Object::op_Implicit(open))
            {
                // Set ahead of the message so curEmail no longer points at the deleted mail. The
                // message reaches UIMailMsg::OnClick, and from there OnEventClick, so a mail still
                // in state 1 sends the open command instead of showing at once.
                curEmail = open->email;
                open->get_gameObject()->SendMessage(u"OnClick"_managed);
            }
        }
        break;
    }
    // The press above may have run handlers that destroyed the screen, so the screen itself is
    // tested before its grid.
    if (Object::op_Implicit(this) && Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Swaps in a new copy of a mail: curEmail takes it, even when null, and each row with the same id
// is given it and redrawn. The text area is not refreshed here; that takes a call to
// ShowMailContent.
void UIMail::UpdateCurEmail(Ref<msg::Email> em)
{
    RecordCall(CallText("UIMail.UpdateCurEmail", {em.Get() != nullptr ? ArgText(em->get_EmailId()) : std::string("null")}));
    curEmail = em;
    if (em.Get() == nullptr)
        return;
    for (int32_t i = 0; i < mailList->Count(); ++i)
    {
        Ref<UIMailMsg> row = mailList->Get(i);
        if (!Object::op_Implicit(row))
            continue;
        if (Ref<msg::Email> shown = row->email; shown.Get() != nullptr && shown->get_EmailId() == em->get_EmailId())
        {
            row->email = em;
            row->Init();
        }
    }
}

void UIMail::OnDestroy()
{
    UnRegisterSelf();
    // Cleared only while it still points here, because a newer screen may already have put itself
    // there in Awake.
    if (Ref<UIMail> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

// Drops the references to widgets, but empties the lists instead of nulling them, so loops over
// them still work afterwards.
void UIMail::SetNull()
{
    go_mail = nullptr;
    grid = nullptr;
    go_item_mail = nullptr;
    itemGrid = nullptr;
    bt_getItem = nullptr;
    lb_title = nullptr;
    lb_content = nullptr;
    mailList->Clear();
    mailGOList->Clear();
    lb_newNum->Clear();
    itemList->Clear();
}

void UIMail::CreateEmail()
{
    ListOf<msg::Email> mails = StoredMails();
    const int32_t count = mails.Get() != nullptr ? mails->Count() : 0;
    // The template and grid are tested again on each pass, since creating a row runs scripts that
    // can change them.
    for (int32_t i = 0; i < count && Object::op_Implicit(go_mail) && Object::op_Implicit(grid); ++i)
    {
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_mail);
        // Making a row runs its scripts, which may have closed the screen.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(go))
            return;
        mailGOList->Add(go);
        // The template may be kept hidden in the screen.
        go->SetActive(true);
        Ref<UIMailMsg> row = go->GetComponent<UIMailMsg>();
        if (!Object::op_Implicit(row))
            continue;
        // The mail has to be in place before Init, which returns at once when it is null.
        row->email = mails->Get(i);
        row->Init();
        row->add_eventClick(MailClick(this));
        mailList->Add(row);
    }
    if (mailGOList->Count() > 0)
        grid->repositionNow = true;
    else
    {
        HideGetItem();
        SetLabelText(lb_title, u""_managed);
        SetLabelText(lb_content, u""_managed);
    }
}

// Receives presses from the rows. State 1 sends only the open command and leaves the old text
// standing; other states show the mail from local data. A null mail just clears the selection.
void UIMail::OnEventClick(Ref<msg::Email> em)
{
    curEmail = em;
    if (em.Get() == nullptr)
        return;
    // A mail not yet opened shows once the server's copy arrives.
    if (em->get_State() == kMailOpen)
        SendMailCommand(kMailOpen, em->get_EmailId());
    else
        ShowMailContent();
}

// Sends the request only; the attachments and the button stay as they are until something else
// updates them.
void UIMail::OnGetItem()
{
    if (Ref<msg::Email> mail = curEmail; mail.Get() != nullptr)
        SendMailCommand(kMailTakeItems, mail->get_EmailId());
}

void UIMail::ShowItem()
{
    ClearItems();
    Ref<msg::Email> mail = curEmail;
    ListOf<msg::ItemList> items = mail.Get() != nullptr ? mail->get_Items() : nullptr;
    if (items.Get() == nullptr || items->Count() == 0)
    {
        HideGetItem();
        return;
    }
    // Shown before the template check, so the attachments can still be claimed when their cells
    // can't be drawn.
    if (Object::op_Implicit(bt_getItem))
        bt_getItem->get_gameObject()->SetActive(true);
    if (!Object::op_Implicit(go_item_mail) || !Object::op_Implicit(itemGrid))
        return;
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        Ref<msg::ItemList> entry = items->Get(i);
        if (entry.Get() == nullptr)
            continue;
        Ref<GameObject> go = uikit::NGUITools::AddChild(itemGrid->get_gameObject(), go_item_mail);
        if (!Object::op_Implicit(this) || !Object::op_Implicit(go))
            return;
        go->SetActive(true);
        if (Ref<UIItemBase> cell = go->GetComponent<UIItemBase>(); Object::op_Implicit(cell))
        {
            // Id and amount go in before Init, which draws the cell from them.
            cell->itemId = entry->get_Id();
            cell->itemNum = entry->get_Num();
            cell->Init();
        }
        // Recorded even when the object has no item script, so that ClearItems still destroys it.
        itemList->Add(go);
    }
    itemGrid->repositionNow = true;
}

void UIMail::ClearItems()
{
    for (int32_t i = 0; i < itemList->Count(); ++i)
        if (Ref<GameObject> cell = itemList->Get(i); Object::op_Implicit(cell))
            Object::Destroy(cell);
    itemList->Clear();
}

void UIMail::HideGetItem()
{
    if (Object::op_Implicit(bt_getItem))
        bt_getItem->get_gameObject()->SetActive(false);
}

// Draws the row from its email field, which the caller sets first. Calling it again, as
// UpdateCurEmail does, simply overwrites the labels and icon.
void UIMailMsg::Init()
{
    Ref<msg::Email> mail = email;
    if (mail.Get() == nullptr)
        return;
    SetLabelText(lb_title, tavrec::vm::corlib::Concat({u"主题："_managed, mail->get_Title().Get()}));
    // The short date form, the date part of the invariant "MM/dd/yyyy HH:mm:ss".
    std::string stamp = tavrec::vm::String::ToUtf8(UITimer::TimeChange(mail->get_Createtime()).ToStringBody());
    stamp.resize(10);
    SetLabelText(lb_time, tavrec::vm::corlib::Concat({u"时间："_managed, tavrec::vm::String::New(stamp.c_str())}));
    SetState();
}

void UIMailMsg::SetState()
{
    Ref<msg::Email> mail = email;
    if (mail.Get() == nullptr || !Object::op_Implicit(sp_state))
        return;
    const uint32_t state = mail->get_State();
    // States 1 and 2 share one icon, matching the unread count; a state outside 1 to 3 leaves the
    // current icon in place.
    if (state == 1 || state == 2)
        sp_state->set_spriteName(u"ui_zjm_yj"_managed);
    else if (state == kMailRead)
        sp_state->set_spriteName(u"ui_yxjm_yj_ydk"_managed);
}

// Runs on a press and also when DeleteMail sends "OnClick" by name, so renaming it would break the
// opening of the neighbour.
void UIMailMsg::OnClick()
{
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(email);
}

void UIMailMsg::OnDestroy()
{
    email = nullptr;
    lb_title = nullptr;
    lb_time = nullptr;
}
}
