// Answers that come after their screen closed: every screen that registers an answer handler on
// start, closed while its request is in flight (with the connection manager still there, and
// after the manager went first, destroyed or quit), then its answers delivered twice
// through the socket's dispatch. Nothing of the screen may stay registered on the socket, which
// outlives both, and no delivery may reach it or log an error.

#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/MsgId.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Arena/UIArena.tav.h"
#include "Game/UI/Arena/UIArenaPanels.tav.h"
#include "Game/UI/BattleMode/UIBoss.tav.h"
#include "Game/UI/BattleMode/UIClosing.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/City/UICity.tav.h"
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"
#include "Game/UI/Equipment/UIEqEvolution.tav.h"
#include "Game/UI/Equipment/UIEqRefine.tav.h"
#include "Game/UI/Event/UILevelUpRewards.tav.h"
#include "Game/UI/Event/UILuckyRoller.tav.h"
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"
#include "Game/UI/Guide/CUIGuide.tav.h"
#include "Game/UI/Hero/UIHerosArms.tav.h"
#include "Game/UI/Rank/UIHallofFame.tav.h"
#include "Game/UI/Settings/UISetting.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/Shop/UIShop.tav.h"
#include "Game/UI/Shop/UIVipShop.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamenet::NetworkMgr;

// Opens each screen of a table on its own game object, lets one frame run its Start, destroys it
// and only then hands the socket the messages it was waiting for. The shared state is the static
// NetworkMgr::sock: its handler count is taken before the screen opens, once it has started and
// once it is gone, so a leftover registration shows as a count that does not come back. A second
// test goes through the manager's own dispatcher, AnsNetWork, which finds screens by their static
// instance and not by a handler of theirs.
class LateAnswerTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        gameui::UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // Both tests overwrite the static instance, so the earlier one is held here until TearDown
        // puts it back.
        m_ManagerWas = NetworkMgr::_instance.Get();
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, when the test has returned before clearing the instance
        // itself.
        NetworkMgr::_instance = m_ManagerWas.Get();
        gameui::UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    // Counts the handlers of everybody on the socket, so a caller needs a baseline to compare
    // with. It reads the static socket and not the instance, and so still works once the manager
    // is gone.
    static int32_t Handlers() { return NetworkMgr::sock->_packetProcs->Count(); }
    // Looks for the screen by address, which still identifies an object the engine already reports
    // as destroyed. The screen must not be null, since a handler without a target would then
    // match.
    static bool HoldsHandlerOf(engine::Object* screen)
    {
        Ref<tavrec::vm::corlib::List<Ref<pelloran::wexa::PacketProc>>> procs = NetworkMgr::sock->_packetProcs;
        for (int32_t i = 0; i < procs->Count(); ++i)
            if (Ref<pelloran::wexa::PacketProc> proc = procs->Get(i); static_cast<const void*>(proc->target) == static_cast<const void*>(screen))
                return true;
        return false;
    }

    // One screen under test. The component comes back as its base type so that unrelated screen
    // classes fit in one table.
    struct Screen
    {
        const char* name;
        std::function<Ref<engine::MonoBehaviour>(engine::GameObject*)> open;
        // Message ids delivered after the close; UIArena's four make eight deliveries over the two
        // rounds.
        std::vector<int32_t> answers;
    };
    // Hides the screen's type behind a function. Nothing is created until it is called, which lets
    // the test make the manager and take its baseline first. It captures the fixture and must not
    // outlive it.
    template <class T> std::function<Ref<engine::MonoBehaviour>(engine::GameObject*)> Opens()
    {
        return [this](engine::GameObject* go) { return Ref<engine::MonoBehaviour>(Add<T>(go).Get()); };
    }
    // A screen is covered only if it has a row here. The nineteen rows run once for each of the
    // three manager cases, 57 passes in all.
    std::vector<Screen> Screens()
    {
        return {
            {"UIDungeonMop_Up", Opens<gameui::UIDungeonMop_Up>(), {73}},
            {"UIEqRefine", Opens<gameui::UIEqRefine>(), {87, 88}},
            {"UISetting", Opens<gameui::UISetting>(), {3, 11, 29, 89}},
            {"UIBoss", Opens<gameui::UIBoss>(), {124, 125, 126, 132, 134}},
            {"UIClosing", Opens<gameui::UIClosing>(), {46, 65, 84, 93, 115, 122, 128, 147, 197}},
            {"UIOpenSerLuckyRoller", Opens<gameui::UIOpenSerLuckyRoller>(), {214, 215}},
            {"UILevelUpRewards", Opens<gameui::UILevelUpRewards>(), {78}},
            {"UILuckyRoller", Opens<gameui::UILuckyRoller>(), {187}},
            {"UIVipShop", Opens<gameui::UIVipShop>(), {79, 188, 189}},
            {"UIShop", Opens<gameui::UIShop>(), {15, 61, 64}},
            {"UIHallofFame", Opens<gameui::UIHallofFame>(), {112}},
            {"UIArena", Opens<gameui::UIArena>(), {59, 60, 160, 161}},
            {"UIArenaInterface", Opens<gameui::UIArenaInterface>(), {186}},
            {"UICity", Opens<gameui::UICity>(), {91, 92, 94, 96, 99, 193}},
            {"UITeamPVP", Opens<gameui::UITeamPVP>(), {164, 166, 174, 175, 176, 178, 184}},
            {"UIHerosArms", Opens<gameui::UIHerosArms>(), {121, 123, 205, 206}},
            {"UIAltar", Opens<gameui::UIAltar>(), {63}},
            {"CUIGuide", Opens<gameui::CUIGuide>(), {static_cast<int32_t>(msg::MsgId::ID_GetRandName)}},
            {"WarMainUI", Opens<gamebattle::WarMainUI>(), {142, 146}},
        };
    }

    tavrec::gc::Root<NetworkMgr> m_ManagerWas;
};
}

