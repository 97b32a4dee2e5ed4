// The daily quiz over a prefab-like set-up and a question table of its own: the done flag, a table
// that cannot hold a run, a question's shuffled answers and its 15 s countdown, the judgement with
// the right answer marked and the next question 2 s later, the run's end with its request and
// result box, the four helps with their costs and tips, and quitting through the confirm box.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/AnswerActivity.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Quiz/UIDailyQuiz.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIDailyQuiz;
using gameui::UIGlobal;

using QuizRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtDailyQuiz>>;
using RewardRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtDailyQuizReward>>;

// Question k's answers: "right k" first, as the table keeps them, then three wrong ones.
Ref<ConfigsData::TxtDailyQuiz> QuizRow(uint32_t k, int answers = 4)
{
    auto row = tavrec::vm::New<ConfigsData::TxtDailyQuiz>();
    row->id = k;
    // Type 2 is a text question, whose title is shown as it is; the hero card test switches rows
    // to type 1.
    row->type = 2;
    row->title = tavrec::vm::String::New(("question " + std::to_string(k)).c_str());
    row->answer = tavrec::vm::New<tavrec::vm::corlib::List<tavrec::vm::StringRef>>();
    // Row 2 gets "right 2.0", "wrong 2.1", "wrong 2.2" and "wrong 2.3". The prefix lets a test
    // find the right answer after the shuffle, and the numbers keep all texts distinct.
    for (int i = 0; i < answers; ++i)
        row->answer->Add(tavrec::vm::String::New(((i == 0 ? "right " : "wrong ") + std::to_string(k) + "." + std::to_string(i)).c_str()));
    return row;
}

// Replaces the whole table by count rows keyed from first. The row whose key equals shortRow gets
// three answers instead of four; the default -1 matches no row. Called with 1 and 3 it makes the
// keys 1, 2 and 3, so there is no row 0.
void StoreQuestions(uint32_t first, uint32_t count, int shortRow = -1)
{
    auto rows = tavrec::vm::New<QuizRows>();
    for (uint32_t k = first; k < first + count; ++k)
        rows->Set(k, QuizRow(k, int(k) == shortRow ? 3 : 4));
    ConfigsData::cfg_dailyQuiz = rows;
}

