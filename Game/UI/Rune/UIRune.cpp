/*
 * Builds the rune board from the config table, puts the runes of the stored layout into their
 * battle slots, and takes the layout back when the player leaves. Entering sends a request and
 * starts a coroutine that waits for the record, then runs RuneSkillSort, CreatSlot and SetRunePos
 * in that order, because each reads lists the one before has filled. While the screen is open the
 * layout lives in the cards' isBattle and slot fields, which dragging in UIRuneCard changes.
 * Leaving collects these fields into the record held in UIGlobal::runesData and only then destroys
 * cells and cards.
 */
#include "Game/UI/Rune/UIRune.tav.h"

#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Rune/RuneScreens.h"
#include "Game/UI/Rune/UIRuneCard.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
using RuneList = corlib::List<Ref<msg::Rune>>;

namespace
{
// The id sent on entering to ask for the rune record.
constexpr int32_t kRunesMessage = 69;
// First wait of the build; the record is looked at only after it.
constexpr float kBuildDelaySeconds = 0.25f;
// The cards of a board lie in three columns of cells 120 × 115, downwards.
constexpr uint32_t kCardColumns = 3;
constexpr float kCardWidth = 120.0f, kCardHeight = 115.0f;

// Without a player record the level is 0, so a row with any openLv above 0 counts as locked.
uint32_t PlayerLevel()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Lv() : 0;
}

// Null when no record is held. SetRunePos then leaves the cards on the board, and SendNetwork
// stores nothing.
Ref<RuneList> StoredLayout()
{
    Ref<msg::Runes> runes = UIGlobal::runesData;
    return runes.Get() != nullptr ? runes->get_Rune() : nullptr;
}

Ref<GameObject> ObjectOf(Ref<uikit::UIGrid> grid)
{
    return Object::op_Implicit(grid) ? grid->get_gameObject() : nullptr;
}

// Null when the parent or the prefab is missing or destroyed, so callers test only the result.
// Adding a child can run scripts, so callers also test afterwards that they themselves still
// exist.
Ref<GameObject> AddUnder(Ref<GameObject> parent, Ref<GameObject> prefab)
{
    if (!Object::op_Implicit(parent) || !Object::op_Implicit(prefab))
        return nullptr;
    return uikit::NGUITools::AddChild(parent, prefab);
}

// The atlases belong to the screen, so a cell reaches them through UIRune::instance and gets null
// while no live screen is set there.
Ref<uikit::UIAtlas> ScreenAtlas(bool grey)
{
    Ref<UIRune> screen = UIRune::instance;
    if (!Object::op_Implicit(screen))
        return nullptr;
    return grey ? screen->rune_greyAtlas : screen->runeAtlas;
}
}

void UIRune::Awake()
{
    // Set before any cell exists, since UIRuneSlot::Init finds its atlases through it.
    instance = this;
    RegisterHeroScreen(this);
}

void UIRune::StartBody()
{
    UIBase::StartBody();
}

void UIRune::OnEnterBody()
{
    mEntered = true;
    // Noted before the request goes out. InitSteps compares this object with runesData by
    // identity; noted after the answer, it would be the new record itself and the build would sit
    // out the whole wait.
    mAskedRecord = UIGlobal::runesData;
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kRunesMessage);
    StartCoroutine(Init());
}

// Only makes the sequence object; the work happens in MoveNextBody as the engine steps it.
Ref<corlib::IEnumerator> UIRune::Init()
{
    return New<InitSteps>(this);
}

void UIRune::InitSteps::CtorBody(Ref<UIRune> screen)
{
    m_Screen = screen;
}

// The first call asks for a pause of 0.25 s. Later calls return true with an empty m_Current, one
// poll at a time, until the record is replaced or the wait runs out. The last call builds the
// whole board in one go and returns false, which ends the sequence.
bool UIRune::InitSteps::MoveNextBody()
{
    Ref<UIRune> screen = m_Screen;
    m_Current = nullptr;
    // The screen can be destroyed between two steps, and its lists are null from then on.
    if (!Object::op_Implicit(screen))
        return false;
    if (m_Step == 0)
    {
        LogLine("Init");
        m_Step = 1;
        m_Current = New<ovrinengine::WaitForSeconds>(kBuildDelaySeconds);
        return true;
    }
    // The answer replaces the record whole; without one in time the board shows the record held.
    Ref<msg::Runes> asked = screen->mAskedRecord;
    // A null asked means no record was held on entering; then there is nothing to compare with and
    // the build goes on without waiting.
    if (asked.Get() != nullptr && UIGlobal::runesData.Get() == asked.Get() && m_Waited < kRecordWaitSeconds)
    {
        m_Waited += ovrinengine::Time::get_deltaTime();
        return true;
    }
    if (m_Waited >= kRecordWaitSeconds)
        LogLine("UIRune: no rune record in " + std::to_string(int(kRecordWaitSeconds)) + " s; the board shows the one held");
    // The player left during the wait. OnExitBody has already cleared the board, so building now
    // would leave cells and cards on a closed screen.
    if (!screen->mEntered)
        return false;
    screen->RuneSkillSort();
    // Tested again before each stage, because OnDestroy nulls runeSkill and the card lists that
    // the next stage loops over.
    if (Object::op_Implicit(screen))
        screen->CreatSlot();
    if (Object::op_Implicit(screen))
        screen->SetRunePos();
    return false;
}