TEST_F(LateAnswerTest, AScreenClosedBeforeItsAnswersLeavesNothingOnTheSocketAndTheAnswersReachNothing)
{
    // The manager stays, is destroyed first, or quits first (which clears the instance).
    enum class Manager { Stays, Destroyed, Quit };
    for (Manager manager : {Manager::Stays, Manager::Destroyed, Manager::Quit})
        for (const Screen& row : Screens())
        {
            SCOPED_TRACE(std::string(row.name) + (manager == Manager::Stays ? ", the manager there"
                                                  : manager == Manager::Destroyed ? ", the manager destroyed first"
                                                                                  : ", the manager quit first"));
            // The manager's Awake makes it the instance; disabled, it never starts connecting.
            Ref<engine::GameObject> managerGo = MakeObject("NetworkMgr");
            // Has to come before the first Frame, which would run the manager's Start.
            Add<NetworkMgr>(managerGo)->set_enabled(false);
            ASSERT_TRUE(engine::Object::op_Implicit(NetworkMgr::get_instance()));
            // Taken with the manager made and the screen not yet opened, so that the difference
            // later is the screen's alone.
            const int32_t before = Handlers();
            Ref<engine::GameObject> go = MakeObject(row.name);
            // The root keeps the managed object alive past its destruction, so its address stays
            // valid for the checks below and cannot be reused by another object.
            tavrec::gc::Root<engine::MonoBehaviour> screen = row.open(go.Get()).Get();
            Frame(); // Start
            // One handler serves all of a screen's ids: UIClosing lists nine and still adds one.
            ASSERT_EQ(Handlers(), before + 1) << "the screen registers its answers when it starts";
            // The manager object still exists at this point, but the closing screen can no longer
            // find it through the instance.
            if (manager == Manager::Quit)
                NetworkMgr::_instance = nullptr;
            if (manager != Manager::Stays)
            {
                engine::Object::Destroy(managerGo);
                // Destroy takes effect with the frame, so this one makes sure the manager is gone
                // before the screen begins to close.
                Frame();
            }
            engine::Object::Destroy(go);
            Frame();
            // Without this, a screen that was never destroyed could not be told from one that
            // failed to unregister.
            ASSERT_FALSE(engine::Object::op_Implicit(screen.Get()));
            EXPECT_EQ(Handlers(), before) << "the closed screen's handler stays on the socket";
            // The count alone could match by chance if another handler had left in its place.
            EXPECT_FALSE(HoldsHandlerOf(screen.Get()));
            GameLogOn logOn;
            // Capture starts here so that messages logged while opening and closing do not count
            // against the deliveries.
            ovrintest::LogCapture log;
            // The second round would show a first delivery that had changed something for the
            // next.
            for (int delivery = 0; delivery < 2; ++delivery)
            {
                for (int32_t id : row.answers)
                    NetworkMgr::sock->ProcPacket(id, tavrec::vm::ArrayOf<uint8_t>::New(0));
                // Gives work that an answer might have put off to a later frame the chance to run
                // and log.
                Frame();
            }
            for (const ovrintest::CapturedLogEntry& entry : log.Entries())
            {
                EXPECT_EQ(entry.mode & (kLogModeError | kLogModeException), 0) << entry.message;
                // Catches a failure reported as an ordinary message, which the mode bits would let
                // through.
                EXPECT_EQ(entry.message.find("failed"), std::string::npos) << entry.message;
            }
            // In the other two cases the manager was already destroyed before the screen.
            if (manager == Manager::Stays)
                engine::Object::Destroy(managerGo);
            Frame();
            // The next pass must begin without an instance, or its check that the new manager
            // became the instance would prove nothing.
            NetworkMgr::_instance = nullptr;
        }
}

