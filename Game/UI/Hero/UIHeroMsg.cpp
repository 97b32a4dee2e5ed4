/*
 * Fills one hero card and decides what a click on it does. One InitShow form takes an owned hero
 * and the number of advancement items held; the other takes a hero id and the item used to summon
 * that hero. Each sets state, which OnClick reads: 0 hands the hero to the handlers, 1 opens the
 * item guide, 2 sends the summon request. Both forms write the same labels, bar, icon and stars,
 * so a card can be switched from one use to the other.
 */
#include "Game/UI/Hero/UIHeroMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITweener.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
// Shown with a full bar by both InitShow forms when the hero's row names no advancement material.
constexpr const char* kHeroMsgTopGrade = "顶级";

void HeroMsgProgress(Ref<uikit::UILabel> label, Ref<uikit::UISlider> bar, const std::string& text, float value)
{
    SetLabelText(label, text);
    if (Object::op_Implicit(bar))
        bar->set_value(value);
}

// The row's icon from the atlas, else the fallback icon (also for a hero the tables lack).
void HeroMsgIcon(Ref<uikit::UISprite> icon, Ref<uikit::UIAtlas> atlas, Ref<ConfigsData::Hero> row)
{
    if (!Object::op_Implicit(icon))
        return;
    // The atlas is set first, because the sprite name is looked up in it.
    icon->set_atlas(atlas);
    const bool held = row.Get() != nullptr && row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon);
    icon->set_spriteName(held ? StringRef(row->icon.Get()) : u"item_hero_nvjing_09"_managed);
}

// The star rule: quality modulo 3 stars, 0 meaning 3; none for a hero the tables lack.
void HeroMsgStars(Ref<corlib::List<Ref<GameObject>>> stars, Ref<ConfigsData::Hero> row)
{
    // Quality 4 gives 1 star, 5 gives 2 and 6 gives 3. Stars beyond the count are switched off, so
    // a reused card keeps none from its last hero.
    const int32_t shown = row.Get() == nullptr ? 0 : row->quality % 3 == 0 ? 3 : int32_t(row->quality % 3);
    for (int32_t i = 0; stars.Get() != nullptr && i < stars->Count(); ++i)
        if (Ref<GameObject> star = stars->Get(i); Object::op_Implicit(star))
            star->SetActive(i < shown);
}

// The first advancement material of the row; null when it has none.
Ref<ConfigsData::TxtAdvanced_item> HeroMsgMaterial(Ref<ConfigsData::Hero> row)
{
    if (row.Get() == nullptr || row->advanced_items.Get() == nullptr || row->advanced_items->Count() == 0)
        return nullptr;
    return row->advanced_items->Get(0);
}

// The second atlas serves the summon form of the card, the first the owned one. Null when the
// atlas manager does not exist or has been destroyed.
Ref<uikit::UIAtlas> HeroMsgAtlas(bool second)
{
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    if (!Object::op_Implicit(atlases))
        return nullptr;
    return second ? Ref<uikit::UIAtlas>(atlases->heroAtlas_bing.Get()) : Ref<uikit::UIAtlas>(atlases->heroAtlas.Get());
}
}

// Shows an owned hero. The fight and level labels are switched on first because the summon form
// hides them. With a null hero the method stops there, leaving the other parts as they were, and a
// click hands null to the handlers.
void UIHeroMsg::InitShow(Ref<msg::Hero> he, uint32_t num)
{
    hero = he;
    state = 0;
    ShowPart(lb_fight, true);
    ShowPart(lb_lv, true);
    if (he.Get() == nullptr)
        return;
    SetLabelText(lb_lv, std::to_string(he->get_Lv()));
    Ref<ConfigsData::Hero> row = HeroRowOrLog(he->get_ActorId());
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(UIMethod::SetHeroNameAndColor(he->get_ActorId()));
    SetLabelText(lb_fight, "战力 " + std::to_string(he->get_FightCapability()));
    // Holding 15 where 20 are needed gives "15/20" and a bar at 0.75. A required number of 0 shows
    // a full bar instead of dividing by zero.
    if (Ref<ConfigsData::TxtAdvanced_item> material = HeroMsgMaterial(row); material.Get() != nullptr && material->itemId != 0)
        HeroMsgProgress(lb_value, sl_value, std::to_string(num) + "/" + std::to_string(material->itemNum),
                        material->itemNum != 0 ? float(num) / float(material->itemNum) : 1.0f);
    else if (row.Get() != nullptr)
        HeroMsgProgress(lb_value, sl_value, kHeroMsgTopGrade, 1.0f);
    else
        HeroMsgProgress(lb_value, sl_value, std::string(), 0.0f);
    // Reads the hero member, not the parameter, so it must come after the assignment at the top.
    ShowFight();
    if (Object::op_Implicit(sp_heroColor))
        sp_heroColor->set_spriteName(UIMethod::SetHeroColorIcon(row.Get() != nullptr ? row->color : 0));
    HeroMsgIcon(sp_icon, HeroMsgAtlas(false), row);
    HeroMsgStars(stars, row);
}

