// The screen animations: the guide's tracing frame (X 10, Y 5, Speed 20: an edge a second, the
// vertical speed 10 a second, the shared corner step), the Bezier curve with zero handles, the
// hero card row's swipes (a small drag stays, the first card's drag left flies back, a drag right
// picks the next), and an altar chest's play back that opens nothing more.

#include "Game/UI/Bezier.tav.h"
#include "Game/UI/Guide/UIMove.tav.h"
#include "Game/UI/Hero/UIHeroCardAnimation.tav.h"
#include "Game/UI/Shop/UIAltarAnimation.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cstdint>

namespace uikittest
{
namespace
{
using gameui::UIMove;
using tavrec::vm::New;

class ScreenAnimationTest : public ScriptFrameTest
{
};

TEST_F(ScreenAnimationTest, TheTracersTakeASecondAnEdgeAndTurnTheCornerTogether)
{
    Ref<engine::GameObject> go = MakeObject("Frame");
    go->SetActive(false);
    Ref<UIMove> frame = Add<UIMove>(go);
    frame->obj = MakeObject("Tracer1", go);
    frame->obj2 = MakeObject("Tracer2", go);
    frame->obj2->SetActive(false);
    frame->X = 10.0f;
    frame->Y = 5.0f;
    frame->Speed = 20.0f;
    frame->Dir = UIMove::Direction::up;
    frame->obj->get_transform()->set_localPosition(engine::Vector3{-10.0f, -5.0f, 0.0f});
    go->SetActive(true);
    Frame(); // Start, and a first step
    const float afterOne = frame->obj->get_transform()->get_localPosition().y;
    EXPECT_FLOAT_EQ(frame->num, 0.5f);
    EXPECT_FLOAT_EQ(afterOne, -5.0f + 10.0f * kFrame) << "up the left edge at 10 a second";
    for (int i = 1; i < 8; ++i)
        Frame();
    EXPECT_FLOAT_EQ(frame->obj->get_transform()->get_localPosition().y, 5.0f) << "the edge in one second";
    EXPECT_EQ(frame->Dir, UIMove::Direction::up);
    Frame();
    EXPECT_EQ(int(frame->Dir), 1) << "past the corner";
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_FLOAT_EQ(frame->obj->get_transform()->get_localPosition().x, 10.0f) << "the top edge in the next second";
    EXPECT_EQ(frame->obj2->get_transform()->get_localPosition().x, 0.0f) << "an inactive tracer stays";
}

// A frame shown for a long run: its corner count at the top of its range, or a negative one (a
// serialized value), still sends each tracer round the rectangle's edges in turn, together.
TEST_F(ScreenAnimationTest, TheTracersKeepTheirEdgesWhateverTheCornerCount)
{
    struct Case
    {
        int32_t dir;
        int32_t edgeBefore; // tracer 0's edge; tracer 1 runs the next
    };
    for (const Case c : {Case{0x7FFFFFFF, 3}, Case{-1, 3}, Case{-4, 0}})
    {
        Ref<engine::GameObject> go = MakeObject("Frame");
        go->SetActive(false);
        Ref<UIMove> frame = Add<UIMove>(go);
        frame->obj = MakeObject("Tracer1", go);
        frame->obj2 = MakeObject("Tracer2", go);
        frame->X = 10.0f;
        frame->Y = 10.0f;
        frame->Speed = 20.0f;
        frame->Dir = UIMove::Direction(c.dir);
        // Tracer 0 on its edge's end, about to turn the corner.
        const engine::Vector3 ends[] = {{-10, 10, 0}, {10, 10, 0}, {10, -10, 0}, {-10, -10, 0}};
        frame->obj->get_transform()->set_localPosition(ends[c.edgeBefore]);
        go->SetActive(true);
        Frame();
        const int32_t after = (c.edgeBefore + 1) % 4;
        EXPECT_EQ(int32_t(frame->Dir), after) << c.dir;
        // Tracer 1, moved after the corner, runs the edge after tracer 0's new one.
        const engine::Vector3 second = frame->obj2->get_transform()->get_localPosition();
        switch ((after + 1) % 4)
        {
        case 0: EXPECT_FLOAT_EQ(second.x, -10.0f) << c.dir; break;
        case 1: EXPECT_FLOAT_EQ(second.y, 10.0f) << c.dir; break;
        case 2: EXPECT_FLOAT_EQ(second.x, 10.0f) << c.dir; break;
        default: EXPECT_FLOAT_EQ(second.y, -10.0f) << c.dir; break;
        }
    }
}

TEST_F(ScreenAnimationTest, ABezierWithZeroHandlesIsTheStraightLine)
{
    const engine::Vector3 zero{0.0f, 0.0f, 0.0f}, end{3.0f, 6.0f, 9.0f};
    Ref<gameui::Bezier> curve = New<gameui::Bezier>(engine::Vector3{1.0f, 1.0f, 1.0f}, zero, zero, end);
    const engine::Vector3 half = curve->GetPointAtTime(0.5f);
    EXPECT_FLOAT_EQ(half.x, 2.0f);
    EXPECT_FLOAT_EQ(half.y, 3.5f);
    EXPECT_FLOAT_EQ(half.z, 5.0f);
    EXPECT_FLOAT_EQ(curve->Cx, 0.0f);
    EXPECT_FLOAT_EQ(curve->Bx, 3.0f * 2.0f);
    EXPECT_FLOAT_EQ(curve->Ax, -2.0f * 2.0f);
    curve->p3 = engine::Vector3{1.0f, 1.0f, 1.0f};
    EXPECT_FLOAT_EQ(curve->GetPointAtTime(0.5f).x, 1.0f) << "a moved point is worked out again";
}

TEST_F(ScreenAnimationTest, ACardSwipeMovesBetweenTogglesOrFliesBack)
{
    Ref<engine::GameObject> go = MakeObject("Card");
    Ref<gameui::UIHeroCardAnimation> card = Add<gameui::UIHeroCardAnimation>(go);
    for (int i = 0; i < 3; ++i)
        card->heroToggles->Add(Add<uikit::UIToggle>(MakeObject("Hero", go)));
    Frame(); // Start
    auto press = [&](bool pressed) { go->SendMessage(Text("OnPress"), tavrec::vm::ObjectRef(tavrec::vm::AsyncCalls::BoxArgument(pressed))); };
    auto drag = [&](float by) {
        go->get_transform()->set_localPosition(engine::Vector3{0.0f, 0.0f, 0.0f});
        press(true);
        go->get_transform()->set_localPosition(engine::Vector3{by, 0.0f, 0.0f});
        press(false);
        for (int i = 0; i < 4; ++i)
            Frame();
    };
    card->recToggle = 0;
    drag(-0.1f);
    EXPECT_FLOAT_EQ(go->get_transform()->get_localPosition().x, -0.1f) << "a tap stays";
    drag(0.1f);
    EXPECT_FLOAT_EQ(go->get_transform()->get_localPosition().x, 0.1f);
    drag(-50.0f);
    EXPECT_FLOAT_EQ(go->get_transform()->get_localPosition().x, 0.0f) << "the first card dragged left flies back";
    drag(50.0f);
    EXPECT_TRUE(Ref<uikit::UIToggle>(card->heroToggles->Get(1))->get_value()) << "dragged right: the next one";
}

TEST_F(ScreenAnimationTest, AChestsPlayBackOpensNothingMore)
{
    Ref<engine::GameObject> go = MakeObject("Chests");
    go->SetActive(false);
    Ref<gameui::UIAltarAnimation> chests = Add<gameui::UIAltarAnimation>(go);
    Ref<engine::GameObject> box = MakeObject("Box", go);
    chests->tw_box1 = Add<uikit::TweenPosition>(box).Get();
    chests->tw_box1->duration = 0.25f;
    chests->tw_box1->to = engine::Vector3{0.0f, 10.0f, 0.0f};
    chests->tw_box1->set_enabled(false);
    Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
    prefabs->SetActive(false);
    chests->go_eff = MakeObject("Effect", prefabs);
    go->SetActive(true);
    Frame(); // Start
    chests->PlayMode1();
    for (int i = 0; i < 3; ++i)
        Frame();
    Ref<engine::GameObject> opened = engine::GameObject::Find(Text("Effect(Clone)"));
    ASSERT_TRUE(engine::Object::op_Implicit(opened)) << "the effect at the chest";
    EXPECT_FLOAT_EQ(chests->tw_box1->get_direction(), -1.0f) << "and the chest plays back";
    engine::Object::DestroyImmediate(opened);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(engine::GameObject::Find(Text("Effect(Clone)")))) << "the play back opens nothing";
    EXPECT_FALSE(chests->tw_box1->get_enabled()) << "and does not play again";
}
}
}
