/*
 * Shows the selected hero's jewel slots and summed attributes, and a panel to inlay or remove a
 * jewel. UIJewelInlay::Init hands each UIJewelInlaySlot its slot data; a tap comes back to
 * UIJewelInlay::EventClick, which stores curSlot and curItemId before it runs UIInlayUI::Init,
 * because the panel reads both through the static instance. The panel draws the jewels of that
 * kind, and a pick there sets its own curSlot, from which OnInlay builds the server request.
 * Attributes are addressed by codes 1 to 11, shared by the label tables and both value lookups.
 */
#include "Game/UI/Equipment/UIJewelInlay.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/Property.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Hero/UIHeroAwakeCompound.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Codes run from 1 to this number, and code n uses entry n - 1 of both label tables. Those tables,
// JewelPropertyValue and JewelRowValue must keep one order: code 8 is 暴击伤害, 暴伤 and Criadd in turn.
// A new attribute has to be added to all of them.
constexpr uint32_t kJewelAttributeCount = 11;
// These are passed to UIMethod::SetHeroPropertyIcon to choose an icon and are not drawn as text,
// so rewording one can lose its icon.
const char* const kJewelIconLabels[] = {"生命", "攻击", "物防", "法防", "命中", "闪避", "暴击", "暴击伤害", "韧性", "格挡", "穿透"};
const char* const kJewelLineLabels[] = {"生命 ", "攻击 ", "物防 ", "法防 ", "命中 ", "闪避 ", "暴击 ", "暴伤 ", "韧性 ", "格挡 ", "穿透 "};

// Data the prefab has no widget for: logged the first time each kind of mismatch is met.
void JewelMismatchOnce(const std::string& text)
{
    static std::set<std::string> logged;
    if (logged.insert(text).second)
        gamelogin::Debuger::LogError(String::New(("UIJewelInlay: " + text).c_str()));
}

// Reads the hero's summed attribute for a code. An unknown code gives 0, which the caller treats
// as an attribute to leave out.
float JewelPropertyValue(Ref<msg::Property> total, uint32_t code)
{
    switch (code)
    {
    case 1: return float(total->get_Con());
    case 2: return float(total->get_Attack());
    case 3: return float(total->get_Phydef());
    case 4: return float(total->get_Magdef());
    case 5: return float(total->get_Hit());
    case 6: return float(total->get_Rat());
    case 7: return float(total->get_Cri());
    case 8: return float(total->get_Criadd());
    case 9: return float(total->get_Res());
    case 10: return float(total->get_Blo());
    case 11: return float(total->get_Pen());
    default: return 0;
    }
}

// The table twin of JewelPropertyValue, for a single jewel. The codes must mean the same in both,
// since UIJewelInlayProperty labels either one by code.
float JewelRowValue(const ConfigsData::ItemDateTxt& row, uint32_t code)
{
    switch (code)
    {
    case 1: return float(row.Con);
    case 2: return float(row.Attack);
    case 3: return float(row.Phydef);
    case 4: return row.Magdef;
    case 5: return float(row.Hit);
    case 6: return float(row.Rat);
    case 7: return float(row.Cri);
    case 8: return float(row.Criadd);
    case 9: return float(row.Res);
    case 10: return float(row.Blo);
    case 11: return float(row.Pen);
    default: return 0;
    }
}

Ref<msg::TeamData> JewelHero()
{
    Ref<UITeamManager> team = UITeamManager::instance;
    return team.Get() != nullptr ? team->currentTeamData : nullptr;
}

// The row of a bag item when it is a jewel of the kind; a bag item the table lacks is skipped.
Ref<ConfigsData::ItemDateTxt> JewelOfKind(Ref<msg::Item> item, uint32_t kind)
{
    if (item.Get() == nullptr)
        return nullptr;
    Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), item->get_ItemId());
    // Callers pass a jewel slot's number as the kind, so slot number 3 takes jewels whose Sstype
    // is 3.
    return row.Get() != nullptr && row->Sstype == kind ? row : nullptr;
}

void JewelTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text));
}
}

