// The mail screen over a prefab-like set-up: the rows by state, a first read asking the server and
// the others showing at once, attachments and the take button, the new-mail count, the attachment
// grid below the text, deleting the middle, the last and the only mail, and the stored mailbox
// changing while the screen is closed or open.

#include "Game/Msg/Classes/CmdEmail.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/UI/Email/UIMail.tav.h"
#include "Game/UI/Items/UIItem_mail.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIGlobal;
using gameui::UIMail;
using gameui::UIMailMsg;

// 2015-06-01 00:00 at UTC+8.
constexpr uint32_t kJuneFirst2015 = 1433088000;

// One mail as a test writes it, turned into a message object by Mail(). For example {2, 2, {{1001,
// 2}, {1002, 5}}} is mail 2 in state 2 with two of item 1001 and five of item 1002.
struct MailFixture
{
    // The id also makes the texts, so id 5 gives "Sender5", "Title5" and "Text5". Use ids above 0,
    // because Current() returns 0 when no mail is open.
    uint32_t id;
    // Pressing a mail in state 1 sends a request, state 2 shows from the stored copy, and state 3
    // shows likewise but is left out of the new-mail count.
    uint32_t state;
    std::vector<std::pair<uint32_t, uint32_t>> items; // item id, count
};

// Builds one screen from hand-made widgets. A test normally calls Store() to put a mailbox in
// UIGlobal, Enter() to build the rows from it, and Press() to open one; Sent(), Pane(), Current(),
// Cells() and Rows() then read back the result. Store() alone does not alter rows that are already
// built. UIGlobal, UIMail::instance and the recorded calls are static state shared between tests,
// so TearDown() clears them.
class MailScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();

        // The prefabs sit under an inactive holder, as a prefab is out of the scene: their copies
        // under the grids are active.
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> row = MakeObject("MailRow", prefabs);
        Ref<UIMailMsg> msg = Add<UIMailMsg>(row);
        msg->lb_title = Add<uikit::UILabel>(MakeObject("Title", row));
        msg->lb_time = Add<uikit::UILabel>(MakeObject("Time", row));
        msg->sp_state = Add<uikit::UISprite>(MakeObject("State", row));
        // A recognisable name that the screen itself does not write: a row still showing "prefab"
        // proves its icon was left alone, which the state 7 mail relies on.
        msg->sp_state->set_spriteName(Text("prefab"));
        Ref<engine::GameObject> cell = MakeObject("ItemCell", prefabs);
        Add<gameui::UIItem_mail>(cell);

        Ref<engine::GameObject> go = MakeObject("Mail");
        m_Screen = Add<UIMail>(go).Get();
        m_Screen->go_mail = row;
        m_Screen->go_item_mail = cell;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Screen->itemGrid = Add<uikit::UIGrid>(MakeObject("ItemGrid", go));
        m_Screen->lb_title = Add<uikit::UILabel>(MakeObject("PaneTitle", go));
        m_Screen->lb_content = Add<uikit::UILabel>(MakeObject("PaneContent", go));
        // With ShrinkContent the text is fitted to the label and the label keeps its size, so the
        // height set by TheAttachmentGridStandsBelowTheText stays as set when the text is written.
        m_Screen->lb_content->set_overflowMethod(uikit::UILabel::Overflow::ShrinkContent);
        m_Screen->bt_getItem = Add<uikit::UIButton>(MakeObject("Take", go));
        // Both labels go into the list the screen came with, and ShowNewNum() is expected to write
        // the same count to the two of them.
        for (const char* name : {"NewCount", "MainNewCount"})
            m_Screen->lb_newNum->Add(Add<uikit::UILabel>(MakeObject(name, go)));
        Frame(); // Start
    }
    void TearDown() override
    {
        // The log is switched off before the base class tears down, the reverse of SetUp(), since
        // it needs the runtime to be up.
        m_Log.reset();
        // The static instance would otherwise still refer to this test's screen when the next one
        // starts.
        UIMail::instance = nullptr;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    static Ref<msg::Email> Mail(const MailFixture& fixture)
    {
        auto mail = tavrec::vm::New<msg::Email>();
        mail->set_EmailId(fixture.id);
        mail->set_State(fixture.state);
        mail->set_Name(Text(("Sender" + std::to_string(fixture.id)).c_str()));
        mail->set_Title(Text(("Title" + std::to_string(fixture.id)).c_str()));
        mail->set_Content(Text(("Text" + std::to_string(fixture.id)).c_str()));
        mail->set_Createtime(kJuneFirst2015);
        // The list is set even when the fixture has no items: such a mail carries an empty list,
        // not a null one.
        auto items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ItemList>>>();
        for (auto [id, num] : fixture.items)
        {
            auto item = tavrec::vm::New<msg::ItemList>();
            item->set_Id(id);
            item->set_Num(num);
            items->Add(item);
        }
        mail->set_Items(items);
        return mail;
    }
    // Replaces the whole mailbox rather than adding to it. Rows follow at the next Enter(), while
    // ShowNewNum() counts the new mailbox straight away.
    static void Store(std::initializer_list<MailFixture> fixtures)
    {
        auto mailbox = tavrec::vm::New<msg::EmailData>();
        auto mails = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Email>>>();
        for (const MailFixture& fixture : fixtures)
            mails->Add(Mail(fixture));
        mailbox->set_Emails(mails);
        UIGlobal::emailData = mailbox;
    }
    static Ref<msg::Email> Stored(int32_t at)
    {
        Ref<msg::EmailData> mailbox = UIGlobal::emailData;
        return mailbox->get_Emails()->Get(at);
    }
    // The ids the rows show, in order.
    std::vector<uint32_t> Rows() const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->mailList->Count(); ++i)
        {
            Ref<UIMailMsg> row = m_Screen->mailList->Get(i);
            Ref<msg::Email> mail = row->email;
            ids.push_back(mail->get_EmailId());
        }
        return ids;
    }
    Ref<UIMailMsg> Row(int32_t at) const { return m_Screen->mailList->Get(at); }
    // Sends the click message to the row component, so the path from the row to the screen is
    // tested too. The argument is a position in the list, not a mail id.
    void Press(int32_t at) const { Row(at)->SendMessage(Text("OnClick")); }
    // "cmd:id" of the request sent since the last call, or "" when none.
    static std::string Sent()
    {
        // A message id of 0 stands for nothing sent, which is why it is put back to 0 after the
        // body is read. Command 1 for mail 5 comes back as "1:5", and a second call then gives "".
        if (gamenet::NetworkMgr::recMsgId == 0)
            return "";
        Ref<msg::CmdEmail> cmd = msg::CmdEmail::Deserialize(SentBody());
        gamenet::NetworkMgr::recMsgId = 0;
        return std::to_string(cmd->get_Cmd()) + ":" + std::to_string(cmd->get_Id());
    }
    // Title and text are joined by a bar, so a blank pane reads "|".
    std::string Pane() const { return Utf8(m_Screen->lb_title->get_text()) + "|" + Utf8(m_Screen->lb_content->get_text()); }
    bool TakeShown() const { return m_Screen->bt_getItem->get_gameObject()->get_activeSelf(); }
    uint32_t Current() const
    {
        Ref<msg::Email> mail = m_Screen->curEmail;
        return mail.Get() != nullptr ? mail->get_EmailId() : 0;
    }
    // The attachment cells' inits recorded since the last call.
    // The attachment cells under the item grid, each as "id/count".
    std::vector<std::string> Cells() const
    {
        std::vector<std::string> cells;
        for (int32_t i = 0; i < m_Screen->itemList->Count(); ++i)
            if (Ref<gameui::UIItemBase> cell = m_Screen->itemList->Get(i)->GetComponent<gameui::UIItemBase>(); cell.Get() != nullptr)
                cells.push_back(std::to_string(cell->itemId) + "/" + std::to_string(cell->itemNum));
        return cells;
    }
    void Enter()
    {
        // Whatever entering sends or records is wiped afterwards, so Sent() reports just the step
        // that follows.
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // The dispatcher's steps for a mail answer after a CmdEmail, the stored copy replaced first.
    void AnswerMail(const MailFixture& fixture)
    {
        Ref<msg::Email> mail = Mail(fixture);
        Ref<msg::EmailData> mailbox = UIGlobal::emailData;
        auto mails = mailbox->get_Emails();
        // The stored copy is swapped by id before the screen is told, because ShowNewNum() below
        // counts the stored mailbox and would otherwise still see the old state.
        for (int32_t i = 0; i < mails->Count(); ++i)
            if (mails->Get(i)->get_EmailId() == fixture.id)
                mails->Set(i, mail);
        m_Screen->UpdateCurEmail(mail);
        m_Screen->ShowMailContent();
        m_Screen->ShowNewNum();
    }

    tavrec::gc::Root<UIMail> m_Screen;
    std::optional<GameLogOn> m_Log; // on once the runtime is up
};

