/*
 * Drives the screen that raises a hero to its next quality: the current values on the left, the
 * gains on the right, the cost in slots and a model on each side. curHeroCid selects the hero, and
 * entering the screen or stepping to a neighbour refills the texts and slots at once, while a
 * coroutine brings the models later. NeedItem assigns the slots their items, and each slot's Init
 * then works out isEnough. OnAdvanced relies on those flags, so NeedItem must have run for the
 * current hero before the request is sent.
 */
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Hero/UIModelManager.tav.h"
#include "Game/UI/UISetModelQueue.tav.h"
#include "Managed/Engine/Assets/AssetBundle.tav.h"
#include "Managed/Engine/Assets/WWW.tav.h"
#include "libtavrec/vm/Exception.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Game/UI/ItemIds.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The cost slot that stands for the player's silver.
constexpr int32_t kAdvanceMaterialSlots = 3;

// Without player data the silver counts as 0, so a price above zero is treated as not affordable.
uint32_t AdvancePlayerSilver()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Silver() : 0;
}

void AdvanceSprite(Ref<uikit::UISprite> sprite, StringRef name)
{
    if (Object::op_Implicit(sprite))
        sprite->set_spriteName(name);
}

// The row of the hero table id; null (logged once) when it lacks it.
Ref<ConfigsData::Hero> AdvanceRowOf(Ref<msg::Hero> hero, uint32_t step = 0)
{
    return hero.Get() != nullptr ? HeroRowOrLog(hero->get_ActorId() + step) : Ref<ConfigsData::Hero>();
}

// An index past the end gives null, which callers skip. The lower end is not checked, so the index
// must not be negative.
Ref<UIHeroAdvancedSlot> AdvanceSlotAt(Ref<corlib::List<Ref<UIHeroAdvancedSlot>>> slots, int32_t at)
{
    return slots.Get() != nullptr && at < slots->Count() ? Ref<UIHeroAdvancedSlot>(slots->Get(at)) : Ref<UIHeroAdvancedSlot>();
}

// The model leaves the model manager before it is destroyed, so the manager is not left holding a
// destroyed object. The caller's own reference is not touched; callers overwrite or null their
// field themselves.
void AdvanceClearModel(Ref<GameObject> model)
{
    if (!Object::op_Implicit(model))
        return;
    if (Ref<UIModelManager> models = UIModelManager::instance; Object::op_Implicit(models))
        models->DelModel(model);
    Object::Destroy(model);
}
}

void UIHeroAdvanced::Awake()
{
    // The most recently awakened screen takes over instance, even when the registry keeps an
    // earlier one under the same name. OnDestroy therefore checks both separately.
    instance = this;
    RegisterHeroScreen(this);
}

void UIHeroAdvanced::StartBody()
{
    UIBase::StartBody();
    WireHeroScreenButton(bt_advaced, EventDelegate::Callback::New<&UIHeroAdvanced::OnAdvanced>(this));
    WireHeroScreenButton(bt_backHero, EventDelegate::Callback::New<&UIHeroAdvanced::OnBack>(this));
    WireHeroScreenButton(bt_nextHero, EventDelegate::Callback::New<&UIHeroAdvanced::OnNext>(this));
}

void UIHeroAdvanced::OnEnterBody()
{
    ShowInfo();
    NeedItem();
    // Texts and slots are complete when this returns; the models follow once the sequence has its
    // download or has given up on it.
    StartCoroutine(InitHeroModel());
}

// Refreshes texts and costs for the current hero and leaves the models alone, unlike OnEnterBody
// and Step.
void UIHeroAdvanced::Init()
{
    RecordCall("UIHeroAdvanced.Init");
    ShowInfo();
    NeedItem();
}

// Also used by SetHeroModel to clear the old pair. Nulling the fields makes a second call
// harmless, as AdvanceClearModel ignores a null model.
void UIHeroAdvanced::OnExitBody()
{
    AdvanceClearModel(go_heroModel_L);
    AdvanceClearModel(go_heroModel_R);
    go_heroModel_L = nullptr;
    go_heroModel_R = nullptr;
}

