// The notice board over the notice table: rows "date    title" in the table's order, the detail
// view with its line breaks and black texts, a second press showing the second notice, a refill
// replacing the rows, and an empty or missing table leaving the board hidden.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UINotice.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UINotice;
using gameui::UINoticeMsg;
using Notices = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtNotice>>;

// One notice as plain literals. The id serves both as the row's field and as its key in the table.
struct NoticeRow
{
    uint32_t id;
    const char* time;
    const char* title;
    const char* name;
    const char* desc;
};

// Fills the static notice table, lets the board's Init turn it into rows, and presses rows to read
// the detail view. Table must run before Init, and Init before Press or Rows show the new content.
// The old table is held in a root and put back in TearDown.
class NoticeBoardTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Table = ConfigsData::cfg_notice;
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> row = MakeObject("NoticeRow", prefabs);
        Add<UINoticeMsg>(row)->lb_title = Add<uikit::UILabel>(MakeObject("Title", row));

        Ref<engine::GameObject> go = MakeObject("Notice");
        m_Board = Add<UINotice>(go).Get();
        m_Board->go_msg = row;
        // The window is a child of the board, so the board's own object stays active while the
        // window is hidden. The grid and the detail view hang below it.
        m_Board->ui_cur = MakeObject("Board", go);
        // Hidden at first, so a test can tell that Init showed the window, or that it left it
        // alone.
        m_Board->ui_cur->SetActive(false);
        m_Board->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Board->ui_cur));
        m_Board->ui_more = MakeObject("More", m_Board->ui_cur);
        m_Board->ui_more->SetActive(false);
        m_Board->lb_title = Add<uikit::UILabel>(MakeObject("MoreTitle", m_Board->ui_more));
        m_Board->lb_desc = Add<uikit::UILabel>(MakeObject("MoreDesc", m_Board->ui_more));
        m_Board->lb_name = Add<uikit::UILabel>(MakeObject("MoreName", m_Board->ui_more));
        m_Board->lb_time = Add<uikit::UILabel>(MakeObject("MoreTime", m_Board->ui_more));
        Frame(); // Start
    }
    void TearDown() override
    {
        ConfigsData::cfg_notice = m_Table.Get();
        UINotice::instance = nullptr;
        ScriptFrameTest::TearDown();
    }
    // Builds a new table on each call instead of adding to the last one. The ids within a call
    // must differ, since Dictionary.Add refuses a key it already has.
    static void Table(std::initializer_list<NoticeRow> rows)
    {
        auto table = tavrec::vm::New<Notices>();
        for (const NoticeRow& row : rows)
        {
            auto notice = tavrec::vm::New<ConfigsData::TxtNotice>();
            notice->id = row.id;
            notice->time = Text(row.time);
            notice->title = Text(row.title);
            notice->name = Text(row.name);
            notice->desc = Text(row.desc);
            table->Add(row.id, notice);
        }
        ConfigsData::cfg_notice = table;
    }
    // Reads the labels through the list of row objects rather than the grid's children, so rows
    // waiting for destruction are not counted.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < m_Board->msgList->Count(); ++i)
        {
            Ref<UINoticeMsg> row = m_Board->msgList->Get(i)->GetComponent<UINoticeMsg>();
            texts.push_back(Utf8(row->lb_title->get_text()));
        }
        return texts;
    }
    void Press(int32_t at) const { m_Board->msgList->Get(at)->SendMessage(Text("OnClick")); }
    // The order is title, text, name, time; the expected lists below follow it.
    std::vector<std::string> Detail() const
    {
        return {Utf8(m_Board->lb_title->get_text()), Utf8(m_Board->lb_desc->get_text()),
                Utf8(m_Board->lb_name->get_text()), Utf8(m_Board->lb_time->get_text())};
    }

    tavrec::gc::Root<UINotice> m_Board;
    tavrec::gc::Root<Notices> m_Table;
};

// The ids go in as 7 and then 3, so a board that sorted by id would show the rows the other way
// round.
TEST_F(NoticeBoardTest, RowsShowDateAndTitleAndAPressShowsTheNotice)
{
    Table({{7, "2015-06-01", "T", "Editor", "a/nb"}, {3, "2015-06-02", "U", "Desk", "c"}});
    EXPECT_EQ(UINotice::instance.Get(), m_Board.Get());
    m_Board->Init();
    EXPECT_TRUE(m_Board->ui_cur->get_activeSelf());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2015-06-01    T", "2015-06-02    U"})) << "the table's order";
    EXPECT_TRUE(m_Board->grid->repositionNow);
    EXPECT_FALSE(m_Board->ui_more->get_activeSelf());

    Press(0);
    EXPECT_TRUE(m_Board->ui_more->get_activeSelf());
    // The mark is a slash followed by n, so a/nb becomes two lines. Only the text gets the six
    // leading spaces; all four parts get the black colour code.
    EXPECT_EQ(Detail(), (std::vector<std::string>{"[000000]T", "      [000000]a\nb", "[000000]Editor", "[000000]2015-06-01"}));
    Press(1);
    EXPECT_EQ(Detail(), (std::vector<std::string>{"[000000]U", "      [000000]c", "[000000]Desk", "[000000]2015-06-02"}));
}

// Four marks in /na/n/nb/n give four breaks, the two in a row leaving an empty line. In a/b n the
// slash is not directly followed by n, so the text stays as it is. An empty text leaves just the
// indent and the colour code.
TEST_F(NoticeBoardTest, EveryLineBreakMarkIsALineBreak)
{
    struct Case
    {
        const char* desc;
        const char* shown;
    };
    const Case cases[] = {
        {"a/nb", "      [000000]a\nb"},
        {"/na/n/nb/n", "      [000000]\na\n\nb\n"},
        {"a/b n", "      [000000]a/b n"},
        {"", "      [000000]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.desc);
        Table({{1, "2015-06-01", "T", "Editor", c.desc}});
        m_Board->Init();
        // The board is refilled for each case without a frame between, so row 0 must already be
        // the new one.
        Press(0);
        EXPECT_EQ(Utf8(m_Board->lb_desc->get_text()), c.shown);
    }
}

TEST_F(NoticeBoardTest, ARefillReplacesTheRows)
{
    Table({{1, "d1", "A", "n", "x"}, {2, "d2", "B", "n", "y"}});
    m_Board->Init();
    Table({{5, "d5", "C", "n", "z"}});
    m_Board->Init();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d5    C"}));
    // The list changes at once, but the old row objects leave the grid only when the frame ends,
    // so the child count is checked after it.
    Frame(); // the old rows' destruction
    EXPECT_EQ(m_Board->grid->get_transform()->get_childCount(), 1);
    Press(0);
    EXPECT_EQ(Utf8(m_Board->lb_title->get_text()), "[000000]C") << "one handler a row";
}

TEST_F(NoticeBoardTest, AnEmptyOrMissingTableLeavesTheBoardHidden)
{
    // The empty table is tried first, then none at all. The window starts hidden, so Init must
    // neither show it nor fail on the null table.
    for (bool missing : {false, true})
    {
        SCOPED_TRACE(missing);
        Table({});
        if (missing)
            ConfigsData::cfg_notice = nullptr;
        m_Board->Init();
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(m_Board->ui_cur->get_activeSelf());
    }
}

TEST_F(NoticeBoardTest, DestroyingTheBoardClearsItsInstance)
{
    // Destroyed at once, with no frame in between, so the instance must be cleared during the
    // destruction itself.
    engine::Object::DestroyImmediate(m_Board->get_gameObject());
    EXPECT_EQ(UINotice::instance.Get(), nullptr);
}
}
}
