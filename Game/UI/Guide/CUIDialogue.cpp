#include "Game/UI/Guide/CUIDialogue.tav.h"

#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/TableText.h"
#include "Game/UI/Common/Typewriter.h"
#include "Game/UI/LabelText.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUIText.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <string>

namespace gameui
{
using ovrinengine::Object;
namespace String = tavrec::vm::String;

namespace
{
StringRef EmptyText()
{
    return String::New("");
}

void SetPanelAlpha(Ref<uikit::UIPanel> panel, float alpha)
{
    if (Object::op_Implicit(panel))
        panel->set_alpha(alpha);
}

bool PanelShows(Ref<CUIDialogue::GUIPanel> side)
{
    return side != nullptr && Object::op_Implicit(side->Panel) && side->Panel->get_alpha() == 1.0f;
}

void ShowNextMarker(Ref<CUIDialogue::GUIPanel> side, bool show)
{
    if (side != nullptr && Object::op_Implicit(side->uixiadian))
        side->uixiadian->get_gameObject()->SetActive(show);
}

// A hidden side only fades out: its buttons, whose colliders cover the rune bar, go off with it so
// the battle under the box still takes presses.
void SetSideClickable(Ref<CUIDialogue::GUIPanel> side, bool clickable)
{
    if (side == nullptr)
        return;
    for (Ref<uikit::UIButton> button : {side->button.Get(), side->back.Get()})
        if (Object::op_Implicit(button))
            button->set_isEnabled(clickable);
}

void AddDialogueClick(Ref<uikit::UIButton> button, uikit::EventDelegate::Callback* callback)
{
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, callback);
}

int32_t DialogueLineIndex()
{
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance;
    return battle != nullptr ? battle->Ncfgdialogue : 0;
}
}

void CUIDialogue::Awake()
{
    OnNoShowDialogue();
}

void CUIDialogue::OnEnable()
{
    mReset = true;
}

void CUIDialogue::Start()
{
    for (Ref<GUIPanel> side : {PanelL.Get(), PanelR.Get()})
    {
        if (side == nullptr)
            continue;
        AddDialogueClick(side->button, uikit::EventDelegate::Callback::New<&CUIDialogue::OnButtonDialogue>(this));
        AddDialogueClick(side->back, uikit::EventDelegate::Callback::New<&CUIDialogue::Getback>(this));
    }
}

void CUIDialogue::OnSetWarUI(Ref<gamebattle::WarMainUI> ui)
{
    UI = ui;
}

void CUIDialogue::OnReadDialogue(StringRef m_touxiang, StringRef m_touxiangname, uint32_t Aspect, StringRef m_Dialogue)
{
    IS_open = true;
    // Every line starts with five spaces and black and ends with five spaces, all typed out.
    std::u16string shown(gamedata::ViewOf(startColor));
    shown += gamedata::ViewOf(m_Dialogue);
    shown += u"     ";
    // The tables write a line break as the two characters backslash and n.
    for (size_t at = shown.find(u"\\n"); at != std::u16string::npos; at = shown.find(u"\\n", at + 1))
        shown.replace(at, 2, u"\n");
    Ref<GUIPanel> active = Aspect == 1 ? PanelL : PanelR;
    Ref<GUIPanel> other = Aspect == 1 ? PanelR : PanelL;
    mText = String::FromUtf16(shown.data(), int32_t(shown.size()));
    mLabel = active->m_Dialogue;
    if (Ref<uikit::UITexture> portrait = active->m_touxiang; Object::op_Implicit(portrait))
    {
        Ref<ovrinengine::Texture> cached;
        auto cards = gamedata::LocalData::get_instance()->Tex_HeroHead;
        if (m_touxiang != nullptr && cards->TryGetValue(m_touxiang, &cached))
            portrait->set_mainTexture(cached);
        else
        {
            portrait->set_alpha(0.0f);
            m_LoadingPortrait = portrait;
            m_PortraitBefore = portrait->get_mainTexture();
            StartCoroutine(gamedata::LocalData::get_instance()->LoadTexture(portrait, m_touxiang));
        }
    }
    SetLabelText(active->m_touxiangname, m_touxiangname);
    SetPanelAlpha(active->Panel, 1.0f);
    SetPanelAlpha(other->Panel, 0.0f);
    // Either side's button advances a shown line, as before the box hid its colliders.
    SetSideClickable(PanelL, true);
    SetSideClickable(PanelR, true);
    SetLabelText(PanelL->m_Dialogue, EmptyText());
    SetLabelText(PanelR->m_Dialogue, EmptyText());
    mReset = true;
    SetLabelText(mLabel, EmptyText());
    if (Object::op_Implicit(active->back))
        active->back->get_gameObject()->SetActive(DialogueLineIndex() > 1);
    mReset = true;
}

