// The engine's user authorization dialog: where its window goes, the too-small screen, the texts
// of the request modes and the answers of its three buttons, clicked through the GUI dispatch.

#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/UserAuthorizationDialog.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/UserAuthorizationState.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tests/Support/LogCapture.h"

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;

class AuthorizationDialogTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // Each test gets its own screen manager. The 480 by 320 size is what the window positions
        // expected below are worked out from.
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(480.0f, 320.0f);
        // A control left hot by an earlier test would hold on to the mouse and keep the dialog's
        // buttons from taking the click.
        GetGUIGlobalState().hotControl = 0;
    }
    void TearDown() override
    {
        // The authorization state is global and outlives the test, so a request still open is
        // closed here.
        GetUserAuthorizationState().Reply();
        ReleaseScreenManager();
        BridgeTest::TearDown();
    }

    engine::UserAuthorizationDialog* MakeDialog(int mode)
    {
        // The request comes before the script is added, so the dialog finds its mode already set
        // when it starts.
        GetUserAuthorizationState().Request(mode, nullptr);
        MonoBehaviour& behaviour =
            AddScript(MakeGameObject("Dialog"), Script("UserAuthorizationDialog", "OvrinEngine.dll", "OvrinEngine"));
        return reinterpret_cast<engine::UserAuthorizationDialog*>(ToManagedObject(behaviour.GetInstance()));
    }

    // The window's layout root, as the last layout pass built it.
    Ref<engine::GUILayoutGroup> WindowRoot()
    {
        // Needs an earlier GUI event that drew the window, because the layout pass is what stores
        // the entry for window 0.
        return engine::GUILayoutUtility::storedWindows->Get(0)->topLevel;
    }

    // Clicks the entry of the buttons' row (Deny 0, Always Allow 2, Allow 4) at its centre on screen.
    void ClickButton(engine::UserAuthorizationDialog* dialog, int index)
    {
        Ref<engine::GUILayoutGroup> root = WindowRoot();
        // The buttons' row is the last entry but one, before the closing flexible space: with five
        // entries, index 5 - 2 = 3.
        Ref<engine::GUILayoutGroup> row = tavrec::vm::As<engine::GUILayoutGroup>(root->entries->Get(root->entries->Count() - 2));
        ASSERT_NE(row.Get(), nullptr);
        engine::Rect button = row->entries->Get(index)->rect;
        // Entry rectangles are relative to the window, so the window's own position is added to
        // get screen coordinates.
        const float x = dialog->windowRect.get_x() + button.get_x() + button.get_width() / 2;
        const float y = dialog->windowRect.get_y() + button.get_y() + button.get_height() / 2;
        // A button answers when the mouse is released over the control that took the press, so
        // both events are sent at the same point.
        DispatchGUIEvent(kGUIEventMouseDown, x, y);
        DispatchGUIEvent(kGUIEventMouseUp, x, y);
    }
};

TEST_F(AuthorizationDialogTest, TheWindowIsCentredAndEachButtonSendsItsAnswer)
{
    struct Row
    {
        int button;
        bool granted, remember;
    };
    const Row rows[] = {{0, false, false}, {2, true, true}, {4, true, false}};
    for (const Row& row : rows)
    {
        engine::UserAuthorizationDialog* dialog = MakeDialog(1);
        ASSERT_NE(dialog, nullptr);
        // The first event lays out the window. Without it there would be no rectangles for
        // ClickButton to aim at.
        DispatchGUIEvent(kGUIEventRepaint, 0, 0);
        // Centring gives (480 - 385) / 2 = 47.5 and (320 - 155) / 2 = 82.5, and the window sits at
        // 48 and 83. Both halves go up; rounding to even would have given 82.
        EXPECT_EQ(dialog->windowRect.get_x(), 48);
        EXPECT_EQ(dialog->windowRect.get_y(), 83);
        EXPECT_EQ(dialog->windowRect.get_width(), 385);
        EXPECT_EQ(dialog->windowRect.get_height(), 155);
        Ref<engine::GUISkin> skin = dialog->m_Skin;
        DispatchGUIEvent(kGUIEventRepaint, 0, 0);
        EXPECT_EQ(dialog->m_Skin.Get(), skin.Get()) << "one skin for the dialog's life";
        // The count runs on across rows and tests, so the click is judged by its increase of one.
        const int replies = GetUserAuthorizationState().GetLastAnswer().replies;
        ClickButton(dialog, row.button);
        const UserAuthorizationState::Answer& answer = GetUserAuthorizationState().GetLastAnswer();
        EXPECT_EQ(answer.replies, replies + 1) << row.button;
        EXPECT_EQ(answer.granted, row.granted) << row.button;
        EXPECT_EQ(answer.remember, row.remember) << row.button;
        EXPECT_EQ(GetUserAuthorizationState().GetRequestedModes(), 0) << "the request is answered";
    }
}

