// The waiting and reconnect box on the box manager: its timeline from the raised flag, hiding it
// early, a second request while it shows, try again online and offline, requests that wait for no
// answer; and the rank rows' backgrounds.

#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamenet::NetworkMgr;
using gameui::UIBoxManager;
using gameui::UIGlobal;
using gameui::UIReconnect;

// The player's level loading is the scene manager's: here the names asked for are kept.
std::vector<std::string> s_ReconnectLevelsLoaded;
// Stands in for the engine's level load: it keeps the name as UTF-8 and returns null, so no load
// operation starts and a caller gets nothing to wait on. The list it fills is a file-wide static
// that outlives a test, so a test clears it before looking.
engine::AsyncOperation* RecordReconnectLevelLoad(TavrecString* name, int32_t, bool, bool)
{
    s_ReconnectLevelsLoaded.push_back(tavrec::vm::String::ToUtf8(name));
    return nullptr;
}

// Builds a small tree, UIMessageBox over Reconnect over Animation and Title, and drives it by
// frames. The roots keep these managed objects alive between frames, since the fixture itself is
// native memory.
class ReconnectBoxTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        // A new socket for each test, so bytes counted in the send buffer come from that test
        // alone.
        NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        NetworkMgr::_online = false;
        m_Root = MakeObject("UIMessageBox").Get();
        m_Box = MakeObject("Reconnect", m_Root.Get()).Get();
        // The box is switched off before its components go on, so it begins hidden and the first
        // Raise is what brings it up.
        m_Box->SetActive(false);
        Add<uikit::UIPanel>(m_Box.Get());
        m_Box->AddComponent<UIReconnect>();
        m_Reconnect = m_Box->GetComponent<UIReconnect>().Get();
        m_Animation = MakeObject("Animation", m_Box.Get()).Get();
        m_Title = MakeObject("Title", m_Box.Get()).Get();
        m_Animation->SetActive(false);
        m_Title->SetActive(false);
        m_Reconnect->animationGo = m_Animation.Get();
        m_Reconnect->titleGo = m_Title.Get();
        m_Manager = Add<UIBoxManager>(m_Root.Get()).Get();
        m_Manager->reconnectGo = m_Box.Get();
        // One frame passes with everything wired and the flag still down, before a test raises it.
        Frame();
    }
    void TearDown() override
    {
        // These statics outlive the test. They are cleared before the base fixture tears down, so
        // the next test does not start with a manager or box from this one.
        UIBoxManager::instance = nullptr;
        UIReconnect::instance = nullptr;
        NetworkMgr::_online = false;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    // What the box shows: "" for nothing, "animation", "buttons" or "animation+buttons".
    std::string Showing() const
    {
        // "hidden" means the box itself is inactive; "" means the box is up with neither child on.
        // Tests rely on the difference to tell a request that has just begun waiting from one that
        // raised nothing.
        if (!m_Box->get_activeInHierarchy())
            return "hidden";
        std::string shown = m_Animation->get_activeSelf() ? "animation" : "";
        if (m_Title->get_activeSelf())
            shown += shown.empty() ? "buttons" : "+buttons";
        return shown;
    }
    // Runs frames up to the time (seconds since the flag was raised) and says what shows then.
    std::string At(float seconds)
    {
        // Runs as many whole frames as fit up to the time; the 1e-4 absorbs rounding in the summed
        // frame steps. Time only goes forward: asking for a moment already passed runs no frame
        // and reports the present state, so a test must ask in ascending order.
        while (m_Elapsed + kFrame <= seconds + 1e-4f)
        {
            Frame();
            m_Elapsed += kFrame;
        }
        return Showing();
    }
    void Raise()
    {
        UIGlobal::isReconnect = true;
        Frame(); // the box manager's Update shows the box
        // The clock starts after the frame that shows the box, so that frame is not counted in the
        // times given to At.
        m_Elapsed = 0.0f;
    }

    tavrec::gc::Root<engine::GameObject> m_Root, m_Box, m_Animation, m_Title;
    tavrec::gc::Root<UIReconnect> m_Reconnect;
    tavrec::gc::Root<UIBoxManager> m_Manager;
    float m_Elapsed = 0.0f;
};

