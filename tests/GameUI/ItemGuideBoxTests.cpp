// The item source guide box over a prefab-like set-up: the held count, the attribute lines and
// their icons, the source rows of the features and sections, a second opening that leaves only
// its own rows, the hero soul's sheet button, and the popup manager opening it.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIBox_ItemGuide.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIBox_ItemGuide;
using gameui::UIGlobal;
using SystemRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtItemSystemGuide>>;
using SectionRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtItemGuide>>;

// The ids differ in what lists them: kRing in two system rows and one section row, kSoul and
// kPlain in one system row each, kNotHeld in none. The source lists the tests expect follow from
// this.
constexpr uint32_t kRing = 3101, kSoul = 8001, kPlain = 6001, kNotHeld = 6002;

// Puts two guide tables of the test's own in the static configuration, on top of the item table of
// the base fixture, and builds one box by hand with the widgets it reads. The tests then set the
// held items with Hold, open the box with Init and read the result back through Sources and Icons.
class ItemGuideBoxTest : public ItemTableTest
{
protected:
    // The base set-up has to come first: AddItem writes into the item table it installs, and the
    // atlases used below are made there.
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        // The loaded tables are held in roots while the statics point at the test's own, and
        // TearDown puts them back.
        m_SystemsWas = ConfigsData::cfg_itemSystemGuide.Get();
        m_SectionsWas = ConfigsData::cfg_itemGuide.Get();
        ConfigsData::cfg_itemSystemGuide = tavrec::vm::New<SystemRows>();
        ConfigsData::cfg_itemGuide = tavrec::vm::New<SectionRows>();
        // Three attributes are set and the others stay zero, so the box should write three lines
        // and three icons. The 12.5 shows that a fraction is kept.
        AddItem(kRing, "Ring", "icon_gem", [](Row& r) {
            r.Type = 1, r.Con = 10, r.Magdef = 12.5f, r.Cri = 3;
            r.desc = Text("A ring.");
        });
        // Type 2 with Stype 4 is the kind that gets the hero button, and compose is the id the
        // button passes on, not the item's own id.
        AddItem(kSoul, "Soul", "icon_stone", [](Row& r) {
            r.Type = 2, r.Stype = 4, r.compose = 12, r.hasDebrisIcon = 1;
            r.desc = Text("A soul.");
        });
        AddItem(kPlain, "Stone", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 2, r.desc = Text("Only a stone."); });
        AddItem(kNotHeld, "Dust", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 2, r.desc = Text("Dust."); });
        AddSystem(1001, {kRing, kPlain});
        AddSystem(1004, {kRing});
        AddSystem(1005, {kSoul});
        auto sections = tavrec::vm::New<ConfigsData::TxtItemGuide>();
        sections->itemId = kRing;
        sections->chapterId = tavrec::vm::New<tavrec::vm::corlib::List<uint32_t>>();
        sections->chapterId->Add(10101);
        Ref<SectionRows> guides = ConfigsData::cfg_itemGuide;
        guides->Set(kRing, sections);
        atlases->heroPropertyAtlas = MakeAtlas("Properties", {"ui_xxjm_tb_sm", "ui_xxjm_tb_ff"}).Get();

        // The source row template hangs under an inactive parent, so it is not active in the scene
        // itself, much as a prefab would not be.
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> source = MakeObject("Source", prefabs);
        Ref<gameui::UIGetItemGuide> sourceRow = Add<gameui::UIGetItemGuide>(source);
        sourceRow->lb_section = Add<uikit::UILabel>(MakeObject("Name", source));
        sourceRow->bt_get = Add<uikit::UIButton>(MakeObject("Go", source));

        Ref<engine::GameObject> go = MakeObject("ItemGuide");
        m_Box = Add<UIBox_ItemGuide>(go).Get();
        m_Box->panel = Add<uikit::UIPanel>(go);
        Ref<engine::GameObject> cell = MakeObject("Cell", go);
        m_Box->itemMsg = Add<gameui::UIItemBase>(cell);
        m_Box->itemMsg->sp_icon = MakeSprite(cell, itemAtlas, "icon_sword", 1);
        m_Box->lb_num = Add<uikit::UILabel>(MakeObject("Held", go));
        m_Box->lb_info = Add<uikit::UILabel>(MakeObject("Info", go));
        m_Box->go_debris = MakeObject("Debris", go);
        m_Box->bt_exit = Add<uikit::UIButton>(MakeObject("Exit", go));
        m_Box->bt_heroInfo = Add<uikit::UIButton>(MakeObject("HeroInfo", go));
        m_Box->go_guideMsg = source;
        m_Box->grid_msg = Add<uikit::UIGrid>(MakeObject("Sources", go));
        m_Box->infoGrid = Add<uikit::UIGrid>(MakeObject("Icons", go));
        Frame(); // Start
    }
    // Undoes SetUp before the base removes its own part. The popup manager's static instance is
    // cleared as well, because one test makes a manager that would otherwise stay reachable from
    // the next test.
    void TearDown() override
    {
        ConfigsData::cfg_itemSystemGuide = m_SystemsWas.Get();
        ConfigsData::cfg_itemGuide = m_SectionsWas.Get();
        gameui::UIPopupManager::instance = nullptr;
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }
    // Adds a row to whatever table the static holds now, so it must run after SetUp has swapped
    // the table. The id serves both as key and as systemId: AddSystem(1001, {kRing, kPlain})
    // yields "system 1001" for both items.
    static void AddSystem(uint32_t id, std::initializer_list<uint32_t> items)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtItemSystemGuide>();
        row->systemId = id;
        row->itemId = tavrec::vm::New<tavrec::vm::corlib::List<uint32_t>>();
        for (uint32_t item : items)
            row->itemId->Add(item);
        Ref<SystemRows> rows = ConfigsData::cfg_itemSystemGuide;
        rows->Set(id, row);
    }
    // Replaces the whole held list instead of adding to it. Stacks get net ids 1, 2, 3 in order,
    // so the same item may appear in more than one stack, and an empty argument gives an empty
    // list, not a null one.
    static void Hold(std::initializer_list<std::pair<uint32_t, uint32_t>> stacks)
    {
        auto items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        uint32_t netId = 1;
        for (const auto& [itemId, num] : stacks)
        {
            auto item = tavrec::vm::New<msg::Item>();
            item->set_NetId(netId++);
            item->set_ItemId(itemId);
            item->set_Num(num);
            items->Add(item);
        }
        auto data = tavrec::vm::New<msg::ItemData>();
        data->set_Items(items);
        UIGlobal::itemData = data;
    }
    // "system 1001" or "section 10101" for each source row, in order.
    std::vector<std::string> Sources() const
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < m_Box->msgList->Count(); ++i)
        {
            Ref<engine::GameObject> go = m_Box->msgList->Get(i);
            Ref<gameui::UIGetItemGuide> row = go->GetComponent<gameui::UIGetItemGuide>();
            // Type 1 marks a row for a feature, which carries systemId; any other type is read as
            // a section and named by section_id.
            rows.push_back(row->type == 1 ? "system " + std::to_string(row->systemId) : "section " + std::to_string(row->section_id));
        }
        return rows;
    }
    // "name:sprite" of each attribute icon, in order.
    std::vector<std::string> Icons() const
    {
        std::vector<std::string> icons;
        for (int32_t i = 0; i < m_Box->infoIcon->Count(); ++i)
        {
            Ref<engine::GameObject> go = m_Box->infoIcon->Get(i);
            // The object name is part of the result because it tells the attribute: with three
            // attributes set the names are A, D and F, not A, B and C, so a letter belongs to an
            // attribute and not to a position.
            icons.push_back(Utf8(go->get_name()) + ":" + Utf8(go->GetComponent<uikit::UISprite>()->get_spriteName()));
        }
        return icons;
    }

    tavrec::gc::Root<UIBox_ItemGuide> m_Box;
    std::optional<ovrintest::LogCapture> m_Log;

