/*
 * Runs the single on-screen keyboard session: engine calls arrive through free functions installed
 * as hooks, and the delegate drives the text input backend. Showing is deferred to the run loop,
 * after which the backend reports frame changes and cancellation back to the delegate. The engine
 * polls the resulting text, area and active, done and canceled flags. The request to hide the
 * input field lives outside the delegate, so it can be made before a keyboard exists and outlasts
 * each session.
 */
#include "Classes/Ovrin/Keyboard.h"

#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace
{
constexpr float kToolbarHeight = 48;
std::unique_ptr<KeyboardDelegate> s_Keyboard;
bool s_HideInputRequest = false;
// Marks a request not yet applied to the open keyboard; updateInputHidden() consumes it once.
bool s_HideInputPending = false;

// Gives 0 without a main screen, so any keyboard frame with y of 0 or more then counts as hidden.
float MainViewHeight()
{
    const PlatformScreen* screen = GetMainPlatformScreen();
    return screen != nullptr ? screen->height : 0.0f;
}
}

void KeyboardDelegate::Initialize()
{
    assert(s_Keyboard == nullptr && "[KeyboardDelegate Initialize] called after creating keyboard");
    s_Keyboard.reset(new KeyboardDelegate());
}

// Creates the keyboard on first use; the paths that only poll or hide use Peek(), which never
// creates one.
KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_Keyboard == nullptr)
        Initialize();
    return s_Keyboard.get();
}

KeyboardDelegate* KeyboardDelegate::Peek()
{
    return s_Keyboard.get();
}

void KeyboardDelegate::Destroy()
{
    // The backend was given a pointer to this delegate, so editing ends while the object still
    // exists.
    if (s_Keyboard != nullptr && GetTextInputBackend() != nullptr)
        GetTextInputBackend()->End();
    s_Keyboard.reset();
    s_HideInputRequest = s_HideInputPending = false;
}

void KeyboardDelegate::show(const TextInputRequest& request, bool multiline)
{
    // Closes the running session first. hide() sets m_Done, which is why the flags are reset only
    // further down.
    if (m_Active)
        hide();
    m_Request = request;
    m_InitialText = request.text;
    m_Text = request.text;
    m_Multiline = multiline;
    m_KeyboardType = request.keyboardType;
    // Reads m_KeyboardType, so the type has to be stored before this call.
    shouldHideInput(s_HideInputRequest);
    m_Done = m_Canceled = false;
    m_Active = true;
    // After the frame that asked: the field comes up between frames.
    RunLoopPerformLater(
        []
        {
            // Looks the keyboard up again instead of capturing it, because it may be destroyed
            // before the run loop gets here. The m_Done test lets a hide() made in between cancel
            // the showing.
            if (KeyboardDelegate* keyboard = Peek(); keyboard != nullptr && keyboard->m_Active && !keyboard->m_Done)
                keyboard->showUI();
        });
}

void KeyboardDelegate::showUI()
{
    m_EditViewHidden = true;
    // No backend reports a keyboard that came up: editing counts as shown.
    m_Active = true;
    if (TextInputBackend* backend = GetTextInputBackend())
        backend->Begin(m_Request, this);
}

// Leaves m_Done untouched itself, so reorientation can take the keyboard down without calling
// hide() and ending the session.
void KeyboardDelegate::hideUI()
{
    TextInputBackend* backend = GetTextInputBackend();
    if (backend != nullptr && backend->IsEditing())
        backend->End(); // reports the keyboard going away
    else
        systemHideKeyboard(); // nothing edits, so nothing will report it
    m_EditViewHidden = true;
}

void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

void KeyboardDelegate::TextInputCanceled()
{
    m_Canceled = true;
    hide();
}

void KeyboardDelegate::setText(const std::string& text)
{
    m_Text = text;
    if (TextInputBackend* backend = GetTextInputBackend())
        backend->SetText(text);
}

// Cancelling discards the edits: a field opened with "abc" and changed to "abcd" reads "abc"
// again.
std::string KeyboardDelegate::getText() const
{
    return m_Canceled ? m_InitialText : m_Text;
}

void KeyboardDelegate::TextInputKeyboardFrameChanged(float x, float y, float width, float height)
{
    m_Active = true;
    if (y >= MainViewHeight())
        systemHideKeyboard(); // moved off the bottom of the view: hidden
    else
        positionInput(x, y, width, height);
}

// A keyboard moved off screen while the backend is still editing stays active; only its area and
// field vanish.
void KeyboardDelegate::systemHideKeyboard()
{
    TextInputBackend* backend = GetTextInputBackend();
    m_Active = backend != nullptr && backend->IsEditing();
    m_EditViewHidden = true;
    m_Area = KeyboardArea{};
}

