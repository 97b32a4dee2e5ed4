// The managed immediate-mode GUI: controls answering synthetic clicks through the GUI manager's
// dispatch, events, styles, state and offset wrappers, skins, and the utility's frame and state.

#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tests/ScriptBridge/GUIScripts.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::operator""_managed;
using tavrec::vm::New;
using tavrec::vm::Ref;

// A null string reads as "(null)", so a comparison can tell a missing string from an empty one and
// no test dereferences null.
std::string Text(TavrecString* string)
{
    return string != nullptr ? tavrec::vm::String::ToUtf8(string) : "(null)";
}

// The GUI tests share state that outlives a single test: the native hotControl, the static style
// the GUIControls script draws with, and the bridge hook. The fixture sets or clears these around
// each test, so a press left unreleased by a failing test cannot reach the next one.
class GUIScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        GetGUIGlobalState().hotControl = 0;
        bridgetest::GUIControls::style = New<engine::GUIStyle>();
    }
    void TearDown() override
    {
        // The hook and the style are static, so they are dropped before the base fixture tears
        // down. A hook left in place would still be called by the next test's scripts.
        bridgetest::BridgeHook() = nullptr;
        bridgetest::GUIControls::style = nullptr;
        GetGUIGlobalState().hotControl = 0;
        BridgeTest::TearDown();
    }

    // One event through the manager (which runs the layout pass first); answers what the
    // behaviours recorded in the event's own pass.
    std::string Dispatch(int32_t type, float x, float y)
    {
        // Whatever was recorded earlier is thrown away first, so the last entry taken below can
        // only come from this dispatch. The layout pass records before the event's own pass, which
        // is why back() is the right one.
        TakeEvents();
        DispatchGUIEvent(type, x, y);
        Events seen = TakeEvents();
        return seen.empty() ? std::string("(nothing)") : seen.back();
    }

    // A skin made as scripts make one, destroyed with the fixture.
    Ref<engine::GUISkin> NewSkin()
    {
        Ref<engine::GUISkin> skin = NewScriptSkin();
        // The skin is registered by instance ID with the fixture's object list. A skin without a
        // native object is not registered, and callers check the returned reference themselves.
        if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin.Get())))
            m_Objects.push_back(native->GetInstanceID());
        return skin;
    }
};

// Press and release in the button (0, 40, 100, 20): it answers true only on a release over it
// after a press that began on it.
TEST_F(GUIScriptTest, AButtonClicksOnlyWhenPressedAndReleasedOverIt)
{
    AddScript(MakeGameObject("B"), Script("GUIControls"));
    struct Row
    {
        // Both events use y = 50, halfway down the button's 40 to 60, so only x decides whether a
        // point is inside.
        float downX, upX;
        const char* up;
    };
    const Row rows[] = {
        {50, 50, "MouseUp button=1"},   // press inside, release inside
        {50, 150, "MouseUp button=0"},  // press inside, release outside
        {150, 50, "MouseUp button=0"},  // press outside, release inside
        {100, 100, "MouseUp button=0"}, // the right edge is outside
    };
    for (const Row& row : rows)
    {
        // The lengths match the compared text exactly: "MouseDown button=0" has 18 characters and
        // "MouseUp button=0" has 16. The repeat and next parts that follow are left to the next
        // test.
        EXPECT_EQ(Dispatch(kGUIEventMouseDown, row.downX, 50).substr(0, 18), "MouseDown button=0");
        EXPECT_EQ(Dispatch(kGUIEventMouseUp, row.upX, 50).substr(0, 16), row.up) << row.downX << " " << row.upX;
        // A release clears the hot control wherever it happens, and a press outside sets none. If
        // one stayed set, the following row would start with a control already held.
        EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
    }
}