// Plays the quiz on a screen assembled by hand. SetUp fills the static tables and the player,
// builds the screen while it is inactive and then activates it, so that Awake and Start find every
// widget in place. A test calls Enter to open the first question, uses Answer, Tap and Seconds to
// move through the run, and reads the outcome from the labels, the queued tips, the recorded
// confirm texts and the request. Most of this state is static, so SetUp clears it and TearDown
// restores the tables and empties the rest.
class DailyQuizScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gameui::UIPopupManager::confirms->Clear();
        m_Log.emplace();
        gamenet::NetworkMgr::sock = tavrec::vm::New<pelloran::wexa::WexaSocket>().Get();
        gamenet::NetworkMgr::recMsgId = 0; // an earlier suite's last request is not this screen's
        // The originals are kept before StoreQuestions and the reward table below overwrite the
        // statics.
        m_QuizWas = ConfigsData::cfg_dailyQuiz.Get();
        m_RewardsWas = ConfigsData::cfg_dailyQuizRewards.Get();
        // Five rows for a run of three, so the draw has a choice.
        StoreQuestions(0, 5);
        auto rewards = tavrec::vm::New<RewardRows>();
        // Row n pays 100 * n, and there is no row 0, so a run without a right answer has no reward
        // row to quote.
        for (uint32_t right = 1; right <= 3; ++right)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtDailyQuizReward>();
            row->id = right;
            row->num = right * 100;
            rewards->Set(right, row);
        }
        ConfigsData::cfg_dailyQuizRewards = rewards;
        auto player = tavrec::vm::New<msg::PlayerData>();
        // Enough for every paid help the tests use: a removal costs 5 and a right-answer pick
        // costs 10.
        player->set_Gold(100);
        UIGlobal::playerdata = player;
        // The key query is an engine call, so one that reports no key as pressed is registered,
        // unless something has provided it already.
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager")).Get();

        Ref<engine::GameObject> go = MakeObject("DailyQuiz");
        // Kept inactive while its fields are filled, because adding the component to an active
        // object would run Awake before the lists and labels exist.
        go->SetActive(false);
        m_Screen = Add<UIDailyQuiz>(go).Get();
        m_Screen->curUI = gameui::UI::DAILYQUIZ;
        // What the screen registry asks of a screen.
        m_Screen->ui_cur = MakeObject("Window", go);
        m_Screen->myPanel = Add<uikit::UIPanel>(go);
        // Five toggles but only four buttons and labels: the loop stops at the fifth place once
        // its toggle is added.
        for (int i = 0; i < 5; ++i)
        {
            Ref<engine::GameObject> place = MakeObject(("Answer" + std::to_string(i)).c_str(), go);
            // Places lie 60 apart downwards, so the mark's height tells which place it was put on.
            place->get_transform()->set_localPosition(engine::Vector3{0.0f, -60.0f * float(i), 0.0f});
            Ref<uikit::UIToggle> toggle = Add<uikit::UIToggle>(place);
            // One shared group, so that choosing one answer releases the others.
            toggle->group = 7;
            m_Screen->tg_answers->Add(toggle);
            if (i == 4)
                break;
            m_Screen->bt_answers->Add(Add<uikit::UIButton>(MakeObject("Button", place)));
            m_Screen->lb_anseers->Add(Add<uikit::UILabel>(MakeObject("Text", place)));
        }
        m_Screen->bt_next = Button("Next", go);
        m_Screen->heroCard = Add<uikit::UITexture>(MakeObject("Card", go));
        m_Screen->lb_title = Label("Title", go);
        m_Screen->lb_curScore = Label("Score", go);
        m_Screen->go_right = MakeObject("Right", go);
        m_Screen->tw_bingo = Add<uikit::TweenScale>(MakeObject("Bingo", go));
        m_Screen->tw_wrong = Add<uikit::TweenScale>(MakeObject("Wrong", go));
        m_Screen->lb_num = Label("Number", go);
        m_Screen->lb_time = Label("Time", go);
        m_Screen->bt_removeOne = Button("RemoveOne", go);
        m_Screen->lb_removeOne = Label("RemoveOneText", go);
        m_Screen->bt_removeOne_gold = Button("RemoveOneGold", go);
        m_Screen->bt_selectRight = Button("SelectRight", go);
        m_Screen->lb_selectRight = Label("SelectRightText", go);
        m_Screen->bt_selectRignt_gold = Button("SelectRightGold", go);
        m_Screen->bt_dropout = Button("Dropout", go);
        m_Screen->bt_exit = Button("Exit", go);
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        // An inactive manager gets no frame calls and does not take the queued tips, so the tests
        // can read them.
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        go->SetActive(true); // Awake registers it
        Frame();             // Start
        // Drops tips queued during the set-up, so a test sees only its own.
        UIGlobal::commonTips->Clear();
    }
    void TearDown() override
    {
        // The screen goes first, while the tables, the manager and the globals it may use are
        // still in place. A test may have destroyed it already, hence the check.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIDailyQuiz::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        // The registry is static and would otherwise carry this screen's entry into the next test.
        gameui::UIManager::mUIScript->Clear();
        ConfigsData::cfg_dailyQuiz = m_QuizWas.Get();
        ConfigsData::cfg_dailyQuizRewards = m_RewardsWas.Get();
        gameui::UIPopupManager::confirms->Clear();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    Ref<uikit::UIButton> Button(const char* name, engine::GameObject* parent)
    {
        return Add<uikit::UIButton>(MakeObject(name, parent));
    }
    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent)
    {
        return Add<uikit::UILabel>(MakeObject(name, parent));
    }
    // Marks the screen as open before entering, so that a later absence from openUI proves that
    // the screen was left. Tips raised by entering are dropped; a test that wants to see them
    // calls OnEnter itself.
    void Enter()
    {
        UIGlobal::openUI->Add(gameui::UI::DAILYQUIZ);
        gamenet::NetworkMgr::recMsgId = 0;
        m_Screen->OnEnter();
        UIGlobal::commonTips->Clear();
    }
    // Rounds up to whole frames: at 1/8 s a frame, 2 s are 16 frames, and 2 s plus kFrame are 17.
    static void Seconds(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            Frame();
    }
    static void Tap(Ref<uikit::UIButton> button) { button->SendMessage(Text("OnClick")); }
    Ref<uikit::UIButton> AnswerButton(int place) const { return m_Screen->bt_answers->Get(place); }
    std::string Shown(Ref<uikit::UILabel> label) const { return Utf8(label->get_text()); }
    // The place showing "right …", by the labels.
    int RightPlace() const
    {
        for (int i = 0; i < 4; ++i)
            if (Shown(m_Screen->lb_anseers->Get(i)).rfind("right", 0) == 0)
                return i;
        return -1;
    }
    // The place after the right one, wrapping round: right at 3 gives 0. It does not look at
    // whether that answer has been removed.
    int WrongPlace() const { return (RightPlace() + 1) % 4; }
    bool PlaceShown(int place) const
    {
        return Ref<uikit::UIToggle>(m_Screen->tg_answers->Get(place))->get_gameObject()->get_activeSelf();
    }
    // The run's request: "gold/num", empty when none was sent since the last look.
    static std::string Sent()
    {
        if (int32_t(gamenet::NetworkMgr::recMsgId) != 199)
            return "";
        Ref<msg::AnswerActivity> sent = msg::AnswerActivity::Deserialize(SentBody());
        gamenet::NetworkMgr::recMsgId = 0;
        return std::to_string(sent->get_Gold()) + "/" + std::to_string(sent->get_Num());
    }
    // Lists each recorded box as kind, title and text joined by bars. Nothing is cleared, so the
    // result covers all boxes since SetUp.
    static std::vector<std::string> Confirms()
    {
        std::vector<std::string> texts;
        Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> confirms = gameui::UIPopupManager::confirms;
        for (int i = 0; i < confirms->Count(); ++i)
            texts.push_back(Utf8(confirms->Get(i)));
        return texts;
    }
    // Answers the open question right or wrong with a click, then waits out the pause.
    void Answer(bool right)
    {
        // The place is worked out from the labels of the open question, so this must run before
        // the next question is drawn.
        Tap(AnswerButton(right ? RightPlace() : WrongPlace()));
        // One frame more than the 2 s pause, so on return the next question is open, or after the
        // third one the run has ended.
        Seconds(2.0f + kFrame);
    }

    tavrec::gc::Root<UIDailyQuiz> m_Screen;
    tavrec::gc::Root<gameui::UIManager> m_Manager;
    std::optional<GameLogOn> m_Log;

