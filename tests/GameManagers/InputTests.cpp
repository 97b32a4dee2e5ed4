#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/KeyNames.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace ovrintest
{
namespace
{
using InputTest = ManagerTest;

TEST_F(InputTest, KeyNamesAndCodes)
{
    struct Case
    {
        std::string name;
        int code;
    };
    const Case named[] = {
        {"space", 32}, {"left ctrl", 306}, {"mouse 0", 323}, {"joystick button 0", 330}, {"world 95", 255},
        {"[+]", 270}, {"f15", 296}, {FormatLogMessage("joystick %d button %d", 2, 5), 375}, {"1", 49}, {"a", 97},
        {"[", 91}, {"undo", 322}, {"backspace", 8}, {"joystick button 19", 349},
        {FormatLogMessage("joystick %d button %d", 1, 0), 350}, {FormatLogMessage("joystick %d button %d", 11, 19), 569},
    };
    for (const Case& c : named)
    {
        EXPECT_EQ(KeyNameToKeyCode(c.name), c.code) << c.name;
        EXPECT_EQ(KeyCodeToKeyName(c.code), c.name) << c.code;
    }
    for (const std::string& unknown : {std::string("Space"), std::string(), std::string("A"),
                                       FormatLogMessage("joystick %d button %d", 12, 0),
                                       FormatLogMessage("joystick %d button %d", 0, 0)})
        EXPECT_EQ(KeyNameToKeyCode(unknown), 0) << unknown;
    for (int code : {0, 37, 65, 90, 298, 570, -1})
        EXPECT_EQ(KeyCodeToKeyName(code), "") << code;
    int namedCodes = 0;
    for (int code = 0; code < kKeyCodeCount; ++code)
        namedCodes += KeyCodeToKeyName(code).empty() ? 0 : 1;
    EXPECT_EQ(namedCodes, 478);
}

// The manager's state seen by one axis, driven frame by frame.
class AxisTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Input = CreateObjectFromCode<InputManager>();
    }

    // Presses or releases, then one update and the end of the frame.
    void Frame(InputAxis& axis, float dt = 1.0f / 60.0f)
    {
        axis.Update(*m_Input, dt);
        m_Input->InputEndFrame();
    }

    InputManager* m_Input = nullptr;
};

InputAxis KeyboardHorizontal()
{
    InputAxis axis("Horizontal");
    axis.MakeKeyPair(KeyNameToKeyCode("right"), KeyNameToKeyCode("left"), 0, 0);
    return axis;
}

TEST_F(AxisTest, ButtonAxisRisesSnapsAndFallsBack)
{
    InputAxis axis = KeyboardHorizontal();
    const int right = KeyNameToKeyCode("right"), left = KeyNameToKeyCode("left");
    m_Input->SetKeyState(right, 1);
    for (int frame = 1; frame <= 25; ++frame)
    {
        Frame(axis);
        EXPECT_NEAR(axis.value, std::min(frame * 0.05f, 1.0f), 1e-5f) << frame;
        EXPECT_EQ(axis.GetValueRaw(), 1.0f);
    }
    EXPECT_EQ(axis.value, 1.0f);
    m_Input->SetKeyState(right, 0);
    Frame(axis);
    EXPECT_NEAR(axis.value, 0.95f, 1e-5f);
    EXPECT_EQ(axis.rawValue, 0.0f);

    axis.value = 0.5f;
    m_Input->SetKeyState(left, 1);
    Frame(axis);
    EXPECT_EQ(axis.value, 0.0f); // snapped
    EXPECT_EQ(axis.rawValue, -1.0f);
    Frame(axis);
    EXPECT_NEAR(axis.value, -0.05f, 1e-6f);

    m_Input->SetKeyState(right, 1); // both directions: frozen
    Frame(axis);
    EXPECT_NEAR(axis.value, -0.05f, 1e-6f);
    EXPECT_EQ(axis.GetValueRaw(), 0.0f);
}

