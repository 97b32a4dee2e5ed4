/*
 * Script components that turn the kit's messages and callbacks into lines of text in one shared,
 * ordered list, and that can disturb the kit while it is in the middle of calling them. Nearly all
 * handlers build their line through Record, which hands it to KitRecord. Where a handler also
 * throws, destroys, edits a callback list or changes a tween, it records first, so the line exists
 * whatever follows. The kit's static "current" fields are read during the callback to name the
 * sender. The two widget classes act from inside a change notification, once for each time they
 * are armed.
 */
#include "tests/UIKit/KitTestScripts.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/ActiveAnimation.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UITweener.tav.h"
#include "libtavrec/vm/Exception.h"

namespace uikittest
{
using ovrinengine::Object;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
namespace corlib = tavrec::vm::corlib;

namespace
{
// An object that converts to false is not asked for its name; it yields "none", so a line can
// still be written for a missing sender or argument.
StringRef NameOf(Object* object)
{
    return Object::op_Implicit(object) ? object->get_name() : u"none"_managed;
}

// Joins the owner's name, the message and an optional argument with single spaces: on an object
// named "Window", message "Close" gives "Window Close". A null argument leaves out the last space
// too, while the text "none" is kept as an argument.
void Record(ovrinengine::MonoBehaviour* self, const char16_t* message, StringRef argument = nullptr)
{
    StringRef text = tavrec::vm::String::NewFromUtf16(message, int32_t(std::char_traits<char16_t>::length(message)));
    StringRef owner = NameOf(self->get_gameObject());
    KitRecord::Add(argument == nullptr ? corlib::Concat({owner.Get(), u" "_managed, text.Get()})
                                       : corlib::Concat({owner.Get(), u" "_managed, text.Get(), u" "_managed, argument.Get()}));
}

// The comparison is by message text, so throwOn picks which handler fails; null means none does.
void ThrowIfAsked(MessageRecorder* self, const char16_t* message)
{
    if (self->throwOn != nullptr && self->throwOn == tavrec::vm::String::NewFromUtf16(message, int32_t(std::char_traits<char16_t>::length(message))))
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("thrown by the test"));
}
}

void KitRecord::StaticCtorBody()
{
    // Creates the list that AddBody appends to without a null check.
    lines = tavrec::vm::New<corlib::List<StringRef>>();
}

void KitRecord::AddBody(StringRef line)
{
    lines->Add(line);
}

void MessageRecorder::OnPress(bool pressed)
{
    // The argument carries state and touch: a press with currentTouchID 0 on "A" is recorded as "A
    // OnPress true #0".
    Record(this, u"OnPress", corlib::Concat(pressed ? u"true #"_managed : u"false #"_managed, int32_t(uikit::UICamera::currentTouchID)));
    ThrowIfAsked(this, u"OnPress");
}

void MessageRecorder::OnClick()
{
    Record(this, u"OnClick");
    ThrowIfAsked(this, u"OnClick");
    // Comes last because the steps above still use this component and its game object. If
    // ThrowIfAsked throws, the object is left alive.
    if (destroyOnClick)
        Object::DestroyImmediate(get_gameObject());
}

void MessageRecorder::OnSelect(bool selected)
{
    Record(this, u"OnSelect", tavrec::vm::String::New(selected ? "true" : "false"));
}

void MessageRecorder::OnDragStart()
{
    Record(this, u"OnDragStart");
}

void MessageRecorder::OnDrag(ovrinengine::Vector2)
{
    Record(this, u"OnDrag");
}

void MessageRecorder::OnDragOver(Ref<ovrinengine::GameObject> dragged)
{
    Record(this, u"OnDragOver", NameOf(dragged));
}

void MessageRecorder::OnDragOut(Ref<ovrinengine::GameObject> dragged)
{
    Record(this, u"OnDragOut", NameOf(dragged));
}

void MessageRecorder::OnDrop(Ref<ovrinengine::GameObject> dragged)
{
    Record(this, u"OnDrop", NameOf(dragged));
}

void MessageRecorder::OnDragEnd()
{
    Record(this, u"OnDragEnd");
}

void WindowScript::OnButton()
{
    Record(this, u"onClick", NameOf(uikit::UIButton::current.Get()));
}

void WindowScript::OnToggle()
{
    Ref<uikit::UIToggle> current = uikit::UIToggle::current;
    // The sender's name and state form one argument, such as "Sound on"; get_value is reached only
    // when current converts to true.
    Record(this, u"onChange", Object::op_Implicit(current)
                                  ? StringRef(corlib::Concat({NameOf(current).Get(), current->get_value() ? u" on"_managed : u" off"_managed}))
                                  : u"none"_managed);
}

