// UIMethod's shared services: reward lists with their level growth, claim flags, tips, merged refine lines, the
// dungeon's star sums and furthest sections, closing every screen at once, and the chat filter.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Main/ScreenMembers.h"
#include "Game/UI/UIBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"

#include <set>
#include <string>
#include <utility>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using Reward = ConfigsData::TxtReward;
using RewardList = corlib::List<Ref<Reward>>;

namespace
{
// Normal sections end at 19999 and hard ones begin at 20001; id 20000 falls in neither range and
// is ignored by CurSectionBody.
constexpr uint32_t kServicesLastNormalSection = 19999, kServicesFirstHardSection = 20001;

// A list id a kind's table lacks is logged once per table and id; the caller gets no rewards.
void ServicesLogMissingRewardList(uint32_t listId, UIMethod::RewardType type)
{
    // Lives as long as the process, so a list that stays missing does not fill the log each time a
    // screen asks for it.
    static std::set<std::pair<int32_t, uint32_t>> logged;
    if (!logged.emplace(int32_t(type), listId).second)
        return;
    gamelogin::Debuger::LogError(String::New(("no reward list " + std::to_string(listId) + " of kind " +
                                              std::to_string(int32_t(type))).c_str()));
}

// Declared early because ServicesRewardLevel uses it before its definition.
Ref<ConfigsData::FB_Section> ServicesSectionRow(uint32_t sectionId);

// Picks the table by kind and looks the list up. Kinds without a case of their own, OTHER among
// them, read the general table.
Ref<ConfigsData::TxtFB_Reward> ServicesRewardRow(uint32_t listId, UIMethod::RewardType type)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFB_Reward>>> table;
    switch (type)
    {
    case UIMethod::RewardType::CHALLENG: table = ConfigsData::cfg_challengReward; break;
    case UIMethod::RewardType::COMPOUND: table = ConfigsData::cfg_compoundReward; break;
    case UIMethod::RewardType::HEROSROAD: table = ConfigsData::cfg_herosroadReward; break;
    default: table = ConfigsData::cfg_Reward; break;
    }
    Ref<ConfigsData::TxtFB_Reward> row;
    if (table.Get() != nullptr && table->TryGetValue(listId, &row))
        return row;
    // The general table's lookup logs the miss; the first row it falls back to is another list's
    // rewards, never handed out for this one.
    if (type == UIMethod::RewardType::OTHER && table.Get() != nullptr)
        ConfigsData::Getcfg_Reward(listId);
    else if (table.Get() != nullptr)
        ServicesLogMissingRewardList(listId, type);
    // A table that is not loaded also ends here, without a log entry, as both branches above
    // require one. GetReward turns the null into an empty list.
    return nullptr;
}

// The level a kind's rewards grow by; 0 with the failure's text for a missing record or row.
uint32_t ServicesRewardLevel(UIMethod::RewardType type, std::string& failure)
{
    // Hero-road rewards grow by the level of the floor the player is on, which takes the player's
    // record first and then that floor's row; each lookup has its own failure text.
    if (type == UIMethod::RewardType::HEROSROAD)
    {
        Ref<msg::HeroLoad> road = UIGlobal::herosRoad;
        if (road.Get() == nullptr)
        {
            failure = "no hero-road record";
            return 0;
        }
        Ref<ConfigsData::TxtHerosRoad> floor;
        if (ConfigsData::cfg_herosRoad.Get() == nullptr || !ConfigsData::cfg_herosRoad->TryGetValue(road->get_CurFloor(), &floor) ||
            floor.Get() == nullptr)
        {
            failure = "no hero-road floor " + std::to_string(road->get_CurFloor());
            return 0;
        }
        return floor->lv;
    }
    if (type == UIMethod::RewardType::OTHER)
    {
        // Having no current section is a normal state, not a failure: level 1 is returned and
        // failure stays empty.
        Ref<msg::Section> current = UIGlobal::curSection;
        if (current.Get() == nullptr)
            return 1;
        Ref<ConfigsData::FB_Section> row = ServicesSectionRow(current->get_SectionId());
        if (row.Get() == nullptr)
        {
            failure = "no dungeon section " + std::to_string(current->get_SectionId());
            return 0;
        }
        return row->sectionLv;
    }
    // The remaining kinds have no level of their own. Level 1 means no growth, since the growth is
    // multiplied by the level minus one.
    return 1;
}

