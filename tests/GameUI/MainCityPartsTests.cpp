// The main city's small parts: a button's sprite frames played forward on a click and back after a
// pause, the buildings shown one after another as the city comes into view, and a row of the
// military rank list from the honour table.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Main/UIMainBuildingAnimation.tav.h"
#include "Game/UI/Main/UIMainButtonAnim.tav.h"
#include "Game/UI/Main/UIMilitaryMsg.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIMainBuildingAnimation;
using gameui::UIMainButtonAnim;
using gameui::UIMilitaryMsg;
using tavrec::vm::New;

class MainCityPartsTest : public ScriptFrameTest
{
protected:
    // A button with the frames "f0" ... on its sprite, started by one frame.
    Ref<UIMainButtonAnim> MakeButtonAnim(std::initializer_list<const char*> frames, float fps)
    {
        Ref<engine::GameObject> go = MakeObject("bt_anim");
        m_Atlas = MakeAtlas("Main", {"f0", "f1", "f2", "f3"}).Get();
        Ref<UIMainButtonAnim> anim = Add<UIMainButtonAnim>(go);
        anim->button = Add<uikit::UIButton>(go);
        anim->sp = MakeSprite(go, m_Atlas.Get(), "f0", 1);
        anim->fps = fps;
        anim->spName = New<tavrec::vm::corlib::List<tavrec::vm::StringRef>>();
        for (const char* frame : frames)
            anim->spName->Add(Text(frame));
        Frame();
        return anim;
    }

    // The sprite's name after each of the frames, "-" where it stood still.
    static std::string Played(Ref<UIMainButtonAnim> anim, int frames)
    {
        std::string shown;
        std::string last = Utf8(anim->sp->get_spriteName());
        for (int i = 0; i < frames; ++i)
        {
            Frame();
            const std::string now = Utf8(anim->sp->get_spriteName());
            shown += (shown.empty() ? "" : " ") + (now == last ? std::string("-") : now);
            last = now;
        }
        return shown;
    }

    tavrec::gc::Root<uikit::UIAtlas> m_Atlas;
};

// Frames are 1/8 s. At 4 frames a second nothing moves until a quarter second has gathered; from
// then on the play time is never taken back, so every frame advances one frame. The last frame
// holds 0.6 s (five frames), then the way back runs a frame a frame down to the first.
TEST_F(MainCityPartsTest, AClickedButtonPlaysItsFramesForwardAndBackAfterAPause)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> frames;
        float fps;
        const char* played;
    };
    const Case cases[] = {
        {"four frames at 4 a second", {"f0", "f1", "f2", "f3"}, 4.0f, "- f1 f2 f3 - - - - - f2 f1 f0 - -"},
        {"faster than the frames come", {"f0", "f1", "f2", "f3"}, 30.0f, "f1 f2 f3 - - - - - f2 f1 f0 - - -"},
        {"no rate plays nothing", {"f0", "f1", "f2", "f3"}, 0.0f, "- - - - - - - - - - - - - -"},
        {"one frame stops at once", {"f2"}, 30.0f, "- - - - - - - - - - - - - -"},
        {"no frames stops at once", {}, 30.0f, "- - - - - - - - - - - - - -"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<UIMainButtonAnim> anim = MakeButtonAnim(c.frames, c.fps);
        EXPECT_TRUE(anim->mForwad) << "forward at construction";
        uikit::EventDelegate::Execute(anim->button->onClick);
        EXPECT_TRUE(anim->mPlay);
        EXPECT_EQ(Played(anim, 14), c.played);
        EXPECT_EQ(anim->mPlay, c.fps <= 0.0f) << "over, but for the rate that never reaches a frame";
        engine::Object::DestroyImmediate(anim->get_gameObject());
    }
}

// A click while the last frame holds cancels the way back and plays forward again from the start.
TEST_F(MainCityPartsTest, AClickDuringThePauseStartsOverWithoutTheWayBack)
{
    Ref<UIMainButtonAnim> anim = MakeButtonAnim({"f0", "f1", "f2", "f3"}, 30.0f);
    anim->OnButton();
    EXPECT_EQ(Played(anim, 5), "f1 f2 f3 - -");
    anim->OnButton();
    EXPECT_EQ(Played(anim, 10), "f1 f2 f3 - - - - - f2 f1") << "one way back only, 0.6 s after the second play";
    anim->OnDestroy();
    EXPECT_EQ(anim->button.Get(), nullptr);
}