// The skin the dialog makes for its window is an engine object: it goes with the dialog rather than
// staying behind once the request is answered.
TEST_F(AuthorizationDialogTest, TheDialogsSkinGoesWithTheDialog)
{
    // Built by hand and not through MakeDialog, because the test needs the game object in order to
    // destroy it.
    GetUserAuthorizationState().Request(1, nullptr);
    GameObject& gameObject = MakeGameObject("Dialog");
    MonoBehaviour& behaviour =
        AddScript(gameObject, Script("UserAuthorizationDialog", "OvrinEngine.dll", "OvrinEngine"));
    auto* dialog = reinterpret_cast<engine::UserAuthorizationDialog*>(ToManagedObject(behaviour.GetInstance()));
    ASSERT_NE(dialog, nullptr);
    DispatchGUIEvent(kGUIEventRepaint, 0, 0);
    // The skin exists once the dialog has handled a GUI event, so the repaint above has to come
    // first.
    ASSERT_NE(dialog->m_Skin.Get(), nullptr);
    ::Object* skin = ScriptingObjectGetNativePointer(ToScriptingObject(dialog->m_Skin.Get()));
    ASSERT_NE(skin, nullptr);
    // The id is taken while the skin is alive. After the destruction the pointer may no longer be
    // used, but the id can still be looked up and must find nothing.
    const int32_t skinID = skin->GetInstanceID();
    DestroyObjectImmediate(&gameObject);
    EXPECT_EQ(Object::FindByInstanceIDLocked(skinID), nullptr);
}

TEST_F(AuthorizationDialogTest, ATooSmallScreenDeniesAtStart)
{
    // One pixel less than the window's width of 385, with the height still sufficient, so the
    // width alone causes the denial. It is set before the dialog is made, since the check happens
    // at its start.
    GetScreenManager()->SetScreenSize(384.0f, 320.0f);
    LogCapture log;
    const int replies = GetUserAuthorizationState().GetLastAnswer().replies;
    MakeDialog(2);
    DispatchGUIEvent(kGUIEventRepaint, 0, 0);
    EXPECT_EQ(log.CountMessagesContaining("Screen is to small to display authorization dialog. Authorization denied."), 1u);
    // Exactly one answer is sent, without a click, and a repaint after the denial does not send
    // another.
    EXPECT_EQ(GetUserAuthorizationState().GetLastAnswer().replies, replies + 1);
    EXPECT_FALSE(GetUserAuthorizationState().GetLastAnswer().granted);
}

TEST_F(AuthorizationDialogTest, AnUnknownModeDrawsNothingAndLeavesNoGroupOpen)
{
    MakeDialog(0);
    LogCapture log;
    DispatchGUIEvent(kGUIEventRepaint, 0, 0);
    DispatchGUIEvent(kGUIEventMouseDown, 100, 100);
    // The window itself is still laid out, so its root can be read, but it has no entries.
    EXPECT_EQ(WindowRoot()->entries->Count(), 0);
    // A layout group opened and not closed would be reported in the log, so the absence of such
    // messages shows that the early way out keeps the groups balanced.
    EXPECT_EQ(log.CountMessagesContaining("GUILayout"), 0u);
    EXPECT_EQ(log.CountMessagesContaining("Exception"), 0u);

    // The first request is closed before the next is made. The known mode then fills the window,
    // which shows that the empty one was due to mode 0.
    GetUserAuthorizationState().Reply();
    MakeDialog(2);
    DispatchGUIEvent(kGUIEventRepaint, 0, 0);
    // Flexible space, the icon and text row, flexible space, the buttons' row, flexible space.
    EXPECT_EQ(WindowRoot()->entries->Count(), 5);
}
}
}
