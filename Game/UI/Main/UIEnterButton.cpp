#include "Game/UI/Main/UIEnterButton.tav.h"

#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

#include <cstdint>

namespace gameui
{
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The navigation's delay argument of a button press.
constexpr float kDelay = 0.001f;
constexpr uint32_t kSilverShop = 0;
constexpr uint32_t kVipTab = 3;

void WireEnterButton(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> handler)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, handler);
}
}

void UIEnterButton::Start()
{
    WireEnterButton(bt_hero, EventDelegate::Callback::New<&UIEnterButton::EnterHero>(this));
    WireEnterButton(bt_boss, EventDelegate::Callback::New<&UIEnterButton::EnterBoss>(this));
    WireEnterButton(bt_arena, EventDelegate::Callback::New<&UIEnterButton::EnterArena>(this));
    WireEnterButton(bt_altar, EventDelegate::Callback::New<&UIEnterButton::EnterAltar>(this));
    WireEnterButton(bt_city, EventDelegate::Callback::New<&UIEnterButton::EnterCity>(this));
    WireEnterButton(bt_dungeon, EventDelegate::Callback::New<&UIEnterButton::EnterDungeon>(this));
    WireEnterButton(bt_activityFB, EventDelegate::Callback::New<&UIEnterButton::EnterActivityFB>(this));
    WireEnterButton(bt_hallOfFame, EventDelegate::Callback::New<&UIEnterButton::EnterHallOfFame>(this));
    WireEnterButton(bt_task, EventDelegate::Callback::New<&UIEnterButton::EnterTask>(this));
    WireEnterButton(bt_mail, EventDelegate::Callback::New<&UIEnterButton::EnterMail>(this));
    WireEnterButton(bt_herosArms, EventDelegate::Callback::New<&UIEnterButton::EnterHerosArms>(this));
    WireEnterButton(bt_shop, EventDelegate::Callback::New<&UIEnterButton::EnterShop>(this));
    WireEnterButton(bt_vipShop, EventDelegate::Callback::New<&UIEnterButton::EnterVipShop>(this));
    WireEnterButton(bt_friend, EventDelegate::Callback::New<&UIEnterButton::EnterFriend>(this));
    WireEnterButton(bt_campFight, EventDelegate::Callback::New<&UIEnterButton::EnterCampFight>(this));
    WireEnterButton(bt_teamPvp, EventDelegate::Callback::New<&UIEnterButton::EnterTeamPve>(this));
    WireEnterButton(bt_levelUpRewards, EventDelegate::Callback::New<&UIEnterButton::EnterLevelUpRewards>(this));
    WireEnterButton(bt_luckRoller, EventDelegate::Callback::New<&UIEnterButton::EnterLuckyRoller>(this));
    WireEnterButton(bt_wanted, EventDelegate::Callback::New<&UIEnterButton::EnterWanted>(this));
    WireEnterButton(bt_dailyQuiz, EventDelegate::Callback::New<&UIEnterButton::EnterDailyQuiz>(this));
    WireEnterButton(bt_liveness, EventDelegate::Callback::New<&UIEnterButton::EnterLiveness>(this));
    WireEnterButton(bt_onlineRewards, EventDelegate::Callback::New<&UIEnterButton::EnterOnlineRewards>(this));
    WireEnterButton(bt_monCheckIn, EventDelegate::Callback::New<&UIEnterButton::EnterMonCheckIn>(this));
    WireEnterButton(bt_growUp, EventDelegate::Callback::New<&UIEnterButton::EnterGrowUp>(this));
    WireEnterButton(bt_openSerActivity, EventDelegate::Callback::New<&UIEnterButton::EnterOpenSerActivity>(this));
    WireEnterButton(bt_checkerboard, EventDelegate::Callback::New<&UIEnterButton::EnterCheckerboard>(this));
}

void UIEnterButton::EnterHero()
{
    StartCoroutine(UIQuickEnter::EnterHero(kDelay));
}

void UIEnterButton::EnterBoss()
{
    StartCoroutine(UIQuickEnter::EnterBoss(kDelay));
}

void UIEnterButton::EnterArena()
{
    StartCoroutine(UIQuickEnter::EnterArena(kDelay));
}

void UIEnterButton::EnterAltar()
{
    StartCoroutine(UIQuickEnter::EnterAltar(kDelay));
}

void UIEnterButton::EnterCity()
{
    StartCoroutine(UIQuickEnter::EnterCity(kDelay));
}

void UIEnterButton::EnterDungeon()
{
    StartCoroutine(UIQuickEnter::EnterDungeon(kDelay, true));
}

