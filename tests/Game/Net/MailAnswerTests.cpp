// The mail, rune, sign-in and chat answers: mails replaced in place or appended, deletions of every
// mail with the id, the sign-in tips, each chat channel's history of the newest 50 lines and the
// lines of other channels shown but not kept, and each answer before the holder it changes.

#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/UI/Chat/UIChat.tav.h"
#include "Game/UI/City/UICity.tav.h"
#include "Game/UI/City/UICityAttack.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Email/UIMail.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

using namespace answertest;
using gamenet::NetworkMgr;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// The city screen's attack panel without an engine: its root's shown state is the answers' tests'
// one flag.
void PutAttackPanelOn(Ref<gameui::UICity> screen)
{
    BindTestObjectsShown();
    Ref<gameui::UICityAttack> panel = New<gameui::UICityAttack>();
    // The root has to exist because the panel's shown state is asked of it. Which state it reports
    // is chosen later, when a test sets TestObjectShown() before its answer.
    panel->ui_attack = New<ovrinengine::GameObject>(String::New("attack"));
    screen->cityAttack = panel;
}

// The Msg types are what the peer sends and the msg types are what the game holds, so a test
// builds its input with the first and reads the result through the second.
Msg::Email PeerMail(uint32_t id, const std::string& title)
{
    Msg::Email mail;
    mail.set_emailid(id);
    mail.set_title(title);
    return mail;
}

// The sender is fixed, which is why a line passed to the city's bar is expected as
// "MainChat(Aster,hi)".
Msg::Chat PeerLine(uint32_t type, const std::string& content)
{
    Msg::Chat line;
    line.set_type(type);
    line.set_name("Aster");
    line.set_content(content);
    return line;
}

class MailAnswers : public Answers
{
protected:
    // Empties the list of open screens and leaves currentUI alone, so a test that depends on the
    // screen in front sets that separately.
    static void CloseAll()
    {
        Ref<corlib::List<UI>> open = UIGlobal::openUI;
        open->Clear();
    }
    // "id:title" of each held mail, in order.
    static std::vector<std::string> Mails()
    {
        // A missing mailbox and an empty one both come back as an empty vector, so a check for no
        // mails passes on either.
        std::vector<std::string> mails;
        Ref<msg::EmailData> mailbox = UIGlobal::emailData;
        if (mailbox.Get() == nullptr)
            return mails;
        ListOf<msg::Email> list = mailbox->get_Emails();
        for (int32_t i = 0; i < list->Count(); ++i)
            mails.push_back(std::to_string(list->Get(i)->get_EmailId()) + ":" +
                            String::ToUtf8(list->Get(i)->get_Title().Get()));
        return mails;
    }
    // Puts the mailbox in a known state through answer 54 itself. The calls recorded on the way
    // are taken and dropped, so the next Calls() holds just what the answer under test caused.
    void Mailbox(std::initializer_list<Msg::Email> mails)
    {
        Msg::EmailData mailbox;
        for (const Msg::Email& mail : mails)
            *mailbox.add_emails() = mail;
        Answer(54, mailbox);
        Calls();
    }
    // Takes the static field itself, whatever its type, and reads its list once. A history that
    // does not exist yet counts as one without lines.
    template <class Field>
    static std::vector<std::string> Contents(const Field& field)
    {
        std::vector<std::string> lines;
        Ref<corlib::List<Ref<msg::Chat>>> history = field.Get();
        if (history.Get() == nullptr)
            return lines;
        for (int32_t i = 0; i < history->Count(); ++i)
            lines.push_back(String::ToUtf8(history->Get(i)->get_Content().Get()));
        return lines;
    }
    // The number of lines in each history: world, duel, private, system, room.
    static std::vector<size_t> HistorySizes()
    {
        // The order follows the chat types 1 to 5, so a line of type n is expected to raise the
        // entry at index n - 1.
        return {Contents(UIGlobal::worldData).size(), Contents(UIGlobal::pvpData).size(),
                Contents(UIGlobal::privateData).size(), Contents(UIGlobal::systemData).size(),
                Contents(UIGlobal::roomData).size()};
    }
};
}

TEST_F(MailAnswers, TheMailboxIsReplacedWhole)
{
    Mailbox({PeerMail(1, "a"), PeerMail(2, "b")});
    Open(UI::MAIN);
    Make<gameui::UIMainMessage>();
    Mailbox({PeerMail(3, "c")});
    EXPECT_EQ(Mails(), (std::vector<std::string>{"3:c"}));
    // An answer without a body is a mailbox without mails: it clears the held "3:c" instead of
    // leaving it.
    Answer(54);
    EXPECT_TRUE(Mails().empty());
    // Mailbox() has already dropped the calls of the earlier answers, so this one comes from the
    // answer without a body. Has() accepts other calls beside it.
    EXPECT_TRUE(Has(Calls(), "UIMainMessage.UpdateNewMail"));
}

