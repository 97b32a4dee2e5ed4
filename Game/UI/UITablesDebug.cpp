/*
 * Fills its own game object once with a grid of text labels, one for each loaded configuration
 * table, showing row count, first id and first name. Update does nothing until the configuration
 * data reports that it is ready, then builds the labels in one go and logs how many there are. The
 * columns, lineHeight and fontSize fields shape the grid, and the list is laid out downwards,
 * column by column.
 */
#include "Game/UI/UITablesDebug.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableColumns.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gameui
{
namespace
{
StringRef Managed(const std::u16string& text)
{
    return String::NewFromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

std::u16string LineOf(const gamedata::LoadedTable& table)
{
    // The digits are plain ASCII, so widening them char by char gives valid UTF-16.
    const std::string rows = std::to_string(table.rows);
    return table.name + u"  " + std::u16string(rows.begin(), rows.end()) + u"  " + table.firstId + u" " + table.firstName;
}
}

void UITablesDebug::Update()
{
    // Built once, after the loading run; the level may start before it ends.
    if (m_Built || !gamedata::ConfigsData::Statics()->init_ok)
        return;
    // Set before the building starts, so later frames return at the test above and add no second
    // panel or labels.
    m_Built = true;
    const std::vector<gamedata::LoadedTable> tables = gamedata::LoadedTables();
    Ref<ovrinengine::Font> font = tavrec::vm::As<ovrinengine::Font>(
        ovrinengine::Resources::GetBuiltinResource(ovrinengine::TypeObjectOf<ovrinengine::Font>(), String::New("Arial.ttf")));
    get_gameObject()->AddComponent(ovrinengine::TypeObjectOf<uikit::UIPanel>());
    const int32_t across = std::max(1, columns);
    // Division rounded up: 50 tables in 4 columns give (50 + 3) / 4 = 13 lines. The outer max
    // keeps one line for an empty list.
    const int32_t down = std::max<int32_t>(1, (static_cast<int32_t>(tables.size()) + across - 1) / across);
    // The UI root is 640 high; the screen's width at 16:9 is about 1138 of its units.
    const float width = 1120.0f / static_cast<float>(across);
    // The grid's middle on the screen's: a label's text sits a line below its top-left position.
    const float top = static_cast<float>(down * lineHeight) / 2.0f + static_cast<float>(lineHeight);
    for (size_t i = 0; i < tables.size(); i++)
    {
        Ref<ovrinengine::GameObject> child = uikit::NGUITools::AddChild(get_gameObject());
        child->set_name(Managed(tables[i].name));
        Ref<uikit::UILabel> label =
            ovrinengine::ComponentAs<uikit::UILabel>(child->AddComponent(ovrinengine::TypeObjectOf<uikit::UILabel>()).Get());
        label->set_trueTypeFont(font);
        label->set_fontSize(fontSize);
        label->set_pivot(uikit::UIWidget::Pivot::TopLeft);
        label->set_overflowMethod(uikit::UILabel::Overflow::ClampContent);
        // The 8 units left over keep neighbouring columns apart: with 4 columns a column is 280
        // wide and its label 272.
        label->set_width(static_cast<int32_t>(width) - 8);
        label->set_height(lineHeight);
        label->set_text(Managed(LineOf(tables[i])));
        // With 13 lines to a column, index 14 falls in column 1, row 1.
        const int32_t column = static_cast<int32_t>(i) / down, row = static_cast<int32_t>(i) % down;
        child->get_transform()->set_localPosition(
            ovrinengine::Vector3{-560.0f + width * static_cast<float>(column), top - static_cast<float>(row * lineHeight), 0.0f});
    }
    ovrinengine::Debug::Log(String::New(("the tables' debug screen shows " + std::to_string(tables.size()) + " tables").c_str()));
}
}
