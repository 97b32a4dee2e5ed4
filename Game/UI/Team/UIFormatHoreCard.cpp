/*
 * Fills a draggable hero card of the team screen, loads its 3D model and handles dropping it on a
 * cell or another card. Init reads the hero from heroNetId, sets the flat parts at once and starts
 * InitHeroModel, whose steps run over later frames and must allow for the card being destroyed or
 * given another hero. A drag notes the start position, the release tweens the cards to their new
 * places, and ChaneHeroData then moves the slot numbers by the same drop rules, so position and
 * slot have to be changed together. The highlight is off from the start of a drag until the tween
 * reports its end.
 */
#include "Game/UI/Team/UIFormatHoreCard.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/DropSurfaces.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Team/UIFormatSlot.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UISetModelQueue.tav.h"
#include "Managed/Engine/Assets/AssetBundle.tav.h"
#include "Managed/Engine/Assets/WWW.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "libtavrec/vm/Exception.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
constexpr float kFormatCardMoveSeconds = 0.2f;
constexpr int32_t kFormatCardModelDepth = 10;

// Null when the surface is gone or carries no card, so callers check just the result.
Ref<UIFormatHoreCard> FormatCardOf(Ref<GameObject> surface)
{
    return Object::op_Implicit(surface) ? surface->GetComponent<UIFormatHoreCard>() : nullptr;
}

// The cell whose drop area the surface is.
Ref<UIFormatSlot> FormatCellOf(Ref<GameObject> surface)
{
    // The surface is a child of the cell, so the cell's script is looked for on its parent.
    Ref<ovrinengine::Transform> parent = Object::op_Implicit(surface) ? surface->get_transform()->get_parent() : nullptr;
    return Object::op_Implicit(parent) ? parent->GetComponent<UIFormatSlot>() : nullptr;
}

void FormatCardMove(Ref<GameObject> card, Vector3 to)
{
    // iTween takes name and value pairs and calls the "oncomplete" method by its name on the moved
    // object. Renaming OnComplete without this string would leave the card's highlight off after a
    // drag.
    tweenkit::iTween::MoveTo(card, tweenkit::iTween::HashOf("position", to, "time", kFormatCardMoveSeconds, "oncomplete", "OnComplete"));
}

void FormatCardHighlight(Ref<uikit::UIToggle> toggle, bool shown)
{
    if (Object::op_Implicit(toggle) && Object::op_Implicit(toggle->activeSprite))
        toggle->activeSprite->get_gameObject()->SetActive(shown);
}

std::string FormatCardModelName(Ref<ConfigsData::Hero> row)
{
    // An instantiated object bears its prefab's name with "(Clone)" added, so this is the name the
    // hero's model has once it is on the card.
    return (row.Get() != nullptr ? Utf8Of(row->card) : std::string()) + "(Clone)";
}
}

// Fills the card from the record of heroNetId. When there is none, heroId becomes 0 and the parts
// are set from zeros, so the card does not keep showing the former hero.
void UIFormatHoreCard::Init()
{
    Ref<HeroProperty> record = CHeroData::GetHeroPro(heroNetId);
    Ref<msg::Hero> shown = HeroOfRecord(record);
    if (shown.Get() == nullptr)
        LogLine("UIFormatHoreCard: no hero record for Cid " + std::to_string(heroNetId));
    heroId = shown.Get() != nullptr ? shown->get_ActorId() : 0;
    Ref<ConfigsData::Hero> row = shown.Get() != nullptr ? HeroRowOrLog(heroId) : nullptr;
    if (Object::op_Implicit(sp_quality))
        sp_quality->set_spriteName(UIMethod::SetQualityIcon(row.Get() != nullptr ? row->quality : 0));
    if (Object::op_Implicit(sp_stype))
        sp_stype->set_spriteName(UIMethod::SetHeroStype(row.Get() != nullptr ? row->stype : 0));
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(UIMethod::SetHeroNameAndColor(heroId));
    if (Object::op_Implicit(sp_heroIcon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas.Get()) : Ref<uikit::UIAtlas>();
        sp_heroIcon->set_atlas(atlas);
        // The icon's name is set only if the atlas has it. Otherwise the atlas's first sprite
        // stands in, and with no atlas or an empty one the name stays as it was.
        const bool held = row.Get() != nullptr && row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon);
        if (held)
            sp_heroIcon->set_spriteName(row->icon);
        else if (Object::op_Implicit(atlas) && atlas->get_spriteList().Get() != nullptr && atlas->get_spriteList()->Count() > 0)
            sp_heroIcon->set_spriteName(atlas->get_spriteList()->Get(0)->name);
    }
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetHeroColorIcon(row.Get() != nullptr ? row->color : 0));
    const bool leads = record.Get() != nullptr && record->leader == 1;
    // A toggle reads startsActive when it starts, so this takes effect on a card filled before
    // then; go_leader is switched directly.
    if (Object::op_Implicit(toggle))
        toggle->startsActive = leads;
    if (Object::op_Implicit(go_leader))
        go_leader->SetActive(leads);
    if (Object::op_Implicit(lb_lv))
        SetLabelText(lb_lv, "Lv." + std::to_string(shown.Get() != nullptr ? shown->get_Lv() : 0));
    if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance; Object::op_Implicit(downloads))
    {
        if (Object::op_Implicit(sp_hero))
            downloads->SetHeroCard(sp_hero, heroId);
        if (Object::op_Implicit(te_color))
            downloads->SetHeroColor(te_color, heroId);
        if (Object::op_Implicit(sp_heroBg))
            downloads->SetHeroBg(sp_heroBg, heroId);
    }
    // Without a place for the model or a table row there is nothing to load.
    if (Object::op_Implicit(heroPos) && row.Get() != nullptr)
        StartCoroutine(InitHeroModel());
}

