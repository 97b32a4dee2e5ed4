/*
 * Runs a daily quiz of allNum questions against a countdown. OnEnterBody checks that the table can
 * supply a run, then ShowTopic draws an unused row, shuffles its answers and starts Countdown. An
 * answer click, a select-right help or the timeout leads to OnNext, which judges the choice and
 * schedules the next ShowTopic; past the last question ShowTopic reports the totals instead of
 * drawing. The steps share selectAnswer: -1 is undecided, 0 to 3 an answer place and 5 a timeout.
 */
#include "Game/UI/Quiz/UIDailyQuiz.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UITweener.tav.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kAnswerPlaces = 4;
// The toggle that clears the group's choice, after the four answer places.
constexpr int32_t kNoAnswerToggle = 4;
// Outside the places 0 to 3, so it never equals rightAnswer, and not -1, so OnNext does judge it.
constexpr int32_t kTimedOut = 5;
constexpr int32_t kSecondsPerQuestion = 15;
// Gold prices of the two paid helps.
constexpr uint32_t kRemoveCost = 5, kSelectRightCost = 10;
constexpr uint32_t kHeroCardQuestion = 1, kTextQuestion = 2;
constexpr float kNextQuestionDelay = 2.0f;

using QuizRows = corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtDailyQuiz>>;

Ref<msg::PlayerData> QuizPlayer()
{
    return UIGlobal::playerdata;
}

// What keeps the table from holding a run of `questions` (the draw takes keys 0 to the row count
// less one, each once, and every question shows four answers); empty when it can.
std::string QuizTableProblem(int32_t questions)
{
    Ref<QuizRows> rows = ConfigsData::cfg_dailyQuiz;
    const int32_t count = rows.Get() != nullptr ? rows->Count() : 0;
    if (count < questions)
        return "the quiz table has " + std::to_string(count) + " rows, a run takes " + std::to_string(questions);
    // The keys must run without a gap from 0: thirty rows keyed 1 to 30 fail at key 0.
    for (int32_t k = 0; k < count; ++k)
    {
        Ref<ConfigsData::TxtDailyQuiz> row = gamedata::TableRowOf(rows, uint32_t(k));
        if (row.Get() == nullptr)
            return "the quiz table has no row keyed " + std::to_string(k) + " of its " + std::to_string(count);
        ListOf<StringRef> answers = row->answer;
        if (answers.Get() == nullptr || answers->Count() < kAnswerPlaces)
            return "quiz row " + std::to_string(k) + " has " + std::to_string(answers.Get() != nullptr ? answers->Count() : 0) +
                   " answers, not four";
    }
    return {};
}

// The silver of the reward row for that many right answers; a missing row is 0, logged once.
uint32_t QuizReward(uint32_t right)
{
    if (Ref<ConfigsData::TxtDailyQuizReward> row = gamedata::TableRowOf(ConfigsData::cfg_dailyQuizRewards.Get(), right);
        row.Get() != nullptr)
        return row->num;
    // Static, so a missing row is not logged again when the quiz is opened another time.
    static std::set<uint32_t> s_Logged;
    if (s_Logged.insert(right).second)
        LogLine("UIDailyQuiz: no reward row for " + std::to_string(right) + " right answers");
    return 0;
}

void EnableQuizButton(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

// Turns a missing list or an index out of range into a null entry, leaving callers with just the
// test for a live object.
template <class T> Ref<T> QuizEntryAt(Ref<corlib::List<Ref<T>>> list, int32_t at)
{
    return list.Get() != nullptr && at >= 0 && at < list->Count() ? list->Get(at) : Ref<T>();
}

bool QuizPlaceShown(ListOf<uikit::UIToggle> toggles, int32_t place)
{
    Ref<uikit::UIToggle> toggle = QuizEntryAt<uikit::UIToggle>(toggles, place);
    // Reads the toggle's own active flag, so a hidden parent does not make the place count as
    // removed.
    return Object::op_Implicit(toggle) && toggle->get_gameObject()->get_activeSelf();
}

// Counts the answer places alone; the no-answer toggle behind them at index 4 is left out.
int32_t QuizPlacesShown(ListOf<uikit::UIToggle> toggles)
{
    int32_t shown = 0;
    for (int32_t place = 0; place < kAnswerPlaces; ++place)
        shown += QuizPlaceShown(toggles, place) ? 1 : 0;
    return shown;
}

void SwitchQuizToggleOn(ListOf<uikit::UIToggle> toggles, int32_t at)
{
    if (Ref<uikit::UIToggle> toggle = QuizEntryAt<uikit::UIToggle>(toggles, at); Object::op_Implicit(toggle))
        toggle->set_value(true);
}

void PlayQuizEffect(Ref<uikit::UITweener> effect, bool fromStart)
{
    if (!Object::op_Implicit(effect))
        return;
    // Activated before playing, because a tween on an inactive object gets no updates.
    effect->get_gameObject()->SetActive(true);
    if (fromStart)
        effect->ResetToBeginning();
    effect->PlayForward();
}

// Hero card questions carry the hero id as text in the title. Parsing stops at the first character
// that is no digit: "1024" gives 1024, "12a" gives 12, and text without a leading digit, or a
// number too large, leaves 0.
uint32_t QuizHeroId(StringRef title)
{
    const std::string text = Utf8Of(title);
    uint32_t id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}
}