private:
    tavrec::gc::Root<QuizRows> m_QuizWas;
    tavrec::gc::Root<RewardRows> m_RewardsWas;
};

TEST_F(DailyQuizScreenTest, TodaysQuizDoneShowsTheTipAndNoQuestion)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_Answer(1);
    // Called directly because Enter would clear the very tip this test checks.
    m_Screen->OnEnter();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"您今天已完成所有答题"}));
    EXPECT_EQ(Shown(m_Screen->lb_num), "");
    // Longer than a whole countdown, so a question opened by mistake would have been judged by
    // now.
    Seconds(16.0f);
    EXPECT_EQ(m_Screen->num, 1) << "no question was shown";
    EXPECT_EQ(Sent(), "");
}

TEST_F(DailyQuizScreenTest, ATableThatCannotHoldARunLeavesTheScreenEmptyWithALogLine)
{
    struct Case
    {
        const char* name;
        uint32_t first, count;
        int shortRow;
        const char* logged;
    };
    // A run draws three questions from the keys 0 up to the count. Two rows are too few, three
    // rows keyed from 1 lack key 0, and in the last case row 2 of four has only three answers. One
    // bad row refuses the whole quiz, whether or not it would have been drawn.
    const Case cases[] = {
        {"two rows", 0, 2, -1, "UIDailyQuiz: the quiz table has 2 rows, a run takes 3: no quiz"},
        {"keyed from 1", 1, 3, -1, "UIDailyQuiz: the quiz table has no row keyed 0 of its 3: no quiz"},
        {"three answers", 0, 4, 2, "UIDailyQuiz: quiz row 2 has 3 answers, not four: no quiz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        // The same screen is entered again for each case, so a refused table must leave nothing
        // behind that lets the next entry start.
        StoreQuestions(c.first, c.count, c.shortRow);
        Enter();
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
        EXPECT_EQ(m_Screen->num, 1);
        EXPECT_EQ(Shown(m_Screen->lb_title), "");
        // With no question open the answers, the next button and the free pick must be dead, or a
        // click would judge nothing.
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(AnswerButton(i)->get_isEnabled());
        EXPECT_FALSE(m_Screen->bt_next->get_isEnabled());
        EXPECT_FALSE(m_Screen->bt_selectRight->get_isEnabled());
        Seconds(3.0f);
        EXPECT_EQ(Shown(m_Screen->lb_time), "") << "no countdown";
        EXPECT_EQ(Sent(), "");
    }
}

TEST_F(DailyQuizScreenTest, AQuestionShowsItsShuffledAnswersAndIsJudgedWrongAfterFifteenSeconds)
{
    Enter();
    EXPECT_EQ(Shown(m_Screen->lb_num), "题目：1/3");
    // num is already the number of the question to come, so it reads 2 while the first one is
    // shown.
    EXPECT_EQ(m_Screen->num, 2);
    ASSERT_EQ(m_Screen->recTopic->Count(), 1);
    // recTopic lists the drawn row keys in order; its last entry is the open question.
    const int k = m_Screen->recTopic->Get(0);
    EXPECT_EQ(Shown(m_Screen->lb_title), "question " + std::to_string(k));
    // Compared as a set because the order is random: all four texts must be there, each once.
    std::set<std::string> answers;
    for (int i = 0; i < 4; ++i)
        answers.insert(Shown(m_Screen->lb_anseers->Get(i)));
    const std::string n = std::to_string(k);
    EXPECT_EQ(answers, (std::set<std::string>{"right " + n + ".0", "wrong " + n + ".1", "wrong " + n + ".2", "wrong " + n + ".3"}));
    // The stored index is the place after the shuffle, not the answer's index in the table, where
    // it is 0.
    EXPECT_EQ(m_Screen->rightAnswer, RightPlace());
    // The label as it changes, and the frames until the judgement.
    std::vector<std::string> shown = {Shown(m_Screen->lb_time)};
    int frames = 0;
    // The limit of 200 frames, 25 s, ends the loop even if the question is never judged.
    for (; frames < 200 && m_Screen->selectAnswer == -1; ++frames)
    {
        Frame();
        // Only changes are recorded, so each second appears once however many frames it lasts.
        if (const std::string now = Shown(m_Screen->lb_time); now != shown.back())
            shown.push_back(now);
    }
    // A repeat due at once runs twice in the first frame (the delayed calls' rule): 15 is replaced
    // by 14 before it is drawn.
    std::vector<std::string> expected = {""};
    for (int left = 14; left >= 1; --left)
        expected.push_back("倒计时：[FF0000]" + std::to_string(left) + "[-]秒");
    expected.push_back("");
    EXPECT_EQ(shown, expected);
    EXPECT_NEAR(frames * kFrame, 14.0f, 0.2f) << "judged when the count reaches 0";
    // 5 lies outside the places 0 to 3, so a timeout cannot match the right answer and counts as
    // wrong.
    EXPECT_EQ(m_Screen->selectAnswer, 5) << "timed out";
    EXPECT_EQ(m_Screen->rightNum, 0u);
    EXPECT_TRUE(m_Screen->tw_wrong->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Screen->tw_bingo->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Shown(m_Screen->lb_curScore), "0");
    EXPECT_TRUE(m_Screen->go_right->get_activeSelf());
    EXPECT_FLOAT_EQ(m_Screen->go_right->get_transform()->get_localPosition().x, 50.0f);
    // The mark takes the height of the right answer's place: place 2 gives -120.
    EXPECT_FLOAT_EQ(m_Screen->go_right->get_transform()->get_localPosition().y, -60.0f * float(RightPlace()));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(AnswerButton(i)->get_isEnabled());
    // 14 frames, still inside the pause, so the first question must stay. The three frames that
    // follow make 17 and pass the 2 s mark.
    Seconds(2.0f - 2 * kFrame);
    EXPECT_EQ(Shown(m_Screen->lb_num), "题目：1/3");
    Seconds(3 * kFrame);
    EXPECT_EQ(Shown(m_Screen->lb_num), "题目：2/3") << "the next question 2 s after the judgement";
    EXPECT_FALSE(m_Screen->go_right->get_activeSelf());
    EXPECT_TRUE(AnswerButton(0)->get_isEnabled());
}

TEST_F(DailyQuizScreenTest, AHeroCardQuestionShowsTheCardAndNoTitleAndATextQuestionTheReverse)
{
    // As many rows as a run takes, so every drawn question is one of the rows changed here.
    StoreQuestions(0, 3);
    // The same table object that the screen reads, so changing a row's type later affects the
    // questions not yet shown.
    Ref<QuizRows> rows = ConfigsData::cfg_dailyQuiz;
    for (uint32_t k = 0; k < 3; ++k)
    {
        Ref<ConfigsData::TxtDailyQuiz> row = rows->Get(k);
        row->type = 1;
        row->title = tavrec::vm::String::New("101");
    }
    Enter();
    EXPECT_TRUE(m_Screen->heroCard->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Shown(m_Screen->lb_title), "");
    Answer(true);
    // Entry 1 is the second question, opened by the answer just given. The shuffle must hold for
    // card questions too: the stored place shows the row's first answer.
    Ref<ConfigsData::TxtDailyQuiz> next = rows->Get(uint32_t(m_Screen->recTopic->Get(1)));
    EXPECT_EQ(Shown(m_Screen->lb_anseers->Get(m_Screen->rightAnswer)), Utf8(next->answer->Get(0)));
    // The same table as text questions: the title, no card.
    for (uint32_t k = 0; k < 3; ++k)
        rows->Get(k)->type = 2;
    // Opens the third question, the first to be drawn with the rows turned into text questions.
    Answer(true);
    EXPECT_FALSE(m_Screen->heroCard->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Shown(m_Screen->lb_title), "101");
}

TEST_F(DailyQuizScreenTest, ThreeRightAnswersReportThreeAndQuoteRewardRowThree)
{
    Enter();
    std::set<int> drawn;
    for (int question = 0; question < 3; ++question)
    {
        // Read before answering, while entry number question is the one on the screen.
        drawn.insert(m_Screen->recTopic->Get(question));
        Answer(true);
    }
    EXPECT_EQ(drawn.size(), 3u) << "three different rows";
    // Three right without paid help: no gold, three answers. The box quotes reward row 3, which
    // pays 300, and the score label shows the same sum.
    EXPECT_EQ(Sent(), "0/3");
    EXPECT_EQ(Confirms(), (std::vector<std::string>{"0|恭喜您！|您一共答对了[00ff66]3[-]道题，共获得[00ff66]300[-]银币!"}));
    EXPECT_EQ(Shown(m_Screen->lb_curScore), "300");
    EXPECT_FALSE(m_Screen->bt_dropout->get_gameObject()->get_activeSelf());
    Seconds(3.0f);
    EXPECT_EQ(Sent(), "") << "reported once";
    Tap(m_Screen->bt_exit);
    EXPECT_FALSE(UIGlobal::openUI->Contains(gameui::UI::DAILYQUIZ)) << "the exit button leaves";
}

TEST_F(DailyQuizScreenTest, NoRightAnswerEndsWithThePityBox)
{
    Enter();
    for (int question = 0; question < 3; ++question)
        Answer(false);
    // A run without a right answer is reported all the same, but its box quotes no reward.
    EXPECT_EQ(Sent(), "0/0");
    EXPECT_EQ(Confirms(), (std::vector<std::string>{"0|很遗憾！|一道题也没答对，你是猪么！"}));
    EXPECT_EQ(Shown(m_Screen->lb_curScore), "0");
}

TEST_F(DailyQuizScreenTest, TheRemovalsTakeWrongAnswersUntilOnlyTheRightOneIsLeft)
{
    Enter();
    // The free removal takes the first wrong answer and uses up its single use; the two paid ones
    // take the other two for 5 gold each.
    Tap(m_Screen->bt_removeOne);
    EXPECT_EQ(Shown(m_Screen->lb_removeOne), "翻书作弊 0/1");
    Tap(m_Screen->bt_removeOne_gold);
    Tap(m_Screen->bt_removeOne_gold);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PlaceShown(i), i == RightPlace()) << i;
    EXPECT_TRUE(PendingTips().empty());
    // With one answer left both removals refuse. The free one is used up as well, yet it gives
    // this tip, so the check for the last answer comes before the check for uses. Neither costs
    // anything: the gold spent stays at 10.
    Tap(m_Screen->bt_removeOne_gold);
    Tap(m_Screen->bt_removeOne);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"蠢货！只剩下一个答案了！！", "蠢货！只剩下一个答案了！！"}));
    EXPECT_EQ(m_Screen->usedGold, 10u);
    EXPECT_EQ(UIGlobal::playerdata->get_Gold(), 90u) << "taken locally";
    Answer(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PlaceShown(i)) << "removed answers come back: " << i;
    UIGlobal::commonTips->Clear();
    // Four answers are open again, so now the used-up free help is what refuses.
    Tap(m_Screen->bt_removeOne);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"次数已用完"}));
    // 4 gold is below the price of either paid help, 5 and 10, so both must refuse and leave the
    // question as it was.
    UIGlobal::playerdata->set_Gold(4);
    UIGlobal::commonTips->Clear();
    Tap(m_Screen->bt_removeOne_gold);
    Tap(m_Screen->bt_selectRignt_gold);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"金币不足", "金币不足"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PlaceShown(i));
    UIGlobal::commonTips->Clear();
    // No answer is chosen yet, so this must only warn and not judge the question.
    Tap(m_Screen->bt_next);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"请选择答案!"}));
    EXPECT_TRUE(AnswerButton(0)->get_isEnabled()) << "the question stays open";
}