Ref<corlib::IEnumerator> UIFormatHoreCard::InitHeroModel()
{
    return New<InitHeroModelSteps>(this);
}

void UIFormatHoreCard::InitHeroModelSteps::CtorBody(Ref<UIFormatHoreCard> card)
{
    m_Card = card;
}

// One step of the load; true asks to be called again. The first call keeps or removes the old
// model and starts the download, the following ones wait for it, and the last attaches the model
// and ends the sequence.
bool UIFormatHoreCard::InitHeroModelSteps::MoveNextBody()
{
    Ref<UIFormatHoreCard> card = m_Card;
    if (!Object::op_Implicit(card))
        return false;
    // The card's hero may change while the bundle loads: its row is read at each step.
    Ref<ConfigsData::Hero> row = HeroRowOrLog(card->heroId);
    if (row.Get() == nullptr)
        return false;
    if (m_Step == 0)
    {
        if (Ref<GameObject> shown = card->hero; Object::op_Implicit(shown))
        {
            // The card already shows this hero's model, so a repeated Init does not load it again.
            if (Utf8Of(shown->get_name()) == FormatCardModelName(row))
            {
                LogLine("same model");
                return false;
            }
            Object::Destroy(shown);
            // Destroy takes effect later, so the reference is dropped now and the card does not go
            // on pointing at a dying model.
            card->hero = nullptr;
        }
        m_Step = 1;
        www = StartHeroModelDownload(row->card, "UIFormatHoreCard");
        return true;
    }
    Ref<ovrinengine::WWW> download = www;
    // A null download does not wait here: it counts as failed and goes on to the fallback.
    if (download.Get() != nullptr && !download->get_isDone())
        return true;
    www = nullptr;
    m_Step = 2;
    const bool loaded = download.Get() != nullptr && Utf8Of(download->get_error()).empty();
    Ref<ovrinengine::AssetBundle> bundle = loaded ? download->get_assetBundle() : nullptr;
    // A main asset that is not a GameObject gives null and is treated like a failed download.
    Ref<GameObject> prototype = bundle.Get() != nullptr ? tavrec::vm::As<GameObject>(bundle->get_mainAsset()) : nullptr;
    // With no model from the bundle, the one UIMethod supplies for the hero is used.
    if (!Object::op_Implicit(prototype))
        prototype = UIMethod::InsHeroModel(card->heroId);
    Ref<GameObject> parent = card->heroPos;
    if (Object::op_Implicit(prototype) && Object::op_Implicit(parent))
    {
        Ref<GameObject> model = uikit::NGUITools::AddChild(parent, prototype);
        // Adding the child may run scripts that destroy the card.
        if (Object::op_Implicit(card) && Object::op_Implicit(model))
        {
            card->hero = model;
            // The negative x mirrors the model left to right.
            model->get_transform()->set_localScale(Vector3{-1.0f, 1.0f, 1.0f});
            model->AddComponent<UISetModelQueue>()->SetReset(kFormatCardModelDepth, false);
        }
    }
    // False frees the bundle but keeps what was loaded from it, which the model still uses. It has
    // to follow AddChild, and it also runs when nothing was attached.
    if (bundle.Get() != nullptr)
        bundle->Unload(false);
    return false;
}