TEST_F(ReconnectBoxTest, TheBoxLeftWaitingShowsTheAnimationAtOneSecondAndTheButtonsAtSeven)
{
    Raise();
    EXPECT_EQ(UIReconnect::instance.Get(), m_Reconnect.Get());
    // The times bracket each change: still blank at 0.875 and animated at 1.0, no buttons at 6.875
    // and both at 7.0. The entry at 9.0 checks that nothing goes away later.
    const std::pair<float, const char*> timeline[] = {
        {0.0f, ""}, {0.875f, ""}, {1.0f, "animation"}, {6.875f, "animation"}, {7.0f, "animation+buttons"}, {9.0f, "animation+buttons"},
    };
    for (const auto& [seconds, shown] : timeline)
        EXPECT_EQ(At(seconds), shown) << seconds << " s";
    // The answer hides it; the next request starts afresh.
    m_Manager->ShowReconnect(false);
    EXPECT_EQ(Showing(), "hidden");
    // The children's own flags are read here, because a child left on would show at once when the
    // box comes up again, instead of after its second of waiting.
    EXPECT_FALSE(m_Animation->get_activeSelf());
    EXPECT_FALSE(m_Title->get_activeSelf());
    Raise();
    EXPECT_EQ(At(0.875f), "");
    EXPECT_EQ(At(1.0f), "animation");
}

TEST_F(ReconnectBoxTest, AnAnswerWithinHalfASecondLeavesNothingShownNorPending)
{
    Raise();
    EXPECT_EQ(At(0.5f), "");
    m_Manager->ShowReconnect(false);
    // Eight seconds passes both the 1 s and the 7 s marks, so a timer that survived the hiding
    // would have switched on a child by now. The own flags below reveal that even under a hidden
    // box.
    EXPECT_EQ(At(8.0f), "hidden");
    EXPECT_FALSE(m_Animation->get_activeSelf());
    EXPECT_FALSE(m_Title->get_activeSelf());
}

TEST_F(ReconnectBoxTest, ASecondRequestWhileWaitingKeepsTheTimeline)
{
    Raise();
    EXPECT_EQ(At(3.0f), "animation");
    // Raised 3 s into the wait. Had it restarted the timeline, the buttons would come at about 10
    // s and the check at 7.0 would fail.
    UIGlobal::isReconnect = true; // another request goes out
    EXPECT_EQ(At(6.875f), "animation");
    EXPECT_EQ(At(7.0f), "animation+buttons");
}

