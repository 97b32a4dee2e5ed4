/*
 * Draws one dungeon chapter: the list of the player's sections in it, the star totals, three
 * reward boxes and the rune it opens. OnEnterBody uses a pending curSection to find the chapter
 * and mark that entry, and otherwise draws curChapter. Both ways lead to Init(chapter), which
 * stores curChapter first, because the list, the boxes and the reward checks read it from there.
 * Each list entry is a UISectionMsg, filled from its table row by SetLocalInfo and then from the
 * player's section by Init. The Update methods swap in newer player data while the screen is open.
 */
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/Dungeon/DungeonParts.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Hero/UIModelManager.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

#include <set>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector2;
using ovrinengine::Vector3;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
using namespace dungeon;

namespace
{
constexpr uint32_t kGuideStep3022 = 3022;
// The list scrolls once the tutorial's entry lies below this local y.
constexpr float kGuideListTop = -375.0f;
constexpr const char* kOpenedBox[] = {"ui_fbzml_mbx_dk", "ui_fbzml_ybx_dk", "ui_fbzml_jbx_dk"};
// Both sprite arrays are indexed by box number minus one and must keep the same order.
constexpr const char* kClosedBox[] = {"ui_fbzml_mbx_gb", "ui_fbzml_ybx_gb", "ui_fbzml_jbx_gb"};

// A box as the chapter table gives it: the id of its reward and the stars it asks for. A rewards
// value of 0 means the chapter has no such box, and ShowBox then hides its button.
struct Box
{
    uint32_t rewards, demand;
};

// Box k (1..3) of the chapter's row; none for a chapter the table lacks.
Box BoxOf(Ref<msg::Chapter> chapter, uint32_t k)
{
    Ref<ConfigsData::FB_Chapter> row = chapter.Get() != nullptr ? ChapterRow(chapter->get_ChapterId()) : nullptr;
    if (row.Get() == nullptr || k < 1 || k > 3)
        return {0, 0};
    // The table's 10, 20 and 30 columns stand for boxes 1, 2 and 3; the stars needed come from the
    // demand columns, not from those names.
    const Box boxes[] = {{row->rewards10, row->demand10}, {row->rewards20, row->demand20}, {row->rewards30, row->demand30}};
    return boxes[k - 1];
}

// The chapter's Reward is a bit set with box k at bit k - 1: a value of 5 (binary 101) means boxes
// 1 and 3 are opened and box 2 is not. k has to be at least 1, or the shift count would wrap
// around.
bool BoxOpened(Ref<msg::Chapter> chapter, uint32_t k)
{
    return chapter.Get() != nullptr && (chapter->get_Reward() >> (k - 1) & 1u) != 0;
}

void ScrollList(Ref<uikit::UIPanel> panel, float y, float clipY)
{
    if (!Object::op_Implicit(panel))
        return;
    panel->get_transform()->set_localPosition(Vector3{0.0f, y, 0.0f});
    panel->set_clipOffset(Vector2{0.0f, clipY});
}

bool GuidePending(uint32_t step)
{
    Ref<corlib::List<uint32_t>> steps = UIGlobal::UIGuideId;
    return steps.Get() != nullptr && steps->Contains(step);
}
}

// Registers the screen with the UI manager; OnDestroy undoes both this and the instance slot.
void UIDungeonSection::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIDungeonSection::StartBody()
{
    // The base start wires bt_exit to leaving the screen.
    UIBase::StartBody();
    HookClick(bt_task, EventDelegate::Callback::New<&UIDungeonSection::OnTask>(this));
    HookClick(bt_team, EventDelegate::Callback::New<&UIDungeonSection::OnTeam>(this));
    // The three boxes share ShowRewards, which finds the pressed one through UIButton::current.
    for (Ref<uikit::UIButton> box : {Ref<uikit::UIButton>(bt_box1), Ref<uikit::UIButton>(bt_box2), Ref<uikit::UIButton>(bt_box3)})
        HookClick(box, EventDelegate::Callback::New<&UIDungeonSection::ShowRewards>(this));
    HookClick(bt_exitReward, EventDelegate::Callback::New<&UIDungeonSection::OnExitReward>(this));
    HookClick(bt_getReward, EventDelegate::Callback::New<&UIDungeonSection::OnGetReward>(this));
}

