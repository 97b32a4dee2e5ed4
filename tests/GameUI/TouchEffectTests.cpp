// The touch effect: a copy of the effect where the primary button goes down, at the interface
// camera's world point under it; nothing while it is held or up, nor without an effect.

#include "Game/UI/Common/UITouchEff.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/UIKit/ScriptFrameFixture.h"

namespace uikittest
{
namespace
{
using engine::Vector3;

// What the frame's pointer holds, answered to the engine's input calls.
struct TouchFrame
{
    bool down = false;
    Vector3 position{};
};
// File-level state, because the engine's input calls are bound to plain functions that carry no
// object with them.
TouchFrame s_TouchFrame;
bool TouchEffMouseButtonDown(int32_t button) { return button == 0 && s_TouchFrame.down; }
Vector3 TouchEffMousePosition() { return s_TouchFrame.position; }

// A test sets s_TouchFrame, runs Frame() and looks for the copy by name. Nothing here removes the
// bindings afterwards, so the state behind them is cleared both before and after each test.
class TouchEffectTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // A function-level static, so the two calls are bound once per process and later tests
        // only check the stored result again. The second binding is tried only if the first
        // succeeded.
        static const bool s_Bound =
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetMouseButtonDown(System.Int32)",
                                           reinterpret_cast<const void*>(&TouchEffMouseButtonDown)) &&
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::get_mousePosition()",
                                           reinterpret_cast<const void*>(&TouchEffMousePosition));
        ASSERT_TRUE(s_Bound);
        s_TouchFrame = TouchFrame{};
    }
    void TearDown() override
    {
        s_TouchFrame = TouchFrame{};
        ScriptFrameTest::TearDown();
    }
};

TEST_F(TouchEffectTest, ACopyOfTheEffectAppearsUnderTheTouchInTheFrameItGoesDown)
{
    Ref<engine::GameObject> effect = MakeObject("Eff");
    Ref<engine::Camera> camera = Add<engine::Camera>(MakeObject("UICamera"));
    camera->set_orthographic(true);
    camera->set_orthographicSize(1.0f);
    camera->get_transform()->set_position(Vector3{3.0f, 4.0f, -10.0f});
    Ref<gameui::UITouchEff> touch = Add<gameui::UITouchEff>(MakeObject("Touch"));
    touch->go_eff = effect;
    touch->uiCamera = camera;
    struct Case
    {
        const char* name;
        bool down;
        bool withEffect;
        Vector3 position;
        bool copied;
    };
    const Case cases[] = {
        {"no touch", false, true, {10, 20, 0}, false},
        {"a touch going down", true, true, {10, 20, 0}, true},
        {"another place", true, true, {40, 5, 0}, true},
        {"no effect to copy", true, false, {10, 20, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        touch->go_eff = c.withEffect ? effect : Ref<engine::GameObject>();
        s_TouchFrame = TouchFrame{c.down, c.position};
        Frame();
        // The button counts as down for a single frame, as the engine reports it; the second
        // Frame() must add nothing.
        s_TouchFrame.down = false;
        Frame(); // held or up: nothing more
        Ref<engine::GameObject> copy = engine::GameObject::Find(tavrec::vm::String::New("Eff(Clone)"));
        // This asks whether a live object was found. It is an ASSERT because the lines below read
        // through copy.
        ASSERT_EQ(engine::Object::op_Implicit(copy), c.copied);
        if (!c.copied)
            continue;
        // The expected point comes from the same camera, so the row checks which camera and which
        // pointer position were used, not the projection itself.
        const Vector3 expected = camera->ScreenToWorldPoint(c.position);
        const Vector3 at = copy->get_transform()->get_position();
        EXPECT_FLOAT_EQ(at.x, expected.x);
        EXPECT_FLOAT_EQ(at.y, expected.y);
        EXPECT_FLOAT_EQ(at.z, expected.z);
        // Find goes by name, so a copy left alive would be found by the next row. The last row
        // expects none and would therefore also fail if an earlier touch had made two.
        engine::Object::DestroyImmediate(copy);
    }
    touch->go_eff = effect;
    // Only the component is destroyed; the Ref still holds the managed object, so its field can be
    // read afterwards.
    engine::Object::DestroyImmediate(touch);
    EXPECT_EQ(touch->go_eff.Get(), nullptr) << "cleared when the component goes";
}
}
}