TEST_F(MailScreenTest, RowsFollowTheMailboxWithTheEnvelopeOfEachState)
{
    // State 7 is the case the screen has no icon for. Ids run from 1 in row order, so row i shows
    // mail i + 1, which the title check below uses.
    Store({{1, 1, {}}, {2, 2, {}}, {3, 3, {}}, {4, 7, {}}});
    Enter();
    EXPECT_EQ(UIMail::instance.Get(), m_Screen.Get());
    ASSERT_EQ(Rows(), (std::vector<uint32_t>{1, 2, 3, 4}));
    const char* sprites[] = {"ui_zjm_yj", "ui_zjm_yj", "ui_yxjm_yj_ydk", "prefab"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Utf8(Row(i)->sp_state->get_spriteName()), sprites[i]) << "another state leaves the prefab's icon";
        EXPECT_EQ(Utf8(Row(i)->lb_title->get_text()), "主题：Title" + std::to_string(i + 1));
        EXPECT_EQ(Utf8(Row(i)->lb_time->get_text()), "时间：06/01/2015");
        EXPECT_EQ(Row(i)->get_transform()->get_parent(), m_Screen->grid->get_transform());
    }
    // Entering flags the grid for a later layout, and no frame runs before this check, so the flag
    // is still set.
    EXPECT_TRUE(m_Screen->grid->repositionNow);
    EXPECT_FALSE(TakeShown());
    EXPECT_EQ(Pane(), "|");
}

