/*
 * Builds the text of one refined attribute: grade colour, attribute label, value and how the value
 * compares with the highest the refine table allows. Init reads the message in curRefine, looks up
 * the limit by itemColor and attribute type, and leaves the outcome in isMax as well as in the
 * label. OnClick answers taps while the toggle is disabled. curRefine and itemColor have to be set
 * before Init runs.
 */
#include "Game/UI/Equipment/UIRefineProperty.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
constexpr uint32_t kRefineLockTip = 11804;

// Padded so the values line up: two-character labels take seven spaces, the four-character one.
const char* RefineAttributeLabel(uint32_t type)
{
    // Ordered by attribute type, which starts at 1: type 1 reads index 0 and type 11 reads index
    // 10. The bound in the return below must follow the length of this array.
    static constexpr const char* labels[] = {
        "生命       ", "攻击       ", "物防       ", "法防       ", "命中       ", "闪避       ",
        "暴击       ", "暴击伤害 ",   "韧性       ", "格挡       ", "穿透       ",
    };
    return type >= 1 && type <= 11 ? labels[type - 1] : "";
}

// The item colours' codes for grades 1 to 5; any other grade is orange.
std::string RefineGradeColour(uint32_t grade)
{
    return Utf8Of(grade >= 1 && grade <= 5 ? UIMethod::ItemStringColor(grade) : UIConstValue::get_Orange());
}

// The y of the last pair of the attribute's range for the refine colour, fraction dropped.
std::optional<uint32_t> RefineHighestValue(uint32_t refineColour, uint32_t type)
{
    // Every gap in the table gives nullopt rather than 0, so Init can tell an unknown limit from a
    // limit of zero.
    Ref<ConfigsData::TxtRefineProperty> row;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRefineProperty>>> table = ConfigsData::cfg_refineProperty;
    if (type < 1 || table.Get() == nullptr || !table->TryGetValue(refineColour, &row) || row.Get() == nullptr)
        return std::nullopt;
    // Property is indexed like the labels, type 3 being entry 2. The count is compared in 64 bits
    // so that a large unsigned type cannot turn negative and pass.
    ListOf<ConfigsData::TxtRefineValue> entries = row->Property;
    if (entries.Get() == nullptr || int64_t(type) > entries->Count())
        return std::nullopt;
    Ref<ConfigsData::TxtRefineValue> entry = entries->Get(int32_t(type - 1));
    if (entry.Get() == nullptr || entry->values.Get() == nullptr || entry->values->Count() == 0)
        return std::nullopt;
    const float highest = entry->values->Get(entry->values->Count() - 1).y;
    // A limit of 12.9 becomes 12. Negative values are caught first because converting them to an
    // unsigned integer is undefined in C++.
    return highest > 0 ? uint32_t(highest) : 0u;
}
}

void UIRefineProperty::Init()
{
    Ref<msg::Refine> line = curRefine;
    if (line.Get() == nullptr || !Object::op_Implicit(lb_property))
        return;
    const uint32_t value = line->get_Value();
    std::string text = RefineGradeColour(line->get_Num()) + RefineAttributeLabel(line->get_Type()) + "+" + std::to_string(value);
    const std::optional<uint32_t> highest = RefineHighestValue(itemColor, line->get_Type());
    // With a limit of 50, a value of 50 ends in " Max" and 42 is followed by a grey " (+50)".
    // Without a limit isMax is false and neither is added.
    isMax = highest.has_value() && value == *highest;
    if (isMax)
        text += " Max";
    else if (highest.has_value())
    {
        text += Utf8Of(UIConstValue::get_Gray()) + " (+" + std::to_string(*highest) + ")";
    }
    lb_property->set_text(String::New(text.c_str()));
}

void UIRefineProperty::OnClick()
{
    // An enabled toggle handles the tap itself, so the tip appears just for a disabled one.
    if (!Object::op_Implicit(toggle) || toggle->get_enabled())
        return;
    if (Ref<UIBoxManager> box = UIBoxManager::instance.Get(); Object::op_Implicit(box))
        box->CommonTips(kRefineLockTip);
}

void UIRefineProperty::OnDestroy()
{
    toggle = nullptr;
    lb_property = nullptr;
    curRefine = nullptr;
}
}