void UIJewelInlay::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UIJewelInlay::StartBody()
{
    UIBase::StartBody();
    WireHeroScreenButton(bt_awake, EventDelegate::Callback::New<&UIJewelInlay::OnInlay>(this));
    // The slot widgets are wired here, while Init only changes the data they hold; a click passes
    // on whatever slot is held at that moment.
    for (int32_t i = 0; slotList.Get() != nullptr && i < slotList->Count(); ++i)
        if (Ref<UIJewelInlaySlot> slot = slotList->Get(i); Object::op_Implicit(slot))
            slot->add_eventClick(UIJewelInlaySlot::clickDelegate::New<&UIJewelInlay::EventClick>(this));
    WireHeroScreenButton(bt_backHero, EventDelegate::Callback::New<&UIJewelInlay::OnBack>(this));
    WireHeroScreenButton(bt_nextHero, EventDelegate::Callback::New<&UIJewelInlay::OnNext>(this));
}

void UIJewelInlay::OnEnterBody()
{
    Init();
}

void UIJewelInlay::OnExitBody()
{
    DestroyGridRows(propertyList);
    ShowPart(go_awake, false);
}

void UIJewelInlay::Init()
{
    RecordCall("UIJewelInlay.Init");
    Ref<msg::TeamData> hero = JewelHero();
    Ref<msg::Jewel> jewels = hero.Get() != nullptr ? hero->get_Jewel() : nullptr;
    ListOf<msg::JewelSlot> slots = jewels.Get() != nullptr ? jewels->get_Slots() : nullptr;
    const int32_t entries = slots.Get() != nullptr ? slots->Count() : 0;
    const int32_t widgets = slotList.Get() != nullptr ? slotList->Count() : 0;
    if (entries > widgets)
        JewelMismatchOnce("the hero has " + std::to_string(entries) + " jewel slots, the prefab " + std::to_string(widgets) +
                          "; the extra ones are not shown");
    for (int32_t i = 0; Object::op_Implicit(this) && slotList.Get() != nullptr && i < slotList->Count(); ++i)
        if (Ref<UIJewelInlaySlot> widget = slotList->Get(i); Object::op_Implicit(widget))
        {
            // A widget past the data gets null, and SetState then hides its icons: with 4 entries
            // and 6 widgets, the last two are blank. Setting null also clears a slot left from the
            // hero shown before.
            widget->slot = i < entries ? Ref<msg::JewelSlot>(slots->Get(i)) : nullptr;
            widget->SetState();
        }
    if (!Object::op_Implicit(this))
        return;
    // Old lines go first, or each Init would add the attributes again.
    DestroyGridRows(propertyList);
    Ref<msg::Property> total = jewels.Get() != nullptr ? jewels->get_Property() : nullptr;
    for (uint32_t code = 1; total.Get() != nullptr && code <= kJewelAttributeCount; ++code)
    {
        const float value = JewelPropertyValue(total, code);
        if (value == 0)
            continue;
        bool alive = true;
        Ref<UIJewelInlayProperty> line = AddGridRow<UIJewelInlayProperty>(this, rewardsGrid, go_heroProperty, propertyList, alive);
        if (!alive)
            return;
        if (line.Get() != nullptr)
            line->Init(code, value);
    }
    if (Object::op_Implicit(rewardsGrid))
        rewardsGrid->Reposition();
}

void UIJewelInlay::EventClick(Ref<msg::JewelSlot> slot)
{
    curSlot = slot;
    const uint32_t number = slot.Get() != nullptr ? slot->get_Slot() : 0;
    // Slot numbers count from 1 and the array from 0, so slot 3 takes item3 from index 2. The
    // guide row is the one with key 1, whichever hero is shown.
    if (number >= 1 && number <= 6)
    {
        if (Ref<ConfigsData::HeroAwakeItem> guide = gamedata::TableRowOf(ConfigsData::cfg_HeroAwakeItem.Get(), 1u); guide.Get() != nullptr)
        {
            const uint32_t items[] = {guide->item1, guide->item2, guide->item3, guide->item4, guide->item5, guide->item6};
            curItemId = items[number - 1];
        }
    }
    Ref<UIInlayUI> panel = ui_inlay;
    if (!Object::op_Implicit(panel))
        return;
    ShowPart(panel->go_ui, true);
    // The slot number doubles as the jewel kind the panel lists.
    panel->Init(number);
    // The best jewel held is picked for the player, so the inlay button works at once (the
    // tutorial lifts only that button); its mark shows once the player taps it.
    if (Object::op_Implicit(panel) && panel->maxQuality > 0 && panel->items.Get() != nullptr && panel->maxQuality <= panel->items->Count())
        panel->EventClick(panel->items->Get(panel->maxQuality - 1));
}