// Checks level, then materials, then silver, and stops at the first shortage, so the player sees
// one reason at a time. A request that passes is only sent; nothing about the hero or the slots is
// changed here.
void UIHeroAdvanced::OnAdvanced()
{
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    Ref<ConfigsData::Hero> row = AdvanceRowOf(hero);
    if (row.Get() == nullptr)
        return;
    if (hero->get_Lv() < row->advanced_Lv)
    {
        HeroScreenTip("等级不足");
        return;
    }
    // Reads the flags left by the last NeedItem instead of counting the bag again. A slot the
    // prefab lacks does not block the advance, nor does an empty one, since its Init sets isEnough
    // to true.
    for (int32_t i = 0; i < kAdvanceMaterialSlots; ++i)
        if (Ref<UIHeroAdvancedSlot> slot = AdvanceSlotAt(slotList, i); Object::op_Implicit(slot) && !slot->isEnough)
        {
            HeroScreenTip("材料不足");
            return;
        }
    // Silver is compared with the table price directly, so this check holds whether or not a slot
    // displays it.
    if (AdvancePlayerSilver() < row->advanced_money)
    {
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonBuy(0); // the silver shop
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_HERO_ADVANCE(curHeroCid);
}

// Fills the left half from the hero's present record, then the right half with what the next
// quality adds. Each early return leaves the labels after it as they were.
void UIHeroAdvanced::ShowInfo()
{
    Ref<HeroProperty> record = StoredHeroRecord(curHeroCid);
    // Opened from the team screen, the values come from GetHeroPro; otherwise they are those of
    // the stored record. The stored record still supplies the hero message when the shown one has
    // none.
    Ref<HeroProperty> shown = recUI == UI::TEAM ? CHeroData::GetHeroPro(curHeroCid) : record;
    Ref<msg::Hero> hero = HeroOfRecord(shown);
    if (hero.Get() == nullptr)
        hero = HeroOfRecord(record);
    if (shown.Get() == nullptr || hero.Get() == nullptr)
        return;
    SetLabelText(lb_l_con, WholeNumberText(shown->con));
    SetLabelText(lb_l_attack, WholeNumberText(shown->attack));
    SetLabelText(lb_l_phydef, WholeNumberText(shown->phydef));
    SetLabelText(lb_l_magdef, WholeNumberText(shown->magdef));
    const uint32_t actorId = hero->get_ActorId();
    SetLabelText(lb_l_name, UIMethod::SetHeroNameAndColor(actorId));
    AdvanceSprite(sp_l_star, UIMethod::SetHeroStar(hero->get_Quality()));
    if (Object::op_Implicit(heroCard_left))
        heroCard_left->Init(actorId);
    // The card's fill may run handlers that destroy the screen.
    if (!Object::op_Implicit(this))
        return;
    // The background goes by the stored record's color where there is one, even when the numbers
    // come from the team's record.
    AdvanceSprite(sp_heroBg_left, UIMethod::SetHeroModelBg(record.Get() != nullptr ? record->color : shown->color));

    Ref<ConfigsData::TxtGiftlist> talents;
    if (Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGiftlist>>> lists = ConfigsData::cfg_Giftlist; lists.Get() != nullptr)
        lists->TryGetValue(shown->GiftID, &talents);
    // Talents and labels are paired by index, so the shorter list ends the loop.
    if (talents.Get() != nullptr && talents->Giftteam.Get() != nullptr && lb_gift.Get() != nullptr)
        for (int32_t i = 0; i < talents->Giftteam->Count() && i < lb_gift->Count(); ++i)
        {
            Ref<ConfigsData::GiftTeam> entry = talents->Giftteam->Get(i);
            Ref<ConfigsData::TxtGift> gift =
                entry.Get() != nullptr && entry->Gift_id != 0 ? ConfigsData::GetTxtGift(entry->Gift_id) : Ref<ConfigsData::TxtGift>();
            std::string line;
            // Here a talent counts as awakened by its place: with color 2, places 0 and 1 get
            // their own colours and the rest are grey. HeroTalentsText decides by Juexing_LV
            // instead. An entry without a talent leaves the line empty, which blanks its label.
            if (gift.Get() != nullptr)
                line = (uint32_t(i) < shown->color ? HeroTalentPlaceColour(i) : Utf8Of(UIConstValue::get_Gray())) + Utf8Of(gift->name) +
                       " " + Utf8Of(gift->describe);
            SetLabelText(lb_gift->Get(i), line);
        }

    Ref<ConfigsData::Hero> row = HeroRowOrLog(actorId);
    if (row.Get() == nullptr)
        return;
    // Stopping here also keeps the lookup of actorId + 1 from logging a miss for a hero that has
    // no further quality.
    if (row->quality >= UIConstValue::get_MaxQuality())
    {
        HeroScreenTip("已进阶到最强了!");
        return;
    }
    const uint32_t lv = hero->get_Lv();
    // The next quality's gains at the same level, not its totals.
    const uint32_t next = actorId + 1;
    // The next quality's row is expected under the following table id. When it is missing, the
    // gains become empty text and the UIMethod formulas are not called with the unknown id.
    const bool known = HeroRowOrLog(next).Get() != nullptr;
    // The difference is taken first and rounded afterwards, so it can differ from the rounded
    // totals: 10.4 to 12.6 shows a gain of 2, although the two values round to 10 and 13.
    auto gain = [known](float now, float then) { return known ? WholeNumberText(then - now) : std::string(); };
    SetLabelText(lb_r_con, gain(UIMethod::Con(lv, actorId), known ? UIMethod::Con(lv, next) : 0.0f));
    SetLabelText(lb_r_attack, gain(UIMethod::Attack(lv, actorId), known ? UIMethod::Attack(lv, next) : 0.0f));
    SetLabelText(lb_r_phydef, gain(UIMethod::Phydef(lv, actorId), known ? UIMethod::Phydef(lv, next) : 0.0f));
    SetLabelText(lb_r_magdef, gain(UIMethod::Magdef(lv, actorId), known ? UIMethod::Magdef(lv, next) : 0.0f));
    SetLabelText(lb_r_name, UIMethod::SetHeroNameAndColor(next));
    AdvanceSprite(sp_r_star, UIMethod::SetHeroStar(hero->get_Quality() + 1));
    // Reaching the required level exactly already counts as met: at level 20 of 20 the text takes
    // the get_Greed colour, at 19 the red one.
    SetLabelText(lb_needLv, Utf8Of(lv < row->advanced_Lv ? UIConstValue::get_Red() : UIConstValue::get_Greed()) + "英雄等级需达到" +
                                std::to_string(row->advanced_Lv) + "级");
    Ref<ConfigsData::Hero> nextRow = HeroRowOrLog(next);
    // A next quality the table lacks gets the background of color 0.
    AdvanceSprite(sp_heroBg_right, UIMethod::SetHeroModelBg(nextRow.Get() != nullptr ? nextRow->color : 0));
}

// Works in three passes: clear every slot, assign items and amounts, then let each slot draw
// itself. Drawing comes last because Init reads itemId and needNum, and slots that were assigned
// nothing must be drawn empty as well.
void UIHeroAdvanced::NeedItem()
{
    const int32_t slots = slotList.Get() != nullptr ? slotList->Count() : 0;
    // The fresh Item matters: GetItem leaves item alone when the bag has no match, so without this
    // a slot would still count the previous hero's stack.
    for (int32_t i = 0; i < slots; ++i)
        if (Ref<UIHeroAdvancedSlot> slot = slotList->Get(i); Object::op_Implicit(slot))
        {
            slot->itemId = 0;
            slot->item = New<msg::Item>();
        }
    Ref<ConfigsData::Hero> row = AdvanceRowOf(HeroOfRecord(StoredHeroRecord(curHeroCid)));
    if (row.Get() != nullptr)
    {
        bool silverPlaced = false;
        // Entry i belongs to slot i. An entry with itemId 0 marks where silver goes, and only the
        // first such entry takes it: ids 101, 0, 0 give a material, the silver price and an empty
        // slot.
        for (int32_t i = 0; row->advanced_items.Get() != nullptr && i < row->advanced_items->Count(); ++i)
        {
            Ref<ConfigsData::TxtAdvanced_item> entry = row->advanced_items->Get(i);
            Ref<UIHeroAdvancedSlot> slot = AdvanceSlotAt(slotList, i);
            // A missing slot is passed over without setting silverPlaced, so silver can still go
            // to the fallback slot below.
            if (entry.Get() == nullptr || !Object::op_Implicit(slot))
                continue;
            if (entry->itemId != 0)
            {
                slot->itemId = entry->itemId;
                slot->needNum = entry->itemNum;
            }
            else if (!silverPlaced)
            {
                slot->itemId = items::kSilver;
                slot->needNum = row->advanced_money;
                silverPlaced = true;
            }
            else
                slot->itemId = 0;
        }
        // No zero entry found a slot, so silver goes to index 3, just past the material slots
        // OnAdvanced checks. For ids 101, 102 that leaves index 2 empty; a fourth material would
        // be replaced by silver here.
        if (!silverPlaced)
            if (Ref<UIHeroAdvancedSlot> last = AdvanceSlotAt(slotList, 3); Object::op_Implicit(last))
            {
                last->itemId = items::kSilver;
                last->needNum = row->advanced_money;
            }
    }
    // Runs even when the hero or its row was not found; the slots then hold itemId 0 and are drawn
    // empty.
    for (int32_t i = 0; i < slots; ++i)
        if (Ref<UIHeroAdvancedSlot> slot = AdvanceSlotAt(slotList, i); Object::op_Implicit(slot))
            slot->Init();
}

void UIHeroAdvanced::OnBack()
{
    Step(-1);
}

void UIHeroAdvanced::OnNext()
{
    Step(1);
}

// The new Cid must be set first, since each call after it reads curHeroCid. With no heroes in the
// list the Cid stays the same and the screen merely refills.
void UIHeroAdvanced::Step(int32_t by)
{
    curHeroCid = SteppedHeroCid(curHeroCid, by);
    ShowInfo();
    NeedItem();
    StartCoroutine(InitHeroModel());
}

void UIHeroAdvanced::PlayAnim()
{
    RecordCall("UIHeroAdvanced.PlayAnim");
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (!Object::op_Implicit(anim_heroCard) || hero.Get() == nullptr)
        return;
    // With no hero for the current Cid the card is neither activated nor filled.
    anim_heroCard->get_gameObject()->SetActive(true);
    anim_heroCard->Init(hero->get_ActorId());
}

// Places both models at once from UIMethod::InsHeroModel, with no download. The old pair goes
// first, so a hero that is not found leaves both sides empty.
void UIHeroAdvanced::SetHeroModel()
{
    OnExitBody();
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (hero.Get() == nullptr)
        return;
    Ref<GameObject> prefab = UIMethod::InsHeroModel(hero->get_ActorId());
    go_heroModel_L = PlaceModel(prefab, sp_heroBg_left);
    ovrinengine::Resources::UnloadUnusedAssets();
    go_heroModel_R = PlaceModel(prefab, sp_heroBg_right);
}

// Makes a copy of the prefab under the given background and returns it, or null when either is
// missing. The caller owns the copy and gives it up through AdvanceClearModel, which undoes the
// AddModel done here.
Ref<GameObject> UIHeroAdvanced::PlaceModel(Ref<GameObject> prefab, Ref<uikit::UISprite> background)
{
    if (!Object::op_Implicit(prefab) || !Object::op_Implicit(background))
        return nullptr;
    Ref<GameObject> model = tavrec::vm::As<GameObject>(Object::Instantiate(prefab));
    if (!Object::op_Implicit(model))
        return nullptr;
    Ref<ovrinengine::Transform> at = model->get_transform();
    // The parent is set before scale and position, because those local values are measured against
    // it.
    at->set_parent(background->get_transform());
    at->set_localScale(ovrinengine::Vector3{0.85f, 0.85f, 0.85f});
    model->AddComponent<UISetModelQueue>()->SetReset(3, true);
    at->set_localPosition(ovrinengine::Vector3{0.0f, -65.0f, 0.0f});
    if (Ref<UIModelManager> models = UIModelManager::instance; Object::op_Implicit(models))
        models->AddModel(model);
    return model;
}

// Only creates the sequence; its work happens in MoveNextBody, step by step, as the coroutine is
// advanced.
Ref<corlib::IEnumerator> UIHeroAdvanced::InitHeroModel()
{
    return New<InitHeroModelSteps>(this);
}

void UIHeroAdvanced::InitHeroModelSteps::CtorBody(Ref<UIHeroAdvanced> screen)
{
    m_Screen = screen;
}

// One call is one step of the coroutine: true asks to be called again, false ends it. m_Step 0
// clears the left model and starts the download, 1 waits for it and then places both models, and 2
// marks the end.
bool UIHeroAdvanced::InitHeroModelSteps::MoveNextBody()
{
    Ref<UIHeroAdvanced> screen = m_Screen;
    // The sequence can outlive its screen, so each step checks the screen before touching its
    // fields.
    if (!Object::op_Implicit(screen))
        return false;
    // Looked up anew at each step, so the packaged fallback further down uses the hero selected at
    // that moment.
    Ref<HeroProperty> record = StoredHeroRecord(screen->curHeroCid);
    if (m_Step == 0)
    {
        AdvanceClearModel(screen->go_heroModel_L);
        screen->go_heroModel_L = nullptr;
        if (record.Get() == nullptr)
            return false;
        m_Step = 1;
        www = StartHeroModelDownload(record->cardName, "UIHeroAdvanced");
        return true;
    }
    Ref<ovrinengine::WWW> download = www;
    // A null download, meaning the request could not be made, does not wait and goes straight on
    // to the packaged model.
    if (download.Get() != nullptr && !download->get_isDone())
        return true;
    // The screen's hero may have changed or gone while the bundle loaded.
    Ref<msg::Hero> hero = HeroOfRecord(record);
    const bool loaded = download.Get() != nullptr && Utf8Of(download->get_error()).empty();
    Ref<ovrinengine::AssetBundle> bundle = loaded ? download->get_assetBundle() : nullptr;
    go = bundle.Get() != nullptr ? tavrec::vm::As<GameObject>(bundle->get_mainAsset()) : nullptr;
    // Covers a failed download as well as a bundle whose main asset is not a GameObject.
    if (!Object::op_Implicit(go) && hero.Get() != nullptr)
        go = UIMethod::InsHeroModel(hero->get_ActorId());
    // The left side was already cleared in the first step, but another sequence or SetHeroModel
    // may have placed a model since. Overwriting the field without this would leave that model on
    // screen with nothing to remove it.
    AdvanceClearModel(screen->go_heroModel_L);
    screen->go_heroModel_L = screen->PlaceModel(go, screen->sp_heroBg_left);
    AdvanceClearModel(screen->go_heroModel_R);
    screen->go_heroModel_R = screen->PlaceModel(go, screen->sp_heroBg_right);
    go = nullptr;
    // Comes after both copies are made. Passing false releases the bundle while keeping the
    // objects loaded from it, which the copies still use.
    if (bundle.Get() != nullptr)
        bundle->Unload(false);
    www = nullptr;
    m_Step = 2;
    return false;
}

ObjectRef UIHeroAdvanced::InitHeroModelSteps::get_CurrentBody()
{
    // There is no object to wait on; the sequence simply checks the download again each time it is
    // resumed.
    return nullptr;
}

// A sequence cannot be started over.
void UIHeroAdvanced::InitHeroModelSteps::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("The model sequence cannot be started over."));
}

