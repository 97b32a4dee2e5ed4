#pragma once
// A label's text set when the prefab has the label: the screens' fields are optional.

#include "Managed/UIKit/UILabel.tav.h"

namespace gameui
{
inline void SetLabelText(tavrec::vm::Ref<uikit::UILabel> label, tavrec::vm::StringRef text)
{
    if (ovrinengine::Object::op_Implicit(label))
        label->set_text(text);
}
}
