// The formation, dungeon, chapter and section answers: formation positions, the dungeon progress
// with its chapters and sections kept in id order, and the start of a section's battle. An answer
// before the state it merges into is logged and skipped.

#include "Game/Net/Answers/Answers.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/SetAllFormation.tav.h"
#include "Game/Msg/Classes/StartDungeon.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Equipment/UIIntesify.tav.h"
#include "Game/UI/Equipment/UIJewelInlay.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Team/UITeamFormat.tav.h"
#include "Game/UI/Team/UITeamInfo.tav.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;

constexpr int32_t kChapterWar = 1;
constexpr int32_t kBackToDungeon = 1;
constexpr int32_t kStaminaPurchase = 1;
// The hard chapters are told apart by id alone: in OnChapter a newly added chapter 200 leaves
// openHardFB as it is, while 201 sets it.
constexpr uint32_t kFirstHardChapter = 201;
// Compared with LastRequest() in EquipmentChanged, so that an equipment answer counts as an
// intensify result only when that was the request last sent.
constexpr int32_t kEquiptIntensifyId = 40;

using gamebattle::CHeroData;
using gamebattle::SlotProperty;

// Serves both as the sort key and as the identity test in OnSection, so the order of the list and
// the lookup go by the same id.
uint32_t SectionKey(Ref<msg::Section> section)
{
    return section->get_SectionId();
}

uint32_t ChapterKey(Ref<msg::Chapter> chapter)
{
    return chapter->get_ChapterId();
}

// The hero team's formation positions, made empty where missing.
ListOf<msg::FormatSlot> FormationSlots(Ref<msg::HeroTeam> team)
{
    // The formation has to exist before the next statement, which reads a slot list out of it.
    // OnSetAllFormation also counts on this side effect.
    if (team->get_Formation().Get() == nullptr)
        team->set_Formation(New<msg::Formation>());
    return ListOrEmpty<msg::FormatSlot>(Ref<msg::Formation>(team->get_Formation()), &msg::Formation::get_Slot,
                                        &msg::Formation::set_Slot);
}

// The dungeon progress's lists, made empty where missing.
ListOf<msg::Chapter> Chapters(Ref<msg::DungeonData> dungeon)
{
    return ListOrEmpty<msg::Chapter>(dungeon, &msg::DungeonData::get_Chapters, &msg::DungeonData::set_Chapters);
}

ListOf<msg::Section> Sections(Ref<msg::DungeonData> dungeon)
{
    return ListOrEmpty<msg::Section>(dungeon, &msg::DungeonData::get_Sections, &msg::DungeonData::set_Sections);
}

// The first position of the list with the selected position's slot (and, when asked, equipment).
Ref<msg::EqSlot> SelectedIn(ListOf<msg::EqSlot> positions, Ref<msg::EqSlot> selected, bool withEquipment)
{
    // A null selection or a null list ends the loop before its first step, so callers may pass
    // either and get the null result below.
    for (int32_t i = 0; selected.Get() != nullptr && positions.Get() != nullptr && i < positions->Count(); ++i)
    {
        Ref<msg::EqSlot> position = positions->Get(i);
        // With withEquipment set, a position that has the right slot but no equipment is passed
        // over and the search goes on. Without it the first slot match is returned even if its
        // equipment is null, so those callers test get_Eq() themselves.
        if (withEquipment && position->get_Eq().Get() == nullptr)
            continue;
        if (position->get_Slot() == selected->get_Slot())
            return position;
    }
    return Ref<msg::EqSlot>();
}