// The script's record ends in "next=", the ID given out after its controls. Comparing that tail
// between passes shows whether the controls took the same number of IDs each time, which matters
// because the hot control is matched by ID.
TEST_F(GUIScriptTest, ARepeatButtonAnswersWhileHeldOverItAndTheBoxKeepsTheIDsInStep)
{
    AddScript(MakeGameObject("R"), Script("GUIControls"));
    // The repaint gives the reference tail, so no ID is written into the test. If the record had
    // no "next=", find would return npos and substr would throw.
    const std::string before = Dispatch(kGUIEventRepaint, 0, 0);
    const std::string next = before.substr(before.find("next="));
    EXPECT_EQ(Dispatch(kGUIEventMouseDown, 500, 500), "MouseDown button=0 repeat=0 " + next)
        << "the box took its ID in the input pass too";
    // A control that used the event leaves the controls after it no ID.
    EXPECT_EQ(Dispatch(kGUIEventMouseDown, 50, 70), "MouseDown button=0 repeat=0 next=-1");
    // The press at (50, 70) landed on the repeat button and made it hot, though the press itself
    // answered false. The repaints after it depend on this: they answer true only while it is held
    // and the mouse is over it.
    EXPECT_NE(GetGUIGlobalState().hotControl, 0);
    EXPECT_EQ(Dispatch(kGUIEventRepaint, 50, 70), "Repaint button=0 repeat=1 " + next);
    EXPECT_EQ(Dispatch(kGUIEventRepaint, 150, 70), "Repaint button=0 repeat=0 " + next) << "held outside";
    EXPECT_EQ(Dispatch(kGUIEventRepaint, 50, 70), "Repaint button=0 repeat=1 " + next) << "back inside";
    // The held button uses the release even though the mouse is outside it, which is why no ID
    // follows. That also clears the hot control, so the next press starts afresh.
    EXPECT_EQ(Dispatch(kGUIEventMouseUp, 150, 70), "MouseUp button=0 repeat=0 next=-1") << "released outside";
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
    EXPECT_EQ(Dispatch(kGUIEventMouseDown, 100, 70), "MouseDown button=0 repeat=0 " + next);
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0) << "x = xMax is outside";
}

// An event record filled as the queue would fill it.
Ref<engine::Event> EventOf(int32_t type, Vector2f position, int32_t modifiers = 0, uint16_t keyCode = 0,
                           uint16_t character = 0)
{
    auto event = New<engine::Event>();
    InputEvent& record = *event->m_Ptr.Get();
    record.type = type;
    record.mousePosition = position;
    record.modifiers = modifiers;
    record.keyCode = keyCode;
    record.character = character;
    return event;
}

// Outside a dispatch a press reads as Ignore (the mouse is in no clip): the mouse rows use moves.
TEST_F(GUIScriptTest, EventsCompareByTypeModifiersAndKeyOrPosition)
{
    struct Row
    {
        Ref<engine::Event> a, b; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        bool equal;
        const char* what;
    };
    auto repaint = EventOf(kGUIEventRepaint, {0, 0});
    // Key events compare by type, modifiers and key code, so 'a' and 'A' on key 97 are equal.
    // Mouse events compare positions with a tolerance: 10.00001 matches 10 and 10.001 does not. A
    // repaint has neither a key nor a position to compare, so it equals only itself.
    const Row rows[] = {
        {EventOf(kGUIEventKeyDown, {}, 0, 97, 'a'), EventOf(kGUIEventKeyDown, {}, 0, 97, 'A'), true, "characters differ"},
        {EventOf(kGUIEventKeyDown, {}, 1, 97), EventOf(kGUIEventKeyDown, {}, 0, 97), false, "modifiers differ"},
        {EventOf(kGUIEventKeyDown, {}, 0, 97), EventOf(kGUIEventKeyUp, {}, 0, 97), false, "types differ"},
        {EventOf(kGUIEventMouseMove, {10, 10}), EventOf(kGUIEventMouseMove, {10.00001f, 10}), true, "1e-5 apart"},
        {EventOf(kGUIEventMouseMove, {10, 10}), EventOf(kGUIEventMouseMove, {10.001f, 10}), false, "1e-3 apart"},
        {repaint, EventOf(kGUIEventRepaint, {0, 0}), false, "two repaints"},
        {repaint, repaint, true, "itself"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.a->Equals(row.b), row.equal) << row.what;
    EXPECT_FALSE(repaint->Equals(nullptr));
    // The key code is multiplied by 37 and the modifiers are ORed in: 65535 * 37 = 2424795, whose
    // bit 1 is already set, so the result stays 2424795, where adding would give 2424797. A key
    // code taken as signed 16-bit would be -1 and give a negative hash.
    EXPECT_EQ(EventOf(kGUIEventKeyDown, {}, 2, 0xffff)->GetHashCode(), (0xffff * 37) | 2);

    // A zero character prints as an escaped \0, while any other prints as its number, so 'a' in
    // the next case shows as 97.
    EXPECT_EQ(Text(EventOf(kGUIEventKeyDown, {}, 0, 97)->ToString()),
              "Event:KeyDown   Character:\\0   Modifiers:None   KeyCode:A");
    EXPECT_EQ(Text(EventOf(kGUIEventKeyUp, {}, 1, 97, 'a')->ToString()),
              "Event:KeyUp   Character:97   Modifiers:Shift   KeyCode:A");
    EXPECT_EQ(Text(repaint->ToString()), "Repaint");
    auto command = EventOf(kGUIEventExecuteCommand, {});
    // The command name lives in the native record, and ToString puts it in quotes for a command
    // event.
    command->m_Ptr->SetCommandName("Copy");
    EXPECT_EQ(Text(command->ToString()), "Event: ExecuteCommand  \"Copy\"");
    EXPECT_EQ(Text(repaint->get_commandName()), "") << "no command reads as empty, not null";

    // Use rewrites the record's type in place, so this has to follow the checks that need the
    // event to be a repaint still.
    repaint->Use();
    EXPECT_EQ(repaint->get_rawType(), engine::EventType::Used);
    auto untouched = EventOf(kGUIEventKeyDown, {3, 4});
    // The queue is emptied first so that PopEvent has nothing to copy. The key event's type then
    // shows that a failed pop does not write into the event passed to it.
    GetGUIEventQueue().Clear();
    EXPECT_FALSE(engine::Event::PopEvent(untouched));
    EXPECT_EQ(untouched->get_rawType(), engine::EventType::KeyDown) << "an empty queue leaves it unchanged";
}

TEST_F(GUIScriptTest, TheDispatchMakesTheMasterEventCurrent)
{
    AddScript(MakeGameObject("M"), Script("GUIProbe"));
    // The assertion leaves only the lambda when it fails. Nothing is pushed in that case, so the
    // comparison after the dispatch fails as well.
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        Ref<engine::Event> current = engine::Event::get_current();
        ASSERT_NE(current.Get(), nullptr);
        EXPECT_EQ(current->m_Ptr.Get(), &GetGUIState().GetEvent()) << "current and the native state share the record";
        // The x position is recorded as a whole number, so the expected "at 31" ties the current
        // event to the very press dispatched below.
        bridgetest::BridgeEvents().push_back("at " + std::to_string(int(current->get_mousePosition().x)));
    };
    EXPECT_EQ(Dispatch(kGUIEventMouseDown, 31, 5), "at 31");
}