// The table row of a cleared section; null for one the table lacks.
Ref<ConfigsData::FB_Section> ServicesSectionRow(uint32_t sectionId)
{
    Ref<ConfigsData::FB_Section> row;
    if (ConfigsData::cfg_FB_Section.Get() == nullptr || !ConfigsData::cfg_FB_Section->TryGetValue(sectionId, &row))
        return nullptr;
    return row;
}

// Null when there is no dungeon record; the callers test for it in their loop conditions.
ListOf<msg::Section> ServicesClearedSections()
{
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    return dungeon.Get() != nullptr ? dungeon->get_Sections() : ListOf<msg::Section>();
}

// The screen class of each identity CloseAllUI closes, and the sub-window it hides first.
struct ServicesClosingScreen
{
    UI identity;
    // Key under which the screen is registered in UIManager::mUIScript; it must match that
    // registration exactly, or only the search by identity can find the screen.
    const char* screen;
    // Name of the screen's member holding the sub-window, resolved at run time by ScreenField;
    // null when there is none to hide.
    const char* subWindow;
};
// Rows are matched by identity, so their order is free, but each identity should appear once, as
// the last match would win. An open screen whose identity has no row is not exited by CloseAllUI,
// so a new closable screen needs a row here.
constexpr ServicesClosingScreen kServicesClosingScreens[] = {
    {UI::HERO, "UIHeroBag", "ui_moreHeroInfomation"}, {UI::JEWEL, "UIJewelInlay", nullptr},
    {UI::HEROLVUP, "UIHeroLvUp", nullptr}, {UI::HEROADVANCE, "UIHeroAdvanced", nullptr},
    {UI::TEAM, "UITeamManager", nullptr}, {UI::BACKPACK, "UIBackSackManager", nullptr},
    {UI::TASK, "UITask", nullptr}, {UI::ACHIEVEMENT, "UIAchievement", nullptr}, {UI::SHOP, "UIShop", nullptr},
    {UI::DUNGEON, "UIDungeonManager", nullptr}, {UI::ALTAR, "UIAltar", nullptr}, {UI::EMAIL, "UIMail", nullptr},
    {UI::ARENA, "UIArena", nullptr}, {UI::EQINTENSIFY, "UIIntesify", nullptr}, {UI::EQREFINE, "UIEqRefine", nullptr},
    {UI::EQEVOLUTION, "UIEqEvolution", nullptr}, {UI::CITY, "UICity", nullptr}, {UI::CHAT, "UIChat", nullptr},
    {UI::FRIEND, "UIFriend", nullptr}, {UI::HOF, "UIHallofFame", nullptr}, {UI::ACIVITYFB, "UIActivityFB", nullptr},
    {UI::VIP, "UIVipShop", nullptr}, {UI::HEROARMS, "UIHerosArms", nullptr}, {UI::BOSS, "UIBoss", nullptr},
    {UI::FIGHTREADY, "UIFightReady", "ui_mop_up"}, {UI::DUNGEONSECTION, "UIDungeonSection", nullptr},
    {UI::ITEMCOMPOUND, "UICompound", nullptr}, {UI::TEAMPVP, "UITeamPVP", nullptr},
    {UI::LEVELUPREWARDS, "UILevelUpRewards", nullptr}, {UI::LUCKYROOLER, "UILuckyRoller", nullptr},
    {UI::WANTED, "UIWanted", nullptr}, {UI::DAILYQUIZ, "UIDailyQuiz", nullptr}, {UI::LIVENESS, "UILiveness", nullptr},
    {UI::ONLINEREWARDS, "UIOnlineRewards", nullptr}, {UI::MONCHECKIN, "UIMonCheckIn", nullptr},
    {UI::CHECKERBOARD, "UICheckerboard", nullptr}, {UI::OPENSERVICEACTIVITY, "UIOpenServiceActivity", nullptr},
    {UI::GROWUP, "UIGrowUp", nullptr},
};

