/*
 * Translates between key names and key codes through one heap-allocated table. The build first
 * gathers code and name pairs in an ordered map, fixed keys before joystick buttons, then fills
 * both lookup directions from it. The lookups only read the table, and give 0 or an empty string
 * while it is absent.
 */
#include "Runtime/GameManagers/Input/KeyNames.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// Stored settings name a key for every button of every axis: a read looks each one up, so both
// directions answer in constant time.
struct KeyNameHash
{
    using is_transparent = void;
    // Hashes a string_view, so a find needs no temporary std::string; this works because the
    // standard gives equal strings and views equal hashes.
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct KeyNameTable
{
    // One slot per code; an unnamed code keeps its empty string.
    std::vector<std::string> namesByCode = std::vector<std::string>(kKeyCodeCount);
    std::unordered_map<std::string, int, KeyNameHash, std::equal_to<>> codesByName;
};

std::unique_ptr<KeyNameTable> s_Table;

void AddFixedNames(std::map<int, std::string>& names)
{
    const std::pair<int, const char*> kNamedKeys[] = {
        {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
        {127, "delete"}, {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"},
        {272, "equals"}, {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"},
        {278, "home"}, {279, "end"}, {280, "page up"}, {281, "page down"},
    };
    for (const auto& [code, name] : kNamedKeys)
        names[code] = name;
    // Printable ASCII that names itself; 37 and the capitals have no name.
    for (int code = 33; code <= 122; ++code)
    {
        if (code != 37 && (code < 65 || code > 90))
            names[code] = std::string(1, static_cast<char>(code));
    }
    for (int code = 160; code <= 255; ++code)
        names[code] = FormatLogMessage("world %d", code - 160);
    // The keypad digits: 256 is "[0]" and 265 is "[9]"; 266 onwards come from the list above.
    for (int code = 256; code <= 265; ++code)
        names[code] = FormatLogMessage("[%d]", code - 256);
    for (int code = 282; code <= 296; ++code)
        names[code] = FormatLogMessage("f%d", code - 281);
    const char* const kModifierKeys[] = {
        "numlock",  "caps lock", "scroll lock", "right shift", "left shift",  "right ctrl", "left ctrl",   "right alt",
        "left alt", "right cmd", "left cmd",    "left super",  "right super", "alt gr",     "compose",     "help",
        "print screen", "sys req", "break",     "menu",        "power",       "euro",       "undo",
    };
    // An entry's position sets its code: "numlock" is 300 and the 23rd, "undo", is 322. Inserting
    // one shifts all after it, and a 24th would land on 323, the first mouse button.
    for (int i = 0; i < static_cast<int>(std::size(kModifierKeys)); ++i)
        names[300 + i] = kModifierKeys[i];
    for (int code = kFirstMouseButtonKey; code <= 329; ++code)
        names[code] = FormatLogMessage("mouse %d", code - kFirstMouseButtonKey);
}

void AddJoystickNames(std::map<int, std::string>& names)
{
    for (int slot = 0; slot < kJoystickSlotCount; ++slot)
    {
        for (int button = 0; button < kJoystickButtonsPerSlot; ++button)
        {
            // Slot 2, button 3 gives 330 + 40 + 3 = 373, "joystick 2 button 3". The last, slot 11
            // button 19, is 569, the highest index the table holds.
            int code = kFirstJoystickButtonKey + kJoystickButtonsPerSlot * slot + button;
            names[code] = slot == 0 ? FormatLogMessage("joystick button %d", button)
                                    : FormatLogMessage("joystick %d button %d", slot, button);
        }
    }
}
}

void BuildKeyNameTable()
{
    if (s_Table != nullptr)
        return;
    std::map<int, std::string> names;
    AddFixedNames(names);
    AddJoystickNames(names);
    s_Table = std::make_unique<KeyNameTable>();
    for (auto& [code, name] : names)
    {
        // Copy the name as a key before the next line moves it away; swapped, the key would be a
        // moved-from string.
        s_Table->codesByName[name] = code;
        s_Table->namesByCode[code] = std::move(name);
    }
}

void DestroyKeyNameTable()
{
    s_Table.reset();
}

int KeyNameToKeyCode(std::string_view name)
{
    if (s_Table == nullptr)
        return 0;
    auto found = s_Table->codesByName.find(name);
    return found != s_Table->codesByName.end() ? found->second : 0;
}

std::string KeyCodeToKeyName(int code)
{
    if (s_Table == nullptr)
        return std::string();
    return code >= 0 && code < kKeyCodeCount ? s_Table->namesByCode[code] : std::string();
}
