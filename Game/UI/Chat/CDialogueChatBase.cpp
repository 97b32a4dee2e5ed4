/*
 * Types a chat text out piece by piece. Setting the text resets the layout, parses the value and
 * lays the pieces out through the chatlayout helpers. UpdataChat is then called repeatedly to
 * reveal them, and SetOffset shows the rest at once. N_chat is the piece being revealed, and
 * N_curChat the one whose text is loaded in mLabel and mText, or -1 for none.
 */
#include "Game/UI/Chat/CDialogueChatBase.tav.h"

#include "Game/UI/Chat/ChatLayout.h"
#include "Managed/UIKit/RealTime.tav.h"

#include <algorithm>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

void CDialogueChatBase::LabelType::CtorBody(StringRef pieceInfo, InfoType pieceType)
{
    info = pieceInfo;
    type = pieceType;
}

StringRef CDialogueChatBase::get_text()
{
    return m_text;
}

void CDialogueChatBase::set_text(StringRef value)
{
    m_text = value;
    Reset();
    if (Onj.Get() == nullptr)
        Onj = New<corlib::List<Ref<GameObject>>>();
    if (listType.Get() == nullptr)
        listType = New<corlib::List<int32_t>>();
    Onj->Clear();
    listType->Clear();
    ParseSymbol(value);
    N_chat = 0;
    ShowSymbol(list);
    if (Object::op_Implicit(Ref<CDialogueChatBase>(this)))
        chatlayout::HidePooled(this);
    // Without this reset, piece 0 of the new text could pass for the one already loaded, and
    // UpdataChat would go on typing the old label.
    N_curChat = -1;
}

void CDialogueChatBase::Awake()
{
    labelCaches = New<corlib::List<Ref<uikit::UILabel>>>();
    labelCur = New<corlib::List<Ref<uikit::UILabel>>>();
    prefabCeches = New<corlib::List<Ref<GameObject>>>();
    prefabCur = New<corlib::List<Ref<GameObject>>>();
    list = New<corlib::List<Ref<LabelType>>>();
    N_curChat = -1;
}

void CDialogueChatBase::Start()
{
}

void CDialogueChatBase::Update()
{
}

bool CDialogueChatBase::UpdataChat()
{
    const float now = uikit::RealTime::get_time();
    // A call before the next step is due returns false even when everything is shown; true comes
    // only from a due call with no piece left.
    if (mNextChar > now)
        return false;
    // The lower bound of 1 keeps the division valid; 20 characters a second make a step of 0.05
    // seconds.
    charsPerSecond = std::max(1, charsPerSecond);
    mNextChar = now + 1.0f / float(charsPerSecond);
    if (Onj.Get() == nullptr || N_chat >= Onj->Count())
        return true;
    Ref<GameObject> item = Onj->Get(N_chat);
    // An item destroyed from outside is passed over.
    if (!Object::op_Implicit(item))
    {
        ++N_chat;
        return false;
    }
    // Read at the same index as Onj, so the two lists must stay parallel. A piece marked 2 appears
    // whole in one step.
    if (listType->Get(N_chat) == 2)
    {
        item->SetActive(true);
        ++N_chat;
        return false;
    }
    if (N_chat != N_curChat)
    {
        mLabel = item->GetComponent<uikit::UILabel>();
        if (!Object::op_Implicit(mLabel))
        {
            ++N_chat;
            return false;
        }
        // The full text is kept aside and the label emptied before it becomes visible, so the text
        // does not flash up complete.
        mText = mLabel->get_text();
        mOffset = 0;
        N_curChat = N_chat;
        mLabel->set_text(u""_managed);
        item->SetActive(true);
        return false;
    }
    const int32_t length = mText.Get() != nullptr ? mText->length : 0;
    if (mOffset >= length)
    {
        ++N_chat;
        return false;
    }
    // Markup is shown whole: a symbol never appears half typed.
    while (mOffset < length && mText->chars[mOffset] == u'[')
        if (!uikit::NGUIText::ParseSymbol(mText, mOffset))
            break;
    if (mOffset >= length)
        return false;
    // For [ff0000]Hi the loop above moves the offset from 0 to 8, and this step makes it 9, so the
    // label shows [ff0000]H.
    ++mOffset;
    if (Object::op_Implicit(mLabel))
        mLabel->set_text(uikit::ManagedOf(uikit::ViewOf(mText).substr(0, size_t(mOffset))));
    return false;
}

void CDialogueChatBase::SetOffset()
{
    for (int32_t i = 0; Onj.Get() != nullptr && i < Onj->Count(); ++i)
        if (Ref<GameObject> item = Onj->Get(i); Object::op_Implicit(item) && !item->get_activeSelf())
            item->SetActive(true);
    // The label in progress holds only part of its text, so the full text is put back. N_chat then
    // moves past the last piece, which makes the next due UpdataChat report the end.
    if (N_curChat >= 0 && Object::op_Implicit(mLabel))
        mLabel->set_text(mText);
    N_chat = Onj.Get() != nullptr ? Onj->Count() : 0;
}

void CDialogueChatBase::Reset()
{
    chatlayout::ResetLayout(this);
}

void CDialogueChatBase::ParseSymbolBody(StringRef value)
{
    chatlayout::ParsePieces<CDialogueChatBase>(value);
}

void CDialogueChatBase::ShowSymbol(Ref<corlib::List<Ref<LabelType>>> pieces)
{
    chatlayout::ShowPieces<CDialogueChatBase, true>(this, pieces);
}

void CDialogueChatBase::CreateTextLabel(StringRef value)
{
    chatlayout::CreateTextLabel<CDialogueChatBase, true>(this, value);
}

void CDialogueChatBase::CreateFace(StringRef value)
{
    chatlayout::CreateFace<CDialogueChatBase, true>(this, value);
}
}