void UIJewelInlay::OnBack()
{
    curHeroCid = SteppedHeroCid(curHeroCid, -1);
    Init();
}

void UIJewelInlay::OnNext()
{
    curHeroCid = SteppedHeroCid(curHeroCid, 1);
    Init();
}

// Wired to bt_awake: it starts UIQuickEnter's coroutine and sends no jewel request itself. That
// request comes from UIInlayUI::OnInlay.
void UIJewelInlay::OnInlay()
{
    StartCoroutine(UIQuickEnter::EnterCompound(0.02f, true));
}

void UIJewelInlay::OnDestroy()
{
    UnregisterHeroScreen(this);
    if (Ref<UIJewelInlay> live = instance; live.Get() == this)
        instance = nullptr;
    rewardsGrid = nullptr;
    go_heroProperty = nullptr;
    bt_awake = nullptr;
    go_awake = nullptr;
    curSlot = nullptr;
    slotList = nullptr;
    bt_nextHero = nullptr;
    bt_backHero = nullptr;
    propertyList = nullptr;
    ui_inlay = nullptr;
    ui_compound = nullptr;
}

void UIJewelInlaySlot::Init()
{
    SetState();
}

// Chooses among three looks: no slot data hides the icons, a jewel shows its icon plus go_redIcon
// when the bag holds a better one, and an empty slot shows go_add when the bag holds a fitting
// one. go_add is hidden at the start because only the last case turns it on again.
void UIJewelInlaySlot::SetState()
{
    ShowPart(go_add, false);
    Ref<msg::JewelSlot> shown = slot;
    if (shown.Get() == nullptr)
    {
        ShowPart(go_icon, false);
        ShowPart(go_redIcon, false);
        return;
    }
    ListOf<msg::Item> bag = UIGlobal::gemData;
    const int32_t held = bag.Get() != nullptr ? bag->Count() : 0;
    if (shown->get_Id() != 0)
    {
        ShowPart(go_icon, true);
        ShowPart(go_redIcon, false);
        Ref<ConfigsData::ItemDateTxt> inlaid = ConfigsData::GetItemData(shown->get_Id());
        if (Object::op_Implicit(sp_icon))
        {
            Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
            Ref<uikit::UIAtlas> gems = Object::op_Implicit(atlases) ? atlases->item_gem : nullptr;
            // The icon name is looked up in the atlas first. A jewel without a row, or an icon the
            // atlas lacks, falls back to one fixed sprite name.
            const bool inAtlas = inlaid.Get() != nullptr && Object::op_Implicit(gems) && UIMethod::SearchAtlas(gems, inlaid->Icon);
            if (Object::op_Implicit(gems))
                sp_icon->set_atlas(gems);
            sp_icon->set_spriteName(inAtlas ? StringRef(inlaid->Icon) : StringRef(u"item_111001"_managed));
        }
        if (inlaid.Get() == nullptr)
            return;
        // Only a strictly better jewel of the same kind counts: with quality 3 inlaid, a bag jewel
        // of 3 changes nothing and one of 4 lights the mark. One hit settles it.
        for (int32_t i = 0; i < held; ++i)
            if (Ref<ConfigsData::ItemDateTxt> row = JewelOfKind(bag->Get(i), shown->get_Slot()); row.Get() != nullptr && row->Quality > inlaid->Quality)
            {
                ShowPart(go_redIcon, true);
                break;
            }
        return;
    }
    ShowPart(go_icon, false);
    ShowPart(go_redIcon, false);
    for (int32_t i = 0; i < held; ++i)
        if (JewelOfKind(bag->Get(i), shown->get_Slot()).Get() != nullptr)
        {
            ShowPart(go_add, true);
            break;
        }
}

void UIJewelInlaySlot::OnClick()
{
    if (Ref<clickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(slot);
}

void UIInlayUI::Start()
{
    WireHeroScreenButton(bt_inlay, EventDelegate::Callback::New<&UIInlayUI::OnInlay>(this));
    WireHeroScreenButton(bt_del, EventDelegate::Callback::New<&UIInlayUI::OnDel>(this));
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<UIInlaySlot> widget = items->Get(i); Object::op_Implicit(widget))
            widget->add_eventClick(UIInlaySlot::ClickDelegate::New<&UIInlayUI::EventClick>(this));
}

