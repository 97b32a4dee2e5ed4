// The game's window classes over the UI kit: a panel's depth above its parent's, scrolled panels and
// moved objects put back, windows that open and close with their tweeners or their animation.

#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIResetPanel.tav.h"
#include "Game/UI/UIResetTransform.tav.h"
#include "Game/UI/UISetEffQueue.tav.h"
#include "Game/UI/UISetModelQueue.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using engine::Vector2;
using engine::Vector3;

class WindowTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        gameui::UIGlobal::isPlayAnimation = false;
    }
    // A mesh renderer on a new object under parent drawing the material.
    Ref<engine::Renderer> MakeRenderer(const char* name, engine::GameObject* parent, engine::Material* material)
    {
        Ref<engine::Renderer> renderer = Add<engine::MeshRenderer>(MakeObject(name, parent));
        renderer->set_material(material);
        return renderer;
    }
    Ref<engine::Material> MakeMaterial() { return tavrec::vm::New<engine::Material>(engine::Shader::Find(Text("Unlit/Transparent Colored"))); }
};

TEST_F(WindowTest, APanelsDepthGoesAboveTheSetPanelElseTheNearestAbove)
{
    Ref<uikit::UIPanel> screen = MakePanel("Screen", 10);
    Ref<uikit::UIPanel> other = MakePanel("Other", 20);
    Ref<engine::GameObject> holder = MakeObject("Holder", screen->get_gameObject());
    Ref<uikit::UIPanel> list = MakePanel("List", 0, holder);
    Ref<gameui::UISetPanelDepth> depth = Add<gameui::UISetPanelDepth>(list->get_gameObject());
    struct Row
    {
        const char* name;
        bool setOther;
        int addDepth;
        int depth;
    };
    const Row rows[] = {
        {"the nearest panel above, plus 1", false, 1, 11},
        {"the set panel wins over the nearest", true, 1, 21},
        {"a larger step", false, 5, 15},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        depth->parentPanel = row.setOther ? other : nullptr;
        depth->addDepth = row.addDepth;
        depth->SetDepth();
        EXPECT_EQ(list->get_depth(), row.depth);
        EXPECT_EQ(depth->GetDepth(), row.depth);
    }
    // No panel above and none set: left as it is.
    Ref<uikit::UIPanel> lone = MakePanel("Lone", 3);
    Ref<gameui::UISetPanelDepth> loneDepth = Add<gameui::UISetPanelDepth>(lone->get_gameObject());
    loneDepth->SetDepth();
    EXPECT_EQ(lone->get_depth(), 3);
    // Nothing to set on an object without a panel.
    Ref<gameui::UISetPanelDepth> bare = Add<gameui::UISetPanelDepth>(MakeObject("Bare", screen->get_gameObject()));
    bare->SetDepth();
    bare->ResetPanel();
    EXPECT_EQ(bare->GetDepth(), 0);

    // The scroll put back.
    list->get_transform()->set_localPosition(Vector3{0.0f, 140.0f, 0.0f});
    list->set_clipOffset(Vector2{0.0f, -140.0f});
    depth->ResetPanel();
    EXPECT_EQ(list->get_transform()->get_localPosition().y, 0.0f);
    EXPECT_EQ(list->get_clipOffset().y, 0.0f);
}