// A section set beforehand wins over the chapter. Init(section) clears curSection on its way out,
// so the next entry falls back to curChapter unless a section is set again.
void UIDungeonSection::OnEnterBody()
{
    if (Ref<msg::Section> section = curSection; section.Get() != nullptr)
        Init(section);
    else
        Init(Ref<msg::Chapter>(curChapter));
}

void UIDungeonSection::Init(Ref<msg::Chapter> chapter)
{
    // Has to come first: CreatedSectionMsg, ShowBox and CanGetReward take the chapter from this
    // field, not from the parameter.
    curChapter = chapter;
    UpdatePower();
    ScrollList(sectionPanel, 0.0f, 0.0f);
    // Must run before ShowBox and SearchRune, because it calls Del, which hides the boxes and the
    // rune that those two then show again.
    CreatedSectionMsg();
    if (!Object::op_Implicit(this))
        return;
    // Without a chapter the id is 0, and the steps below still run with it.
    const uint32_t chapterId = chapter.Get() != nullptr ? chapter->get_ChapterId() : 0;
    if (Ref<ConfigsData::FB_Chapter> row = ChapterRow(chapterId); row.Get() != nullptr)
        SetLabelText(lb_chapterName, row->name);
    if (Object::op_Implicit(tex_nimiMap))
        tex_nimiMap->set_mainTexture(UIMethod::SearchChapterMiniMapTexture(chapterId));
    SetTeamSign();
    SetTaskSign();
    ShowBox();
    SetLabelText(lb_allScores, Decimal(UIMethod::ChapterAllScores(chapterId)));
    SetLabelText(lb_curScores, Decimal(UIMethod::CurChapterAllScore(chapterId)));
    SearchRune(chapter);
    if (GuidePending(kGuideStep3022))
        if (Ref<UIGuide> guide = UIGuide::instance; guide.Get() != nullptr)
            guide->CheckID3022(chapter);
}

// Finds the section's chapter through the table, draws that chapter and then hangs the guide mark
// on the section's entry. If the player does not have the chapter, nothing is drawn and the
// request is dropped.
void UIDungeonSection::Init(Ref<msg::Section> section)
{
    if (Ref<UIModelManager> models = UIModelManager::instance; Object::op_Implicit(models))
        models->Hide();
    Ref<ConfigsData::FB_Section> row = section.Get() != nullptr ? SectionRow(section->get_SectionId()) : nullptr;
    Ref<msg::Chapter> chapter = row.Get() != nullptr ? PlayerChapter(row->id_Chapter) : nullptr;
    if (chapter.Get() == nullptr)
    {
        Log("此section没开通");
        curSection = nullptr;
        return;
    }
    Init(chapter);
    // Drawing the chapter can run scripts that destroy this screen, so it is checked before the
    // list is touched on each round.
    for (int32_t i = 0; Object::op_Implicit(this) && i < sectionMsgList->Count(); ++i)
    {
        Ref<UISectionMsg> entry = sectionMsgList->Get(i);
        Ref<msg::Section> shown = Object::op_Implicit(entry) ? Ref<msg::Section>(entry->section) : nullptr;
        if (shown.Get() == nullptr || shown->get_SectionId() != section->get_SectionId() || !Object::op_Implicit(go_guide))
            continue;
        uikit::NGUITools::AddChild(entry->get_gameObject(), go_guide);
        if (!Object::op_Implicit(this))
            return;
        guideSectionMsg = entry;
        // SetGuidePanel is started by name 0.4 seconds later and finds the entry in
        // guideSectionMsg, so that field must be set by then and the string must match the
        // method's name.
        Invoke(u"SetGuidePanel"_managed, 0.4f);
    }
    // The section is used up, so entering the screen again will not jump to it a second time.
    curSection = nullptr;
}

// Undoes the entry: the list is torn down and the models that Init(section) hid are shown again.
void UIDungeonSection::OnExitBody()
{
    Del();
    if (Ref<UIModelManager> models = UIModelManager::instance; Object::op_Implicit(models))
        models->Show();
}

void UIDungeonSection::UpdatePower()
{
    RecordCall("UIDungeonSection.UpdatePower");
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    SetLabelText(lb_power, Decimal(player.Get() != nullptr ? player->get_Power() : 0));
}

void UIDungeonSection::SetTeamSign()
{
    RecordCall("UIDungeonSection.SetTeamSign");
    ShowPart(go_teamIcon, UIMethod::TeamSign());
}

