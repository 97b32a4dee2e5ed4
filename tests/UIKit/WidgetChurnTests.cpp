// A thousand widgets made and destroyed while their panels rebuild (and again under collector
// stress): no draw call is left drawing a destroyed widget or material.

#include "Managed/UIKit/KitLookups.h"
#include "tests/UIKit/UIKitFixture.h"

#include <algorithm>
#include <vector>

namespace uikittest
{
namespace
{
class WidgetChurnTest : public UIKitTest
{
protected:
    // Every call of every panel draws live widgets that name it, with a live material.
    static void ExpectSoundCalls()
    {
        for (int32_t c = 0; c < uikit::UIDrawCall::list->Count(); ++c)
        {
            Ref<uikit::UIDrawCall> call = uikit::UIDrawCall::list->Get(c);
            ASSERT_TRUE(engine::Object::op_Implicit(call));
            ASSERT_TRUE(engine::Object::op_Implicit(call->get_dynamicMaterial())) << c;
            ASSERT_TRUE(engine::Object::op_Implicit(call->get_baseMaterial())) << c;
            for (int32_t w = 0; w < call->widgets->Count(); ++w)
            {
                Ref<uikit::UIWidget> widget = call->widgets->Get(w);
                ASSERT_TRUE(engine::Object::op_Implicit(widget)) << "call " << c << " widget " << w;
                EXPECT_EQ(widget->drawCall.Get(), call.Get());
            }
        }
    }
};

TEST_F(WidgetChurnTest, AThousandWidgetsComeAndGoWhilePanelsRebuild)
{
    Ref<uikit::UIPanel> panels[] = {MakePanel("A", 0), MakePanel("B", 1)};
    Ref<uikit::UIAtlas> atlases[] = {MakeAtlas("One", {"s"}), MakeAtlas("Two", {"s"})};
    tavrec::gc::ScannedVector<uikit::UISprite*> live;
    for (int i = 0; i < 1000; ++i)
    {
        auto go = tavrec::vm::New<engine::GameObject>(Text("w"));
        go->get_transform()->SetParent(panels[i % 2]->get_transform(), false);
        Ref<uikit::UISprite> sprite = Add<uikit::UISprite>(go);
        sprite->set_atlas(atlases[(i / 3) % 2]);
        sprite->set_spriteName(Text("s"));
        sprite->set_depth(i % 7);
        live.push_back(sprite.Get());
        // Every few widgets a frame, and some of the earlier ones go (their materials too, now and then).
        if (i % 10 == 9)
        {
            for (int k = 0; k < 4 && !live.empty(); ++k)
            {
                const size_t victim = (size_t(i) * 7 + size_t(k) * 13) % live.size();
                engine::Object::DestroyImmediate(live[victim]->get_gameObject());
                live.erase(live.begin() + std::ptrdiff_t(victim));
            }
            Frame();
            ExpectSoundCalls();
        }
        if (i == 500)
        {
            // An atlas's material replaced and the old one destroyed under its calls.
            Ref<engine::Material> old = atlases[0]->get_spriteMaterial();
            auto replacement = tavrec::vm::New<engine::Material>(old);
            m_Made.push_back(replacement.Get());
            atlases[0]->set_spriteMaterial(replacement);
            for (uikit::UISprite* sprite : live)
                if (ReferenceEquals(sprite->get_atlas(), atlases[0]))
                    sprite->MarkAsChanged();
            engine::Object::DestroyImmediate(old);
        }
    }
    Frame();
    ExpectSoundCalls();
    int32_t drawn = 0;
    for (const Ref<uikit::UIPanel>& panel : panels)
        for (int32_t c = 0; c < panel->drawCalls->Count(); ++c)
            drawn += panel->drawCalls->Get(c)->widgets->Count();
    EXPECT_EQ(drawn, int32_t(live.size()));
    for (uikit::UISprite* sprite : live)
        engine::Object::DestroyImmediate(sprite->get_gameObject());
    live.clear();
    Frame();
    for (const Ref<uikit::UIPanel>& panel : panels)
        EXPECT_EQ(panel->drawCalls->Count(), 0);
}
// The widget list after widgets leave it from the front, the middle and the back, come back, and
// are destroyed while shown and while hidden: the shown ones, each once, in the order they were
// shown.
TEST_F(WidgetChurnTest, TheWidgetListHoldsTheShownWidgetsInTheOrderTheyWereShown)
{
    Ref<uikit::UIPanel> panel = MakePanel("A", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("One", {"s"});
    const int32_t before = uikit::UIWidget::list->Count();
    tavrec::gc::ScannedVector<Ref<engine::GameObject>> rows;
    for (int i = 0; i < 12; ++i)
    {
        auto go = tavrec::vm::New<engine::GameObject>(Text("w"));
        go->get_transform()->SetParent(panel->get_transform(), false);
        Ref<uikit::UISprite> sprite = Add<uikit::UISprite>(go);
        sprite->set_atlas(atlas);
        sprite->set_spriteName(Text("s"));
        rows.push_back(go);
    }
    Frame();
    std::vector<int> shown = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    auto hide = [&](int row) {
        rows[size_t(row)]->SetActive(false);
        shown.erase(std::find(shown.begin(), shown.end(), row));
    };
    auto show = [&](int row) {
        rows[size_t(row)]->SetActive(true);
        shown.push_back(row);
    };
    hide(0), hide(6), hide(11), hide(5);
    show(6), show(0);
    hide(6);
    // Destroyed while shown, and while hidden.
    engine::Object::DestroyImmediate(rows[3]);
    shown.erase(std::find(shown.begin(), shown.end(), 3));
    engine::Object::DestroyImmediate(rows[11]);
    Frame();
    ASSERT_EQ(uikit::UIWidget::list->Count(), before + int32_t(shown.size()));
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(uikit::UIWidget::list->Get(before + int32_t(k))->get_gameObject().Get(), rows[size_t(shown[k])].Get()) << k;
    int32_t drawn = 0;
    for (int32_t c = 0; c < panel->drawCalls->Count(); ++c)
        drawn += panel->drawCalls->Get(c)->widgets->Count();
    EXPECT_EQ(drawn, int32_t(shown.size()));
    ExpectSoundCalls();
    for (int row : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10})
        engine::Object::DestroyImmediate(rows[size_t(row)]);
    Frame();
    EXPECT_EQ(uikit::UIWidget::list->Count(), before);
}

// The kit's objects leave its lists by identity: a destroyed widget compares equal to every other
// destroyed one, and a removal by Equals took the first dead entry out in place of the one leaving.
TEST_F(WidgetChurnTest, AnObjectLeavesAListItselfNotADestroyedOneBeforeIt)
{
    Ref<uikit::UIPanel> panel = MakePanel("P", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("One", {"s"});
    tavrec::gc::ScannedVector<uikit::UIWidget*> widgets;
    for (int i = 0; i < 4; ++i)
        widgets.push_back(MakeSprite(panel->get_gameObject().Get(), atlas.Get(), "s", i).Get());
    auto listed = tavrec::vm::New<tavrec::vm::corlib::List<Ref<uikit::UIWidget>>>();
    for (uikit::UIWidget* widget : widgets)
        listed->Add(widget);
    // 0 and 1 destroyed, 2 and 3 alive.
    engine::Object::DestroyImmediate(widgets[0]->get_gameObject());
    engine::Object::DestroyImmediate(widgets[1]->get_gameObject());
    Frame();
    auto order = [&] {
        std::vector<int> at;
        for (int32_t i = 0; i < listed->Count(); ++i)
            at.push_back(int(std::find(widgets.begin(), widgets.end(), listed->Get(i).Get()) - widgets.begin()));
        return at;
    };
    struct Step
    {
        const char* name;
        int removed;
        bool found;
        std::vector<int> left;
    };
    const Step steps[] = {
        {"a destroyed one after another destroyed one", 1, true, {0, 2, 3}},
        {"a live one", 3, true, {0, 2}},
        {"one no longer listed", 1, false, {0, 2}},
        {"the last destroyed one", 0, true, {2}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(uikit::RemoveSame(listed, widgets[size_t(step.removed)]), step.found);
        EXPECT_EQ(order(), step.left);
    }
}
}
}