TEST_F(ReconnectBoxTest, TryAgainResendsTheKeptFrameOnlineAndAsksForTheReloginOffline)
{
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    // Sending message 17 leaves the frame that a retry sends again; recMsgId shows which message
    // is kept.
    ASSERT_TRUE(sender->Send(17));
    ASSERT_EQ(NetworkMgr::recMsgId, 17);
    Ref<NetworkMgr> manager = New<NetworkMgr>();
    // Awake is called by hand, as this manager is made directly and not added to an object. The
    // test clears the static _instance at its end so that later tests do not find this manager.
    manager->Awake();
    struct Case
    {
        const char* name;
        bool online;
        int32_t resent;
        bool flags;
    };
    const Case cases[] = {
        {"connected: the kept frame again", true, 1, false},
        {"disconnected: the relogin asked for", false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->relogin = false;
        UIGlobal::isSendAgin = false;
        Raise();
        EXPECT_EQ(At(7.0f), "animation+buttons");
        // The buttons are switched off by hand, so those seen 3 s later must have been brought
        // back by the press and are not left over from the 7 s mark.
        m_Title->SetActive(false);
        NetworkMgr::_online = c.online;
        const int32_t before = NetworkMgr::sock->GetSendBufSize();
        m_Reconnect->OnReconnect();
        // One kept frame adds bodyLen + 4 bytes to the send buffer. Offline, resent is 0, so the
        // buffer must not grow at all.
        EXPECT_EQ(NetworkMgr::sock->GetSendBufSize() - before, c.resent * (NetworkMgr::bodyLen + 4));
        EXPECT_EQ(manager->relogin, c.flags);
        EXPECT_EQ(UIGlobal::isSendAgin, c.flags);
        m_Elapsed = 0.0f;
        EXPECT_EQ(At(2.875f), "animation");
        EXPECT_EQ(At(3.0f), "animation+buttons") << "the buttons 3 s after the press";
        // Hides the box so that the next case's Raise begins a new timeline.
        m_Manager->ShowReconnect(false);
    }
    NetworkMgr::Statics()->_instance = nullptr;
}

TEST_F(ReconnectBoxTest, OnlyRequestsThatWaitForAnAnswerRaiseTheBox)
{
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    // The heartbeat, chat and leaving a room are among those answered by nothing.
    for (int32_t id : {1, 57, 6, 70, 170})
    {
        ASSERT_TRUE(sender->Send(id)) << id;
        Frame();
        EXPECT_EQ(Showing(), "hidden") << id;
    }
    // Message 17 comes last because it brings the box up, after which "hidden" could no longer be
    // expected. One frame on, the box is active but blank, as the animation is due only at 1 s.
    ASSERT_TRUE(sender->Send(17));
    Frame();
    EXPECT_EQ(Showing(), "");
}

TEST_F(ReconnectBoxTest, BackToLoginDropsTheOpenScreensAndTheRunningTutorialStepAndHidesTheBox)
{
    Raise();
    EXPECT_EQ(At(7.0f), "animation+buttons");
    // Puts a value other than the expected one in each global checked below, so a field that
    // OnBackLogin left alone would show.
    UIGlobal::currentUI = gameui::UI::HERO;
    UIGlobal::openUI->Add(gameui::UI::MAIN);
    UIGlobal::openUI->Add(gameui::UI::HERO);
    UIGlobal::curDepth = 40;
    UIGlobal::curGuideId = 3012;
    UIGlobal::isGuideDialouge = true;
    // The static makes the registration happen once per process, even when the test is repeated.
    // The call is bound by its full managed signature, so the text must match the parameter types
    // exactly.
    static const bool s_Bound = tavrec::vm::InternalCalls::Add(
        "OvrinEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
        reinterpret_cast<const void*>(&RecordReconnectLevelLoad));
    (void)s_Bound;
    s_ReconnectLevelsLoaded.clear();
    m_Reconnect->OnBackLogin();
    EXPECT_EQ(s_ReconnectLevelsLoaded, std::vector<std::string>{"Login"});
    EXPECT_EQ(UIGlobal::currentUI, gameui::UI::LOGIN);
    EXPECT_EQ(UIGlobal::openUI->Count(), 0);
    EXPECT_EQ(UIGlobal::curDepth, 10);
    EXPECT_EQ(UIGlobal::curGuideId, 0u) << "a step left current is never due again";
    EXPECT_FALSE(UIGlobal::isGuideDialouge);
    EXPECT_FALSE(m_Box->get_activeSelf());
    EXPECT_FALSE(m_Animation->get_activeSelf());
}

TEST_F(ReconnectBoxTest, RankRowsMarkTheFirstThreePlacesAndAlternateAfter)
{
    // The same row is filled again for each slot, so Init has to overwrite what the previous slot
    // left in the sprite and the labels.
    Ref<engine::GameObject> go = MakeObject("Row");
    Ref<gameui::UIRankMsgBase> row = Add<gameui::UIRankMsgBase>(go);
    row->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", go.Get()));
    row->lb_no = Add<uikit::UILabel>(MakeObject("No", go.Get()));
    row->lb_name = Add<uikit::UILabel>(MakeObject("Name", go.Get()));
    row->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go.Get()));
    row->lb_other = Add<uikit::UILabel>(MakeObject("Other", go.Get()));
    // After third place an even slot takes 02 and an odd one 01: 4 gives 02, 5 gives 01, 6 gives
    // 02. Slot 0 is not among the first three and follows the even rule.
    const std::pair<uint32_t, const char*> sprites[] = {
        {1, "ui_dc_pm_cpmb"},     {2, "ui_dc_pm_zpmb"},     {3, "ui_dc_pm_lpmb"},     {4, "ui_dc_pm_typmb_02"},
        {5, "ui_dc_pm_typmb_01"}, {6, "ui_dc_pm_typmb_02"}, {0, "ui_dc_pm_typmb_02"},
    };
    for (const auto& [slot, sprite] : sprites)
    {
        auto rd = New<msg::RankData>();
        rd->set_Slot(slot);
        rd->set_Name(Text("林"));
        rd->set_Lv(37);
        // The largest 32-bit unsigned value: formatted as a signed number it would read -1.
        rd->set_Value(4294967295u);
        row->Init(rd);
        EXPECT_EQ(Utf8(row->sp_bg->get_spriteName()), sprite) << slot;
        EXPECT_EQ(Utf8(row->lb_no->get_text()), std::to_string(slot));
        EXPECT_EQ(Utf8(row->lb_name->get_text()), "林");
        EXPECT_EQ(Utf8(row->lb_lv->get_text()), "37");
        EXPECT_EQ(Utf8(row->lb_other->get_text()), "4294967295");
    }
}
}
}