void UIDungeonSection::SetTaskSign()
{
    RecordCall("UIDungeonSection.SetTaskSign");
    ShowPart(go_taskIcon, UIMethod::HasTask());
}

// Redraws the three boxes from curChapter: the sprite tells opened from closed, and the animation
// marks a box that can be claimed now. Call it again after the stars or the opened bits change.
void UIDungeonSection::ShowBox()
{
    RecordCall("UIDungeonSection.ShowBox");
    Ref<msg::Chapter> chapter = curChapter;
    const Ref<uikit::UISprite> sprites[] = {sp_box1, sp_box2, sp_box3};
    const Ref<uikit::UIButton> boxes[] = {bt_box1, bt_box2, bt_box3};
    const Ref<GameObject> anims[] = {go_box1Anim, go_box2Anim, go_box3Anim};
    const Ref<uikit::UILabel> needs[] = {lb_needScore1, lb_needScore2, lb_needScore3};
    for (uint32_t k = 1; k <= 3; ++k)
    {
        if (Object::op_Implicit(sprites[k - 1]))
            sprites[k - 1]->set_spriteName(String::New(BoxOpened(chapter, k) ? kOpenedBox[k - 1] : kClosedBox[k - 1]));
        const Box box = BoxOf(chapter, k);
        ShowButton(boxes[k - 1], box.rewards != 0);
        // Asked only for boxes that exist, since a missing box has a demand of 0, which any star
        // count would meet.
        if (box.rewards != 0)
            ShowPart(anims[k - 1], CanGetReward(int32_t(k)));
        SetLabelText(needs[k - 1], Decimal(box.demand));
    }
}

// True if box k is still closed and the chapter's stars reach its demand: with a demand of 10, 9
// stars fail and 10 pass. The range of k is checked before BoxOpened, which shifts by k - 1.
bool UIDungeonSection::CanGetReward(int32_t k)
{
    Ref<msg::Chapter> chapter = curChapter;
    if (chapter.Get() == nullptr || k < 1 || k > 3 || BoxOpened(chapter, uint32_t(k)))
        return false;
    const int32_t stars = UIMethod::CurChapterAllScore(chapter->get_ChapterId());
    // The sign is tested before the cast, because -1 as an unsigned number would be 4294967295 and
    // meet every demand.
    return stars >= 0 && uint32_t(stars) >= BoxOf(chapter, uint32_t(k)).demand;
}

// Fills and opens the reward panel for the box that was pressed. boxIndex and needScore stay set
// afterwards, and OnGetReward relies on boxIndex to name the box in its request.
void UIDungeonSection::ShowRewards()
{
    RecordCall("UIDungeonSection.ShowRewards");
    // Removes the rows of the box viewed before; without this the new rewards would be added after
    // them.
    OnExitReward();
    Ref<uikit::UIButton> clicked = uikit::UIButton::current;
    const Ref<uikit::UIButton> boxes[] = {bt_box1, bt_box2, bt_box3};
    for (uint32_t k = 1; k <= 3; ++k)
        if (clicked.Get() != nullptr && clicked.Get() == boxes[k - 1].Get())
        {
            boxIndex = k;
            needScore = BoxOf(curChapter, k).demand;
        }
    SetLabelText(lb_desc, String::New(("[ff9000]达到[-][00ff66]" + std::to_string(needScore) + "星[-][ff9000]可领取[-]").c_str()));
    // The claim button is tied to the same test as the box animation, so an opened box or one
    // short of stars can be looked at but not claimed.
    EnableButton(bt_getReward, CanGetReward(int32_t(boxIndex)));
    ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(BoxOf(curChapter, boxIndex).rewards, UIMethod::RewardType::OTHER);
    for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
    {
        Ref<ConfigsData::TxtReward> reward = rewards->Get(i);
        bool alive = true;
        // The helper reports through alive whether this screen survived adding the row; after a
        // false no member may be touched.
        Ref<UIDropItem> item = AddGridRow<UIDropItem>(this, rewardGrid, go_rewardItem, rewardItems, alive);
        if (!alive)
            return;
        if (item.Get() == nullptr || reward.Get() == nullptr)
            continue;
        // The id and count are set before Init so that it can draw them.
        item->itemId = reward->itemId;
        item->itemNum = reward->num;
        item->Init();
        if (!Object::op_Implicit(this))
            return;
    }
    // The layout is done once, after all rows are in, and before the panel is shown.
    if (Object::op_Implicit(rewardGrid))
        rewardGrid->Reposition();
    ShowPart(ui_getReward, true);
}