TEST_F(AxisTest, WithoutSnapGravityHelpsTheWayBack)
{
    InputAxis axis = KeyboardHorizontal();
    axis.snap = false;
    axis.value = -0.7f;
    m_Input->SetKeyState(KeyNameToKeyCode("right"), 1);
    float dt = 0.1f;
    Frame(axis, dt); // -0.7 + 0.3 is still below 0: gravity adds 0.3 more
    EXPECT_NEAR(axis.value, -0.1f, 1e-6f);
    Frame(axis, dt); // -0.1 + 0.3 is above 0: sensitivity alone
    EXPECT_NEAR(axis.value, 0.2f, 1e-6f);

    axis.snap = true;
    axis.value = -0.7f;
    Frame(axis, dt);
    EXPECT_EQ(axis.value, 0.0f);
    Frame(axis, dt);
    EXPECT_NEAR(axis.value, 0.3f, 1e-6f);

    m_Input->SetKeyState(KeyNameToKeyCode("right"), 0);
    axis.gravity = 0.0f;
    Frame(axis, dt);
    EXPECT_NEAR(axis.value, 0.3f, 1e-6f);
}

TEST_F(AxisTest, InvertedButtonAxisSmoothsTheUninvertedValue)
{
    InputAxis axis = KeyboardHorizontal();
    axis.invert = true;
    m_Input->SetKeyState(KeyNameToKeyCode("right"), 1);
    for (int frame = 0; frame < 60; ++frame)
        Frame(axis);
    EXPECT_EQ(axis.value, -1.0f);
    EXPECT_EQ(axis.rawValue, -1.0f);
}