// The first half calls the GUI with no dispatch running, where both a getter and a drawing call
// must raise, the latter even though a style is passed in. The second half makes its calls from a
// hook run by the dispatch.
TEST_F(GUIScriptTest, OutsideOnGUITheGUIRefusesAndInsideItsUtilityWorks)
{
    std::string message;
    EXPECT_EQ(ThrownBy([] { engine::GUI::get_skin(); }, &message), "ArgumentException");
    EXPECT_EQ(message, "You can only call GUI functions from inside OnGUI.");
    EXPECT_EQ(ThrownBy([] { engine::GUI::Box(RectAt(0, 0, 1, 1), engine::GUIContent::none, engine::GUIStyle::get_none()); }),
              "ArgumentException");

    AddScript(MakeGameObject("U"), Script("GUIProbe"));
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        EXPECT_EQ(engine::GUIUtility::get_hotControl(), 0);
        // The check mark U+2713 lies outside ASCII, so the round trip covers the conversion both
        // ways: it comes back as the three UTF-8 bytes E2 9C 93.
        engine::GUIUtility::set_systemCopyBuffer(u"copied \u2713"_managed);
        EXPECT_EQ(Text(engine::GUIUtility::get_systemCopyBuffer()), "copied \xE2\x9C\x93");
        engine::GUIUtility::set_systemCopyBuffer(nullptr);
        EXPECT_EQ(Text(engine::GUIUtility::get_systemCopyBuffer()), "");
        // Without a skin asset the default skin is none: setting null leaves no skin current.
        engine::GUI::set_skin(nullptr);
        // This is pushed last on purpose: if an earlier call in the hook raised, the entry would
        // be missing and the dispatch would not answer "done".
        bridgetest::BridgeEvents().push_back("done");
    };
    EXPECT_EQ(Dispatch(kGUIEventMouseDown, 0, 0), "done");
}

TEST_F(GUIScriptTest, EndGUIFromExceptionTakesAnExitGUIExceptionDirectOrWrapped)
{
    auto exit = New<engine::ExitGUIException>();
    // The exit exception is passed as the inner exception here. The answer must be true for it as
    // well, while null and an exception with no exit inside answer false.
    auto wrapped = New<engine::OvrinException>(u"outer"_managed, exit);
    auto other = New<engine::OvrinException>(u"other"_managed);
    EXPECT_FALSE(engine::GUIUtility::EndGUIFromException(nullptr));
    EXPECT_TRUE(engine::GUIUtility::EndGUIFromException(exit));
    EXPECT_TRUE(engine::GUIUtility::EndGUIFromException(wrapped));
    EXPECT_FALSE(engine::GUIUtility::EndGUIFromException(other));
}