// Destroys the reward rows; hiding the panel is not done here.
void UIDungeonSection::OnExitReward()
{
    DestroyGridRows(rewardItems);
}

// Sends the chapter id with the box number from 1 to 3. Nothing on screen changes here, so the box
// looks closed until newer chapter data is stored and ShowBox runs.
void UIDungeonSection::OnGetReward()
{
    Log("OnGetReward " + std::to_string(boxIndex));
    Ref<msg::Chapter> chapter = curChapter;
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr && chapter.Get() != nullptr)
        send->SEND_CG_REQ_CHAPTER_BOX_REWARD(chapter->get_ChapterId(), boxIndex);
}

void UIDungeonSection::OnTask()
{
    StartCoroutine(UIQuickEnter::EnterTask(0.02f));
}

void UIDungeonSection::OnTeam()
{
    StartCoroutine(UIQuickEnter::EnterTeam(0.02f));
}

// Gives the matching entry the newer section and redraws its stars and remaining tries. The name,
// cost and icon come from the table and are not touched; a section that is not in the list changes
// nothing.
void UIDungeonSection::UpdateUISectionMsg(Ref<msg::Section> section)
{
    RecordCall(CallText("UIDungeonSection.UpdateUISectionMsg", {ArgText(section)}));
    if (section.Get() == nullptr)
        return;
    for (int32_t i = 0; sectionMsgList.Get() != nullptr && i < sectionMsgList->Count(); ++i)
        if (Ref<UISectionMsg> entry = sectionMsgList->Get(i); Object::op_Implicit(entry))
            if (Ref<msg::Section> shown = entry->section; shown.Get() != nullptr && shown->get_SectionId() == section->get_SectionId())
            {
                entry->section = section;
                entry->Init();
                if (!Object::op_Implicit(this))
                    return;
            }
}

// Replaces the held chapter with the player's current one of the same id, and keeps the old one if
// there is none. It redraws nothing: the boxes show the new state after the next ShowBox.
void UIDungeonSection::UpdateChapter()
{
    RecordCall("UIDungeonSection.UpdateChapter");
    if (Ref<msg::Chapter> shown = curChapter; shown.Get() != nullptr)
        if (Ref<msg::Chapter> now = PlayerChapter(shown->get_ChapterId()); now.Get() != nullptr)
            curChapter = now;
}

// Shows the rune of the first table row whose section belongs to this chapter; later matches are
// ignored, and without a match the rune part is hidden.
void UIDungeonSection::SearchRune(Ref<msg::Chapter> chapter)
{
    const uint32_t chapterId = chapter.Get() != nullptr ? chapter->get_ChapterId() : 0;
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_openRune.Get()))
    {
        Ref<ConfigsData::TxtOpenRune> opening = gamedata::TableRowOf(ConfigsData::cfg_openRune.Get(), id);
        Ref<ConfigsData::FB_Section> row = opening.Get() != nullptr ? SectionRow(opening->sectionId) : nullptr;
        if (row.Get() == nullptr || row->id_Chapter != chapterId)
            continue;
        ShowPart(go_rune, true);
        Ref<ConfigsData::TxtRuneSkill> rune = gamedata::TableRowOf(ConfigsData::cfg_runeSkill.Get(), opening->runeId);
        if (Object::op_Implicit(sp_rune) && rune.Get() != nullptr)
            sp_rune->set_spriteName(rune->icon);
        return;
    }
    ShowPart(go_rune, false);
}

// Runs after the delay set in Init(section). The marked entry may have been destroyed in the
// meantime, which is why it is checked first.
void UIDungeonSection::SetGuidePanel()
{
    Ref<UISectionMsg> entry = guideSectionMsg;
    if (!Object::op_Implicit(entry))
        return;
    // An entry at the list's top line or above is already in view.
    const float y = entry->get_transform()->get_localPosition().y;
    if (y >= kGuideListTop)
        return;
    // This is how far the entry lies below the line: at y = -575 it is -375 + 575 = 200, and the
    // panel is raised by that much.
    const float scrolled = kGuideListTop - y;
    ScrollList(sectionPanel, scrolled, scrolled - kGuideListTop);
}