// Panels are put back by their own record: a list reordered after Awake restores each to its own
// place; a panel added later is left alone and said once.
TEST_F(WindowTest, ScrolledPanelsArePutBackByTheirOwnRecord)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> window = MakeObject("Window");
    window->SetActive(false);
    Ref<uikit::UIPanel> heroes = MakePanel("Heroes", 1, window), items = MakePanel("Items", 2, window),
                        later = MakePanel("Later", 3, window);
    heroes->get_transform()->set_localPosition(Vector3{0.0f, 10.0f, 0.0f});
    items->set_clipOffset(Vector2{0.0f, 5.0f});
    Ref<gameui::UIResetPanel> reset = Add<gameui::UIResetPanel>(window);
    reset->panels->Add(heroes);
    reset->panels->Add(items);
    window->SetActive(true); // Awake records, OnEnable puts back
    ASSERT_EQ(reset->pos->Count(), 2);

    auto scroll = [](uikit::UIPanel* panel) {
        panel->get_transform()->set_localPosition(Vector3{0.0f, 300.0f, 0.0f});
        panel->set_clipOffset(Vector2{0.0f, -300.0f});
    };
    scroll(heroes);
    scroll(items);
    scroll(later);
    // The screen puts a panel at the front after the records were made: every index shifts.
    reset->panels->Clear();
    reset->panels->Add(later);
    reset->panels->Add(items);
    reset->panels->Add(heroes);
    window->SetActive(false);
    EXPECT_EQ(heroes->get_transform()->get_localPosition().y, 10.0f);
    EXPECT_EQ(heroes->get_clipOffset().y, 0.0f);
    EXPECT_EQ(items->get_transform()->get_localPosition().y, 0.0f);
    EXPECT_EQ(items->get_clipOffset().y, 5.0f);
    EXPECT_EQ(later->get_transform()->get_localPosition().y, 300.0f) << "not recorded: left alone";
    window->SetActive(true);
    EXPECT_EQ(log.CountMessagesContaining("UIResetPanel: the panel Later was added after the panels were recorded"), 1u);
}

// A moved object is put back when switched off: world position, local scale, local rotation.
TEST_F(WindowTest, AMovedObjectIsPutBackWhenSwitchedOff)
{
    Ref<engine::GameObject> parent = MakeObject("Parent");
    parent->get_transform()->set_position(Vector3{50.0f, 0.0f, 0.0f});
    Ref<engine::GameObject> card = MakeObject("Card", parent);
    card->get_transform()->set_localPosition(Vector3{1.0f, 2.0f, 0.0f});
    Ref<gameui::UIResetTransform> reset = Add<gameui::UIResetTransform>(card);
    EXPECT_EQ(reset->mPostion.x, 51.0f);
    card->get_transform()->set_position(Vector3{0.0f, 0.0f, 0.0f});
    card->get_transform()->set_localScale(Vector3{2.0f, 2.0f, 2.0f});
    card->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    card->SetActive(false);
    EXPECT_FLOAT_EQ(card->get_transform()->get_position().x, 51.0f);
    EXPECT_FLOAT_EQ(card->get_transform()->get_localScale().x, 1.0f);
    EXPECT_NEAR(card->get_transform()->get_localRotation().w, 1.0f, 1e-6f);
}

// A window opens with its tweener and closes from its button by playing it back, then hides (and
// opens again without the close's end) or is destroyed; a window without tweeners does nothing.
TEST_F(WindowTest, AWindowClosesByPlayingItsTweenersBackThenHidesOrIsDestroyed)
{
    for (const bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "isDestroy" : "hide");
        Ref<engine::GameObject> window = MakeObject("Window");
        Ref<uikit::TweenScale> scale = Add<uikit::TweenScale>(window);
        scale->from = Vector3{0.5f, 0.5f, 0.5f};
        scale->duration = 0.25f;
        Ref<uikit::UIButton> close = Add<uikit::UIButton>(MakeObject("Close", window));
        Ref<gameui::UIWindowAnimation> animation = Add<gameui::UIWindowAnimation>(window);
        animation->bt_close->Add(close);
        animation->isDestroy = destroy;
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_FLOAT_EQ(window->get_transform()->get_localScale().x, 1.0f);
        ASSERT_EQ(close->onClick->Count(), 1) << "the close is hooked on Start";
        uikit::EventDelegate::Execute(close->onClick);
        Frame();
        EXPECT_FLOAT_EQ(window->get_transform()->get_localScale().x, 0.75f) << "back from where it is";
        Frame();
        if (destroy)
        {
            EXPECT_FALSE(engine::Object::op_Implicit(window)) << "destroyed at the end of the reverse play";
            continue;
        }
        EXPECT_FALSE(window->get_activeSelf()) << "hidden at the end of the reverse play";
        window->SetActive(true);
        EXPECT_EQ(scale->onFinished->Count(), 0) << "opening again takes the close's end off";
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_TRUE(window->get_activeSelf());
        EXPECT_FLOAT_EQ(window->get_transform()->get_localScale().x, 1.0f);
    }
    // Without tweeners: no close hooked, no play.
    Ref<engine::GameObject> plain = MakeObject("Plain");
    Ref<uikit::UIButton> close = Add<uikit::UIButton>(MakeObject("Close", plain));
    Ref<gameui::UIWindowAnimation> animation = Add<gameui::UIWindowAnimation>(plain);
    animation->bt_close->Add(close);
    Frame();
    EXPECT_EQ(close->onClick->Count(), 0);
    animation->OnClose();
    Frame();
    EXPECT_TRUE(plain->get_activeSelf());
}

