// The refine line of the refine screen: its text in the grade's colour with " Max" or the highest
// value of the selected refine colour, the lines the table gives no range, a refill, and the tip
// of a disabled lock box.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Equipment/UIRefineProperty.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIRefineProperty;
using RefineRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRefineProperty>>;

// Only these two colours get rows in the test table, so a lookup with another one, such as 3,
// finds no row.
constexpr uint32_t kGreenRefine = 2, kPurpleRefine = 4;

// Replaces two process-wide statics, the refine table and the box manager, with objects of its own
// for each test. Both must go back in TearDown, or later tests in the same process would read this
// fixture's ranges.
class RefineLineTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        gameui::ClearRecordedCalls();
        // Saved before the static is overwritten; the root then keeps the earlier table reachable
        // for TearDown.
        m_RowsWas = ConfigsData::cfg_refineProperty.Get();
        ConfigsData::cfg_refineProperty = New<RefineRows>();
        // Green: attack (2) reaches 150.7 (150 whole); purple: critical damage (8) reaches 60.
        AddRange(kGreenRefine, 2, {{10, 50}, {51, 150.7f}});
        AddRange(kPurpleRefine, 8, {{5, 60}});
        // The call for attribute 8 has already appended entries 1 to 8, so this adds no pair and
        // entry 1 keeps an empty range, which the "empty range" case relies on.
        AddRange(kPurpleRefine, 1, {});

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // Set inactive before the component is added, since in Unity's model Awake does not run on
        // an inactive object; the instance is then assigned by hand.
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> go = MakeObject("RefineLine");
        line = Add<UIRefineProperty>(go).Get();
        line->lb_property = Add<uikit::UILabel>(MakeObject("Text", go)).Get();
        line->toggle = Add<uikit::UIToggle>(MakeObject("Lock", go)).Get();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, with the base class last.
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_refineProperty = m_RowsWas.Get();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    // The colour's row gets the attribute's range; earlier attributes get empty ranges.
    void AddRange(uint32_t colour, uint32_t type, std::vector<std::pair<float, float>> pairs)
    {
        Ref<RefineRows> rows = ConfigsData::cfg_refineProperty;
        Ref<ConfigsData::TxtRefineProperty> row;
        if (!rows->TryGetValue(colour, &row))
        {
            row = New<ConfigsData::TxtRefineProperty>();
            row->color = colour;
            rows->Set(colour, row);
        }
        // Attributes count from 1 and entries from 0, so type must be at least 1. On a new row,
        // type 8 appends eight entries and fills index 7; a second call for the same type adds to
        // its pairs.
        while (row->Property->Count() < int32_t(type))
            row->Property->Add(New<ConfigsData::TxtRefineValue>());
        Ref<ConfigsData::TxtRefineValue> entry = row->Property->Get(int32_t(type - 1));
        for (auto [x, y] : pairs)
        {
            ovrinengine::Vector2 pair{};
            pair.x = x;
            pair.y = y;
            entry->values->Add(pair);
        }
    }

    // Sets the line's inputs first and then calls Init, which draws from them. Pass read as false
    // when lb_property is null, because reading the text back would go through that null label.
    std::string Fill(uint32_t colour, uint32_t type, uint32_t value, uint32_t grade, bool read = true)
    {
        Ref<msg::Refine> refine = New<msg::Refine>();
        refine->set_Type(type);
        refine->set_Value(value);
        refine->set_Num(grade);
        line->curRefine = refine.Get();
        line->itemColor = colour;
        line->Init();
        return read ? Utf8(line->lb_property->get_text()) : std::string();
    }

    // Counts every matching tip since the calls were last cleared, which SetUp does, so the number
    // adds up over a whole test.
    int TipsShown()
    {
        const std::vector<std::string> calls = gameui::RecordedCalls();
        return int(std::count(calls.begin(), calls.end(), "UIBoxManager.CommonTips(11804)"));
    }

    tavrec::gc::Root<UIRefineProperty> line;