// Rebuilds the list in two passes: first it collects the player's sections of this chapter, then
// it creates an entry for each. Entries follow the order of the player's data.
void UIDungeonSection::CreatedSectionMsg()
{
    Del();
    Ref<msg::Chapter> chapter = curChapter;
    const uint32_t chapterId = chapter.Get() != nullptr ? chapter->get_ChapterId() : 0;
    // Taken before building: an entry's set-up may run scripts that change the player's data.
    auto shown = tavrec::vm::New<corlib::List<Ref<msg::Section>>>();
    // The player's own sections are walked rather than the table, so a section the player does not
    // have yet gets no entry.
    ListOf<msg::Section> sections = PlayerSections();
    for (int32_t i = 0; sections.Get() != nullptr && i < sections->Count(); ++i)
        if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr)
        {
            Ref<ConfigsData::FB_Section> row = SectionRow(section->get_SectionId());
            if (row.Get() != nullptr && row->id_Chapter == chapterId)
                shown->Add(section);
            else if (row.Get() == nullptr)
            {
                // A section the table lacks belongs to no chapter: shown nowhere, logged once.
                static std::set<uint32_t> logged;
                if (logged.insert(section->get_SectionId()).second)
                    LogError("UIDungeonSection: section " + std::to_string(section->get_SectionId()) + " is not in the section table");
            }
        }
    for (int32_t i = 0; i < shown->Count(); ++i)
    {
        Ref<msg::Section> section = shown->Get(i);
        if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_section))
            break;
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_section);
        if (!Object::op_Implicit(this) || !Object::op_Implicit(go))
            return;
        go->SetActive(true);
        // Every created object is recorded here, even one without a UISectionMsg, so that Del
        // destroys them all; sectionMsgList holds just the usable entries.
        sectionGoList->Add(go);
        Ref<UISectionMsg> entry = go->GetComponent<UISectionMsg>();
        if (!Object::op_Implicit(entry))
            continue;
        sectionMsgList->Add(entry);
        entry->section = section;
        // Both the section and its table row must be in place before the two calls below.
        // SetLocalInfo goes first because it turns the button off, and Init turns it on again.
        entry->localSection = SectionRow(section->get_SectionId());
        entry->SetLocalInfo();
        if (Object::op_Implicit(entry))
            entry->Init();
        if (!Object::op_Implicit(this))
            return;
    }
    // Reached when the loop ends without the screen being lost, so the grid lays out the full set
    // in one go.
    if (Object::op_Implicit(grid))
        grid->Reposition();
}

// Clears what belongs to the chapter on show. The entry list is emptied along with the objects,
// since its references would otherwise point at destroyed entries.
void UIDungeonSection::Del()
{
    DestroyGridRows(sectionGoList);
    if (sectionMsgList.Get() != nullptr)
        sectionMsgList->Clear();
    ShowPart(go_rune, false);
    ShowButton(bt_box1, false);
    ShowButton(bt_box2, false);
    ShowButton(bt_box3, false);
}

void UIDungeonSection::ShowInfo()
{
}

void UIDungeonSection::SetNull()
{
    lb_chapterName = lb_power = lb_allScores = lb_curScores = lb_desc = nullptr;
    lb_needScore1 = lb_needScore2 = lb_needScore3 = nullptr;
    tex_nimiMap = nullptr;
    go_guide = go_teamIcon = go_taskIcon = go_section = go_rewardItem = go_rune = ui_getReward = nullptr;
    go_box1Anim = go_box2Anim = go_box3Anim = nullptr;
    bt_team = bt_task = bt_box1 = bt_box2 = bt_box3 = bt_getReward = bt_exitReward = nullptr;
    sp_box1 = sp_box2 = sp_box3 = sp_rune = nullptr;
    grid = rewardGrid = nullptr;
    curSection = nullptr;
    curChapter = nullptr;
    sectionPanel = nullptr;
    guideSectionMsg = nullptr;
}