// A screen with the animated window halves its scale when it wakes, holds isPlayAnimation while it
// opens, calls eventFinish at the end, and is switched off after the reverse play of its close.
TEST_F(WindowTest, AnAnimatedWindowHoldsThePlayingFlagWhileItOpens)
{
    Ref<engine::GameObject> window = MakeObject("Screen");
    window->SetActive(false);
    ASSERT_TRUE(engine::Object::op_Implicit(AddRiseAnimation(window, "Open")));
    Ref<TweenScript> script = Add<TweenScript>(MakeObject("Receiver"));
    Ref<gameui::UIWindowAnimation2> animation = Add<gameui::UIWindowAnimation2>(window);
    animation->add_eventFinish(gameui::FinishDelegate::New<&TweenScript::OnAnimationFinished>(script));
    window->SetActive(true);
    EXPECT_FLOAT_EQ(window->get_transform()->get_localScale().x, 0.5f);
    EXPECT_TRUE(gameui::UIGlobal::isPlayAnimation);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_TRUE(gameui::UIGlobal::isPlayAnimation) << "half-way";
    EXPECT_TRUE(TakeLines().empty());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(gameui::UIGlobal::isPlayAnimation);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Receiver onAnimationFinished Screen"}));
    animation->OnClose();
    for (int i = 0; i < 9; ++i)
        Frame();
    EXPECT_FALSE(window->get_activeSelf());
    EXPECT_TRUE(TakeLines().empty()) << "the close's end is not the opening's";
    EXPECT_FALSE(gameui::UIGlobal::isPlayAnimation);
}

// A window of the second kind without an animation (content prefabs carry no legacy clips) opens
// at once at full size with the opening's end called, and its close button hides it at once:
// otherwise it stays half-sized and can never be closed.
TEST_F(WindowTest, AWindowWithoutAnAnimationOpensWholeAndClosesAtOnce)
{
    Ref<engine::GameObject> window = MakeObject("Panel");
    window->SetActive(false);
    Ref<TweenScript> script = Add<TweenScript>(MakeObject("Receiver"));
    Ref<uikit::UIButton> close = Add<uikit::UIButton>(MakeObject("Close", window));
    Ref<gameui::UIWindowAnimation2> animation = Add<gameui::UIWindowAnimation2>(window);
    animation->bt_close->Add(close);
    animation->add_eventFinish(gameui::FinishDelegate::New<&TweenScript::OnAnimationFinished>(script));
    window->SetActive(true);
    EXPECT_FLOAT_EQ(window->get_transform()->get_localScale().x, 1.0f);
    EXPECT_FALSE(gameui::UIGlobal::isPlayAnimation);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Receiver onAnimationFinished none"}));
    Frame();
    ASSERT_EQ(close->onClick->Count(), 1);
    uikit::EventDelegate::Execute(close->onClick);
    EXPECT_FALSE(window->get_activeSelf());
    window->SetActive(true);
    EXPECT_TRUE(window->get_activeSelf()) << "opens again";
    EXPECT_FLOAT_EQ(window->get_transform()->get_localScale().x, 1.0f);
}

