/*
 * Receivers for control events that turn what they are sent into records a test reads back. Clicks
 * are counted on the receiving object, while values go to global logs in the order they arrive.
 * Some receivers also act on a control from inside the event, which lets a test change state in
 * mid-dispatch. The logs outlast a test and are not emptied here.
 */
#include "tests/UIToolkit/ControlTestScripts.h"

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UI/Controls/Selectable.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

namespace uitest
{
std::vector<std::string> g_ToggleLog;
std::vector<float> g_SliderValues;
std::vector<ovrinengine::Vector2> g_ScrollPositions;
std::vector<std::string> g_FieldLog;

void ClickCounter::OnClick()
{
    ++clicks;
    if (tavrec::vm::Ref<ovrinengine::ui::Selectable> target = makeNonInteractable; target.Get() != nullptr)
        target->set_interactable(false);
}

void ToggleListener::OnValue(bool value)
{
    // Logged before the disable and the throw, so the entry exists whichever of them follows.
    g_ToggleLog.push_back(tavrec::vm::String::ToUtf8(label.Get()) + (value ? ":true" : ":false"));
    if (!value && disableWhenOff.Get() != nullptr)
        disableWhenOff->set_enabled(false);
    if (throwOnValue)
        tavrec::vm::Exception::Throw(tavrec::vm::New<ovrinengine::OvrinException>(u"listener failed"_managed).Get());
}

void ValueListener::OnValue(float value) { g_SliderValues.push_back(value); }

void PositionListener::OnValue(ovrinengine::Vector2 value) { g_ScrollPositions.push_back(value); }

void FieldListener::OnValue(tavrec::vm::StringRef value)
{
    g_FieldLog.push_back(tavrec::vm::String::ToUtf8(label.Get()) + ":" + tavrec::vm::String::ToUtf8(value.Get()));
}

char16_t FieldListener::Refuse(tavrec::vm::StringRef, int32_t, char16_t) { return 0; }
}
