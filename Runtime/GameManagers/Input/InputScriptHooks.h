#pragma once
// What an input script asks of the widgets it drives, answered by the area that draws them (the UI
// kit's camera and widgets, above this one). Each entry does nothing until installed; the shell's
// script runner then falls back to a renderer's bounds through the main camera and to the engine's
// own components (a text mesh's text, a sprite renderer's sprite).

#include <string>

class GameObject;

struct InputScriptHooks
{
    // The object's place on screen in pixels from the bottom left; false when it shows nowhere.
    bool (*screenPosition)(GameObject& gameObject, float& x, float& y) = nullptr;
    // A property the widget on the object shows ("text" of a label, "sprite" of a sprite, "value"
    // of a slider or toggle) as text; false when the object has no such widget.
    bool (*property)(GameObject& gameObject, const std::string& name, std::string& found) = nullptr;
};

InputScriptHooks& GetInputScriptHooks();