// The live screen of the identity: registered under its class name, else (a screen the game does
// not build yet) the open one of that identity.
Ref<UIBase> ServicesClosingScreenOf(const ServicesClosingScreen& closing)
{
    Ref<UIBase> screen;
    // Being registered is not enough: an entry that fails the object test falls through to the
    // search of the open screens.
    if (UIManager::mUIScript->TryGetValue(String::New(closing.screen), &screen) && Object::op_Implicit(screen))
        return screen;
    Ref<corlib::List<Ref<UIBase>>> open = UIManager::openUIScript;
    // Walked from the end, so of several open screens with this identity the one added last is
    // returned.
    for (int32_t i = open->Count() - 1; i >= 0; --i)
        if (Ref<UIBase> candidate = open->Get(i); Object::op_Implicit(candidate) && candidate->curUI == closing.identity)
            return candidate;
    return nullptr;
}

void ServicesHideSubWindow(Ref<UIBase> screen, const char* field)
{
    // A member that is missing or is not a GameObject comes out as null and is passed over, as is
    // a window that is already inactive.
    if (Ref<ovrinengine::GameObject> window = tavrec::vm::As<ovrinengine::GameObject>(ScreenField(screen, field));
        Object::op_Implicit(window) && window->get_activeSelf())
        window->SetActive(false);
}
}

// Works out the level for the kind, then leaves the list itself to the overload that takes a
// level.
ListOf<Reward> UIMethod::GetRewardBody(uint32_t listId, RewardType type)
{
    std::string failure;
    uint32_t lv = ServicesRewardLevel(type, failure);
    // The failure text decides, not the level, because a table row may itself hold level 0. After
    // a failure the rewards are still given, at level 1 and so without level growth.
    if (!failure.empty())
    {
        gamelogin::Debuger::Log(String::New(("!!!!!!!!!!Err:" + failure).c_str()));
        lv = 1;
    }
    return GetReward(listId, lv, type);
}

uint32_t UIMethod::GetBinaryBody(uint32_t value, int32_t num)
{
    // num counts bits from 1: for value 6, binary 110, num 1 gives 0 while 2 and 3 give 1. The
    // mask keeps the shift below 32, where it would be undefined, so num wraps around: 0 reads the
    // top bit and 33 reads the same bit as 1.
    return (value >> ((uint32_t(num) - 1u) & 31u)) & 1u;
}

StringRef UIMethod::TipsBody(uint32_t id)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::UIBoxTips>>> rows = ConfigsData::cfg_boxTip;
    Ref<ConfigsData::UIBoxTips> row;
    // A row that exists but has no text gives an empty string without a log entry; only a missing
    // row is reported below.
    if (rows.Get() != nullptr && rows->TryGetValue(id, &row) && row.Get() != nullptr)
        return row->cncontent.Get() != nullptr ? StringRef(row->cncontent) : StringRef(u""_managed);
    // Each unknown id is logged once per run, since a screen may ask for the same tip again and
    // again.
    static std::set<uint32_t> logged;
    if (logged.insert(id).second)
        gamelogin::Debuger::LogError(String::New(("Can't Find The TipsId:" + std::to_string(id)).c_str()));
    return u""_managed;
}

ListOf<Reward> UIMethod::GetRewardBody(uint32_t listId, uint32_t lv, RewardType type)
{
    // The caller gets a new list with new entries on every call and may change them without
    // touching the tables.
    Ref<RewardList> rewards = New<RewardList>();
    // Id 0 means no rewards, so it returns before the lookup and is not logged as a missing list.
    if (listId == 0)
        return rewards;
    Ref<ConfigsData::TxtFB_Reward> row = ServicesRewardRow(listId, type);
    ListOf<Reward> entries = row.Get() != nullptr ? row->rewards : ListOf<Reward>();
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Without a player record the level counts as 1, which makes the growth for addType 1 zero.
    const uint32_t playerLv = player.Get() != nullptr ? player->get_Lv() : 1;
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
    {
        Ref<Reward> entry = entries->Get(i);
        if (entry.Get() == nullptr)
            continue;
        // The growth is added to a copy. Added to the table's own entry, it would pile up with
        // every call.
        Ref<Reward> copy = New<Reward>();
        // The copy must be filled before the amounts grow. With num 100, addFactor 20 and addType
        // 3, level 5 gives 100 + 20 * 4 = 180; addType 1 does the same with the player's level,
        // and other types keep 100. A level of 0 wraps in lv - 1u, and the sum then comes out as
        // 100 - 20 = 80.
        CopyReward(entry, copy);
        // Unsigned 32-bit, as the amounts are stored.
        if (copy->addType == 3)
            copy->num = copy->num + copy->addFactor * (lv - 1u);
        else if (copy->addType == 1)
            copy->num = copy->num + copy->addFactor * (playerLv - 1u);
        rewards->Add(copy);
    }
    return rewards;
}