// Fills the panel for one jewel kind in two passes over the same widgets. The first draws the
// table's jewels of the kind as not held; the second draws the bag's jewels over them. Swapped,
// the table pass would wipe out the held ones. A completed fill leaves maxQuality at the best
// quality held, or 0.
void UIInlayUI::Init(uint32_t type)
{
    Ref<UIJewelInlay> screen = UIJewelInlay::instance;
    Ref<msg::JewelSlot> current = Object::op_Implicit(screen) ? screen->curSlot : nullptr;
    if (Ref<UIInlaySlot> inlaid = itemInlay; Object::op_Implicit(inlaid))
    {
        if (current.Get() == nullptr || current->get_Id() == 0)
            inlaid->Empty();
        else
        {
            inlaid->itemId = current->get_Id();
            inlaid->Init();
            if (!Object::op_Implicit(this))
                return;
            SetGemInfo(current->get_Id());
        }
    }
    ListOf<UIInlaySlot> widgets = items;
    const int32_t count = widgets.Get() != nullptr ? widgets->Count() : 0;
    // The widget of a jewel's quality, or null (logged once) for a quality the list has no widget for.
    auto widgetOf = [&](const ConfigsData::ItemDateTxt& row) -> Ref<UIInlaySlot> {
        // Quality counts from 1 and picks the widget at quality - 1, so quality 5 needs a list of
        // at least 5.
        if (row.Quality < 1 || int64_t(row.Quality) > count)
        {
            JewelMismatchOnce("jewel quality " + std::to_string(row.Quality) + " has no widget in the list of " +
                              std::to_string(count) + "; it is not shown");
            return nullptr;
        }
        Ref<UIInlaySlot> widget = widgets->Get(int32_t(row.Quality - 1));
        return Object::op_Implicit(widget) ? widget : nullptr;
    };
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_ItemData.Get()))
    {
        Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), id);
        if (row.Get() == nullptr || row->Sstype != type)
            continue;
        Ref<UIInlaySlot> widget = widgetOf(*row);
        if (widget.Get() == nullptr)
            continue;
        widget->itemId = id;
        // Number 0 and net id 0 mean not held: EventClick then disables the inlay button and
        // OnInlay refuses. The widgets are reused between kinds, so old values must go.
        widget->itemNum = 0;
        widget->itemNetId = 0;
        widget->Init();
        if (!Object::op_Implicit(this) || !Object::op_Implicit(widget))
            return;
        // The black tint sets a jewel that is not held apart until the bag pass turns it white
        // again. These overrides have to follow widget->Init, which would otherwise replace them
        // with the item's own look.
        if (Object::op_Implicit(widget->sp_icon))
            widget->sp_icon->set_color(ovrinengine::Color{0, 0, 0, 1});
        if (Object::op_Implicit(widget->sp_color))
            widget->sp_color->set_spriteName(u"ui_bb_tbk_bai"_managed);
        if (Object::op_Implicit(widget->sp_lv))
            widget->sp_lv->set_spriteName(u"ui_bb_tbk_bai_t"_managed);
    }
    maxQuality = 0;
    ListOf<msg::Item> bag = UIGlobal::gemData;
    for (int32_t i = 0; bag.Get() != nullptr && i < bag->Count(); ++i)
    {
        Ref<msg::Item> item = bag->Get(i);
        Ref<ConfigsData::ItemDateTxt> row = JewelOfKind(item, type);
        if (row.Get() == nullptr)
            continue;
        Ref<UIInlaySlot> widget = widgetOf(*row);
        if (widget.Get() == nullptr)
            continue;
        widget->itemId = item->get_ItemId();
        widget->itemNum = item->get_Num();
        widget->itemNetId = item->get_NetId();
        widget->Init();
        if (!Object::op_Implicit(this) || !Object::op_Implicit(widget))
            return;
        if (Object::op_Implicit(widget->sp_icon))
            widget->sp_icon->set_color(ovrinengine::Color{1, 1, 1, 1});
        // Held qualities 2, 5 and 3 leave 5, whatever the bag's order. Qualities without a widget
        // were skipped above, so the result stays within the list.
        maxQuality = std::max(maxQuality, int32_t(row->Quality));
    }
    ShowItemInfo(Object::op_Implicit(screen) ? screen->curItemId : 0);
}

