#pragma once
// A label's text set, and a part shown or hidden, when the prefab has it: the screens' fields are
// optional.

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

namespace gameui
{
inline void SetLabelText(tavrec::vm::Ref<uikit::UILabel> label, tavrec::vm::StringRef text)
{
    if (ovrinengine::Object::op_Implicit(label))
        label->set_text(text);
}

inline void ShowPart(tavrec::vm::Ref<ovrinengine::GameObject> part, bool shown)
{
    if (ovrinengine::Object::op_Implicit(part))
        part->SetActive(shown);
}

// The widget's whole object shown or hidden.
inline void ShowPart(tavrec::vm::Ref<ovrinengine::Component> widget, bool shown)
{
    if (ovrinengine::Object::op_Implicit(widget))
        widget->get_gameObject()->SetActive(shown);
}
}
