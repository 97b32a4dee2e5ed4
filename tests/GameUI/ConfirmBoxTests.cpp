// The confirm box by kind (what confirming and exiting send), its re-use, the floating tip's
// flight, the information box by text and by a row of the tips table, and the locked-button tip.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/AnsFriendPk.tav.h"
#include "Game/Msg/Classes/BuyECShopItem.tav.h"
#include "Game/Msg/Classes/FreshActivityMon.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxInfo.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIBubblingTips.tav.h"
#include "Game/UI/Common/UIButtonTips.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::ConfirmType;
using gameui::UIGlobal;

// Runs the small shared boxes on hand-built widgets: the confirm box, the floating tip, the
// information box and the locked-button tip. SetUp replaces the tips table by one holding only row
// 301, and clears the recorded calls and the UI globals. A test sets up a component, lets a frame
// run Start where buttons need wiring, clicks, and then looks at the labels, the last request, the
// recorded calls or the queue of common tips. All of those but the labels are static, so they are
// cleared before each look that counts.
class ConfirmBoxTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // Saved before the swap below, so that TearDown can restore the table for later suites.
        m_Rows = gamedata::ConfigsData::cfg_boxTip;
        auto rows = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>>();
        auto row = tavrec::vm::New<gamedata::ConfigsData::UIBoxTips>();
        row->id = 301;
        row->cntitle = Text("等级不足");
        row->cncontent = Text("30级开放");
        rows->Add(301u, row);
        gamedata::ConfigsData::cfg_boxTip = rows;
    }
    void TearDown() override
    {
        gamedata::ConfigsData::cfg_boxTip = m_Rows.Get();
        // Both instances point at objects that belong to one test; left set, they would reach into
        // the next one.
        gameui::UIBoxManager::instance = nullptr;
        gameui::UIEqRefine::instance = nullptr;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    // "id:fields" of the request sent last (the kept frame); empty when none was sent.
    static std::string LastRequest()
    {
        const int32_t id = gamenet::NetworkMgr::recMsgId;
        if (id == 0)
            return "";
        Ref<tavrec::vm::ArrayOf<uint8_t>> array = SentBody();
        switch (id)
        {
        case 158:
        {
            Ref<msg::AnsFriendPk> answer = msg::AnsFriendPk::Deserialize(array);
            return "158:" + std::to_string(answer->get_Res()) + "/" + std::to_string(answer->get_Id());
        }
        case 190: return "190:" + std::to_string(msg::BuyECShopItem::Deserialize(array)->get_Id());
        case 195:
        {
            Ref<msg::FreshActivityMon> fresh = msg::FreshActivityMon::Deserialize(array);
            return "195:" + std::to_string(fresh->get_Type()) + "/" + std::to_string(fresh->get_Way());
        }
        // An unexpected request still yields its id, so the failed comparison shows what was sent.
        default: return std::to_string(id) + ":?";
        }
    }
    Ref<uikit::UIButton> MakeButton(const char* name, engine::GameObject* parent)
    {
        return Add<uikit::UIButton>(MakeObject(name, parent));
    }

    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>> m_Rows;
};