TEST_F(GUIScriptTest, StateObjectsAreKeptByIDAndExactType)
{
    // GetStateObject takes a managed Type object, so the class is turned into one through the
    // runtime's API.
    auto typeOf = [](TavrecClass* klass) { return tavrec::api::TypeGetObject(tavrec::api::ClassType(klass)); };
    auto* a = typeOf(tavrec::vm::ClassOf<bridgetest::GUIStateA>());
    auto* b = typeOf(tavrec::vm::ClassOf<bridgetest::GUIStateB>());
    auto first = engine::GUIUtility::GetStateObject(a, 4242);
    EXPECT_EQ(tavrec::api::ObjectClass(first.Get()), tavrec::vm::ClassOf<bridgetest::GUIStateA>());
    EXPECT_EQ(engine::GUIUtility::GetStateObject(a, 4242).Get(), first.Get());
    // One ID holds one state object. Asking for 4242 with another type replaces what was there, so
    // going back to the first type at the end makes a new object instead of returning the first
    // one.
    auto second = engine::GUIUtility::GetStateObject(b, 4242);
    EXPECT_EQ(tavrec::api::ObjectClass(second.Get()), tavrec::vm::ClassOf<bridgetest::GUIStateB>());
    EXPECT_EQ(engine::GUIUtility::GetStateObject(b, 4242).Get(), second.Get()) << "the new type replaced the old";
    EXPECT_NE(engine::GUIUtility::GetStateObject(a, 4242).Get(), first.Get());
}

TEST_F(GUIScriptTest, OffsetsRemoveMeasureAndPrint)
{
    struct Row
    {
        int32_t left, right, top, bottom;
        engine::Rect from;
        float x, y, width, height;
        int32_t horizontal, vertical;
    };
    // Remove moves the corner by left and top and shrinks the size by both sides. In the first row
    // x = 10 + 2 = 12, y = 10 + 4 = 14, width = 4 - (2 + 3) = -1 and height = 4 - (4 + 5) = -5:
    // sizes are not clamped at zero.
    const Row rows[] = {
        {2, 3, 4, 5, RectAt(10, 10, 4, 4), 12, 14, -1, -5, 5, 9},
        {1, 2, 3, 4, RectAt(0, 0, 10, 10), 1, 3, 7, 3, 3, 7},
        {0, 0, 0, 0, RectAt(-1, -2, 3, 4), -1, -2, 3, 4, 0, 0},
    };
    for (const Row& row : rows)
    {
        auto offset = New<engine::RectOffset>(row.left, row.right, row.top, row.bottom);
        engine::Rect removed = offset->Remove(row.from);
        EXPECT_EQ(removed.get_x(), row.x);
        EXPECT_EQ(removed.get_y(), row.y);
        EXPECT_EQ(removed.get_width(), row.width);
        EXPECT_EQ(removed.get_height(), row.height);
        EXPECT_EQ(offset->get_horizontal(), row.horizontal);
        EXPECT_EQ(offset->get_vertical(), row.vertical);
    }
    EXPECT_EQ(Text(New<engine::RectOffset>(1, 2, 3, 4)->ToString()), "RectOffset (l:1 r:2 t:3 b:4)");
}