private:
    tavrec::gc::Root<RefineRows> m_RowsWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(RefineLineTest, TheLineShowsMaxOnlyAtTheHighestValueAndColoursByGrade)
{
    // The highest value is the largest upper bound without its fraction: green attack ends at
    // 150.7, so 150 shows " Max", while 80 and 151 both show "(+150)". Max needs equality, not "at
    // least". The spaces after the shorter names are part of the expected text.
    struct Case
    {
        const char* name;
        uint32_t colour, type, value, grade;
        const char* text;
        bool isMax;
    } cases[] = {
        {"below the highest", kGreenRefine, 2, 80, 2, "[00ff66]攻击       +80[808080] (+150)", false},
        {"at the highest", kPurpleRefine, 8, 60, 4, "[ff00f6]暴击伤害 +60 Max", true},
        {"above the highest", kGreenRefine, 2, 151, 3, "[4e9cfc]攻击       +151[808080] (+150)", false},
        {"grade 1 white", kGreenRefine, 2, 150, 1, "[FFFFFF]攻击       +150 Max", true},
        {"grade 5 orange", kPurpleRefine, 8, 1, 5, "[ff9000]暴击伤害 +1[808080] (+60)", false},
        {"grade 0 orange", kPurpleRefine, 8, 60, 0, "[ff9000]暴击伤害 +60 Max", true},
        {"grade 6 orange", kGreenRefine, 2, 10, 6, "[ff9000]攻击       +10[808080] (+150)", false},
        // No range to compare with: the value alone.
        {"attribute outside 1 to 11", kGreenRefine, 12, 7, 2, "[00ff66]+7", false},
        {"attribute the colour lacks", kGreenRefine, 8, 7, 2, "[00ff66]暴击伤害 +7", false},
        {"colour the table lacks", 3, 2, 7, 2, "[00ff66]攻击       +7", false},
        {"empty range", kPurpleRefine, 1, 0, 4, "[ff00f6]生命       +0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the opposite flag, so Init has to write isMax in both directions; a value
        // left over from the previous case would fail.
        line->isMax = !c.isMax;
        EXPECT_EQ(Fill(c.colour, c.type, c.value, c.grade), c.text);
        EXPECT_EQ(line->isMax, c.isMax);
    }
}

TEST_F(RefineLineTest, ARefillKeepsNothingOfThePreviousLine)
{
    line->lb_property->set_text(Text("prefab text"));
    Fill(kPurpleRefine, 8, 60, 4);
    EXPECT_TRUE(line->isMax);
    // The Max line must be replaced whole, suffix and flag included, not appended to.
    EXPECT_EQ(Fill(kGreenRefine, 2, 80, 2), "[00ff66]攻击       +80[808080] (+150)");
    EXPECT_FALSE(line->isMax);
}

TEST_F(RefineLineTest, OnlyADisabledLockBoxTipsAndItTipsEveryClick)
{
    line->toggle->set_value(true);
    line->OnClick();
    EXPECT_EQ(TipsShown(), 0);
    EXPECT_TRUE(line->toggle->get_value()) << "the box keeps its own state";

    // Two clicks must give two tips, and neither may flip the toggle's value.
    line->toggle->set_enabled(false);
    line->OnClick();
    line->OnClick();
    EXPECT_EQ(TipsShown(), 2);
    EXPECT_TRUE(line->toggle->get_value());
}

TEST_F(RefineLineTest, ALineWithoutARefineOrLabelDrawsNothing)
{
    line->lb_property->set_text(Text("kept"));
    line->curRefine = nullptr;
    line->Init();
    EXPECT_EQ(Utf8(line->lb_property->get_text()), "kept");
    // Keeps the label at hand after the line's own field is cleared, so its text can still be
    // checked.
    Ref<uikit::UILabel> label = line->lb_property;
    line->lb_property = nullptr;
    line->isMax = true;
    Fill(kGreenRefine, 2, 80, 2, false);
    EXPECT_EQ(Utf8(label->get_text()), "kept");
    // Without a toggle a click must do nothing, neither failing nor showing the tip.
    line->toggle = nullptr;
    line->OnClick();
    EXPECT_EQ(TipsShown(), 0);
}
}
}