TEST_F(DailyQuizScreenTest, BothRightAnswerPicksCountAsRightAndTheFreeOneOnlyOnce)
{
    Enter();
    // A pick counts as an answer: it selects the right place and judges the question at once.
    Tap(m_Screen->bt_selectRight);
    EXPECT_EQ(Shown(m_Screen->lb_selectRight), "赶紧度娘 0/1");
    EXPECT_EQ(m_Screen->selectAnswer, m_Screen->rightAnswer);
    EXPECT_EQ(m_Screen->rightNum, 1u);
    // Help during the pause changes nothing: the question is judged already.
    Tap(m_Screen->bt_selectRignt_gold);
    EXPECT_EQ(m_Screen->rightNum, 1u);
    // The ignored help must not be charged either; it would have cost 10.
    EXPECT_EQ(m_Screen->usedGold, 0u);
    Seconds(2.0f + kFrame);
    // Refused with a tip while the second question stays open, so the paid pick after it can still
    // answer that question.
    Tap(m_Screen->bt_selectRight);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"次数已用完"}));
    Tap(m_Screen->bt_selectRignt_gold);
    EXPECT_EQ(m_Screen->rightNum, 2u);
    EXPECT_EQ(m_Screen->usedGold, 10u);
    // Two right answers quote reward row 2, which pays 200.
    EXPECT_EQ(Shown(m_Screen->lb_curScore), "200");
}