class BuildingAnimationTest : public MainCityPartsTest
{
protected:
    void SetUp() override
    {
        MainCityPartsTest::SetUp();
        m_City = MakeObject("City").Get();
        m_City->SetActive(false);
        m_Anim = Add<UIMainBuildingAnimation>(m_City.Get()).Get();
        for (const char* name : {"castle", "forge", "market"})
        {
            Ref<engine::GameObject> building = MakeObject(name);
            building->SetActive(false);
            m_Anim->buildings->Add(building);
        }
    }
    // The buildings showing, by their first letters.
    std::string Shown()
    {
        std::string shown;
        for (int32_t i = 0; i < m_Anim->buildings->Count(); ++i)
            if (Ref<engine::GameObject> b = m_Anim->buildings->Get(i); engine::Object::op_Implicit(b) && b->get_activeSelf())
                shown += Utf8(b->get_name())[0];
        return shown.empty() ? "-" : shown;
    }
    std::string ShownOverFrames(int frames)
    {
        std::string shown = Shown();
        for (int i = 0; i < frames; ++i)
        {
            Frame();
            shown += " " + Shown();
        }
        return shown;
    }

    tavrec::gc::Root<engine::GameObject> m_City;
    tavrec::gc::Root<UIMainBuildingAnimation> m_Anim;
};

// Each frame of 1/8 s outlasts the 0.05 s spacing: one building a frame.
TEST_F(BuildingAnimationTest, TheBuildingsAppearOneAfterAnotherWhenTheCityComesIntoView)
{
    EXPECT_TRUE(m_Anim->show) << "set at construction";
    m_City->SetActive(true);
    EXPECT_EQ(ShownOverFrames(3), "c cf cfm cfm");
    EXPECT_TRUE(m_Anim->show);

    m_City->SetActive(false);
    EXPECT_FALSE(m_Anim->show);
    EXPECT_EQ(Shown(), "-") << "leaving the view hides them all";

    // Back in view part-way: the walk starts over from the first.
    m_City->SetActive(true);
    Frame();
    m_City->SetActive(false);
    m_City->SetActive(true);
    EXPECT_EQ(ShownOverFrames(3), "c cf cfm cfm");
}

TEST_F(BuildingAnimationTest, ALostBuildingIsSkippedAndTheListCleared)
{
    engine::Object::DestroyImmediate(m_Anim->buildings->Get(1));
    m_City->SetActive(true);
    EXPECT_EQ(ShownOverFrames(2), "c cm cm");
    m_City->SetActive(false);
    EXPECT_EQ(Shown(), "-");
    engine::Object::DestroyImmediate(m_City.Get());
    EXPECT_EQ(m_Anim->buildings.Get(), nullptr) << "the destroyed component lets its buildings go";
}

// The badge of the rank's level, "<lv>级军衔", the title and "荣誉达到<honour>获得".
TEST_F(MainCityPartsTest, ARankRowShowsItsLevelTitleAndHonour)
{
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHonorLv>>> kept{ConfigsData::cfg_honorLv.Get()};
    auto rows = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHonorLv>>>();
    for (auto [lv, title, honour] : {std::tuple{1u, "列兵", 0u}, {5u, "上尉", 12000u}, {17u, "元帅", 900000u}})
    {
        auto row = New<ConfigsData::TxtHonorLv>();
        row->lv = lv;
        row->title = Text(title);
        row->needHonor = honour;
        rows->Add(lv, row);
    }
    ConfigsData::cfg_honorLv = rows;

    struct Case
    {
        uint32_t lv;
        const char* icon;
        const char* lvText;
        const char* title;
        const char* honour;
    };
    const Case cases[] = {
        {1, "ui_dc_jjc_tb_pm", "1级军衔", "列兵", "荣誉达到0获得"},
        {5, "ui_dc_jjc_tb_ds", "5级军衔", "上尉", "荣誉达到12000获得"},
        {17, "ui_dc_jjc_tb_ys", "17级军衔", "元帅", "荣誉达到900000获得"},
        {9, "before", "before", "before", "before"}, // a level the table lacks leaves the row as it was
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lv);
        Ref<engine::GameObject> go = MakeObject("MilitaryMsg");
        Ref<UIMilitaryMsg> row = Add<UIMilitaryMsg>(go);
        row->sp_icon = Add<uikit::UISprite>(MakeObject("sp_icon", go));
        row->sp_icon->set_spriteName(Text("before"));
        row->lb_lv = Add<uikit::UILabel>(MakeObject("lb_lv", go));
        row->lb_name = Add<uikit::UILabel>(MakeObject("lb_name", go));
        row->lb_needHonor = Add<uikit::UILabel>(MakeObject("lb_needHonor", go));
        for (Ref<uikit::UILabel> label : {row->lb_lv, row->lb_name, row->lb_needHonor})
            label->set_text(Text("before"));
        ovrintest::LogCapture log;
        row->Init(c.lv);
        EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), c.icon);
        EXPECT_EQ(Utf8(row->lb_lv->get_text()), c.lvText);
        EXPECT_EQ(Utf8(row->lb_name->get_text()), c.title);
        EXPECT_EQ(Utf8(row->lb_needHonor->get_text()), c.honour);
        EXPECT_EQ(log.CountMessagesContaining("no honour row"), std::string(c.icon) == "before" ? 1u : 0u);
        engine::Object::DestroyImmediate(go);
        EXPECT_EQ(row->lb_lv.Get(), nullptr) << "the destroyed row lets its widgets go";
    }
    ConfigsData::cfg_honorLv = kept.Get();
}
}
}
