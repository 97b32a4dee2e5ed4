// The label and the button over the GUI state: each pass runs like an OnGUI call (object state
// begun, clip stack begun on the event) and records what the control answered and drew. Style
// backgrounds 1 + state index show which state a repaint drew.

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The hook lambdas capture nothing, so the texture IDs they are given reach the tests through this
// vector. It has to be cleared before each pass whose drawing is checked.
std::vector<int32_t> s_ControlBackgrounds;

const GUIDrawingHooks kControlDrawingHooks = []
{
    GUIDrawingHooks hooks;
    hooks.setClipRect = [](const Rectf&) {};
    hooks.drawTexture = [](const Rectf&, int32_t id, const ColorRGBAf&, int, int, int, int)
    { s_ControlBackgrounds.push_back(id); };
    // No generator and a zero size: the text takes no room, and the background is the one thing a
    // repaint leaves to check.
    hooks.getTextGenerator = [](const GUITextRequest&, Vector2f& size) -> const void*
    {
        size = Vector2f(0, 0);
        return nullptr;
    };
    hooks.drawText = [](const GUIStyle&, const Rectf&, const void*) {};
    hooks.getImageSize = [](int32_t, Vector2f& size)
    {
        size = Vector2f(0, 0);
        return false;
    };
    // IDs 1 to 99 count as live, which covers the made-up backgrounds 1 + state index; with a real
    // lookup they would name no texture.
    hooks.isTextureAlive = [](int32_t id) { return id > 0 && id < 100; };
    hooks.getLineHeight = [](Font*, int32_t) { return 13.0f; };
    return hooks;
}();

// Covers x 10 to 110 and y 10 to 30. The two positions below share y = 20, so x alone decides
// whether the mouse is over the button.
const Rectf kButtonRect(10, 10, 100, 20);
const Vector2f kInside(50, 20);
const Vector2f kOutside(200, 20);

// Runs one button through simulated events, with the GUI state and object state kept from pass to
// pass as they are between real OnGUI calls. The passes ask for the button with the same hint,
// rect and order, which is what lets them expect the ID from SetUp's layout pass.
class GUIControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGUIDrawingHooks(kControlDrawingHooks);
        s_ControlBackgrounds.clear();
        // The hot control is reached through m_Global and is not a plain member, so it is set to a
        // known value at both ends of a test.
        m_State.m_Global->hotControl = 0;
        for (int index = 0; index < GUIStyle::kStateCount; ++index)
            m_Style.m_States[index].m_Background = PPtr<Texture2D>(1 + index);
        // Must come after the hooks and the style are in place, because the pass already uses
        // them. The ID it returns is what the tests compare with.
        m_ButtonID = Pass(kGUIEventLayout, kInside).id;
    }
    // A test may end with the button still pressed, as the DoGUIButton test does, and the drawing
    // hooks are set globally, so both are put back here.
    void TearDown() override
    {
        m_State.m_Global->hotControl = 0;
        SetGUIDrawingHooks({});
    }

    // What one pass left behind. The type and the clip answer are copied out while the pass is
    // still open, before the two EndOnGUI calls.
    struct PassResult
    {
        int32_t id = 0;
        bool clicked = false;
        int32_t typeAfter = 0;
        bool mouseInsideClip = false;
    };

    // One OnGUI pass with a button; a character makes it a KeyDown of that character.
    PassResult Pass(int32_t type, Vector2f mouse, uint16_t character = 0)
    {
        // Every field is filled in again because the previous pass may have left the event marked
        // as used.
        m_Event.type = type;
        m_Event.mousePosition = mouse;
        m_Event.delta = Vector2f(0, 0);
        m_Event.character = character;
        m_State.SetEvent(&m_Event);
        m_State.BeginOnGUI(m_Object);
        // Set between BeginOnGUI and the button, so the button sees the test's value whatever
        // BeginOnGUI put there.
        m_State.m_Enabled = m_Enabled;
        m_State.m_Clip.BeginOnGUI(m_Event);
        PassResult result;
        result.mouseInsideClip = m_State.m_Clip.IsMouseInsideClip();
        // The ID has to be asked for before the logic runs: it is what the logic compares with the
        // hot and the keyboard control.
        result.id = m_State.GetControlIDInRect(kGUIButtonHint, 0, kButtonRect);
        result.clicked = DoButtonLogic(m_State, kButtonRect, GetTempGUIContent(), m_Style, result.id);
        result.typeAfter = m_Event.type;
        // Closed in the reverse order of opening, the clip stack first and then the object state.
        m_State.m_Clip.EndOnGUI(m_Event);
        m_State.EndOnGUI();
        return result;
    }

    // SetEvent is given this member's address, so the event has to live as long as the state does.
    // Being declared first, it is also destroyed after the state.
    InputEvent m_Event;
    GUIState m_State;
    GUIObjectState m_Object;
    GUIStyle m_Style;
    int32_t m_Enabled = 1;
    int32_t m_ButtonID = 0;
};
}

