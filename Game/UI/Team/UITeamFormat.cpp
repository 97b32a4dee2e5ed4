/*
 * Runs the formation panel, where each placed hero is a card standing on a numbered cell. Init
 * opens cells by player level and creates the cards from the stored formation. Clicking a card
 * remembers its hero, and the leader button then sends the request for that hero. OnExit reads the
 * slots back from the cards, checks the result against the team and sends it only if it differs
 * from what is stored. heroGoList owns the created objects and formHeroList their card components,
 * so both are cleared together.
 */
#include "Game/UI/Team/UITeamFormat.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Team/UIFormatHoreCard.tav.h"
#include "Game/UI/Team/UIFormatSlot.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
using SlotList = ListOf<msg::FormatSlot>;

// The stored formation's entries; null, logged, when the player's team has none.
SlotList FormationStoredSlots(const char* step)
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    Ref<msg::Formation> formation = team.Get() != nullptr ? team->get_Formation() : nullptr;
    SlotList slots = formation.Get() != nullptr ? formation->get_Slot() : nullptr;
    if (slots.Get() == nullptr)
        LogLine(std::string("UITeamFormat.") + step + ": the team has no formation");
    return slots;
}

// "1:101 2:0 3:0", for the log.
std::string FormationEntriesText(SlotList slots)
{
    std::string text;
    for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
    {
        Ref<msg::FormatSlot> entry = slots->Get(i);
        if (entry.Get() == nullptr)
            continue;
        text += (text.empty() ? "" : " ") + std::to_string(entry->get_Slot()) + ":" + std::to_string(entry->get_Id());
    }
    return text;
}

// Uses the same slot:hero form as FormationEntriesText, so the formation and the team can be
// compared side by side in the log line of OnExit.
std::string FormationTeamText()
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    ListOf<msg::TeamData> members = team.Get() != nullptr ? team->get_Team() : nullptr;
    std::string text;
    for (int32_t i = 0; members.Get() != nullptr && i < members->Count(); ++i)
        if (Ref<msg::TeamData> member = members->Get(i); member.Get() != nullptr)
            text += (text.empty() ? "" : " ") + std::to_string(member->get_Slot()) + ":" + std::to_string(member->get_HeroId());
    return text;
}

Ref<networksendhandler::SendHandler> FormationSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

bool FormationInLoadingScene()
{
    const std::string scene = Utf8Of(ovrinengine::Application::get_loadedLevelName());
    return scene == "LoadScene" || scene == "LoadScene2";
}
}

void UITeamFormat::Start()
{
    if (Object::op_Implicit(bt_setLeader))
        WireHeroScreenButton(bt_setLeader, uikit::EventDelegate::Callback::New<&UITeamFormat::OnSetLeader>(this));
    // Several buttons may close the panel; all of them lead to the same OnExit.
    for (int32_t i = 0; bt_exit.Get() != nullptr && i < bt_exit->Count(); ++i)
        WireHeroScreenButton(bt_exit->Get(i), uikit::EventDelegate::Callback::New<&UITeamFormat::OnExit>(this));
}

void UITeamFormat::OnEnter()
{
    if (Object::op_Implicit(ui_cur))
        ui_cur->SetActive(true);
    Init();
}

// Called on rebuild, on exit and on destruction, so it has to cope with null lists and with cards
// already gone. Both lists are emptied because formHeroList points into the objects destroyed
// here.
void UITeamFormat::ClearCards()
{
    for (int32_t i = 0; heroGoList.Get() != nullptr && i < heroGoList->Count(); ++i)
        if (Ref<GameObject> card = heroGoList->Get(i); Object::op_Implicit(card))
            Object::Destroy(card);
    if (heroGoList.Get() != nullptr)
        heroGoList->Clear();
    if (formHeroList.Get() != nullptr)
        formHeroList->Clear();
}

