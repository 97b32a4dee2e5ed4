#pragma once
// The fixture of the item widget, box and popup tests: an item table of the test's own rows in
// place of the loaded one, and an atlas manager (its loading start left out) as the one instance,
// with one item atlas; both put back as they were after the test.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "libtavrec/gc/Root.h"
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
        Ref<Rows> rowsWas = gamedata::ConfigsData::cfg_ItemData;
        m_RowsWas = rowsWas.Get();
        gamedata::ConfigsData::cfg_ItemData = tavrec::vm::New<Rows>();
        Ref<gameui::UIAtlasManager> atlasesWas = gameui::UIAtlasManager::instance;
        m_AtlasesWas = atlasesWas.Get();
        Ref<engine::GameObject> holder = MakeObject("Atlases");
        holder->SetActive(false);
        atlases = Add<gameui::UIAtlasManager>(holder).Get();
        gameui::UIAtlasManager::instance = atlases.Get();
        itemAtlas = MakeAtlas("Items", {"icon_sword", "icon_stone", "icon_gem"}).Get();
        atlases->itemAtlas->Add(itemAtlas.Get());
        atlases->allAtlas->Add(itemAtlas.Get());
    }
    void TearDown() override
    {
        gameui::UIAtlasManager::instance = m_AtlasesWas.Get();
        gamedata::ConfigsData::cfg_ItemData = m_RowsWas.Get();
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

    tavrec::gc::Root<gameui::UIAtlasManager> atlases;
    tavrec::gc::Root<uikit::UIAtlas> itemAtlas;

private:
    tavrec::gc::Root<Rows> m_RowsWas;
    tavrec::gc::Root<gameui::UIAtlasManager> m_AtlasesWas;
};
}