// OnDestroy undoes both steps: it unregisters the window and clears instance if it is still this
// one.
void UIDailyQuiz::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIDailyQuiz::StartBody()
{
    UIBase::StartBody();
    // The answer buttons share OnChange and the four help buttons share OnUse; the handlers find
    // out which was clicked from UIButton::current.
    for (int32_t i = 0; i < bt_answers->Count(); ++i)
        if (Ref<uikit::UIButton> answer = bt_answers->Get(i); Object::op_Implicit(answer))
            EventDelegate::Add(answer->onClick, EventDelegate::Callback::New<&UIDailyQuiz::OnChange>(this));
    if (Object::op_Implicit(bt_dropout))
        EventDelegate::Add(bt_dropout->onClick, EventDelegate::Callback::New<&UIDailyQuiz::OnDropout>(this));
    if (Object::op_Implicit(bt_next))
        EventDelegate::Add(bt_next->onClick, EventDelegate::Callback::New<&UIDailyQuiz::OnNext>(this));
    for (Ref<uikit::UIButton> help : {bt_removeOne.Get(), bt_removeOne_gold.Get(), bt_selectRight.Get(), bt_selectRignt_gold.Get()})
        if (Object::op_Implicit(help))
            EventDelegate::Add(help->onClick, EventDelegate::Callback::New<&UIDailyQuiz::OnUse>(this));
    // Visible during the run; ShowTopic hides it once the result has been reported.
    ShowPart(bt_dropout, true);
}

void UIDailyQuiz::OnEnterBody()
{
    // A nonzero answer state means today's quiz is done, so no question is drawn.
    if (Ref<msg::PlayerData> player = QuizPlayer(); player.Get() != nullptr && player->get_Answer() != 0)
    {
        ShowCommonTip(u"您今天已完成所有答题"_managed);
        return;
    }
    // Holds the table keys drawn in this run. Cleared on entry and on exit, so each opening draws
    // from the whole table.
    recTopic->Clear();
    if (const std::string problem = QuizTableProblem(allNum); !problem.empty())
    {
        // Drawing from such a table would never end or would show a broken question.
        LogLine("UIDailyQuiz: " + problem + ": no quiz");
        // With no question to judge, the answer, next and help buttons are switched off and the
        // texts blanked.
        for (int32_t i = 0; i < bt_answers->Count(); ++i)
            EnableQuizButton(bt_answers->Get(i), false);
        for (Ref<uikit::UIButton> button :
             {bt_next.Get(), bt_removeOne.Get(), bt_removeOne_gold.Get(), bt_selectRight.Get(), bt_selectRignt_gold.Get()})
            EnableQuizButton(button, false);
        for (int32_t i = 0; i < lb_anseers->Count(); ++i)
            SetLabelText(lb_anseers->Get(i), u""_managed);
        SetLabelText(lb_title, u""_managed);
        SetLabelText(lb_num, u""_managed);
        SetLabelText(lb_time, u""_managed);
        ShowPart(heroCard, false);
        ShowPart(go_right, false);
        return;
    }
    ShowTopic();
}

void UIDailyQuiz::OnExitBody()
{
    recTopic->Clear();
    // A question left open must not be judged, nor a run reported, after leaving.
    CancelInvoke(u"Countdown"_managed);
    // One is pending during the two seconds that follow an answer.
    CancelInvoke(u"ShowTopic"_managed);
}