// Refills the shared attribute tables in CHeroData from the team, the slot properties first and
// then the slot gifts. The gift pass also takes the hero cache.
void SlotAttributes(Ref<msg::HeroTeam> team, bool onlyWithHeroes)
{
    CHeroData::InitSlotProperty(team, CHeroData::slotProperty.Get());
    Ref<corlib::Dictionary<uint32_t, Ref<gamebattle::HeroProperty>>> cache = CHeroData::heros;
    // With onlyWithHeroes an empty hero cache skips the gift pass, as after an equipment change.
    // The jewel answer passes false, and the pass then runs even with no heroes cached.
    if (!onlyWithHeroes || cache->Count() > 0)
        CHeroData::InitSlotGift(team, CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
}

// The equipment views after a slot's equipment changed.
void EquipmentChanged(Ref<msg::HeroTeam> team, ListOf<msg::EqSlot> positions)
{
    Ref<gameui::UIEquiptment> equipment = Instance<gameui::UIEquiptment>();
    // This is the same object the equipment screen holds, not a copy, so set_Eq on it below
    // changes what that screen shows at its next update. Without the screen it is null, and
    // SelectedIn then finds nothing in any of the branches.
    Ref<msg::EqSlot> selected = equipment.Get() != nullptr ? Ref<msg::EqSlot>(equipment->curEqSlot.Get()) : Ref<msg::EqSlot>();
    if (InFront(UI::EQREFINE))
    {
        Ref<gameui::UIEqRefine> refine = Instance<gameui::UIEqRefine>();
        // A found position implies that selected is not null, since SelectedIn returns null
        // otherwise. That is what allows selected->set_Eq without a further check.
        if (Ref<msg::EqSlot> found = SelectedIn(positions, selected, false); found.Get() != nullptr && found->get_Eq().Get() != nullptr)
        {
            Ref<msg::Equiptment> eq = found->get_Eq();
            if (refine.Get() != nullptr)
            {
                // The three refine values are handed over before Init() and before the icons are
                // updated further down.
                refine->UpdateRefine(eq->get_Refine1(), eq->get_Refine2(), eq->get_Refine3());
                refine->Init();
            }
            selected->set_Eq(eq);
        }
        if (equipment.Get() != nullptr)
        {
            equipment->UpdateEqSlot();
            equipment->UpdateRefineIcon();
        }
        if (refine.Get() != nullptr)
            refine->UpdateIcon();
    }
    // Both the intensify screen and the team screen lead here, but the level gain is shown only
    // for an intensify request. After other requests the branch just redraws the equipment slot.
    if (InFront(UI::EQINTENSIFY) || InFront(UI::TEAM))
    {
        Ref<msg::EqSlot> found = SelectedIn(positions, selected, false);
        if (found.Get() != nullptr && found->get_Eq().Get() != nullptr && LastRequest() == kEquiptIntensifyId)
        {
            // The old equipment must be read before set_Eq replaces it, because the gain shown
            // below is the difference between the two.
            Ref<msg::Equiptment> before = selected->get_Eq();
            Ref<msg::Equiptment> after = found->get_Eq();
            selected->set_Eq(after);
            if (auto intensify = Instance<gameui::UIIntesify>(); intensify.Get() != nullptr)
            {
                intensify->SetStartValue(selected);
                intensify->Init();
                // The levels gained: from 12 to 15 gives 3, and with no earlier equipment the old
                // level counts as 0, giving 15. Both sides are cast to signed before the
                // subtraction, so a lower new level would give a negative number and not a huge
                // one.
                intensify->IntesifySucceed(int32_t(after->get_Lv()) - int32_t(before.Get() != nullptr ? before->get_Lv() : 0));
            }
            Log("强化成功");
        }
        if (equipment.Get() != nullptr)
            equipment->UpdateEqSlot();
    }
    if (IsOpen(UI::EQEVOLUTION))
    {
        // Here the position must carry equipment, so the test on found alone is enough.
        if (Ref<msg::EqSlot> found = SelectedIn(positions, selected, true); found.Get() != nullptr && equipment.Get() != nullptr)
        {
            // The screen's current slot becomes the answer's own position object, whereas the
            // refine and intensify branches keep the old object and swap only its equipment.
            equipment->curEqSlot = found.Get();
            equipment->UpEq(found, found->get_Slot());
            if (auto evolution = Instance<gameui::UIEqEvolution>(); evolution.Get() != nullptr)
                evolution->EvolutionSucceed();
        }
        if (equipment.Get() != nullptr)
            equipment->UpdateEqSlot();
        if (auto evolution = Instance<gameui::UIEqEvolution>(); evolution.Get() != nullptr)
            evolution->PlayAnimation();
    }
    // Runs whichever screens are in front, since the attributes depend on the team's equipment and
    // not on what is shown. The caller has stored the new equipment in the team by then.
    SlotAttributes(team, true);
}

// The record returned is the one the dictionary holds, so callers write a field straight through
// the result, as OnTeamData does for the leader, lock and hero. It is never null.
Ref<SlotProperty> SlotOf(uint32_t slot)
{
    Ref<corlib::Dictionary<uint32_t, Ref<SlotProperty>>> slots = CHeroData::slotProperty;
    Ref<SlotProperty> property;
    // A key stored with a null record is treated like a missing key. Set then fills in the record
    // in both cases.
    if (!slots->TryGetValue(slot, &property) || property.Get() == nullptr)
    {
        // A slot the attributes have not seen yet: its record starts empty.
        property = New<SlotProperty>();
        slots->Set(slot, property);
    }
    return property;
}

// Gives 0 for an empty slot (cid 0), for a hero that is not cached and for a cached record without
// its hero, so OnTeamData can add and subtract the result without checks of its own.
uint32_t CapabilityOf(uint32_t cid)
{
    Ref<corlib::Dictionary<uint32_t, Ref<gamebattle::HeroProperty>>> cache = CHeroData::heros;
    Ref<gamebattle::HeroProperty> property;
    // The order matters: each test guards the one after it, and property is looked into only once
    // the lookup has succeeded.
    if (cid == 0 || !cache->TryGetValue(cid, &property) || property.Get() == nullptr || property->hero.Get() == nullptr)
        return 0;
    return Ref<msg::Hero>(property->hero.Get())->get_FightCapability();
}

// Merges a partial answer into the held team. Only the fields whose has flag is set are copied,
// and the others keep their held value, so a field must not be read as changed without its flag.
// Leader, lock, hero and fight capability are written twice, to the team entry and to the slot's
// attribute record, and the two must stay in step.
void OnTeamData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::TeamData> answer = msg::TeamData::Deserialize(body);
    Ref<msg::HeroTeam> team = Held(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()), "ID_TeamData");
    if (team.Get() == nullptr)
        return;
    ListOf<msg::TeamData> entries = ListOrEmpty<msg::TeamData>(team, &msg::HeroTeam::get_Team, &msg::HeroTeam::set_Team);
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<msg::TeamData> entry = entries->Get(i);
        // There is no break after a match, so if several entries share the slot each of them is
        // updated. A slot the team does not have changes no entry, and none is added for it.
        if (entry->get_Slot() != answer->get_Slot())
            continue;
        if (answer->hasEq)
        {
            // Stored before EquipmentChanged, which recomputes the slot attributes from the team
            // and would otherwise work with the old equipment.
            entry->set_Eq(answer->get_Eq());
            Log("curEqSlot");
            EquipmentChanged(team, answer->get_Eq());
        }
        if (answer->hasFightCapability)
        {
            Log("hasFightCapability");
            entry->set_FightCapability(answer->get_FightCapability());
            // The value from the answer is used as it is, not computed here. The attribute record
            // keeps it as a float.
            SlotOf(answer->get_Slot())->fightCapability = float(answer->get_FightCapability());
        }
        if (answer->hasLeader)
        {
            Log("hasLeader");
            SlotOf(answer->get_Slot())->leader = answer->get_Leader();
            entry->set_Leader(answer->get_Leader());
            if (auto screen = OpenScreen<gameui::UITeamManager>(UI::TEAM); screen.Get() != nullptr)
                if (Ref<gameui::UITeamFormat> format = screen->format; format.Get() != nullptr)
                    format->UpdateHeroCard();
            // The pre-battle screen's leader button changes the captain too: its cards' marks
            // would show the old one until the screen was opened again.
            if (Ref<gameui::UIFightReady> ready = gameui::UIFightReady::instance; ovrinengine::Object::op_Implicit(ready))
                if (Ref<gameui::UITeamFormat> format = ready->myFormat; ovrinengine::Object::op_Implicit(format))
                    format->UpdateHeroCard();
        }
        if (answer->hasLock)
        {
            Log("hasLock");
            entry->set_Lock(answer->get_Lock());
            SlotOf(answer->get_Slot())->Lock = answer->get_Lock();
        }
        if (answer->hasHeroId)
        {
            Log("hasHeroId");
            // The former hero has to be remembered before set_HeroId overwrites it, since the
            // animation below starts from that hero's share.
            const uint32_t before = entry->get_HeroId();
            entry->set_HeroId(answer->get_HeroId());
            SlotOf(answer->get_Slot())->heroCid = answer->get_HeroId();
            if (InFront(UI::TEAM))
                if (auto screen = Instance<gameui::UITeamManager>(); screen.Get() != nullptr)
                {
                    // Asked for after the slot's heroCid has changed, so the total is taken with
                    // the new hero in place.
                    const uint32_t total = CHeroData::AllFightCapability();
                    // Counts from the total before the swap to the total after it. With a new
                    // total of 5000, a new hero worth 1200 and an old one worth 900, it runs from
                    // 5000 - 1200 + 900 = 4700 to 5000. If the slot was empty the old share is 0,
                    // and it starts at 3800.
                    screen->Amina_fignt(int32_t(total - CapabilityOf(answer->get_HeroId()) + CapabilityOf(before)), int32_t(total));
                }
        }
        if (answer->hasJewel)
        {
            Log("hasJewel");
            // Gives the jewels to each entry with this slot before the attributes are recomputed,
            // so the recount does not meet an entry that still has the old ones.
            for (int32_t j = 0; j < entries->Count(); ++j)
                if (Ref<msg::TeamData> same = entries->Get(j); same->get_Slot() == answer->get_Slot())
                    same->set_Jewel(answer->get_Jewel());
            SlotAttributes(team, false);
            if (IsOpen(UI::JEWEL))
            {
                if (auto screen = Instance<gameui::UITeamManager>(); screen.Get() != nullptr)
                    screen->UpdateCurTeamDate();
                if (auto jewel = Instance<gameui::UIJewelInlay>(); jewel.Get() != nullptr)
                    jewel->Init();
            }
        }
    }
    // After the loop, so the team screen is rebuilt once per answer, with all the changed fields
    // already in place.
    if (auto screen = OpenScreen<gameui::UITeamManager>(UI::TEAM); screen.Get() != nullptr)
    {
        screen->Init();
        if (auto info = Instance<gameui::UITeamInfo>(); info.Get() != nullptr)
            info->Init();
    }
    if (auto screen = OpenScreen<gameui::UIMainMessage>(UI::MAIN); screen.Get() != nullptr)
        screen->SetTeamSign();
}