// Cells and formation entries are paired by position, and a difference in their counts is only
// logged. Old cards are cleared first, so opening the panel again does not double them.
void UITeamFormat::Init()
{
    LogLine("Init");
    ClearCards();
    Ref<UITeamFormat> self = this;
    SlotList stored = FormationStoredSlots("Init");
    uint32_t open = SlotNum();
    const int32_t cells = formSlot.Get() != nullptr ? formSlot->Count() : 0;
    const int32_t entries = stored.Get() != nullptr ? stored->Count() : 0;
    if (stored.Get() != nullptr && entries != cells)
        LogLine("UITeamFormat.Init: " + std::to_string(entries) + " formation entries for " + std::to_string(cells) +
                " cells: " + FormationEntriesText(stored));
    for (int32_t i = 0; i < cells; ++i)
    {
        Ref<UIFormatSlot> cell = formSlot->Get(i);
        if (!Object::op_Implicit(cell))
            continue;
        // A cell without an entry of the formation stays empty and closed.
        Ref<msg::FormatSlot> entry = i < entries ? stored->Get(i) : nullptr;
        cell->foSlot = entry;
        // open counts down by one for each live cell. With 3 open slots, 5 cells and 5 entries,
        // the first three cells are unlocked and the last two are closed.
        cell->isUnLock = entry.Get() != nullptr && open > 0;
        if (open > 0)
            --open;
        // Must follow the assignment of isUnLock, which the cell's Init reads to show or hide its
        // unlock object.
        cell->Init();
        if (entry.Get() == nullptr || entry->get_Id() == 0 || !Object::op_Implicit(go_hero))
            continue;
        Ref<GameObject> go = tavrec::vm::As<GameObject>(Object::Instantiate(go_hero));
        if (!Object::op_Implicit(go))
            continue;
        Ref<ovrinengine::Transform> at = go->get_transform();
        if (Object::op_Implicit(pTrans))
            at->set_parent(pTrans);
        // Position and scale are set after parenting. The local scale is relative to the parent,
        // so it has to be set once the final parent is in place.
        at->set_position(cell->get_transform()->get_position());
        at->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
        // Listed before the card component is looked up, so that ClearCards also destroys an
        // object that turns out to have none.
        heroGoList->Add(go);
        Ref<UIFormatHoreCard> card = go->GetComponent<UIFormatHoreCard>();
        if (!Object::op_Implicit(card))
            continue;
        // Slot and hero id are set before the card's Init runs. OnExit later reads the same two
        // fields to rebuild the formation.
        card->slot = entry->get_Slot();
        card->heroNetId = entry->get_Id();
        card->Init();
        // A card's scripts may have destroyed the panel or the card.
        if (!Object::op_Implicit(self))
            return;
        if (!Object::op_Implicit(card))
            continue;
        card->add_eventClick(UIFormatHoreCard::ClickDelegate::New<&UITeamFormat::SetLeaderId>(this));
        formHeroList->Add(card);
    }
}

void UITeamFormat::UpdateHeroCard()
{
    Ref<UITeamFormat> self = this;
    // Init of a card may run scripts that change the list: it is walked over a copy.
    auto cards = New<corlib::List<Ref<UIFormatHoreCard>>>();
    for (int32_t i = 0; formHeroList.Get() != nullptr && i < formHeroList->Count(); ++i)
        cards->Add(formHeroList->Get(i));
    // A card's Init may also destroy the panel or another card, so both are tested again on each
    // turn.
    for (int32_t i = 0; i < cards->Count() && Object::op_Implicit(self); ++i)
        if (Ref<UIFormatHoreCard> card = cards->Get(i); Object::op_Implicit(card))
            card->Init();
}

// Only remembers the clicked hero; the request is sent when OnSetLeader runs.
void UITeamFormat::SetLeaderId(uint32_t cid)
{
    curHeroCid = cid;
}

void UITeamFormat::OnSetLeader()
{
    // Zero means that no card has reported a click yet.
    if (curHeroCid == 0)
        return;
    ListOf<HeroProperty> placed = CHeroData::GetFormatHeros();
    for (int32_t i = 0; placed.Get() != nullptr && i < placed->Count(); ++i)
    {
        Ref<HeroProperty> record = placed->Get(i);
        Ref<msg::Hero> hero = HeroOfRecord(record);
        if (hero.Get() == nullptr || hero->get_Cid() != curHeroCid)
            continue;
        // The search is by hero id but the request carries the slot. A hero who already leads
        // causes no request.
        if (record->leader != 1)
            if (Ref<networksendhandler::SendHandler> send = FormationSender(); send.Get() != nullptr)
                send->SEND_CG_REQ_HERO_LEADER(record->slot);
        return;
    }
}

// Rebuilds the formation from where the cards stand now. A formation that fails DataError is
// logged and reported with a tip, an unchanged one is dropped silently, and a changed one is sent
// and stored.
void UITeamFormat::OnExit()
{
    SlotList stored = FormationStoredSlots("OnExit");
    if (stored.Get() != nullptr)
    {
        // The work is done on a copy, so the stored formation stays unchanged for the comparison
        // below and after a rejected result.
        auto list = New<corlib::List<Ref<msg::FormatSlot>>>();
        CopyFormatSlotList(stored, list);
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            // Each entry starts empty and takes the id of the card on its number. With 1:101 2:0
            // 3:102 stored and the card of 101 now at slot 2, the list becomes 1:0 2:101 3:102.
            Ref<msg::FormatSlot> entry = list->Get(i);
            const uint32_t number = uint32_t(i + 1);
            entry->set_Id(0);
            entry->set_Slot(number);
            for (int32_t c = 0; formHeroList.Get() != nullptr && c < formHeroList->Count(); ++c)
                if (Ref<UIFormatHoreCard> card = formHeroList->Get(c); Object::op_Implicit(card) && card->slot == number)
                    entry->set_Id(card->heroNetId);
        }
        bool placed = false;
        for (int32_t i = 0; i < list->Count(); ++i)
            placed = placed || list->Get(i)->get_Id() != 0;
        if (DataError(list))
        {
            // The tip alone would hide a fault of the server's stored formation.
            LogLine("FormatError");
            LogLine("UITeamFormat: formation " + FormationEntriesText(list) + " (stored " + FormationEntriesText(stored) + ") for team " + FormationTeamText());
            HeroScreenTip("阵型数据错误！");
        }
        else if (!CompareFormat(list, stored) && placed)
        {
            if (Ref<networksendhandler::SendHandler> send = FormationSender(); send.Get() != nullptr)
                send->SEND_CG_REQ_SET_ALL_FORMATION(list);
            // The stored formation takes the new values at once, without waiting for a reply, so
            // the next Init builds its cards from them.
            CopyFormatSlotList(list, stored);
        }
    }
    // While one of the two loading scenes is the loaded level, the cards are left in place.
    if (!FormationInLoadingScene())
        ClearCards();
}