TEST_F(MailScreenTest, AFirstReadAsksTheServerAndTheOthersShowAtOnce)
{
    struct Case
    {
        uint32_t state;
        std::string sent;
        std::string pane;
    };
    // State 1 expects a blank pane and so goes first, before another case has written text to it.
    // Later cases store and enter again on the same screen.
    const Case cases[] = {
        {1, "1:5", "|"},
        {2, "", "Sender5\nTitle5|Text5"},
        {3, "", "Sender5\nTitle5|Text5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        Store({{5, c.state, {}}});
        Enter();
        Press(0);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Pane(), c.pane);
        // The pressed mail becomes the current one even in state 1, while its text is still
        // awaited.
        EXPECT_EQ(Current(), 5u);
    }

    // The server's copy of the state-1 mail arrives read: row, pane and count follow it.
    Store({{5, 1, {}}, {6, 1, {}}});
    Enter();
    m_Screen->ShowNewNum();
    EXPECT_EQ(Utf8(m_Screen->lb_newNum->Get(0)->get_text()), "2");
    Press(0);
    EXPECT_EQ(Sent(), "1:5");
    // Mail 5 turns to state 3 and mail 6 stays in state 1, so the count falls from 2 to 1.
    AnswerMail({5, 3, {}});
    EXPECT_EQ(Utf8(Row(0)->sp_state->get_spriteName()), "ui_yxjm_yj_ydk");
    EXPECT_EQ(Pane(), "Sender5\nTitle5|Text5");
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Utf8(m_Screen->lb_newNum->Get(i)->get_text()), "1");
    EXPECT_EQ(Sent(), "") << "the answer sends nothing";
}

TEST_F(MailScreenTest, AttachmentsShowUnderTheTextWithTheTakeButton)
{
    Store({{1, 2, {}}, {2, 2, {{1001, 2}, {1002, 5}}}});
    Enter();
    // Row 1 is mail 2, the one with the attachments.
    Press(1);
    EXPECT_TRUE(TakeShown());
    EXPECT_EQ(Cells(), (std::vector<std::string>{"1001/2", "1002/5"}));
    ASSERT_EQ(m_Screen->itemList->Count(), 2);
    EXPECT_EQ(m_Screen->itemList->Get(0)->get_transform()->get_parent(), m_Screen->itemGrid->get_transform());
    EXPECT_TRUE(m_Screen->itemGrid->repositionNow);

    m_Screen->bt_getItem->SendMessage(Text("OnClick"));
    EXPECT_EQ(Sent(), "2:2");
    EXPECT_TRUE(TakeShown()) << "the button waits for the server's answer";

    // A mail without attachments: the cells of the one before go and the button hides.
    Press(0);
    EXPECT_FALSE(TakeShown());
    EXPECT_EQ(m_Screen->itemList->Count(), 0);
    EXPECT_EQ(Cells(), (std::vector<std::string>{}));
}

TEST_F(MailScreenTest, TheAttachmentGridStandsBelowTheText)
{
    // The expected y is 40 less the label's height: 20 for a height of 20, and -20 for a height of
    // 60.
    for (int height : {20, 60})
    {
        SCOPED_TRACE(height);
        Store({{1, 2, {{1001, 1}}}});
        Enter();
        // Set between entering and pressing, because opening the mail is what places the grid.
        m_Screen->lb_content->set_height(height);
        Press(0);
        const engine::Vector3 at = m_Screen->itemGrid->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(at.x, 116.0f);
        EXPECT_FLOAT_EQ(at.y, 40.0f - float(height));
        EXPECT_FLOAT_EQ(at.z, 0.0f);
    }
}

