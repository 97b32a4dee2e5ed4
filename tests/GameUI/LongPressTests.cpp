// The long-press button and toggle (a press of a second of real time or more is long), the
// demonstration component's log lines, the stamina potion box and the screen adaptation.

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/UseItem.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/UIAdaptive.tav.h"
#include "Game/UI/Common/UIAddPower.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIButtonTest.tav.h"
#include "Game/UI/Common/UIMyButton.tav.h"
#include "Game/UI/Common/UIMyToggle.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Screen.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIRoot.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIGlobal;

// Plays a held press as one frame whose length is the hold, so a case of two seconds costs a
// single Frame(). The tests write to statics that outlive them (the box manager, the bag, the
// globals), and TearDown puts these back.
class LongPressTest : public ScriptFrameTest
{
protected:
    // The frame step is reset here too, in case a test ended while PressFor's long step was still
    // set. The bag is a static dictionary, so it is emptied in place, not replaced. The base class
    // goes last, once the statics no longer refer to the test's objects.
    void TearDown() override
    {
        GetTimeManager().SetFixedFrameStep(kFrame);
        gameui::UIBoxManager::instance = nullptr;
        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> bag = gameui::UIBackSack::items;
        bag->Clear();
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    static void Press(engine::GameObject* go, bool pressed)
    {
        // SendMessage takes an object, so the bool has to be boxed first.
        go->SendMessage(Text("OnPress"), tavrec::vm::ObjectRef(tavrec::vm::AsyncCalls::BoxArgument(pressed)));
    }
    // Held for the frames of the step, then released and clicked, as the kit's touches do.
    static void PressFor(engine::GameObject* go, float seconds)
    {
        // The press comes before the long step, so the whole step counts as holding time. The
        // normal step returns before the release, so later frames are of ordinary length.
        Press(go, true);
        GetTimeManager().SetFixedFrameStep(seconds);
        Frame();
        GetTimeManager().SetFixedFrameStep(kFrame);
        Press(go, false);
        // The click is sent after a long press as well; the component itself must tell the two
        // apart and drop it.
        go->SendMessage(Text("OnClick"));
    }
};

TEST_F(LongPressTest, ALongPressRunsItsOwnActionsAndAShortOneTheClicks)
{
    // Capturing starts before the first frame, because the "init" line is logged during it.
    ovrintest::LogCapture log;
    Ref<engine::GameObject> go = MakeObject("Hold");
    Ref<gameui::UIMyButton> button = Add<gameui::UIMyButton>(go);
    Add<gameui::UIButtonTest>(go);
    Frame(); // the demonstration wires both lists
    EXPECT_EQ(log.CountMessagesContaining("init"), 1u);
    struct Case
    {
        const char* name;
        float seconds;
        bool longPress;
    };
    // All four cases run in this order on one button, so the second also proves that the
    // long-press flag of the first does not linger.
    const Case cases[] = {
        {"exactly a second is long", 1.0f, true},
        {"a short click after a long press", 0.125f, false},
        {"0.99 s is short", 0.99f, false},
        {"two seconds", 2.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        PressFor(go, c.seconds);
        // Read after the release and the click, so the flag has to outlast both. At 0.99 s it is
        // false, with no 长按 line and one 点击 line; at 1.0 s it is the reverse.
        EXPECT_EQ(button->longPress, c.longPress);
        EXPECT_EQ(log.CountMessagesContaining("长按"), c.longPress ? 1u : 0u);
        EXPECT_EQ(log.CountMessagesContaining("点击"), c.longPress ? 0u : 1u);
        if (c.longPress)
            EXPECT_EQ(button->pressTime, 0.0f);
    }
    // While another button's actions run, a click runs nothing.
    log.Clear();
    Ref<uikit::UIButton> other = Add<uikit::UIButton>(MakeObject("Other"));
    // current is a static: left set, it would make later clicks on other buttons do nothing, so it
    // goes back to null right after the click.
    uikit::UIButton::current = other.Get();
    go->SendMessage(Text("OnClick"));
    uikit::UIButton::current = nullptr;
    EXPECT_EQ(log.CountMessagesContaining("点击"), 0u);
}

TEST_F(LongPressTest, AToggleSwitchesOnAClickButNotOnALongPressOrWhenDisabled)
{
    struct Case
    {
        const char* name;
        float seconds;
        bool enabled;
        bool switched;
    };
    const Case cases[] = {
        {"a click", 0.125f, true, true},
        {"a long press", 1.0f, true, false},
        {"a click after a long press", 0.5f, true, true},
        {"a click on a disabled toggle", 0.125f, false, false},
    };
    Ref<engine::GameObject> go = MakeObject("Switch");
    Ref<gameui::UIMyToggle> toggle = Add<gameui::UIMyToggle>(go);
    Frame();
    // The toggle keeps its state from case to case, so each one compares with the value just
    // before it: the first flips it, the second leaves it, the third flips it back and the last
    // leaves it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        toggle->set_enabled(c.enabled);
        const bool before = toggle->get_value();
        PressFor(go, c.seconds);
        EXPECT_EQ(toggle->get_value() != before, c.switched);
    }
}

TEST_F(LongPressTest, APotionIsUsedOneAtATimeAndItsShortageTipped)
{
    Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
    // Made inactive before the manager is added, so that its Awake does not run; instance is
    // therefore set by hand.
    boxes->SetActive(false);
    gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    struct Case
    {
        const char* name;
        bool held;
        uint32_t num;
        bool sent;
    };
    const Case cases[] = {
        {"no potion in the bag", false, 0, false},
        {"a potion stack of 0", true, 0, false},
        {"one potion", true, 1, true},
        {"seven potions: one used", true, 7, true},
    };
    Ref<engine::GameObject> go = MakeObject("AddPower");
    Ref<gameui::UIAddPower> power = Add<gameui::UIAddPower>(go);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> bag = gameui::UIBackSack::items;
        bag->Clear();
        if (c.held)
        {
            auto potion = tavrec::vm::New<msg::Item>();
            potion->set_ItemId(121001);
            // The net id differs from the item id, so the check on the message shows which of the
            // two is sent: 900, not 121001.
            potion->set_NetId(900);
            potion->set_Num(c.num);
            bag->Add(121001u, potion);
        }
        UIGlobal::commonTips->Clear();
        // Zero stands for "nothing sent", so each case must start from it.
        gamenet::NetworkMgr::recMsgId = 0;
        power->OnUse();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, c.sent ? 18 : 0);
        // The body is decoded only when this case sent one. Num stays 1 even for the stack of
        // seven.
        if (c.sent)
        {
            Ref<msg::UseItem> use = msg::UseItem::Deserialize(SentBody());
            EXPECT_EQ(use->get_Id(), 900u);
            EXPECT_EQ(use->get_Num(), 1u);
            EXPECT_EQ(use->get_Target(), 0u);
        }
        Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> pending = UIGlobal::commonTips;
        // A fatal check, because Get(0) below needs an entry in the list.
        ASSERT_EQ(pending->Count(), c.sent ? 0 : 1);
        if (!c.sent)
            EXPECT_EQ(Utf8(pending->Get(0)), "体力药水不足！");
    }
    gameui::ClearRecordedCalls();
    power->OnBuy();
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(1)"});
}