TEST_F(MailAnswers, AMailHeldIsReplacedInPlaceAndANewOneAppended)
{
    Make<gameui::UIMail>();
    Make<gameui::UIMainMessage>();
    struct Case
    {
        uint32_t id;
        bool mailOpen;
        int32_t lastRequest;
        std::vector<std::string> mails;
        std::vector<std::string> calls;
    };
    // Id 2 is held at the second place and must stay there; id 9 is not held and goes to the end.
    // The mail's content is shown when the mail screen is open and the last request was 55. An
    // append with the mail screen open refreshes the count by itself, so the row of id 9 after 55
    // expects ShowNewNum twice: once for the append and once after the content.
    const Case cases[] = {
        {2, true, 55, {"1:a", "2:new", "3:c"},
         {"UIMail.UpdateCurEmail(2)", "UIMail.ShowMailContent", "UIMail.ShowNewNum", "UIMainMessage.UpdateNewMail"}},
        {2, true, 54, {"1:a", "2:new", "3:c"}, {"UIMainMessage.UpdateNewMail"}},
        {2, false, 55, {"1:a", "2:new", "3:c"}, {"UIMainMessage.UpdateNewMail"}},
        {9, true, 0, {"1:a", "2:b", "3:c", "9:new"}, {"UIMail.ShowNewNum", "UIMainMessage.UpdateNewMail"}},
        {9, true, 55, {"1:a", "2:b", "3:c", "9:new"},
         {"UIMail.ShowNewNum", "UIMail.UpdateCurEmail(9)", "UIMail.ShowMailContent", "UIMail.ShowNewNum",
          "UIMainMessage.UpdateNewMail"}},
        {9, false, 0, {"1:a", "2:b", "3:c", "9:new"}, {"UIMainMessage.UpdateNewMail"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + " open " + std::to_string(c.mailOpen) + " after " +
                     std::to_string(c.lastRequest));
        // Each row changes the mailbox, so it is filled again with the same three mails before the
        // next one.
        Mailbox({PeerMail(1, "a"), PeerMail(2, "b"), PeerMail(3, "c")});
        CloseAll();
        // The main screen is open in every row, which is why each list of calls ends with
        // UpdateNewMail.
        Open(UI::MAIN);
        if (c.mailOpen)
            Open(UI::EMAIL);
        // The id of the last request is set by hand, without sending one. It has to be in place
        // before the answer, which reads it to decide whether the mail screen follows.
        NetworkMgr::msgId = c.lastRequest;
        Answer(53, PeerMail(c.id, "new"));
        EXPECT_EQ(Mails(), c.mails);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MailAnswers, ADeletionRemovesEveryMailWithTheId)
{
    Make<gameui::UIMail>();
    struct Case
    {
        uint32_t id;
        bool mailInFront;
        int32_t lastRequest;
        std::vector<std::string> mails;
        std::vector<std::string> calls;
    };
    // Two of the four mails have id 2, and both must go: 1, 2, 3, 2 becomes 1, 3. Id 7 matches
    // none, so the list stays as it was, yet the mail screen is still told of the deletion. The
    // data changes in the same way whether or not the screen is told.
    const Case cases[] = {
        {2, true, 55, {"1:a", "3:c"}, {"UIMail.DeleteMail(2)", "UIMail.ShowNewNum"}},
        {2, true, 0, {"1:a", "3:c"}, {}},
        {2, false, 55, {"1:a", "3:c"}, {}},
        {7, true, 55, {"1:a", "2:b", "3:c", "2:d"}, {"UIMail.DeleteMail(7)", "UIMail.ShowNewNum"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Mailbox({PeerMail(1, "a"), PeerMail(2, "b"), PeerMail(3, "c"), PeerMail(2, "d")});
        // A deletion goes by the screen in front, unlike a new mail, which goes by the list of
        // open screens. Nothing is opened here for that reason.
        UIGlobal::currentUI = c.mailInFront ? UI::EMAIL : UI::MAIN;
        NetworkMgr::msgId = c.lastRequest;
        Msg::DeleteEmail deletion;
        deletion.set_id(c.id);
        Answer(56, deletion);
        EXPECT_EQ(Mails(), c.mails);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MailAnswers, MailAnswersBeforeTheMailboxStartItEmpty)
{
    Msg::DeleteEmail deletion;
    deletion.set_id(1);
    // With no mailbox answered yet, the deletion has nothing to remove and must still leave a
    // state that the next mail can be added to.
    Answer(56, deletion);
    EXPECT_TRUE(Mails().empty());
    Answer(53, PeerMail(4, "first"));
    EXPECT_EQ(Mails(), (std::vector<std::string>{"4:first"}));
}

TEST_F(MailAnswers, TheRuneSetIsReplacedWhole)
{
    Msg::Runes runes;
    runes.add_openrune(3);
    runes.add_openrune(5);
    Answer(69, runes);
    Ref<msg::Runes> held = UIGlobal::runesData;
    ASSERT_NE(held.Get(), nullptr);
    EXPECT_EQ(held->get_Openrune()->Count(), 2);
    Answer(69);
    held = UIGlobal::runesData;
    // After an answer without a body the list may be null or empty; both count as no runes.
    EXPECT_EQ(held->get_Openrune().Get() == nullptr ? 0 : held->get_Openrune()->Count(), 0);
}

TEST_F(MailAnswers, SignInFailuresShowTheirTips)
{
    Make<gameui::UIBoxManager>();
    struct Case
    {
        uint32_t result;
        std::vector<std::string> calls;
    };
    // Results 1 and 2 each have a tip of their own. 0 and the unlisted 3 must stay silent.
    const Case cases[] = {{0, {}},
                          {1, {"UIBoxManager.CommonTips(数据异常)"}},
                          {2, {"UIBoxManager.CommonTips(次数不够)"}},
                          {3, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        Msg::SignPrize prize;
        prize.set_result(c.result);
        Answer(77, prize);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MailAnswers, AChatLineJoinsItsChannelsHistoryOnly)
{
    struct Case
    {
        uint32_t type;
        std::vector<size_t> sizes;
    };
    // Types 1 to 5 each fill one history. 0 and 6 lie just outside that range and must be kept in
    // none.
    const Case cases[] = {{1, {1, 0, 0, 0, 0}}, {2, {0, 1, 0, 0, 0}}, {3, {0, 0, 1, 0, 0}},
                          {4, {0, 0, 0, 1, 0}}, {5, {0, 0, 0, 0, 1}}, {0, {0, 0, 0, 0, 0}},
                          {6, {0, 0, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Without the reset, lines of the earlier rows would still be counted: the second row
        // would find {1, 1, 0, 0, 0}.
        UIGlobal::Reset();
        Answer(82, PeerLine(c.type, "hello"));
        EXPECT_EQ(HistorySizes(), c.sizes);
    }
}

TEST_F(MailAnswers, AHistoryKeepsTheNewestFiftyLines)
{
    // Lines w0 to w49 fill the world history exactly. The private line that follows must not push
    // one out, as each channel has its own limit; w50 then drops w0, so the history runs from w1
    // to w50.
    for (int i = 0; i < 50; ++i)
        Answer(82, PeerLine(1, "w" + std::to_string(i)));
    Answer(82, PeerLine(3, "private"));
    EXPECT_EQ(Contents(UIGlobal::worldData).size(), 50u);
    Answer(82, PeerLine(1, "w50"));
    const auto world = Contents(UIGlobal::worldData);
    ASSERT_EQ(world.size(), 50u);
    EXPECT_EQ(world.front(), "w1");
    EXPECT_EQ(world.back(), "w50");
    EXPECT_EQ(Contents(UIGlobal::privateData), (std::vector<std::string>{"private"}));
}

TEST_F(MailAnswers, AChatLineIsShownOnTheOpenScreensWhateverItsChannel)
{
    // Some rows set UIChat::instance to null and a later one puts the same screen back, so the
    // root keeps the object alive in between.
    tavrec::gc::Root<gameui::UIChat> chat(Make<gameui::UIChat>());
    Make<gameui::UIMainMessage>();
    // A world line on the city's bar times out through the engine's Invoke, which this
    // engine-less fixture lacks: with the city open and no chat screen made, the static entry is
    // only recorded (the chat screen's own tests show the line).
    struct Case
    {
        uint32_t type;
        std::vector<UI> open;
        bool chatScreen;
        std::vector<std::string> calls;
    };
    // The chat screen and the main screen react independently, each when it is open, and even for
    // type 6, which no history keeps. With nothing open the line causes no call at all.
    const Case cases[] = {
        {1, {UI::CHAT}, true, {"UIChat.AddChat(1,hi)"}},
        {1, {UI::MAIN}, false, {"UIChat.MainChat(Aster,hi)", "UIMainMessage.SetChatSign(1)"}},
        {3, {UI::CHAT, UI::MAIN}, true, {"UIChat.AddChat(3,hi)", "UIMainMessage.SetChatSign(3)"}},
        {6, {UI::CHAT, UI::MAIN}, true, {"UIChat.AddChat(6,hi)", "UIMainMessage.SetChatSign(6)"}},
        {0, {UI::MAIN}, true, {"UIMainMessage.SetChatSign(0)"}},
        {1, {}, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        gameui::UIChat::instance = c.chatScreen ? chat.Get() : nullptr;
        CloseAll();
        for (UI screen : c.open)
            Open(screen);
        Answer(82, PeerLine(c.type, "hi"));
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MailAnswers, AltarTicketsGainedShowTheirTips)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIAltar>();
    Make<gameui::UIMainMessage>();
    struct Case
    {
        uint32_t silver;
        uint32_t gold;
        UI front;
        bool loadRun;
        std::vector<std::string> calls;
    };
    // The held state before each answer: 5 silver and 5 gold tickets.
    const Case cases[] = {
        {7, 5, UI::MAIN, true, {"UIBoxManager.CommonTips([00ff66]获得2张银抽奖券)"}},
        {5, 8, UI::MAIN, true, {"UIBoxManager.CommonTips([00ff66]获得3张金抽奖券)"}},
        {6, 6, UI::MAIN, true,
         {"UIBoxManager.CommonTips([00ff66]获得1张银抽奖券)", "UIBoxManager.CommonTips([00ff66]获得1张金抽奖券)"}},
        {5, 5, UI::MAIN, true, {}},
        {3, 4, UI::MAIN, true, {}},
        {9, 9, UI::FIGHTREADY, true, {}},
        {9, 9, UI::MAIN, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.silver) + "/" + std::to_string(c.gold));
        // With no screen open, the altar and main screens are not refreshed, so the rows list tips
        // alone.
        CloseAll();
        Msg::Altar held;
        held.set_silverprize(5);
        held.set_goldprize(5);
        Answer(62, held);
        // The answer that sets up the held state may record tips of its own, which must not be
        // counted for the row.
        Calls();
        UIGlobal::currentUI = c.front;
        gamedata::LocalData::get_instance()->LoadRun = c.loadRun;
        Msg::Altar altar;
        altar.set_silverprize(c.silver);
        altar.set_goldprize(c.gold);
        Answer(62, altar);
        EXPECT_EQ(Calls(), c.calls);
        Ref<msg::Altar> stored = UIGlobal::altar;
        EXPECT_EQ(stored->get_SilverPrize(), c.silver);
        EXPECT_EQ(stored->get_GoldPrize(), c.gold);
    }
}

TEST_F(MailAnswers, AnAltarStateWithNoneHeldIsStoredWithoutTips)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIAltar>();
    Make<gameui::UIMainMessage>();
    struct Case
    {
        bool held;
        std::vector<std::string> calls;
    };
    // The start record holds no tickets; with no record at all there is nothing to gain against.
    const Case cases[] = {
        {true, {"UIBoxManager.CommonTips([00ff66]获得4张金抽奖券)", "UIAltar.Init", "UIMainMessage.SetAltarSign"}},
        {false, {"UIAltar.Init", "UIMainMessage.SetAltarSign"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.held);
        UIGlobal::Reset();
        Open(UI::ALTAR);
        Open(UI::MAIN);
        // This has to follow the reset, which puts the start record in place. Both rows still
        // refresh the two open screens, after any tip.
        if (!c.held)
            UIGlobal::altar = nullptr;
        Msg::Altar altar;
        altar.set_goldprize(4);
        Answer(62, altar);
        EXPECT_EQ(Calls(), c.calls);
        Ref<msg::Altar> stored = UIGlobal::altar;
        ASSERT_NE(stored.Get(), nullptr);
        EXPECT_EQ(stored->get_GoldPrize(), 4u);
    }
}

TEST_F(MailAnswers, CityDataMergesOnlyItsPresentFields)
{
    auto screen = Make<gameui::UICity>();
    PutAttackPanelOn(screen);
    Make<gameui::UIMainMessage>();
    Open(UI::MAIN);
    UIGlobal::currentUI = UI::CITY;
    TestObjectShown() = true;
    // All three fields are given values, so a field missing from the next answer shows up as 7,
    // {1} or 100 kept unchanged.
    Msg::MyCityData start;
    start.mutable_owncity()->set_cityid(7);
    start.add_showcity()->set_cityid(1);
    start.set_time(100);
    struct Case
    {
        const char* name;
        std::function<void(Msg::MyCityData&)> fill;
        uint32_t own;
        std::vector<uint32_t> shown;
        uint32_t time;
        std::vector<std::string> calls;
    };
    // A shown list that is present replaces the held one instead of joining it: city 1 is gone
    // from the third row. The attack panel is updated when the own city is present, while the city
    // screen is refreshed even by an empty answer.
    const Case cases[] = {
        {"time only", [](Msg::MyCityData& a) { a.set_time(200); }, 7, {1}, 200,
         {"UICity.Init", "UIMainMessage.SetCitySign"}},
        {"own city", [](Msg::MyCityData& a) { a.mutable_owncity()->set_cityid(9); }, 9, {1}, 100,
         {"UICity.UpdateAttackCity(9)", "UICity.Init", "UIMainMessage.SetCitySign"}},
        {"shown sorted (unsigned)",
         [](Msg::MyCityData& a) {
             // Read as a signed number, 0xfffffff0 would be -16 and sort first; it is expected
             // last, after 2 and 5.
             for (uint32_t id : {5u, 0xfffffff0u, 2u})
                 a.add_showcity()->set_cityid(id);
         },
         7, {2, 5, 0xfffffff0u}, 100, {"UICity.Init", "UIMainMessage.SetCitySign"}},
        {"nothing", [](Msg::MyCityData&) {}, 7, {1}, 100, {"UICity.Init", "UIMainMessage.SetCitySign"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Dropping the held data lets the start answer build it afresh, so nothing of the previous
        // row is merged in.
        UIGlobal::cityData = nullptr;
        Answer(91, start);
        Calls();
        Msg::MyCityData answer;
        c.fill(answer);
        Answer(91, answer);
        Ref<msg::MyCityData> city = UIGlobal::cityData;
        EXPECT_EQ(city->get_OwnCity()->get_CityId(), c.own);
        std::vector<uint32_t> shown;
        for (int32_t i = 0; i < city->get_ShowCity()->Count(); ++i)
            shown.push_back(city->get_ShowCity()->Get(i)->get_CityId());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(city->get_Time(), c.time);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MailAnswers, TheAttackPanelFollowsTheOwnCityOnlyWhileActiveInFront)
{
    auto screen = Make<gameui::UICity>();
    PutAttackPanelOn(screen);
    struct Case
    {
        UI front;
        bool active;
        std::vector<std::string> calls;
    };
    // The panel is updated before the screen is refreshed. A hidden panel is skipped while the
    // screen still refreshes, and with another screen in front neither happens, even though the
    // panel's flag is on.
    const Case cases[] = {{UI::CITY, true, {"UICity.UpdateAttackCity(3)", "UICity.Init"}},
                          {UI::CITY, false, {"UICity.Init"}},
                          {UI::MAIN, true, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.front));
        UIGlobal::currentUI = c.front;
        TestObjectShown() = c.active;
        Msg::MyCityData answer;
        answer.mutable_owncity()->set_cityid(3);
        Answer(91, answer);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MailAnswers, AChangeOfServerGoesBackToTheLoginSceneWhateverItsBody)
{
    // The bodies differ in length and content but share one expected result, so the outcome cannot
    // depend on reading them.
    const std::vector<uint8_t> bodies[] = {{}, {0x08, 0x01}, {0xff, 0xff, 0xff}};
    for (const auto& bytes : bodies)
    {
        SCOPED_TRACE(bytes.size());
        UIGlobal::currentUI = UI::CITY;
        Open(UI::MAIN);
        Open(UI::CITY);
        // Any value other than the expected 10 would do: it shows that the answer sets the depth
        // back.
        UIGlobal::curDepth = 40;
        // The body goes in as raw bytes, not as a message, so that contents no message type here
        // would produce can be sent too.
        auto body = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), body->Data());
        Answer(89, body);
        EXPECT_EQ(UIGlobal::currentUI, UI::LOGIN);
        Ref<corlib::List<UI>> open = UIGlobal::openUI;
        EXPECT_EQ(open->Count(), 0);
        EXPECT_EQ(UIGlobal::curDepth, 10);
        EXPECT_TRUE(Has(Calls(), "UIGlobal.OnLoade2(Login)"));
    }
}