// The dispatcher's own answers reach screens through their instance: a screen listed as open but
// destroyed before its instance was cleared (the evolution screen clears it only when another
// opens) gets none of them, and the answer goes on to the rest.
TEST_F(LateAnswerTest, TheDispatcherSkipsAListedScreenDestroyedWithItsInstanceLeft)
{
    // The dispatcher of a manager that never starts connecting, registered as its Start does.
    Ref<engine::GameObject> managerGo = MakeObject("NetworkMgr");
    Ref<NetworkMgr> manager = Add<NetworkMgr>(managerGo);
    manager->set_enabled(false);
    // Kept in a variable because the same handler is handed back for removal at the end.
    auto dispatcher = pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(manager.Get());
    NetworkMgr::AddDelegatePacketProc(dispatcher);
    auto deliver = [](int32_t id, Ref<tavrec::vm::ArrayOf<uint8_t>> body) { NetworkMgr::sock->ProcPacket(id, body); };
    auto team = tavrec::vm::New<msg::HeroTeam>();
    auto slot = tavrec::vm::New<msg::TeamData>();
    // The same slot number as in the changed record below, so the update is for a member the team
    // already has.
    slot->set_Slot(1);
    team->set_Team(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>());
    team->get_Team()->Add(slot);
    // The refreshed record changes the slot's equipment.
    auto change = tavrec::vm::New<msg::TeamData>();
    change->set_Slot(1);
    change->set_Eq(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>());
    auto piece = tavrec::vm::New<msg::EqSlot>();
    piece->set_Slot(3);
    change->get_Eq()->Add(piece);
    Ref<engine::GameObject> go = MakeObject("UIEqEvolution");
    tavrec::gc::Root<gameui::UIEqEvolution> evolution = Add<gameui::UIEqEvolution>(go).Get();
    gameui::UIGlobal::openUI->Add(gameui::UI::EQEVOLUTION);
    // Destroys at once, with no frame in between, leaving the open list and the static instance as
    // they were.
    engine::Object::DestroyImmediate(go);
    // The precondition of the test: if destruction had cleared the instance, the dispatcher would
    // have nothing to skip and the checks below would pass for the wrong reason.
    ASSERT_EQ(gameui::UIEqEvolution::instance.Get(), evolution.Get());
    gameui::ClearRecordedCalls();
    GameLogOn logOn;
    ovrintest::LogCapture log;
    // The whole team goes first, so that the single-slot answers that follow have a stored team to
    // change.
    deliver(38, msg::HeroTeam::SerializeToBytes(team));
    for (int delivery = 0; delivery < 2; ++delivery)
        deliver(39, msg::TeamData::SerializeToBytes(change));
    // Calls are recorded as class and method, so this prefix rules out the destroyed screen while
    // calls on other screens stay allowed.
    for (const std::string& call : gameui::RecordedCalls())
        EXPECT_EQ(call.find("UIEqEvolution."), std::string::npos) << call;
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
    {
        EXPECT_EQ(entry.mode & (kLogModeError | kLogModeException), 0) << entry.message;
        EXPECT_EQ(entry.message.find("failed"), std::string::npos) << entry.message;
    }
    // The socket outlives the test, and a handler left on it would point at a destroyed manager.
    NetworkMgr::DelDelegatePacketProc(dispatcher);
    engine::Object::DestroyImmediate(managerGo);
    NetworkMgr::_instance = nullptr;
    gameui::UIEqEvolution::instance = nullptr;
}
}