// Puts the field directly above the keyboard. With the keyboard at y 700 a single-line field spans
// 652 to 700. m_Area must be set before updateInputHidden(), which checks its height.
void KeyboardDelegate::positionInput(float x, float y, float width, float height)
{
    if (m_Multiline)
    {
        const float fieldHeight = OvrinScreenDPI() > 300 ? 75.0f : 100.0f;
        m_EditFrame = {0, y - fieldHeight, width, fieldHeight};
    }
    else
        m_EditFrame = {0, y - kToolbarHeight, width, kToolbarHeight}; // no status bar here
    m_Area = {x, y, width, height};
    m_EditViewHidden = false;
    updateInputHidden();
}

// Types 4, 5 and 6 keep the field whatever was requested.
void KeyboardDelegate::shouldHideInput(bool requested)
{
    const int type = m_KeyboardType;
    // The number and phone pads keep their field: they have no return key of their own.
    m_InputHidden = requested && (type == 0 || type == 1 || type == 2 || type == 3 || type == 7);
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_HideInputPending)
    {
        shouldHideInput(s_HideInputRequest);
        s_HideInputPending = false;
    }
    // During a rotation, or with no keyboard area, the field's visibility is left as it is.
    if (!m_Rotating && m_Area.height > 0)
        m_EditViewHidden = m_InputHidden;
}

// Returns the rectangle enclosing keyboard and visible field. A keyboard at (0, 700) of 768x324
// with a 48-high field above gives (0, 652) and 768x372.
KeyboardArea KeyboardDelegate::queryArea() const
{
    if (m_EditViewHidden)
        return m_Area;
    const float left = std::min(m_Area.x, m_EditFrame.x), top = std::min(m_Area.y, m_EditFrame.y);
    const float right = std::max(m_Area.x + m_Area.width, m_EditFrame.x + m_EditFrame.width);
    const float bottom = std::max(m_Area.y + m_Area.height, m_EditFrame.y + m_EditFrame.height);
    return {left, top, right - left, bottom - top};
}

void KeyboardDelegate::StartReorientation()
{
    KeyboardDelegate* keyboard = Peek();
    if (keyboard == nullptr || !keyboard->m_Active)
        return;
    keyboard->hideUI();
    // hideUI() may clear m_Active, so this flag is what tells FinishReorientation() to bring the
    // keyboard back.
    keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    KeyboardDelegate* keyboard = Peek();
    if (keyboard == nullptr || !keyboard->m_Rotating)
        return;
    keyboard->showUI();
    keyboard->m_Rotating = false;
}

void OvrinKeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder)
{
    TextInputRequest request;
    request.text = text != nullptr ? text : "";
    request.placeholder = placeholder != nullptr ? placeholder : "";
    // Types outside 0 to 7 fall back to 0, so 9 becomes 0.
    request.keyboardType = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    // The stored value is inverted: 0 for autocorrection on, 1 for off.
    request.autocorrection = autocorrection ? 0 : 1;
    request.appearance = alert ? 1 : 0;
    request.multiline = multiline;
    request.secure = secure;
    KeyboardDelegate::Instance()->show(request, multiline);
}

void OvrinKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Peek())
        keyboard->hide();
}

void OvrinKeyboardSetText(const char* text)
{
    // Creates the keyboard if there is none, unlike hiding or reading the text.
    KeyboardDelegate::Instance()->setText(text != nullptr ? text : "");
}

std::string OvrinKeyboardGetText()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Peek();
    return keyboard != nullptr ? keyboard->getText() : std::string();
}

bool OvrinKeyboardIsActive()
{
    return KeyboardDelegate::Peek() != nullptr && KeyboardDelegate::Peek()->active();
}

bool OvrinKeyboardIsDone()
{
    return KeyboardDelegate::Peek() != nullptr && KeyboardDelegate::Peek()->done();
}

bool OvrinKeyboardWasCanceled()
{
    return KeyboardDelegate::Peek() != nullptr && KeyboardDelegate::Peek()->canceled();
}

// With an active keyboard the change applies at once; otherwise the next show() picks up the
// stored value.
void OvrinKeyboardSetInputHidden(bool hidden)
{
    s_HideInputRequest = hidden;
    s_HideInputPending = true;
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Peek(); keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}

KeyboardArea OvrinKeyboardGetArea()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Peek();
    return keyboard != nullptr ? keyboard->queryArea() : KeyboardArea{};
}

// The installed functions look the keyboard up on each call, so the table stays usable after
// Destroy().
void InstallKeyboardHooks()
{
    KeyboardShellHooks& hooks = GetKeyboardShellHooks();
    hooks.show = OvrinKeyboardShow;
    hooks.hide = OvrinKeyboardHide;
    hooks.setText = OvrinKeyboardSetText;
    hooks.getText = OvrinKeyboardGetText;
    hooks.isActive = OvrinKeyboardIsActive;
    hooks.isDone = OvrinKeyboardIsDone;
    hooks.wasCanceled = OvrinKeyboardWasCanceled;
    hooks.setInputHidden = OvrinKeyboardSetInputHidden;
}