// One box serves all cases. It is wired once, by the only frame of this test, and each Init must
// then fully replace the kind, the layout and the value left by the case before.
TEST_F(ConfirmBoxTest, EachKindSendsWhatItsButtonsAsk)
{
    Ref<engine::GameObject> go = MakeObject("ConfirmTips");
    Ref<gameui::UIConfirmTips> box = Add<gameui::UIConfirmTips>(go);
    box->bt_confirm = MakeButton("Confirm", go);
    box->bt_exit = MakeButton("Exit", go);
    box->lb_title = Add<uikit::UILabel>(MakeObject("Title", go));
    box->lb_content = Add<uikit::UILabel>(MakeObject("Content", go));
    Frame(); // Start wires the buttons
    // A refine view over a piece without a row: the refine runs and refuses it as a white piece.
    gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(MakeObject("Boxes")).Get();
    gameui::UIEqRefine::instance = tavrec::vm::New<gameui::UIEqRefine>().Get();
    // The ids that come back in the requests are chosen to be distinct: 77 for the challenge, 2
    // for the wanted type and 5001 for the value passed to Init.
    Ref<msg::FriendPk> challenge = UIGlobal::friendPK;
    challenge->set_Id(77);
    UIGlobal::wantedType = 2;

    struct Case
    {
        const char* name;
        ConfirmType kind;
        bool exitShown;
        float confirmX;
        const char* confirmSends;
        const char* exitSends;
        // Null means that no call may be recorded at all.
        const char* recorded;
    };
    // A challenge is the one kind that answers on both buttons, with result 1 for confirm and 2
    // for exit: "158:1/77" and "158:2/77". The refresh sends the wanted type 2 and way 1. Kind 3
    // shows both buttons, yet neither sends anything.
    const Case cases[] = {
        {"a plain notice", ConfirmType(0), false, 0.0f, "", "", nullptr},
        {"a friend's challenge", ConfirmType::FRIENDPK, true, -85.0f, "158:1/77", "158:2/77", nullptr},
        {"a VIP-shop item", ConfirmType::PaySHOP, true, -85.0f, "190:5001", "", nullptr},
        {"the wanted missions' refresh", ConfirmType::WANTEDREFRESH, true, -85.0f, "195:2/1", "", nullptr},
        {"a refine", ConfirmType::EQREFINE, true, -85.0f, "", "", "UIBoxManager.CommonTips(11806)"},
        {"a kind without an action", ConfirmType(3), true, -85.0f, "", "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        box->Init(c.kind, Text("标题"), Text("内容"), 5001u);
        EXPECT_EQ(box->bt_exit->get_gameObject()->get_activeSelf(), c.exitShown);
        // With an exit button beside it the confirm button moves left to -85; alone it stands in
        // the middle at 0. The height stays the same for both.
        EXPECT_EQ(box->bt_confirm->get_transform()->get_localPosition().x, c.confirmX);
        EXPECT_EQ(box->bt_confirm->get_transform()->get_localPosition().y, -75.0f);
        // Both records are emptied after Init and before the click, so what is compared comes from
        // the button alone.
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        box->bt_confirm->SendMessage(Text("OnClick"));
        EXPECT_EQ(LastRequest(), c.confirmSends);
        // The whole list is compared, so an extra call fails as well as a missing one.
        EXPECT_EQ(gameui::RecordedCalls(), c.recorded != nullptr ? std::vector<std::string>{c.recorded} : std::vector<std::string>{});
        // Zeroed again so that the confirm's request is not taken for the exit's.
        gamenet::NetworkMgr::recMsgId = 0;
        if (c.exitShown)
            box->bt_exit->SendMessage(Text("OnClick"));
        EXPECT_EQ(LastRequest(), c.exitSends);
    }
}

TEST_F(ConfirmBoxTest, AReusedBoxTakesTheNewKindAndTextsAndKeepsItsSecondValue)
{
    Ref<engine::GameObject> go = MakeObject("ConfirmTips");
    Ref<gameui::UIConfirmTips> box = Add<gameui::UIConfirmTips>(go);
    // This box has no buttons at all, so Init has to manage without them.
    box->lb_title = Add<uikit::UILabel>(MakeObject("Title", go));
    box->lb_content = Add<uikit::UILabel>(MakeObject("Content", go));
    box->panel = MakePanel("Panel", 0, go);
    // Stores 11 and 22; the four-argument call that follows replaces the 11 by 33 and leaves the
    // 22 standing. A kind that reads value2 must therefore be opened with the five-argument form.
    box->Init(ConfirmType::PaySHOP, Text("购买"), Text("确定购买？"), 11u, 22u);
    box->Init(ConfirmType::WANTEDREFRESH, Text("刷新"), Text("确定刷新？"), 33u);
    EXPECT_EQ(box->type, ConfirmType::WANTEDREFRESH);
    EXPECT_EQ(box->value, 33u);
    EXPECT_EQ(box->value2, 22u) << "only the five-argument form sets it";
    EXPECT_EQ(Utf8(box->lb_title->get_text()), "刷新");
    EXPECT_EQ(Utf8(box->lb_content->get_text()), "确定刷新？");
    // The short form: titled "提示", value 0, above the top screen.
    UIGlobal::curDepth = 40;
    box->Init(ConfirmType(0), Text("已开通"));
    EXPECT_EQ(Utf8(box->lb_title->get_text()), "提示");
    EXPECT_EQ(box->value, 0u);
    EXPECT_EQ(box->panel->get_depth(), 41);
}

// Frames are 1/8 s: the default flight takes eight.
TEST_F(ConfirmBoxTest, AFloatingTipFliesFromItsStartToItsEndInItsTime)
{
    // A fresh tip carries usable defaults: an empty text, a flight of one second and the start and
    // end points passed to Init below.
    Ref<gameui::BubblingTip> tip = tavrec::vm::New<gameui::BubblingTip>();
    EXPECT_EQ(Utf8(tip->tips), "");
    EXPECT_EQ(tip->time, 1.0f);
    Ref<engine::GameObject> go = MakeObject("Bubbling");
    Ref<gameui::UIBubblingTips> bubble = Add<gameui::UIBubblingTips>(go);
    Ref<engine::GameObject> labelObject = MakeObject("Label", go);
    // Hidden at first, so that the check after Init shows it is Init that reveals the label.
    labelObject->SetActive(false);
    bubble->lb_tips = Add<uikit::UILabel>(labelObject);
    bubble->tw_pos = Add<uikit::TweenPosition>(labelObject);
    bubble->Init(Text("+50"), tip->from, tip->to, tip->time);
    EXPECT_TRUE(labelObject->get_activeSelf());
    EXPECT_EQ(Utf8(bubble->lb_tips->get_text()), "+50");
    std::vector<float> heights;
    // Nine frames are 1.125 s, one frame more than the flight of 1 s. After four of them the label
    // must be strictly between 0 and 200; after the ninth it must rest at exactly 200.
    for (int frame = 0; frame < 9; ++frame)
    {
        Frame();
        heights.push_back(labelObject->get_transform()->get_localPosition().y);
    }
    EXPECT_GT(heights[3], 0.0f);
    EXPECT_LT(heights[3], 200.0f);
    EXPECT_FLOAT_EQ(heights[8], 200.0f);
    EXPECT_EQ(labelObject->get_transform()->get_localPosition().x, 0.0f);
}

TEST_F(ConfirmBoxTest, AnInformationBoxShowsItsTextsOrStaysEmptyForAMissingRow)
{
    Ref<engine::GameObject> go = MakeObject("BoxInfo");
    Ref<gameui::UIBoxInfo> box = Add<gameui::UIBoxInfo>(go);
    box->lb_title = Add<uikit::UILabel>(MakeObject("Title", go));
    box->lb_content = Add<uikit::UILabel>(MakeObject("Content", go));
    box->bt_canel = MakeButton("Cancel", go);
    struct Case
    {
        uint32_t id;
        const char* title;
        const char* content;
        size_t logged;
    };
    // Row 301 exists and row 999 does not; the missing one must leave both labels empty and log
    // once.
    for (const Case& c : {Case{301, "等级不足", "30级开放", 0}, Case{999, "", "", 1}})
    {
        SCOPED_TRACE(c.id);
        ovrintest::LogCapture log;
        // Old texts are written first, so a missing row that merely left the labels alone would be
        // noticed.
        box->SetLabel(Text("旧"), Text("旧的"));
        // The unsigned argument picks the overload that looks the texts up in the tips table.
        box->SetLabel(c.id);
        EXPECT_EQ(Utf8(box->lb_title->get_text()), c.title);
        EXPECT_EQ(Utf8(box->lb_content->get_text()), c.content);
        EXPECT_EQ(log.CountMessagesContaining("UIBoxInfo: no Msgtip row " + std::to_string(c.id)), c.logged);
    }
    Frame(); // Start wires the close button
    box->bt_canel->SendMessage(Text("OnClick"));
    // Closing takes effect with the frame, so the object is checked only after it.
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(go));
}