TEST_F(DailyQuizScreenTest, QuittingAfterOneQuestionReportsTheRunSoFarAndLeaves)
{
    Enter();
    // Costs 5 gold, so that the request has a spent amount to show.
    Tap(m_Screen->bt_removeOne_gold);
    Answer(true);
    Tap(m_Screen->bt_dropout);
    // The quit button only asks; nothing is sent until the box is confirmed.
    EXPECT_EQ(Confirms(), (std::vector<std::string>{"6|警告|退出将直接完成今天的答题，是否确定退出？"}));
    // The popup manager's text is only recorded here, so the test builds a confirm box itself and
    // opens it with the quiz's kind.
    Ref<engine::GameObject> go = MakeObject("ConfirmTips");
    Ref<gameui::UIConfirmTips> box = Add<gameui::UIConfirmTips>(go);
    box->bt_confirm = Button("Confirm", go);
    // Start wires the confirm button; Init then gives it the action for this kind.
    Frame();
    box->Init(gameui::ConfirmType::DAILYQUIZ, Text("警告"), Text("退出"), 0u);
    Tap(box->bt_confirm);
    EXPECT_EQ(Sent(), "5/1");
    EXPECT_FALSE(UIGlobal::openUI->Contains(gameui::UI::DAILYQUIZ));
    // Outlasts the 15 s countdown plus the 2 s pause, so a countdown that survived leaving would
    // judge the second question and move num on from 3.
    Seconds(20.0f);
    EXPECT_EQ(Sent(), "") << "the open question is not judged after leaving";
    EXPECT_EQ(m_Screen->num, 3);
}