TEST_F(MailScreenTest, TheNewMailCountSkipsReadMailsAndIsBlankAtNone)
{
    struct Case
    {
        std::initializer_list<MailFixture> mails;
        const char* shown;
    };
    // In the first row mails 1, 2 and 5 count and the two in state 3 do not, giving 3. Zero is
    // shown as empty text, not as "0".
    const Case cases[] = {
        {{{1, 1, {}}, {2, 2, {}}, {3, 3, {}}, {4, 3, {}}, {5, 1, {}}}, "3"},
        {{{1, 3, {}}, {2, 3, {}}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        Store(c.mails);
        // Called without Enter(): the count comes from the stored mailbox, so it works with no
        // rows built.
        m_Screen->ShowNewNum();
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(Utf8(m_Screen->lb_newNum->Get(i)->get_text()), c.shown);
    }
    UIGlobal::emailData = nullptr;
    m_Screen->ShowNewNum();
    EXPECT_EQ(Utf8(m_Screen->lb_newNum->Get(0)->get_text()), "") << "no mailbox yet";
}

TEST_F(MailScreenTest, ADeletedMailsNeighbourOpens)
{
    struct Case
    {
        const char* what;
        uint32_t deleted;
        uint32_t thirdState;
        std::vector<uint32_t> rows;
        uint32_t current;
        std::string sent;
        std::string pane;
        const char* log;
    };
    // Mail 2 is open in each case. Deleting it moves on to mail 3, which shows at once in state 2
    // but has to be requested in state 1. Deleting mail 3, with nothing after it, falls back to
    // mail 2. Id 9 matches no row, so the rows and the open mail stay as they were and none of the
    // lines is logged.
    const Case cases[] = {
        {"the middle one: the next opens", 2, 2, {1, 3}, 3, "", "Sender3\nTitle3|Text3", "下一封邮件"},
        {"the middle one: the next is asked for", 2, 1, {1, 3}, 3, "1:3", "|", "下一封邮件"},
        {"the last one: the previous opens", 3, 2, {1, 2}, 2, "", "Sender2\nTitle2|Text2", "上一封邮件"},
        {"one without a row", 9, 2, {1, 2, 3}, 2, "", "Sender2\nTitle2|Text2", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Store({{1, 2, {}}, {2, 2, {{1001, 1}}}, {3, c.thirdState, {}}});
        Enter();
        Press(1);
        // Capturing starts after the press, so the lines found come from the deletion.
        ovrintest::LogCapture log;
        m_Screen->DeleteMail(c.deleted);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(int32_t(m_Screen->mailGOList->Count()), int32_t(c.rows.size()));
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(Sent(), c.sent);
        if (c.sent.empty())
            EXPECT_EQ(Pane(), c.pane);
        // Looking for the three lines in turn shows that the expected one was logged and the
        // others were not; a null log means none of them.
        for (const char* line : {"下一封邮件", "上一封邮件", "邮箱空了"})
            EXPECT_EQ(log.HasMessageContaining(line), c.log != nullptr && std::string(line) == c.log) << line;
        EXPECT_TRUE(m_Screen->grid->repositionNow);
    }
}

// The content's screen keeps its row and cell templates hidden inside itself: their copies show,
// and a deleted row leaves the grid's shown rows at once, so the grid closes the gap that frame.
TEST_F(MailScreenTest, CopiesOfTemplatesHiddenInTheScreenShow)
{
    // The templates move under the active screen and are switched off themselves, unlike in
    // SetUp(), where it is their parent that is inactive. A copy that kept the template's own flag
    // would stay hidden.
    for (Ref<engine::GameObject> hidden : {Ref<engine::GameObject>(m_Screen->go_mail), Ref<engine::GameObject>(m_Screen->go_item_mail)})
    {
        hidden->get_transform()->set_parent(m_Screen->get_transform());
        hidden->SetActive(false);
    }
    Store({{1, 2, {{1001, 1}, {1002, 2}}}, {2, 2, {}}, {3, 2, {}}});
    Enter();
    Press(0);
    ASSERT_EQ(Rows(), (std::vector<uint32_t>{1, 2, 3}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Row(i)->get_gameObject()->get_activeInHierarchy()) << i;
    ASSERT_EQ(m_Screen->itemList->Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(m_Screen->itemList->Get(i)->get_activeInHierarchy()) << i;

    // Kept before the deletion, as Row() can no longer reach the object afterwards.
    Ref<engine::GameObject> first = Row(0)->get_gameObject();
    m_Screen->DeleteMail(1);
    EXPECT_FALSE(first->get_activeSelf()) << "the grid, which skips hidden children, no longer counts it";
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{2, 3}));
}

TEST_F(MailScreenTest, DeletingTheOnlyMailBlanksThePane)
{
    Store({{1, 2, {{1001, 1}}}});
    Enter();
    Press(0);
    ASSERT_TRUE(TakeShown());
    ovrintest::LogCapture log;
    m_Screen->DeleteMail(1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Pane(), "|");
    EXPECT_FALSE(TakeShown());
    EXPECT_EQ(m_Screen->itemList->Count(), 0);
    EXPECT_TRUE(log.HasMessageContaining("邮箱空了"));
    EXPECT_EQ(Sent(), "");
}

TEST_F(MailScreenTest, AMailboxChangedMeanwhileIsShownOnTheNextEntry)
{
    Store({{1, 1, {}}, {2, 3, {}}});
    Enter();
    // Appended while open: counted, but no row until the screen is entered again.
    Ref<msg::EmailData> mailbox = UIGlobal::emailData;
    // This is the list the screen was entered with, now holding states 1, 3 and 2, so the count
    // becomes 2.
    mailbox->get_Emails()->Add(Mail({3, 2, {}}));
    m_Screen->ShowNewNum();
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Utf8(m_Screen->lb_newNum->Get(0)->get_text()), "2");

    m_Screen->OnExit();
    // The lists are emptied by OnExit() itself, whereas the row objects stay under the grid until
    // the frame below.
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(m_Screen->mailGOList->Count(), 0);
    Frame(); // the rows' destruction
    EXPECT_EQ(m_Screen->grid->get_transform()->get_childCount(), 0);
    // Replaced while closed: the next entry builds from the stored mailbox alone.
    Store({{7, 2, {}}, {8, 1, {}}, {9, 3, {}}});
    Enter();
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{7, 8, 9}));
    Frame();
    EXPECT_EQ(m_Screen->grid->get_transform()->get_childCount(), 3);
    Press(1);
    EXPECT_EQ(Sent(), "1:8") << "a row of the new entry still reaches the screen";
}