private:
    tavrec::gc::Root<SystemRows> m_SystemsWas;
    tavrec::gc::Root<SectionRows> m_SectionsWas;
};

TEST_F(ItemGuideBoxTest, AnItemShowsItsCountAttributesAndSources)
{
    // The ring lies in two stacks with another item between them. The expected 5 tells the last
    // stack apart from the first (2) and from the sum (7).
    Hold({{kRing, 2}, {kPlain, 4}, {kRing, 5}});
    // The box places its panel one above the current depth, so 30 gives 31.
    UIGlobal::curDepth = 30;
    m_Box->Init(kRing);
    EXPECT_EQ(m_Box->panel->get_depth(), 31);
    EXPECT_EQ(Utf8(m_Box->lb_num->get_text()), "拥有数量 5") << "the last stack of the item";
    // Each attribute line is indented by four spaces and ends in a line break, and the description
    // follows without indent. Attributes left at zero have no line.
    EXPECT_EQ(Utf8(m_Box->lb_info->get_text()), "    生命 +10\n    法防 +12.5\n    暴击 +3\nA ring.");
    // The sprite names are taken from SetHeroPropertyIcon instead of being spelled out, so this
    // checks that the box uses that mapping, not what the mapping holds.
    EXPECT_EQ(Icons(), (std::vector<std::string>{"A:" + Utf8(gameui::UIMethod::SetHeroPropertyIcon(Text("生命"))),
                                                 "D:" + Utf8(gameui::UIMethod::SetHeroPropertyIcon(Text("法防"))),
                                                 "F:" + Utf8(gameui::UIMethod::SetHeroPropertyIcon(Text("暴击")))}));
    // System rows come before section rows. Row 1005 lists only the soul and must not appear.
    EXPECT_EQ(Sources(), (std::vector<std::string>{"system 1001", "system 1004", "section 10101"}));
    EXPECT_EQ(m_Box->itemMsg->itemId, kRing);
    EXPECT_FALSE(m_Box->go_debris->get_activeSelf());
    EXPECT_FALSE(m_Box->bt_heroInfo->get_gameObject()->get_activeSelf());

    // A second item: only its own rows and icons; one without attributes shows its description.
    m_Box->Init(kNotHeld);
    // An item without a stack still gets a count of 0 here, whereas the plain item widget leaves
    // its count empty for 0.
    EXPECT_EQ(Utf8(m_Box->lb_num->get_text()), "拥有数量 0");
    EXPECT_EQ(Utf8(m_Box->lb_info->get_text()), "Dust.");
    EXPECT_TRUE(Icons().empty());
    EXPECT_TRUE(Sources().empty()) << "listed by no feature, dropped in no section";
    // The box is opened three times without being closed in between, so Init itself has to drop
    // the rows of the previous item.
    m_Box->Init(kPlain);
    EXPECT_EQ(Sources(), std::vector<std::string>{"system 1001"});
    // Leaving the box takes its rows.
    m_Box->bt_exit->SendMessage(Text("OnClick"));
    EXPECT_TRUE(Sources().empty());
}

