#pragma once
// A label's text set, and a part shown or hidden, when the prefab has it: the screens' fields are
// optional.

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <charconv>
#include <string>

namespace gameui
{
inline void SetLabelText(tavrec::vm::Ref<uikit::UILabel> label, tavrec::vm::StringRef text)
{
    if (ovrinengine::Object::op_Implicit(label))
        label->set_text(text);
}

// A part already in the state asked for is left alone: under a hidden screen the engine would walk
// its activation pass only to find nothing changed, and the screens refresh while hidden too.
inline void ShowPart(tavrec::vm::Ref<ovrinengine::GameObject> part, bool shown)
{
    if (ovrinengine::Object::op_Implicit(part) && part->get_activeSelf() != shown)
        part->SetActive(shown);
}

// The widget's whole object shown or hidden.
inline void ShowPart(tavrec::vm::Ref<ovrinengine::Component> widget, bool shown)
{
    if (ovrinengine::Object::op_Implicit(widget))
        ShowPart(widget->get_gameObject(), shown);
}

// The template with every occurrence of the key letter replaced by the value, left to right: the
// screens keep their sentences as written, with a letter where a number goes.
inline std::string ReplaceEvery(std::string text, char key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, 1, value);
    return text;
}

// A float as the runtime's default number text writes it: the shortest decimal form that reads
// back as the same float (37.5, 40, 1.5).
inline tavrec::vm::StringRef FloatText(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return tavrec::vm::String::New(std::string(text, end).c_str());
}
}