void OnFormatSlot(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::FormatSlot> answer = msg::FormatSlot::Deserialize(body);
    Log("ID_FormatSlot");
    Ref<msg::HeroTeam> team = Held(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()), "ID_FormatSlot");
    if (team.Get() == nullptr)
        return;
    // Only an existing position is changed. An answer for a slot that is not in the formation
    // finds no match and is dropped, not added.
    ListOf<msg::FormatSlot> slots = FormationSlots(team);
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        Ref<msg::FormatSlot> slot = slots->Get(i);
        if (slot->get_Slot() != answer->get_Slot())
            continue;
        slot->set_Id(answer->get_Id());
        // The formation view is rebuilt only while its ui_cur object is active. The null tests
        // come first, as ui_cur is reached through format.
        if (auto screen = OpenScreen<gameui::UITeamManager>(UI::TEAM); screen.Get() != nullptr)
            if (Ref<gameui::UITeamFormat> format = screen->format;
                ovrinengine::Object::op_Implicit(format) && ovrinengine::Object::op_Implicit(format->ui_cur) &&
                format->ui_cur->get_activeSelf())
                format->Init();
    }
}

void OnSetAllFormation(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::SetAllFormation> answer = msg::SetAllFormation::Deserialize(body);
    Ref<msg::HeroTeam> team = Held(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get()), "ID_SetAllFormation");
    if (team.Get() == nullptr)
        return;
    // Called for its side effect: it creates the formation if the team has none, so that
    // get_Formation() in the last statement is not null. The list it returns is not needed.
    FormationSlots(team);
    ListOf<msg::FormatSlot> slots = answer->get_Format();
    // The whole list is replaced, unlike in OnFormatSlot, which changes one position. An answer
    // without positions stores an empty list, so that the held list is not left null.
    team->get_Formation()->set_Slot(slots.Get() != nullptr ? slots : New<corlib::List<Ref<msg::FormatSlot>>>());
}