void UIDailyQuiz::OnDestroy()
{
    UnRegisterSelf();
    // Leaves the pointer alone if another window has taken it over.
    if (Ref<UIDailyQuiz> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    tg_answers->Clear();
    bt_answers->Clear();
    lb_anseers->Clear();
    bt_next = nullptr;
    heroCard = nullptr;
    lb_title = nullptr;
    lb_curScore = nullptr;
    go_right = nullptr;
    tw_bingo = nullptr;
    tw_wrong = nullptr;
    lb_num = nullptr;
    lb_time = nullptr;
    bt_removeOne = nullptr;
    lb_removeOne = nullptr;
    bt_removeOne_gold = nullptr;
    bt_selectRight = nullptr;
    lb_selectRight = nullptr;
    bt_selectRignt_gold = nullptr;
    anim = nullptr;
    bt_dropout = nullptr;
    gamedata::DownLoadManager::RemoveWWWAssets(gamedata::LoadType::TE_HeroCard);
}

void UIDailyQuiz::ShowTopic()
{
    // num is the question about to be shown and is raised as soon as its label is set. With allNum
    // 10 the call that finds 11 ends the run.
    if (num > allNum)
    {
        // Sent before the result box opens. Without a send handler the report is skipped and the
        // box still appears.
        if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
            send->SEND_CG_REQ_REQ_ACTIVITY_ANSWER(usedGold, rightNum);
        if (rightNum >= 1)
            UIPopupManager::ConfirmTips(ConfirmType(0), u"恭喜您！"_managed,
                                        String::New(("您一共答对了[00ff66]" + std::to_string(rightNum) + "[-]道题，共获得[00ff66]" +
                                                     std::to_string(QuizReward(rightNum)) + "[-]银币!")
                                                        .c_str()));
        else
            UIPopupManager::ConfirmTips(ConfirmType(0), u"很遗憾！"_managed, u"一道题也没答对，你是猪么！"_managed);
        // Opening the box may destroy this window, whose own buttons are used next.
        if (!Object::op_Implicit(this))
            return;
        ShowPart(bt_dropout, false);
        // This class hooks the exit button up only when the run is over; until then its own way
        // out is the dropout button with its confirm box.
        if (Object::op_Implicit(bt_exit))
            EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIBase::ExitCurUI>(this));
        return;
    }
    // Must be back at -1 before the countdown starts, or a timeout would judge the choice made for
    // the previous question.
    selectAnswer = -1;
    countdown = kSecondsPerQuestion;
    SwitchQuizToggleOn(tg_answers, kNoAnswerToggle);
    ShowPart(go_right, false);
    ShowPart(tw_bingo, false);
    ShowPart(tw_wrong, false);
    // Undoes the switch-off that OnNext did for the pause.
    for (int32_t i = 0; i < bt_answers->Count(); ++i)
        EnableQuizButton(bt_answers->Get(i), true);
    for (Ref<uikit::UIButton> button :
         {bt_next.Get(), bt_removeOne.Get(), bt_removeOne_gold.Get(), bt_selectRight.Get(), bt_selectRignt_gold.Get()})
        EnableQuizButton(button, true);
    SetLabelText(lb_num, "题目：" + std::to_string(num) + "/" + std::to_string(allNum));
    num = num + 1;

    Ref<QuizRows> rows = ConfigsData::cfg_dailyQuiz;
    const int32_t count = rows.Get() != nullptr ? rows->Count() : 0;
    // Needed by the draw loop below, which would never find a free key once the whole table has
    // been drawn.
    if (recTopic->Count() >= count)
    {
        LogLine("UIDailyQuiz: every one of the " + std::to_string(count) + " quiz rows was drawn");
        return;
    }
    // The upper bound is exclusive, so 30 rows give keys 0 to 29. A key already in recTopic is
    // drawn again: with 4 and 7 used, a 7 is thrown away and a 12 is kept.
    int32_t k = ovrinengine::Random::Range(0, count);
    while (recTopic->Contains(k))
        k = ovrinengine::Random::Range(0, count);
    recTopic->Add(k);
    Ref<ConfigsData::TxtDailyQuiz> row = gamedata::TableRowOf(rows, uint32_t(k));
    ListOf<StringRef> answers = row.Get() != nullptr ? ListOf<StringRef>(row->answer) : nullptr;
    if (answers.Get() == nullptr || answers->Count() < kAnswerPlaces)
    {
        // The table changed since the check on entry.
        LogLine("UIDailyQuiz: quiz row " + std::to_string(k) + " cannot be shown");
        return;
    }
    if (row->type == kTextQuestion)
    {
        SetLabelText(lb_title, row->title);
        ShowPart(heroCard, false);
    }
    else if (row->type == kHeroCardQuestion)
    {
        // The title of this type is an id, not text for the player, so the label is blanked and
        // the card picture is requested instead.
        ShowPart(heroCard, true);
        SetLabelText(lb_title, u""_managed);
        if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance; Object::op_Implicit(downloads))
            downloads->SetHeroCard(heroCard, QuizHeroId(row->title));
    }
    // In the table the right answer is entry 0; each place takes a random entry from the pool
    // without repeats. If r is 2 first, place 0 shows entry 2 and the pool becomes 0, 1, 3; if r
    // is then 0, place 1 shows entry 0 and rightAnswer becomes 1.
    std::vector<int32_t> pool = {0, 1, 2, 3};
    for (int32_t i = 0; i < kAnswerPlaces; ++i)
    {
        const int32_t r = ovrinengine::Random::Range(0, int32_t(pool.size()));
        SetLabelText(QuizEntryAt<uikit::UILabel>(lb_anseers, i), answers->Get(pool[r]));
        if (pool[r] == 0)
        {
            rightAnswer = i;
            gamelogin::Debuger::Log(String::New(("正确答案是" + std::to_string(i + 1)).c_str()));
        }
        pool.erase(pool.begin() + r);
    }
    // Cancelled before it is started, because two running timers would count down twice as fast.
    // The first tick comes without delay.
    CancelInvoke(u"Countdown"_managed);
    InvokeRepeating(u"Countdown"_managed, 0.0f, 1.0f);
}