TEST_F(ConfirmBoxTest, ALockedButtonExplainsItselfAndAnOpenOneSaysNothing)
{
    Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
    // On an inactive object the manager gets no frame calls, so queued tips stay in commonTips
    // where the test reads them.
    boxes->SetActive(false);
    Ref<gameui::UIBoxManager> manager = Add<gameui::UIBoxManager>(boxes);
    gameui::UIBoxManager::instance = manager.Get();
    struct Case
    {
        const char* name;
        bool toggle;
        bool enabled;
        int tipsId;
        bool manager;
        const char* queued; // null: nothing
    };
    // Tips are queued for a disabled widget only. The error text covers an id without a row, a
    // negative id, and also a missing manager, even though row 301 exists in that last case.
    const Case cases[] = {
        {"a locked button", false, false, 301, true, "30级开放"},
        {"an open button", false, true, 301, true, nullptr},
        {"a locked toggle", true, false, 301, true, "30级开放"},
        {"an open toggle", true, true, 301, true, nullptr},
        {"an id the table lacks", false, false, 302, true, "提示id错误!"},
        {"a negative id", false, false, -1, true, "提示id错误!"},
        {"no box manager", false, false, 301, false, "提示id错误!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::commonTips->Clear();
        gameui::UIBoxManager::instance = c.manager ? manager.Get() : nullptr;
        Ref<engine::GameObject> go = MakeObject("Locked");
        // Both widgets are held by their common base, which is all that is needed to enable or
        // disable them.
        Ref<engine::Behaviour> widget = c.toggle ? Ref<engine::Behaviour>(Add<uikit::UIToggle>(go).Get())
                                                 : Ref<engine::Behaviour>(Add<uikit::UIButton>(go).Get());
        Ref<gameui::UIButtonTips> tips = Add<gameui::UIButtonTips>(go);
        // Tells the component which of the two widgets to take in Start, so it has to be set
        // before the frame.
        tips->Toggle = c.toggle;
        tips->tipsId = c.tipsId;
        Frame(); // Start takes the widget
        // Changed after Start has run, so the component must look at the widget's state at the
        // click and not remember it.
        widget->set_enabled(c.enabled);
        // Sent to the object and not to the widget, so the tips component beside it receives the
        // click as well.
        go->SendMessage(Text("OnClick"));
        Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> pending = UIGlobal::commonTips;
        // Asserted, because reading entry 0 of an empty queue below would make no sense.
        ASSERT_EQ(pending->Count(), c.queued != nullptr ? 1 : 0);
        if (c.queued != nullptr)
            EXPECT_EQ(Utf8(pending->Get(0)), c.queued);
        // Removed at once, so the next case's frame does not run this widget too.
        engine::Object::DestroyImmediate(go);
    }
}
}
}