void UIInlayUI::SetGemInfo(uint32_t itemId)
{
    ListOf<UIJewelInlayProperty> lines = propertyList;
    const int32_t count = lines.Get() != nullptr ? lines->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (Ref<UIJewelInlayProperty> line = lines->Get(i); Object::op_Implicit(line))
            line->Empty();
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    if (row.Get() == nullptr)
        return;
    int32_t next = 0;
    for (uint32_t code = 1; code <= kJewelAttributeCount; ++code)
    {
        const float value = JewelRowValue(*row, code);
        if (value == 0)
            continue;
        // No line is left, and lines->Get would go out of range. With a null list count is 0, so
        // the first attribute already ends here.
        if (next >= count)
        {
            JewelMismatchOnce("jewel " + std::to_string(itemId) + " has more attributes than the " + std::to_string(count) +
                              " lines; the rest are not shown");
            return;
        }
        if (Ref<UIJewelInlayProperty> line = lines->Get(next++); Object::op_Implicit(line))
            line->Init(code, value);
    }
}

// Lists guide entries for an item: first each system row whose itemId list holds it, then one
// entry per chapter in the item's own guide row. Both kinds share gudeList and guide_grid, so one
// destroy clears them and one Reposition at the end lays them out.
void UIInlayUI::ShowItemInfo(uint32_t curItemId)
{
    DestroyGridRows(infoIcon);
    DestroyGridRows(gudeList);
    for (uint32_t key : gamedata::TableKeysOf(ConfigsData::cfg_itemSystemGuide.Get()))
    {
        Ref<ConfigsData::TxtItemSystemGuide> row = gamedata::TableRowOf(ConfigsData::cfg_itemSystemGuide.Get(), key);
        if (row.Get() == nullptr || row->itemId.Get() == nullptr || !row->itemId->Contains(curItemId))
            continue;
        bool alive = true;
        Ref<UIGetItemGuide> entry = AddGridRow<UIGetItemGuide>(this, guide_grid, go_guideMsg, gudeList, alive);
        if (!alive)
            return;
        if (entry.Get() != nullptr)
            entry->InitSystem(row->systemId);
        if (!Object::op_Implicit(this))
            return;
    }
    Ref<ConfigsData::TxtItemGuide> sections = gamedata::TableRowOf(ConfigsData::cfg_itemGuide.Get(), curItemId);
    // go_links follows the chapter row alone; system entries do not turn it on.
    ShowPart(go_links, sections.Get() != nullptr);
    for (int32_t i = 0; sections.Get() != nullptr && sections->chapterId.Get() != nullptr && i < sections->chapterId->Count(); ++i)
    {
        bool alive = true;
        Ref<UIGetItemGuide> entry = AddGridRow<UIGetItemGuide>(this, guide_grid, go_guideMsg, gudeList, alive);
        if (!alive)
            return;
        if (entry.Get() != nullptr)
            entry->Init(sections->chapterId->Get(i));
        if (!Object::op_Implicit(this))
            return;
    }
    if (Object::op_Implicit(guide_grid))
        guide_grid->Reposition();
}

void UIInlayUI::EventClick(Ref<UIInlaySlot> slot)
{
    // Stored before the test, so a null pick clears the selection and OnInlay then refuses.
    curSlot = slot;
    if (!Object::op_Implicit(slot))
        return;
    SetGemInfo(slot->itemId);
    if (Object::op_Implicit(this) && Object::op_Implicit(bt_inlay))
        bt_inlay->set_isEnabled(slot->itemNum != 0);
}

// Picks the best held jewel as UIJewelInlay::EventClick does, but also turns its toggle on so the
// mark shows. The range test covers 0, which means none is held.
void UIInlayUI::SelectMaxQuality()
{
    if (maxQuality <= 0 || items.Get() == nullptr || maxQuality > items->Count())
        return;
    Ref<UIInlaySlot> widget = items->Get(maxQuality - 1);
    EventClick(widget);
    if (Object::op_Implicit(widget) && Object::op_Implicit(widget->toggle))
        widget->toggle->set_value(true);
}