ObjectRef UIRune::InitSteps::get_CurrentBody()
{
    return m_Current;
}

// A build cannot be started over.
void UIRune::InitSteps::ResetBody()
{
}

// Fills runeSkill with the table rows that have a slot, ordered by slot. Only slot and id are
// sorted, and the rows are fetched by id afterwards. If the table yields id 7 with slot 2, id 3
// with slot 1 and id 9 with slot 2, the result is 3, 7, 9.
void UIRune::RuneSkillSort()
{
    runeSkill->Clear();
    // Ascending by slot; rows of one slot stay in table order.
    std::vector<std::pair<uint32_t, uint32_t>> board;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRuneSkill>>> table = ConfigsData::cfg_runeSkill.Get();
    if (table.Get() != nullptr)
        table->ForEach([&board](uint32_t id, Ref<ConfigsData::TxtRuneSkill> row) {
            if (row.Get() != nullptr && row->slot != 0)
                board.emplace_back(row->slot, id);
        });
    std::stable_sort(board.begin(), board.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [slot, id] : board)
        if (Ref<ConfigsData::TxtRuneSkill> row = gamedata::TableRowOf(table, id); row.Get() != nullptr)
            runeSkill->Add(row);
}

// Makes a cell for each row with lv 1, and a card only where the player's level reaches openLv. At
// level 10, rows with openLv 5, 10, 15 and 20 in slot order give two cells with cards, one cell
// marked as next to open and one plain locked cell.
void UIRune::CreatSlot()
{
    // Drops what an earlier build left, so entering again does not double the board.
    OnClear();
    Ref<UIRune> self = this;
    const uint32_t level = PlayerLevel();
    bool nextUnmarked = true;
    auto click = UIRuneCard::ClickDelegate::New<&UIRune::OnEventClick>(this);
    for (int32_t i = 0; i < runeSkill->Count(); ++i)
    {
        Ref<ConfigsData::TxtRuneSkill> row = runeSkill->Get(i);
        if (row.Get() == nullptr || row->lv != 1)
            continue;
        // A target other than kRuneLeftSide puts the rune on the right.
        const bool left = row->target == kRuneLeftSide;
        Ref<GameObject> cellGo = AddUnder(ObjectOf(left ? left_slotGrid : right_slotGrid), go_slot);
        // Scripts of the new cell may have destroyed the screen. Its lists are then null, so the
        // loop has to end here rather than go on to the next row.
        if (!Object::op_Implicit(self))
            return;
        Ref<UIRuneSlot> cell = Object::op_Implicit(cellGo) ? cellGo->GetComponent<UIRuneSlot>() : nullptr;
        if (!Object::op_Implicit(cell))
        {
            LogLine("UIRune: no board cell for rune " + std::to_string(row->runeId));
            continue;
        }
        // slotList holds the objects OnClear destroys, slotStList their components.
        slotList->Add(cellGo);
        cell->localRune = row;
        cell->Init();
        slotStList->Add(cell);
        if (level < row->openLv)
        {
            // Only the first locked row in slot order is marked, counted over both sides together.
            if (nextUnmarked)
            {
                cell->isNextOpen = true;
                // Init picks the icon and the lock by isNextOpen, so the cell drawn a moment ago
                // has to be drawn again.
                cell->Init();
                nextUnmarked = false;
            }
            continue;
        }
        Ref<GameObject> cardGo = AddUnder(left ? go_left_runePos : go_right_runePos, go_rune);
        if (!Object::op_Implicit(self))
            return;
        Ref<UIRuneCard> card = Object::op_Implicit(cardGo) ? cardGo->GetComponent<UIRuneCard>() : nullptr;
        // The cell is tested a second time, since adding the card may have run scripts as well.
        if (!Object::op_Implicit(card) || !Object::op_Implicit(cell))
            continue;
        runeList->Add(cardGo);
        card->add_eventClick(click);
        // The cell's transform is kept, not its position: the grids move the cells only after this
        // loop, and the card reads the place when it flies home.
        card->startPos = cell->get_transform();
        card->localRune = row;
        card->Init();
        runeCard->Add(card);
    }
    // The cells are laid out by their grids, as the cards are by SetRunePos; a card's home is its
    // cell's place.
    for (Ref<uikit::UIGrid> grid : {left_slotGrid, right_slotGrid})
        if (Object::op_Implicit(grid))
            grid->Reposition();
}