// The rune screen's tutorial step waits on a reached section: asked again after each update.
void CheckRuneGuide()
{
    if (Ref<gameui::UIGuide> guide = Instance<gameui::UIGuide>(); guide.Get() != nullptr)
        guide->CheckID3018();
}

void OnDungeonData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::DungeonData> dungeon = msg::DungeonData::Deserialize(body);
    // Sorting goes through Sections() and Chapters(), which also create a missing list. The
    // Count() logged below depends on that when the answer has no sections. Both sorts are done
    // before the record becomes the held one.
    SortBy<msg::Section>(Sections(dungeon), SectionKey);
    SortBy<msg::Chapter>(Chapters(dungeon), ChapterKey);
    UIGlobal::dungeronData = dungeon;
    Log("ID_DungeonData");
    Log(std::to_string(dungeon->get_Sections()->Count()));
    CheckRuneGuide();
}

void OnStartDungeon(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::StartDungeon> start = msg::StartDungeon::Deserialize(body);
    Log(std::to_string(start->get_Section()));
    // Only 0 starts the battle. 1 (no dungeon attempts left) is just logged, 2 (not enough
    // stamina) opens the purchase box, and 3 (bag full) is logged and shown as a tip. Other values
    // do nothing.
    switch (start->get_Result())
    {
    case 0:
        EnterBattle(kChapterWar, kBackToDungeon);
        break;
    case 1: Log("副本次数不够"); break;
    case 2:
        if (auto box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
            box->CommonBuy(kStaminaPurchase);
        Log("体力不够");
        break;
    case 3:
        Log("包裹满了");
        Tip("包裹满了");
        break;
    default: break;
    }
}

void OnChapter(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_Chapter");
    Ref<msg::Chapter> chapter = msg::Chapter::Deserialize(body);
    Ref<msg::DungeonData> dungeon = Held(Ref<msg::DungeonData>(UIGlobal::dungeronData.Get()), "ID_Chapter");
    if (dungeon.Get() == nullptr)
        return;
    ListOf<msg::Chapter> chapters = Chapters(dungeon);
    int32_t found = -1;
    // The found < 0 test ends the search at the first match, and -1 is left to mean that the
    // chapter is new.
    for (int32_t i = 0; i < chapters->Count() && found < 0; ++i)
        if (ChapterKey(chapters->Get(i)) == chapter->get_ChapterId())
            found = i;
    // The replacement has the same id as the entry it takes over, so the list stays in order
    // without another sort.
    if (found >= 0)
        chapters->Set(found, chapter);
    else
    {
        // Added at the end and then sorted into place: with chapters 1, 2, 3 and 201 held, a new
        // chapter 4 ends up between 3 and 201.
        chapters->Add(chapter);
        SortBy<msg::Chapter>(chapters, ChapterKey);
        gameui::UIQuickEnter::enterSction = false;
        if (chapter->get_ChapterId() >= kFirstHardChapter)
            UIGlobal::openHardFB = true;
    }
    if (auto screen = OpenScreen<gameui::UIDungeonManager>(UI::DUNGEON); screen.Get() != nullptr)
    {
        screen->UpdateCurChapter();
        screen->updateChapters();
    }
    if (auto screen = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); screen.Get() != nullptr)
    {
        screen->UpdateChapter();
        screen->ShowBox();
        // The rewards are redrawn only while their panel is showing, so that an update does not
        // bring up a closed panel.
        if (Ref<ovrinengine::GameObject> panel = screen->ui_getReward; ovrinengine::Object::op_Implicit(panel) && panel->get_activeSelf())
            screen->ShowRewards();
    }
    if (auto screen = OpenScreen<gameui::UIMainMessage>(UI::MAIN); screen.Get() != nullptr)
        screen->SetDungeonBoxSign();
    CheckRuneGuide();
}

