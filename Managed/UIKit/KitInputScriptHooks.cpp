/*
 * Answers an input script's questions about the kit's controls: where one is on the screen, and
 * what its text, sprite or value is. InstallKitInputScriptHooks puts the two functions into the
 * engine's hook table, through which they are called with a native GameObject. Both turn it into
 * the managed object with ManagedOf and read its components. Each returns false when it has no
 * answer, and then leaves its output arguments untouched.
 */
#include "Managed/UIKit/KitInputScriptHooks.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Runtime/GameManagers/Input/InputScriptHooks.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <string>

namespace uikit
{
namespace
{
using ovrinengine::Object;
using tavrec::vm::Ref;

Ref<ovrinengine::GameObject> ManagedOf(::GameObject& go)
{
    return tavrec::vm::As<ovrinengine::GameObject>(ToManagedObject(ObjectToScriptingWrapper(&go)));
}

bool ColliderScreenPosition(::GameObject& native, float& x, float& y)
{
    Ref<ovrinengine::GameObject> go = ManagedOf(native);
    if (!Object::op_Implicit(go))
        return false;
    Ref<ovrinengine::BoxCollider> box = go->GetComponent<ovrinengine::BoxCollider>();
    if (!Object::op_Implicit(box))
        return false;
    // The mask keeps the shift within 32 bits; layer 5 gives the bit 32.
    const int32_t layerBit = 1 << (go->get_layer() & 31);
    for (int32_t i = 0; i < UICamera::list->Count(); ++i)
    {
        Ref<UICamera> ui = UICamera::list->Get(i);
        Ref<ovrinengine::Camera> camera = ui->get_cachedCamera();
        // The camera has to draw the layer and its UICamera has to take events from it, so one AND
        // covers both masks. The first such camera in list order decides the position.
        if (!Object::op_Implicit(camera) || (camera->get_cullingMask() & ui->eventReceiverMask.get_value() & layerBit) == 0)
            continue;
        // The collider's centre is local to the object, so it goes to world space before the
        // camera projects it; an offset collider gives its own place, not the transform's.
        const ovrinengine::Vector3 centre = go->get_transform()->TransformPoint(box->get_center());
        const ovrinengine::Vector3 place = camera->WorldToScreenPoint(centre);
        x = place.x;
        y = place.y;
        return true;
    }
    return false;
}

std::string Text(tavrec::vm::StringRef text)
{
    // A null string becomes an empty one, so a control without text still counts as an answer.
    return text == nullptr ? std::string() : tavrec::vm::String::ToUtf8(text);
}

bool ControlProperty(::GameObject& native, const std::string& name, std::string& found)
{
    Ref<ovrinengine::GameObject> go = ManagedOf(native);
    if (!Object::op_Implicit(go))
        return false;
    if (name == "text")
    {
        // The input is asked before the label, so an object carrying both answers with the input's
        // value.
        if (Ref<UIInput> input = go->GetComponent<UIInput>(); Object::op_Implicit(input))
            return found = Text(input->get_value()), true;
        if (Ref<UILabel> label = go->GetComponent<UILabel>(); Object::op_Implicit(label))
            return found = Text(label->get_text()), true;
        return false;
    }
    if (name == "sprite")
    {
        Ref<UISprite> sprite = go->GetComponent<UISprite>();
        // The comma yields true after the assignment, and the test before it keeps a missing
        // sprite from being read.
        return Object::op_Implicit(sprite) && (found = Text(sprite->get_spriteName()), true);
    }
    if (name == "value")
    {
        // The first component found decides, in the order toggle, progress bar, input, audio
        // source; an object with a toggle and a bar answers "true" or "false", not a number.
        if (Ref<UIToggle> toggle = go->GetComponent<UIToggle>(); Object::op_Implicit(toggle))
            return found = toggle->get_value() ? "true" : "false", true;
        // The value's text in the runtime's invariant form, whatever the process's locale.
        auto number = [&found](float value) {
            found = tavrec::vm::corlib::FormatSingleUtf8(value);
            return true;
        };
        if (Ref<UIProgressBar> bar = go->GetComponent<UIProgressBar>(); Object::op_Implicit(bar))
            return number(bar->get_value());
        if (Ref<UIInput> input = go->GetComponent<UIInput>(); Object::op_Implicit(input))
            return found = Text(input->get_value()), true;
        // A sound's value is its volume: what a slider set reaches the source it plays on.
        if (Ref<ovrinengine::AudioSource> source = go->GetComponent<ovrinengine::AudioSource>(); Object::op_Implicit(source))
            return number(source->get_volume());
    }
    // Reached by an unknown property name, or by "value" on an object with none of these
    // components.
    return false;
}
}

void InstallKitInputScriptHooks()
{
    InputScriptHooks& hooks = GetInputScriptHooks();
    // These assignments replace whatever hooks the table held; the functions keep no state, so
    // installing them again changes nothing.
    hooks.screenPosition = &ColliderScreenPosition;
    hooks.property = &ControlProperty;
}
}