// Works in two passes. The first lays out all cards on the board, each side counted for itself;
// the second moves the cards named in the stored layout to their battle slots. A moved card leaves
// its place on the board empty, as the others do not close up.
void UIRune::SetRunePos()
{
    uint32_t onLeft = 0, onRight = 0;
    for (int32_t i = 0; i < runeCard->Count(); ++i)
    {
        Ref<UIRuneCard> card = runeCard->Get(i);
        if (!Object::op_Implicit(card) || card->localRune.Get() == nullptr)
            continue;
        uint32_t& n = card->localRune->target == kRuneLeftSide ? onLeft : onRight;
        // The fifth card of a side has n = 4: column 4 % 3 = 1 and row 4 / 3 = 1, so it lies at x
        // 120, y -115.
        card->get_transform()->set_localPosition(Vector3{float(n % kCardColumns) * kCardWidth, -float(n / kCardColumns) * kCardHeight, 0.0f});
        ++n;
    }
    Ref<RuneList> stored = StoredLayout();
    for (int32_t e = 0; stored.Get() != nullptr && e < stored->Count(); ++e)
    {
        Ref<msg::Rune> entry = stored->Get(e);
        if (entry.Get() == nullptr)
            continue;
        const uint32_t slot = entry->get_Slot();
        // Slots count from 1 and battleSlotList from 0. Slot 0 must be refused here, or the index
        // below would be -1.
        if (slot < 1 || slot > kRuneBattleSlots || slot > uint32_t(battleSlotList->Count()))
        {
            LogLine("UIRune: stored rune " + std::to_string(entry->get_Id()) + " in slot " + std::to_string(slot) + ", which is no battle slot");
            continue;
        }
        Ref<GameObject> battleSlot = battleSlotList->Get(int32_t(slot) - 1);
        if (!Object::op_Implicit(battleSlot))
            continue;
        for (int32_t i = 0; i < runeCard->Count(); ++i)
        {
            Ref<UIRuneCard> card = runeCard->Get(i);
            // A stored rune that has no card, for instance because its level is not reached,
            // matches nothing and its battle slot stays empty.
            if (!Object::op_Implicit(card) || card->localRune.Get() == nullptr || card->localRune->runeId != entry->get_Id())
                continue;
            Ref<ovrinengine::Transform> moved = card->get_transform();
            // World position, because card and battle slot hang under different parents. The card
            // then becomes a sibling of the slot object, not its child.
            moved->set_position(battleSlot->get_transform()->get_position());
            moved->set_parent(battleSlot->get_transform()->get_parent());
            // These two fields are what SendNetwork collects; the position alone would not be
            // saved.
            card->isBattle = true;
            card->slot = slot;
            // The kit's widgets do not notice a new parent by themselves and have to be told.
            uikit::NGUITools::MarkParentAsChanged(card->get_gameObject());
            break;
        }
    }
}

void UIRune::OnEventClick(Ref<ConfigsData::TxtRuneSkill> rune)
{
    SetLabelText(lb_desc, RuneDescText(rune));
}

// Collects the cards in battle and, if the layout is complete and differs from the held one,
// copies it into the held record. It reads the live cards, so it has to run before OnClear.
void UIRune::SendNetwork()
{
    Ref<RuneList> collected = New<RuneList>();
    for (int32_t i = 0; i < runeCard->Count(); ++i)
    {
        Ref<UIRuneCard> card = runeCard->Get(i);
        if (!Object::op_Implicit(card) || !card->isBattle || card->localRune.Get() == nullptr)
            continue;
        // One slot out of range gives up the whole layout, not just this rune.
        if (card->slot < 1 || card->slot > kRuneBattleSlots)
        {
            LogLine("位置不对:" + std::to_string(card->slot));
            return;
        }
        Ref<msg::Rune> entry = New<msg::Rune>();
        entry->set_Slot(card->slot);
        entry->set_Id(card->localRune->runeId);
        collected->Add(entry);
    }
    // A layout is taken only when full. Leaving before the board is built collects nothing, ends
    // here and so keeps the held layout.
    if (collected->Count() != int32_t(kRuneBattleSlots))
    {
        LogLine("符文数量不对!!");
        return;
    }
    // A record without a layout compares equal to any: no slot of both lists differs.
    Ref<RuneList> stored = StoredLayout();
    if (CompareRunes(collected, stored) || stored.Get() == nullptr)
    {
        LogLine("NoChangeRune");
        return;
    }
    CopyRunes(collected, stored);
}