TEST_F(AxisTest, JoystickAxisClampsThenRemovesTheDeadZone)
{
    InputAxis axis;
    axis.MakeJoystickAxis(0);
    axis.joyNum = 3;
    struct Case
    {
        float input, expected;
    };
    const Case cases[] = {{0.1f, 0.0f},  {0.19f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f},
                          {1.5f, 1.0f},  {-2.0f, -1.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        m_Input->SetJoystickAxisValue(3, 0, c.input);
        Frame(axis);
        EXPECT_NEAR(axis.value, c.expected, 1e-6f) << c.input;
        EXPECT_EQ(axis.rawValue, c.input);
        EXPECT_EQ(axis.GetValueRaw(), axis.value);
    }
}

TEST_F(AxisTest, ADeadZoneOfOneOrMoreStaysDefined)
{
    InputAxis axis;
    axis.MakeJoystickAxis(0);
    axis.joyNum = 1;
    for (float dead : {1.0f, 1.5f, 100.0f})
    {
        axis.dead = dead;
        for (float input : {0.5f, 0.9999f, 1.0f, -1.0f, -0.3f})
        {
            m_Input->SetJoystickAxisValue(1, 0, input);
            Frame(axis);
            EXPECT_TRUE(std::isfinite(axis.value)) << dead << " " << input;
            EXPECT_LE(std::fabs(axis.value), 1.0f);
            if (std::fabs(input) < 1.0f)
                EXPECT_EQ(axis.value, 0.0f);
            else
                EXPECT_EQ(axis.value, input);
        }
    }
    EXPECT_EQ(axis.dead, 100.0f); // the stored value is kept
}

TEST_F(AxisTest, MouseAxesScaleTheFramesQuantity)
{
    InputAxis moveX, scroll, other;
    moveX.MakeMouseAxis(kMouseMoveX);
    scroll.MakeMouseAxis(kMouseScrollY);
    other.type = 3;
    m_Input->SetMouseDelta(Vector2f(25.0f, 4.0f));
    m_Input->SetScrollDelta(Vector2f(0.0f, -2.0f));
    moveX.Update(*m_Input, 0.1f);
    scroll.Update(*m_Input, 0.1f);
    other.Update(*m_Input, 0.1f);
    EXPECT_FLOAT_EQ(moveX.value, 2.5f);
    EXPECT_EQ(moveX.rawValue, 25.0f);
    EXPECT_FLOAT_EQ(moveX.GetValueRaw(), 2.5f);
    EXPECT_FLOAT_EQ(scroll.value, -0.2f);
    EXPECT_EQ(other.value, 0.0f);
    EXPECT_EQ(other.rawValue, 0.0f);
}

class InputManagerTest : public AxisTest
{
protected:
    void Press(const char* key) { m_Input->SetKeyState(KeyNameToKeyCode(key), 1); }
    void Release(const char* key) { m_Input->SetKeyState(KeyNameToKeyCode(key), 0); }
    void Process()
    {
        for (InputAxis& axis : m_Input->GetAxes())
            axis.Update(*m_Input, 1.0f / 60.0f);
    }
};

// The polled keys are the slot's manager's, and all up while the slot is empty: after the manager
// is destroyed too, so a poll never meets a missing or dangling manager.
TEST_F(InputManagerTest, PolledKeysFollowTheSlotAndAreUpWithoutAManager)
{
    const int a = KeyNameToKeyCode("a");
    Press("a");
    EXPECT_FALSE(GetPolledInputKeys().GetKey(a)) << "the manager is not in the slot yet";

    SetGameManagerSlot(kInputManagerSlot, m_Input);
    EXPECT_EQ(&GetPolledInputKeys(), &m_Input->GetKeyState());
    EXPECT_TRUE(GetPolledInputKeys().GetKey(a));
    EXPECT_TRUE(GetPolledInputKeys().GetKeyDown(a));
    m_Input->InputEndFrame();
    Release("a");
    EXPECT_TRUE(GetPolledInputKeys().GetKeyUp(a));

    SetGameManagerSlot(kInputManagerSlot, nullptr);
    EXPECT_FALSE(GetPolledInputKeys().GetKeyUp(a));

    Press("a");
    SetGameManagerSlot(kInputManagerSlot, m_Input);
    Object::DeleteObject(std::exchange(m_Input, nullptr));
    for (int code = 0; code < kKeyCodeCount; ++code)
        ASSERT_FALSE(GetPolledInputKeys().GetKey(code) || GetPolledInputKeys().GetKeyDown(code) ||
                     GetPolledInputKeys().GetKeyUp(code))
            << code;
}

TEST_F(InputManagerTest, TheEighteenDefaultAxes)
{
    const std::vector<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 18u);
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                           "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                           "Submit", "Submit", "Cancel"};
    const int types[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < axes.size(); ++i)
    {
        EXPECT_EQ(axes[i].m_Name, names[i]) << i;
        EXPECT_EQ(axes[i].type, types[i]) << i;
        EXPECT_EQ(axes[i].joyNum, 0);
    }
    EXPECT_EQ(axes[0].altNegativeButton, KeyNameToKeyCode("a"));
    EXPECT_EQ(axes[2].altPositiveButton, KeyNameToKeyCode("mouse 0"));
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_EQ(axes[10].axis, 1);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_FALSE(axes[9].invert);
    EXPECT_EQ(axes[9].dead, 0.19f);
    EXPECT_EQ(axes[16].altPositiveButton, KeyNameToKeyCode("space"));
    EXPECT_EQ(axes[17].positiveButton, KeyNameToKeyCode("escape"));
}

TEST_F(InputManagerTest, AxesOfOneNameGiveTheValueOfLargestMagnitudeEarliestFirst)
{
    m_Input->SetJoystickAxisValue(1, 0, -1.0f);
    Press("right");
    m_Input->ProcessInput(); // no time manager: the keyboard axis has not moved yet
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), -1.0f);
    for (int frame = 0; frame < 25; ++frame)
        Process();
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f); // equal magnitude: the keyboard axis comes first
    EXPECT_EQ(m_Input->GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);

    m_Input->GetAxes()[0].value = 0.5f;
    m_Input->GetAxes()[9].value = -0.5f;
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(m_Input->GetAxis("No such axis"), 0.0f);
}