void UIDailyQuiz::Countdown()
{
    // The value is shown before it is lowered: 15 appears at once, 0 fifteen seconds later, and
    // the call that shows 0 ends the question.
    const int32_t shown = countdown;
    SetLabelText(lb_time, "倒计时：[FF0000]" + std::to_string(shown) + "[-]秒");
    countdown = shown - 1;
    if (shown > 0)
        return;
    CancelInvoke(u"Countdown"_managed);
    // With 5 in place of -1, OnNext counts the question as wrong instead of asking for an answer.
    if (selectAnswer == -1)
        selectAnswer = kTimedOut;
    OnNext();
}

void UIDailyQuiz::OnChange()
{
    // The button's index is used as the place number, so bt_answers must be in the same order as
    // tg_answers and lb_anseers. A button not in the list gives -1, and OnNext then asks for an
    // answer.
    selectAnswer = bt_answers->IndexOf(uikit::UIButton::current);
    OnNext();
}

void UIDailyQuiz::OnNext()
{
    // Pressing next without a choice leaves the question open and the countdown running.
    if (selectAnswer == -1)
    {
        ShowCommonTip(u"请选择答案!"_managed);
        return;
    }
    gamelogin::Debuger::Log(String::New((std::to_string(rightAnswer) + ":" + std::to_string(selectAnswer)).c_str()));
    // Places are compared, not texts, so two answers with the same wording still count as
    // different.
    if (selectAnswer != rightAnswer)
        PlayQuizEffect(tw_wrong, true);
    else
    {
        PlayQuizEffect(tw_bingo, false);
        rightNum = rightNum + 1;
    }
    // Shows the silver earned so far, not the number of right answers. Zero is written directly,
    // so it needs no reward row.
    SetLabelText(lb_curScore, rightNum != 0 ? std::to_string(QuizReward(rightNum)) : std::string("0"));
    for (int32_t i = 0; i < bt_answers->Count(); ++i)
        EnableQuizButton(bt_answers->Get(i), false);
    // The help buttons too: help during the pause would judge the question a second time.
    for (Ref<uikit::UIButton> button :
         {bt_next.Get(), bt_removeOne.Get(), bt_removeOne_gold.Get(), bt_selectRight.Get(), bt_selectRignt_gold.Get()})
        EnableQuizButton(button, false);
    // The mark takes the right toggle's local position plus 50 units in x, so the two have to sit
    // in matching local spaces.
    if (Ref<GameObject> mark = go_right; Object::op_Implicit(mark))
        if (Ref<uikit::UIToggle> right = QuizEntryAt<uikit::UIToggle>(tg_answers, rightAnswer); Object::op_Implicit(right))
        {
            ovrinengine::Vector3 at = right->get_transform()->get_localPosition();
            at.x += 50.0f;
            mark->get_transform()->set_localPosition(at);
            mark->SetActive(true);
        }
    SetLabelText(lb_time, u""_managed);
    CancelInvoke(u"Countdown"_managed);
    // The buttons stay off during this pause; ShowTopic switches them on again.
    Invoke(u"ShowTopic"_managed, kNextQuestionDelay);
    // Brings back the answers that RemoveOne hid, so they do not stay missing for the next
    // question.
    for (int32_t i = 0; i < tg_answers->Count(); ++i)
        ShowPart(tg_answers->Get(i), true);
}