void UIMethod::CopyRewardBody(Ref<Reward> from, Ref<Reward> to)
{
    // With either side missing nothing is copied, and the target keeps its values.
    if (from.Get() == nullptr || to.Get() == nullptr)
        return;
    // Copied field by field, so a field added to the reward type must be added here too; otherwise
    // GetReward hands out rewards that lack it.
    to->itemId = from->itemId;
    to->itemType = from->itemType;
    to->num = from->num;
    to->addType = from->addType;
    to->addFactor = from->addFactor;
    to->broadcast = from->broadcast;
    to->showSlot = from->showSlot;
    to->teamReward = from->teamReward;
    to->desc = from->desc;
}

ListOf<msg::Refine> UIMethod::AddRefineBody(ListOf<msg::Refine> re1, ListOf<msg::Refine> re2, ListOf<msg::Refine> re3)
{
    // Holds at most one line per type, in order of first appearance through re1, re2 and re3.
    // Lines of type 1 value 10, type 1 value 5 and type 2 value 3 become type 1 value 15 and type
    // 2 value 3.
    Ref<corlib::List<Ref<msg::Refine>>> merged = New<corlib::List<Ref<msg::Refine>>>();
    for (ListOf<msg::Refine> lines : {re1, re2, re3})
        for (int32_t i = 0; lines.Get() != nullptr && i < lines->Count(); ++i)
        {
            Ref<msg::Refine> line = lines->Get(i);
            if (line.Get() == nullptr)
                continue;
            Ref<msg::Refine> same;
            // Stops as soon as a kept line of this type is found. No null test is needed on kept,
            // as only new lines are added to merged.
            for (int32_t j = 0; j < merged->Count() && same.Get() == nullptr; ++j)
                if (Ref<msg::Refine> kept = merged->Get(j); kept->get_Type() == line->get_Type())
                    same = kept;
            if (same.Get() != nullptr)
            {
                // Only the value is summed; Num and Slot stay those of the first line of the type.
                same->set_Value(same->get_Value() + line->get_Value());
                continue;
            }
            // A new line is made instead of keeping the given one, because later values are added
            // to it and the input lists must not change.
            Ref<msg::Refine> first = New<msg::Refine>();
            first->set_Type(line->get_Type());
            first->set_Num(line->get_Num());
            first->set_Slot(line->get_Slot());
            first->set_Value(line->get_Value());
            merged->Add(first);
        }
    return merged;
}

int32_t UIMethod::CurChapterAllScoreBody(uint32_t chapterId)
{
    // Sums the scores of the player's own sections. The chapter is known only from the table row,
    // so a section without a row is left out.
    int32_t stars = 0;
    ListOf<msg::Section> sections = ServicesClearedSections();
    for (int32_t i = 0; sections.Get() != nullptr && i < sections->Count(); ++i)
        if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr)
            if (Ref<ConfigsData::FB_Section> row = ServicesSectionRow(section->get_SectionId());
                row.Get() != nullptr && row->id_Chapter == chapterId)
                stars += int32_t(section->get_Score());
    return stars;
}

int32_t UIMethod::ChapterAllScoresBody(uint32_t chapterId)
{
    int32_t sections = 0;
    if (Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Section>>> table = ConfigsData::cfg_FB_Section; table.Get() != nullptr)
        table->ForEach([&](uint32_t, Ref<ConfigsData::FB_Section> row) {
            if (row.Get() != nullptr && row->id_Chapter == chapterId)
                ++sections;
        });
    // Each section gives at most three stars, so this is the chapter's maximum, to be set against
    // CurChapterAllScore. All sections in the table count, cleared or not: five sections give 15,
    // and an unknown chapter or unloaded table gives 0.
    return 3 * sections;
}