TEST_F(GUIControlsTest, ButtonEventTable)
{
    // The real ID is known only once SetUp has run, so the table uses placeholders that resolve()
    // replaces. They apply to hotBefore, keyboardControl and hotAfter, not to the ID check in the
    // loop, where -1 is meant literally.
    constexpr int32_t kButton = -1; // stands for the button's ID
    constexpr int32_t kOther = -2;  // another control's ID
    // One event and what is expected right after it. used means that the event reads as used at
    // the end of the pass, so it is also true for an event that came in used.
    struct Step
    {
        int32_t type;
        Vector2f mouse;
        uint16_t character;
        bool clicked;
        bool used;
        int32_t hotAfter;
    };
    // The steps share one state: the hot and keyboard controls are set once, before the first
    // step, and each step then builds on the one before. changed is 1 if any step raised the
    // changed flag.
    struct Case
    {
        const char* name;
        int32_t hotBefore;
        int32_t keyboardControl;
        int32_t enabled;
        std::vector<Step> steps;
        int32_t changed;
    };
    // The rules behind the table: a press inside makes the button hot, and from then on it uses
    // drags and the release wherever the mouse is, but clicks only if the release is inside. A
    // button that is not hot leaves drags and releases alone, so a press begun elsewhere cannot
    // click it. Space (32) needs keyboard control, not the mouse, and clicks at once on key down
    // without making the button hot.
    const Case cases[] = {
        {"click inside",
         0,
         0,
         1,
         {{kGUIEventMouseDown, kInside, 0, false, true, kButton},
          {kGUIEventMouseDrag, kInside, 0, false, true, kButton},
          {kGUIEventMouseUp, kInside, 0, true, true, 0}},
         1},
        {"press inside, move out, release outside",
         0,
         0,
         1,
         {{kGUIEventMouseDown, kInside, 0, false, true, kButton},
          {kGUIEventMouseDrag, kOutside, 0, false, true, kButton},
          {kGUIEventMouseUp, kOutside, 0, false, true, 0}},
         0},
        {"press outside, release inside",
         0,
         0,
         1,
         {{kGUIEventMouseDown, kOutside, 0, false, false, 0},
          {kGUIEventMouseDrag, kInside, 0, false, false, 0},
          {kGUIEventMouseUp, kInside, 0, false, false, 0}},
         0},
        {"another control's press and release",
         kOther,
         0,
         1,
         {{kGUIEventMouseDrag, kInside, 0, false, false, kOther},
          {kGUIEventMouseUp, kInside, 0, false, false, kOther}},
         0},
        {"space with keyboard control, once per key down",
         0,
         kButton,
         1,
         {{kGUIEventKeyDown, kOutside, 32, true, true, 0}, {kGUIEventKeyDown, kOutside, 32, true, true, 0}},
         1},
        {"space while another control has keyboard control",
         0,
         kOther,
         1,
         {{kGUIEventKeyDown, kInside, 32, false, false, 0}},
         0},
        {"another key with keyboard control",
         0,
         kButton,
         1,
         {{kGUIEventKeyDown, kInside, 'a', false, false, 0}},
         0},
        {"disabled ignores the mouse and space",
         0,
         kButton,
         0,
         {{kGUIEventMouseDown, kInside, 0, false, false, 0},
          {kGUIEventMouseUp, kInside, 0, false, false, 0},
          {kGUIEventKeyDown, kInside, 32, false, false, 0}},
         0},
        {"a used event is left alone", 0, 0, 1, {{kGUIEventUsed, kInside, 0, false, true, 0}}, 0},
        {"mouse move neither heats nor uses",
         0,
         0,
         1,
         {{kGUIEventMouseMove, kInside, 0, false, false, 0}},
         0},
    };
    // The other control gets the button's ID plus 100, which keeps the two apart; 0, meaning no
    // control, passes through unchanged.
    const auto resolve = [this](int32_t id) {
        return id == kButton ? m_ButtonID : id == kOther ? m_ButtonID + 100 : id;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written straight into the state, so a case can start in the middle of a press that
        // belongs to another control.
        m_State.m_Global->hotControl = resolve(c.hotBefore);
        m_State.m_KeyboardControl = resolve(c.keyboardControl);
        m_Enabled = c.enabled;
        int32_t changed = 0;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            const PassResult result = Pass(step.type, step.mouse, step.character);
            // Collected over the steps, so a change made by any one of them still counts after
            // later passes. In "click inside" it is the third step that raises it.
            changed |= m_State.m_Changed;
            // A used event hands out -1 to every control.
            EXPECT_EQ(result.id, step.type == kGUIEventUsed ? -1 : m_ButtonID);
            EXPECT_EQ(result.clicked, step.clicked);
            EXPECT_EQ(result.typeAfter == kGUIEventUsed, step.used);
            EXPECT_EQ(m_State.m_Global->hotControl, resolve(step.hotAfter));
        }
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(GUIControlsTest, ButtonReleaseOutsideTheClipStillEndsThePress)
{
    // Fatal checks: unless the button is hot first, the release below would be ignored and say
    // nothing about ending a press.
    ASSERT_FALSE(Pass(kGUIEventMouseDown, kInside).clicked);
    ASSERT_EQ(m_State.m_Global->hotControl, m_ButtonID);
    // Far outside the screen clip: the filter passes the release only because the button is hot.
    const PassResult release = Pass(kGUIEventMouseUp, Vector2f(-20000, -20000));
    // Guards the premise of the test: if the base clip ever grew to hold this point, the release
    // would get through without the button being hot.
    ASSERT_FALSE(release.mouseInsideClip);
    EXPECT_FALSE(release.clicked);
    EXPECT_EQ(release.typeAfter, kGUIEventUsed);
    // If the button stayed hot, it would go on taking drags and releases after the mouse button
    // was up.
    EXPECT_EQ(m_State.m_Global->hotControl, 0);
}

TEST_F(GUIControlsTest, ButtonRepaintDrawsNormalHoverActiveAndFocused)
{
    struct Case
    {
        const char* name;
        Vector2f mouse;
        bool hot;
        bool keyboard;
        int32_t state;
    };
    // Being hot is not enough for the active look: the mouse must be over the button as well, and
    // a press dragged away draws as normal. The keyboard case keeps the mouse outside so that
    // hover cannot decide the state.
    const Case cases[] = {
        {"mouse away", kOutside, false, false, GUIStyle::kNormal},
        {"hovered", kInside, false, false, GUIStyle::kHover},
        {"pressed and hovered", kInside, true, false, GUIStyle::kActive},
        {"pressed, mouse away", kOutside, true, false, GUIStyle::kNormal},
        {"keyboard control", kOutside, false, true, GUIStyle::kFocused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_ControlBackgrounds.clear();
        m_State.m_Global->hotControl = c.hot ? m_ButtonID : 0;
        m_State.m_KeyboardControl = c.keyboard ? m_ButtonID : 0;
        const PassResult result = Pass(kGUIEventRepaint, c.mouse);
        EXPECT_FALSE(result.clicked);
        EXPECT_EQ(result.typeAfter, kGUIEventRepaint);
        // Comparing the whole vector also checks that exactly one background was drawn. The hover
        // case, for example, expects the single ID 1 + kHover.
        EXPECT_EQ(s_ControlBackgrounds, std::vector<int32_t>{1 + c.state});
    }
}

TEST_F(GUIControlsTest, DoGUIButtonTakesItsIDInLayoutOrder)
{
    // The same pass through DoGUIButton: the ID it asks for is the one the layout pass handed out.
    m_Event.type = kGUIEventMouseDown;
    m_Event.mousePosition = kInside;
    m_State.SetEvent(&m_Event);
    m_State.BeginOnGUI(m_Object);
    m_State.m_Clip.BeginOnGUI(m_Event);
    // A press alone is not a click, so the answer is false although the event gets used.
    EXPECT_FALSE(DoGUIButton(m_State, kButtonRect, GetTempGUIContent(), m_Style));
    m_State.m_Clip.EndOnGUI(m_Event);
    m_State.EndOnGUI();
    // DoGUIButton returns no ID, so the hot control is how the test sees which one it took.
    EXPECT_EQ(m_State.m_Global->hotControl, m_ButtonID);
    EXPECT_EQ(m_Event.type, kGUIEventUsed);
}

TEST_F(GUIControlsTest, LabelDrawsOnlyOnRepaintAndNeverUsesTheEvent)
{
    // Written out without Pass, because that would run the button logic. The list holds events a
    // button would react to, along with layout and repaint.
    for (const int32_t type :
         {kGUIEventMouseDown, kGUIEventMouseUp, kGUIEventKeyDown, kGUIEventLayout, kGUIEventRepaint})
    {
        SCOPED_TRACE(type);
        s_ControlBackgrounds.clear();
        m_Event.type = type;
        m_Event.mousePosition = kInside;
        // A space, the key that clicks a button with keyboard control, so the KeyDown round would
        // show a label that reacted like one.
        m_Event.character = 32;
        m_State.SetEvent(&m_Event);
        m_State.BeginOnGUI(m_Object);
        m_State.m_Clip.BeginOnGUI(m_Event);
        DoGUILabel(m_State, kButtonRect, GetTempGUIContent(), m_Style);
        m_State.m_Clip.EndOnGUI(m_Event);
        m_State.EndOnGUI();
        EXPECT_EQ(m_Event.type, type);
        EXPECT_EQ(m_State.m_Global->hotControl, 0);
        // Drawn as plain content: the normal state even with the mouse over it.
        EXPECT_EQ(s_ControlBackgrounds, type == kGUIEventRepaint ? std::vector<int32_t>{1 + GUIStyle::kNormal}
                                                                 : std::vector<int32_t>{});
    }
}

namespace
{
// These tests need real objects with instance IDs, hence the started engine. The fixture above
// does without it by making up its texture IDs.
class GUIContentFill : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
};
}

TEST_F(GUIContentFill, ImageKeptOnlyWhileItNamesALiveTexture)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    UpdateProbe* notATexture = CreateObjectFromCode<UpdateProbe>();
    UpdateProbe* destroyed = CreateObjectFromCode<UpdateProbe>();
    Texture2D* destroyedTexture = CreateObjectFromCode<Texture2D>();
    // The IDs are read before the objects are destroyed; afterwards the pointers must not be used,
    // while the numbers can still be passed in.
    const int32_t destroyedID = destroyed->GetInstanceID();
    const int32_t destroyedTextureID = destroyedTexture->GetInstanceID();
    DestroyObjectImmediate(destroyed);
    DestroyObjectImmediate(destroyedTexture);
    struct Case
    {
        const char* name;
        int32_t image;
        int32_t expected;
    };
    const Case cases[] = {
        {"live texture", texture->GetInstanceID(), texture->GetInstanceID()},
        {"no image", 0, 0},
        {"not a texture", notATexture->GetInstanceID(), 0},
        {"destroyed object", destroyedID, 0},
        {"destroyed texture", destroyedTextureID, 0},
    };
    GUIContent& content = GetTempGUIContent();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A value that no case expects, so a result of 0 must have been written by the fill and
        // cannot be left from the round before.
        content.m_Image = 12345;
        content.FillBorrowed(nullptr, nullptr, c.image);
        EXPECT_EQ(content.m_Image, c.expected);
        EXPECT_EQ(content.m_Text.length, 0);
        EXPECT_EQ(content.m_Tooltip.length, 0);
    }
    // The test owns the two objects still alive and destroys them itself.
    DestroyObjectImmediate(texture);
    DestroyObjectImmediate(notATexture);
}

TEST_F(GUIContentFill, NullContentWarnsOnEveryFillAndEmpties)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    GUIContent& content = GetTempGUIContent();
    ovrintest::LogCapture log;
    // Two rounds, because the warning must come on each call and not just the first. The log is
    // kept between them, so the expected count equals the round number.
    for (int call = 1; call <= 2; ++call)
    {
        // Gives the content a live image, and the next line a text, so that FillFromNull has both
        // to clear.
        content.FillBorrowed(nullptr, nullptr, texture->GetInstanceID());
        content.m_Text.FromUTF8("left over");
        content.FillFromNull();
        EXPECT_EQ(log.CountMessagesContaining("GUIContent is null. Use GUIContent.none."),
                  static_cast<size_t>(call));
        EXPECT_EQ(content.m_Text.length, 0);
        EXPECT_EQ(content.m_Image, 0);
    }
    DestroyObjectImmediate(texture);
}