void UIDailyQuiz::OnUse()
{
    // Holds the button only while its click is being handled, so this method works as an onClick
    // handler and not as a plain call.
    Ref<uikit::UIButton> used = uikit::UIButton::current;
    Ref<msg::PlayerData> player = QuizPlayer();
    // Without player data gold is 0, so the paid helps stop at their price test and never reach
    // set_Gold on a null player.
    const uint32_t gold = player.Get() != nullptr ? player->get_Gold() : 0;
    if (used.Get() == nullptr)
        return;
    if (used.Get() == bt_removeOne.Get() || used.Get() == bt_removeOne_gold.Get())
    {
        // Tested before anything is charged: with one answer left, neither the free use nor any
        // gold is spent.
        if (QuizPlacesShown(tg_answers) <= 1)
        {
            ShowCommonTip(u"蠢货！只剩下一个答案了！！"_managed);
            return;
        }
        if (used.Get() == bt_removeOne.Get())
        {
            if (removeNum <= 0)
            {
                ShowCommonTip(u"次数已用完"_managed);
                return;
            }
            removeNum = removeNum - 1;
            SetLabelText(lb_removeOne, "翻书作弊 " + std::to_string(removeNum) + "/1");
            RemoveOne();
            return;
        }
        if (gold < kRemoveCost)
        {
            ShowCommonTip(u"金币不足"_managed);
            return;
        }
        // usedGold adds up the run's spending for the final report, while the player's own gold is
        // lowered at once: 12 gold becomes 7 and usedGold grows by 5.
        usedGold = usedGold + kRemoveCost;
        RemoveOne();
        player->set_Gold(gold - kRemoveCost);
        return;
    }
    if (used.Get() == bt_selectRight.Get())
    {
        if (selectRightNum <= 0)
        {
            ShowCommonTip(u"次数已用完"_managed);
            return;
        }
        selectRightNum = selectRightNum - 1;
        SetLabelText(lb_selectRight, "赶紧度娘 " + std::to_string(selectRightNum) + "/1");
    }
    else if (used.Get() == bt_selectRignt_gold.Get())
    {
        if (gold < kSelectRightCost)
        {
            ShowCommonTip(u"金币不足"_managed);
            return;
        }
        usedGold = usedGold + kSelectRightCost;
        // gold was checked against the price above, so this unsigned subtraction cannot wrap below
        // 0.
        player->set_Gold(gold - kSelectRightCost);
    }
    else
        return;
    // The free and the paid help meet here. The right place is chosen and judged like a click, so
    // it scores as a right answer.
    selectAnswer = rightAnswer;
    SwitchQuizToggleOn(tg_answers, rightAnswer);
    OnNext();
}

void UIDailyQuiz::RemoveOne()
{
    // Collects the wrong answers still shown, so the right one can never be hidden. With
    // rightAnswer 2 and place 0 already gone, the candidates are 1 and 3.
    std::vector<int32_t> candidates;
    for (int32_t place = 0; place < kAnswerPlaces; ++place)
        if (place != rightAnswer && QuizPlaceShown(tg_answers, place))
        {
            gamelogin::Debuger::Log(String::New(("i:" + std::to_string(place)).c_str()));
            candidates.push_back(place);
        }
    // Without candidates the random index below would read from an empty vector.
    if (candidates.empty())
        return;
    const int32_t at = candidates[size_t(ovrinengine::Random::Range(0, int32_t(candidates.size())))];
    ShowPart(QuizEntryAt<uikit::UIToggle>(tg_answers, at), false);
}

// Only asks for confirmation: neither the countdown nor the state of the run changes here.
void UIDailyQuiz::OnDropout()
{
    UIPopupManager::ConfirmTips(ConfirmType::DAILYQUIZ, u"警告"_managed, u"退出将直接完成今天的答题，是否确定退出？"_managed);
}
}