// A run against the double of daily.json: one right, one wrong, one timed out; the result goes to
// the double, whose player change pays row 1's silver and sets the day's done flag, after which
// the screen refuses another run.
TEST_F(DailyQuizScreenTest, ARunAgainstTheDoubleIsPaidAndClosesTheQuizForTheDay)
{
    // The callback gives the session a way to run frames while it waits for the server's answers.
    DoubleSession session(OVRIN_GAME_WORLDS "/daily.json", "daily-ace", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    // Signing in replaces the player made in SetUp, so the run must not begin before the server's
    // player has arrived.
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10001; })) << "not signed in";
    ASSERT_EQ(UIGlobal::playerdata->get_Answer(), 0u);
    Enter();
    Answer(true);
    Answer(false);
    // The third question is left alone: its countdown ends after about 14 s and the pause takes 2
    // more, so 18 s leave room for the run's end and its request.
    Seconds(16.0f + 2.0f);
    ASSERT_TRUE(session.AnsweredWhen([] { return UIGlobal::playerdata->get_Answer() == 1; })) << "no player change";
    EXPECT_EQ(UIGlobal::playerdata->get_Silver(), 1100u);
    EXPECT_EQ(UIGlobal::playerdata->get_Gold(), 30u);
    // One right answer quotes reward row 1, the 100 silver that the server's player change then
    // pays.
    EXPECT_EQ(Confirms(), (std::vector<std::string>{"0|恭喜您！|您一共答对了[00ff66]1[-]道题，共获得[00ff66]100[-]银币!"}));
    EXPECT_NE(session.Log().find(R"("body": {"Gold": 0, "Num": 1}, "fault": "", "id": 199)"), std::string::npos) << session.Log();
    const std::string world = session.Server().Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("quiz_runs": [{"gold": 0, "right": 1}])"), std::string::npos) << world;
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"[00ff66]获得100银币"})) << "the player change's own tip";
    UIGlobal::commonTips->Clear();
    // Entered directly so that the refusal tip is kept; it rests on the done flag that came from
    // the server, not on one set by the test.
    m_Screen->OnEnter();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"您今天已完成所有答题"}));
}
}
}