TEST_F(InputManagerTest, ButtonDownLastsOneFrame)
{
    struct Case
    {
        const char* key;
        const char* button;
    };
    const Case cases[] = {{"space", "Jump"}, {"joystick button 3", "Jump"}, {"return", "Submit"},
                          {"space", "Submit"}, {"escape", "Cancel"}, {"mouse 1", "Fire2"}};
    for (const Case& c : cases)
    {
        Press(c.key);
        EXPECT_TRUE(m_Input->GetButtonDown(c.button)) << c.key;
        m_Input->InputEndFrame();
        EXPECT_FALSE(m_Input->GetButtonDown(c.button)) << c.key;
        EXPECT_TRUE(m_Input->GetKey(KeyNameToKeyCode(c.key)));
        Release(c.key);
        m_Input->InputEndFrame();
    }
    m_Input->SetMouseDelta(Vector2f(30.0f, 0.0f));
    Press("mouse 0");
    EXPECT_FALSE(m_Input->GetButtonDown("Mouse X"));
    EXPECT_FALSE(m_Input->GetButtonDown("No such axis"));
}

TEST_F(InputManagerTest, KeyEventsWithinAFrame)
{
    const int a = KeyNameToKeyCode("a");
    Press("a");
    Press("a");
    EXPECT_TRUE(m_Input->GetKeyDown(a));
    Release("a");
    // Pressed and released in one frame: down, up, and still counted for this frame.
    EXPECT_TRUE(m_Input->GetKeyDown(a));
    EXPECT_TRUE(m_Input->GetKeyUp(a));
    EXPECT_TRUE(m_Input->GetKey(a));
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKey(a));
    Release("a"); // never held: no up event
    EXPECT_FALSE(m_Input->GetKeyUp(a));

    Press("b");
    m_Input->InputEndFrame();
    EXPECT_TRUE(m_Input->GetKey(KeyNameToKeyCode("b")));
    EXPECT_FALSE(m_Input->GetKeyDown(KeyNameToKeyCode("b")));
    m_Input->SetMouseDelta(Vector2f(1.0f, 2.0f));
    m_Input->InputEndFrame();
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f(0.0f, 0.0f));

    for (int outside : {-1, kKeyCodeCount, 100000})
    {
        m_Input->SetKeyState(outside, 1);
        EXPECT_FALSE(m_Input->GetKey(outside) || m_Input->GetKeyDown(outside) || m_Input->GetKeyUp(outside));
    }
}

TEST_F(InputManagerTest, AnUnknownKeyNamePressesNoButton)
{
    // The shell names controller buttons; a name without a key looks up to code 0, which the
    // unbound buttons of every default axis also hold.
    Press("joystick 12 button 0");
    EXPECT_FALSE(m_Input->GetKey(kNoKey));
    EXPECT_FALSE(m_Input->GetButtonDown("Jump"));
    Process();
    EXPECT_EQ(m_Input->GetAxisRaw("Fire1"), 0.0f);
}

TEST_F(InputManagerTest, JoysticksMergeByLargestMagnitude)
{
    struct Case
    {
        int slotA;
        float a;
        int slotB;
        float b;
        float merged;
    };
    const Case cases[] = {{2, 0.4f, 5, -0.6f, -0.6f}, {2, 0.5f, 3, -0.5f, 0.5f}, {0, 0.9f, 4, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        m_Input->ResetInputState();
        m_Input->SetJoystickAxisValue(c.slotA, 0, c.a);
        m_Input->SetJoystickAxisValue(c.slotB, 0, c.b);
        m_Input->ProcessInput();
        EXPECT_EQ(m_Input->GetJoystickAxisValue(0, 0), c.merged);
    }
    m_Input->SetJoystickAxisValue(12, 0, 1.0f);
    m_Input->SetJoystickAxisValue(1, 20, 1.0f);
    for (auto [slot, axis] : {std::pair{12, 0}, std::pair{-1, 0}, std::pair{1, 20}, std::pair{1, -1}})
        EXPECT_EQ(m_Input->GetJoystickAxisValue(slot, axis), 0.0f);
}

TEST_F(InputManagerTest, ResetInputStateClearsKeysAxesAndJoysticks)
{
    Press("space");
    m_Input->SetJoystickAxisValue(2, 3, 0.7f);
    m_Input->SetMousePosition(Vector2f(5.0f, 6.0f));
    m_Input->GetAxes()[0].value = 0.4f;
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetKey(KeyNameToKeyCode("space")));
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 3), 0.0f);
    EXPECT_EQ(m_Input->GetAxes()[0].value, 0.0f);
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(5.0f, 6.0f));
}