// The player's screen is the screen manager's; here its size is the test's.
int s_ScreenWidth = 0, s_ScreenHeight = 0;
int32_t ScreenWidth()
{
    return s_ScreenWidth;
}
int32_t ScreenHeight()
{
    return s_ScreenHeight;
}

// When height / width is above 0.67, the height becomes 960 * height / width, cut to a whole
// number: 960 * 768 / 1024 = 720 and 960 * 671 / 1000 = 644.16, so 644. At 0.67 or below it stays
// 640.
TEST_F(LongPressTest, TallScreensKeepAVirtualWidthOf960)
{
    // A local static, so the binding is made once per process. The bound functions read the two
    // variables, so a case changes the screen without binding again.
    static const bool s_Bound =
        tavrec::vm::InternalCalls::Add("OvrinEngine.Screen::get_width()", reinterpret_cast<const void*>(&ScreenWidth)) &&
        tavrec::vm::InternalCalls::Add("OvrinEngine.Screen::get_height()", reinterpret_cast<const void*>(&ScreenHeight));
    (void)s_Bound;
    struct Case
    {
        int width, height, expected;
    };
    const Case cases[] = {
        {1024, 768, 720},  // 0.75
        {1136, 640, 640},  // 0.563: unchanged
        {1000, 670, 640},  // exactly 0.67: unchanged
        {1000, 671, 644},  // just above
        {2048, 1536, 720}, // 4:3 at twice the pixels
        {0, 0, 640},       // no screen yet
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        s_ScreenWidth = c.width;
        s_ScreenHeight = c.height;
        Ref<engine::GameObject> go = MakeObject("Root");
        // Kept inactive until root and manualHeight are set, because Awake reads both.
        go->SetActive(false);
        Ref<uikit::UIRoot> root = Add<uikit::UIRoot>(go);
        root->manualHeight = 640;
        Add<gameui::UIAdaptive>(go)->root = root;
        go->SetActive(true); // Awake
        EXPECT_EQ(root->manualHeight, c.expected);
        // The same numbers without components: if only the check above fails, the wiring is at
        // fault and not the arithmetic.
        EXPECT_EQ(gameui::UIAdaptive::AdaptedHeight(c.width, c.height, 640), c.expected);
    }
}
}
}