void UIInlayUI::OnInlay()
{
    Ref<UIInlaySlot> picked = curSlot;
    Ref<msg::TeamData> hero = JewelHero();
    // Net id 0 marks a jewel the bag does not hold, a second barrier behind the disabled button. A
    // missing hero gets the same tip.
    if (!Object::op_Implicit(picked) || picked->itemNetId == 0 || hero.Get() == nullptr)
    {
        JewelTip("没有此宝石，不能镶嵌！");
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_EQUIPT_JEWEL(hero->get_Slot(), picked->itemNetId);
    // Closes at once without waiting for the server's answer; the slot and bag data are not
    // changed here.
    OnExit();
}

void UIInlayUI::OnDel()
{
    Ref<UIJewelInlay> screen = UIJewelInlay::instance;
    Ref<msg::JewelSlot> current = Object::op_Implicit(screen) ? screen->curSlot : nullptr;
    Ref<msg::TeamData> hero = JewelHero();
    if (current.Get() == nullptr || current->get_Id() == 0 || hero.Get() == nullptr)
    {
        JewelTip("当前没装备宝石！");
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_CANCEL_JEWEL(hero->get_Slot(), current->get_Slot());
    OnExit();
}

void UIInlayUI::OnExit()
{
    if (Object::op_Implicit(to_empty))
        to_empty->set_value(true);
    if (!Object::op_Implicit(this))
        return;
    // Lines are emptied so the next opening does not start with this jewel's attributes; Init
    // fills them only for a slot that has a jewel.
    for (int32_t i = 0; propertyList.Get() != nullptr && i < propertyList->Count(); ++i)
        if (Ref<UIJewelInlayProperty> line = propertyList->Get(i); Object::op_Implicit(line))
            line->Empty();
    if (Object::op_Implicit(closeAnim))
        closeAnim->OnClose();
}

// Shows the name that Empty hid, then lets UIItemBase fill the widget. The level sprite's name is
// derived from the frame's, so the base call has to come first: a frame of ui_bb_tbk_bai gives
// ui_bb_tbk_bai_t.
void UIInlaySlot::InitBody()
{
    if (Object::op_Implicit(lb_name))
        lb_name->get_gameObject()->SetActive(true);
    UIItemBase::InitBody();
    if (!Object::op_Implicit(this) || !Object::op_Implicit(sp_lv))
        return;
    sp_lv->get_gameObject()->SetActive(true);
    StringRef frame = Object::op_Implicit(sp_color) ? sp_color->get_spriteName() : StringRef(u""_managed);
    sp_lv->set_spriteName(tavrec::vm::corlib::Concat({frame.Get(), u"_t"_managed}));
}

// Clears the look only; itemId, itemNum and itemNetId keep their values.
void UIInlaySlot::Empty()
{
    SetLabelText(lb_num, u""_managed);
    SetLabelText(lb_quality, u""_managed);
    if (Object::op_Implicit(lb_name))
        lb_name->get_gameObject()->SetActive(false);
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(u"ui_bb_tbk_bai"_managed);
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(u""_managed);
}

void UIInlaySlot::OnClickBody()
{
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(this);
    // The selection mark: the kit has no toggled-objects component; the widget's toggle shows it.
    if (Object::op_Implicit(this) && Object::op_Implicit(toggle))
        toggle->set_value(true);
}

// Shows one attribute line for a code. The object is activated first because Empty deactivates it.
// Type 2 with value 50 becomes 攻击 [00ff66]+50, where the bracketed part is the label's colour
// code.
void UIJewelInlayProperty::Init(uint32_t type, float value)
{
    get_gameObject()->SetActive(true);
    if (type < 1 || type > kJewelAttributeCount)
        return;
    if (Object::op_Implicit(sp_icon))
    {
        sp_icon->set_spriteName(UIMethod::SetHeroPropertyIcon(String::New(kJewelIconLabels[type - 1])));
        // Resizes the sprite to fit its new image, so it has to follow the name change.
        sp_icon->MakePixelPerfect();
    }
    const std::string text = std::string(kJewelLineLabels[type - 1]) + "[00ff66]+" + String::ToUtf8(tavrec::vm::corlib::Concat(value));
    SetLabelText(lb_property, String::New(text.c_str()));
}

void UIJewelInlayProperty::Empty()
{
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(u""_managed);
    SetLabelText(lb_property, u""_managed);
    get_gameObject()->SetActive(false);
}
}
