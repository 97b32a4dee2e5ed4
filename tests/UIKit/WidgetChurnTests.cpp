// A thousand widgets made and destroyed while their panels rebuild (and again under collector
// stress): no draw call is left drawing a destroyed widget or material.

#include "tests/UIKit/UIKitFixture.h"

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
}
}