ObjectRef UIFormatHoreCard::InitHeroModelSteps::get_CurrentBody()
{
    // A null current makes the coroutine go on in the next frame, so the download is polled once a
    // frame.
    return nullptr;
}

// A sequence cannot be started over.
void UIFormatHoreCard::InitHeroModelSteps::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("The model sequence cannot be started over."));
}

void UIFormatHoreCard::OnDragDropStartBody()
{
    // Noted before the base class begins the drag, which may move the card; the release needs the
    // place it came from.
    currentPos = get_transform()->get_position();
    // The base call may run handlers that destroy the card, so it is checked before its members
    // are used again.
    Ref<UIFormatHoreCard> self = this;
    UIDragDropItem::OnDragDropStartBody();
    if (Object::op_Implicit(self))
        FormatCardHighlight(toggle, false);
}

// Decides where the card goes: onto a cell's drop area, into a swap with another card, or back to
// where the drag began.
void UIFormatHoreCard::OnDragDropReleaseBody(Ref<GameObject> surface)
{
    Ref<UIFormatHoreCard> self = this;
    UIDragDropItem::OnDragDropReleaseBody(surface);
    if (!Object::op_Implicit(self))
        return;
    const std::string tag = DropSurfaceTag(surface);
    Ref<UIFormatHoreCard> other = tag == kDropItemTag ? FormatCardOf(surface) : nullptr;
    // A drop area outside a cell is no place for the card: it goes back.
    Ref<UIFormatSlot> cell = tag == kDropRootTag ? FormatCellOf(surface) : nullptr;
    if (Object::op_Implicit(cell))
        FormatCardMove(get_gameObject(), surface->get_transform()->get_position());
    else if (Object::op_Implicit(other) && other.Get() != this)
    {
        FormatCardMove(get_gameObject(), other->get_transform()->get_position());
        // The other card goes to where this one started, not to where it was let go.
        FormatCardMove(other->get_gameObject(), currentPos);
    }
    else
        FormatCardMove(get_gameObject(), currentPos);
    // Comes after the moves and applies the same surface rules, so a card that went back keeps its
    // slot.
    if (Object::op_Implicit(self))
        ChaneHeroData(surface);
}

// Called by the tween at its end, on both cards after a swap; it brings back the highlight that
// the drag start took away.
void UIFormatHoreCard::OnComplete()
{
    FormatCardHighlight(toggle, true);
}

void UIFormatHoreCard::OnClick()
{
    LogLine("OnClick");
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(heroNetId);
}

// Gives the card its new slot number: the cell's own, or the other card's in exchange. Any other
// surface, or a cell without slot data, leaves the number as it is.
void UIFormatHoreCard::ChaneHeroData(Ref<GameObject> surface)
{
    const std::string tag = DropSurfaceTag(surface);
    if (tag == kDropRootTag)
    {
        Ref<UIFormatSlot> cell = FormatCellOf(surface);
        if (Object::op_Implicit(cell) && cell->foSlot.Get() != nullptr)
            slot = cell->foSlot->get_Slot();
    }
    else if (tag == kDropItemTag)
    {
        if (Ref<UIFormatHoreCard> other = FormatCardOf(surface); Object::op_Implicit(other) && other.Get() != this)
        {
            // Saved before it is overwritten: slots 2 and 5 become 5 and 2, where without it both
            // would end up as 5.
            const uint32_t mine = slot;
            slot = other->slot;
            other->slot = mine;
        }
    }
}

void UIFormatHoreCard::SlotState()
{
}

// Drops the references to the parts and the model; it destroys none of them.
void UIFormatHoreCard::SetNull()
{
    sp_hero = nullptr;
    sp_heroBg = nullptr;
    sp_heroIcon = nullptr;
    sp_quality = nullptr;
    sp_stype = nullptr;
    lb_name = nullptr;
    sp_color = nullptr;
    te_color = nullptr;
    go_leader = nullptr;
    lb_lv = nullptr;
    toggle = nullptr;
    heroPos = nullptr;
    hero = nullptr;
}

void UIFormatHoreCard::OnDestroy()
{
    SetNull();
}
}