// Effects and models inside a screen draw just above the widget behind them: effects on their own
// material copies once per SetReset, models on the shared materials once or every frame.
TEST_F(WindowTest, EffectsAndModelsDrawJustAboveTheWidgetBehindThem)
{
    Ref<uikit::UIPanel> panel = MakePanel("Screen", 0);
    Ref<uikit::UIAtlas> first = MakeAtlas("First", {"frame"}), second = MakeAtlas("Second", {"card"}),
                        third = MakeAtlas("Third", {"gem"});
    MakeSprite(panel->get_gameObject(), first, "frame", 0);
    Ref<uikit::UISprite> card = MakeSprite(panel->get_gameObject(), second, "card", 2);
    Ref<engine::Material> shared = MakeMaterial();
    const int sharedQueue = shared->get_renderQueue();
    Ref<engine::Renderer> effect = MakeRenderer("Effect", card->get_gameObject(), shared);
    Ref<engine::Renderer> spark = MakeRenderer("Spark", effect->get_gameObject(), shared);
    Ref<gameui::UISetEffQueue> effQueue = Add<gameui::UISetEffQueue>(effect->get_gameObject());
    Ref<engine::Material> skin = MakeMaterial();
    Ref<engine::Renderer> hero = MakeRenderer("Hero", card->get_gameObject(), skin);
    Ref<engine::Renderer> twin = MakeRenderer("Twin", nullptr, skin);
    Ref<gameui::UISetModelQueue> modelQueue = Add<gameui::UISetModelQueue>(hero->get_gameObject());
    modelQueue->SetReset(3, true);
    Ref<engine::Renderer> still = MakeRenderer("Still", card->get_gameObject(), MakeMaterial());
    Ref<gameui::UISetModelQueue> stillQueue = Add<gameui::UISetModelQueue>(still->get_gameObject());
    // No renderer and no bone animation: nothing to set, every frame, quietly.
    ovrintest::LogCapture log;
    Ref<gameui::UISetModelQueue> bare = Add<gameui::UISetModelQueue>(MakeObject("Bare", card->get_gameObject()));
    bare->SetUpdate(true);

    Frame();
    Frame();
    ASSERT_TRUE(engine::Object::op_Implicit(card->drawCall));
    const int cardQueue = card->drawCall->get_renderQueue();
    EXPECT_EQ(cardQueue, 3001);
    EXPECT_EQ(effect->get_sharedMaterial()->get_renderQueue(), cardQueue + 1);
    EXPECT_EQ(spark->get_sharedMaterial()->get_renderQueue(), cardQueue + 1) << "children too";
    EXPECT_EQ(shared->get_renderQueue(), sharedQueue) << "the effect's own copies, not the shared material";
    EXPECT_EQ(skin->get_renderQueue(), cardQueue + 3);
    EXPECT_EQ(twin->get_sharedMaterial()->get_renderQueue(), cardQueue + 3) << "a model sharing it follows";
    EXPECT_EQ(still->get_sharedMaterial()->get_renderQueue(), cardQueue + 1);
    EXPECT_EQ(bare->recQueue, cardQueue + 1);

    // A draw call comes in below the card's: the model follows at once, the effect after SetReset.
    MakeSprite(panel->get_gameObject(), third, "gem", 1);
    Frame(); // the panel's late update makes the new draw call
    Frame();
    const int movedQueue = card->drawCall->get_renderQueue();
    EXPECT_EQ(movedQueue, 3002);
    EXPECT_EQ(skin->get_renderQueue(), movedQueue + 3);
    EXPECT_EQ(effect->get_sharedMaterial()->get_renderQueue(), cardQueue + 1);
    EXPECT_EQ(still->get_sharedMaterial()->get_renderQueue(), cardQueue + 1) << "without update: its first queue";
    effQueue->SetReset();
    Frame();
    EXPECT_EQ(effect->get_sharedMaterial()->get_renderQueue(), movedQueue + 1);
    effQueue->SetReset(4);
    Frame();
    EXPECT_EQ(spark->get_sharedMaterial()->get_renderQueue(), movedQueue + 4);
    EXPECT_EQ(log.CountMessagesContaining("Exception"), 0u);
}
}
}