void UIHeroAdvanced::SetNull()
{
    lb_needLv = nullptr;
    bt_advaced = nullptr;
    lb_l_name = nullptr;
    sp_l_nameColor = nullptr;
    lb_l_con = nullptr;
    lb_l_attack = nullptr;
    lb_l_phydef = nullptr;
    lb_l_magdef = nullptr;
    heroCard_left = nullptr;
    sp_l_star = nullptr;
    lb_r_name = nullptr;
    sp_r_nameColor = nullptr;
    lb_r_con = nullptr;
    lb_r_attack = nullptr;
    lb_r_phydef = nullptr;
    lb_r_magdef = nullptr;
    sp_r_star = nullptr;
    bt_nextHero = nullptr;
    bt_backHero = nullptr;
    sp_heroBg_left = nullptr;
    sp_heroBg_right = nullptr;
    go_guide_giftBg = nullptr;
    anim_heroCard = nullptr;
}

void UIHeroAdvanced::OnDestroy()
{
    UnregisterHeroScreen(this);
    // A newer screen may already have taken instance, and its reference must survive the end of
    // this one.
    if (Ref<UIHeroAdvanced> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIHeroAdvancedSlot::Start()
{
}

void UIHeroAdvancedSlot::Update()
{
}

// Points item at what the player holds of itemId. With no match in the bag, item keeps its former
// value, which is why NeedItem replaces it beforehand.
void UIHeroAdvancedSlot::GetItem()
{
    if (itemId == items::kSilver)
    {
        // Silver is a number in the player data, so it is wrapped in an Item for Init to read like
        // a material. The write goes into the existing Item; NeedItem's fresh one keeps it from
        // changing a stack that belongs to the bag.
        Ref<msg::Item> silver = item;
        if (silver.Get() == nullptr)
            item = silver = New<msg::Item>();
        silver->set_ItemId(items::kSilver);
        silver->set_Num(AdvancePlayerSilver());
        return;
    }
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    tavrec::vm::ListOf<msg::Item> items = bag.Get() != nullptr ? tavrec::vm::ListOf<msg::Item>(bag->get_Items()) : nullptr;
    // The first stack with the id is taken and the search ends; amounts of further stacks are not
    // added.
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> stack = items->Get(i); stack.Get() != nullptr && stack->get_ItemId() == itemId)
        {
            item = stack;
            return;
        }
}

// Draws the slot from itemId and needNum, which must be set beforehand, and sets isEnough for
// OnAdvanced.
void UIHeroAdvancedSlot::Init()
{
    if (itemId == 0)
    {
        AdvanceSprite(sp_icon, u""_managed);
        AdvanceSprite(sp_color, u"ui_bb_tbk_hui"_managed);
        SetLabelText(lb_num, std::string());
        // An empty slot asks for nothing, so it must not hold up the advance.
        isEnough = true;
        return;
    }
    GetItem();
    Ref<msg::Item> held = item;
    const uint32_t owned = held.Get() != nullptr ? held->get_Num() : 0;
    isEnough = owned >= needNum;
    const std::string colour = Utf8Of(isEnough ? UIConstValue::get_Greed() : UIConstValue::get_Red());
    const bool silver = held.Get() != nullptr && held->get_ItemId() == items::kSilver;
    // A material shows held and needed, such as 3/5 in red; silver shows only the price. The
    // closing "[-]" ends the colour.
    SetLabelText(lb_num, colour + (silver ? std::string() : std::to_string(owned) + "/") + std::to_string(needNum) + "[-]");
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    // The number and isEnough are already set, so an item without a table row still counts in the
    // advance check and only lacks its pictures.
    if (row.Get() == nullptr)
        return;
    if (Object::op_Implicit(sp_icon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? UIMethod::SearchAtlas(atlases->itemAtlas, row->Icon) : nullptr;
        if (Object::op_Implicit(atlas))
        {
            sp_icon->set_atlas(atlas);
            // The atlas is switched before the name, since a sprite name is looked up within the
            // sprite's current atlas.
            sp_icon->set_spriteName(row->Icon);
        }
        else if (Ref<uikit::UIAtlas> own = sp_icon->get_atlas(); Object::op_Implicit(own) && own->get_spriteList()->Count() != 0)
            sp_icon->set_spriteName(Ref<uikit::UISpriteData>(own->get_spriteList()->Get(0))->name);
    }
    AdvanceSprite(sp_color, UIMethod::SetItemColorIcon(row->Color));
}

void UIHeroAdvancedSlot::OnClick()
{
    // Silver has an itemId too, so a click on its slot opens the guide just like a material's.
    if (itemId != 0)
        UIPopupManager::ShowItemGuide(itemId);
}

void UIHeroAdvancedSlot::OnDestroy()
{
    lb_num = nullptr;
    sp_icon = nullptr;
    sp_color = nullptr;
    item = nullptr;
}
}
