// The sprite-name sequence at its own rate (forward never shows the last name; reverse stops
// after the first, or loops from the last), and the waiting ring that turns its sprites' names.

#include "Game/UI/Common/UISpAnimation.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

#include <optional>

namespace uikittest
{
namespace
{
using gameui::UISpAnimation;

class SpriteSequenceTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Log.emplace();
        m_Atlas = MakeAtlas("Frames", {"f0", "f1", "f2"});
    }
    static std::string NameOf(uikit::UISprite* sprite) { return tavrec::vm::String::ToUtf8(sprite->get_spriteName().Get()); }

    tavrec::gc::Root<uikit::UIAtlas> m_Atlas;
    std::optional<GameLogOn> m_Log; // on once the runtime is up
};

TEST_F(SpriteSequenceTest, APassEndsAtTheEndsOfTheListForwardOrInReverse)
{
    struct Case
    {
        const char* name;
        bool forward;
        bool loop;
        bool hide;
        int start;
        std::vector<std::string> names; // the sprite's name after each of 5 frames
        int finished;
        bool activeAfter;
        const char* logged;
    };
    const Case cases[] = {
        {"forward once: the last name is never set", true, false, true, 0, {"f1", "f1", "f1", "f1", "f1"}, 1, false,
         "forward"},
        {"forward looping", true, true, false, 0, {"f1", "f0", "f1", "f0", "f1"}, 2, true, "forward"},
        {"reverse once from 2 stops without drawing", false, false, false, 2, {"f1", "f0", "f0", "f0", "f0"}, 1, true,
         "reverse"},
        {"reverse looping goes on from the last name", false, true, false, 2, {"f1", "f0", "f2", "f1", "f0"}, 1, true,
         "reverse"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        Ref<engine::GameObject> holder = MakeObject("Holder");
        Ref<uikit::UISprite> sprite = MakeSprite(holder, m_Atlas, "f0", 1);
        Ref<UISpAnimation> animation = Add<UISpAnimation>(sprite->get_gameObject());
        animation->set_namePrefix(Text("f"));
        animation->loop = c.loop;
        animation->hideAfterFinished = c.hide;
        Frame(); // Start builds the names
        Ref<gameuitest::CallCounter> counter = tavrec::vm::New<gameuitest::CallCounter>();
        animation->add_onFinished(gameui::finishedDelegate::New<&gameuitest::CallCounter::Count>(counter));
        animation->mIndex = c.start;
        animation->mDelta = 0.0f;
        c.forward ? animation->PlayForward() : animation->PlayReverse();
        std::vector<std::string> names;
        for (int i = 0; i < 5; ++i)
        {
            Frame();
            names.push_back(NameOf(sprite));
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(counter->count, c.finished);
        EXPECT_EQ(sprite->get_gameObject()->get_activeSelf(), c.activeAfter);
        EXPECT_GE(log.CountMessagesContaining(c.logged), 1u);
    }
}

TEST_F(SpriteSequenceTest, AStepWaitsForMoreThanOneFrameOfItsRateAndALongFrameStepsOnce)
{
    struct Case
    {
        const char* name;
        int fps;
        std::vector<std::string> names; // after each of 4 frames of 1/8 s
    };
    const Case cases[] = {
        // 1/4 s a step: 0.125 and 0.25 are not more than the rate, 0.375 is.
        {"4 fps", 4, {"f0", "f0", "f1", "f1"}},
        // 1/30 s a step: a frame of 1/8 s still steps once, the surplus kept.
        {"30 fps", 30, {"f1", "f0", "f1", "f0"}},
        {"0 fps never steps", 0, {"f0", "f0", "f0", "f0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<uikit::UISprite> sprite = MakeSprite(MakeObject("Holder"), m_Atlas, "f0", 1);
        Ref<UISpAnimation> animation = Add<UISpAnimation>(sprite->get_gameObject());
        animation->set_namePrefix(Text("f"));
        animation->loop = true;
        animation->hideAfterFinished = false;
        animation->FPS = c.fps;
        Frame();
        animation->mDelta = 0.0f;
        animation->PlayForward();
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i)
        {
            Frame();
            names.push_back(NameOf(sprite));
        }
        EXPECT_EQ(names, c.names);
    }
    // Fewer than two names: never advances.
    Ref<uikit::UISprite> single = MakeSprite(MakeObject("Single"), MakeAtlas("One", {"only"}), "only", 1);
    Ref<UISpAnimation> lone = Add<UISpAnimation>(single->get_gameObject());
    lone->set_namePrefix(Text("only"));
    Frame();
    lone->PlayForward();
    Frame();
    EXPECT_EQ(lone->mIndex, 0);
}

TEST_F(SpriteSequenceTest, TheWaitingRingMovesEachNameOnePlaceAndLogsAFailedStep)
{
    ovrintest::LogCapture log;
    Ref<engine::GameObject> ring = MakeObject("Ring");
    ring->SetActive(false);
    Ref<tavrec::vm::corlib::List<Ref<uikit::UISprite>>> list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<uikit::UISprite>>>();
    for (const char* name : {"f0", "f1", "f2"})
        list->Add(MakeSprite(ring, m_Atlas, name, 1));
    Ref<gameui::UIWaitAnimation> wait = Add<gameui::UIWaitAnimation>(ring);
    wait->spriteList = list;
    ring->SetActive(true); // Awake takes the names; OnEnable starts the turn with the next delayed calls
    Frame();
    Frame();
    auto names = [&] {
        std::vector<std::string> read;
        for (int i = 0; i < list->Count(); ++i)
            read.push_back(NameOf(list->Get(i)));
        return read;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"f1", "f2", "f0"}));
    Frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"f2", "f0", "f1"}));
    EXPECT_EQ(log.CountMessagesContaining("UIWaitAnimation err!"), 0u);
    // A name list shorter than the ring: each step fails, is logged, and the turn goes on.
    wait->spriteNameList->RemoveAt(0);
    Frame();
    Frame();
    EXPECT_GE(log.CountMessagesContaining("UIWaitAnimation err!"), 2u);
}
}
}