TEST_F(ItemGuideBoxTest, AHeroSoulOffersItsHerosSheetAndAnUnknownItemShowsNothing)
{
    Hold({});
    m_Box->Init(kSoul);
    EXPECT_TRUE(m_Box->bt_heroInfo->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Box->go_debris->get_activeSelf());
    EXPECT_EQ(Sources(), std::vector<std::string>{"system 1005"});
    m_Box->bt_heroInfo->SendMessage(Text("OnClick"));
    // 12 is the compose value of the soul's row; the item id 8001 must not be what reaches the
    // hero sheet.
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIPopupManager.ShowHeroMoreInfo(12)"});

    // Opened straight after the soul, so the hero button is showing and a source row is listed. An
    // id without a row must clear both, and still writes the count and an empty description.
    m_Box->Init(9999);
    EXPECT_EQ(Utf8(m_Box->lb_num->get_text()), "拥有数量 0");
    EXPECT_EQ(Utf8(m_Box->lb_info->get_text()), "");
    EXPECT_TRUE(Sources().empty());
    EXPECT_FALSE(m_Box->bt_heroInfo->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Log->HasMessageContaining("找不到cfg_ItemData ID=9999"));
}

TEST_F(ItemGuideBoxTest, ThePopupManagerOpensTheGuideUnlessTheItemBoxShows)
{
    Hold({{kPlain, 4}});
    Ref<engine::GameObject> itemBox = MakeObject("ItemBox");
    itemBox->SetActive(false);
    Ref<engine::GameObject> managerObject = MakeObject("PopupManager");
    // The manager is added to an inactive object so that its start-up code waits until both box
    // fields are set; activating the object then lets it run with them in place.
    managerObject->SetActive(false);
    Ref<gameui::UIPopupManager> manager = Add<gameui::UIPopupManager>(managerObject);
    manager->ui_itemMsg = itemBox;
    manager->ui_itemGuide = m_Box->get_gameObject();
    managerObject->SetActive(true);
    Frame();
    // The box has been active since SetUp. Hiding it here means that it can be active later only
    // if ShowItemGuide opened it.
    m_Box->get_gameObject()->SetActive(false);
    // Drops whatever the manager's start recorded, so the empty list expected at the end speaks
    // for the two openings alone.
    gameui::ClearRecordedCalls();

    // The same call is made twice with only the item box's state changed, so that state alone
    // decides whether the guide opens.
    itemBox->SetActive(true);
    gameui::UIPopupManager::ShowItemGuide(kPlain);
    EXPECT_FALSE(m_Box->get_gameObject()->get_activeSelf()) << "the item box is showing";
    itemBox->SetActive(false);
    gameui::UIPopupManager::ShowItemGuide(kPlain);
    EXPECT_TRUE(m_Box->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(m_Box->lb_num->get_text()), "拥有数量 4");
    EXPECT_TRUE(gameui::RecordedCalls().empty());
}
}
}