// Returns the num of the last row whose minLv the player has reached. With rows of minLv 1, 10 and
// 20 giving 1, 2 and 3, level 15 yields 2. Without the table or the player, one slot is open.
uint32_t UITeamFormat::SlotNum()
{
    uint32_t open = 1;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFormation>>> rows = ConfigsData::cfg_Formation;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (rows.Get() == nullptr || player.Get() == nullptr)
        return open;
    const uint32_t lv = player->get_Lv();
    for (auto entry : *rows.Get())
    {
        Ref<ConfigsData::TxtFormation> row = entry.Value;
        if (row.Get() == nullptr)
            continue;
        // Stopping at the first row above the player's level relies on the rows coming in rising
        // order of minLv.
        if (row->minLv > lv)
            break;
        open = row->num;
    }
    return open;
}

// Fills the target with new entries, so later changes to one list do not reach the other. The two
// arguments must be different lists, because the target is cleared before the source is read. A
// null entry becomes an empty one numbered by its position.
void UITeamFormat::CopyFormatSlotList(SlotList from, SlotList to)
{
    if (to.Get() == nullptr)
        return;
    to->Clear();
    for (int32_t i = 0; from.Get() != nullptr && i < from->Count(); ++i)
    {
        Ref<msg::FormatSlot> entry = from->Get(i);
        auto copy = New<msg::FormatSlot>();
        copy->set_Id(entry.Get() != nullptr ? entry->get_Id() : 0);
        copy->set_Slot(entry.Get() != nullptr ? entry->get_Slot() : uint32_t(i + 1));
        to->Add(copy);
    }
}

// Compares how many heroes are placed with how many the team has, not which heroes they are. Three
// placed for a team of four is an error, and so is a count of zero on either side.
bool UITeamFormat::DataError(SlotList format)
{
    int32_t placed = 0;
    for (int32_t i = 0; format.Get() != nullptr && i < format->Count(); ++i)
        if (Ref<msg::FormatSlot> entry = format->Get(i); entry.Get() != nullptr && entry->get_Id() != 0)
            ++placed;
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    ListOf<msg::TeamData> members = team.Get() != nullptr ? team->get_Team() : nullptr;
    int32_t teamed = 0;
    for (int32_t i = 0; members.Get() != nullptr && i < members->Count(); ++i)
        if (Ref<msg::TeamData> member = members->Get(i); member.Get() != nullptr && member->get_HeroId() != 0)
            ++teamed;
    return placed != teamed || placed == 0 || teamed == 0;
}

// Matches entries by slot number, whatever their order in the lists. 1:101 2:0 against 1:0 2:101
// gives false. A slot found in only one list, or a null list, does not count as a difference.
bool UITeamFormat::CompareFormat(SlotList a, SlotList b)
{
    for (int32_t i = 0; a.Get() != nullptr && i < a->Count(); ++i)
        for (int32_t j = 0; b.Get() != nullptr && j < b->Count(); ++j)
        {
            Ref<msg::FormatSlot> x = a->Get(i);
            Ref<msg::FormatSlot> y = b->Get(j);
            if (x.Get() != nullptr && y.Get() != nullptr && x->get_Slot() == y->get_Slot() && x->get_Id() != y->get_Id())
                return false;
        }
    return true;
}

void UITeamFormat::OnDestroy()
{
    go_hero = nullptr;
    pTrans = nullptr;
    bt_setLeader = nullptr;
    ui_cur = nullptr;
    if (formSlot.Get() != nullptr)
        formSlot->Clear();
    if (bt_exit.Get() != nullptr)
        bt_exit->Clear();
    // The cards may hang under pTrans rather than under this panel, so they are destroyed
    // explicitly.
    ClearCards();
}
}