// Shows a hero by its id together with the summoning item. state starts at 1 and becomes 2 only in
// the last branch, when enough pieces are held. A null item counts as 0 held.
void UIHeroMsg::InitShow(uint32_t heroId, Ref<msg::Item> it)
{
    state = 1;
    item = it;
    Ref<ConfigsData::Hero> row = HeroRowOrLog(heroId);
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(UIMethod::SetHeroNameAndColor(heroId));
    ShowPart(lb_fight, false);
    ShowPart(lb_lv, false);
    ShowPart(go_fight, false);
    Ref<ConfigsData::TxtAdvanced_item> material = HeroMsgMaterial(row);
    Ref<ConfigsData::TxtHeroSummon> summon;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHeroSummon>>> summons = ConfigsData::cfg_heroSummon;
    if (summons.Get() != nullptr)
        summons->TryGetValue(heroId, &summon);
    const uint32_t held = it.Get() != nullptr ? it->get_Num() : 0;
    // This case comes first, so a hero without advancement material is shown as finished and stays
    // in state 1 however many pieces are held.
    if (row.Get() != nullptr && (material.Get() == nullptr || material->itemId == 0))
        HeroMsgProgress(lb_value, sl_value, kHeroMsgTopGrade, 1.0f);
    else if (summon.Get() == nullptr)
        // Without its summon entry the hero cannot be summoned: the count alone shows.
        HeroMsgProgress(lb_value, sl_value, std::to_string(held), 0.0f);
    else if (held < summon->value)
        HeroMsgProgress(lb_value, sl_value, std::to_string(held) + "/" + std::to_string(summon->value),
                        float(held) / float(summon->value));
    else
    {
        state = 2;
        HeroMsgProgress(lb_value, sl_value, "点击召唤", 1.0f);
    }
    if (Object::op_Implicit(sp_heroColor))
        sp_heroColor->set_spriteName(u"ui_txk_k_bai"_managed);
    HeroMsgIcon(sp_icon, HeroMsgAtlas(true), row);
    HeroMsgStars(stars, row);
}

// Depends only on the stored hero, so it can be called alone to refresh the mark after the hero's
// flag has changed. Any value other than 1 hides it, as does a missing hero.
void UIHeroMsg::ShowFight()
{
    Ref<msg::Hero> he = hero;
    ShowPart(go_fight, he.Get() != nullptr && he->get_Fight() == 1);
}

void UIHeroMsg::OnClick()
{
    switch (state)
    {
    case 0:
        if (Ref<clickDelegate> handlers = onClickEvent; handlers.Get() != nullptr)
            handlers->Invoke(hero);
        break;
    case 1:
        // Without an item, or with item id 0, there is nothing to guide to and the click has no
        // effect.
        if (Ref<msg::Item> it = item; it.Get() != nullptr && it->get_ItemId() != 0)
            UIPopupManager::ShowItemGuide(it->get_ItemId());
        break;
    case 2:
        // Asks the server to combine one from the item stack, named by its instance id. The card
        // itself does not change here.
        if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
            if (Ref<msg::Item> it = item; it.Get() != nullptr)
                send->SEND_CG_REQ_COMPOUND_ITEM(it->get_NetId(), 1);
        // The handlers are called with null, even if no request could be sent, so every subscriber
        // has to accept a null hero.
        if (Ref<clickDelegate> handlers = onClickEvent; handlers.Get() != nullptr)
            handlers->Invoke(nullptr);
        break;
    default:
        break;
    }
}

// Drops the references to the data and the interface parts, so a destroyed card does not keep them
// alive.
void UIHeroMsg::OnDestroy()
{
    hero = nullptr;
    lb_lv = nullptr;
    lb_name = nullptr;
    lb_fight = nullptr;
    sp_icon = nullptr;
    sp_heroColor = nullptr;
    go_fight = nullptr;
    lb_value = nullptr;
    sl_value = nullptr;
    stars = nullptr;
    item = nullptr;
}
}