uint32_t UIMethod::CurSectionBody(bool isHard)
{
    uint32_t furthest = 0;
    ListOf<msg::Section> sections = ServicesClearedSections();
    for (int32_t i = 0; sections.Get() != nullptr && i < sections->Count(); ++i)
        if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr)
        {
            const uint32_t id = section->get_SectionId();
            // Keeps the highest id in the chosen range, so the order of the list does not matter.
            // With 10003, 10001 and 20002 cleared, the normal result is 10003 and the hard one
            // 20002; without a match it stays 0.
            if ((isHard ? id >= kServicesFirstHardSection : id <= kServicesLastNormalSection) && id > furthest)
                furthest = id;
        }
    return furthest;
}

void UIMethod::CloseAllUIBody()
{
    // Logged before the check below, so the entry appears even when login or a running fight keeps
    // every screen open.
    gamelogin::Debuger::Log(u"you has closed all ui!"_managed);
    if (UIGlobal::currentUI == UI::LOGIN || UIGlobal::currentUI == UI::FIGHTING)
        return;
    // A copy: every close changes the open list.
    Ref<corlib::List<UI>> open = New<corlib::List<UI>>();
    for (int32_t i = 0; i < UIGlobal::openUI->Count(); ++i)
        open->Add(UIGlobal::openUI->Get(i));
    // The first entry, the main city, stays.
    for (int32_t i = open->Count() - 1; i >= 1; --i)
    {
        // Taken from the end of the copy, so the screens opened last close before those beneath
        // them.
        const UI identity = open->Get(i);
        const ServicesClosingScreen* closing = nullptr;
        for (const ServicesClosingScreen& row : kServicesClosingScreens)
            if (row.identity == identity)
                closing = &row;
        // A live screen can only come from a table row, which is why the code below may read
        // closing->subWindow once the screen has passed its test.
        Ref<UIBase> screen = closing != nullptr ? ServicesClosingScreenOf(*closing) : Ref<UIBase>();
        // The three equipment screens close through ExitCurUI and by switching off ui_cur; all
        // others go through Exit at the end of the pass.
        const bool equipment = identity == UI::EQINTENSIFY || identity == UI::EQREFINE || identity == UI::EQEVOLUTION;
        if (Object::op_Implicit(screen) && closing->subWindow != nullptr)
            ServicesHideSubWindow(screen, closing->subWindow);
        if (equipment && Object::op_Implicit(screen))
        {
            // The exit may destroy the screen, so it is tested again before ui_cur is read.
            screen->ExitCurUI();
            if (Object::op_Implicit(screen) && Object::op_Implicit(screen->ui_cur))
                screen->ui_cur->SetActive(false);
        }
        // Done on every pass, whatever the identity, so the equipment details are also hidden when
        // another screen is being closed.
        if (Ref<UIEquiptment> view = UIEquiptment::instance; view.Get() != nullptr && Object::op_Implicit(view->ui_moreInfo))
            view->ui_moreInfo->SetActive(false);
        // Each close may run handlers that destroy screens: the screen is looked up again.
        if (!equipment && closing != nullptr)
            if (Ref<UIBase> again = ServicesClosingScreenOf(*closing); Object::op_Implicit(again))
                again->Exit();
    }
}

StringRef UIMethod::TalkStringBody(StringRef str)
{
    // Null stays null, while other text comes back as a new string even when no word matched.
    if (str.Get() == nullptr)
        return str;
    // The search compares UTF-8 bytes. In valid UTF-8 a whole word cannot match starting in the
    // middle of another character, so characters are not split.
    std::string text = String::ToUtf8(str.Get());
    if (Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtNoShowString>>> rows = ConfigsData::cfg_noShowString; rows.Get() != nullptr)
        rows->ForEach([&](uint32_t, Ref<ConfigsData::TxtNoShowString> row) {
            if (row.Get() == nullptr || row->bef.Get() == nullptr || row->bef->length == 0)
                return; // an empty word would match everywhere
            // The rows are applied one after another to the same text, so a later word can also
            // match what an earlier replacement put in.
            const std::string word = String::ToUtf8(row->bef.Get());
            // A row without a replacement removes the word.
            const std::string replacement = row->aft.Get() != nullptr ? String::ToUtf8(row->aft.Get()) : std::string();
            // The search resumes behind the inserted text, so a replacement that contains its own
            // word cannot loop forever. It also means one pass per row: with "aa" replaced by "a",
            // the text "aaaa" becomes "aa" and is not shortened further.
            for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + replacement.size()))
                text.replace(at, word.size(), replacement);
        });
    return String::New(text.c_str());
}
}