TEST_F(GUIScriptTest, AReleasedRecordAZeroHandleAndABadIndexRaise)
{
    auto style = New<engine::GUIStyle>();
    std::string message;
    // The valid state indices are 0 to 7, so 8 and -1 are the nearest values outside. The offset
    // records end at 3 in the same way.
    EXPECT_EQ(ThrownBy([&] { style->GetStyleStatePtr(8); }), "IndexOutOfRangeException");
    EXPECT_EQ(ThrownBy([&] { style->GetStyleStatePtr(-1); }), "IndexOutOfRangeException");
    EXPECT_EQ(ThrownBy([&] { style->GetRectOffsetPtr(4); }), "IndexOutOfRangeException");
    EXPECT_EQ(ThrownBy([&] { style->GetRectOffsetPtr(3); }), "nothing") << "the overflow record";
    // The finaliser body is called by hand to release the record while the wrapper is still
    // reachable. It must be repeatable, because the collector may run it again later on the same
    // object.
    style->FinalizeBody();
    style->FinalizeBody(); // a second release finds nothing to free
    EXPECT_EQ(ThrownBy([&] { style->get_name(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    EXPECT_EQ(ThrownBy([&] { style->get_lineHeight(); }), "NullReferenceException") << "a zero handle";
    auto offset = New<engine::RectOffset>();
    offset->FinalizeBody();
    EXPECT_EQ(ThrownBy([&] { offset->get_left(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    auto event = New<engine::Event>();
    event->FinalizeBody();
    EXPECT_EQ(ThrownBy([&] { event->get_rawType(); }), "NullReferenceException");
}

TEST_F(GUIScriptTest, AStylesStateAndOffsetWrappersShareItsRecordAndKeepItAlive)
{
    auto style = New<engine::GUIStyle>();
    Ref<engine::GUIStyleState> normal = style->get_normal();
    // The wrapper is kept by the style, so repeated reads return the same object and not a second
    // view of the record.
    EXPECT_EQ(style->get_normal().Get(), normal.Get()) << "made once";
    // The colour is written through the wrapper and read from the style's native record, which
    // proves that the wrapper points into the record and holds no copy. The padding is checked the
    // same way.
    normal->set_textColor(engine::Color{0.25f, 0.5f, 0.75f, 1});
    EXPECT_EQ(style->m_Ptr->m_States[GUIStyle::kNormal].m_TextColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    style->get_padding()->set_left(6);
    EXPECT_EQ(style->m_Ptr->m_Padding.m_Left, 6);
    // Finalising a shared wrapper leaves the style's record alone.
    normal->FinalizeBody();
    EXPECT_EQ(style->m_Ptr->m_States[GUIStyle::kNormal].m_TextColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(style->get_padding()->get_left(), 6);

    // Made again, a shared wrapper takes a record of its own and leaves the style's alone.
    Ref<engine::GUIStyleState> hover = style->get_hover();
    // Grey differs from the opaque black of a new record. After Init, black in the wrapper and
    // grey in the style show that they are separate and that neither was written over the other.
    style->m_Ptr->m_States[GUIStyle::kHover].m_TextColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    hover->Init();
    EXPECT_NE(hover->m_Ptr.Get(), &style->m_Ptr->m_States[GUIStyle::kHover]);
    EXPECT_EQ(hover->m_Ptr->m_TextColor, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(style->m_Ptr->m_States[GUIStyle::kHover].m_TextColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    hover->FinalizeBody(); // now its own record, freed

    auto standalone = New<engine::GUIStyleState>();
    EXPECT_EQ(standalone->m_Ptr->m_TextColor, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(standalone->get_background().Get(), nullptr);

    // Only the wrappers hold the styles now: collections must keep the records they point into.
    std::vector<tavrec::gc::Root<engine::RectOffset>> margins;
    for (int i = 0; i < 64; ++i)
    {
        // The owner goes out of scope on each turn, leaving only its margin wrapper rooted. Each
        // margin gets its own top value, so a record that was freed and reused would show a wrong
        // number.
        auto owner = New<engine::GUIStyle>();
        owner->get_margin()->set_top(i);
        margins.emplace_back(owner->get_margin().Get());
    }
    // A full collection followed by a wait for finalisers gives any style that was wrongly found
    // unreachable the chance to free its record before the margins are read back.
    tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
    tavrec::gc::WaitForPendingFinalizers();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(margins[i]->get_top(), i);
}

TEST_F(GUIScriptTest, StyleFlagsLineHeightAndTemporaryContents)
{
    auto style = New<engine::GUIStyle>();
    EXPECT_TRUE(style->get_stretchWidth()) << "a new record's default";
    // Height depends on width only when the text wraps, the style shows more than an image, and no
    // fixed height is set. Each step below breaks one condition and restores it before the next,
    // so each false answer has a single cause.
    style->m_Ptr->m_WordWrap = true;
    EXPECT_TRUE(style->get_isHeightDependantOnWidth());
    style->m_Ptr->m_ImagePosition = GUIStyle::kImageOnly;
    EXPECT_FALSE(style->get_isHeightDependantOnWidth());
    style->m_Ptr->m_ImagePosition = GUIStyle::kImageLeft;
    style->m_Ptr->m_FixedHeight = 3;
    EXPECT_FALSE(style->get_isHeightDependantOnWidth());
    style->m_Ptr->m_FixedHeight = 0;
    style->m_Ptr->m_WordWrap = false;
    EXPECT_FALSE(style->get_isHeightDependantOnWidth());

    // The drawing hooks are global, so the current set is copied, only the line height is
    // replaced, and the saved set goes back before the result is checked. Rounding halves to even
    // would turn 12.5 into 12, so the expected 13 tells the two rules apart.
    const GUIDrawingHooks saved = GetGUIDrawingHooks();
    GUIDrawingHooks hooks = saved;
    hooks.getLineHeight = [](Font*, int32_t) { return 12.5f; };
    SetGUIDrawingHooks(hooks);
    const float lineHeight = style->get_lineHeight();
    SetGUIDrawingHooks(saved);
    EXPECT_EQ(lineHeight, 13) << "halves round away from zero";

    EXPECT_EQ(Text(style->ToString()), "GUIStyle ''");
    // Temp hands out one shared content object and overwrites its text, so the first result also
    // reads "two" after the second call. A caller must finish with it before the next Temp.
    auto first = engine::GUIContent::Temp(u"one"_managed);
    auto second = engine::GUIContent::Temp(u"two"_managed);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(Text(second->get_text()), "two");
    engine::GUIContent::ClearStaticCache();
    EXPECT_EQ(second->get_text().Get(), nullptr);
}

TEST_F(GUIScriptTest, ASkinFindsStylesByNameIgnoringCaseAndCustomStylesGoFirst)
{
    Ref<engine::GUISkin> skin = NewSkin();
    ASSERT_NE(skin.Get(), nullptr);
    ASSERT_NE(skin->get_customStyles().Get(), nullptr);
    // A new skin starts with one custom slot holding null, so building its name lookup has to pass
    // over null entries without complaint.
    EXPECT_EQ(skin->get_customStyles()->Length(), 1);
    {
        LogCapture log;
        skin->Apply();
        EXPECT_TRUE(log.Entries().empty()) << "one null custom style logs nothing";
    }
    Ref<engine::GUIStyle> box = skin->FindStyle(u"BOX"_managed);
    ASSERT_NE(box.Get(), nullptr);
    EXPECT_EQ(skin->FindStyle(u"box"_managed).Get(), box.Get());
    EXPECT_EQ(Text(box->get_name()), "box");
    EXPECT_EQ(skin->get_box().Get(), box.Get());

    auto custom = New<engine::GUIStyle>();
    // The name differs from the fixed style's only in case, so both compete for the same lookup
    // key and the custom one must win. Setting the array is enough for the lookup to follow; no
    // Apply is needed here.
    custom->set_name(u"Button"_managed);
    auto customs = tavrec::vm::ArrayOf<Ref<engine::GUIStyle>>::New(1);
    customs->Data()[0] = custom;
    skin->set_customStyles(customs);
    EXPECT_EQ(skin->FindStyle(u"button"_managed).Get(), custom.Get());
    EXPECT_NE(skin->get_button().Get(), custom.Get()) << "the fixed field is unchanged";

    LogCapture log;
    Ref<engine::GUIStyle> missing = skin->GetStyle(u"nothing"_managed);
    // The repeated call shows that the warning is logged on each failed lookup, hence the count of
    // two. GetStyle answers with the shared error style, in red, where FindStyle returns null.
    skin->GetStyle(u"nothing"_managed);
    EXPECT_EQ(missing.Get(), engine::GUISkin::get_error().Get());
    EXPECT_TRUE(missing->get_stretchHeight());
    EXPECT_EQ(missing->m_Ptr->m_States[GUIStyle::kNormal].m_TextColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(log.CountMessagesContaining("Unable to find style 'nothing' in skin '"), 2u);
    EXPECT_EQ(skin->FindStyle(u"nothing"_managed).Get(), nullptr);

    skin->set_customStyles(nullptr);
    EXPECT_EQ(log.CountMessagesContaining("custom styles is null"), 1u);
}

// The enumerator walks the styles the cache held when it was made: the twenty fixed ones, a custom
// one in place of the fixed style of its name, and nothing added later.
TEST_F(GUIScriptTest, ASkinEnumeratesTheStylesOfItsCache)
{
    Ref<engine::GUISkin> skin = NewSkin();
    ASSERT_NE(skin.Get(), nullptr);
    auto custom = New<engine::GUIStyle>();
    custom->set_name(u"Button"_managed);
    auto extra = New<engine::GUIStyle>();
    extra->set_name(u"Extra"_managed);
    auto customs = tavrec::vm::ArrayOf<Ref<engine::GUIStyle>>::New(2);
    customs->Data()[0] = custom;
    customs->Data()[1] = extra;
    skin->set_customStyles(customs);
    // The enumerator starts before its first style, so reading Current needs a successful MoveNext
    // first; it raises again once the walk has ended.
    Ref<tavrec::vm::corlib::IEnumerator> styles = skin->GetEnumerator();
    EXPECT_EQ(ThrownBy([&] { styles->get_Current(); }), "InvalidOperationException") << "before the first step";
    std::vector<std::string> names;
    while (styles->MoveNext())
        names.push_back(Text(tavrec::vm::As<engine::GUIStyle>(styles->get_Current().Get())->get_name()));
    // "Button" takes the place of the fixed "button" and leaves the count at 20, and "Extra" adds
    // one, giving 21. The counts below are case-sensitive, so they show which of the two buttons
    // is held.
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Button"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "button"), 0) << "the custom style replaced it";
    EXPECT_EQ(std::count(names.begin(), names.end(), "Extra"), 1);
    EXPECT_FALSE(styles->MoveNext());
    EXPECT_EQ(ThrownBy([&] { styles->get_Current(); }), "InvalidOperationException") << "after the last";

    // Removing the custom styles rebuilds the skin's cache. The old enumerator, after Reset, still
    // walks its 21 styles, while a fresh one walks the 20 fixed ones.
    skin->set_customStyles(nullptr);
    styles->Reset();
    size_t again = 0;
    while (styles->MoveNext())
        ++again;
    EXPECT_EQ(again, names.size()) << "a snapshot: the rebuilt cache does not change it";
    size_t rebuilt = 0;
    for (Ref<tavrec::vm::corlib::IEnumerator> fresh = skin->GetEnumerator(); fresh->MoveNext();)
        ++rebuilt;
    EXPECT_EQ(rebuilt, 20u);
}

TEST_F(GUIScriptTest, NamedStylesComeFromTheCurrentSkin)
{
    Ref<engine::GUISkin> skin = NewSkin();
    ASSERT_NE(skin.Get(), nullptr);
    // A name turns into a style through the static current skin, and the lookup ignores case:
    // "Label" finds the skin's label field. Once current is null, the same conversion logs an
    // error and gives the shared error style.
    skin->MakeCurrent();
    EXPECT_EQ(engine::GUIStyle::op_Implicit(u"Label"_managed).Get(), skin->get_label().Get());
    engine::GUISkin::current = nullptr;
    LogCapture log;
    EXPECT_EQ(engine::GUIStyle::op_Implicit(u"label"_managed).Get(), engine::GUISkin::get_error().Get());
    EXPECT_EQ(log.CountMessagesContaining("Unable to use a named GUIStyle without a current skin."), 1u);
}

// The skin set inside OnGUI is current for the controls after it; null falls back to the default.
TEST_F(GUIScriptTest, ASkinSetInOnGUIDrawsTheTextOverloads)
{
    // The hook captures nothing, so it reaches the local skin through this static pointer. It is
    // valid only while the test runs and is cleared at the end.
    static Ref<engine::GUISkin>* s_Skin = nullptr;
    Ref<engine::GUISkin> skin = NewSkin();
    s_Skin = &skin;
    AddScript(MakeGameObject("S"), Script("GUIProbe"));
    bridgetest::BridgeHook() = [](engine::MonoBehaviour*, const char*) {
        engine::GUI::set_skin(*s_Skin);
        EXPECT_EQ(engine::GUI::get_skin().Get(), s_Skin->Get());
        EXPECT_EQ(engine::GUISkin::current.Get(), s_Skin->Get());
        // The button fills y from 0 to 50 and the label and box start at 50, so a click at (10,
        // 10) concerns the button alone. The hook runs anew for each event, and the press is
        // remembered between them by the hot control.
        const bool clicked = engine::GUI::Button(RectAt(0, 0, 50, 50), u"go"_managed);
        engine::GUI::Label(RectAt(0, 50, 50, 50), u"text"_managed);
        engine::GUI::Box(RectAt(0, 50, 50, 50), u"text"_managed);
        bridgetest::BridgeEvents().push_back(clicked ? "clicked" : "not clicked");
    };
    EXPECT_EQ(Dispatch(kGUIEventMouseDown, 10, 10), "not clicked");
    EXPECT_EQ(Dispatch(kGUIEventMouseUp, 10, 10), "clicked");
    s_Skin = nullptr;
}
}
}

#include "Managed/Engine/GUI/TextEditor.h"

namespace ovrintest
{
namespace
{
using tavrec::vm::operator""_managed;

// Only the text is set; the cursor and selection stay as the constructor left them, so tests place
// them explicitly or through OnFocus and SelectAll.
Ref<ovrinengine::TextEditor> EditorWith(TavrecString* text)
{
    auto editor = New<ovrinengine::TextEditor>();
    editor->content->set_text(text);
    return editor;
}

TEST_F(GUIScriptTest, ATextEditorCopiesItsSelectionAndPastesTheClipboard)
{
    namespace engine = ovrinengine;
    // The clipboard is seeded with a known word, so a copy that should do nothing can be seen to
    // have left it alone.
    engine::GUIUtility::set_systemCopyBuffer(u"before"_managed);
    auto single = EditorWith(u"abc"_managed);
    single->OnFocus();
    EXPECT_EQ(single->pos, 0);
    EXPECT_EQ(single->selectPos, 3);
    single->Copy();
    EXPECT_EQ(Text(engine::GUIUtility::get_systemCopyBuffer()), "abc");

    engine::GUIUtility::set_systemCopyBuffer(u"before"_managed);
    auto multi = EditorWith(u"abc"_managed);
    // Focus selects everything in a single-line editor but not in a multi-line one, so this copy
    // has no selection to take. The password editor does have one and must refuse. One check
    // covers both: a wrong copy would leave "abc" or "secret".
    multi->multiline = true;
    multi->OnFocus();
    multi->Copy();
    auto password = EditorWith(u"secret"_managed);
    password->isPasswordField = true;
    password->SelectAll();
    password->Copy();
    EXPECT_EQ(Text(engine::GUIUtility::get_systemCopyBuffer()), "before") << "nothing copied";

    auto empty = New<engine::TextEditor>();
    EXPECT_TRUE(empty->Paste());
    EXPECT_EQ(Text(empty->content->get_text()), "before");
    // The cursor ends after the pasted text, at the six characters of "before".
    EXPECT_EQ(empty->pos, 6);
    engine::GUIUtility::set_systemCopyBuffer(u""_managed);
    auto nothing = New<engine::TextEditor>();
    EXPECT_FALSE(nothing->Paste());
    EXPECT_EQ(Text(nothing->content->get_text()), "");
}

TEST_F(GUIScriptTest, ATextEditorDeletesAndReplacesItsSelection)
{
    auto editor = EditorWith(u"hello world"_managed);
    // The cursor lies after the selection's other end, so the range has to be ordered before
    // cutting. Removing characters 2 to 4, "llo", leaves "he world", and both ends collapse to 2.
    editor->pos = 5;
    editor->selectPos = 2;
    EXPECT_TRUE(editor->DeleteSelection());
    EXPECT_EQ(Text(editor->content->get_text()), "he world");
    EXPECT_EQ(editor->pos, 2);
    EXPECT_EQ(editor->selectPos, 2);
    EXPECT_FALSE(editor->DeleteSelection()) << "nothing selected";

    // With nothing selected, the text goes in at the cursor: "he" + "y," + " world", and the
    // cursor moves from 2 to 4.
    editor->ReplaceSelection(u"y,"_managed);
    EXPECT_EQ(Text(editor->content->get_text()), "hey, world");
    EXPECT_EQ(editor->pos, 4);
    EXPECT_EQ(editor->selectPos, 4);

    // The text is 10 characters long, so 100 is cut to 10 and the deletion takes characters 8 and
    // 9, "ld".
    editor->pos = 100;
    editor->selectPos = 8;
    EXPECT_TRUE(editor->DeleteSelection()) << "an end past the text is clamped";
    EXPECT_EQ(Text(editor->content->get_text()), "hey, wor");

    editor->SelectAll();
    editor->ReplaceSelection(u"new"_managed);
    EXPECT_EQ(Text(editor->content->get_text()), "new");
    EXPECT_EQ(editor->scrollOffset.x, 0) << "a text narrower than its rectangle does not scroll";

    // A negative position is not clamped as one past the end is: it raises.
    editor->pos = editor->selectPos = -1;
    EXPECT_EQ(ThrownBy([&] { editor->ReplaceSelection(u"x"_managed); }), "ArgumentOutOfRangeException");
}
}
}

namespace ovrintest
{
namespace
{
// The window script keeps its rectangle in a static field, which the test sets before the first
// dispatch and reads back after a press, drag and release.
TEST_F(GUIScriptTest, AWindowLaysItsContentOutAndMovesWhileDraggedByItsArea)
{
    namespace engine = ovrinengine;
    bridgetest::GUIWindowScript::skin = NewSkin();
    bridgetest::GUIWindowScript::windowRect = RectAt(10, 10, 100, 80);
    AddScript(MakeGameObject("W"), Script("GUIWindowScript"));
    EXPECT_EQ(Dispatch(kGUIEventRepaint, 0, 0), "Repaint window 0,0,100,20");
    // In the window's own coordinates this press is at (20 - 10, 15 - 10) = (10, 5).
    Dispatch(kGUIEventMouseDown, 20, 15);
    EXPECT_NE(GetGUIGlobalState().hotControl, 0) << "pressed in the drag area";
    // The drag is sent directly because Dispatch has no parameter for a movement. The delta (50,
    // 50) agrees with the step from (20, 15) to (70, 65), and it takes the window's corner from 10
    // to 60 on both axes with its width unchanged.
    DispatchGUIEvent(kGUIEventMouseDrag, 70, 65, Vector2f(50, 50));
    Dispatch(kGUIEventMouseUp, 70, 65);
    Dispatch(kGUIEventRepaint, 0, 0);
    engine::Rect moved = bridgetest::GUIWindowScript::windowRect;
    EXPECT_EQ(moved.get_x(), 60);
    EXPECT_EQ(moved.get_y(), 60);
    EXPECT_EQ(moved.get_width(), 100);
    // The static reference is cleared because the fixture destroys the skin when the test ends.
    bridgetest::GUIWindowScript::skin = nullptr;
}
}
}