// One stored axis as its table lists the fields.
void AppendStoredAxis(ByteFixture& b, const std::string& name, const std::string& positive, int type)
{
    b.String(name).String("").String("");
    b.String("").String(positive).String("").String(""); // negative, positive, alt negative, alt positive
    b.Float(3.0f).Float(0.001f).Float(3.0f);              // gravity, dead, sensitivity
    b.Bool(true).Bool(false).Align();                     // snap, invert
    b.Int(type).Int(0).Int(0);                            // type, axis, joyNum
}

TEST_F(InputManagerTest, StoredNonFiniteAxisValuesBecomeZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    ByteFixture b;
    b.Int(1);
    b.String("Throttle").String("").String("");
    b.String("").String("w").String("").String("");
    b.Float(nan).Float(infinity).Float(-infinity);
    b.Bool(true).Bool(false).Align();
    b.Int(0).Int(0).Int(0);
    LoadFromBytes(*m_Input, b.Bytes());
    const InputAxis& axis = m_Input->GetAxes()[0];
    EXPECT_EQ(axis.gravity, 0.0f);
    EXPECT_EQ(axis.dead, 0.0f);
    EXPECT_EQ(axis.sensitivity, 0.0f);
    Press("w");
    Process();
    EXPECT_FALSE(std::isnan(m_Input->GetAxis("Throttle")));
}

TEST_F(InputManagerTest, StoredAxesReplaceTheDefaultsAndResetBringsThemBack)
{
    ByteFixture b;
    b.Int(3);
    AppendStoredAxis(b, "Throttle", "w", 0);
    AppendStoredAxis(b, "Brake", "Space", 0); // a name that differs in case names no key
    AppendStoredAxis(b, "Look", "", 1);
    LoadFromBytes(*m_Input, b.Bytes());
    const std::vector<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[0].positiveButton, KeyNameToKeyCode("w"));
    EXPECT_EQ(axes[1].positiveButton, 0);
    EXPECT_EQ(axes[2].type, 1);

    ByteFixture written;
    written.Int(3);
    AppendStoredAxis(written, "Throttle", "w", 0);
    AppendStoredAxis(written, "Brake", "", 0); // code 0 is written as the empty name
    AppendStoredAxis(written, "Look", "", 1);
    EXPECT_EQ(SaveToBytes(*m_Input), written.Bytes());

    Press("space");
    for (int frame = 0; frame < 3; ++frame)
        Process();
    EXPECT_EQ(m_Input->GetAxis("Brake"), 0.0f);

    m_Input->Reset();
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
}

TEST_F(InputManagerTest, TypeTreeOfTheAxes)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(*m_Input, tree, 0);
    EXPECT_EQ(tree.m_Type, "InputManager");
    EXPECT_EQ(tree.m_Version, 2);
    const TypeTreeNode* axes = TypeTreeFindChildByPath(tree, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_MetaFlags & 0x800u, 0x800u);
    const TypeTreeNode* axis = TypeTreeFindChildByPath(tree, "m_Axes.Array.data");
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->m_Type, "InputAxis");
    EXPECT_EQ(axis->m_Version, 3);
    EXPECT_EQ(axis->m_Children.size(), 15u);
    EXPECT_EQ(TypeTreeFindChildByPath(*axis, "negativeButton")->m_Type, "string");
    EXPECT_EQ(TypeTreeFindChildByPath(*axis, "invert")->m_MetaFlags & kMetaAlignAfter, kMetaAlignAfter);
}
}
}