void UIDungeonSection::OnDestroy()
{
    // The manager may already be gone when this screen is destroyed, and then there is nothing to
    // unregister from.
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        UnRegisterSelf();
    if (Ref<UIDungeonSection> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

// Fills in what the table knows: name, stamina cost and the icon of the enemy leader. The button
// stays off until Init has drawn the player's data. The early returns keep the icon as it was.
void UISectionMsg::SetLocalInfo()
{
    Ref<ConfigsData::FB_Section> row = localSection;
    EnableButton(button, false);
    if (row.Get() == nullptr)
        return;
    SetLabelText(lb_name, row->name);
    SetLabelText(lb_vitality, String::New(("所需体力 " + std::to_string(row->power)).c_str()));
    // The icon comes from the last wave the row names.
    uint32_t teamId = 0;
    Ref<corlib::List<uint32_t>> waves = row->MonsterTeam;
    // Looks at three waves at most and skips zeros: 101, 102, 0 gives team 102.
    for (int32_t i = 0; waves.Get() != nullptr && i < waves->Count() && i < 3; ++i)
        if (waves->Get(i) != 0)
            teamId = waves->Get(i);
    Ref<ConfigsData::MonsterTeam> team = gamedata::TableRowOf(ConfigsData::cfg_MonsterTeam.Get(), teamId);
    if (team.Get() == nullptr || team->leader == 0)
        return;
    Ref<corlib::List<Ref<ConfigsData::Team>>> slots = team->team;
    // The leader number counts from 1, so leader 2 is the slot at index 1. A number beyond the
    // slots ends in the error log below instead of an index out of range.
    Ref<ConfigsData::Team> leader = slots.Get() != nullptr && int32_t(team->leader) <= slots->Count() ? slots->Get(int32_t(team->leader) - 1)
                                                                                                        : nullptr;
    if (leader.Get() == nullptr || leader->id == 0)
    {
        LogError("怪物队列ID " + std::to_string(team->id) + " 队长设置有错");
        return;
    }
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    if (!Object::op_Implicit(sp_icon) || !Object::op_Implicit(atlases))
        return;
    // The atlas is set before the sprite name, because the name is looked up in the sprite's
    // atlas.
    sp_icon->set_atlas(atlases->heroAtlas);
    Ref<ConfigsData::Monster> monster = gamedata::TableRowOf(ConfigsData::cfg_Monster.Get(), leader->id);
    StringRef icon = monster.Get() != nullptr ? StringRef(monster->icon) : nullptr;
    const bool held = icon.Get() != nullptr && UIMethod::SearchAtlas(Ref<uikit::UIAtlas>(atlases->heroAtlas), icon);
    // An icon that is missing or not in the hero atlas is replaced by this fixed sprite name, so
    // the entry does not ask for a picture the atlas lacks.
    sp_icon->set_spriteName(held ? icon : StringRef(String::New("item_mon_yezhu_1001")));
}

// Draws the player's side of the entry and makes it clickable. It can be called again whenever
// section is replaced. Two tries left out of three read as 2/3, and missing data shows as 0.
void UISectionMsg::Init()
{
    SetStar();
    Ref<msg::Section> shown = section;
    Ref<ConfigsData::FB_Section> row = localSection;
    SetLabelText(lb_times, String::New(("剩余次数:" + std::to_string(shown.Get() != nullptr ? shown->get_Time() : 0) + "/" +
                                        std::to_string(row.Get() != nullptr ? row->challenge_num : 0))
                                           .c_str()));
    EnableButton(button, true);
}

void UISectionMsg::SetStar()
{
    Ref<msg::Section> shown = section;
    const uint32_t score = shown.Get() != nullptr ? shown->get_Score() : 0;
    // A missing section counts as 0 stars, so a score above 3 means shown is set and its id can be
    // read for the log.
    if (score > 3)
    {
        // The server sends 0 to 3 stars: another count changes no mark.
        LogError("UISectionMsg: section " + std::to_string(shown->get_SectionId()) + " has a score of " + std::to_string(score));
        return;
    }
    // The marks add up: a score of 2 lights the first and second star and turns the third off.
    ShowPart(go_star1, score >= 1);
    ShowPart(go_star2, score >= 2);
    ShowPart(go_star3, score >= 3);
    if (score == 0)
        ShowPart(go_new, true);
    else
        ShowPart(go_pass, true);
}

// Hands the entry's section to the battle preparation screen; an entry without a section ignores
// the click.
void UISectionMsg::OnClick()
{
    if (Ref<msg::Section> shown = section; shown.Get() != nullptr)
        StartCoroutine(UIQuickEnter::EnterDungeonReady(shown, 0.0f));
}

void UISectionMsg::OnDestroy()
{
    section = nullptr;
    localSection = nullptr;
    lb_name = lb_times = lb_vitality = nullptr;
    sp_icon = nullptr;
    go_star1 = go_star2 = go_star3 = go_new = go_pass = nullptr;
    button = nullptr;
}
}