// True means no difference. Entries are matched by slot, so their order does not matter: rune 5 in
// slot 1 and rune 8 in slot 2 equal the same pairs listed the other way round, while rune 9 in
// slot 2 makes it false.
bool UIRune::CompareRunes(Ref<RuneList> collected, Ref<RuneList> stored)
{
    for (int32_t i = 0; collected.Get() != nullptr && i < collected->Count(); ++i)
        for (int32_t j = 0; stored.Get() != nullptr && j < stored->Count(); ++j)
        {
            Ref<msg::Rune> mine = collected->Get(i), held = stored->Get(j);
            if (mine.Get() != nullptr && held.Get() != nullptr && mine->get_Slot() == held->get_Slot() && mine->get_Id() != held->get_Id())
                return false;
        }
    return true;
}

void UIRune::CopyRunes(Ref<RuneList> source, Ref<RuneList> target)
{
    if (source.Get() == nullptr || target.Get() == nullptr)
        return;
    // Cleared before copying, so source and target must be two different lists; with the same list
    // there would be nothing left to copy.
    target->Clear();
    for (int32_t i = 0; i < source->Count(); ++i)
        if (Ref<msg::Rune> entry = source->Get(i); entry.Get() != nullptr)
        {
            // New entries, so that the two lists share no object and a later change to one does
            // not show in the other.
            Ref<msg::Rune> copy = New<msg::Rune>();
            copy->set_Id(entry->get_Id());
            copy->set_Slot(entry->get_Slot());
            target->Add(copy);
        }
}

void UIRune::OnExitBody()
{
    // Keeps a build that is still waiting from starting after the exit.
    mEntered = false;
    SendNetwork();
    OnClear();
}

// Takes the board down and empties its four lists. The lists themselves must exist, so this cannot
// run after OnDestroy has nulled them.
void UIRune::OnClear()
{
    // Removal goes by target and method, so a delegate made anew here matches the one CreatSlot
    // added.
    auto click = UIRuneCard::ClickDelegate::New<&UIRune::OnEventClick>(this);
    for (int32_t i = 0; i < runeCard->Count(); ++i)
        if (Ref<UIRuneCard> card = runeCard->Get(i); Object::op_Implicit(card))
            card->remove_eventClick(click);
    for (int32_t i = 0; i < slotList->Count(); ++i)
        if (Ref<GameObject> go = slotList->Get(i); Object::op_Implicit(go))
            uikit::NGUITools::Destroy(go);
    for (int32_t i = 0; i < runeList->Count(); ++i)
        if (Ref<GameObject> go = runeList->Get(i); Object::op_Implicit(go))
            uikit::NGUITools::Destroy(go);
    slotList->Clear();
    slotStList->Clear();
    runeList->Clear();
    runeCard->Clear();
}

void UIRune::OnDestroy()
{
    UnregisterHeroScreen(this);
    // Another screen may have taken the place in its Awake by now; its entry must stay.
    if (Ref<UIRune> live = instance; live.Get() == this)
        instance = nullptr;
    battleSlotList = nullptr;
    go_slot = nullptr;
    left_slotGrid = nullptr;
    right_slotGrid = nullptr;
    go_rune = nullptr;
    go_left_runePos = nullptr;
    go_right_runePos = nullptr;
    slotList = nullptr;
    slotStList = nullptr;
    runeList = nullptr;
    runeCard = nullptr;
    runeAtlas = nullptr;
    rune_greyAtlas = nullptr;
    runeSkill = nullptr;
    lb_desc = nullptr;
    mAskedRecord = nullptr;
}

// Draws one of three states. Open: coloured icon and the battle part. Next to open: grey icon with
// the ending _h, the level and no lock. Locked further on: the level and the lock. The test is
// strict, so at level 10 a rune with openLv 10 is open and one with 15 shows 15级. It may run again
// whenever isNextOpen changes.
void UIRuneSlot::Init()
{
    Ref<ConfigsData::TxtRuneSkill> row = localRune;
    if (row.Get() == nullptr)
        return;
    const bool locked = PlayerLevel() < row->openLv;
    const std::string icon = Utf8Of(row->icon);
    SetLabelText(lb_openLv, locked ? std::to_string(row->openLv) + "级" : std::string());
    ShowPart(go_battle, !locked);
    if (Object::op_Implicit(sp_lock))
        sp_lock->get_gameObject()->SetActive(locked && !isNextOpen);
    if (!locked)
        ShowRuneIcon(sp_runeSlot, ScreenAtlas(false), icon);
    else if (isNextOpen)
        ShowRuneIcon(sp_runeSlot, ScreenAtlas(true), icon + "_h");
    else if (Object::op_Implicit(sp_runeSlot))
    {
        if (Ref<uikit::UIAtlas> grey = ScreenAtlas(true); Object::op_Implicit(grey))
            sp_runeSlot->set_atlas(grey);
        sp_runeSlot->set_spriteName(String::New(""));
    }
}
}