void WindowScript::OnBar()
{
    Ref<uikit::UIProgressBar> current = uikit::UIProgressBar::current;
    Record(this, u"onChange", Object::op_Implicit(current) ? StringRef(corlib::Concat(NameOf(current).Get(), u" "_managed, current->get_value()))
                                                            : u"none"_managed);
}

void WindowScript::OnInput()
{
    Ref<uikit::UIInput> current = uikit::UIInput::current;
    Record(this, u"onInput", Object::op_Implicit(current) ? current->get_value() : u"none"_managed);
}

void WindowScript::Close()
{
    Record(this, u"Close");
    // Recording comes first because it reads this script's own game object, which may go together
    // with the window.
    Object::DestroyImmediate(window);
}

void WindowScript::Throw()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("a callback threw"));
}

void WindowScript::RemoveOther()
{
    Record(this, u"RemoveOther");
    // The callback is built afresh from the method and the other script. When this runs from the
    // button's own onClick, the list changes during its execution.
    uikit::EventDelegate::Remove(button->onClick, uikit::EventDelegate::Callback::New<&WindowScript::OnButton>(other));
}

void TweenScript::OnFinished()
{
    Record(this, u"onFinished", NameOf(uikit::UITweener::current.Get()));
}

void TweenScript::OnAnimationFinished()
{
    Ref<uikit::ActiveAnimation> current = uikit::ActiveAnimation::current;
    // The null passed for a missing animation becomes "none" in NameOf.
    Record(this, u"onAnimationFinished", NameOf(Object::op_Implicit(current) ? current->get_gameObject().Get() : nullptr));
}

void TweenScript::AddOther()
{
    Record(this, u"AddOther");
    uikit::EventDelegate::Add(tweener->onFinished, uikit::EventDelegate::Callback::New<&TweenScript::OnFinished>(other));
}

void TweenScript::RemoveOther()
{
    Record(this, u"RemoveOther");
    uikit::EventDelegate::Remove(tweener->onFinished, uikit::EventDelegate::Callback::New<&TweenScript::OnFinished>(other));
}

void TweenScript::Turn()
{
    Record(this, u"Turn");
    tweener->Toggle();
}

void TweenScript::ActOnTarget()
{
    Record(this, u"ActOnTarget");
    // A letter without a case leaves the target alone, so the call only records.
    switch (act)
    {
    case u'x': Object::Destroy(target); break;
    case u'd': target->set_enabled(false); break;
    case u'r': target->PlayReverse(); break;
    case u'z': target->ResetToBeginning(); break;
    case u't': target->to = ovrinengine::Vector3{0.0f, 200.0f, 0.0f}; break;
    default: break;
    }
}

void CountingTweenPosition::OnUpdateBody(float factor, bool isFinished)
{
    // Counted before the base call, so an update that fails there is still included.
    ++updates;
    TweenPosition::OnUpdateBody(factor, isFinished);
}

// While armed, it carries out the chosen act and then throws, without reaching the base class;
// otherwise it behaves as a plain widget.
void ThrowingWidget::MarkAsChangedBody()
{
    if (!armed)
    {
        UIWidget::MarkAsChangedBody();
        return;
    }
    // Disarmed before acting, so a further change notification caused by the act takes the
    // ordinary path above instead of throwing again.
    armed = false;
    Record(this, u"MarkAsChanged");
    switch (act)
    {
    case u'd': tweener->set_enabled(false); break;
    case u'x': Object::DestroyImmediate(get_gameObject()); break;
    case u'o': Object::DestroyImmediate(other); break;
    default: break;
    }
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("a widget's change threw"));
}

// Unlike the throwing widget, it always ends in the base call, so the change is still marked after
// the tweener has been altered.
void RetuningWidget::MarkAsChangedBody()
{
    if (armed)
    {
        // Cleared first, since restarting or reversing the tweener could bring another
        // notification back here.
        armed = false;
        Record(this, u"MarkAsChanged");
        switch (act)
        {
        case u'u': tweener->duration = 0.5f; break;
        case u'0': tweener->duration = 0.0f; break;
        case u'm': tweener->method = uikit::UITweener::Method::EaseIn; break;
        case u's': tweener->ignoreTimeScale = true; break;
        case u'r': tweener->PlayReverse(); break;
        case u'z': tweener->ResetToBeginning(); break;
        default: break;
        }
    }
    UIWidget::MarkAsChangedBody();
}
}