TEST_F(MailScreenTest, OnlyTheRegisteredScreenLeavesTheRegistryWhenDestroyed)
{
    using gameui::UIManager;
    // The registry is static, so it is emptied before and after; an old entry under the same name
    // would make the first screen the refused one.
    UIManager::mUIScript->Clear();
    Ref<UIManager> manager = Add<UIManager>(MakeObject("UIManager"));
    // Complete enough for the registry: a panel and a root.
    auto complete = [&](const char* name) {
        Ref<engine::GameObject> go = MakeObject(name);
        go->SetActive(false); // Awake waits until the parts are set
        Ref<UIMail> screen = Add<UIMail>(go);
        screen->myPanel = MakePanel("Panel", 0, go);
        screen->ui_cur = MakeObject("Root", go);
        // Awake runs inside this call, so the registration has been tried by the time the lambda
        // returns.
        go->SetActive(true);
        return screen;
    };
    Ref<UIMail> first = complete("Mail1");
    Ref<UIMail> second = complete("Mail2");
    Ref<gameui::UIBase> registered;
    // Both screens register under the class name "UIMail", which is why the second one collides.
    ASSERT_TRUE(UIManager::mUIScript->TryGetValue(Text("UIMail"), &registered));
    EXPECT_EQ(registered.Get(), static_cast<gameui::UIBase*>(first.Get())) << "the second is refused";

    // The refused screen has to go first: if its end removed the entry by name alone, the
    // registered one would be missing below.
    engine::Object::DestroyImmediate(second->get_gameObject());
    EXPECT_TRUE(engine::Object::op_Implicit(first)) << "the refused screen's end leaves the registered one";
    EXPECT_TRUE(UIManager::mUIScript->ContainsKey(Text("UIMail")));
    engine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_FALSE(UIManager::mUIScript->ContainsKey(Text("UIMail")));
    UIManager::mUIScript->Clear();
    UIManager::instance = nullptr;
}

TEST_F(MailScreenTest, DestroyingTheScreenClearsItsInstance)
{
    Store({{1, 2, {}}});
    Enter();
    // DestroyImmediate finishes within the call, so the instance can be checked without running a
    // frame.
    engine::Object::DestroyImmediate(m_Screen->get_gameObject());
    EXPECT_EQ(UIMail::instance.Get(), nullptr);
}
}
}