void OnSection(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ID_Section");
    Ref<msg::Section> section = msg::Section::Deserialize(body);
    Ref<msg::DungeonData> dungeon = Held(Ref<msg::DungeonData>(UIGlobal::dungeronData.Get()), "ID_Section");
    if (dungeon.Get() == nullptr)
        return;
    ListOf<msg::Section> sections = Sections(dungeon);
    int32_t found = -1;
    for (int32_t i = 0; i < sections->Count() && found < 0; ++i)
        if (SectionKey(sections->Get(i)) == section->get_SectionId())
            found = i;
    if (found >= 0)
    {
        // As with chapters, the id is unchanged and no sort is needed.
        sections->Set(found, section);
        if (auto screen = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); screen.Get() != nullptr)
            screen->UpdateUISectionMsg(section);
        if (auto screen = OpenScreen<gameui::UIFightReady>(UI::FIGHTREADY); screen.Get() != nullptr)
        {
            // The list no longer holds the former section object, so the pre-battle screen is
            // given the new one before its labels are redrawn.
            screen->curSection = section.Get();
            screen->UpdateLabel();
        }
        // newSection follows the latest section answer: an update of a known section clears it,
        // and a section not held before sets it below.
        UIGlobal::newSection = nullptr;
    }
    else
    {
        sections->Add(section);
        // Refers to the same object that was just added. The sort after it moves the entry within
        // the list but does not affect this reference.
        UIGlobal::newSection = section.Get();
        SortBy<msg::Section>(sections, SectionKey);
    }
    // For both new and updated sections: a sweep view that is visible is set up again, and the
    // pre-battle labels follow it.
    if (auto sweep = Instance<gameui::UIDungeonMop_Up>();
        ovrinengine::Object::op_Implicit(sweep) && sweep->get_gameObject()->get_activeInHierarchy())
    {
        sweep->Init();
        if (auto ready = Instance<gameui::UIFightReady>(); ready.Get() != nullptr)
            ready->UpdateLabel();
    }
    CheckRuneGuide();
}

// Pairs each message id with its handler. A new handler is reached only through an entry here.
constexpr Answer kFormationAnswers[] = {{39, OnTeamData}, {42, OnFormatSlot}, {44, OnDungeonData}, {45, OnStartDungeon},
                                        {51, OnChapter},    {52, OnSection},     {57, OnSetAllFormation}};
}

std::span<const Answer> FormationAnswers()
{
    // The span does not own the entries. It stays valid because the table is a namespace constant
    // that lives as long as the program.
    return kFormationAnswers;
}
}