void CUIDialogue::Update()
{
    // The loaded portrait shows again: the box hid it only while it loaded.
    if (Ref<uikit::UITexture> portrait = m_LoadingPortrait; portrait != nullptr)
    {
        if (!Object::op_Implicit(portrait))
            m_LoadingPortrait = nullptr;
        else if (portrait->get_mainTexture().Get() != m_PortraitBefore.Get())
        {
            portrait->set_alpha(1.0f);
            m_LoadingPortrait = nullptr;
        }
    }
    if (!Object::op_Implicit(mLabel))
        return;
    if (mReset)
    {
        mOffset = 0;
        mTypedTime = mNextChar = 0.0f;
        mReset = false;
        return;
    }
    if (TypeDueCharacter(mText, charsPerSecond, mOffset, mTypedTime, mNextChar))
        SetLabelText(mLabel, String::FromUtf16(mText->chars, mOffset));
    else if (IS_open && GethasDialogue())
    {
        // A line typed out behind a hidden box asks for no click until the box shows again.
        ShowNextMarker(PanelL, true);
        ShowNextMarker(PanelR, true);
        IS_open = false;
    }
}

void CUIDialogue::OnDestroy()
{
    // The head cache is the whole game's: the battle's portraits go with the battle.
    gamedata::LocalData::get_instance()->Tex_HeroHead->Clear();
}

void CUIDialogue::OnNoShowDialogue()
{
    for (Ref<GUIPanel> side : {PanelL.Get(), PanelR.Get()})
        if (side != nullptr)
        {
            SetPanelAlpha(side->Panel, 0.0f);
            SetSideClickable(side, false);
            SetLabelText(side->m_Dialogue, EmptyText());
            // A hidden box asks for no click: its marker shows again once a line is typed out.
            ShowNextMarker(side, false);
        }
}

void CUIDialogue::hitDialogue()
{
    OnNoShowDialogue();
}

bool CUIDialogue::GethasDialogue()
{
    return PanelShows(PanelL) || PanelShows(PanelR);
}

void CUIDialogue::OnButtonDialogue()
{
    // A hidden box shows nothing to click on: a tap there must not run the story on.
    if (!GethasDialogue())
        return;
    if (!Object::op_Implicit(UI) || IS_Nonext)
    {
        OnNoShowDialogue();
        return;
    }
    const int32_t length = mText != nullptr ? mText->length : 0;
    if (mOffset < length)
    {
        // The next due frame shows the whole text.
        mOffset = length - 1;
        ShowNextMarker(PanelL, true);
        ShowNextMarker(PanelR, true);
        return;
    }
    Ref<gamebattle::WarMainUI> ui = UI;
    ui->OnDialogue();
    // The screen's handler may have destroyed this box.
    if (!Object::op_Implicit(this))
        return;
    ShowNextMarker(PanelL, false);
    ShowNextMarker(PanelR, false);
}

void CUIDialogue::Getback()
{
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance;
    if (!GethasDialogue() || battle == nullptr || battle->Ncfgdialogue < 2)
        return;
    battle->Ncfgdialogue -= 2;
    OnButtonDialogueback();
}

void CUIDialogue::OnButtonDialogueback()
{
    if (!Object::op_Implicit(UI) || IS_Nonext)
    {
        OnNoShowDialogue();
        return;
    }
    Ref<gamebattle::WarMainUI> ui = UI;
    ui->OnDialogue();
    if (!Object::op_Implicit(this))
        return;
    ShowNextMarker(PanelL, false);
    ShowNextMarker(PanelR, false);
}
}