void UIEnterButton::EnterActivityFB()
{
    StartCoroutine(UIQuickEnter::EnterActivityFB(kDelay));
}

void UIEnterButton::EnterHallOfFame()
{
    StartCoroutine(UIQuickEnter::EnterHallOfFame(kDelay));
}

void UIEnterButton::EnterTask()
{
    StartCoroutine(UIQuickEnter::EnterTask(kDelay));
}

void UIEnterButton::EnterMail()
{
    StartCoroutine(UIQuickEnter::EnterMail(kDelay));
}

void UIEnterButton::EnterHerosArms()
{
    StartCoroutine(UIQuickEnter::EnterHerosArms(kDelay));
}

void UIEnterButton::EnterShop()
{
    StartCoroutine(UIQuickEnter::EnterShop(kSilverShop, kDelay));
}

void UIEnterButton::EnterVipShop()
{
    StartCoroutine(UIQuickEnter::EnterVipShop(kVipTab, kDelay));
}

void UIEnterButton::EnterFriend()
{
    StartCoroutine(UIQuickEnter::EnterFriend(kDelay));
}

void UIEnterButton::EnterCampFight()
{
    UIGlobal::isEnterCampFight = true;
    StartCoroutine(UIQuickEnter::EnterVS(kDelay));
}

void UIEnterButton::EnterTeamPve()
{
    StartCoroutine(UIQuickEnter::EnterTeamPvp(kDelay, false));
}

void UIEnterButton::EnterLevelUpRewards()
{
    StartCoroutine(UIQuickEnter::EnterLevelUpRewards(kDelay));
}

void UIEnterButton::EnterLuckyRoller()
{
    StartCoroutine(UIQuickEnter::EnterLuckyRoller(kDelay));
}

void UIEnterButton::EnterWanted()
{
    StartCoroutine(UIQuickEnter::EnterWanted(kDelay));
}

void UIEnterButton::EnterDailyQuiz()
{
    StartCoroutine(UIQuickEnter::EnterDailyQuiz(kDelay));
}

void UIEnterButton::EnterLiveness()
{
    StartCoroutine(UIQuickEnter::EnterLiveness(kDelay));
}

void UIEnterButton::EnterOnlineRewards()
{
    StartCoroutine(UIQuickEnter::EnterOnlineRewards(kDelay));
}

void UIEnterButton::EnterMonCheckIn()
{
    StartCoroutine(UIQuickEnter::EnterMonCheckIn(kDelay));
}

void UIEnterButton::EnterGrowUp()
{
    StartCoroutine(UIQuickEnter::EnterGrowUp(kDelay));
}

void UIEnterButton::EnterOpenSerActivity()
{
    StartCoroutine(UIQuickEnter::EnterOpenSerActivity(kDelay));
}

void UIEnterButton::EnterCheckerboard()
{
    StartCoroutine(UIQuickEnter::EnterCheckerboard(kDelay));
}

void UIEnterButton::EnterBag()
{
    StartCoroutine(UIQuickEnter::EnterBag(kDelay));
}

void UIEnterButton::EnterAchievement()
{
    StartCoroutine(UIQuickEnter::EnterAchievement(kDelay));
}

void UIEnterButton::EnterCompound()
{
    StartCoroutine(UIQuickEnter::EnterCompound(kDelay, true));
}

void UIEnterButton::SetNull()
{
    bt_bag = nullptr;
    bt_hero = nullptr;
    bt_boss = nullptr;
    bt_arena = nullptr;
    bt_altar = nullptr;
    bt_city = nullptr;
    bt_dungeon = nullptr;
    bt_activityFB = nullptr;
    bt_hallOfFame = nullptr;
    bt_task = nullptr;
    bt_mail = nullptr;
    bt_herosArms = nullptr;
    bt_shop = nullptr;
    bt_vipShop = nullptr;
    bt_achievement = nullptr;
    bt_activityUI = nullptr;
    bt_friend = nullptr;
    bt_compound = nullptr;
    bt_campFight = nullptr;
    bt_teamPvp = nullptr;
    bt_levelUpRewards = nullptr;
    bt_luckRoller = nullptr;
    bt_activity = nullptr;
    bt_wanted = nullptr;
    bt_dailyQuiz = nullptr;
    bt_liveness = nullptr;
    bt_onlineRewards = nullptr;
    bt_monCheckIn = nullptr;
    bt_growUp = nullptr;
    bt_openSerActivity = nullptr;
    bt_checkerboard = nullptr;
}

void UIEnterButton::OnDestroy()
{
    SetNull();
}
}
