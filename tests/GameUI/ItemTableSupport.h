#pragma once
// The fixture of the item widget, box and popup tests: an item table of the test's own rows in
// place of the loaded one, and an atlas manager (its loading start left out) as the one instance,
// with one item atlas; both put back as they were after the test.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <functional>

namespace uikittest
{
class ItemTableTest : public ScriptFrameTest
{
protected:
    using Row = gamedata::ConfigsData::ItemDateTxt;
    using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_RowsWas = gamedata::ConfigsData::cfg_ItemData;
        gamedata::ConfigsData::cfg_ItemData = tavrec::vm::New<Rows>();
        m_AtlasesWas = gameui::UIAtlasManager::instance;
        Ref<engine::GameObject> holder = MakeObject("Atlases");
        holder->SetActive(false);
        atlases = Add<gameui::UIAtlasManager>(holder);
        gameui::UIAtlasManager::instance = atlases;
        itemAtlas = MakeAtlas("Items", {"icon_sword", "icon_stone", "icon_gem"});
        atlases->itemAtlas->Add(itemAtlas);
        atlases->allAtlas->Add(itemAtlas);
    }
    void TearDown() override
    {
        gameui::UIAtlasManager::instance = m_AtlasesWas;
        gamedata::ConfigsData::cfg_ItemData = m_RowsWas;
        ScriptFrameTest::TearDown();
    }

    // A row of the id, named and iconed (empty desc and function), the rest as set sets it.
    Ref<Row> AddItem(uint32_t id, const char* name, const char* icon, const std::function<void(Row&)>& set = {})
    {
        Ref<Row> row = tavrec::vm::New<Row>();
        row->ID = id;
        row->Name = Text(name);
        row->Icon = Text(icon);
        row->desc = Text("");
        row->function = Text("");
        if (set)
            set(*row);
        Ref<Rows> rows = gamedata::ConfigsData::cfg_ItemData;
        rows->Set(id, row);
        return row;
    }

    Ref<gameui::UIAtlasManager> atlases;
    Ref<uikit::UIAtlas> itemAtlas;

private:
    Ref<Rows> m_RowsWas;
    Ref<gameui::UIAtlasManager> m_AtlasesWas;
};
}
