/*
 * Runs GUI calls inside script OnGUI bodies and appends what a pass produced, as short text lines,
 * to the shared list from BridgeEvents(). A line joins names and numbers, such as the event type,
 * button results or a rectangle's four values. OnGUI runs once per event, so state that must
 * outlast a pass, such as a window's rectangle, is kept in the script and handed back in on the
 * next one. Window contents are drawn through a delegate passed to GUI::Window.
 */
#include "tests/ScriptBridge/BridgeScripts.h"
#include "tests/ScriptBridge/GUIScripts.tav.h"

#include "Managed/Engine/GUI/GUILayout.h"

#include "Managed/Engine/Math/Rect.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <string>

namespace bridgetest
{
using ovrintest::RectAt;

namespace
{
std::string OwnerName(MonoBehaviour* self)
{
    ::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(self));
    return native != nullptr ? native->GetName() : "(unbound)";
}

// Types without a case of their own, a scroll wheel event for example, are reported as "Other".
const char* TypeName(ovrinengine::EventType type)
{
    switch (type)
    {
    case ovrinengine::EventType::MouseDown: return "MouseDown";
    case ovrinengine::EventType::MouseUp: return "MouseUp";
    case ovrinengine::EventType::MouseDrag: return "MouseDrag";
    case ovrinengine::EventType::Repaint: return "Repaint";
    case ovrinengine::EventType::Layout: return "Layout";
    case ovrinengine::EventType::Used: return "Used";
    default: return "Other";
    }
}
}

void GUIControls::OnGUI()
{
    using ovrinengine::GUI;
    using ovrinengine::GUIContent;
    // Read before the controls: one that uses the event changes its type.
    const ovrinengine::EventType type = ovrinengine::Event::get_current()->get_type();
    GUI::Label(RectAt(0, 0, 100, 20), GUIContent::Temp(u"label"_managed), style);
    GUI::Box(RectAt(0, 20, 100, 20), GUIContent::Temp(u"box"_managed), style);
    const bool button = GUI::Button(RectAt(0, 40, 100, 20), GUIContent::Temp(u"button"_managed), style);
    const bool repeat = GUI::RepeatButton(RectAt(0, 60, 100, 20), GUIContent::Temp(u"repeat"_managed), style);
    // Asked for after the four controls, so the recorded number also depends on the ids taken
    // before it in this pass.
    const int32_t next = ovrinengine::GUIUtility::GetControlID(77, ovrinengine::FocusType::Passive);
    BridgeEvents().push_back(std::string(TypeName(type)) + " button=" + (button ? "1" : "0") +
                             " repeat=" + (repeat ? "1" : "0") + " next=" + std::to_string(next));
}

void GUIProbe::OnGUI()
{
    BridgeEvents().push_back(OwnerName(this) + ".OnGUI");
    // The hook runs after the line is recorded and receives this script, so a test can draw its
    // own controls from inside a real OnGUI call.
    if (ScriptHook hook = BridgeHook())
        hook(this, "OnGUI");
}
}

namespace bridgetest
{
namespace
{
std::string Describe(ovrinengine::Rect r)
{
    // The cast drops the fraction toward zero, so 12.9 is written as "12".
    auto number = [](float v) { return std::to_string(static_cast<int>(v)); };
    return number(r.get_x()) + "," + number(r.get_y()) + "," + number(r.get_width()) + "," + number(r.get_height());
}
}

void GUIMeasuredScript::OnGUI()
{
    auto content = tavrec::vm::New<ovrinengine::GUIContent>(text);
    if (image.Get() != nullptr)
        content->set_image(image);
    // The rectangle is requested on every event, but only the one from the repaint is recorded.
    const ovrinengine::Rect r = ovrinengine::GUILayoutUtility::GetRect(content, style, nullptr);
    if (ovrinengine::Event::get_current()->get_type() == ovrinengine::EventType::Repaint)
        BridgeEvents().push_back(Describe(r));
}

void GUILayoutScript::OnGUI()
{
    using ovrinengine::GUILayout;
    using ovrinengine::GUILayoutUtility;
    const ovrinengine::EventType type = ovrinengine::Event::get_current()->get_type();
    // With mismatch set, the layout event still takes the normal path below, and later events ask
    // for a different structure. They return before the push, so only the layout pass leaves a
    // line.
    if (mismatch && type != ovrinengine::EventType::Layout)
    {
        // The layout pass put a rectangle's entry first in the row, where this opens a group.
        GUILayout::BeginHorizontal(nullptr);
        GUILayout::BeginHorizontal(nullptr);
        GUILayout::EndHorizontal();
        GUILayout::EndHorizontal();
        return;
    }
    GUILayout::BeginHorizontal(nullptr);
    // The row asks for 100 + 10 + 50 = 160 pixels of width, counting the space between the two
    // rectangles.
    const ovrinengine::Rect a = GUILayoutUtility::GetRect(100, 20, style, nullptr);
    GUILayout::Space(10);
    const ovrinengine::Rect b = GUILayoutUtility::GetRect(50, 20, style, nullptr);
    GUILayout::EndHorizontal();
    BridgeEvents().push_back(std::string(TypeName(type)) + " a=" + Describe(a) + " b=" + Describe(b));
}
}

namespace bridgetest
{
void GUIWindowScript::OnGUI()
{
    if (!declare)
        return;
    ovrinengine::GUI::set_skin(skin);
    // Storing the result keeps a drag: the moved rectangle is the input of the next event's call.
    windowRect = ovrinengine::GUI::Window(1, windowRect,
                                          ovrinengine::GUI::WindowFunction::New<&GUIWindowScript::DoWindow>(this),
                                          u"title"_managed);
}

void GUIWindowScript::DoWindow(int32_t)
{
    using ovrinengine::GUILayoutUtility;
    // Read before DragWindow, which can use the event and so change its type.
    const ovrinengine::EventType type = ovrinengine::Event::get_current()->get_type();
    const ovrinengine::Rect button = GUILayoutUtility::GetRect(40, 20, ovrinengine::GUIStyle::get_none(), nullptr);
    ovrinengine::GUI::DragWindow(RectAt(0, 0, 100, 20));
    BridgeEvents().push_back(std::string(TypeName(type)) + " window " + Describe(button));
}

void GUITwoWindowsScript::OnGUI()
{
    using ovrinengine::GUI;
    GUI::set_skin(firstSkin);
    firstRect = GUI::Window(1, firstRect, GUI::WindowFunction::New<&GUITwoWindowsScript::DoWindow>(this), u""_managed);
    // The skin is switched between the two calls, so each window is declared under its own. The
    // ids 1 and 2 tell the windows apart, as both share one body.
    GUI::set_skin(secondSkin);
    secondRect = GUI::Window(2, secondRect, GUI::WindowFunction::New<&GUITwoWindowsScript::DoWindow>(this), u""_managed);
}

void GUITwoWindowsScript::DoWindow(int32_t)
{
    ovrinengine::GUI::DragWindow(RectAt(0, 0, 100, 20));
}
}
