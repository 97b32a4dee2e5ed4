// The small behaviours prefabs carry: an object shown after a delay, one removed after a delay, the
// reward icon's count in display form and its click; and the count's display form itself.

#include "Game/UI/Common/UIDelayActive.tav.h"
#include "Game/UI/Common/UIDestroySelf.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using SmallBehaviourTest = ScriptFrameTest;

// Frames are 1/8 s: half a second is four frames.
TEST_F(SmallBehaviourTest, ADelayedObjectAppearsAfterItsDelay)
{
    Ref<engine::GameObject> go = MakeObject("Delayed");
    go->SetActive(false);
    Ref<gameui::UIDelayActive> delay = Add<gameui::UIDelayActive>(go);
    EXPECT_EQ(delay->startDelay, 1.0f) << "the default";
    delay->startDelay = 0.5f;
    go->SetActive(true); // Awake hides it and schedules its showing
    EXPECT_FALSE(go->get_activeSelf());
    std::vector<bool> shown;
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame();
        shown.push_back(go->get_activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true}));
}

// The removal rides the engine's delayed calls, which the player runs after Update and again after
// LateUpdate: a start (itself a delayed call) that asks for a removal without delay sees it done in
// the second pass of the same frame.
TEST_F(SmallBehaviourTest, AnObjectRemovesItselfAfterItsDelay)
{
    auto framesAlive = [this](float delay) {
        Ref<engine::GameObject> go = MakeObject("Short-lived");
        go->SetActive(false);
        Ref<gameui::UIDestroySelf> self = Add<gameui::UIDestroySelf>(go);
        EXPECT_EQ(self->delayTime, 0.0f) << "the default";
        self->delayTime = delay;
        go->SetActive(true);
        int frames = 0;
        for (; engine::Object::op_Implicit(go) && frames < 20; ++frames)
        {
            Frame();
            GetDelayedCallManager().Update(kRunDynamicFrameRate);
        }
        return frames;
    };
    EXPECT_EQ(framesAlive(0.0f), 1);
    EXPECT_EQ(framesAlive(0.5f), 5) << "four frames of 1/8 s after the first";
}

TEST_F(SmallBehaviourTest, CountsShowInTenThousandsAndHundredMillions)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},         {9999, "9999"},          {10000, "1万"},
        {12345, "1.23万"}, {15000, "1.5万"},     {25000, "2.5万"},        {10500, "1.05万"},
        {99999999, "10000万"}, {100000000, "1亿"}, {314159265, "3.14亿"}, {4294967295u, "42.95亿"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Utf8(gameui::UIMethod::SetNum(value)), text) << value;
}

TEST_F(SmallBehaviourTest, ARewardIconShowsItsCountAndOpensItsInformation)
{
    struct Case
    {
        uint32_t num;
        bool label;
        const char* shown;
    };
    for (const Case c : {Case{25000, true, "2.5万"}, Case{999, true, "999"}, Case{7, false, nullptr}})
    {
        SCOPED_TRACE(c.num);
        gameui::ClearRecordedCalls();
        Ref<engine::GameObject> go = MakeObject("Reward");
        Ref<gameui::UIDropItem> icon = Add<gameui::UIDropItem>(go);
        Ref<uikit::UILabel> count = c.label ? Add<uikit::UILabel>(MakeObject("Num", go)) : Ref<uikit::UILabel>();
        icon->lb_num = count;
        icon->itemId = 1001;
        icon->itemNum = c.num;
        icon->Init();
        if (c.label)
            EXPECT_EQ(Utf8(count->get_text()), c.shown);
        go->SendMessage(Text("OnClick"));
        EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIPopupManager.ShowItemInfo(1001," + std::to_string(c.num) + ")"}))
            << "the icon opens the box though canClick is off";
    }
}
}
}
